// The progress dialog of a run's work, from its creation to its close.
#pragma once

#include <functional>
#include <optional>

#include "classlib/classlib.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"
#include "frame/run/LinkRun.h"

namespace frame {

// Created (unless the program created it already), parented to the caller's window when there is
// one and the program does so, shown with the wait cursor and its bar at 0. It is closed and the
// cursor restored when the scope ends, whichever way the run leaves it.
class ProgressScope {
public:
    ProgressScope(ClIndicator& indicator, LinkRunState& run, bool parentToCaller = true);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // Runs the steps of the work under the dialog and answers their result; a fault (or any
    // other exception) one of them raises is answered by Fail, its box over the dialog still
    // open.
    int Run(const std::function<int()>& steps);
    // The run's answer to `fault` (AnswerFault) with the box over the progress dialog, then the
    // dialog closed. Answers the result 2.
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
