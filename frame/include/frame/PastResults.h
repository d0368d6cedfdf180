// The mark of a data set of past results, which no link may carry.
#pragma once

#include "books/records.h"

namespace frame {

// The introduction month of such a data set.
inline constexpr short kPastResultsMark = 99;
inline bool IsPastResults(const StDATAINFO& data) {
    return data.introMonth == kPastResultsMark;
}

}  // namespace frame
