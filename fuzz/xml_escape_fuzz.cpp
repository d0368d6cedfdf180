// The XML escape on any text: the result holds no markup character and no control character a
// parser refuses, converts whole from the code page, every '&' starts one of the five entities,
// and reading the entities back gives the text without its refused control characters and
// characters the code page does not define.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "frame/document/XMLWriter.h"
#include "win/mbcs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const std::string escaped = frame::ClXMLWriter::Escape(text.c_str());
    // What stays: the characters the code page defines, without the refused control characters.
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const bool pair = cp932::IsLead(b) && i + 1 < text.size() &&
                              cp932::IsTrail(static_cast<unsigned char>(text[i + 1]));
            const std::string_view character(text.data() + i, pair ? 2 : 1);
            if (cp932::IsWholeText(character) && (pair || !cp932::IsLead(b))) {
                expected += character;
            }
            if (pair) ++i;
            continue;
        }
        if (b >= 0x20 || b == '\t' || b == '\r' || b == '\n') expected += text[i];
    }
    // The result converts whole: every character in it is one the code page defines.
    FUZZ_CHECK(cp932::IsWholeText(escaped));
    std::string back;
    const struct {
        const char* entity;
        char c;
    } entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (std::size_t i = 0; i < escaped.size();) {
        char c = escaped[i];
        auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'');
        FUZZ_CHECK(b >= 0x20 || c == '\t' || c == '\r' || c == '\n');
        if (c != '&') {
            back += c;
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& e : entities) {
            std::string entity = e.entity;
            if (escaped.compare(i, entity.size(), entity) == 0) {
                back += e.c;
                i += entity.size();
                known = true;
                break;
            }
        }
        FUZZ_CHECK(known);
    }
    FUZZ_CHECK(back == expected);
    return 0;
}
