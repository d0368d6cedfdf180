// The two-bar progress dialog on its 0..1000 scale: the caption at every tenth unit, the main bar
// moving one position per unit and stopping at its maximum, the activity bar full after every
// pulse, and the same object built on another program's resource and control ids.
#include "classlib/classlib.h"
#include "frame/Indicator.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using frame::ClIndicator;
using frame::IndicatorLayout;

class TwoBarIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/frame_two_bar_XXXXXX";
        m_dir = mkdtemp(pattern);
        ClIndicator::RegisterResource(frame::kTwoBarIndicator);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    struct Seen {
        std::vector<std::string> captions;  // caption changes, UTF-8
        std::string caption;                // the last caption, UTF-8
        int mainPos = 0;
        int mainMax = 0;
        int activityPos = 0;
    };

    // Creates the dialog, initialises it, sets the main bar to `startPos` and runs `steps`.
    Seen Watch(int startPos, const std::function<void(ClIndicator&)>& steps,
               const IndicatorLayout& layout = frame::kTwoBarIndicator) {
        fs::path transcript = m_dir / "transcript.txt";
        fs::remove(transcript);
        Seen seen;
        Play("", transcript, [&] {
            ClIndicator indicator(layout);
            ASSERT_TRUE(indicator.Create());
            indicator.InitProgress();
            auto* main = static_cast<CProgressCtrl*>(indicator.GetDlgItem(layout.mainBarId));
            auto* activity =
                static_cast<CProgressCtrl*>(indicator.GetDlgItem(layout.activityBarId));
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
        for (const std::string& line : ReadLines(transcript)) {
            if (line.rfind("progress caption=", 0) == 0) seen.captions.push_back(line.substr(17));
        }
        return seen;
    }

    static std::string Caption(int percent) {
        return "\"" + U8(u8"集計中 ") + std::to_string(percent) + U8(u8"％") + "\"";
    }

    fs::path m_dir;
};

TEST_F(TwoBarIndicator, AdvanceOnTheThousandScale) {
    struct Case {
        int startPos;
        short from, to;
        int mainPos;
        int firstPercent, lastPercent;  // the captions shown, one per percent; -1: none
    };
    const Case cases[] = {
        {0, 0, 200, 201, 0, 20},
        {699, 700, 1000, 1000, 70, 100},  // stops at the maximum
        {0, 5, 4, 0, -1, -1},
        {0, 15, 25, 11, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        Seen seen = Watch(c.startPos, [&](ClIndicator& d) { d.Advance(c.from, c.to); });
        EXPECT_EQ(seen.mainMax, 1000);
        EXPECT_EQ(seen.mainPos, c.mainPos);
        std::vector<std::string> captions;
        for (int p = c.firstPercent; p >= 0 && p <= c.lastPercent; ++p) {
            captions.push_back(Caption(p));
        }
        EXPECT_EQ(seen.captions, captions);
        EXPECT_EQ(seen.activityPos, c.from > c.to ? 0 : 5);
    }
}

TEST_F(TwoBarIndicator, PulseFillsTheActivityBarAndLeavesTheRestAlone) {
    Seen seen = Watch(42, [](ClIndicator& d) { d.Pulse(); });
    EXPECT_EQ(seen.activityPos, 5);
    EXPECT_EQ(seen.mainPos, 42);
    EXPECT_TRUE(seen.captions.empty());
    EXPECT_EQ(seen.caption, U8(u8"集計中"));
}

TEST_F(TwoBarIndicator, AnotherProgramsResourceAndControlIds) {
    IndicatorLayout layout = frame::kTwoBarIndicator;
    layout.templateId = 4131;
    layout.mainBarId = 4018;
    layout.activityBarId = 4019;
    layout.frontOncePerPulse = false;
    ClIndicator::RegisterResource(layout);
    Seen seen = Watch(
        0, [](ClIndicator& d) { d.Advance(400, 700); }, layout);
    EXPECT_EQ(seen.mainPos, 301);
    EXPECT_EQ(seen.activityPos, 5);
    EXPECT_EQ(seen.captions.front(), Caption(40));
    EXPECT_EQ(seen.captions.back(), Caption(70));
}

}  // namespace
