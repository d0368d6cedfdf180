// The application object of the consumption-tax link.
#include "consumption_tax/ControlZVA51.h"

namespace {

consumption_tax::ClControlZVA51 theApp;

}  // namespace
