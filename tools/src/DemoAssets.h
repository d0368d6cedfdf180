// The demo blue-form individual's fixed-asset register.
#pragma once

#include "books/BookWriter.h"

namespace tools {

// Assets of every depreciation method, small-amount assets of the year and of the year before,
// retired assets, a declining-balance asset of 2012's transitional measure, an inherited asset,
// a uniformly depreciated asset and one of each income category, for a 2024 calendar year.
void DemoAssets(BookWriter& w, int dataNo);

}  // namespace tools
