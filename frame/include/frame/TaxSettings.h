// The consumption-tax settings of a data set, which give the tax-inclusive default of the
// conditions dialogs.
#pragma once

#include "books/records.h"
#include "win/types.h"

namespace frame {

// Fills `settings` from the consumption-tax settings of `data`; FALSE, leaving it as it was, when
// they cannot be read.
BOOL ReadShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data);

}  // namespace frame
