// The aggregation's share of the progress bar as the user sees it: the bar only moves forward,
// passing every percent; with the ledger detail the first phases take a tenth of their units and
// the aggregation stops there, leaving the writer, which reads the ledger as it writes, the rest
// of the scale.
#include "link_test/IndicatorWatch.h"
#include "listofitems_fixture.h"
#include "statements/Indicator.h"

namespace listofitems_test {
namespace {

using link_test::IndicatorSeen;
using link_test::PercentCaptions;

class AggregationProgress : public CollectorBooks {
protected:
    // Aggregates under the program's progress dialog.
    IndicatorSeen Watch(int ledger) {
        m_items.clear();
        int result = 0;
        IndicatorSeen seen = link_test::WatchIndicator(
            statements::kIndicatorLayout, m_dir, 0, [&](statements::ClIndicator& indicator) {
                statements::ClaListofItems collector;
                collector.SetProgress(frame::ProgressRange(&indicator));
                collector.SetItemList(&m_items);
                collector.SetLedgerOption(ledger);
                collector.AggregateAccounts(0, m_window, &m_data);
                result = 1;
            });
        EXPECT_EQ(result, 1);
        return seen;
    }
};

TEST_F(AggregationProgress, LedgerDetailLeavesTheWriterMostOfTheScale) {
    struct Case {
        const char* user;
        int ledger;
        int lastFrom, lastTo;  // the range the last percent shown lies in
    };
    const Case cases[] = {
        {"ichi", 0, 50, 50},
        // Only the tenth before the walk and the step after it, whatever the accounts.
        {"ichi", 1, 14, 14},
        {"san", 0, 50, 50},
        {"san", 1, 14, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.ledger ? " with" : " without") + " the ledger");
        ClBkrConnect::Inst()->Terminate();
        Connect(c.user);
        Window(4, 3);
        const IndicatorSeen seen = Watch(c.ledger);
        ASSERT_FALSE(seen.captions.empty());
        const int last = static_cast<int>(seen.captions.size()) - 1;
        EXPECT_EQ(seen.captions, PercentCaptions(0, last));
        EXPECT_GE(last, c.lastFrom);
        EXPECT_LE(last, c.lastTo);
    }
}

}  // namespace
}  // namespace listofitems_test
