// The CP932 helpers on any bytes: searches never match half a character and agree with a plain
// walk over the characters, a search from a boundary agrees with one from the start, cuts end on
// a boundary, and converted text is whole CP932 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "win/mbcs.h"

namespace {

std::vector<std::size_t> Boundaries(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i += cp932::CharLength(text, i)) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

bool IsBoundary(const std::vector<std::size_t>& starts, std::size_t pos) {
    for (std::size_t s : starts) {
        if (s == pos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte says how long the needle is; the needle follows, then the text.
    std::size_t needleSize = data[0] % 5;
    if (size < 1 + needleSize) return 0;
    std::string_view needle(reinterpret_cast<const char*>(data) + 1, needleSize);
    std::string_view text(reinterpret_cast<const char*>(data) + 1 + needleSize,
                          size - 1 - needleSize);
    const std::vector<std::size_t> starts = Boundaries(text);

    // Every match by the plain walk, found in turn by searches that go on from the last one.
    std::size_t from = 0;
    for (std::size_t start : starts) {
        bool matches = !needle.empty() && text.substr(start, needle.size()) == needle &&
                       IsBoundary(starts, start + needle.size());
        if (needle.empty() || start < from) continue;
        if (matches) {
            std::size_t at = cp932::FindTextAt(text, needle, from);
            FUZZ_CHECK(at == start);
            FUZZ_CHECK(cp932::FindText(text, needle, from) == start);
            from = start + needle.size();
        }
    }
    if (!needle.empty()) {
        FUZZ_CHECK(cp932::FindTextAt(text, needle, from) == cp932::npos);
    }
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        std::size_t found = cp932::FindText(text, needle, pos);
        FUZZ_CHECK(found == cp932::npos || (found >= pos && IsBoundary(starts, found)));
        if (IsBoundary(starts, pos)) FUZZ_CHECK(found == cp932::FindTextAt(text, needle, pos));
        std::string_view cut = cp932::CutAt(text, pos);
        FUZZ_CHECK(cut.size() <= pos && IsBoundary(starts, cut.size()));
        std::size_t comma = cp932::Find(text, ',', pos);
        FUZZ_CHECK(comma == cp932::npos ||
                   (IsBoundary(starts, comma) && cp932::CharLength(text, comma) == 1));
    }
    FUZZ_CHECK(cp932::IsWholeText(cp932::FromUtf8(text)));
    if (cp932::IsWholeText(text)) {
        FUZZ_CHECK(cp932::ToUtf8(text).find("\xEF\xBF\xBD") == std::string::npos);
    }
    return 0;
}
