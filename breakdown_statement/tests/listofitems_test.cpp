// The balance collector: the balance of one record for every kind of window (brought forward,
// sides, tax blocks, the interim and the year-end closing, the amount limit), the filters on
// delivered records including a code the account master does not hold, and one walk over small
// books.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "books/home.h"
#include "breakdown_statement/ListofItems.h"
#include "frame/figures/Amounts.h"
#include "frame/figures/FiscalMonths.h"
#include "link_test/AppSupport.h"
#include "link_test/TestBooks.h"

namespace {

using namespace link_test;
using breakdown_statement::ClaListofItems;
using breakdown_statement::ItemList;

// Scales whole yen into the unit the totals and balances hold, ten thousand to the yen: Y(100) is
// 1000000, the cash brought forward in kBooks below.
constexpr long long Y(long long yen) {
    return yen * 10000;
}

// Builds a data set that fills only the period and the interim-closing flag; every other field
// stays zero from the value initialisation.
StDATAINFO Period(long start, long end, int interim) {
    StDATAINFO data{};
    data.periodStart = static_cast<std::int32_t>(start);
    data.periodEnd = static_cast<std::int32_t>(end);
    data.interimClosing = interim;
    return data;
}

// Slot i of the tax-exclusive debit block holds 1 yen << i, of the credit block nothing, so a
// balance names the slots it took; the tax-inclusive blocks hold ten times as much.
StKAMOKUSUMINFO Slots(BYTE side) {
    StKAMOKUSUMINFO total;
    std::memset(&total, 0, sizeof total);
    total.side = side;
    // Slot i holds 2^i yen, so a window's sum is a binary number whose set bits are its slots:
    // slots 0 to 6 and 14 give 127 + 16384 = 16511 yen.
    for (int i = 0; i < 15; ++i) {
        total.debitExcl[i] = Y(1LL << i);
        total.debitIncl[i] = Y(10LL << i);
    }
    return total;
}

// Adds the tax-exclusive debit amounts that Slots puts in the named slots: SlotSum({0, 1, 14}) is
// Y(1 + 2 + 16384).
long long SlotSum(std::initializer_list<int> slots) {
    long long sum = 0;
    for (int slot : slots) sum += Y(1LL << slot);
    return sum;
}

// The cases assert this layout: slot 0 is the brought-forward balance and the year's months follow
// from slot 1. Slot 13 is the year-end closing and slot 14 the interim closing. A closing counts
// only when the window reaches its month and, for the interim one, when the data set has it.
TEST(BalanceOf, TakesTheSlotsOfTheWindow) {
    const StDATAINFO aprilToMarch = Period(20240401, 20250331, 1);
    const StDATAINFO noInterim = Period(20240401, 20250331, 0);
    const StDATAINFO sixMonths = Period(20240401, 20240930, 1);
    const StDATAINFO calendar = Period(20240101, 20241231, 0);
    struct Case {
        const char* what;
        const StDATAINFO* data;
        short to;
        long long balance;
    };
    const Case cases[] = {
        {"to September: months 1 to 6 and the interim closing", &aprilToMarch, 9,
         SlotSum({0, 1, 2, 3, 4, 5, 6, 14})},
        {"to August: no interim closing", &aprilToMarch, 8, SlotSum({0, 1, 2, 3, 4, 5})},
        {"to September without interim closing", &noInterim, 9, SlotSum({0, 1, 2, 3, 4, 5, 6})},
        {"to March: the whole year and the year-end closing", &aprilToMarch, 3,
         SlotSum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},
        {"to February: no year-end closing", &aprilToMarch, 2,
         SlotSum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"a six-month year with interim closing: both closings", &sixMonths, 9,
         SlotSum({0, 1, 2, 3, 4, 5, 6, 13, 14})},
        {"calendar year to June", &calendar, 6, SlotSum({0, 1, 2, 3, 4, 5, 6})},
    };
    for (const Case& c : cases) {
        // Only the first month of the period is asked for; the window then runs from that month to
        // the case's to-month.
        short first = 0;
        frame::GetPeriodMonths(*c.data, &first, nullptr);
        StFINDINFO window[frame::kMonthWindowSize] = {};
        frame::MakeFindInfo(window, c.data, first, c.to);
        long long balance = 0;
        // The same record is read three ways: tax excluded, then tax included (where the blocks
        // are ten times larger), then on the credit side, where debit-only amounts make the
        // balance negative.
        ASSERT_TRUE(ClaListofItems::BalanceOf(Slots(1), 0, window, *c.data, &balance)) << c.what;
        EXPECT_EQ(balance, c.balance) << c.what;
        ASSERT_TRUE(ClaListofItems::BalanceOf(Slots(1), 1, window, *c.data, &balance)) << c.what;
        EXPECT_EQ(balance, 10 * c.balance) << c.what << " (tax included)";
        ASSERT_TRUE(ClaListofItems::BalanceOf(Slots(2), 0, window, *c.data, &balance)) << c.what;
        EXPECT_EQ(balance, -c.balance) << c.what << " (credit side)";
    }
}

TEST(BalanceOf, SidesBroughtForwardAndTheAmountLimit) {
    const StDATAINFO data = Period(20240401, 20250331, 0);
    StFINDINFO window[frame::kMonthWindowSize] = {};
    // April to June of a year without interim closing. Slot 0 brings forward 100, May adds 500 and
    // June's credit takes 200, so the debit side gives 400; July's 999 in slot 4 lies past the
    // window.
    frame::MakeFindInfo(window, &data, 4, 6);
    StKAMOKUSUMINFO total;
    std::memset(&total, 0, sizeof total);
    total.debitExcl[0] = Y(100);
    total.debitExcl[2] = Y(500);
    total.creditExcl[3] = Y(200);
    total.debitExcl[4] = Y(999);  // after the window
    long long balance = 0;
    total.side = 1;
    ASSERT_TRUE(ClaListofItems::BalanceOf(total, 0, window, data, &balance));
    EXPECT_EQ(balance, Y(400));
    // On the credit side the same slots give credits less debits, the debit side's balance with
    // its sign turned.
    total.side = 2;
    ASSERT_TRUE(ClaListofItems::BalanceOf(total, 0, window, data, &balance));
    EXPECT_EQ(balance, Y(-400));

    // The opening balance plus the debits may not reach 10^14 yen; just below passes.
    total.side = 1;
    total.debitExcl[0] = frame::kAmountLimit / 2;
    total.debitExcl[2] = frame::kAmountLimit / 2 - 1;
    total.creditExcl[3] = 0;
    ASSERT_TRUE(ClaListofItems::BalanceOf(total, 0, window, data, &balance));
    EXPECT_EQ(balance, frame::kAmountLimit - 1);
    // Raising May to half the limit makes the sum reach the limit exactly, which is refused.
    total.debitExcl[2] = frame::kAmountLimit / 2;
    EXPECT_FALSE(ClaListofItems::BalanceOf(total, 0, window, data, &balance));
    // The limit holds on the credit side too, where the same sum would give minus the limit.
    total.side = 2;
    EXPECT_FALSE(ClaListofItems::BalanceOf(total, 0, window, data, &balance));
}

// Data set 1, April to March with interim closing; the master holds accounts, sub-accounts and
// the lines above them. The hidden sub-account is one the books do not use: nothing names it.
constexpr const char8_t* kBooks =
    u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, interim_closing)
  VALUES (1, x'01000000000000000000000000000000', '株式会社一', 20240401, 20250331, 1);
INSERT INTO users VALUES ('ichi', '', 1, 1);
INSERT INTO accounts(data_no, code, seq, formal_name, name, kind, side, class_code, hidden) VALUES
  (1, 900000, 1, '資産の部', '資産の部', 2, 1, 0x80800000, 0),
  (1, 1000000, 2, '流動資産', '流動資産', 2, 1, 2156396544, 0),
  (1, 1110000, 3, '現金', '現金', 0, 1, 2156429328, 0),
  (1, 1120000, 4, '普通預金', '普通預金', 0, 1, 2156429344, 0),
  (1, 1120001, 5, 'Ａ銀行', 'Ａ銀行', 1, 1, 0, 0),
  (1, 1120002, 6, 'Ｂ銀行', 'Ｂ銀行', 1, 1, 0, 1),
  (1, 3000000, 7, '純資産の部', '純資産の部', 2, 2, 0x80200000, 0),
  (1, 3010000, 8, '資本金', '資本金', 0, 2, 0x80288000, 0),
  (1, 3900000, 9, '負債・純資産合計', '負債・純資産合計', 2, 2, 0x80100000, 0),
  (1, 4000000, 10, '売上高', '売上高', 2, 2, 0x40888000, 0),
  (1, 4010000, 11, '売上高', '売上', 0, 2, 1082687744, 0),
  (1, 4200000, 12, '売上総利益', '売上総利益', 2, 2, 0x40880008, 0),
  (1, 4900000, 13, '営業利益', '営業利益', 2, 2, 0x40880000, 0),
  (1, 5900000, 14, '経常利益', '経常利益', 2, 2, 0x40800000, 0),
  (1, 6900000, 15, '税引前当期純利益', '税引前当期純利益', 2, 2, 0x40200080, 0),
  (1, 7900000, 16, '当期純利益', '当期純利益', 2, 2, 0x40200040, 0),
  (1, 7920000, 17, '当期未処分利益', '当期未処分利益', 2, 2, 0x40200010, 0);
INSERT INTO opening_balances(data_no, code, debit_amount, credit_amount) VALUES
  (1, 1110000, 1000000, 0), (1, 1120001, 2000000, 0), (1, 3010000, 0, 3000000);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount) VALUES
  (1, 1, 1, 20240405, 1, 1110000, 500000, 4010000, 500000),
  (1, 2, 1, 20240510, 2, 1120001, 30000, 1110000, 30000),
  (1, 3, 1, 20250331, 18, 1120001, 70000, 4010000, 70000);
)SQL";

// Test books for their one user, filled with kBooks and connected to data set 1 before each test.
class CollectorBooks : public link_test::TestBooks {
protected:
    CollectorBooks() : TestBooks("ichi") {}

    void SetUp() override {
        TestBooks::SetUp();
        if (HasFatalFailure()) return;
        Exec(kBooks);
        if (HasFatalFailure()) return;
        m_data = Connect();
        ASSERT_FALSE(HasFailure());
        // The window spans the whole year, April to March, with both closings, since the data set
        // has an interim closing.
        frame::MakeFindInfo(m_window, &m_data, 4, 3);
        // m_items is declared before m_collector, so it is destroyed after the collector that
        // appends to it.
        m_collector.SetItemList(&m_items);
    }

    StDATAINFO m_data{};
    StFINDINFO m_window[frame::kMonthWindowSize]{};
    ItemList m_items;
    ClaListofItems m_collector;
};

// Each record is built by hand, so AddRecord's own filters are seen apart from any walk; kept is
// both its answer and the growth of the list.
TEST_F(CollectorBooks, FiltersOnDeliveredRecords) {
    struct Case {
        const char* what;
        long code;
        BYTE hidden, totalLine;
        std::uint32_t classCode;
        int kept;
    };
    const Case cases[] = {
        {"an account", 1110000, 0, 0, 0x80888010, 1},
        {"a sub-account", 1120001, 0, 0, 0x80888020, 1},
        {"an account the books do not use", 1110000, 1, 0, 0x80888010, 0},
        {"a group or total line", 1000000, 0, 1, books::cls::kCurrentAssets, 0},
        {"a line without the line byte: the master kind drops it", 1000000, 0, 0,
         books::cls::kCurrentAssets, 0},
        {"a special account", 1110000, 0, 0, 0x10000000, 0},
        {"an account kept out of the totals", 1110000, 0, 0, 0x08000000, 0},
        {"a code the master does not hold", 1130000, 0, 0, 0x80888010, 0},
        {"a P&L account", 4010000, 0, 0, 0x40888100, 1},
    };
    for (const Case& c : cases) {
        StKAMOKUSUMINFO total;
        std::memset(&total, 0, sizeof total);
        total.code = static_cast<std::int32_t>(c.code);
        total.hidden = c.hidden;
        total.totalLine = c.totalLine;
        total.classCode = c.classCode;
        total.side = 1;
        // Fifteen single-byte characters plus one two-byte CP932 character make 17 bytes, and the
        // two-byte character straddles the sixteenth byte.
        std::strcpy(total.name, "ABCDEFGHIJKLMNO");
        std::strcat(total.name, Cp(u8"あ").c_str());
        const std::size_t before = m_items.size();
        EXPECT_EQ(m_collector.AddRecord(total, 0, m_window, m_data), c.kept) << c.what;
        EXPECT_EQ(m_items.size(), before + c.kept) << c.what;
    }
    ASSERT_FALSE(m_items.empty());
    // The name is cut before the double-byte character that would not fit in 16 bytes.
    EXPECT_STREQ(m_items[0]->name, "ABCDEFGHIJKLMNO");
    // GetKamokuKind answers the kind column of kBooks: 1 for the sub-account Ａ銀行 and 2 for the
    // current-assets line. It answers -1 for a code the master does not hold.
    EXPECT_EQ(ClaListofItems::GetKamokuKind(1120001), 1);
    EXPECT_EQ(ClaListofItems::GetKamokuKind(1000000), 2);
    EXPECT_EQ(ClaListofItems::GetKamokuKind(1130000), -1);
}

// The hidden flag would drop this record, yet a brought-forward amount of exactly the limit still
// throws AmountOverflow naming the code, and the list stays empty.
TEST_F(CollectorBooks, TheLimitHoldsAlsoForRecordsThatAreDropped) {
    StKAMOKUSUMINFO total;
    std::memset(&total, 0, sizeof total);
    total.code = 1110000;
    total.hidden = 1;
    total.side = 1;
    total.debitExcl[0] = frame::kAmountLimit;
    try {
        m_collector.AddRecord(total, 0, m_window, m_data);
        ADD_FAILURE() << "no overflow";
    } catch (const frame::AmountOverflow& overflow) {
        EXPECT_STREQ(overflow.what(), "the balance of account 1110000 reaches the amount limit");
    }
    EXPECT_TRUE(m_items.empty());
}

TEST_F(CollectorBooks, WalksTheBooksInOrder) {
    // Walks the account totals of the connected data set, tax excluded, over the whole-year
    // window.
    ASSERT_NO_THROW(m_collector.SumKamoku(0, m_window, &m_data));
    std::vector<std::pair<long, long long>> got;
    for (const auto& item : m_items) got.emplace_back(item->code, item->balance);
    // The hidden sub-account is left out; the account's own and total records stay, each with
    // its sub-account's 210.
    const std::vector<std::pair<long, long long>> expected = {
        {1110000, Y(100 + 50 - 3)}, {1120000, Y(200 + 3 + 7)}, {1120001, Y(200 + 3 + 7)},
        {1120000, Y(200 + 3 + 7)},  {3010000, Y(300)},         {4010000, Y(50 + 7)},
    };
    // Traced from kBooks: cash is 100 brought forward + 50 from the April sale - 3 paid into Ａ銀行 =
    // 147. Ａ銀行 is 200 + 3 + 7 from the last day's sale = 210. Sales are 50 + 7 = 57 and capital is
    // 300, both credit-side accounts shown positive.
    EXPECT_EQ(got, expected);
    // The first 1120000 record is the account's own, and it carries the flag that sub-accounts
    // follow.
    EXPECT_EQ(m_items[1]->hasSub, 1);
    // The item takes the master's short name 売上, not the formal name 売上高.
    EXPECT_STREQ(m_items[5]->name, Cp(u8"売上").c_str());
}

}  // namespace
