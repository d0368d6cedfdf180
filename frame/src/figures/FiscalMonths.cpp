#include "frame/figures/FiscalMonths.h"

#include <cstring>
#include <memory>
#include <new>

#include "books/BkrBCore.h"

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
    std::memset(&c, 0, sizeof c);
    c.item = kItemFiscalMonth;
    c.comparison = comparison;
    c.valueType = kValue16;
    c.value16 = value;
    c.connector = connector;
}

}  // namespace

BOOL GetPeriodMonths(long start, long end, short* firstMonth, short* lastMonth) {
    auto first = static_cast<short>((start % 10000) / 100);
    auto last = static_cast<short>((end % 10000) / 100);
    std::unique_ptr<ClBkrPeriod> period(new (std::nothrow) ClBkrPeriod());
    if (!period) return FALSE;
    period->SetPeriod(start, end);
    period->SetClosingDay(period->GetClosingDayByEndDate(end, 0));
    short month = first;
    if (period->GetAMonthByDate(start, &month, 0) == 0) first = month;
    if (last < first) last = static_cast<short>(last + 100);
    if (firstMonth) *firstMonth = first;
    if (lastMonth) *lastMonth = last;
    return TRUE;
}

void GetMonthPositions(short firstMonth, short lastMonth, short startMonth, short endMonth,
                       short* startPos, short* endPos) {
    if (!startPos || !endPos) return;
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
    std::memset(window, 0, sizeof(StFINDINFO) * kMonthWindowSize);
    long start = data->periodStart;
    long end = data->periodEnd;
    short first = 0;
    short last = 0;
    GetPeriodMonths(start, end, &first, &last);
    short posFrom = 0;
    short posTo = 0;
    GetMonthPositions(first, last, fromMonth, toMonth, &posFrom, &posTo);

    SetCondition(window[0], kGreaterOrEqual, posFrom, kAnd);
    SetCondition(window[1], kLessOrEqual, posTo, 0);
    int count = 2;
    if (data->interimClosing == 1 && posTo == 6) {
        window[count - 1].connector = kOr;
        SetCondition(window[count++], kEqual, kInterimClosingMonth, 0);
    }
    if (toMonth == last % 100) {
        window[count - 1].connector = kOr;
        SetCondition(window[count++], kEqual, kYearEndClosingMonth, 0);
    }
}

bool WindowTakesClosing(const StFINDINFO* window, short month) {
    if (!window) return false;
    for (int i = 0; i < kMonthWindowSize; ++i) {
        const StFINDINFO& c = window[i];
        if (c.item == kItemFiscalMonth && c.comparison == kEqual && c.value16 == month) return true;
        if (c.connector == 0) break;
    }
    return false;
}

short WindowFirstPosition(const StFINDINFO* window) {
    return window ? window[0].value16 : 0;
}

short WindowLastPosition(const StFINDINFO* window) {
    return window ? window[1].value16 : 0;
}

}  // namespace frame
