#include "frame/SettingsLine.h"

namespace frame {
namespace {

// Calls `line(begin, end)` for every line of `text`, `end` just past its line end (a line feed,
// a carriage return and line feed, or a carriage return alone; or the end of the text); stops
// when it answers false.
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
        if (!line(begin, end)) return;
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
    ForEachLine(text, [&](std::size_t begin, std::size_t end) {
        if (!StartsWithAt(text, begin, key)) return true;
        std::size_t valueEnd = end;
        if (valueEnd > begin && text[valueEnd - 1] == '\n') --valueEnd;
        if (valueEnd > begin && text[valueEnd - 1] == '\r') --valueEnd;
        value = std::string(text.substr(begin + key.size(), valueEnd - begin - key.size()));
        return false;
    });
    return value;
}

std::string RewriteSettingsText(std::string_view text, const std::string& key,
                                const std::string& values) {
    std::string kept;
    ForEachLine(text, [&](std::size_t begin, std::size_t end) {
        if (!StartsWithAt(text, begin, key)) kept.append(text, begin, end - begin);
        return true;
    });
    if (!kept.empty() && !EndsALine(kept.back())) kept.push_back('\n');
    kept += key;
    kept += values;
    kept += '\n';
    return kept;
}

}  // namespace frame
