// The settings-line rewrite: whatever the file holds and whatever the key, every line that does
// not start with the key survives byte for byte and in order, the key's line is the last one and
// reads back as the values written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "frame/settings/SettingsLine.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    // A line ends at a line feed, a carriage return and line feed, or a carriage return alone.
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        if (end < text.size()) ++end;
        if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first line of the input makes the key and the values, the rest is the file.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t feed = input.find('\n');
    std::string_view head = input.substr(0, feed);
    std::string_view file =
        feed == std::string_view::npos ? std::string_view() : input.substr(feed + 1);
    std::size_t colon = head.find(':');
    std::string key =
        std::string(head.substr(0, colon == std::string_view::npos ? head.size() : colon)) + ":";
    std::string values(colon == std::string_view::npos ? std::string_view()
                                                       : head.substr(colon + 1));
    if (values.find('\r') != std::string::npos) return 0;  // a value never holds a line end

    if (key.find('\r') != std::string::npos) return 0;  // nor a key

    const std::string rewritten = frame::RewriteSettingsText(file, key, values);
    // The kept lines byte for byte and in order, only the last one gaining the line feed it
    // lacked, then the key's line.
    std::string expected;
    for (std::string_view line : Lines(file)) {
        if (line.substr(0, key.size()) != key) expected += line;
    }
    if (!expected.empty() && expected.back() != '\n' && expected.back() != '\r') {
        expected += '\n';
    }
    expected += key + values + "\n";
    FUZZ_CHECK(rewritten == expected);
    FUZZ_CHECK(frame::FindSettingsValue(rewritten, key) == values);
    return 0;
}
