// The application object of the breakdown-statement link.
#include "breakdown_statement/ControlZVQM56U.h"

namespace {

breakdown_statement::ClControlZVQM56U theApp;

}  // namespace
