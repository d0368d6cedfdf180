// The demo corporation's books of its 2017 fiscal year, the last year the older edition of the
// overview statement covers, and the user who works them.
#pragma once

#include <vector>

#include "books/BookWriter.h"

namespace tools {

// A year ending 2018-03-31 on `chart`, with opening balances, monthly sales, purchases, wages and
// rent, and year-end closing entries; the user "demo-corp-2017" selects it.
void DemoOverviewOlderYear(BookWriter& w, int dataNo, const std::vector<ChartRow>& chart);

}  // namespace tools
