// What the conditions dialog's answer makes of the run.
#pragma once

#include "frame/run/LinkRun.h"
#include "win/winsys.h"

namespace frame {

// TRUE for `execute`; otherwise the run ends with 1 for a cancel and 2 when the dialog could not
// be created (-1).
bool DialogGoesOn(INT_PTR answer, INT_PTR execute, LinkRunState& run);

}  // namespace frame
