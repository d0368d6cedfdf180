#include "frame/settings/SettingsLine.h"

namespace frame {
namespace {

// Calls `line(begin, stop, end)` for every line of `text`: `stop` where its line end begins,
// `end` just past it (a line feed, a carriage return and line feed, or a carriage return alone;
// or the end of the text); stops when it answers false.
template <typename F>
void ForEachLine(std::string_view text, F line) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", begin);
        std::size_t end = stop == std::string_view::npos ? text.size() : stop + 1;
        if (stop != std::string_view::npos && text[stop] == '\r' && end < text.size() &&
            text[end] == '\n') {
            ++end;
        }
        if (!line(begin, stop == std::string_view::npos ? end : stop, end)) return;
        begin = end;
    }
}

bool EndsALine(char c) {
    return c == '\n' || c == '\r';
}

bool StartsWithAt(std::string_view text, std::size_t pos, std::string_view key) {
    return text.compare(pos, key.size(), key) == 0;
}

}  // namespace

std::optional<std::string> FindSettingsValue(std::string_view text, const std::string& key) {
    std::optional<std::string> value;
    ForEachLine(text, [&](std::size_t begin, std::size_t stop, std::size_t) {
        if (!StartsWithAt(text, begin, key)) return true;
        value = std::string(text.substr(begin + key.size(), stop - begin - key.size()));
        return false;
    });
    return value;
}

std::string RewriteSettingsText(std::string_view text, const std::string& key,
                                const std::string& values) {
    std::string kept;
    ForEachLine(text, [&](std::size_t begin, std::size_t, std::size_t end) {
        if (!StartsWithAt(text, begin, key)) kept.append(text, begin, end - begin);
        return true;
    });
    if (!kept.empty() && !EndsALine(kept.back())) kept.push_back('\n');
    kept += key;
    kept += values;
    kept += '\n';
    return kept;
}

std::vector<std::string_view> SettingsTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::size_t begin, std::size_t stop, std::size_t) {
        lines.push_back(text.substr(begin, stop - begin));
        return true;
    });
    return lines;
}

}  // namespace frame
