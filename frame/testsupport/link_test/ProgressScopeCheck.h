// A program's progress dialog through the run's progress scope, as the user sees it: shown with
// the wait cursor while the work runs; closed with the cursor restored when the work
// ends, whether it ends by leaving the scope, by closing it before the completion message, or by
// a failure (which shows the run's failure message over the dialog and sets the result 2).
#pragma once

#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "frame/run/Indicator.h"
#include "frame/run/ProgressScope.h"
#include "link_test/AppSupport.h"

namespace link_test {

inline void ExpectProgressScopeCloses(const frame::IndicatorLayout& layout,
                                      bool parentToCaller = true) {
    frame::ClIndicator::RegisterResource(layout);
    const fs::path dir = MakeTempDir("progress_scope_");
    enum class End { Leave, Close, Fail };
    for (End end : {End::Leave, End::Close, End::Fail}) {
        const char* name = end == End::Leave ? "leave" : end == End::Close ? "close" : "fail";
        const fs::path transcript = dir / (std::string(name) + ".txt");
        int result = -1;
        Play("", transcript, [&] {
            frame::LinkRunState run;
            run.formName = "form";
            run.failureMessage = "failed";
            frame::ClIndicator indicator(layout);
            {
                frame::ProgressScope scope(indicator, run, parentToCaller);
                EXPECT_TRUE(indicator.IsWindowVisible()) << name;
                EXPECT_EQ(classlib::WaitCursorDepth(), 1) << name;
                if (end == End::Close) scope.Close();
                if (end == End::Fail) {
                    EXPECT_EQ(scope.Fail({frame::FaultKind::Write, "the test fails"}),
                              frame::kResultError);
                }
                if (end != End::Leave) {
                    EXPECT_FALSE(indicator.IsWindowVisible()) << name;
                    EXPECT_EQ(classlib::WaitCursorDepth(), 0) << name;
                }
            }
            EXPECT_FALSE(indicator.IsWindowVisible()) << name;
            EXPECT_EQ(classlib::WaitCursorDepth(), 0) << name;
            result = run.result;
        });
        EXPECT_EQ(result, end == End::Fail ? frame::kResultError : frame::kResultWritten) << name;
        const std::vector<std::string> boxes =
            end == End::Fail
                ? std::vector<std::string>{MsgBoxLine("form", "exclamation", "ok", "failed", "ok")}
                : std::vector<std::string>{};
        EXPECT_EQ(ReadLines(transcript), boxes) << name;
    }
    fs::remove_all(dir);
}

}  // namespace link_test
