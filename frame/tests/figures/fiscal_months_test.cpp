#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/figures/FiscalMonths.h"

namespace {

StDATAINFO Data(long start, long end, int interim) {
    StDATAINFO data;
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
    ASSERT_TRUE(frame::GetPeriodMonths(20240401, 20250331, &first, &last));
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 103);
    ASSERT_TRUE(frame::GetPeriodMonths(20240101, 20241231, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 12);

    struct Case {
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
    short untouched = 42;
    frame::GetMonthPositions(4, 103, 4, 3, &untouched, nullptr);
    EXPECT_EQ(untouched, 42);
}

TEST(FiscalMonths, MonthWindows) {
    struct Case {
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
    EXPECT_EQ(frame::WindowFirstPosition(window), 1);
    EXPECT_EQ(frame::WindowLastPosition(window), 6);

    StDATAINFO year = Data(20240401, 20250331, 0);
    frame::MakeFindInfo(window, &year, 4, 9);
    EXPECT_FALSE(frame::WindowTakesClosing(window, frame::kYearEndClosingMonth));
    EXPECT_FALSE(frame::WindowTakesClosing(window, frame::kInterimClosingMonth));
}
