// CP932 (Shift_JIS as Windows has it) byte-level text helpers. All text inside the programs is
// CP932; UTF-8 appears only at the edges (command line, environment, file names, books, GUI).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

// C runtime multibyte tests, fixed to code page 932.
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
// Non-zero when `current` is the second byte of a double-byte character of `str`.
int _ismbstrail(const unsigned char* str, const unsigned char* current);
int _ismbslead(const unsigned char* str, const unsigned char* current);

namespace cp932 {

constexpr std::size_t npos = std::string_view::npos;

bool IsLead(unsigned char c);
bool IsTrail(unsigned char c);
// Length in bytes of the character starting at `pos` (1 or 2; 1 for a lead byte at the end).
std::size_t CharLength(std::string_view text, std::size_t pos);
// True when the byte at `pos` is the first or the second byte of a double-byte character.
bool IsInDoubleByte(std::string_view text, std::size_t pos);
// True when the byte at `pos` is the second byte of a double-byte character.
bool IsTrailAt(std::string_view text, std::size_t pos);
// Searches that never match the second byte of a double-byte character.
std::size_t Find(std::string_view text, char ch, std::size_t from = 0);
std::size_t ReverseFind(std::string_view text, char ch);
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0);
std::size_t FindAnyOf(std::string_view text, std::string_view chars, std::size_t from = 0);
// FindText from `from`, which the caller knows to be a character boundary (0, or the end of an
// earlier match): the search goes on from there instead of rescanning the text from its start,
// so a loop over every match stays linear.
std::size_t FindTextAt(std::string_view text, std::string_view needle, std::size_t from);
// Characters the searches and boundary walks above have stepped over in this thread so far: the
// work they did, which tests count to see that a walk over a text stays linear in its size.
std::uint64_t StepsTaken();
// True when every byte of the text belongs to a character that CP932 defines.
bool IsWholeText(std::string_view text);
// The longest prefix of at most `maxBytes` bytes that ends on a character boundary.
std::string_view CutAt(std::string_view text, std::size_t maxBytes);
// ASCII-only case folding, as the C runtime does for _stricmp in a DBCS locale (a trail byte is
// never folded).
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Conversion at the edges. Bytes that are not valid CP932 become U+FFFD; UTF-8 that CP932 cannot
// hold becomes '?'.
std::string ToUtf8(std::string_view cp932Text);
std::string FromUtf8(std::string_view utf8Text);
// The first character of a text that a file cannot take as it is keyed: its byte offset in the
// composed text (npos when there is none), its bytes, and why: bytes of another encoding, a
// character CP932 cannot hold (or that the converter would leave out), or a control character,
// NUL included, which a name in a file cannot carry unchanged.
struct Unwritable {
    enum class Why { kNotUtf8, kNotHeld, kControl };
    std::size_t at = npos;
    std::string text;
    Why why = Why::kNotHeld;
};
// Whether a text may hold line ends (CR, LF): a text of lines does, a name does not.
enum class LineEnds { kRefused, kKept };
// FromUtf8 that tells the first character the file cannot take (Unwritable).
std::string FromUtf8(std::string_view utf8Text, Unwritable* first,
                     LineEnds lineEnds = LineEnds::kRefused);
// Text composed where a base character and the combining mark after it (カ + U+3099, as some
// desktops store names; Е + U+0308) make one character CP932 holds (ガ, Ё): the canonical
// compositions of cp932_compositions.inc. Any other text as it is: singletons such as the
// angstrom sign stay, as CP932 holds them as they are.
std::string Compose(std::string_view utf8Text);
// The UTF-8 bytes of the code point `c`.
void AppendUtf8(std::string& out, char32_t c);
// `cp932Text` in `charset` as iconv names it, a character the charset cannot hold written '?';
// nothing when iconv does not know the charset.
std::optional<std::string> ToCharset(std::string_view cp932Text, const std::string& charset);
// Half-width to full-width as LCMapStringA with LCMAP_FULLWIDTH does it: ASCII and half-width
// katakana widened, a half-width voiced or semi-voiced mark combined with the kana before it.
std::string ToFullWidth(std::string_view cp932Text);
// Full-width digits, signs, point and comma (０-９, ＋, －, ．, ，) as their ASCII forms, every
// other character as it is: a figure keyed in full width is the figure it reads as.
std::string NarrowDigits(std::string_view cp932Text);

}  // namespace cp932

constexpr DWORD LCMAP_FULLWIDTH = 0x00800000;
constexpr LCID LOCALE_JAPANESE = 0x0411;
LCID GetSystemDefaultLCID();
// Supports LCMAP_FULLWIDTH only. srcLen -1 takes the text up to its NUL (counting the NUL, as
// Windows does); dstLen 0 asks for the size needed. Answers 0 when the result does not fit.
int LCMapStringA(LCID locale, DWORD flags, LPCSTR src, int srcLen, LPSTR dst, int dstLen);
