// The exchange blocks: the function id of SYSTEM, the company name widened and cut on a character
// boundary, and the BASIC block without the statements' PATTERN and with the 32-byte company name
// of the consumption-tax and breakdown files.
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/ExchangeBlocks.h"
#include "link_test/XmlPart.h"

namespace {

using frame_test::ScratchDrive;
using link_test::Render;

std::string RenderBasic(const StDATAINFO& data, const frame::BasicBlockOptions& options,
                        int* pulses) {
    ScratchDrive drive;
    return Render(drive, [&](frame::ClXMLWriter* w) {
        return frame::OutputBasicBlock(
            w, &data, [pulses] { ++*pulses; }, options);
    });
}

TEST(ExchangeBlocks, FunctionIdIsSignedDecimal) {
    ScratchDrive drive;
    for (auto [id, text] :
         {std::pair<short, const char*>{0, "0"}, {-12, "-12"}, {32767, "32767"}}) {
        std::string out = Render(drive, [id](frame::ClXMLWriter* w) {
            return frame::OutputSystemBlock(w, "QF54", id, nullptr);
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
    std::string out =
        Render(drive, [&](frame::ClXMLWriter* w) { return frame::OutputBasicBlock(w, &data, {}); });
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

    int pulses = 0;
    const std::string plain = RenderBasic(data, {32, false}, &pulses);
    EXPECT_EQ(plain, "\t<BASIC>\r\n\t\t<KOMONSAKINAME>" + k16 +
                         "</KOMONSAKINAME>\r\n\t\t<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>\r\n"
                         "\t\t<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>\r\n\t</BASIC>\r\n");
    EXPECT_EQ(pulses, 3);

    pulses = 0;
    const std::string statements = RenderBasic(data, {}, &pulses);
    EXPECT_NE(statements.find("\t\t<PATTERN>\r\n"), std::string::npos);
    EXPECT_NE(statements.find("<Cos>F1</Cos>"), std::string::npos);
    EXPECT_EQ(pulses, 4);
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
