#include "win/mbcs.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// One iconv descriptor per thread and direction: a descriptor carries shift state and must not be
// shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in` into `out`. At a sequence the target cannot take (or the source does not
    // hold), calls onError(remaining input), which appends a replacement and answers how many
    // input bytes to step over.
    template <typename OnError>
    void Run(std::string_view in, std::string& out, OnError onError) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buf[512];
        while (srcLeft > 0) {
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = errno;
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
            std::size_t skip = onError(std::string_view(src, srcLeft));
            if (skip == 0 || skip > srcLeft) skip = 1;
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t cd_;
};

Converter& Cp932ToUtf8() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
Converter& Utf8ToCp932() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& Utf32ToCp932() {
    thread_local Converter c("CP932", "UTF-32LE");
    return c;
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    unsigned char c = b(0);
    std::size_t len = c < 0x80                   ? 1
                      : (c >= 0xC2 && c <= 0xDF) ? 2
                      : (c >= 0xE0 && c <= 0xEF) ? 3
                      : (c >= 0xF0 && c <= 0xF4) ? 4
                                                 : 0;
    if (len == 0 || len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
    }
    if (c == 0xE0 && b(1) < 0xA0) return 0;
    if (c == 0xED && b(1) >= 0xA0) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return len;
}

// The canonical compositions whose result CP932 holds: a base character, the combining mark
// after it, the one character they make.
struct Composition {
    char32_t base, mark, composed;
};
constexpr Composition kCompositions[] = {
#include "cp932_compositions.inc"
};

// The code point of the well-formed UTF-8 sequence of `len` bytes at the start of `s`.
char32_t CodePoint(std::string_view s, std::size_t len) {
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
    };
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

// The combining marks of kCompositions, each once.
constexpr auto kMarks = [] {
    std::array<char32_t, std::size(kCompositions)> marks{};
    std::size_t n = 0;
    for (const Composition& c : kCompositions) {
        bool seen = false;
        for (std::size_t i = 0; i < n; ++i) seen = seen || marks[i] == c.mark;
        if (!seen) marks[n++] = c.mark;
    }
    return std::pair{marks, n};
}();

bool IsMark(char32_t c) {
    for (std::size_t i = 0; i < kMarks.second; ++i) {
        if (kMarks.first[i] == c) return true;
    }
    return false;
}

// What a byte of UTF-8 text may begin that the conversion alone does not deal with: a control
// character, a character the converter writes as nothing (the tag characters, led by 0xF3), or
// a combining mark of kCompositions.
enum ByteKind : unsigned char { kPlain = 0, kUnusual = 1, kMarkLead = 2 };
constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c) kinds[c] = kUnusual;
    kinds[0x7F] = kinds[0xF3] = kUnusual;
    for (const Composition& c : kCompositions) {
        kinds[c.mark < 0x800 ? 0xC0 | (c.mark >> 6) : 0xE0 | (c.mark >> 12)] |= kMarkLead;
    }
    return kinds;
}();

// What UTF-8 text holds beyond characters converted as they stand, found in one look at each
// byte: most text holds nothing of it, and is then converted with no other look.
struct TextHolds {
    bool marks = false;    // a combining mark of kCompositions
    bool unusual = false;  // a control character or a byte 0xF3
};
TextHolds LookAt(std::string_view utf8Text) {
    TextHolds holds;
    for (std::size_t i = 0; i < utf8Text.size(); ++i) {
        const unsigned char kind = kByteKinds[static_cast<unsigned char>(utf8Text[i])];
        if (kind == kPlain) [[likely]]
            continue;
        if ((kind & kUnusual) != 0) holds.unusual = true;
        if ((kind & kMarkLead) != 0 && !holds.marks) {
            const std::size_t len = Utf8SequenceLength(utf8Text.substr(i));
            holds.marks = len > 1 && IsMark(CodePoint(utf8Text.substr(i), len));
        }
    }
    return holds;
}

// The character `base` and `mark` make, 0 when CP932 holds none.
char32_t Composed(char32_t base, char32_t mark) {
    for (const Composition& k : kCompositions) {
        if (k.base == base && k.mark == mark) return k.composed;
    }
    return 0;
}

// Whether `c` is a character the converter writes as nothing at all (the tag characters
// U+E0000..U+E007F), which would vanish from the text without a word.
bool VanishesInConversion(char32_t c) {
    return c >= 0xE0000 && c <= 0xE007F;
}

// Full-width forms of the half-width katakana U+FF61..U+FF9F.
constexpr char16_t kKanaWide[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
static_assert(sizeof kKanaWide / sizeof kKanaWide[0] == 0xDF - 0xA1 + 1);

constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

// The full-width kana that half-width `kana` followed by `mark` stands for, 0 when the pair does
// not combine into a kana CP932 has.
char32_t Combine(unsigned char kana, unsigned char mark) {
    char32_t wide = kKanaWide[kana - 0xA1];
    bool kaToTo = kana >= 0xB6 && kana <= 0xC4;  // ｶ..ﾄ
    bool haToHo = kana >= 0xCA && kana <= 0xCE;  // ﾊ..ﾎ
    if (mark == kVoicedMark) {
        if (kana == 0xB3) return 0x30F4;  // ｳﾞ
        if (kaToTo || haToHo) return wide + 1;
    } else if (mark == kSemiVoicedMark && haToHo) {
        return wide + 2;
    }
    return 0;
}

void AppendWide(std::string& out, char32_t cp, unsigned char original) {
    char32_t units[1] = {cp};
    std::string encoded;
    bool failed = false;
    Utf32ToCp932().Run(std::string_view(reinterpret_cast<const char*>(units), sizeof units),
                       encoded, [&](std::string_view) {
                           failed = true;
                           return sizeof units;
                       });
    if (failed || encoded.empty()) {
        out += static_cast<char>(original);
    } else {
        out += encoded;
    }
}

}  // namespace

int _ismbblead(unsigned int c) {
    return cp932::IsLead(static_cast<unsigned char>(c)) ? 1 : 0;
}
int _ismbbtrail(unsigned int c) {
    return cp932::IsTrail(static_cast<unsigned char>(c)) ? 1 : 0;
}

int _ismbstrail(const unsigned char* str, const unsigned char* current) {
    if (!str || !current || current < str) return 0;
    for (const unsigned char* p = str; *p && p <= current; ++p) {
        if (cp932::IsLead(*p) && cp932::IsTrail(p[1])) {
            if (p + 1 == current) return -1;
            ++p;
        }
    }
    return 0;
}

int _ismbslead(const unsigned char* str, const unsigned char* current) {
    if (!str || !current || current < str) return 0;
    for (const unsigned char* p = str; *p && p <= current; ++p) {
        if (cp932::IsLead(*p) && cp932::IsTrail(p[1])) {
            if (p == current) return -1;
            ++p;
        }
    }
    return 0;
}

namespace cp932 {

bool IsLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool IsTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (pos + 1 < text.size() && IsLead(static_cast<unsigned char>(text[pos])) &&
        IsTrail(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

namespace {
thread_local std::uint64_t t_steps = 0;

// The start of the character that holds byte `pos`.
std::size_t CharStart(std::string_view text, std::size_t pos) {
    std::size_t i = 0;
    while (i < text.size()) {
        ++t_steps;
        std::size_t len = CharLength(text, i);
        if (pos < i + len) return i;
        i += len;
    }
    return i;
}
// The first character boundary at or after `pos`.
std::size_t BoundaryFrom(std::string_view text, std::size_t pos) {
    std::size_t start = CharStart(text, pos);
    return start < pos ? start + CharLength(text, start) : start;
}
}  // namespace

bool IsInDoubleByte(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    return CharLength(text, CharStart(text, pos)) == 2;
}

bool IsTrailAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    return CharStart(text, pos) != pos;
}

std::size_t Find(std::string_view text, char ch, std::size_t from) {
    for (std::size_t i = BoundaryFrom(text, from); i < text.size(); i += CharLength(text, i)) {
        ++t_steps;
        if (text[i] == ch && CharLength(text, i) == 1) return i;
    }
    return npos;
}

std::size_t ReverseFind(std::string_view text, char ch) {
    std::size_t found = npos;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        ++t_steps;
        if (text[i] == ch && CharLength(text, i) == 1) found = i;
    }
    return found;
}

std::uint64_t StepsTaken() {
    return t_steps;
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from) {
    return FindTextAt(text, needle, BoundaryFrom(text, from));
}

std::size_t FindTextAt(std::string_view text, std::string_view needle, std::size_t from) {
    std::size_t i = from;
    if (needle.empty()) return i <= text.size() ? i : npos;
    for (; i < text.size(); i += CharLength(text, i)) {
        ++t_steps;
        if (text.substr(i, needle.size()) != needle) continue;
        // A match must end on a character boundary, or it would take half of a character.
        std::size_t end = i;
        while (end < i + needle.size()) end += CharLength(text, end);
        if (end == i + needle.size()) return i;
    }
    return npos;
}

std::size_t FindAnyOf(std::string_view text, std::string_view chars, std::size_t from) {
    for (std::size_t i = BoundaryFrom(text, from); i < text.size(); i += CharLength(text, i)) {
        ++t_steps;
        std::string_view current = text.substr(i, CharLength(text, i));
        for (std::size_t j = 0; j < chars.size(); j += CharLength(chars, j)) {
            if (chars.substr(j, CharLength(chars, j)) == current) return i;
        }
    }
    return npos;
}

std::string_view CutAt(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t len = CharLength(text, end);
        if (end + len > maxBytes) break;
        end += len;
    }
    return text.substr(0, end);
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += CharLength(out, i)) {
        if (out[i] >= 'a' && out[i] <= 'z' && CharLength(out, i) == 1) out[i] -= 'a' - 'A';
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ToUpperAscii(a) == ToUpperAscii(b);
}

std::string ToUtf8(std::string_view cp932Text) {
    std::string out;
    out.reserve(cp932Text.size() + cp932Text.size() / 2);
    Cp932ToUtf8().Run(cp932Text, out, [&](std::string_view rest) {
        out += "\xEF\xBF\xBD";
        return CharLength(rest, 0);
    });
    return out;
}

bool IsWholeText(std::string_view text) {
    bool whole = true;
    std::string out;
    Cp932ToUtf8().Run(text, out, [&](std::string_view rest) {
        whole = false;
        return rest.size();
    });
    return whole;
}

std::optional<std::string> ToCharset(std::string_view cp932Text, const std::string& charset) {
    iconv_t probe = iconv_open(charset.c_str(), "CP932");
    if (probe == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv_close(probe);
    Converter converter(charset.c_str(), "CP932");
    std::string out;
    converter.Run(cp932Text, out, [&](std::string_view rest) {
        out += '?';
        return CharLength(rest, 0);
    });
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// `utf8Text` composed, known to hold a mark.
std::string ComposeMarks(std::string_view utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    // The character last written and where it starts in `out`: the base a mark may compose with.
    char32_t last = 0;
    std::size_t lastAt = 0;
    for (std::size_t i = 0; i < utf8Text.size();) {
        const std::size_t len = Utf8SequenceLength(utf8Text.substr(i));
        if (len == 0) {
            out += utf8Text[i++];
            last = 0;
            continue;
        }
        const char32_t c = CodePoint(utf8Text.substr(i), len);
        i += len;
        if (const char32_t made = last != 0 ? Composed(last, c) : 0) {
            out.resize(lastAt);
            AppendUtf8(out, made);
            last = made;
            continue;
        }
        lastAt = out.size();
        AppendUtf8(out, c);
        last = c;
    }
    return out;
}

}  // namespace

std::string FromUtf8(std::string_view utf8Text) {
    return FromUtf8(utf8Text, nullptr);
}

std::string FromUtf8(std::string_view utf8Text, Unwritable* first, LineEnds lineEnds) {
    // Most text holds no combining mark: it is converted where it lies, never copied first.
    const TextHolds holds = LookAt(utf8Text);
    std::string composedMarks;
    std::string_view composed = utf8Text;
    if (holds.marks) {
        composedMarks = ComposeMarks(utf8Text);
        composed = composedMarks;
    }
    std::string out;
    out.reserve(composed.size());
    if (first != nullptr) *first = {};
    Utf8ToCp932().Run(composed, out, [&](std::string_view rest) {
        out += '?';
        const std::size_t len = Utf8SequenceLength(rest);
        if (first != nullptr && first->at == npos) {
            first->at = composed.size() - rest.size();
            first->text = std::string(rest.substr(0, len == 0 ? 1 : len));
            first->why = len != 0 ? Unwritable::Why::kNotHeld : Unwritable::Why::kNotUtf8;
        }
        return len == 0 ? 1 : len;
    });
    // Composing makes no control character and no character of four bytes.
    if (first == nullptr || !holds.unusual) return out;
    // A control character would end or reshape the text in every field and file that takes it;
    // a character the converter leaves out would vanish. Either comes before a later '?'.
    for (std::size_t i = 0; i < composed.size() && i < first->at;) {
        const auto c = static_cast<unsigned char>(composed[i]);
        if (c < 0x20 || c == 0x7F) {
            if (lineEnds == LineEnds::kRefused || (c != '\r' && c != '\n')) {
                *first = {i, std::string(1, static_cast<char>(c)), Unwritable::Why::kControl};
                break;
            }
        } else if (c == 0xF3) {
            const std::size_t len = Utf8SequenceLength(composed.substr(i));
            if (len == 4 && VanishesInConversion(CodePoint(composed.substr(i), len))) {
                *first = {i, std::string(composed.substr(i, len)), Unwritable::Why::kNotHeld};
                break;
            }
        }
        ++i;
    }
    return out;
}

std::string Compose(std::string_view utf8Text) {
    return LookAt(utf8Text).marks ? ComposeMarks(utf8Text) : std::string(utf8Text);
}

std::string NarrowDigits(std::string_view cp932Text) {
    std::string out;
    out.reserve(cp932Text.size());
    for (std::size_t i = 0; i < cp932Text.size();) {
        const std::size_t len = CharLength(cp932Text, i);
        const auto lead = static_cast<unsigned char>(cp932Text[i]);
        const auto trail = len == 2 ? static_cast<unsigned char>(cp932Text[i + 1]) : 0;
        if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) {
            out += static_cast<char>('0' + (trail - 0x4F));
        } else if (lead == 0x81 &&
                   (trail == 0x7B || trail == 0x7C || trail == 0x44 || trail == 0x43)) {
            out += trail == 0x7B ? '+' : trail == 0x7C ? '-' : trail == 0x44 ? '.' : ',';
        } else {
            out.append(cp932Text.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string ToFullWidth(std::string_view cp932Text) {
    std::string out;
    out.reserve(cp932Text.size() * 2);
    for (std::size_t i = 0; i < cp932Text.size();) {
        std::size_t len = CharLength(cp932Text, i);
        auto b = static_cast<unsigned char>(cp932Text[i]);
        if (len == 2) {
            out.append(cp932Text.substr(i, 2));
        } else if (b == 0x20) {
            AppendWide(out, 0x3000, b);
        } else if (b >= 0x21 && b <= 0x7E) {
            AppendWide(out, 0xFF01 + (b - 0x21), b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            char32_t wide = kKanaWide[b - 0xA1];
            if (i + 1 < cp932Text.size()) {
                if (char32_t combined = Combine(b, static_cast<unsigned char>(cp932Text[i + 1]))) {
                    wide = combined;
                    ++len;
                }
            }
            AppendWide(out, wide, b);
        } else {
            out += static_cast<char>(b);
        }
        i += len;
    }
    return out;
}

}  // namespace cp932

LCID GetSystemDefaultLCID() {
    return LOCALE_JAPANESE;
}

int LCMapStringA(LCID, DWORD flags, LPCSTR src, int srcLen, LPSTR dst, int dstLen) {
    if (flags != LCMAP_FULLWIDTH || !src || srcLen == 0 || srcLen < -1 || dstLen < 0) return 0;
    if (dstLen > 0 && !dst) return 0;
    std::size_t length = srcLen == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLen);
    std::string mapped = cp932::ToFullWidth(std::string_view(src, length));
    if (dstLen == 0) return static_cast<int>(mapped.size());
    if (mapped.size() > static_cast<std::size_t>(dstLen)) return 0;
    std::memcpy(dst, mapped.data(), mapped.size());
    return static_cast<int>(mapped.size());
}
