// The product's fiscal period (ClBkrPeriod): the year's days, its closing day and the months
// of a window. It needs no books open.
#include <algorithm>

#include "books/BkrBCore.h"

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1-12; every caller here passes a month taken from a valid date or kept in range by its
// own wrap.
long DaysIn(long y, long m) {
    static constexpr long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Dates are yyyymmdd integers. For example, 20240230 fails because February 2024 has 29 days.
bool IsDate(long date) {
    long y = date / 10000, m = date / 100 % 100, d = date % 100;
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}

// The input must be a valid date. For example, 20240228 becomes 20240229, and 20241231 becomes
// 20250101.
long NextDay(long date) {
    long y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (++d > DaysIn(y, m)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return y * 10000 + m * 100 + d;
}

}  // namespace

long ClBkrPeriod::SetPeriod(long start, long end) {
    // A bad date or a reversed range is refused without changing the stored period.
    if (!IsDate(start) || !IsDate(end) || end < start) return BKR_ERR_ARGUMENT;
    m_start = start;
    m_end = end;
    return BKR_OK;
}

long ClBkrPeriod::GetPeriod(long* start, long* end) const {
    if (start) *start = m_start;
    if (end) *end = m_end;
    // m_start stays 0 until SetPeriod succeeds, so 0 marks an unset period; the outputs are still
    // written.
    return m_start == 0 ? BKR_ERR_NO_OBJECT : BKR_OK;
}

short ClBkrPeriod::GetClosingDayByEndDate(long endDate, int) const {
    if (!IsDate(endDate)) return 31;
    long y = endDate / 10000, m = endDate / 100 % 100, d = endDate % 100;
    // A month's last day maps to 31 so that the month end is one value in every month. For
    // example, 20240229 gives 31 and 20240220 gives 20; an invalid date also gives 31.
    return static_cast<short>(d == DaysIn(y, m) ? 31 : d);
}

long ClBkrPeriod::SetClosingDay(short day) {
    // A day beyond a month's length is clamped where it is used, so 31 means the last day of every
    // month.
    if (day < 1 || day > 31) return BKR_ERR_ARGUMENT;
    m_closingDay = day;
    return BKR_OK;
}

long ClBkrPeriod::GetAMonthByDate(long date, short* aMonth, int) const {
    if (aMonth == nullptr || !IsDate(date)) return BKR_ERR_ARGUMENT;
    // A day of the period takes its month's name: the short last month closes on the period's
    // last day, before the closing day would have come.
    for (const Month& month : Months()) {
        if (date >= month.start && date <= month.end) {
            *aMonth = month.aMonth;
            return BKR_OK;
        }
    }
    long y = date / 10000, m = date / 100 % 100, d = date % 100;
    long closing = std::min<long>(m_closingDay, DaysIn(y, m));
    *aMonth = static_cast<short>(d > closing ? m % 12 + 1 : m);
    return BKR_OK;
}

// Splits the period into months, each ending on the closing day (clamped to the month's length) or
// on m_end. With 20240401-20250331 and closing day 20, the first month is 20240401-20240420, named
// 4, and the next is 20240421-20240520, named 5. The last is 20250321-20250331, named 3 like the
// one before it.
std::vector<ClBkrPeriod::Month> ClBkrPeriod::Months() const {
    std::vector<Month> months;
    if (m_start == 0) return months;
    long cur = m_start;
    // The 40-entry cap bounds the list for long periods.
    while (cur <= m_end && months.size() < 40) {
        long y = cur / 10000, m = cur / 100 % 100, d = cur % 100;
        // A start past the closing day means this month closes in the next calendar month.
        if (d > std::min<long>(m_closingDay, DaysIn(y, m))) {
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        long close = y * 10000 + m * 100 + std::min<long>(m_closingDay, DaysIn(y, m));
        long end = std::min(close, m_end);
        // A month is named by the calendar month it closes in, the last one on the period's
        // last day.
        months.push_back({static_cast<short>(end / 100 % 100), cur, end});
        // The next month starts the day after this one ends; once end reaches m_end, cur passes it
        // and the loop stops.
        cur = NextDay(end);
    }
    return months;
}

long ClBkrPeriod::GetPeriodByAMonth(short aMonth, long* start, long* end, int) const {
    // Two months share a name where the last one is cut short, or where a year of thirteen
    // months ends in the calendar month it began in: the name spans them both.
    long first = 0, last = 0;
    for (const Month& month : Months()) {
        if (month.aMonth != aMonth) continue;
        if (first == 0) first = month.start;
        last = month.end;
    }
    if (first == 0) return BKR_NO_RECORD;
    if (start) *start = first;
    if (end) *end = last;
    return BKR_OK;
}

long ClBkrPeriod::GetPeriodByMonthKind(short monthKind, long* start, long* end, int) const {
    if (m_start == 0) return BKR_ERR_NO_OBJECT;
    // 0 is the whole period, 15 the sixth month, 18 the last month, and 1..n the nth month; the
    // index check below refuses 15 when the period has fewer than six months.
    if (monthKind == 0) return GetPeriod(start, end);
    std::vector<Month> months = Months();
    std::size_t index;
    if (monthKind == 15) {
        index = 5;
    } else if (monthKind == 18) {
        index = months.size() - 1;
    } else if (monthKind >= 1 && monthKind <= static_cast<short>(months.size())) {
        index = static_cast<std::size_t>(monthKind - 1);
    } else {
        return BKR_ERR_ARGUMENT;
    }
    if (index >= months.size()) return BKR_ERR_ARGUMENT;
    if (start) *start = months[index].start;
    if (end) *end = months[index].end;
    return BKR_OK;
}

long ClBkrPeriod::GetMonthKindByAMonth(short aMonth, short* monthKind) const {
    if (monthKind == nullptr) return BKR_ERR_ARGUMENT;
    std::vector<Month> months = Months();
    for (std::size_t i = 0; i < months.size(); ++i) {
        // Where two months share a name, the earlier one's position is returned.
        if (months[i].aMonth == aMonth) {
            *monthKind = static_cast<short>(i + 1);
            return BKR_OK;
        }
    }
    return BKR_NO_RECORD;
}

long ClBkrPeriod::GetMonthKindByDate(long date, int, short* monthKind) const {
    if (monthKind == nullptr || !IsDate(date)) return BKR_ERR_ARGUMENT;
    std::vector<Month> months = Months();
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (date >= months[i].start && date <= months[i].end) {
            *monthKind = static_cast<short>(i + 1);
            return BKR_OK;
        }
    }
    return BKR_NO_RECORD;
}

long ClBkrPeriod::GetLMonthByDate(long date, long* lMonth) const {
    if (lMonth == nullptr || !IsDate(date)) return BKR_ERR_ARGUMENT;
    std::vector<Month> months = Months();
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (date >= months[i].start && date <= months[i].end) {
            *lMonth = static_cast<long>(i + 1);
            return BKR_OK;
        }
    }
    return BKR_NO_RECORD;
}

long ClBkrPeriod::GetAMonthByLMonth(long lMonth, long* aMonth) const {
    if (aMonth == nullptr) return BKR_ERR_ARGUMENT;
    std::vector<Month> months = Months();
    // lMonth is 1-based; a value outside the months gives BKR_NO_RECORD rather than an argument
    // error.
    if (lMonth < 1 || lMonth > static_cast<long>(months.size())) return BKR_NO_RECORD;
    *aMonth = months[static_cast<std::size_t>(lMonth - 1)].aMonth;
    return BKR_OK;
}
