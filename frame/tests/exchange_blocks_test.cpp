// The BASIC block without the statements' PATTERN and with the 32-byte company name of the
// consumption-tax and breakdown files.
#include <cstring>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/ExchangeBlocks.h"

namespace {

using frame_test::ScratchDrive;

std::string RenderBasic(const StDATAINFO& data, const frame::BasicBlockOptions& options,
                        int* pulses) {
    ScratchDrive drive;
    CFile file;
    frame::ClXMLWriter writer;
    EXPECT_EQ(writer.Open(&file, "C:\\basic.xml"), 0);
    EXPECT_TRUE(frame::OutputBasicBlock(
        &writer, &data, [pulses] { ++*pulses; }, options));
    EXPECT_TRUE(writer.Commit());
    return ScratchDrive::ReadFile(drive.Linux("basic.xml"));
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
