// Texts of statement items that several exchange files share: amounts in ten-thousandths of a
// yen as whole yen, and item names with marker tokens (blanks, brackets) taken out.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace frame {

// Whole yen, truncated toward zero.
constexpr long long ToYen(long long tenThousandths) {
    return tenThousandths / 10000;
}

// The whole yen in decimal; empty when less than one yen in magnitude.
std::string YenText(long long tenThousandths);

// A twelve-digit amount element holds whole yen from -99,999,999,999 to 999,999,999,999.
inline constexpr long long kLowestAmountYen = -99999999999LL;
inline constexpr long long kHighestAmountYen = 999999999999LL;
// The whole yen in decimal; empty for less than one yen and outside that range.
std::string AmountText(long long tenThousandths);

// The half-width and the full-width blank.
inline constexpr std::string_view kBlankTokens[] = {" ", "\x81\x40"};

// `name` without any of `tokens`, matched only where a character begins, so that the second
// byte of a double-byte character never starts a match.
std::string RemoveNameTokens(std::string_view name, std::span<const std::string_view> tokens);

}  // namespace frame
