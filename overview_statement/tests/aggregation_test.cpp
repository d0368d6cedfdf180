// The overview aggregation on hand-made account totals: sides, windows, the introduction month,
// representatives of the totals and the key words.
#include <cstring>

#include "books/Vocabulary.h"
#include "frame/figures/FiscalMonths.h"
#include "overview_statement/CalGeneralCondition.h"
#include "overview_statement/OverviewFiles.h"
#include "overview_support.h"

namespace overview_statement {
namespace {

// Scales a whole amount by 10000 to give the amounts the tests compare; for example, Y(15) is
// 150000.
constexpr std::int64_t Y(std::int64_t yen) {
    return yen * 10000;
}

// The id goes into the first byte of accountId and the code is id * 10000. Distinct ids therefore
// give distinct keys and codes.
StKAMOKUSUMINFO Account(BYTE id, int side, std::uint32_t classCode = books::cls::kSellingAdmin,
                        short seq = 50) {
    StKAMOKUSUMINFO r{};
    r.accountId[0] = id;
    r.code = id * 10000;
    r.side = static_cast<BYTE>(side);
    r.classCode = classCode;
    r.seq = seq;
    return r;
}

// A total line (totalLine 1, kind 2) with its amount in position 1 of the debit columns for side 1
// and of the credit columns otherwise. Every such line shares the id 0xEE, so total lines are
// taken through key words and never through account keys.
StKAMOKUSUMINFO Line(std::uint32_t classCode, short seq, int side, std::int64_t yen) {
    StKAMOKUSUMINFO r = Account(0xEE, side, classCode, seq);
    r.totalLine = 1;
    r.kind = 2;
    (side == 1 ? r.debitExcl : r.creditExcl)[1] = Y(yen);
    return r;
}

std::string KeyOf(const StKAMOKUSUMINFO& r) {
    return MakeAccountKey(r.accountId);
}

// calc keeps pointers to this object's assignments and items. A Walk must therefore stay where it
// was built; a copy's calc would still point at the original's lists.
struct Walk {
    AssignmentList assignments;
    ItemList items;
    StDATAINFO data{};
    StFINDINFO window[frame::kMonthWindowSize]{};
    ClCalGeneralCondition calc;

    // An April to March company; `to` the calendar month that closes the window.
    explicit Walk(short to = 3, int interim = 0, short intro = 1, int edition = kEditionQM55) {
        data.periodStart = 20240401;
        data.periodEnd = 20250331;
        data.interimClosing = interim;
        data.introMonth = intro;
        // The window runs from month 4 to `to`. A test that changes data afterwards must call this
        // again, as SixMonthYearTakesBothClosingPeriods does.
        frame::MakeFindInfo(window, &data, 4, to);
        calc.m_pAssignments = &assignments;
        calc.m_pItems = &items;
        calc.m_edition = edition;
    }
    // The returned reference is valid only until the next Item call, since push_back may move the
    // vector.
    ItemRecord& Item(short code, short side) {
        ItemRecord item;
        item.itemCode = code;
        item.side = side;
        items.push_back(item);
        return items.back();
    }
    void Assign(short item, const std::string& key) { assignments.push_back({item, key}); }
    // The calculator is set up first, then fed every record, then given the key words. A
    // frame::Fault thrown by the last two steps makes Take return false and keeps its reason in
    // fault.
    bool Take(const std::vector<StKAMOKUSUMINFO>& records, int taxInclusive = 0,
              const std::vector<StKAMOKUINFO>& master = {}) {
        calc.SetGroupMinimums(master);
        calc.Prepare(taxInclusive, window, &data);
        try {
            for (const StKAMOKUSUMINFO& r : records) calc.TakeRecord(r);
            calc.ApplyKeyWords();
        } catch (const frame::Fault& f) {
            fault = f.reason;
            return false;
        }
        return true;
    }
    std::string fault;  // the reason of the fault the last Take raised
    // Returns -1 when no item has the code, so that a missing item cannot pass for an amount of 0.
    std::int64_t Value(short code, int position = 0) const {
        for (const ItemRecord& item : items) {
            if (item.itemCode == code) return item.values[static_cast<std::size_t>(position)];
        }
        return -1;
    }
};

// The account's own side does not matter. An item of side 1 gets debit minus credit, 1000 + 300 -
// 100 = 1200, and an item of side 2 gets credit minus debit, -1200.
TEST(OverviewAggregation, SidesAndSeveralItems) {
    for (int side : {1, 2}) {
        Walk run;
        run.Item(4, 1);
        run.Item(5, 2);
        StKAMOKUSUMINFO a = Account(1, side);
        a.debitExcl[0] = Y(1000);
        a.debitExcl[2] = Y(300);
        a.creditExcl[5] = Y(100);
        run.Assign(4, KeyOf(a));
        run.Assign(5, KeyOf(a));
        ASSERT_TRUE(run.Take({a}));
        const std::int64_t balance = side == 1 ? Y(1200) : Y(-1200);
        EXPECT_EQ(run.Value(4), side == 1 ? balance : -balance) << side;
        EXPECT_EQ(run.Value(5), side == 2 ? balance : -balance) << side;
    }
}

// With taxInclusive set to 1, the inclusive column gives 110. The sub-account record and the
// unassigned account add nothing in either run.
TEST(OverviewAggregation, TaxColumnsSubAccountsAndUnassigned) {
    Walk run;
    run.Item(4, 1);
    StKAMOKUSUMINFO a = Account(1, 1);
    a.debitExcl[1] = Y(100);
    a.debitIncl[1] = Y(110);
    StKAMOKUSUMINFO sub = a;
    sub.kind = 1;  // a sub-account record never feeds an item
    StKAMOKUSUMINFO other = Account(2, 1);
    other.debitExcl[1] = Y(7);
    run.Assign(4, KeyOf(a));
    ASSERT_TRUE(run.Take({a, sub, other}, 1));
    EXPECT_EQ(run.Value(4), Y(110));
    Walk excl;
    excl.Item(4, 1);
    excl.Assign(4, KeyOf(a));
    ASSERT_TRUE(excl.Take({a, sub, other}, 0));
    EXPECT_EQ(excl.Value(4), Y(100));
}

TEST(OverviewAggregation, InterimClosingCountsAtMonthSix) {
    // Positions 6 and 14 both land on month 6, giving 10 + 5 = 15. Position 7 lies beyond a window
    // that closes in September, so months 7 to 12 stay 0.
    Walk run(9, 1);  // April to September: B = 6 with interim closing
    run.Item(4, 1);
    run.Item(36, 1);
    StKAMOKUSUMINFO a = Account(1, 1);
    a.debitExcl[6] = Y(10);
    a.debitExcl[14] = Y(5);
    a.debitExcl[7] = Y(1000);  // outside the window
    run.Assign(4, KeyOf(a));
    run.Assign(36, KeyOf(a));
    ASSERT_TRUE(run.Take({a}));
    EXPECT_EQ(run.Value(4), Y(15));
    EXPECT_EQ(run.Value(36, 6), Y(15));
    for (int m = 7; m <= 12; ++m) EXPECT_EQ(run.Value(36, m), 0) << m;
}

TEST(OverviewAggregation, YearEndClosingCountsAtTheLastMonth) {
    Walk run(3);
    run.Item(4, 1);
    run.Item(36, 1);
    StKAMOKUSUMINFO a = Account(1, 1);
    a.debitExcl[12] = Y(10);
    a.debitExcl[13] = Y(7);
    run.Assign(4, KeyOf(a));
    run.Assign(36, KeyOf(a));
    ASSERT_TRUE(run.Take({a}));
    EXPECT_EQ(run.Value(4), Y(17));
    EXPECT_EQ(run.Value(36, 12), Y(17));

    Walk early(2);  // the window ends before the fiscal end month: no year-end closing
    early.Item(4, 1);
    early.Assign(4, KeyOf(a));
    ASSERT_TRUE(early.Take({a}));
    // Positions 12 and 13 lie outside a window that closes in February, so the item stays 0.
    EXPECT_EQ(early.Value(4), 0);
}

TEST(OverviewAggregation, SixMonthYearTakesBothClosingPeriods) {
    // April to September with interim closing: the window holds 15 and 18 (four conditions).
    Walk run(9, 1);
    run.data.periodEnd = 20240930;
    frame::MakeFindInfo(run.window, &run.data, 4, 9);
    run.Item(4, 1);
    run.Item(36, 1);
    StKAMOKUSUMINFO a = Account(1, 1);
    a.debitExcl[6] = Y(1);
    a.debitExcl[13] = Y(20);
    a.debitExcl[14] = Y(300);
    run.Assign(4, KeyOf(a));
    run.Assign(36, KeyOf(a));
    ASSERT_TRUE(run.Take({a}));
    EXPECT_EQ(run.Value(4), Y(321));
    EXPECT_EQ(run.Value(36, 6), Y(321));
}

TEST(OverviewAggregation, IntroductionMonthAndOpeningAmounts) {
    // The opening amount at position 0 counts only when the window reaches introduction month 4,
    // and it lands on month 4. With to = 6 only the 1 at position 1 is taken.
    for (short to : {6, 7}) {  // B = 3 and B = 4
        Walk run(to, 0, 4);
        run.Item(4, 1);
        run.Item(36, 1);
        StKAMOKUSUMINFO a = Account(1, 1);
        a.debitExcl[0] = Y(1000);
        a.debitExcl[1] = Y(1);
        run.Assign(4, KeyOf(a));
        run.Assign(36, KeyOf(a));
        ASSERT_TRUE(run.Take({a}));
        const bool counts = to == 7;
        EXPECT_EQ(run.Value(4), counts ? Y(1001) : Y(1)) << to;
        EXPECT_EQ(run.Value(36, 4), counts ? Y(1000) : 0) << to;
        EXPECT_EQ(run.Value(36, 1), Y(1)) << to;
    }
}

// A total line is taken only when its seq is the smallest seq the master holds for its class
// group. Sales at 40 gives 5000, the line at 42 is not taken, and the hidden asset line is not
// taken either.
TEST(OverviewAggregation, RepresentativeOnlyTotalsAndKeyWords) {
    std::vector<StKAMOKUINFO> master(2);
    master[0].classCode = books::cls::kNetSales;
    master[0].seq = 40;
    master[1].classCode = 0x40888100;
    master[1].seq = 41;
    const StKAMOKUSUMINFO sales = Line(books::cls::kNetSales, 40, 2, 5000);
    const StKAMOKUSUMINFO sales2 = Line(books::cls::kNetSales, 42, 2, 7);  // not the representative
    const StKAMOKUSUMINFO assets = Line(books::cls::kAssets, 10, 1, 9000);
    StKAMOKUSUMINFO hiddenAssets = Line(books::cls::kAssets, 11, 1, 1);
    hiddenAssets.hidden = 1;  // not taken

    Walk run;
    run.Item(1, 2);
    run.Item(18, 1).values[0] = 0;
    run.Item(20, 1);
    run.Item(40, 1);
    run.Assign(1, "URIAGEDAKA");
    run.Assign(20, "SISAN");
    run.Assign(40, "SISAN");  // a table key word beyond the annual items is not applied
    ASSERT_TRUE(run.Take({sales, sales2, assets, hiddenAssets}, 0, master));
    EXPECT_EQ(run.Value(1), Y(5000));
    EXPECT_EQ(run.Value(20), Y(9000));
    EXPECT_EQ(run.Value(40), 0);

    // When the smallest sequence of the group belongs to another class, the total stays 0.
    master[1].seq = 1;
    Walk other;
    other.Item(1, 2);
    other.Assign(1, "URIAGEDAKA");
    ASSERT_TRUE(other.Take({sales}, 0, master));
    EXPECT_EQ(other.Value(1), 0);

    // Sequences of 9999 and above still have their representative.
    std::vector<StKAMOKUINFO> high(1);
    high[0].classCode = books::cls::kNetSales;
    high[0].seq = 12000;
    Walk highRun;
    highRun.Item(1, 2);
    highRun.Assign(1, "URIAGEDAKA");
    ASSERT_TRUE(highRun.Take({Line(books::cls::kNetSales, 12000, 2, 3)}, 0, high));
    EXPECT_EQ(highRun.Value(1), Y(3));
}

TEST(OverviewAggregation, DifferencesByPosition) {
    const StKAMOKUSUMINFO assets = Line(books::cls::kAssets, 10, 1, 9000);
    const StKAMOKUSUMINFO debts = Line(books::cls::kLiabilities, 11, 2, 500);
    StKAMOKUSUMINFO cash = Account(1, 1, 0x80888010);
    cash.debitExcl[1] = Y(1000);
    StKAMOKUSUMINFO payable = Account(2, 2, 0x80480010);
    payable.creditExcl[1] = Y(100);

    // Key word SOREIGAI on item 30 gives the asset total minus items 18 and 24, 9000 - 1000 - 1000
    // = 7000. SONOTAFUSAI on item 31 gives 500 - 100 = 400.
    Walk after;  // the difference item after items 18 to 24
    after.Item(18, 1);
    after.Item(24, 1);
    after.Item(26, 2);
    after.Item(30, 1);
    after.Item(31, 2);
    after.Assign(18, KeyOf(cash));
    after.Assign(24, KeyOf(cash));
    after.Assign(26, KeyOf(payable));
    after.Assign(30, "SOREIGAI");
    after.Assign(31, "SONOTAFUSAI");
    ASSERT_TRUE(after.Take({assets, debts, cash, payable}));
    EXPECT_EQ(after.Value(30), Y(7000));
    EXPECT_EQ(after.Value(31), Y(400));

    Walk before;  // placed before items 18 to 24 it gets the total unchanged
    before.Item(2, 1);
    before.Item(18, 1);
    before.Assign(18, KeyOf(cash));
    before.Assign(2, "SOREIGAI");
    ASSERT_TRUE(before.Take({assets, cash}));
    EXPECT_EQ(before.Value(2), Y(9000));
}

// The key word's total of 42 replaces the account's 1000 rather than adding to it.
TEST(OverviewAggregation, KeyWordsReplaceAccountAmounts) {
    StKAMOKUSUMINFO cash = Account(1, 1, 0x80888010);
    cash.debitExcl[1] = Y(1000);
    Walk run;
    run.Item(20, 1);
    run.Assign(20, KeyOf(cash));
    run.Assign(20, "SISAN");
    ASSERT_TRUE(run.Take({cash, Line(books::cls::kAssets, 10, 1, 42)}));
    EXPECT_EQ(run.Value(20), Y(42));
}

// Two amounts of 6e17 add up to 1.2e18. That sum still fits in 64 bits but is past the
// calculator's amount limit, so Take fails.
TEST(OverviewAggregation, SumsBeyondTheAmountLimitFail) {
    Walk run;
    run.Item(4, 1);
    StKAMOKUSUMINFO a = Account(1, 1);
    a.debitExcl[1] = 600000000000000000LL;
    StKAMOKUSUMINFO b = Account(2, 1);
    b.debitExcl[1] = 600000000000000000LL;
    run.Assign(4, KeyOf(a));
    run.Assign(4, KeyOf(b));
    EXPECT_FALSE(run.Take({a, b}));
    EXPECT_NE(run.fault.find("amount range"), std::string::npos) << run.fault;
}

// -1 marks a class that falls in no group, as the asset total's class does.
TEST(OverviewAggregation, ClassGroups) {
    EXPECT_EQ(ClassifyCode(0x80888010), 0);
    EXPECT_EQ(ClassifyCode(0x40848010), 14);
    EXPECT_EQ(ClassifyCode(books::cls::kNonOperatingExpenses), 14);
    EXPECT_EQ(ClassifyCode(books::cls::kSubcontractCost), 20);
    EXPECT_EQ(ClassifyCode(books::cls::kAssets), -1);
}

}  // namespace
}  // namespace overview_statement
