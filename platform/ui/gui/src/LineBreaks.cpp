/*
 * Breaks text into lines no wider than a measured width. BreakLines splits the text at each
 * newline and hands each piece to BreakLine. BreakLine binary-searches the longest prefix that
 * fits, moves back to the nearest allowed break, and drops the spaces on both sides of that break.
 */
#include "LineBreaks.h"

namespace ui::gui {
namespace {

// Marks a line never starts with (closing brackets, the small kana, punctuation) and marks it
// never ends with (opening brackets).
constexpr std::wstring_view kNoStart =
    L"、。，．・：；？！ー）」』】〕〉》］｝ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々),.:;!?]}"
    L"%";
constexpr std::wstring_view kNoEnd = L"（「『【〔〈《［｛([{";

bool Wide(wchar_t c) {
    return c >= 0x2E80;
}

// Whether a line may end before `line[at]`.
bool MayBreakAt(const std::wstring& line, std::size_t at) {
    // Callers pass 1 <= at < line.size(), so both neighbours exist.
    const wchar_t before = line[at - 1];
    const wchar_t after = line[at];
    if (kNoStart.find(after) != std::wstring_view::npos) return false;
    if (kNoEnd.find(before) != std::wstring_view::npos) return false;
    return after == L' ' || before == L' ' || Wide(before) || Wide(after);
}

void BreakLine(std::wstring line, int width, const MeasureLine& measure,
               std::vector<std::wstring>& lines) {
    // A single character is kept whole even when it is wider than `width`.
    while (line.size() > 1 && measure(line) > width) {
        // The most characters that fit, one at least.
        std::size_t low = 1;
        std::size_t high = line.size() - 1;
        while (low < high) {
            // Rounding up makes low advance; with low=1 and high=2, middle is 2, not 1.
            const std::size_t middle = (low + high + 1) / 2;
            if (measure(line.substr(0, middle)) <= width) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        std::size_t at = low;
        while (at > 0 && !MayBreakAt(line, at)) --at;
        // With no allowed place, the line is cut where the width ends.
        if (at == 0) at = low;
        std::size_t end = at;
        while (end > 0 && line[end - 1] == L' ') --end;
        std::size_t next = at;
        while (next < line.size() && line[next] == L' ') ++next;
        lines.push_back(line.substr(0, end));
        line.erase(0, next);
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::wstring> BreakLines(const std::wstring& text, int width,
                                     const MeasureLine& measure) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        // Passing npos as the count takes the rest of the text, so a trailing '\n' yields an empty
        // last line.
        BreakLine(text.substr(start, end == std::wstring::npos ? end : end - start), width, measure,
                  lines);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace ui::gui
