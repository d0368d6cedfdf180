/*
 * Builds display and number texts: a caption made from a data record's company name or period, and
 * numbers with their commas and spaces stripped or grouped in threes.
 */
#include "frame/conditions/Texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/mbcs.h"

namespace frame {

namespace {

constexpr std::size_t kCaptionBytes = 256;

}  // namespace

// Returns a pointer to one static buffer that every call overwrites. A null record or a kind other
// than 0 or 1 gives an empty text. Kind 0 gives a space and the company name, cut to 254 bytes so
// that a NUL always remains. Kind 1 splits each period number as yyyymmdd: 12345678 gives
// "1234/56/78".
const char* GetCaptionText(short kind, const StDATAINFO* record) {
    static char caption[kCaptionBytes];
    std::memset(caption, 0, sizeof caption);
    if (!record) return caption;
    if (kind == 0) {
        const std::string_view name(record->companyName,
                                    strnlen(record->companyName, sizeof record->companyName));
        const std::string_view cut = cp932::CutAt(name, kCaptionBytes - 2);
        caption[0] = ' ';
        std::memcpy(caption + 1, cut.data(), cut.size());
    } else if (kind == 1) {
        const long start = record->periodStart;
        const long end = record->periodEnd;
        std::snprintf(caption, sizeof caption, " %04ld/%02ld/%02ld～%04ld/%02ld/%02ld",
                      start / 10000, (start % 10000) / 100, start % 100, end / 10000,
                      (end % 10000) / 100, end % 100);
    }
    return caption;
}

// destination needs room for source plus its NUL. The write position never passes the read
// position, so both may be the same buffer.
char* StripNumberText(const char* source, char* destination) {
    char* out = destination;
    for (const char* in = source; *in; ++in) {
        if (*in != ',' && *in != ' ') *out++ = *in;
    }
    *out = '\0';
    return destination;
}

// Any nonzero group value gives groups of three. Existing commas and spaces are removed first, so
// "1,2345" is grouped again as "12,345". Only the part before the first '.' is grouped, and a '-'
// is not counted as a digit: "-1234567.89" becomes "-1,234,567.89".
CString FormatNumberText(CString text, int group) {
    const std::string source = text.str();
    if (source.empty()) return CString();
    std::vector<char> stripped(source.size() + 1);
    StripNumberText(source.c_str(), stripped.data());
    const std::string plain(stripped.data());
    if (group == 0) return CString(plain.c_str());

    const std::size_t point = cp932::Find(plain, '.');
    const std::size_t wholeEnd = point == std::string::npos ? plain.size() : point;
    // The whole part's characters, each whole (a double-byte character is one "digit").
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < wholeEnd;) {
        // At least one byte is taken, so the loop always moves forward.
        const std::size_t length = std::max<std::size_t>(1, cp932::CharLength(plain, i));
        characters.push_back(plain.substr(i, length));
        i += length;
    }
    std::vector<std::string> reversed;
    int digits = 0;
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        if (*it != "-") {
            if (digits > 0 && digits % 3 == 0) reversed.push_back(",");
            ++digits;
        }
        reversed.push_back(*it);
    }
    std::string result;
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) result += *it;
    if (point != std::string::npos) result += plain.substr(point);
    return CString(result.c_str());
}

}  // namespace frame
