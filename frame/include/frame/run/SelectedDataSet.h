// The data set the user selected, with each program's answer to a data list that cannot be read.
#pragma once

#include "books/records.h"
#include "frame/run/LinkRun.h"

class ClSetData;

namespace frame {

// What a run does when the data list cannot be walked or does not hold the selected data set.
struct DataSetPolicy {
    // A list that cannot be read: whether the run's failure message is shown, which window owns
    // it (the caller's, else none), and whether the run goes on.
    bool unreadableBox = true;
    bool boxOwnedByCaller = false;
    bool unreadableGoesOn = false;
    // A data set that is not in the list ends the run with 2 and no message, instead of going on
    // with the zeroed record.
    bool missingStops = false;
};

// What `policy` makes of a walk of the data list that failed or did not find the selected data
// set: FALSE when the run stops, with its result set.
bool ApplyDataSetPolicy(const DataSetPolicy& policy, bool walkFailed, bool found,
                        LinkRunState& run);
// The selected data set into `data` (zeroed when not found), under `policy`. FALSE when the run
// stops, with its result set; `found` tells whether the set was found.
bool FindSelectedDataSet(StDATAINFO& data, ClSetData*& sets, const DataSetPolicy& policy,
                         LinkRunState& run, bool* found = nullptr);

}  // namespace frame
