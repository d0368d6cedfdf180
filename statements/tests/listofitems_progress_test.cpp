// The aggregation's share of the progress scale: with the ledger detail the first phases take a
// tenth of their units, so that the walk over the accounts, which collects the ledger, has room.
#include "listofitems_fixture.h"

namespace listofitems_test {
namespace {

class AggregationProgress : public CollectorBooks {
protected:
    // The records the walk visits for the window.
    unsigned long Records() {
        ClRuleKamoku rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        rule.SetCurDataID(&m_data);
        rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        EXPECT_EQ(rule.MoveReady(1, 0, 0, m_window, nullptr, 0), BKR_OK);
        DWORD count = 0;
        EXPECT_EQ(rule.GetSumCount(&count), BKR_OK);
        rule.MoveFinish();
        return count;
    }
};

TEST_F(AggregationProgress, LedgerDetailStartsTheWalkAtATenthAndStopsItAt7000) {
    Connect("ichi");
    Window(4, 3);
    const unsigned long records = Records();
    ASSERT_GT(records, 0u);

    ASSERT_EQ(Collect(0, 0), 1);
    EXPECT_EQ(m_position, 5000.0);

    m_items.clear();
    m_ledger.clear();
    ASSERT_EQ(Collect(0, 1), 1);
    const double step = static_cast<double>(7000u / records);
    double expected = 400.0;
    for (unsigned long i = 0; i < records; ++i) {
        if (expected < 7000.0) expected += step;
    }
    EXPECT_EQ(m_position, expected + 1000.0);
}

}  // namespace
}  // namespace listofitems_test
