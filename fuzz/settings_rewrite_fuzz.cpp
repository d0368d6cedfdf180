// The settings-line rewrite: whatever the file holds and whatever the key, every line that does
// not start with the key survives byte for byte and in order, the key's line is the last one and
// reads back as the values written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "frame/SettingsLine.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t feed = text.find('\n', begin);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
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

    const std::string rewritten = frame::RewriteSettingsText(file, key, values);
    std::vector<std::string_view> before = Lines(file);
    std::vector<std::string_view> after = Lines(rewritten);
    FUZZ_CHECK(!after.empty());
    FUZZ_CHECK(after.back() == key + values + "\n");
    std::vector<std::string_view> kept;
    for (std::string_view line : before) {
        if (line.substr(0, key.size()) != key) kept.push_back(line);
    }
    FUZZ_CHECK(after.size() == kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::string_view line = kept[i];
        // Only the file's last line may gain the line feed it lacked.
        if (i + 1 == kept.size() && line.back() != '\n') {
            FUZZ_CHECK(after[i].substr(0, line.size()) == line &&
                       after[i].size() == line.size() + 1);
        } else {
            FUZZ_CHECK(after[i] == line);
        }
    }
    FUZZ_CHECK(frame::FindSettingsValue(rewritten, key) == values);
    return 0;
}
