// The application class of the consolidated-tax program: the statement links' run without the
// general ledger, on the 0..1000 progress scale.
#pragma once

#include "statements/StatementLinkApp.h"

namespace statements {

class ClControlZVQP58 : public ClStatementLinkApp {
public:
    ClControlZVQP58() : ClStatementLinkApp(kBuildQP58) {}
};

}  // namespace statements
