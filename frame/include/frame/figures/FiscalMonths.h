// Accounting months of a fiscal period and the month window the programs aggregate over.
// Months are calendar months 1..12; the last month of a fiscal year that runs into the next
// calendar year carries the mark +100 (April to March: first 4, last 103).
#pragma once

#include "books/records.h"
#include "win/types.h"

namespace frame {

constexpr short kInterimClosingMonth = 15;
constexpr short kYearEndClosingMonth = 18;
constexpr int kMonthWindowSize = 4;

// The first and the last accounting month of the period start..end (yyyymmdd). Either output
// may be null. FALSE, storing nothing, when the period cannot be worked out.
BOOL GetPeriodMonths(long start, long end, short* firstMonth, short* lastMonth);
// The 1-based positions in the fiscal year of the months start and end; nothing unless both
// outputs are given.
void GetMonthPositions(short firstMonth, short lastMonth, short startMonth, short endMonth,
                       short* startPos, short* endPos);
// The month window from fromMonth to toMonth (calendar months), with the interim closing period
// when the window ends at the sixth month of a company with interim closing, and the year-end
// closing period when it ends at the last month of the fiscal year. `window` holds 4 conditions.
void MakeFindInfo(StFINDINFO* window, const StDATAINFO* data, short fromMonth, short toMonth);
// Whether the window takes the closing period `month` (15 or 18): any of its conditions counts,
// so a window with both closing periods loses neither.
bool WindowTakesClosing(const StFINDINFO* window, short month);
// The first and the last month position of a window built by MakeFindInfo.
short WindowFirstPosition(const StFINDINFO* window);
short WindowLastPosition(const StFINDINFO* window);

}  // namespace frame
