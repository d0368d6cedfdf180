// The progress dialog with the statement links' options (0..10000): the caption at every hundredth
// unit, the main bar moving one position per unit relative to where it stands, and the activity bar
// full after every pulse.
#include "classlib/classlib.h"
#include "frame/Indicator.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using frame::ClIndicator;
constexpr const frame::IndicatorLayout& kLayout = frame::kStatementIndicator;

class Indicator : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/frame_indicator_XXXXXX";
        m_dir = mkdtemp(pattern);
        ClIndicator::RegisterResource(kLayout);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    struct Seen {
        std::vector<std::string> captions;  // caption changes, UTF-8
        std::string caption;                // the last caption, UTF-8
        int mainPos = 0;
        int activityPos = 0;
    };

    // Creates the dialog, initialises it, sets the main bar to `startPos` and runs `steps`.
    Seen Watch(int startPos, const std::function<void(ClIndicator&)>& steps) {
        fs::path transcript = m_dir / "transcript.txt";
        fs::remove(transcript);
        Seen seen;
        Play("", transcript, [&] {
            ClIndicator indicator(kLayout);
            ASSERT_TRUE(indicator.Create(kLayout.templateId, nullptr));
            indicator.InitProgress();
            auto* main = static_cast<CProgressCtrl*>(indicator.GetDlgItem(kLayout.mainBarId));
            main->SetPos(startPos);
            steps(indicator);
            seen.mainPos = main->GetPos();
            seen.activityPos =
                static_cast<CProgressCtrl*>(indicator.GetDlgItem(kLayout.activityBarId))->GetPos();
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

    fs::path m_dir;
};

TEST_F(Indicator, AdvanceEdgeCases) {
    struct Case {
        int startPos;
        short from, to;
        int mainPos;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {0, 5, 4, 0, {}},
        {0, 0, 0, 1, {U8(u8"\"集計中 0％\"")}},
        {0, 150, 250, 101, {U8(u8"\"集計中 2％\"")}},
        {9990, 9950, 10000, 10000, {U8(u8"\"集計中 100％\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        Seen seen = Watch(c.startPos, [&](ClIndicator& d) { d.Advance(c.from, c.to); });
        EXPECT_EQ(seen.mainPos, c.mainPos);
        EXPECT_EQ(seen.captions, c.captions);
        EXPECT_EQ(seen.activityPos, c.from > c.to ? 0 : 5);
    }
}

TEST_F(Indicator, RangesSharingAnEndCountTheSharedUnitTwice) {
    Seen seen = Watch(0, [](ClIndicator& d) {
        d.Advance(0, 1000);
        d.Advance(1000, 3000);
    });
    EXPECT_EQ(seen.mainPos, 3002);
    EXPECT_EQ(seen.caption, U8(u8"集計中 30％"));
    // The shared unit shows its caption again, which is no change.
    EXPECT_EQ(seen.captions.size(), 31u);
}

TEST_F(Indicator, PulseFillsTheActivityBarAndLeavesTheRestAlone) {
    Seen seen = Watch(42, [](ClIndicator& d) { d.Pulse(); });
    EXPECT_EQ(seen.activityPos, 5);
    EXPECT_EQ(seen.mainPos, 42);
    EXPECT_TRUE(seen.captions.empty());
    EXPECT_EQ(seen.caption, U8(u8"集計中"));
}

}  // namespace
