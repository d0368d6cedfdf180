// Accounting months of a fiscal period and the month window the programs aggregate over.
// Months are calendar months 1..12; the last month of a fiscal year that runs into the next
// calendar year carries the mark +100 (April to March: first 4, last 103).
#pragma once

#include <vector>

#include "books/records.h"
#include "win/types.h"

class ClBkrPeriod;

namespace frame {

constexpr short kInterimClosingMonth = 15;
constexpr short kYearEndClosingMonth = 18;
constexpr int kMonthWindowSize = 4;

// The accounting months of one fiscal year in their order, each named by the calendar month it
// closes in. A year that does not start the day after a closing day may have a short first month
// and a thirteenth, and a first year a short last month; a short month can share its name with
// the month before it, or a thirteenth with the first. A window of the dialogs' names runs from
// the first month of its first name to the last month of its last name, so every month lies in
// the window of its own name, and a window that names the year's last month reaches it.
class YearMonths {
public:
    explicit YearMonths(const ClBkrPeriod& period);
    // The data set's year by its own closing day, as the connection's data set holds it; a record
    // the connection does not hold falls back on the closing day its end date implies.
    static YearMonths Of(const StDATAINFO& data);

    // The first month's name, and the last month's (+100 when it closes in a later calendar year
    // than the first month).
    short FirstMonth() const;
    short LastMonth() const;
    // The month positions of the window from..to (names): the first and the last month position
    // 1..12 it holds, and whether it reaches the year's last month, which the year-end position
    // names. false when a name is no month of the year or the window runs backwards.
    bool Positions(short from, short to, short* fromPos, short* toPos, bool* reachesLast) const;
    // The 1-based places in the year of the first month named `month` and of the last one; 0
    // when no month has that name.
    int FirstPlace(short month) const;
    int LastPlace(short month) const;
    int Months() const { return static_cast<int>(m_names.size()); }
    // The name of the place-th month (1-based); 0 past the year.
    short NameOf(int place) const;

private:
    std::vector<short> m_names;  // the name of each month in order
    bool m_wraps = false;
};

// The first and the last accounting month of the data set's year (YearMonths::Of). Either output
// may be null. FALSE, storing nothing, when the period cannot be worked out.
BOOL GetPeriodMonths(const StDATAINFO& data, short* firstMonth, short* lastMonth);
// The 1-based positions in the fiscal year of the months start and end; nothing unless both
// outputs are given.
void GetMonthPositions(short firstMonth, short lastMonth, short startMonth, short endMonth,
                       short* startPos, short* endPos);
// The month window from fromMonth to toMonth (the months' names, YearMonths), with the interim
// closing period when the window ends at the sixth month of a company with interim closing, and
// the year-end closing period when it reaches the last month of the fiscal year. `window` holds 4
// conditions.
void MakeFindInfo(StFINDINFO* window, const StDATAINFO* data, short fromMonth, short toMonth);
// Whether the window takes the closing period `month` (15 or 18): any of its conditions counts,
// so a window with both closing periods loses neither.
bool WindowTakesClosing(const StFINDINFO* window, short month);
// The first and the last month position of a window built by MakeFindInfo.
short WindowFirstPosition(const StFINDINFO* window);
short WindowLastPosition(const StFINDINFO* window);
// The first and the last day of a window built by MakeFindInfo in `period`: the last day of the
// year-end position when the window takes it, since a thirteenth month lies past position 12.
// 0 for a day that cannot be found.
void WindowDays(const StFINDINFO* window, const ClBkrPeriod& period, long* firstDay, long* lastDay);

}  // namespace frame
