// How the sections turn amounts, counts, names and saved texts into element values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/figures/Decimal.h"

namespace income_tax {

std::string RowYenText(long long tenThousandths);
std::string CountText(long long value);
std::string RoundedYenText(frame::_CDecimal amount);
// The amount with `decimals` places, rounded half up; empty for zero.
std::string AreaText(long long tenThousandths, int decimals);
// Writes the text of the amount with `decimals` places into `destination` when it is shorter
// than `maximum`; otherwise the destination keeps what it held.
void FormatAmountText(long long tenThousandths, char* destination, std::size_t maximum,
                      int decimals);
// The name without its blanks; empty for an empty name.
std::string CleanAccountName(std::string_view name);
// At most `width` bytes of `source`, cut on a character boundary.
std::string CutDbcsText(std::string_view source, std::size_t width);

// The special-circumstances text cut into lines of at most `width` bytes: at CR LF, at the end,
// or at the width (never inside a character; a line that fills the width exactly where a line
// break or the end follows ends there). `overflow` tells that more lines followed than `count`.
struct TextLines {
    std::vector<std::string> lines;
    bool overflow = false;
};
TextLines CutSpecialLines(std::string_view text, std::size_t width, std::size_t count);

// A quantity: digits only, written without leading zeros; empty for zero. A character other
// than a digit writes it empty and sets `invalid`; a value above 9,999,999 sets `overLimit`.
std::string QuantityText(std::string_view text, bool* invalid, bool* overLimit);

}  // namespace income_tax
