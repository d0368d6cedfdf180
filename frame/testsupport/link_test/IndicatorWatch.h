// The progress dialog as the user sees it after some steps: its bars and the captions it showed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "frame/run/Indicator.h"
#include "link_test/AppSupport.h"

namespace link_test {

struct IndicatorSeen {
    std::vector<std::string> captions;  // caption changes, UTF-8
    std::string caption;                // the last caption, UTF-8
    int mainPos = 0;
    int mainMax = 0;
    int activityPos = 0;
};

// Creates the dialog of `layout` under the script host (its transcript in `dir`), initialises it,
// sets the main bar to `startPos` and runs `steps` on it.
inline IndicatorSeen WatchIndicator(const frame::IndicatorLayout& layout, const fs::path& dir,
                                    int startPos,
                                    const std::function<void(frame::ClIndicator&)>& steps) {
    frame::ClIndicator::RegisterResource(layout);
    const fs::path transcript = dir / "transcript.txt";
    fs::remove(transcript);
    IndicatorSeen seen;
    Play("", transcript, [&] {
        frame::ClIndicator indicator(layout);
        ASSERT_TRUE(indicator.Create());
        indicator.InitProgress();
        auto* main = static_cast<CProgressCtrl*>(indicator.GetDlgItem(layout.mainBarId));
        auto* activity = static_cast<CProgressCtrl*>(indicator.GetDlgItem(layout.activityBarId));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(activity, nullptr);
        main->SetPos(startPos);
        steps(indicator);
        seen.mainPos = main->GetPos();
        int lower = 0;
        main->GetRange(lower, seen.mainMax);
        seen.activityPos = activity->GetPos();
        CString text;
        indicator.GetWindowText(text);
        seen.caption = cp932::ToUtf8(text.view());
        indicator.Close();
    });
    seen.captions = ProgressCaptions(transcript);
    return seen;
}

}  // namespace link_test
