#include "frame/run/SelectedDataSet.h"

#include <string>

#include "books/BookRules.h"
#include "frame/run/Fault.h"
#include "win/window.h"

namespace frame {

bool FindSelectedDataSet(StDATAINFO& data, ClSetData*& sets, const DataSetPolicy& policy,
                         LinkRunState& run, bool* found) {
    bool walkFailed = false;
    const bool isThere = ReadSelectedDataSet(&data, sets, &walkFailed) == TRUE;
    if (found) *found = isThere;
    return ApplyDataSetPolicy(policy, walkFailed, isThere, run);
}

bool ApplyDataSetPolicy(const DataSetPolicy& policy, bool walkFailed, bool found,
                        LinkRunState& run) {
    if (walkFailed) {
        Explain("the data sets cannot be read");
        // A data set the books refuse is told in a box in every program: a user started from the
        // desktop sees nothing else of it.
        const std::string broken = books::BrokenRuleForBox();
        if (policy.unreadableBox || !broken.empty()) {
            ShowFailureBox(policy.boxOwnedByCaller ? run.caller.window : nullptr,
                           run.failureMessage + broken, run.formName);
        }
        // Books that break a rule of the product are never read on as if they were empty.
        if (!policy.unreadableGoesOn || !broken.empty()) {
            run.result = kResultError;
            return false;
        }
    }
    if (!found && policy.missingStops) {
        run.result = kResultError;
        return false;
    }
    return true;
}

}  // namespace frame
