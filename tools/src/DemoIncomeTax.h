// The demo individuals' statements, monthly amounts and saved returns for the income-tax return
// link.
#pragma once

#include "books/BookWriter.h"

namespace tools {

// The blue-form individual `blueNo` keeps all three statements with a business profit above the
// deduction limit and incomes from real estate and agriculture; the white-form individual
// `whiteNo` keeps the general and the real-estate statement.
void DemoIncomeTax(BookWriter& w, int blueNo, int whiteNo);

}  // namespace tools
