// The consumption-tax settings of a data set, which give the tax-inclusive default of the
// conditions dialogs.
#pragma once

#include "books/records.h"
#include "win/types.h"

namespace frame {

// Fills `settings` from the consumption-tax settings of `data`; FALSE, leaving it as it was, when
// they cannot be read. `answer`, when given, receives the library's answer (-1004 also when
// there is no settings object).
BOOL ReadShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data, long* answer = nullptr);
// The tax-inclusive default of a conditions dialog: 1 when the data set keeps its books
// tax-inclusive, 0 when not or when its settings cannot be read.
short TaxInclusiveByDefault(const StDATAINFO& data);

}  // namespace frame
