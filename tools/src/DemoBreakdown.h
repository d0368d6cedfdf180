// The demo corporation's accounts that the breakdown statement leaves out: an account and a
// sub-account the books no longer use, and the clearing account of entries of several lines.
#pragma once

#include "books/BookWriter.h"

namespace tools {

void DemoBreakdown(BookWriter& w, int dataNo);

}  // namespace tools
