// The figures of one consumption-tax file: the data set's consumption-tax settings, the totals
// of the aggregation and the saved return.
#pragma once

#include <cstdint>
#include <vector>

#include "books/BkrTax.h"
#include "books/records.h"
#include "consumption_tax/AddTax.h"
#include "consumption_tax/SavedReturn.h"

namespace consumption_tax {

struct TaxReport {
    // The taxation type, rounding kind and tax-inclusive flag the file follows.
    StSHOHIZEIINFO settings{};
    // kRateGroups × kRateCount rate records and kBusinessTypes × kRateCount business-type
    // records; empty until the aggregation ran.
    std::vector<StTAXREPORTRATEINFO> rates;
    std::vector<StTAXREPORTBUSINESSTYPEINFO> types;
    KanpuRow hojin[kHojinRows]{};
    KanpuRow kojin[kKojinRows]{};
    std::int64_t koteiShisan = 0;
    std::int64_t kurinobeShisan = 0;
    // The saved return; all zero when none was saved.
    SavedReturn saved;
};

}  // namespace consumption_tax
