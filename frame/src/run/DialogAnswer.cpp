/*
 * Turns a conditions dialog's answer into whether the run goes on; any other answer sets the run's
 * result to error or cancelled.
 */
#include "frame/run/DialogAnswer.h"

namespace frame {

bool DialogGoesOn(INT_PTR answer, INT_PTR execute, LinkRunState& run) {
    if (answer == execute) return true;
    // An answer of -1 means the dialog itself could not be made, which counts as an error rather
    // than a cancel.
    if (answer == -1) {
        Explain("the conditions dialog cannot be created");
        run.result = kResultError;
    } else {
        run.result = kResultCancelled;
    }
    return false;
}

}  // namespace frame
