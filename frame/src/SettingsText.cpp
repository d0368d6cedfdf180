#include "frame/SettingsLine.h"

namespace frame {
namespace {

// Calls `line(begin, end)` for every line of `text`, `end` just past its line feed (or the end of
// the text); stops when it answers false.
template <typename F>
void ForEachLine(std::string_view text, F line) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t feed = text.find('\n', begin);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        if (!line(begin, end)) return;
        begin = end;
    }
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
    if (!kept.empty() && kept.back() != '\n') kept.push_back('\n');
    kept += key;
    kept += values;
    kept += '\n';
    return kept;
}

}  // namespace frame
