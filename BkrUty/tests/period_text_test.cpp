/*
 * Tests the period helpers against the fixture's selected data set. They cover period bounds and
 * month-kind lookups, the texts of month-kind and date ranges in three formats with and without
 * the era calendar, and how GetDateMonthInfo checks a date and places it in the period. m_boxes
 * holds the messages the fixture caught, and LastError gives the failure the helper recorded.
 */
#include <vector>

#include "BkrUty/CmnProcHpr.h"
#include "bkruty_fixture.h"

using BkrUty::ClCmnProcHpr;
using BkrUty::ClDBProcHpr;
using BkrUty::StDATEMONTHINFO;

// The selected data set is the fiscal year 2023-04-01 to 2024-03-31 with interim closing.
TEST_F(BkrUtyHome, PeriodQueries) {
    ClCmnProcHpr helper(0);
    long start = -1, end = -1;
    EXPECT_EQ(helper.GetPeriod(&start, &end), 0);
    EXPECT_EQ(start, 20230401);
    EXPECT_EQ(end, 20240331);
    // Kind 15 is the interim month; its texts below read 中間月. It answers September's first and
    // last day.
    EXPECT_EQ(helper.GetPeriodByKind(15, &start, &end, 1), 0);
    EXPECT_EQ(start, 20230901);
    EXPECT_EQ(end, 20230930);

    unsigned month = 0;
    // Kind 18 is the closing month (決算月 in the texts) and answers 3, the period's last month.
    EXPECT_EQ(helper.GetMonthByMonthKind(18, &month), 0);
    EXPECT_EQ(month, 3u);
    EXPECT_EQ(helper.GetMonthByMonthKind(15, &month), 0);
    EXPECT_EQ(month, 9u);

    short kind = -1;
    // Month kinds count from April as 1, so August is 5.
    EXPECT_EQ(helper.GetMonthKindByDate(20230815, &kind), 0);
    EXPECT_EQ(kind, 5);
    // A date outside the period has no month kind: that is a failure, not the whole period.
    EXPECT_EQ(helper.GetMonthKindByDate(20240815, &kind), -1);
    // On failure the kind is reset to 0 and 5000 is recorded, but no message is shown.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(LastError(), 5000);
    EXPECT_TRUE(m_boxes.empty());

    // An unknown kind writes all ones into the month, returns -1 and records -1003.
    EXPECT_EQ(helper.GetMonthByMonthKind(30, &month), -1);
    EXPECT_EQ(month, static_cast<unsigned>(-1));
    EXPECT_EQ(m_boxes.size(), 1u);  // the product's error is shown once
    EXPECT_EQ(LastError(), -1003);
}

TEST_F(BkrUtyHome, MonthKindTextsAndRanges) {
    ClCmnProcHpr helper(0);
    struct Case {
        CString text;
        const char* expected;
    };
    std::vector<Case> cases = {
        {helper.FormatMonthKindRange(1, 1, 18), "2023/04/01～2024年決算月"},
        {helper.FormatMonthKindRange(2, 1, 12), "2023年4月1日～2024年3月31日"},
        {helper.FormatMonthKindRange(0, 1, 12), "2023年4月度～2024年3月度"},
        {helper.FormatMonthKindRange(0, 15, 15), "2023年中間月～2023年中間月"},
        {helper.FormatMonthKind(1, 0, 1), "2023/04/01"},
        {helper.FormatMonthDateRange(2, 20230401, 20230930, 0, 1), "2023年4月1日～2023年中間月"},
        {helper.FormatMonthDate(0, 20230930, 0), "2023年9月度"},
    };
    // The two bad ranges below must each add exactly one message, so earlier messages are cleared
    // first.
    m_boxes.clear();
    cases.push_back({helper.FormatMonthKindRange(1, 1, 30), ""});
    cases.push_back({helper.FormatMonthKindRange(1, 30, 18), ""});
    EXPECT_EQ(m_boxes.size(), 2u);
    // From here the era calendar is on, so the years below are written as 令和 years.
    Change("UPDATE data_sets SET era_calendar = 2 WHERE data_no = 2");
    cases.push_back({helper.FormatMonthKindRange(2, 1, 18), "令和5年4月1日～令和6年決算月"});
    cases.push_back({helper.FormatMonthDate(1, 20190501, 0), "令和元年5月1日"});
    cases.push_back({helper.FormatMonthDate(0, 20190501, 0), "令和元年5月度"});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(U8(cases[i].text), U8(cases[i].expected)) << "case " << i;
    }
}

TEST_F(BkrUtyHome, DateMonthInfoChecksDatesAndPlacesThemInThePeriod) {
    // Fixes the local time at 2023-06-15, so date 0 below is placed in June.
    BkrUty::SetLocalTimeSource([] { return BkrUty::LocalTime{2023, 6, 15, 12, 0}; });
    ClDBProcHpr helper(0);
    struct Case {
        long date;
        long result;
        long placed = 0, monthKind = 0, aMonth = 0, lMonth = 0, yearMonth = 0;
    };
    // Valid dates are placed at the start of the period's month with the same number. For example,
    // 2000-02-29 lands on 20240201, kind 11. Non-leap 29 Februaries, 31 April, month 13 and
    // negative dates fail with -1003.
    const std::vector<Case> cases = {
        {20240229, 0, 20240201, 11, 2, 11, 20240200},
        {20000229, 0, 20240201, 11, 2, 11, 20240200},
        {20230815, 0, 20230801, 5, 8, 5, 20230800},
        {20230401, 0, 20230401, 1, 4, 1, 20230400},
        {0, 0, 20230601, 3, 6, 3, 20230600},
        {20230229, -1003},
        {19000229, -1003},
        {20230431, -1003},
        {20231301, -1003},
        {-20230401, -1003},
    };
    for (const Case& c : cases) {
        StDATEMONTHINFO info{};
        EXPECT_EQ(helper.GetDateMonthInfo(&info, c.date), c.result) << c.date;
        EXPECT_EQ(LastError(), c.result) << c.date;
        // A failed case leaves the record unchecked; only the code and LastError count.
        if (c.result != 0) continue;
        EXPECT_EQ(+info.date, c.placed) << c.date;
        EXPECT_EQ(+info.monthKind, c.monthKind) << c.date;
        EXPECT_EQ(+info.aMonth, c.aMonth) << c.date;
        EXPECT_EQ(+info.lMonth, c.lMonth) << c.date;
        EXPECT_EQ(+info.yearMonth, c.yearMonth) << c.date;
    }
    // A null record is refused with the same code as a bad date.
    EXPECT_EQ(helper.GetDateMonthInfo(nullptr, 20230401), -1003);
}

TEST_F(BkrUtyHome, DateMonthInfoReportsAFailedStep) {
    // Six months from April: January has no place in the period.
    Change("UPDATE data_sets SET period_end = 20230930 WHERE data_no = 2");
    ClDBProcHpr helper(0);
    StDATEMONTHINFO info{};
    EXPECT_EQ(helper.GetDateMonthInfo(&info, 20230115), 5000);
    EXPECT_EQ(LastError(), 5000);
    EXPECT_EQ(helper.GetDateMonthInfo(&info, 20230715), 0);
    EXPECT_EQ(+info.date, 20230701);
}
