/*
 * Maps the calendar months of a data set's fiscal year to period positions, and encodes a month
 * range as a window of find conditions on the fiscal-month item. YearMonths asks a ClBkrPeriod for
 * the month at each position until it answers non-OK, and notes whether the year crosses into
 * another calendar year. MakeFindInfo writes the window as a range on positions followed by
 * OR-linked equality conditions for the closings. The window readers further down rely on that
 * layout: the range bounds in the first two conditions, and the chain ending at a zero connector.
 */
#include "frame/figures/FiscalMonths.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "books/BkrBCore.h"
#include "books/SetAccess.h"

namespace frame {
namespace {

constexpr std::int32_t kItemFiscalMonth = 17;
constexpr std::int16_t kEqual = 1;
constexpr std::int16_t kGreaterOrEqual = 4;
constexpr std::int16_t kLessOrEqual = 6;
constexpr std::int16_t kValue16 = 2;
constexpr std::int16_t kAnd = 1;
constexpr std::int16_t kOr = 2;

void SetCondition(StFINDINFO& c, std::int16_t comparison, short value, std::int16_t connector) {
    // Clearing the whole condition leaves every unused field zero, including the connector that
    // ends the chain.
    std::memset(&c, 0, sizeof c);
    c.item = kItemFiscalMonth;
    c.comparison = comparison;
    c.valueType = kValue16;
    c.value16 = value;
    c.connector = connector;
}

}  // namespace

YearMonths::YearMonths(const ClBkrPeriod& period) {
    long aMonth = 0;
    for (long place = 1; period.GetAMonthByLMonth(place, &aMonth) == BKR_OK; ++place) {
        m_names.push_back(static_cast<short>(aMonth));
    }
    long first = 0, last = 0, unused = 0;
    if (period.GetPeriodByMonthKind(1, &unused, &first, 0) == BKR_OK &&
        period.GetPeriodByMonthKind(kYearEndClosingMonth, &unused, &last, 0) == BKR_OK) {
        // If either lookup fails, m_wraps keeps the value it started with.
        m_wraps = last / 10000 > first / 10000;
    }
}

YearMonths YearMonths::Of(const StDATAINFO& data) {
    ClBkrPeriod period;
    period.SetPeriod(data.periodStart, data.periodEnd);
    // The closing day is first derived from the record's end date, then replaced by the selected
    // data set's own period when that set matches on number, start and end.
    period.SetClosingDay(period.GetClosingDayByEndDate(data.periodEnd, 0));
    // The closing day is no field of the record: the books' set of the data set holds it.
    if (auto* sets = books::GetSet<ClSetData>()) {
        const StDATAINFO* held = sets->GetSelectedInfo();
        // The period that GetBkrPeriod returns is owned and released here.
        std::unique_ptr<ClBkrPeriod> own(sets->GetBkrPeriod());
        if (own && held->dataNo == data.dataNo && held->periodStart == data.periodStart &&
            held->periodEnd == data.periodEnd) {
            period.SetClosingDay(own->GetClosingDay());
        }
    }
    return YearMonths(period);
}

short YearMonths::FirstMonth() const {
    return m_names.empty() ? 0 : m_names.front();
}

short YearMonths::LastMonth() const {
    if (m_names.empty()) return 0;
    // A year that wraps adds 100 to its last month, so March after an April start reads 103;
    // GetMonthPositions decodes that form.
    return static_cast<short>(m_names.back() + (m_wraps ? 100 : 0));
}

short YearMonths::NameOf(int place) const {
    // Places count from 1, and any place outside the year gives 0.
    return place >= 1 && place <= Months() ? m_names[static_cast<std::size_t>(place - 1)] : 0;
}

int YearMonths::FirstPlace(short month) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == month) return static_cast<int>(i + 1);
    }
    return 0;
}

int YearMonths::LastPlace(short month) const {
    // Scanning from the end means a month named at two places resolves to its later one.
    for (std::size_t i = m_names.size(); i > 0; --i) {
        if (m_names[i - 1] == month) return static_cast<int>(i);
    }
    return 0;
}

bool YearMonths::Positions(short from, short to, short* fromPos, short* toPos,
                           bool* reachesLast) const {
    const int first = FirstPlace(from), last = LastPlace(to);
    // Fails when either month is missing or the range runs backwards. With twelve months, from at
    // place 3 and to at place 12 give 3, 12 and reachesLast true.
    if (first == 0 || last == 0 || first > last) return false;
    // Positions 1..12 name the first twelve months; a thirteenth only the year-end position does.
    if (fromPos) *fromPos = static_cast<short>(std::min(first, 12));
    if (toPos) *toPos = static_cast<short>(std::min(last, 12));
    if (reachesLast) *reachesLast = last == Months();
    return true;
}

BOOL GetPeriodMonths(const StDATAINFO& data, short* firstMonth, short* lastMonth) {
    const YearMonths year = YearMonths::Of(data);
    if (year.Months() == 0) return FALSE;
    if (firstMonth) *firstMonth = year.FirstMonth();
    if (lastMonth) *lastMonth = year.LastMonth();
    return TRUE;
}

void GetMonthPositions(short firstMonth, short lastMonth, short startMonth, short endMonth,
                       short* startPos, short* endPos) {
    if (!startPos || !endPos) return;
    // With first 4 and last 103: start 6 gives 6-4+1 = 3, start 2 gives 2-4+13 = 11, end 2 gives
    // 13+2-4 = 11, and end 9 gives 9-4+1 = 6.
    if (startMonth == firstMonth) {
        *startPos = 1;
    } else if (startMonth > firstMonth) {
        *startPos = static_cast<short>(startMonth - firstMonth + 1);
    } else {
        *startPos = static_cast<short>(startMonth - firstMonth + 13);
    }
    short lastCalendar = static_cast<short>(lastMonth % 100);
    short base = lastMonth >= 100 ? 13 : 1;
    *endPos = endMonth <= lastCalendar ? static_cast<short>(base + endMonth - firstMonth)
                                       : static_cast<short>(endMonth - firstMonth + 1);
}

void MakeFindInfo(StFINDINFO* window, const StDATAINFO* data, short fromMonth, short toMonth) {
    if (!window || !data) return;
    // All kMonthWindowSize conditions are cleared, so the chain always ends at a zero connector
    // after the last condition written.
    std::memset(window, 0, sizeof(StFINDINFO) * kMonthWindowSize);
    const YearMonths year = YearMonths::Of(*data);
    short posFrom = 0;
    short posTo = 0;
    bool reachesLast = false;
    if (!year.Positions(fromMonth, toMonth, &posFrom, &posTo, &reachesLast)) {
        // Months the dialogs refuse: the positions their numbers give.
        short first = 0;
        short last = 0;
        // If the period yields no months, first and last stay 0 and the arithmetic runs on those.
        GetPeriodMonths(*data, &first, &last);
        GetMonthPositions(first, last, fromMonth, toMonth, &posFrom, &posTo);
        reachesLast = toMonth == last % 100;
    }

    SetCondition(window[0], kGreaterOrEqual, posFrom, kAnd);
    SetCondition(window[1], kLessOrEqual, posTo, 0);
    int count = 2;
    // With both closings the window reads: position ≥ from AND ≤ to, OR interim, OR year-end. Each
    // new condition relinks the one before it with OR.
    if (data->interimClosing == 1 && posTo == 6) {
        window[count - 1].connector = kOr;
        SetCondition(window[count++], kEqual, kInterimClosingMonth, 0);
    }
    if (reachesLast) {
        window[count - 1].connector = kOr;
        SetCondition(window[count++], kEqual, kYearEndClosingMonth, 0);
    }
}

bool WindowTakesClosing(const StFINDINFO* window, short month) {
    if (!window) return false;
    for (int i = 0; i < kMonthWindowSize; ++i) {
        const StFINDINFO& c = window[i];
        if (c.item == kItemFiscalMonth && c.comparison == kEqual && c.value16 == month) return true;
        // A zero connector ends the chain, so conditions after it are never read.
        if (c.connector == 0) break;
    }
    return false;
}

short WindowFirstPosition(const StFINDINFO* window) {
    // Relies on MakeFindInfo putting the lower bound first and the upper bound second.
    return window ? window[0].value16 : 0;
}

short WindowLastPosition(const StFINDINFO* window) {
    return window ? window[1].value16 : 0;
}

void WindowDays(const StFINDINFO* window, const ClBkrPeriod& period, long* firstDay,
                long* lastDay) {
    long first = 0, last = 0, unused = 0;
    if (period.GetPeriodByMonthKind(WindowFirstPosition(window), &first, &unused, 0) != BKR_OK) {
        first = 0;
    }
    // When the year-end closing is taken, the last day comes from the closing instead of the
    // window's last position. A failing lookup gives 0 for that day.
    const short to = WindowTakesClosing(window, kYearEndClosingMonth) ? kYearEndClosingMonth
                                                                      : WindowLastPosition(window);
    if (period.GetPeriodByMonthKind(to, &unused, &last, 0) != BKR_OK) last = 0;
    if (firstDay) *firstDay = first;
    if (lastDay) *lastDay = last;
}

}  // namespace frame
