// Text on its way into a file: every character either reaches CP932 as itself (or as the one
// character JIS gives it), is composed from a decomposed pair, or is told as the first character
// the file cannot take; nothing is dropped or replaced in silence.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "win/mbcs.h"

namespace {

std::string Utf8(char32_t c) {
    std::string out;
    cp932::AppendUtf8(out, c);
    return out;
}

std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

using Why = cp932::Unwritable::Why;

// Every code point alone: read back as itself, or as the character the docs name for the few
// JIS writes in the place of another, or refused at byte 0. A character converted to nothing
// (which would vanish from a name) or to '?' without a refusal fails.
TEST(TextForFiles, EveryCodePointIsWrittenAsItselfAsDocumentedOrRefused) {
    const std::map<char32_t, std::string> jisForms = {
        {0x00A2, U8(u8"￠")}, {0x00A3, U8(u8"￡")}, {0x00A5, "\\"},
        {0x00AC, U8(u8"￢")}, {0x2014, U8(u8"―")},  {0x2016, U8(u8"∥")},
        {0x203E, "~"},        {0x2212, U8(u8"－")}, {0x301C, U8(u8"～")},
    };
    int held = 0, refused = 0, asJis = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const std::string text = Utf8(c);
        cp932::Unwritable first;
        const std::string written = cp932::FromUtf8(text, &first);
        // A control character is never carried into a name.
        if (c < 0x20 || c == 0x7F) {
            ASSERT_NE(first.at, cp932::npos) << static_cast<unsigned>(c);
        }
        if (first.at != cp932::npos) {
            ASSERT_EQ(first.at, 0u) << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(first.text, text) << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(first.why, c < 0x20 || c == 0x7F ? Why::kControl : Why::kNotHeld)
                << std::hex << static_cast<unsigned>(c);
            ++refused;
            continue;
        }
        ASSERT_FALSE(written.empty()) << std::hex << static_cast<unsigned>(c);
        const std::string back = cp932::ToUtf8(written);
        if (const auto jis = jisForms.find(c); jis != jisForms.end()) {
            EXPECT_EQ(back, jis->second) << std::hex << static_cast<unsigned>(c);
            ++asJis;
        } else {
            ASSERT_EQ(back, text) << std::hex << static_cast<unsigned>(c);
            ++held;
        }
    }
    EXPECT_EQ(asJis, static_cast<int>(jisForms.size()));
    EXPECT_GT(held, 7000);
    EXPECT_GT(refused, 1000000);
}

// Every character of the code page's table comes back from UTF-8 as a code of the same
// character (the duplicated codes of the extensions as the one the converter chooses).
TEST(TextForFiles, EveryCharacterOfTheCodePageComesBack) {
    int codes = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::IsLead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            if (!cp932::IsWholeText(code)) continue;
            const std::string utf8 = cp932::ToUtf8(code);
            cp932::Unwritable first;
            const std::string written = cp932::FromUtf8(utf8, &first);
            ASSERT_EQ(first.at, cp932::npos) << std::hex << lead << trail;
            ASSERT_EQ(cp932::ToUtf8(written), utf8) << std::hex << lead << trail;
            ++codes;
        }
    }
    for (unsigned single = 0xA1; single <= 0xDF; ++single) {
        const std::string code(1, static_cast<char>(single));
        cp932::Unwritable first;
        EXPECT_EQ(cp932::FromUtf8(cp932::ToUtf8(code), &first), code);
        EXPECT_EQ(first.at, cp932::npos);
    }
    EXPECT_GT(codes, 7000);
}

// Each canonical composition of the table: the decomposed pair is written as the one character,
// alone and amid other text, and the composed character as itself.
TEST(TextForFiles, EveryDecomposedPairIsWrittenComposed) {
    struct Pair {
        char32_t base, mark, composed;
    };
    constexpr Pair kPairs[] = {
#include "cp932_compositions.inc"
    };
    for (const Pair& p : kPairs) {
        const std::string composed = Utf8(p.composed);
        cp932::Unwritable first;
        const std::string expected = cp932::FromUtf8(composed, &first);
        ASSERT_EQ(first.at, cp932::npos) << composed;
        EXPECT_EQ(cp932::FromUtf8("A" + Utf8(p.base) + Utf8(p.mark) + "B", &first),
                  "A" + expected + "B")
            << composed;
        EXPECT_EQ(first.at, cp932::npos) << composed;
        EXPECT_EQ(cp932::Compose(Utf8(p.base) + Utf8(p.mark)), composed);
    }
}

// What is composed and what is not, around the table's edges.
TEST(TextForFiles, CompositionKeepsWhatItCannotCompose) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;    // CP932 read back as UTF-8 where written
        std::size_t refusedAt;  // npos: written
    } const cases[] = {
        {"katakana vu and a voiced hiragana", U8(u8"ウ\u3099カ\u3099"), U8(u8"ヴガ"), cp932::npos},
        {"semi-voiced and the iteration mark", U8(u8"ハ\u309Aゝ\u3099"), U8(u8"パゞ"), cp932::npos},
        {"Cyrillic with diaeresis and breve", U8(u8"Е\u0308И\u0306"), U8(u8"ЁЙ"), cp932::npos},
        {"not equal", U8(u8"=\u0338"), U8(u8"≠"), cp932::npos},
        // Half-width kana and their mark are two characters the code page holds as they are.
        {"half-width voiced kana", U8(u8"ｶﾞ"), U8(u8"ｶﾞ"), cp932::npos},
        // NFC would make the angstrom sign and a compatibility ideograph into other characters.
        {"angstrom sign", U8(u8"\u212B"), U8(u8"\u212B"), cp932::npos},
        {"compatibility ideograph", U8(u8"\uFA11"), U8(u8"\uFA11"), cp932::npos},
        {"a second mark stays", U8(u8"カ\u3099\u3099"), "", 3},
        {"a mark with no base", U8(u8"\u3099カ"), "", 0},
        {"a kana that takes no mark", U8(u8"ア\u3099"), "", 3},
        {"a Latin letter with accent", U8(u8"e\u0301"), "", 1},
        {"a tag character would vanish", U8(u8"旗\U000E0067"), "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cp932::Unwritable first;
        const std::string written = cp932::FromUtf8(c.text, &first);
        EXPECT_EQ(first.at, c.refusedAt);
        if (c.refusedAt == cp932::npos) {
            EXPECT_EQ(cp932::ToUtf8(written), c.written);
        }
    }
}

// Control characters are refused in a name at the byte they stand at; a text of lines keeps its
// line ends and nothing else.
TEST(TextForFiles, ControlCharactersAreToldWhereTheyStand) {
    for (int c = 0; c < 0x80; ++c) {
        if (c >= 0x20 && c != 0x7F) continue;
        SCOPED_TRACE(c);
        const std::string text = std::string(U8(u8"現金")) + static_cast<char>(c) + "x";
        cp932::Unwritable name, lines;
        cp932::FromUtf8(text, &name);
        EXPECT_EQ(name.at, 6u);
        EXPECT_EQ(name.why, Why::kControl);
        EXPECT_EQ(name.text, std::string(1, static_cast<char>(c)));
        const std::string written = cp932::FromUtf8(text, &lines, cp932::LineEnds::kKept);
        if (c == '\r' || c == '\n') {
            EXPECT_EQ(lines.at, cp932::npos);
            EXPECT_EQ(cp932::ToUtf8(written), text);
        } else {
            EXPECT_EQ(lines.at, 6u);
        }
    }
    // The first of two faults is told, whichever kind it is.
    cp932::Unwritable first;
    cp932::FromUtf8(U8(u8"𠮷\t"), &first);
    EXPECT_EQ(first.at, 0u);
    cp932::FromUtf8(U8(u8"\t𠮷"), &first);
    EXPECT_EQ(first.at, 0u);
    EXPECT_EQ(first.why, Why::kControl);
}

}  // namespace
