// The walk over the account totals of a month window that the summing programs share: the
// books' account-totals rule bound to a data set, readied on the window, counted and read record
// by record to the end. A step the books refuse raises the program's fault with the step and the
// books' code; the records read before it stay with the program. What differs between the
// programs is data: the fault's kind and words, the data set and department, and the progress
// each phase passes.
#pragma once

#include <functional>

#include "books/records.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"

namespace frame {

struct AccountTotalsWalk {
    const StFINDINFO* window = nullptr;
    const StDATAINFO* data = nullptr;  // the data set the rule is bound to
    // The rule's department mode and the department (none: the whole books).
    int departmentMode = 0;
    const StBUMONINFO* department = nullptr;
    FaultKind kind = FaultKind::Aggregation;
    const char* failure = "the account totals cannot be summed";  // the reason's start
    // The progress the phases pass: from `start`, up to `bound` once the rule is bound, to
    // `counted` once the records are counted, to `walked` once all are read. A phase whose end
    // is below the one before it passes nothing.
    ProgressRange progress{};
    int start = 0, bound = -1, counted = -1, walked = -1;
    // Before each record is read; may be empty.
    std::function<void()> pulse;
};

// Hands every account-totals record of the window to `take`, in the books' order.
void WalkAccountTotals(const AccountTotalsWalk& walk,
                       const std::function<void(const StKAMOKUSUMINFO&)>& take);

}  // namespace frame
