// The exchange blocks: the function id of SYSTEM, the company name widened and cut on a character
// boundary, and the BASIC block without the statements' PATTERN and with the 32-byte company name
// of the consumption-tax and breakdown files.
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/document/ExchangeBlocks.h"
#include "link_test/XmlPart.h"

namespace {

using frame_test::ScratchDrive;
using link_test::Render;

std::string RenderBasic(const frame::BasicBlock& basic) {
    ScratchDrive drive;
    return Render(drive,
                  [&](frame::ClXMLWriter* w) { return frame::OutputBasicBlock(w, basic, {}); });
}

TEST(ExchangeBlocks, FunctionIdIsSignedDecimal) {
    ScratchDrive drive;
    for (auto [id, text] :
         {std::pair<short, const char*>{0, "0"}, {-12, "-12"}, {32767, "32767"}}) {
        std::string out = Render(drive, [id](frame::ClXMLWriter* w) {
            return frame::OutputSystemBlock(w, "QF54", id, {});
        });
        EXPECT_NE(out.find(std::string("<FUNCTIONID>") + text + "</FUNCTIONID>"), std::string::npos)
            << id;
    }
}

TEST(ExchangeBlocks, CompanyNameWidenedAndCutOnACharacterBoundary) {
    std::string kanji31;
    for (int i = 0; i < 31; ++i) kanji31 += "亜";
    std::string kanji40 = kanji31 + "亜亜亜亜亜亜亜亜亜";
    std::string long300(300, 'a');
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {kanji31, kanji31},    // 62 bytes, whole
        {kanji40, kanji31},    // never 63 bytes ending in a lead byte
        {"Ab1 ", "Ａｂ１　"},  // half-width Latin widened letter by letter
        {"ｶﾞｲｱ", "ガイア"},    // voiced mark joins its kana
        {long300,
         [] {  // any length, cut to 31 full-width letters
             std::string s;
             for (int i = 0; i < 31; ++i) s += "ａ";
             return s;
         }()},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::ToFullWidthName(c.name.c_str()), c.expected) << cp932::ToUtf8(c.name);
    }
    // The record's name field is read up to its end even without a NUL.
    StDATAINFO data{};
    std::memset(data.companyName, 'k', sizeof data.companyName);
    data.periodStart = 20240401;
    data.periodEnd = 20250331;
    ScratchDrive drive;
    std::string out = RenderBasic({.data = &data});
    std::string k31;
    for (int i = 0; i < 31; ++i) k31 += "ｋ";
    EXPECT_NE(out.find("<KOMONSAKINAME>" + k31 + "</KOMONSAKINAME>"), std::string::npos);
}

TEST(ExchangeBlocks, BasicWithoutPatternAndAShortName) {
    StDATAINFO data{};
    std::memset(data.companyName, 'k', sizeof data.companyName);
    data.periodStart = 20240401;
    data.periodEnd = 20250331;
    std::string k16;
    for (int i = 0; i < 16; ++i) k16 += "ｋ";

    const std::string plain = RenderBasic({.data = &data, .nameBytes = 32});
    EXPECT_EQ(plain, "\t<BASIC>\r\n\t\t<KOMONSAKINAME>" + k16 +
                         "</KOMONSAKINAME>\r\n\t\t<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>\r\n"
                         "\t\t<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>\r\n\t</BASIC>\r\n");

    const std::string statements = RenderBasic({.data = &data, .pattern = true});
    EXPECT_NE(statements.find("\t\t<PATTERN>\r\n"), std::string::npos);
    EXPECT_NE(statements.find("<Cos>F1</Cos>"), std::string::npos);
    EXPECT_LT(statements.find("</JIGYOUNENDOTO>"), statements.find("<PATTERN>"));
}

// The program's own elements stand after the company name or after the fiscal year, in the
// order given; a fiscal year of the program's own replaces the data set's; a value the program
// cannot give fails the block.
TEST(ExchangeBlocks, BasicWithTheProgramsOwnElements) {
    StDATAINFO data{};
    std::strcpy(data.companyName, "AB");
    data.periodStart = 20240101;
    data.periodEnd = 20241231;
    const std::string shared =
        "\t\t<JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM>\r\n"
        "\t\t<JIGYOUNENDOTO>20241231</JIGYOUNENDOTO>\r\n";
    EXPECT_EQ(RenderBasic({.data = &data,
                           .afterName = {{"AOSIROKUBUN", "1"}},
                           .extras = {{"SYOTOKUSYURUI", "3"}, {"HASUU_ZANZON", ""}}}),
              "\t<BASIC>\r\n\t\t<KOMONSAKINAME>ＡＢ</KOMONSAKINAME>\r\n"
              "\t\t<AOSIROKUBUN>1</AOSIROKUBUN>\r\n" +
                  shared +
                  "\t\t<SYOTOKUSYURUI>3</SYOTOKUSYURUI>\r\n\t\t<HASUU_ZANZON></HASUU_ZANZON>\r\n"
                  "\t</BASIC>\r\n");
    const std::string saved =
        RenderBasic({.data = &data, .year = frame::FiscalYear{20230401, 20240331}});
    EXPECT_NE(saved.find("<JIGYOUNENDOFROM>20230401</JIGYOUNENDOFROM>\r\n\t\t<JIGYOUNENDOTO>"
                         "20240331</JIGYOUNENDOTO>"),
              std::string::npos);

    ScratchDrive drive;
    CFile file;
    frame::ClXMLWriter writer;
    ASSERT_EQ(writer.Open(&file, "C:\\part.xml"), 0);
    EXPECT_FALSE(frame::OutputBasicBlock(
        &writer, {.data = &data, .extras = {{"HASUU_SYOUKYAKU", std::nullopt}}}, {}));
    EXPECT_FALSE(frame::OutputBasicBlock(&writer, {.data = nullptr}, {}));
}

TEST(ExchangeBlocks, ShortNameIsFullWidthCutAt32BytesOnACharacterBoundary) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(40, 'A'), "ＡＡＡＡＡＡＡＡＡＡＡＡＡＡＡＡ"},
        {"ABCDEFGHIJKLMNOPQRST", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ"},
        {"ABCDEFGHIJ", "ＡＢＣＤＥＦＧＨＩＪ"},
        // Half-width katakana widen, a voiced mark joining the kana before it.
        {"株式会社ﾐﾅﾄ", "株式会社ミナト"},
        {"ｶﾞ", "ガ"},
    };
    for (const auto& [name, wide] : cases) EXPECT_EQ(frame::ToFullWidth32(name.c_str()), wide);
    // A half-width katakana first: it widens to a double-byte character too.
    EXPECT_EQ(frame::ToFullWidth32((std::string("\xB1") + std::string(20, 'a')).c_str()).size(),
              32u);
}

}  // namespace
