/*
 * Checks how a data set's fiscal period becomes months: month numbers where months of the
 * following calendar year carry 100 more, and positions counted from the first month. It also
 * checks windows laid out as StFINDINFO conditions, which MakeFindInfo fills and Describe renders
 * as text. WindowTakesClosing and the position helpers read those windows back, and YearMonths
 * maps month names to positions in years whose months end on a closing day and may share a name.
 * WindowDays turns a window into its first and last day, and CheckMonthRange checks a dialog's
 * start and end months and returns a field and a message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/figures/FiscalMonths.h"

namespace {

StDATAINFO Data(long start, long end, int interim) {
    StDATAINFO data;
    // Zero-filled first, so every field the tests do not set is 0.
    std::memset(&data, 0, sizeof data);
    data.periodStart = static_cast<std::int32_t>(start);
    data.periodEnd = static_cast<std::int32_t>(end);
    data.interimClosing = interim;
    return data;
}

// A window as text: "(>=1 and)(<=12 or)(=18)".
std::string Describe(const StFINDINFO* window) {
    std::string out;
    for (int i = 0; i < frame::kMonthWindowSize; ++i) {
        const StFINDINFO& c = window[i];
        if (c.item == 0) break;
        const int comparison = c.comparison;
        const int value = c.value16;
        const int connector = c.connector;
        // Every entry must have item 17 and value type 2. Comparisons 4, 6 and 1 print as >=, <=
        // and =, connectors 1 and 2 as and and or, and an item of 0 or a connector of 0 ends the
        // window.
        EXPECT_EQ(+c.item, 17);
        EXPECT_EQ(+c.valueType, 2);
        out += "(";
        out += comparison == 4 ? ">=" : comparison == 6 ? "<=" : comparison == 1 ? "=" : "?";
        out += std::to_string(value);
        out += connector == 1 ? " and" : connector == 2 ? " or" : "";
        out += ")";
        if (connector == 0) break;
    }
    return out;
}

}  // namespace

TEST(FiscalMonths, PeriodMonthsAndPositions) {
    short first = 0, last = 0;
    // Months in the calendar year after the start get 100 added, so March of the next year is 103.
    ASSERT_TRUE(frame::GetPeriodMonths(Data(20240401, 20250331, 0), &first, &last));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 103);
    ASSERT_TRUE(frame::GetPeriodMonths(Data(20240101, 20241231, 0), &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 12);

    struct Case {
        // Positions count from the period's first month: with April first, October is 7 and
        // September is 6; with October first, March is 6.
        short first, last, start, end, startPos, endPos;
    } cases[] = {
        {4, 103, 4, 3, 1, 12},  {4, 103, 10, 9, 7, 6},  {1, 12, 1, 12, 1, 12},
        {4, 103, 2, 3, 11, 12}, {10, 103, 10, 3, 1, 6},
    };
    for (const auto& c : cases) {
        short s = 0, e = 0;
        frame::GetMonthPositions(c.first, c.last, c.start, c.end, &s, &e);
        EXPECT_EQ(s, c.startPos) << c.start << ".." << c.end;
        EXPECT_EQ(e, c.endPos) << c.start << ".." << c.end;
    }
    // With a null end pointer nothing is written, not even the start position.
    short untouched = 42;
    frame::GetMonthPositions(4, 103, 4, 3, &untouched, nullptr);
    EXPECT_EQ(untouched, 42);
}

TEST(FiscalMonths, MonthWindows) {
    struct Case {
        // In every case shown, the window opens with >= and <= on positions. It gains =18 when the
        // window reaches the year's last month, and =15 when interim is set and it ends at the
        // sixth position; a six-month year with interim set does both.
        long start, end;
        int interim;
        short from, to;
        const char* window;
    } cases[] = {
        {20240401, 20250331, 0, 4, 3, "(>=1 and)(<=12 or)(=18)"},
        {20240401, 20250331, 1, 4, 9, "(>=1 and)(<=6 or)(=15)"},
        {20240401, 20250331, 0, 4, 9, "(>=1 and)(<=6)"},
        {20240101, 20241231, 0, 1, 12, "(>=1 and)(<=12 or)(=18)"},
        {20240401, 20240930, 1, 4, 9, "(>=1 and)(<=6 or)(=15 or)(=18)"},  // six-month year
    };
    for (const auto& c : cases) {
        StFINDINFO window[frame::kMonthWindowSize];
        StDATAINFO data = Data(c.start, c.end, c.interim);
        frame::MakeFindInfo(window, &data, c.from, c.to);
        EXPECT_EQ(Describe(window), c.window) << c.start << " " << c.from << ".." << c.to;
    }
}

TEST(FiscalMonths, ClosingPeriodsAreFoundInAnyCondition) {
    StFINDINFO window[frame::kMonthWindowSize];
    StDATAINFO sixMonths = Data(20240401, 20240930, 1);
    frame::MakeFindInfo(window, &sixMonths, 4, 9);
    // The year-end period stands fourth here; it still counts.
    EXPECT_TRUE(frame::WindowTakesClosing(window, frame::kYearEndClosingMonth));
    EXPECT_TRUE(frame::WindowTakesClosing(window, frame::kInterimClosingMonth));
    // First and last positions are read from the >= and <= conditions: 1 and 6 here.
    EXPECT_EQ(frame::WindowFirstPosition(window), 1);
    EXPECT_EQ(frame::WindowLastPosition(window), 6);

    StDATAINFO year = Data(20240401, 20250331, 0);
    frame::MakeFindInfo(window, &year, 4, 9);
    // A full year's window that ends at September takes neither extra condition.
    EXPECT_FALSE(frame::WindowTakesClosing(window, frame::kYearEndClosingMonth));
    EXPECT_FALSE(frame::WindowTakesClosing(window, frame::kInterimClosingMonth));
}

namespace {

ClBkrPeriod PeriodOf(long start, long end, short closing) {
    ClBkrPeriod period;
    period.SetPeriod(start, end);
    period.SetClosingDay(closing);
    return period;
}

}  // namespace

// Months that share a name (a short last month, a thirteenth) are found by it from either side:
// the window of a name holds all its months, and the window that names the last month reaches
// the year-end.
TEST(FiscalMonths, WindowsOfYearsWhoseMonthsShareAName) {
    // Closing 20 ends months on the 20th, so the eleven-month year ends with a stub from 21 to 31
    // January that shares the name 1: month 1 covers positions 10 and 11. In the thirteen-month
    // years the trailing stub has no position of its own and is reached only through reachesLast.
    // So March alone gives 12..12 but runs to 31 March, and the October-to-October year's 10..9
    // stops at 30 September.
    struct Case {
        const char* what;
        long start, end;
        short closing, from, to;
        short fromPos, toPos;
        bool reachesLast;
        long firstDay, lastDay;  // of the window built from the positions
    } cases[] = {
        {"eleven months, the last 21 to 31 January", 20240401, 20250131, 20, 1, 1, 10, 11, true,
         20241221, 20250131},
        {"the same year to its tenth month", 20240401, 20250131, 20, 4, 12, 1, 9, false, 20240401,
         20241220},
        {"thirteen months to 31 March", 20240401, 20250331, 20, 4, 3, 1, 12, true, 20240401,
         20250331},
        {"thirteen months, March alone", 20240401, 20250331, 20, 3, 3, 12, 12, true, 20250221,
         20250331},
        {"thirteen months to February", 20240401, 20250331, 20, 4, 2, 1, 11, false, 20240401,
         20250220},
        {"a thirteenth named as the first", 20241015, 20251014, 31, 10, 10, 1, 12, true, 20241015,
         20251014},
        {"the same year without its thirteenth", 20241015, 20251014, 31, 10, 9, 1, 12, false,
         20241015, 20250930},
        {"twelve months to March", 20240401, 20250331, 31, 4, 3, 1, 12, true, 20240401, 20250331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClBkrPeriod period = PeriodOf(c.start, c.end, c.closing);
        const frame::YearMonths year(period);
        short fromPos = 0, toPos = 0;
        bool reachesLast = false;
        ASSERT_TRUE(year.Positions(c.from, c.to, &fromPos, &toPos, &reachesLast));
        EXPECT_EQ(fromPos, c.fromPos);
        EXPECT_EQ(toPos, c.toPos);
        EXPECT_EQ(reachesLast, c.reachesLast);

        // The window as MakeFindInfo lays it out, and the days it spans.
        StFINDINFO window[frame::kMonthWindowSize] = {};
        // Built by hand the way MakeFindInfo lays it out, so WindowDays is checked on exactly the
        // positions that Positions returned.
        window[0].item = window[1].item = 17;
        window[0].comparison = 4;
        window[0].value16 = fromPos;
        window[0].connector = 1;
        window[1].comparison = 6;
        window[1].value16 = toPos;
        if (reachesLast) {
            window[1].connector = 2;
            window[2].item = 17;
            window[2].comparison = 1;
            window[2].value16 = frame::kYearEndClosingMonth;
        }
        long first = 0, last = 0;
        frame::WindowDays(window, period, &first, &last);
        EXPECT_EQ(first, c.firstDay);
        EXPECT_EQ(last, c.lastDay);
    }
    // A name that is no month of the year, and a window that runs backwards.
    const frame::YearMonths eleven(PeriodOf(20240401, 20250131, 20));
    // February is no month of an April-to-January year, and May to April runs backwards. Both are
    // refused, and null outputs are accepted when refusing.
    EXPECT_FALSE(eleven.Positions(4, 2, nullptr, nullptr, nullptr));
    EXPECT_FALSE(eleven.Positions(5, 4, nullptr, nullptr, nullptr));
    EXPECT_EQ(eleven.FirstMonth(), 4);
    // January of the next year is 101, and the October-to-October year ends at 110.
    EXPECT_EQ(eleven.LastMonth(), 101);
    const frame::YearMonths wrapped(PeriodOf(20241015, 20251014, 31));
    EXPECT_EQ(wrapped.FirstMonth(), 10);
    EXPECT_EQ(wrapped.LastMonth(), 110);
}

// The dialogs' range check in a year of thirteen months whose last month bears the first one's
// name: every window in the order of the year passes, one that runs backwards does not.
TEST(FiscalMonths, RangeCheckOfAThirteenthNamedAsTheFirst) {
    // With first 10 and last 110, an end month of 10 names the thirteenth month, so 11..10 and
    // 3..10 run forward. 12..11 is refused on the end field, and 0..10 on the start field.
    struct Case {
        short start, end;
        frame::MonthField field;
    } cases[] = {
        {10, 10, frame::MonthField::None}, {11, 10, frame::MonthField::None},
        {10, 9, frame::MonthField::None},  {3, 10, frame::MonthField::None},
        {12, 11, frame::MonthField::End},  {0, 10, frame::MonthField::Start},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::CheckMonthRange(10, 110, c.start, c.end).field, c.field)
            << c.start << ".." << c.end;
    }
}

// A month a short first year does not have is refused with the months it has; a month outside a
// whole year (13, 0), or a window that runs backwards over months the year has, with the message
// alone.
TEST(FiscalMonths, ARangeRefusalNamesTheMonthsTheYearHas) {
    // The extra line, naming the year's first and last month, appears only for years shorter than
    // twelve months when a named month lies outside them; 翌年 marks a last month in the next
    // calendar year. Backward windows and months outside a whole year get the message alone.
    const std::string message = frame::kMonthRangeMessage;
    const std::string aprilToSeptember =
        message + "\n\nこの会計年度の月は、4 月から 9 月までです。";
    struct Case {
        short first, last, start, end;
        frame::MonthField field;
        std::string text;
    } const cases[] = {
        {4, 9, 10, 9, frame::MonthField::Start, aprilToSeptember},
        {4, 9, 4, 10, frame::MonthField::Start, aprilToSeptember},
        {4, 9, 3, 9, frame::MonthField::Start, aprilToSeptember},
        {4, 9, 4, 13, frame::MonthField::End, aprilToSeptember},
        {4, 9, 0, 9, frame::MonthField::Start, aprilToSeptember},
        {10, 103, 4, 3, frame::MonthField::Start,
         message + "\n\nこの会計年度の月は、10 月から翌年 3 月までです。"},
        {4, 9, 9, 4, frame::MonthField::Start, message},
        {4, 103, 13, 3, frame::MonthField::Start, message},
        {4, 103, 4, 0, frame::MonthField::End, message},
        {4, 9, 4, 9, frame::MonthField::None, ""},
        {10, 103, 10, 3, frame::MonthField::None, ""},
    };
    for (const Case& c : cases) {
        // An accepted range comes back with field None and an empty message.
        const frame::MonthVerdict verdict = frame::CheckMonthRange(c.first, c.last, c.start, c.end);
        EXPECT_EQ(verdict.field, c.field) << c.start << ".." << c.end;
        EXPECT_EQ(verdict.message, c.text) << c.start << ".." << c.end;
    }
}
