// The application object of one build: the corporate-tax program or its group-aggregation
// build, chosen when the sources are compiled.
#include "statements/ControlZVQF54.h"

namespace {

#if defined(STATEMENTS_BUILD_QE53)
const statements::BuildConstants& kBuild = statements::kBuildQE53;
#elif defined(STATEMENTS_BUILD_QF54)
const statements::BuildConstants& kBuild = statements::kBuildQF54;
#else
#error "build the statement program with STATEMENTS_BUILD_QF54 or STATEMENTS_BUILD_QE53"
#endif

statements::ClControlZVQF54 theApp(kBuild);

}  // namespace
