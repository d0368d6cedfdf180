// The application object of the income-tax return link.
#include "income_tax/ControlZVQB52.h"

namespace {

income_tax::ClControlZVQB52 theApp;

}  // namespace
