// The application object of the income-tax depreciation link.
#include "depreciation_link/ControlZVQB52_G.h"

namespace {

depreciation_link::ClControlZVQB52_G theApp;

}  // namespace
