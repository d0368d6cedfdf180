/*
 * Tests the text made from yyyymmdd dates by the helpers: the numbered styles with and without
 * padding, the first and last days of eras, and the bounds of the era master. Other tests cover
 * GetGengoName and GetGengo with short buffers and dates before the first era, the year and month
 * texts, FormatNow and FormatToday with the clock fixed through SetLocalTimeSource, and
 * ClDBProcHpr's GetGengoText in each of its modes.
 */
#include <cstring>
#include <vector>

#include "BkrUty/CmnProcHpr.h"
#include "bkruty_fixture.h"

using BkrUty::ClCmnProcHpr;
using BkrUty::ClDBProcHpr;

TEST_F(BkrUtyHome, FormatDateInEveryStyleAndAtEraEdges) {
    struct Case {
        long date;
        unsigned style;
        int pad;
        const char* expected;
    };
    // Each case gives a yyyymmdd date, a style number, a pad flag and the expected text.
    const std::vector<Case> cases = {
        {20240331, 0, 1, "令和6年3月31日"},
        {20240331, 1, 1, "R.06/03/31"},
        {20240331, 1, 0, "R.6/3/31"},
        {20240331, 2, 1, "2024/03/31"},
        {20240331, 2, 0, "2024/3/31"},
        {20240401, 3, 1, "2024/04/01"},
        {20240401, 3, 0, "2024/4/1"},
        {50101, 3, 0, "05/1/1"},
        {50101, 2, 0, "5/1/1"},
        {20240331, 4, 0, "2024年3月31日"},
        {20240331, 5, 0, "令和6年3月31日"},
        {20240331, 6, 1, ""},
        // The first day of an era belongs to it; the day before to the era before.
        {20190501, 0, 0, "令和1年5月1日"},
        {20190501, 1, 1, "R.01/05/01"},
        {20190501, 5, 0, "令和元年5月1日"},
        {20190430, 5, 0, "平成31年4月30日"},
        {19890108, 5, 0, "平成元年1月8日"},
        {19890107, 0, 0, "昭和64年1月7日"},
        {19261225, 5, 0, "昭和元年12月25日"},
        {19261224, 0, 0, "大正15年12月24日"},
        {18681023, 5, 0, "明治元年10月23日"},
        {18681022, 0, 0, ""},
        {18681022, 2, 0, "1868/10/22"},
        {99991231, 0, 0, "令和7981年12月31日"},
        {99991232, 0, 0, ""},
        // Leap days are printed as given; only the month position checks dates.
        {20240229, 5, 0, "令和6年2月29日"},
        {20000229, 0, 0, "平成12年2月29日"},
        {19000229, 0, 0, "明治33年2月29日"},
        {20230229, 1, 0, "R.5/2/29"},
    };
    ClCmnProcHpr helper(0);
    for (const Case& c : cases) {
        EXPECT_EQ(U8(helper.FormatDate(c.date, c.style, c.pad)), U8(c.expected))
            << c.date << " style " << c.style << " pad " << c.pad;
    }
    EXPECT_EQ(U8(helper.FormatGengoDate(20190501)), U8("令和1年5月1日"));
    EXPECT_EQ(U8(helper.FormatGengoDateGan(20190501)), U8("令和元年5月1日"));
    EXPECT_EQ(U8(helper.FormatGengoDateAbbr(20190501, 0)), U8("R.1/5/1"));
    EXPECT_EQ(U8(ClCmnProcHpr::FormatDateKanji(20240101)), U8("2024年1月1日"));
    EXPECT_EQ(U8(ClCmnProcHpr::FormatDateSlash(20240101, 1)), U8("2024/01/01"));
    EXPECT_EQ(U8(ClCmnProcHpr::FormatDateSlashPadYear(90101, 1)), U8("09/01/01"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyHome, GengoNameIsBoundedAndFailsBeforeTheFirstEra) {
    ClCmnProcHpr helper(0);
    // name has room for 7 bytes, enough for the era name and its NUL.
    char name[7] = "xx";
    long year = 0;
    EXPECT_EQ(helper.GetGengoName(19890108, name, &year), 0);
    EXPECT_EQ(U8(name), U8("平成"));
    EXPECT_EQ(year, 1);
    EXPECT_EQ(LastError(), 0);

    // A date before the first era answers -1, empties name and records 5000.
    EXPECT_EQ(helper.GetGengoName(18681022, name, &year), -1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(LastError(), 5000);

    char small[4] = "abc";  // "令和" and its NUL need 5 bytes
    // A buffer that is too small is emptied and -1003 recorded, not written in part.
    EXPECT_EQ(helper.GetGengoName(20240101, small, &year), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(LastError(), -1003);

    StGENGOINFO era{};
    // The year pointer may be null.
    EXPECT_EQ(helper.GetGengo(20240101, &era, nullptr), 0);
    EXPECT_EQ(+era.startDate, 20190501);
    EXPECT_EQ(helper.GetGengo(99991232, &era, &year), -1);
}

TEST_F(BkrUtyHome, YearTextsWriteGanInTheFirstEraYear) {
    ClCmnProcHpr helper(0);
    struct Case {
        CString text;
        const char* expected;
    };
    // 元 appears only in an era's first year, so 20191231 still gets it; a date before the first
    // era and FormatYearMonthDot style 3 give empty text.
    const std::vector<Case> cases = {
        {helper.FormatYearMonth(20190501, 1), "令和元年5月度"},
        {helper.FormatYearMonth(20190430, 1), "平成31年4月度"},
        {helper.FormatYearMonth(20240331, 0), "2024年3月度"},
        {helper.FormatYearMonth(18000101, 1), ""},
        {helper.FormatYearText(20191231, "決算月", 1), "令和元年決算月"},
        {helper.FormatYearText(20240331, "決算月", 1), "令和6年決算月"},
        {helper.FormatYearText(20240331, "中間月", 0), "2024年中間月"},
        {helper.FormatYearMonthDot(2019, 5, 2), "R1.5"},
        {helper.FormatYearMonthDot(2019, 4, 2), "H31.4"},
        {helper.FormatYearMonthDot(2019, 5, 1), "2019.5"},
        {helper.FormatYearMonthDot(2019, 5, 3), ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(U8(cases[i].text), U8(cases[i].expected)) << "case " << i;
    }
}

TEST_F(BkrUtyHome, TodayComesFromTheClock) {
    // The clock is fixed at 2019-05-01 09:05, and TearDown removes the source again.
    BkrUty::SetLocalTimeSource([] { return BkrUty::LocalTime{2019, 5, 1, 9, 5}; });
    ClCmnProcHpr helper(0);
    // Padding writes the hour with a leading space and two minute digits, giving " 9:05", while
    // pad 0 gives "9:5".
    EXPECT_EQ(U8(helper.FormatNow(5, 1, 1)), U8("令和元年5月1日　 9:05"));
    EXPECT_EQ(U8(helper.FormatNow(2, 1, 0)), U8("2019/5/1　9:5"));
    // A second argument of 0 leaves the time out.
    EXPECT_EQ(U8(helper.FormatNow(3, 0, 1)), U8("2019/05/01"));
    EXPECT_EQ(U8(helper.FormatNow(7, 1, 1)), U8(""));
    EXPECT_EQ(U8(helper.FormatToday(1, 0)), U8("2019年5月1日"));
    EXPECT_EQ(U8(helper.FormatToday(2, 1)), U8("2019年5月1日　 9:05"));
    EXPECT_EQ(U8(helper.FormatToday(4, 1)), U8(""));
    // After data set 2, the selected one, is given era_calendar 2, style 3 gives the era form.
    Change("UPDATE data_sets SET era_calendar = 2 WHERE data_no = 2");
    EXPECT_EQ(U8(helper.FormatToday(3, 0)), U8("令和元年5月1日"));
}

TEST_F(BkrUtyHome, GengoTextConvertsThroughTheEraMaster) {
    ClDBProcHpr helper(0);
    // Modes 0 to 3 give the era name, its letter, the year in the era and the full era date.
    const char* expected[] = {"令和", "R", "1", "令和1年5月1日"};
    for (short which = 0; which < 4; ++which) {
        char text[21] = "";
        EXPECT_EQ(helper.GetGengoText(text, 20190501, 0, which), 0) << which;
        EXPECT_EQ(U8(text), U8(expected[which])) << which;
    }
    char text[21] = "kept";
    // With the third argument 1, 2019 is taken as a year alone, which gives a year text without
    // month or day.
    EXPECT_EQ(helper.GetGengoText(text, 2019, 1, 3), 0);
    EXPECT_EQ(U8(text), U8("令和1年"));
    std::strcpy(text, "kept");
    // Mode 4 answers 0 and leaves the buffer untouched.
    EXPECT_EQ(helper.GetGengoText(text, 20190501, 0, 4), 0);
    EXPECT_STREQ(text, "kept");
    // A date before the first era gives 5000, and mode 9 gives -1003.
    EXPECT_EQ(helper.GetGengoText(text, 18000101, 0, 0), 5000);
    EXPECT_EQ(helper.GetGengoText(text, 20190501, 9, 0), -1003);
    char small[3] = "ab";
    // A buffer too small for the text is emptied and -1003 is returned.
    EXPECT_EQ(helper.GetGengoText(small, 20190501, 0, 0), -1003);
    EXPECT_STREQ(small, "");
}
