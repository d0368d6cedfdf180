// The application object of the overview-statement link.
#include "overview_statement/ControlZVQM56G.h"

namespace {

overview_statement::ClControlZVQM56G theApp;

}  // namespace
