// The check every program's tests make of its progress dialog through the run's progress scope:
// shown with the wait cursor while the work runs, closed and the cursor restored when the work
// ends, whether it ends by leaving the scope or by a failure (which shows the run's failure
// message over the dialog and sets the result 2).
#pragma once

#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "frame/Indicator.h"
#include "frame/RunSteps.h"
#include "link_test/AppSupport.h"

namespace link_test {

inline void ExpectProgressScopeCloses(const frame::IndicatorLayout& layout,
                                      bool parentToCaller = true) {
    frame::ClIndicator::RegisterResource(layout);
    char pattern[] = "/tmp/progress_scope_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    for (bool failing : {false, true}) {
        const fs::path transcript = dir / (failing ? "failing.txt" : "passing.txt");
        int result = -1;
        Play("", transcript, [&] {
            frame::LinkRunState run;
            run.formName = "form";
            run.failureMessage = "failed";
            frame::ClIndicator indicator(layout);
            {
                frame::ProgressScope scope(indicator, run, parentToCaller);
                EXPECT_TRUE(indicator.IsWindowVisible());
                EXPECT_EQ(classlib::WaitCursorDepth(), 1);
                if (failing) EXPECT_FALSE(scope.Fail());
                EXPECT_EQ(indicator.IsWindowVisible(), !failing);
            }
            EXPECT_FALSE(indicator.IsWindowVisible()) << (failing ? "failing" : "passing");
            EXPECT_EQ(classlib::WaitCursorDepth(), 0) << (failing ? "failing" : "passing");
            result = run.result;
        });
        EXPECT_EQ(result, failing ? frame::kResultError : frame::kResultWritten);
        const std::vector<std::string> boxes =
            failing
                ? std::vector<std::string>{MsgBoxLine("form", "exclamation", "ok", "failed", "ok")}
                : std::vector<std::string>{};
        EXPECT_EQ(ReadLines(transcript), boxes);
    }
    fs::remove_all(dir);
}

}  // namespace link_test
