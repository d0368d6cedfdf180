/*
 * Checks the CP932 helpers against the CRT- and Win32-style wrappers built on them. Covered are
 * byte classification, lead and trail detection by position, searches that never match inside a
 * double-byte character, cuts on character boundaries, ASCII-only case folding, full-width
 * widening through LCMapStringA, and conversion to and from UTF-8 with replacement of bad input.
 */
#include "win/mbcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/paths.h"

namespace {

// Plain literals are CP932 at run time; u8 literals stay UTF-8.
std::string U8(const char8_t* s) {
    // The bytes are only reinterpreted as char, so a u8 literal keeps its UTF-8 bytes.
    return reinterpret_cast<const char*>(s);
}

TEST(Cp932Test, ClassifiesLeadAndTrailBytes) {
    struct Case {
        unsigned char byte;
        bool lead, trail;
    };
    // Each case sits on an edge of the lead or trail ranges that the table shows; 0x7F and 0xFD
    // are neither.
    const Case cases[] = {
        {0x3F, false, false}, {0x40, false, true},  {0x5C, false, true}, {0x7E, false, true},
        {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},  {0x9F, true, true},
        {0xA0, false, true},  {0xA1, false, true},  {0xDF, false, true}, {0xE0, true, true},
        {0xFC, true, true},   {0xFD, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp932::IsLead(c.byte), c.lead);
        EXPECT_EQ(cp932::IsTrail(c.byte), c.trail);
        // The CRT-named wrappers must agree with the cp932 helpers byte for byte.
        EXPECT_EQ(_ismbblead(c.byte) != 0, c.lead);
        EXPECT_EQ(_ismbbtrail(c.byte) != 0, c.trail);
    }
}

TEST(Cp932Test, TrailBytesThatLookLikeSeparatorsAreNotCharacters) {
    // "表" is 0x95 0x5C and "ポ" is 0x83 0x7C.
    const std::string text = "a表\\ポ|";
    ASSERT_EQ(text, "a\x95\x5C\x5C\x83\x7C|");
    struct Case {
        std::size_t pos;
        bool inDouble, trail;
    };
    // Each double-byte character gives a lead position (in a double byte, not a trail) followed by
    // its trail; position 7 is one past the end.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true},
                          {3, false, false}, {4, true, false}, {5, true, true},
                          {6, false, false}, {7, false, false}};
    auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(cp932::IsInDoubleByte(text, c.pos), c.inDouble);
        EXPECT_EQ(cp932::IsTrailAt(text, c.pos), c.trail);
        // _ismbstrail is asked only for positions inside the string.
        if (c.pos < text.size()) {
            EXPECT_EQ(_ismbstrail(bytes, bytes + c.pos) != 0, c.trail);
        }
    }
    EXPECT_NE(_ismbslead(bytes, bytes + 1), 0);
    EXPECT_EQ(_ismbslead(bytes, bytes + 2), 0);

    // The 0x5C at 2 is the trail of 表, so the first real backslash is at 3, even when the search
    // starts on that trail byte.
    EXPECT_EQ(cp932::Find(text, '\\'), 3u);
    EXPECT_EQ(cp932::Find(text, '\\', 2), 3u);
    EXPECT_EQ(cp932::Find(text, '|'), 6u);
    EXPECT_EQ(cp932::ReverseFind(text, '\\'), 3u);
    EXPECT_EQ(cp932::ReverseFind("表", '\\'), cp932::npos);
    EXPECT_EQ(cp932::ReverseFind("ポ", '|'), cp932::npos);
    EXPECT_EQ(cp932::FindAnyOf(text, "|\\"), 3u);
    EXPECT_EQ(cp932::FindAnyOf(text, "ポ"), 4u);
    // A needle must neither start nor end inside a character of the text.
    EXPECT_EQ(cp932::FindText("表\\x", "\\x"), 2u);
    // The needle "a\x95" would end on the lead of 表, so it is not found.
    EXPECT_EQ(cp932::FindText("a\x95\x5C", "a\x95"), cp932::npos);
    // Half-width katakana is single-byte, so the byte after it is a character of its own.
    EXPECT_EQ(cp932::Find("ｱ\\", '\\'), 1u);
    // A lead byte at the end or before a non-trail byte stands alone.
    EXPECT_EQ(cp932::CharLength("a\x95", 1), 1u);
    // 0x81 followed by a space, which is not a trail byte, counts as one byte, so the space is
    // found at 1.
    EXPECT_EQ(cp932::Find("\x81 x", ' '), 1u);
}

TEST(Cp932Test, CutsOnlyOnCharacterBoundaries) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // max counts bytes: "a表b" with 2 would split 表 and so keeps "a"; a single-byte ｱ fits into 1.
    const Case cases[] = {{"a表b", 2, "a"},   {"a表b", 3, "a表"}, {"表", 1, ""},
                          {"abc", 10, "abc"}, {"ｱｲ", 1, "ｱ"},     {"", 3, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::CutAt(c.text, c.max), c.expected) << c.text << " " << c.max;
    }
}

TEST(Cp932Test, CaseFoldingLeavesTrailBytesAlone) {
    // The trail byte 0x61 inside a double-byte character is left unchanged even though it equals
    // 'a'.
    EXPECT_EQ(cp932::ToUpperAscii("ab表c\x83\x61"), "AB表C\x83\x61");
    EXPECT_TRUE(cp932::EqualsNoCase("ProgramLevel", "PROGRAMLEVEL"));
    EXPECT_FALSE(cp932::EqualsNoCase("\x83\x61", "\x83\x41"));
    EXPECT_EQ(_stricmp("C:\\Out", "c:\\oUT"), 0);
    EXPECT_LT(_stricmp("a_", "aB"), 0);  // folded to lower case: '_' sorts before 'b'
    EXPECT_GT(_stricmp("abc", "ab"), 0);
    EXPECT_NE(_stricmp("\x83\x61", "\x83\x41"), 0);
    // Only the first n bytes are compared, so "X" and "y" matter only at 4.
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(_strnicmp("abcX", "ABCy", 4), 0);
}

TEST(Cp932Test, WidensLikeLcMapString) {
    struct Case {
        std::string in, out;
    };
    // A half-width kana followed by a voicing mark becomes one full-width character (ｶﾞ gives ガ);
    // a mark with nothing before it widens on its own; tabs and double-byte characters stay as
    // they are.
    const Case cases[] = {
        {"A1 z~", "Ａ１　ｚ～"},
        {"\"'\\", "\xFA\x57\xFA\x56\x81\x5F"},
        {"ｶﾞﾊﾟｳﾞﾎﾞ", "ガパヴボ"},
        {"ﾞｱﾟﾜﾞｶﾟ", "゛ア゜ワ゛カ゜"},
        {"ｰ｡｢｣､･ｧｯｮｦﾝ", "ー。「」、・ァッョヲン"},
        {"表ｶ\tポ", "表カ\tポ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::ToFullWidth(c.in), c.out) << cp932::ToUtf8(c.in);
    }
    ASSERT_EQ(std::string("～"), "\x81\x60");
    ASSERT_EQ(std::string("＼"), "\x81\x5F");
}

TEST(Cp932Test, LcMapStringCountsAndChecksTheBuffer) {
    char buffer[8] = {};
    // With no buffer the call returns the size needed including the NUL: 2 characters × 2 bytes +
    // 1 = 5; size 4 is too small and gives 0.
    EXPECT_EQ(LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, "ab", -1, nullptr, 0), 5);
    EXPECT_EQ(LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, "ab", -1, buffer, 4), 0);
    EXPECT_EQ(LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, "ab", -1, buffer, 5), 5);
    EXPECT_STREQ(buffer, "ａｂ");
    // An explicit length of 1 widens only "a" and counts no NUL, so the result is 2.
    EXPECT_EQ(LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, "ab", 1, buffer, 8), 2);
    EXPECT_EQ(LCMapStringA(GetSystemDefaultLCID(), 0, "ab", -1, buffer, 8), 0);
}

TEST(Cp932Test, ConvertsToAndFromUtf8) {
    struct Case {
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x87\x8A", U8(u8"㈱")}, {"\x81\x60", U8(u8"～")}, {"\x81\x5F", U8(u8"＼")},
        {"\x95\x5C", U8(u8"表")}, {"ポ|ﾊﾟ", U8(u8"ポ|ﾊﾟ")}, {"a\\~", "a\\~"},
        {"\xFA\x57", U8(u8"＂")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::ToUtf8(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(cp932::FromUtf8(c.utf8), c.cp932) << c.utf8;
    }
    // An invalid lead byte becomes one U+FFFD and consumes only itself, so the next 'b' survives.
    EXPECT_EQ(cp932::ToUtf8("a\x80"
                            "b\xFD"),
              U8(u8"a\uFFFDb\uFFFD"));
    EXPECT_EQ(cp932::ToUtf8("x\x95"), U8(u8"x\uFFFD"));
    EXPECT_EQ(cp932::ToUtf8("\x81 "), U8(u8"\uFFFD "));
    EXPECT_EQ(cp932::FromUtf8(U8(u8"a\U0001F600b")), "a?b");
    // A broken sequence gives one '?' per leftover byte: "\xC3" gives one and the truncated
    // "\xE3\x81" gives two.
    EXPECT_EQ(cp932::FromUtf8("\xC3x\xE3\x81"), "?x??");
    const std::string big(2000, 'x');
    // A long prefix checks that a double-byte character after 2000 bytes is still converted whole.
    EXPECT_EQ(cp932::ToUtf8(big + "表"), big + U8(u8"表"));
}

}  // namespace
