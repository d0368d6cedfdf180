// The application class of the corporate-tax program and of its group-aggregation build: the
// statement links' run with the general-ledger choice.
#pragma once

#include "statements/StatementLinkApp.h"

namespace statements {

class ClControlZVQF54 : public ClStatementLinkApp {
public:
    explicit ClControlZVQF54(const BuildConstants& build) : ClStatementLinkApp(build) {}
};

}  // namespace statements
