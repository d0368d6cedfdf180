// The demo corporation's equity as the statement of changes in net assets reads it.
#pragma once

#include "books/BookWriter.h"

namespace tools {

// A legal reserve, a general reserve and another voluntary reserve beside capital and retained
// earnings, filled at the year end by appropriating retained earnings.
void DemoEquity(BookWriter& w, int dataNo);

}  // namespace tools
