// The value and layout rules of the income-tax return file: yen texts, areas, names without
// blanks, cuts on characters, the special-circumstances lines, the quantity rule and the item
// tables' sizes.
#include <gtest/gtest.h>

#include "frame/document/ItemTexts.h"
#include "income_tax/Tables.h"
#include "income_tax/TextRules.h"
#include "link_test/AppSupport.h"

namespace {

using namespace income_tax;
using link_test::Cp;

// YenText cuts the fraction toward zero and writes nothing for a result of 0, so 9999 and -4999
// give ""; RowYenText cuts the same way but writes "0"; RoundedYenText rounds to the nearest yen
// with halves away from zero, -1.5 yen giving "-2" and 1234.5678 giving "1235".
TEST(IncomeTaxValues, AmountTexts) {
    struct Case {
        long long amount;
        const char* yen;
        const char* rowYen;
        const char* rounded;
    } cases[] = {
        {9999, "", "0", "1"},  {-15000, "-1", "-1", "-2"},
        {0, "", "0", "0"},     {12345678, "1234", "1234", "1235"},
        {-4999, "", "0", "0"}, {10000, "1", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(frame::YenText(c.amount), c.yen);
        EXPECT_EQ(RowYenText(c.amount), c.rowYen);
        EXPECT_EQ(RoundedYenText(frame::_CDecimal(c.amount)), c.rounded);
    }
    // A zero count is written empty, like a zero yen text.
    EXPECT_EQ(CountText(0), "");
    EXPECT_EQ(CountText(35), "35");
}

// Areas are held with four decimals: 325050 is 32.5050, rounded half up to "32.51" at two
// decimals; at one decimal every case from 30.49 to 30.5 writes "30.5", zero writes empty and
// 0.0001 writes "0.0".
TEST(IncomeTaxValues, AreasWithOneAndTwoDecimals) {
    struct Case {
        long long area;
        int decimals;
        const char* text;
    } cases[] = {
        {325050, 2, "32.51"},
        {325049, 2, "32.50"},
        {305000, 1, "30.5"},
        {304999, 1, "30.5"},
        {304949, 1, "30.5"},
        {304900, 1, "30.5"},
        {12345678901, 2, "1234567.89"},
        {0, 2, ""},
        {1, 1, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(AreaText(c.area, c.decimals), c.text);
    }
    // A text that does not fit leaves the destination as it was.
    char small[4] = "xy";
    // "1234.57" needs eight bytes with its terminator, so it cannot fit four.
    FormatAmountText(12345678, small, sizeof small, 2);
    EXPECT_STREQ(small, "xy");
}

// Half-width and full-width blanks are removed anywhere in the name, but only where they stand as
// whole characters.
TEST(IncomeTaxValues, NamesLoseEveryBlankOnWholeCharacters) {
    struct Case {
        const char8_t* name;
        const char8_t* cleaned;
    } cases[] = {
        {u8" 研修 費 ", u8"研修費"},
        {u8"　会　議　費　", u8"会議費"},
        {u8"外注 　加工費", u8"外注加工費"},
        // The second byte of "ａ" and "@" read together as a full-width blank.
        {u8"ａ@", u8"ａ@"},
        {u8"ｿ ｿ", u8"ｿｿ"},
        {u8"(製)", u8"(製)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanAccountName(Cp(c.name)), Cp(c.cleaned));
    }
    // An empty name stays empty.
    EXPECT_EQ(CleanAccountName(""), "");
}

TEST(IncomeTaxValues, CutsKeepWholeCharacters) {
    // 29 half-width bytes then a full-width character: a cut at 30 keeps 29.
    const std::string text = std::string(29, 'a') + Cp(u8"東京");
    EXPECT_EQ(CutDbcsText(text, 30), std::string(29, 'a'));
    EXPECT_EQ(CutDbcsText(text, 31), std::string(29, 'a') + Cp(u8"東"));
    // A text shorter than the limit comes back unchanged.
    EXPECT_EQ(CutDbcsText("short", 30), "short");
}

TEST(IncomeTaxValues, SpecialCircumstancesLines) {
    // Builds line1 to linen joined by sep, with sep after the last line too when finalBreak is
    // set.
    auto lines = [](int n, const std::string& sep, bool finalBreak) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            text += "line" + std::to_string(i);
            if (i < n || finalBreak) text += sep;
        }
        return text;
    };
    const std::string a30(30, 'a');
    const std::string kanji15 = Cp(u8"特殊事情特殊事情特殊事情特殊事");  // 30 bytes
    // width is the byte limit of a line and count the number of lines kept; overflow is whether
    // the cut should report text left over.
    struct Case {
        const char* name;
        std::string text;
        std::size_t width, count;
        std::vector<std::string> expected;
        bool overflow;
    } cases[] = {
        {"ten lines",
         lines(10, "\r\n", false),
         30,
         10,
         {"line1", "line2", "line3", "line4", "line5", "line6", "line7", "line8", "line9",
          "line10"},
         false},
        {"ten lines and a final break",
         lines(10, "\r\n", true),
         30,
         10,
         {"line1", "line2", "line3", "line4", "line5", "line6", "line7", "line8", "line9",
          "line10"},
         true},
        {"a 30th lead byte",
         std::string(29, 'a') + Cp(u8"東") + "b",
         30,
         10,
         {std::string(29, 'a'), Cp(u8"東") + "b"},
         false},
        {"width exactly before a break", a30 + "\r\nnext", 30, 10, {a30, "next"}, false},
        {"width exactly at the end", a30, 30, 10, {a30}, false},
        {"double-byte line exactly at the width",
         kanji15 + kanji15,
         30,
         10,
         {kanji15, kanji15},
         false},
        {"a lone LF is text", "a\nb", 30, 10, {"a\nb"}, false},
        {"empty", "", 30, 10, {""}, false},
        {"white real estate 100 bytes",
         std::string(100, 'x'),
         60,
         7,
         {std::string(60, 'x'), std::string(40, 'x')},
         false},
    };
    // A final CRLF after ten lines counts as overflow, a character that would straddle byte 30
    // starts the next line, a line exactly at the width needs no break of its own, a lone LF stays
    // in its line and an empty text gives one empty line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines out = CutSpecialLines(c.text, c.width, c.count);
        EXPECT_EQ(out.lines, c.expected);
        EXPECT_EQ(out.overflow, c.overflow);
    }
    // Blue real estate: 30 lines keep 25.
    TextLines blue = CutSpecialLines(lines(30, "\r\n", false), 30, 25);
    EXPECT_EQ(blue.lines.size(), 25u);
    EXPECT_TRUE(blue.overflow);
    // White real estate: 7 lines of 60.
    TextLines white = CutSpecialLines(std::string(600, 'y'), 60, 7);
    EXPECT_EQ(white.lines.size(), 7u);
    EXPECT_TRUE(white.overflow);
}

// Only ASCII digits pass: leading zeros are dropped, zero and empty write nothing, signs, blanks,
// letters and full-width digits write nothing and set invalid, and eight digits are still written
// but set over.
TEST(IncomeTaxValues, QuantityRule) {
    struct Case {
        std::string text;
        const char* written;
        bool invalid;
        bool over;
    } cases[] = {
        {"9999999", "9999999", false, false},
        {"10000000", "10000000", false, true},
        {"0012", "12", false, false},
        {"0", "", false, false},
        {"", "", false, false},
        {"12a", "", true, false},
        {"1 2", "", true, false},
        {"-5", "", true, false},
        {"+5", "", true, false},
        {Cp(u8"１２"), "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool invalid = false;
        bool over = false;
        EXPECT_EQ(QuantityText(c.text, &invalid, &over), c.written);
        EXPECT_EQ(invalid, c.invalid);
        EXPECT_EQ(over, c.over);
    }
}

// Fixes each item table's length and, in the business balance sheet, the entries at 32 and 52 and
// the last one, so a row added, dropped or shifted shows.
TEST(IncomeTaxValues, ItemTablesHaveTheirRows) {
    EXPECT_EQ(GetPLTable(PLTable::BusinessBlue).size(), 35u);
    EXPECT_EQ(GetPLTable(PLTable::BusinessWhite).size(), 30u);
    EXPECT_EQ(GetPLTable(PLTable::Manufacturing).size(), 20u);
    EXPECT_EQ(GetPLTable(PLTable::RealEstateBlue).size(), 17u);
    EXPECT_EQ(GetPLTable(PLTable::RealEstateWhite).size(), 14u);
    EXPECT_EQ(GetPLTable(PLTable::Agriculture).size(), 38u);
    EXPECT_EQ(GetBSTable(BSTable::Business).size(), 114u);
    EXPECT_EQ(GetBSTable(BSTable::RealEstate).size(), 116u);
    EXPECT_EQ(GetBSTable(BSTable::Agriculture).size(), 113u);
    const auto& bs = GetBSTable(BSTable::Business);
    EXPECT_EQ(bs.front().name, "GENKIN_KISYU");
    EXPECT_EQ(bs[32].name, "SISAN_YOBI1_KAMOKU");
    EXPECT_EQ(bs[32].code, 217);
    EXPECT_EQ(bs[52].name, "SISAN_YOBI7_KIMATU");
    EXPECT_EQ(bs[52].code, 223);
    EXPECT_EQ(bs.back().name, "KOUJYOMAESYOTOKUKINNGAKU_KIMATU");
    EXPECT_EQ(bs.back().code, 999);
}

}  // namespace
