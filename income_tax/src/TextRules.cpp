/*
 * Turns amounts, counts, quantities and saved text into the strings written out. Amounts go
 * through frame::_CDecimal. A zero count, quantity or area becomes an empty string rather than
 * "0". Free text is cut by byte width in the cp932 code page, so double-byte characters stay
 * whole.
 */
#include "income_tax/TextRules.h"

#include <cstring>

#include "frame/conditions/Texts.h"
#include "frame/document/ItemTexts.h"
#include "win/mbcs.h"

namespace income_tax {

namespace {

constexpr std::size_t kAmountTextMax = 128;

}  // namespace

std::string RowYenText(long long tenThousandths) {
    return std::to_string(frame::ToYen(tenThousandths));
}

std::string CountText(long long value) {
    // Zero gives an empty string rather than "0".
    return value == 0 ? std::string() : std::to_string(value);
}

std::string RoundedYenText(frame::_CDecimal amount) {
    const char* text = amount.ToString(0, 0);
    // A null result from ToString becomes an empty string.
    return text ? text : "";
}

void FormatAmountText(long long tenThousandths, char* destination, std::size_t maximum,
                      int decimals) {
    frame::_CDecimal amount(tenThousandths);
    const char* text = amount.ToString(decimals, 0);
    if (!text) return;
    const std::string plain = frame::FormatNumberText(CString(text), 0).str();
    // The text is copied only when it fits with its terminator, e.g. 127 characters into 128
    // bytes; otherwise, or when ToString returns null, the destination is left as it was.
    if (plain.size() < maximum) std::memcpy(destination, plain.c_str(), plain.size() + 1);
}

std::string AreaText(long long tenThousandths, int decimals) {
    // A zero amount returns an empty string.
    if (!(tenThousandths != frame::_CDecimal(0.0))) return std::string();
    // Zero-filled so that, when FormatAmountText writes nothing, an empty string comes back.
    char text[kAmountTextMax] = {};
    FormatAmountText(tenThousandths, text, sizeof text, decimals);
    return text;
}

std::string CleanAccountName(std::string_view name) {
    return frame::RemoveNameTokens(name, frame::kBlankTokens);
}

std::string CutDbcsText(std::string_view source, std::size_t width) {
    return std::string(cp932::CutAt(source, width));
}

// Splits at CRLF or after `width` bytes, keeping at most `count` lines; `overflow` marks text left
// over. A zero width returns no lines, since otherwise the loop would never advance.
TextLines CutSpecialLines(std::string_view text, std::size_t width, std::size_t count) {
    TextLines out;
    if (width == 0) return out;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = start;
        auto lineBreakAt = [&text](std::size_t at) {
            return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
        };
        while (p < text.size() && !lineBreakAt(p) && p - start < width) ++p;
        const bool atEnd = p >= text.size();
        const bool atBreak = !atEnd && lineBreakAt(p);
        std::size_t end = p;
        // When the cut lands where cp932::IsTrailAt reports a trail byte, the line ends one byte
        // earlier and the next line starts there, so a double-byte character is not split.
        if (!atEnd && !atBreak && p > start + 1 && cp932::IsTrailAt(text, p)) end = p - 1;
        // The limit is checked before a line is added, so 14 CRLF-separated lines with a count of
        // 13 give 13 lines and overflow.
        if (out.lines.size() == count) {
            out.overflow = true;
            return out;
        }
        out.lines.emplace_back(text.substr(start, end - start));
        if (atEnd) return out;
        // A CRLF is skipped rather than kept in either line.
        start = atBreak ? p + 2 : end;
    }
}

std::string QuantityText(std::string_view text, bool* invalid, bool* overLimit) {
    long long value = 0;
    for (char c : text) {
        // Any non-digit, including a sign or space, marks the text invalid and yields nothing.
        if (c < '0' || c > '9') {
            if (invalid) *invalid = true;
            return std::string();
        }
        // The field holds at most ten digits, so the value stays far inside 64 bits.
        value = value * 10 + (c - '0');
    }
    if (value == 0) return std::string();
    // Eight or more digits, e.g. "12345678", set overLimit, yet the number is still returned.
    if (value > 9999999 && overLimit) *overLimit = true;
    return std::to_string(value);
}

}  // namespace income_tax
