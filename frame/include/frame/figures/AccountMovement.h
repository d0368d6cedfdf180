// The movement of one account over a month window: debits less credits of the window's month
// slots, with the year-end and interim closing slots when the window takes them. Collectors read
// account totals through it.
#pragma once

#include "books/records.h"

namespace frame {

struct MovementWindow {
    short fromPos = 1;  // month slots fromPos..toPos (fiscal positions 1..12)
    short toPos = 12;
    bool yearEnd = false;  // slot 13
    bool interim = false;  // slot 14
};

// The slots of a window built by MakeFindInfo: the year-end slot whenever it takes the year-end
// closing, the interim slot when the company closes an interim period and the window ends at
// the sixth month.
MovementWindow MovementOf(const StFINDINFO* window, const StDATAINFO& data);

// Debits less credits over the window, from the tax-inclusive or the tax-exclusive arrays.
// Raises frame::AmountOverflow when the sum leaves the fixed-point range.
long long AccountMovement(const StKAMOKUSUMINFO& record, const MovementWindow& window,
                          bool taxInclusive);

}  // namespace frame
