// Caption and number texts of the asset export and the income-tax return link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/conditions/Texts.h"

namespace {

// Kind 0 is a space and the company name, kind 1 a space and the period as yyyy/mm/dd～yyyy/mm/dd,
// with zeros when no period is set; kind 2 and null data give empty text.
TEST(Texts, CaptionOfTheCompanyAndThePeriod) {
    StDATAINFO data{};
    EXPECT_STREQ(frame::GetCaptionText(0, &data), " ");
    EXPECT_STREQ(frame::GetCaptionText(1, &data), " 0000/00/00～0000/00/00");
    std::strcpy(data.companyName, "株式会社テスト");
    data.periodStart = 20240401;
    data.periodEnd = 20250331;
    EXPECT_STREQ(frame::GetCaptionText(0, &data), " 株式会社テスト");
    EXPECT_STREQ(frame::GetCaptionText(1, &data), " 2024/04/01～2025/03/31");
    EXPECT_STREQ(frame::GetCaptionText(2, &data), "");
    EXPECT_STREQ(frame::GetCaptionText(0, nullptr), "");

    // 254 bytes fill the buffer exactly; a longer name is cut on a character boundary.
    std::memset(data.companyName, 'a', 254);
    data.companyName[254] = '\0';
    EXPECT_EQ(std::string(frame::GetCaptionText(0, &data)), " " + std::string(254, 'a'));
    // 128 亜 make 256 bytes, but the caption holds a space and 254 bytes, so 127 whole characters
    // remain and no lead byte is left alone.
    std::string kanji;
    for (int i = 0; i < 128; ++i) kanji += "亜";
    std::memcpy(data.companyName, kanji.data(), kanji.size());
    data.companyName[256] = '\0';
    const std::string cut = frame::GetCaptionText(0, &data);
    EXPECT_EQ(cut, " " + kanji.substr(0, 254));
}

// Spaces and commas are stripped first; with group 1 commas go every three digits of the integer
// part only, after any minus sign, and group 0 leaves the digits ungrouped.
TEST(Texts, NumberTextsStrippedAndGrouped) {
    struct Case {
        const char* text;
        int group;
        const char* expected;
    } cases[] = {
        {"123", 1, "123"},     {"1234", 1, "1,234"},
        {"-123", 1, "-123"},   {"-1234567.891", 1, "-1,234,567.891"},
        {"1 234", 1, "1,234"}, {", 1,2 3", 0, "123"},
        {"", 1, ""},           {"1000000", 0, "1000000"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(frame::FormatNumberText(CString(c.text), c.group).str().c_str(), c.expected)
            << c.text << " group " << c.group;
    }
    char out[16];
    // A decimal point and the digits after it come back unchanged.
    EXPECT_STREQ(frame::StripNumberText("12.5", out), "12.5");
}

}  // namespace
