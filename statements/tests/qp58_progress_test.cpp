// The consolidated-tax program's progress: the shared dialog on its 0..1000 scale, and the
// collector taking the first half of that scale without bringing retained earnings forward.
#include "app_support.h"
#include "link_test/IndicatorWatch.h"
#include "listofitems_fixture.h"
#include "statements/BuildConstants.h"
#include "statements/Indicator.h"

namespace {

using namespace statements_test;
using statements::ClIndicator;

// The QP58 build's own indicator layout, shared by the scale checks and by the collector run
// below.
const frame::IndicatorLayout& Layout() {
    return *statements::kBuildQP58.indicator;
}

std::vector<std::string> Percents(int first, int last) {
    return PercentCaptions(first, last);
}

using Seen = link_test::IndicatorSeen;

// Runs `steps` on an indicator of that layout, with `dir` for its files, and returns the bar
// positions, maximum and captions seen.
Seen Watch(const fs::path& dir, const std::function<void(ClIndicator&)>& steps) {
    return WatchIndicator(Layout(), dir, 0, steps);
}

class ConsolidatedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qp58_progress_XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the writable buffer in place, so each test gets a fresh
        // folder that TearDown removes.
        m_dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(ConsolidatedProgress, ThousandUnitsWithTheCaptionAtEveryTenth) {
    EXPECT_EQ(Layout().templateId, 131u);
    EXPECT_EQ(Layout().mainBarId, 1016);
    EXPECT_EQ(Layout().activityBarId, 1017);
    struct Case {
        short from, to;
        int mainPos;
        std::vector<std::string> captions;
    };
    // Each unit in from..to moves the main bar one step, and a caption shows at every tenth unit:
    // 0..100 is 101 steps with captions 0% to 10%, 5..9 is 5 steps and reaches no tenth, and a
    // reversed range moves nothing.
    const Case cases[] = {
        {0, 100, 101, Percents(0, 10)},
        {5, 9, 5, {}},
        {500, 400, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        Seen seen = Watch(m_dir, [&](ClIndicator& d) { d.Advance(c.from, c.to); });
        EXPECT_EQ(seen.mainMax, 1000);
        EXPECT_EQ(seen.mainPos, c.mainPos);
        EXPECT_EQ(seen.captions, c.captions);
        EXPECT_EQ(seen.activityPos, c.from > c.to ? 0 : 5);
    }
    // Consecutive ranges share their end unit: it moves the bar twice, its caption shows once.
    Seen both = Watch(m_dir, [](ClIndicator& d) {
        d.Advance(0, 100);
        d.Advance(100, 300);
    });
    // 101 steps plus 201 steps gives 302, and unit 100's caption shows once, so the captions run
    // 0% to 30%.
    EXPECT_EQ(both.mainPos, 302);
    EXPECT_EQ(both.captions, Percents(0, 30));
}

class ConsolidatedCollector : public listofitems_test::CollectorBooks {};

TEST_F(ConsolidatedCollector, FirstHalfOfTheScaleAndNothingBroughtForward) {
    Connect("ichi");
    // July to September: the profit-brought-forward line keeps its own amounts.
    Window(7, 9);
    fs::path transcript = m_dir / "transcript.txt";
    double position = 0;
    int result = 0;
    // Registered before Create so the dialog template for this layout exists.
    ClIndicator::RegisterResource(Layout());
    Play("", transcript, [&] {
        ClIndicator indicator(Layout());
        // A failed ASSERT leaves the lambda early, so `result` stays 0 and the check after Play
        // stops the test.
        ASSERT_TRUE(indicator.Create());
        indicator.InitProgress();
        statements::ClaListofItems collector;
        collector.SetProgress(frame::ProgressRange(&indicator));
        collector.SetItemList(&m_items);
        collector.SetBroughtForward(statements::kBuildQP58.broughtForward);
        collector.AggregateAccounts(0, m_window, &m_data);
        result = 1;
        position = collector.GetProgressPosition();
        indicator.Close();
    });
    ASSERT_EQ(result, 1);
    // 500 is half of the 1000-unit scale, matching captions up to 50%.
    EXPECT_EQ(position, 500.0);
    EXPECT_EQ(ProgressCaptions(transcript), Percents(0, 50));
    ASSERT_NE(Item(7910000), nullptr);
    EXPECT_EQ(Item(7910000)->closing, 0);
    EXPECT_EQ(Item(1110000)->closing, listofitems_test::Y(2030));
}

}  // namespace
