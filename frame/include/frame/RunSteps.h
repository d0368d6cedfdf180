// The steps of a link run between the connection and the program's own work, each with the
// programs' differences as data: the shared message texts, the past-results mark, the selected data
// set with each program's answer to a data list that cannot be read, the mapping of the conditions
// dialog's answer to a result, and the progress dialog of the work.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/Fault.h"
#include "frame/Indicator.h"
#include "frame/LinkRun.h"

class ClSetData;

namespace frame {

extern const char* const kOutputFailedMessage;
extern const char* const kPastResultsMessage;

// A data set of past results, which no link may carry.
inline bool IsPastResults(const StDATAINFO& data) {
    return data.introMonth == books::kPastResultsMonth;
}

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

// The conditions dialog's answer: TRUE for `execute`; otherwise the run ends with 1 for a cancel
// and 2 when the dialog could not be created (-1).
bool DialogGoesOn(INT_PTR answer, INT_PTR execute, LinkRunState& run);

// The progress dialog of a run's work, from its creation to its close: created (unless the
// program created it already), parented to the caller's window when there is one and the program
// does so, shown with the wait cursor and its bar at 0. It is closed and the cursor restored when
// the scope ends, whichever way the run leaves it.
class ProgressScope {
public:
    ProgressScope(ClIndicator& indicator, LinkRunState& run, bool parentToCaller = true);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // The frame's answer to `fault` with the box over the progress dialog: the reason on
    // standard error, the failure message, then the dialog closed. Answers the result 2.
    int Fail(const Fault& fault);
    // Closes the dialog and restores the cursor now; a later close does nothing.
    void Close();

private:
    ClIndicator& m_indicator;
    LinkRunState& m_run;
    std::optional<CWaitCursor> m_wait;
    bool m_open = true;
};

}  // namespace frame
