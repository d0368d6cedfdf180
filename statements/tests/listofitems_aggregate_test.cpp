#include <gtest/gtest.h>

#include <cstring>

#include "classlib/classlib.h"
#include "listofitems_fixture.h"
#include "statements/Indicator.h"

namespace listofitems_test {
namespace {

struct Expected {
    long code;
    long long opening, closing;
};

class Aggregate : public CollectorBooks {
protected:
    void ExpectItems(std::initializer_list<Expected> table) {
        for (const Expected& e : table) {
            const statements::StKESSANITEM* item = Item(e.code);
            ASSERT_NE(item, nullptr) << e.code;
            EXPECT_EQ(item->opening, Y(e.opening)) << e.code;
            EXPECT_EQ(item->closing, Y(e.closing)) << e.code;
        }
    }
};

TEST_F(Aggregate, WholeYearTakesTheClosingEntries) {
    Connect("ichi");
    Window(4, 3);
    ASSERT_EQ(Collect(), 1);
    // Cash: 1000 + 1100 + 500 - 330 - 200 - 40 (interim, in the sixth month) - 60 (year end).
    // Supplies: 300 (without its tax) + 40 + 60. The profit-brought-forward line, on the P&L
    // side, keeps the retained earnings brought forward when the window opens the year.
    ExpectItems({{1110000, 1000, 1970},
                 {1120000, 5000, 5200},
                 {1190000, 0, 30},
                 {2140000, 0, 100},
                 {3020000, 6000, 6000},
                 {4010000, 0, 1500},
                 {4310000, 0, 400},
                 {7910000, 6000, 6000}});
    const statements::StKESSANITEM* cash = Item(1110000);
    EXPECT_EQ(cash->change, Y(970));
    EXPECT_EQ(cash->name, "現金");
    EXPECT_EQ(cash->classCode, 0x80888010u);
    EXPECT_EQ(cash->kind, 0);
    EXPECT_EQ(Item(4010000)->secondName, "売上高計");
    // Sub-accounts and the account total record make no item; the account and line do.
    EXPECT_EQ(Item(1120001), nullptr);
    int bank = 0;
    for (const auto& item : m_items) bank += item.code == 1120000 ? 1 : 0;
    EXPECT_EQ(bank, 1);
    EXPECT_EQ(Item(7910000)->kind, 2);
    // Without the ledger the aggregation ends at half the scale.
    EXPECT_EQ(m_position, 5000.0);
}

TEST_F(Aggregate, TaxInclusiveBookkeepingReadsTheSecondSet) {
    Connect("ichi");
    Window(4, 3);
    ASSERT_EQ(Collect(1), 1);
    ExpectItems({{4010000, 0, 1600}, {4310000, 0, 430}, {2140000, 0, 0}, {1190000, 0, 0}});
    // Brought forward into a mid-year window: the tax accounts open with the first months' tax
    // only when the books keep it apart.
    m_items.clear();
    Window(7, 3);
    ASSERT_EQ(Collect(0), 1);
    ExpectItems({{2140000, 100, 100}, {1190000, 30, 30}});
    m_items.clear();
    ASSERT_EQ(Collect(1), 1);
    ExpectItems({{2140000, 0, 0}, {1190000, 0, 0}});
}

TEST_F(Aggregate, MidYearWindowBringsForwardAndAddsTheInterimClosing) {
    Connect("ichi");
    // July to September: positions 4 to 6, the window ends at the interim closing.
    Window(7, 9);
    ASSERT_EQ(Collect(), 1);
    // Cash opens with months 1 to 3 (1000 + 1100 - 330 - 200) and takes the interim entry.
    // P&L accounts open at 0; the brought-forward line gets the retained earnings brought
    // forward into the window added to its closing amount only.
    ExpectItems({{1110000, 1570, 2030},
                 {4310000, 0, 40},
                 {4010000, 0, 500},
                 {3020000, 6000, 6000},
                 {7910000, 0, 6000}});
    EXPECT_EQ(Item(7910000)->change, 0);
}

TEST_F(Aggregate, ProfitAndLossOpensUpToTheIntroductionMonth) {
    Connect("ichi");
    // The profit-brought-forward line, on the P&L side, is brought forward with the retained
    // earnings' 6000; the window starts at fiscal position from - 3.
    struct Case {
        short intro, fromMonth;
        long long opening;
    };
    const Case cases[] = {{3, 5, 6000}, {3, 6, 6000}, {3, 7, 0}, {0, 4, 6000}, {0, 5, 0}};
    for (const Case& c : cases) {
        m_items.clear();
        m_data.introMonth = c.intro;
        Window(c.fromMonth, 3);
        ASSERT_EQ(Collect(), 1);
        const statements::StKESSANITEM* broughtForward = Item(7910000);
        ASSERT_NE(broughtForward, nullptr);
        EXPECT_EQ(broughtForward->opening, Y(c.opening)) << c.intro << "/" << c.fromMonth;
    }
}

TEST_F(Aggregate, FourConditionWindowKeepsTheYearEnd) {
    // A six-month year with interim closing: the window holds 15 third and 18 fourth.
    Connect("ni");
    Window(4, 9);
    ASSERT_EQ(m_window[2].value16, frame::kInterimClosingMonth);
    ASSERT_EQ(m_window[3].value16, frame::kYearEndClosingMonth);
    ASSERT_EQ(Collect(), 1);
    ExpectItems({{1110000, 100, 138}, {4310000, 0, 12}, {4010000, 0, 50}});
}

TEST_F(Aggregate, EmptyBooksSucceedWithNoItem) {
    Connect("san");
    Window(4, 3);
    EXPECT_EQ(Collect(), 1);
    EXPECT_TRUE(m_items.empty());
}

TEST_F(Aggregate, LibraryFailuresAreReported) {
    Connect("ichi");
    Window(4, 3);
    // A data set the books do not hold.
    StDATAINFO good = m_data;
    m_data.dataId[15] = 0x7f;
    EXPECT_EQ(Collect(), 0);
    EXPECT_TRUE(
        m_fault.starts_with("the account totals cannot be summed: the walk's start answered"))
        << m_fault;
    // A window the account totals cannot evaluate.
    m_data = good;
    m_window[0].item = 4242;
    EXPECT_EQ(Collect(), 0);
    EXPECT_TRUE(m_fault.starts_with("the account totals cannot be summed: ")) << m_fault;
}

TEST_F(Aggregate, AmountsPastTheDecimalLimitFail) {
    // The retained earnings take the same rise on the credit side, so the openings still balance.
    Exec(
        "UPDATE opening_balances SET debit_amount = 999999999999999999 WHERE data_no = 1 AND "
        "code = 1110000;"
        "UPDATE opening_balances SET credit_amount = credit_amount + 999999999999999999 - "
        "10000000 WHERE data_no = 1 AND code = 3020000");
    Connect("ichi");
    Window(4, 3);
    EXPECT_EQ(Collect(), 0);
    // The assets line, first in the books' order, holds the cash's balance too.
    EXPECT_EQ(m_fault,
              "the account totals cannot be summed: a balance of account 1000000 leaves "
              "the amount range");
}

TEST_F(Aggregate, StepsARealProgressDialog) {
    Connect("ichi");
    Window(4, 3);
    statements::ClIndicator::RegisterResource(statements::kIndicatorLayout);
    statements::ClIndicator indicator(statements::kIndicatorLayout);
    ASSERT_TRUE(indicator.Create(statements::IDD_INDICATOR));
    indicator.InitProgress();
    statements::ClaListofItems collector;
    collector.SetProgress(frame::ProgressRange(&indicator));
    collector.SetItemList(&m_items);
    ASSERT_NO_THROW(collector.AggregateAccounts(0, m_window, &m_data));
    CString caption;
    indicator.GetWindowText(caption);
    EXPECT_EQ(caption, "集計中 50％");
    indicator.Close();
}

}  // namespace
}  // namespace listofitems_test
