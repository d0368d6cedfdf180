// The mark of a data set of past results, which no link may carry.
#pragma once

#include "books/Vocabulary.h"
#include "books/records.h"

namespace frame {

inline bool IsPastResults(const StDATAINFO& data) {
    return data.introMonth == books::kPastResultsMonth;
}

}  // namespace frame
