// The checks of an aggregation window of accounting months, shared by every conditions dialog
// that lets the user choose a range of months.
#pragma once

#include <string>

#include "books/records.h"

namespace frame {

extern const char* const kMonthRangeMessage;
extern const char* const kIntroductionMessage;

// A month as a dialog reads its text: the decimal number its leading digits make (after blanks
// and a sign), 0 when it has none, taken as a 16-bit value.
short MonthOfText(const char* text);

// Which month field a failed check asks the user to correct.
enum class MonthField { None, Start, End };

struct MonthVerdict {
    MonthField field = MonthField::None;
    std::string message;  // empty when the months pass
    bool Passed() const { return field == MonthField::None; }
};

// The months start..end (calendar months as typed) against the fiscal period whose first and
// last accounting months are firstMonth and lastMonth (the latter +100 when the year runs into
// the next calendar year): both must be 1..12 and lie in the period in the order of the fiscal
// year.
MonthVerdict CheckMonthRange(short firstMonth, short lastMonth, short start, short end);

// Both, as a conditions dialog runs them on the data set's year (its own closing day): the range
// first, then the end month's place in the year against the introduction position (1-based; 0 or
// less tests nothing).
MonthVerdict CheckMonths(const StDATAINFO& data, short start, short end, short introPosition);

}  // namespace frame
