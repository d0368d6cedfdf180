// Text of the books as the files take it: composed, in CP932, or refused with what it holds.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "session.h"
#include "win/mbcs.h"

namespace books {

namespace {

// Each byte becomes two lowercase hex digits; for example, the bytes 0xff and 0x01 become "ff01".
std::string Hex(std::string_view bytes) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// What a text holds that a file cannot take, for its reason.
std::string Holds(const cp932::Unwritable& first) {
    const std::string at = " at byte " + std::to_string(first.at);
    switch (first.why) {
        case cp932::Unwritable::Why::kNotUtf8:
            return "holds bytes that are not UTF-8 (x'" + Hex(first.text) + "'" + at +
                   "; text of another encoding, such as Shift_JIS, is not read)";
        case cp932::Unwritable::Why::kControl: {
            // A NUL gets its own wording because it would otherwise end a C string early.
            if (first.text == std::string(1, '\0')) {
                return "holds a NUL" + at + ", which would cut the text short";
            }
            char code[8];
            // The code point is printed from the first byte; for example, byte 0x07 gives
            // "U+0007".
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(first.text[0]));
            return std::string("holds the control character ") + code + at +
                   ", which a file cannot carry unchanged";
        }
        case cp932::Unwritable::Why::kNotHeld:
            // The kNotHeld case falls through to the generic message after the switch.
            break;
    }
    return "holds '" + first.text + "'" + at + ", a character Shift_JIS (CP932) cannot hold";
}

}  // namespace

bool FileText(sqlite3_value* value, cp932::LineEnds lineEnds, std::string* out,
              std::string* holds) {
    if (sqlite3_value_type(value) == SQLITE_BLOB) [[unlikely]] {
        // out is cleared so that a refused blob never leaves older text behind.
        out->clear();
        *holds =
            "holds a blob of " + std::to_string(sqlite3_value_bytes(value)) + " bytes, not text";
        return false;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The text is fetched before its byte count, so the count is the UTF-8 length, and embedded
    // NULs reach the conversion instead of cutting it short.
    const std::string_view utf8(text == nullptr ? "" : text,
                                text == nullptr ? 0 : sqlite3_value_bytes(value));
    cp932::Unwritable first;
    *out = cp932::FromUtf8(utf8, &first, lineEnds);
    // An at position of npos means the conversion found nothing it could not write.
    if (first.at == cp932::npos) [[likely]]
        return true;
    *holds = Holds(first);
    return false;
}

}  // namespace books
