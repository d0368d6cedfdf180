// The XML escape on any text: the result holds no markup character and no control character a
// parser refuses, every '&' starts one of the five entities, and reading the entities back gives
// the text without its refused control characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "frame/XMLWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const std::string escaped = frame::ClXMLWriter::Escape(text.c_str());
    std::string expected;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 || c == '\t' || c == '\r' || c == '\n') expected += c;
    }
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
