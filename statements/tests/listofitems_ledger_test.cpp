#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listofitems_fixture.h"
#include "win/mbcs.h"

namespace listofitems_test {
namespace {

// Compound entries and a counter account the ledger leaves out, on top of the common books.
constexpr const char8_t* kCompound =
    u8R"SQL(
INSERT INTO accounts(data_no, code, seq, formal_name, kind, side, class_code) VALUES
  (1, 9990000, 11, '振替', 0, 1, 0x08000000);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount, compound_code, description) VALUES
  (1, 7, 1, 20241010, 7, 1110000, 2000000, 4010000, 2000000, 34, '一'),
  (1, 7, 2, 20241010, 7, 1110000, 500000, 4010000, 500000, 34, '二'),
  (1, 8, 1, 20241015, 7, 1110000, 3000000, 4010000, 1000000, 18, '三'),
  (1, 8, 2, 20241015, 7, 0, 0, 4010000, 2000000, 18, '三'),
  (1, 9, 1, 20241020, 7, 1110000, 3000000, 0, 0, 34, '四'),
  (1, 9, 2, 20241020, 7, 4310000, 1000000, 1110000, 1000000, 34, '四'),
  (1, 9, 3, 20241020, 7, 0, 0, 4010000, 3000000, 34, '四'),
  (1, 10, 1, 20241101, 8, 4310000, 900000, 1110000, 600000, 18, '五'),
  (1, 10, 2, 20241101, 8, 0, 0, 1120001, 300000, 18, '五'),
  (1, 11, 1, 20241105, 8, 1110000, 100000, 9990000, 100000, 17, '振替');
)SQL";

struct Line {
    long code;
    const char* date;
    const char* counter;
    long long amount, balance;
};

class Ledger : public CollectorBooks {
protected:
    std::vector<const statements::StMOTOCHOLINE*> Of(long code) const {
        std::vector<const statements::StMOTOCHOLINE*> lines;
        for (const auto& l : m_ledger) {
            if (l.code == code) lines.push_back(&l);
        }
        return lines;
    }

    void ExpectLedger(long code, std::initializer_list<Line> table) {
        std::vector<const statements::StMOTOCHOLINE*> lines = Of(code);
        ASSERT_EQ(lines.size(), table.size()) << code;
        std::size_t i = 0;
        for (const Line& e : table) {
            const statements::StMOTOCHOLINE& l = *lines[i++];
            EXPECT_EQ(l.date, e.date) << code << " line " << i;
            EXPECT_EQ(l.counterName, e.counter) << code << " line " << i;
            EXPECT_EQ(l.amount, Y(e.amount)) << code << " line " << i;
            EXPECT_EQ(l.balance, Y(e.balance)) << code << " line " << i;
        }
    }
};

TEST_F(Ledger, RunningBalancesCountersAndSundries) {
    Exec(kCompound);
    Connect("ichi");
    Window(4, 3);
    ASSERT_EQ(Collect(0, 1), 1);
    // Transaction 7 balances line by line: both lines name the sales account. Transaction 8 has
    // one debit line and several credit lines, so cash (debited) sees sundries; transaction 9's
    // first line does not balance, and its second balances but follows an unbalanced line;
    // transaction 10 has several credit lines, so cash (credited) names its debit account. The
    // memo account of transaction 11 has no ledger of its own, but cash's ledger shows the line.
    ExpectLedger(1110000, {{1110000, "令和6年4月5日", "売上", 1100, 2100},
                           {1110000, "令和6年5月10日", "消耗品費", -330, 1770},
                           {1110000, "令和6年6月15日", "普通預金", -200, 1570},
                           {1110000, "令和6年7月20日", "売上", 500, 2070},
                           {1110000, "令和6年9月30日", "消耗品費", -40, 2030},
                           {1110000, "令和6年10月10日", "売上", 200, 2230},
                           {1110000, "令和6年10月10日", "売上", 50, 2280},
                           {1110000, "令和6年10月15日", "諸口", 300, 2580},
                           {1110000, "令和6年10月20日", "諸口", 300, 2880},
                           {1110000, "令和6年10月20日", "諸口", -100, 2780},
                           {1110000, "令和6年11月1日", "消耗品費", -60, 2720},
                           {1110000, "令和6年11月5日", "振替", 10, 2730},
                           {1110000, "令和7年3月31日", "消耗品費", -60, 2670}});
    EXPECT_EQ(Item(1110000)->closing, Y(2670));
    // Supplies (debited) see several credit lines on transaction 10: sundries. The ledger's
    // amounts leave the tax out under tax-exclusive bookkeeping.
    ExpectLedger(4310000, {{4310000, "令和6年5月10日", "現金", 300, 300},
                           {4310000, "令和6年9月30日", "現金", 40, 340},
                           {4310000, "令和6年10月20日", "諸口", 100, 440},
                           {4310000, "令和6年11月1日", "諸口", 90, 530},
                           {4310000, "令和7年3月31日", "現金", 60, 590}});
    // The tax account takes only the tax of a line booked to another account.
    ExpectLedger(1190000, {{1190000, "令和6年5月10日", "現金", 30, 30}});

    // Sub-accounts: the bank's own sub-account and the counter's.
    std::vector<const statements::StMOTOCHOLINE*> bank = Of(1120000);
    ASSERT_EQ(bank.size(), 2u);
    EXPECT_EQ(bank[0]->subName, "Ａ銀行");
    EXPECT_EQ(bank[0]->counterName, "現金");
    EXPECT_EQ(bank[0]->counterSubName, "");
    EXPECT_EQ(bank[0]->description, "預入");
    EXPECT_EQ(bank[0]->number, 6);
    const statements::StMOTOCHOLINE* cashToBank = Of(1110000)[2];
    EXPECT_EQ(cashToBank->counterSubName, "Ａ銀行");
    EXPECT_EQ(Of(1110000)[7]->counterSubName, "");

    // Lines of the hierarchy and accounts without postings get no ledger; their items stay.
    EXPECT_TRUE(Of(7910000).empty());
    EXPECT_TRUE(Of(3020000).empty());
    EXPECT_NE(Item(3020000), nullptr);
    EXPECT_TRUE(Of(9990000).empty());
}

// Lines whose other side is a memo account, tax booked to a provisional account itself (paid at
// customs, and received tax taken back), a taxed expense credited, and compound entries through
// the sundry side.
constexpr const char8_t* kEveryKindOfLine =
    u8R"SQL(
INSERT INTO accounts(data_no, code, seq, formal_name, kind, side, class_code) VALUES
  (1, 9980000, 24, '備忘', 0, 1, 0x08000080),
  (1, 9990000, 25, '振替', 0, 1, 0x08000000),
  (1, 9900000, 26, '諸口', 0, 1, 0x10000080);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, debit_tax, debit_tax_class, debit_tax_rate, credit_code, credit_amount,
    credit_tax, credit_tax_class, credit_tax_rate, compound_code, description) VALUES
  (1, 20, 1, 20240801, 5, 1110000, 70000, 0, 0, 0, 9990000, 70000, 0, 0, 0, 17, '振替入'),
  (1, 21, 1, 20240802, 5, 9980000, 30000, 0, 0, 0, 4010000, 30000, 0, 0, 0, 17, '備忘売上'),
  (1, 22, 1, 20240803, 5, 1190000, 50000, 50000, 21, 10, 1110000, 50000, 0, 0, 0, 17, '輸入'),
  (1, 23, 1, 20240804, 5, 2140000, 20000, 0, 0, 0, 1120001, 20000, 0, 0, 0, 17, '戻し'),
  (1, 24, 1, 20240805, 5, 1110000, 110000, 0, 0, 0, 4310000, 110000, 10000, 21, 10, 17, '返品'),
  (1, 25, 1, 20240806, 5, 4310000, 220000, 20000, 21, 10, 0, 0, 0, 0, 0, 18, '諸口'),
  (1, 25, 2, 20240806, 5, 0, 0, 0, 0, 0, 1110000, 120000, 0, 0, 0, 18, '諸口'),
  (1, 25, 3, 20240806, 5, 0, 0, 0, 0, 0, 9900000, 100000, 0, 0, 0, 18, '諸口'),
  (1, 26, 1, 20240807, 5, 9900000, 100000, 0, 0, 0, 1120001, 100000, 0, 0, 0, 17, '精算');
)SQL";

TEST_F(Ledger, EveryAccountsLinesRunFromItsOpeningToItsClosing) {
    Exec(kEveryKindOfLine);
    Connect("ichi");
    for (const int taxInclusive : {0, 1}) {
        for (const auto& [from, to] : {std::pair{4, 3}, std::pair{8, 8}}) {
            m_items.clear();
            m_ledger.clear();
            Window(static_cast<short>(from), static_cast<short>(to));
            ASSERT_EQ(Collect(taxInclusive, 1), 1) << m_fault;
            for (const statements::StKESSANITEM& item : m_items) {
                // Memo accounts stand in no statement and keep no ledger of their own.
                if (item.kind != 0 || (item.classCode & 0xF8000000u) == 0x08000000u) continue;
                long long running = item.opening;
                for (const statements::StMOTOCHOLINE* line : Of(item.code)) {
                    running += line->amount;
                    EXPECT_EQ(line->balance, running) << item.code << " " << line->number;
                }
                EXPECT_EQ(running, item.closing)
                    << "account " << item.code << ", tax-inclusive " << taxInclusive << ", months "
                    << from << " to " << to;
            }
        }
    }
    // The tax paid at customs is the provisional account's own line, whole.
    Window(8, 8);
    m_items.clear();
    m_ledger.clear();
    ASSERT_EQ(Collect(0, 1), 1);
    ExpectLedger(1190000, {{1190000, "令和6年8月3日", "現金", 5, 35},
                           {1190000, "令和6年8月6日", "諸口", 2, 37}});
    ExpectLedger(2140000, {{2140000, "令和6年8月4日", "普通預金", -2, 98},
                           {2140000, "令和6年8月5日", "現金", 1, 99}});
}

TEST_F(Ledger, TaxInclusiveLedgerKeepsTaxAccountsToTheirOwnLines) {
    Connect("ichi");
    Window(4, 3);
    ASSERT_EQ(Collect(1, 1), 1);
    ExpectLedger(4010000, {{4010000, "令和6年4月5日", "現金", 1100, 1100},
                           {4010000, "令和6年7月20日", "現金", 500, 1600}});
    EXPECT_TRUE(Of(1190000).empty());
    EXPECT_TRUE(Of(2140000).empty());
}

TEST_F(Ledger, MidYearLedgerOpensWithTheAmountBroughtIntoTheWindow) {
    Connect("ichi");
    Window(7, 9);
    ASSERT_EQ(Collect(0, 1), 1);
    ExpectLedger(1110000, {{1110000, "令和6年7月20日", "売上", 500, 2070},
                           {1110000, "令和6年9月30日", "消耗品費", -40, 2030}});
    EXPECT_EQ(Item(1110000)->closing, Y(2030));
}

TEST_F(Ledger, NamesAndDescriptionsAreCutOnCharacterBoundaries) {
    // 31 bytes of kanji would split the sixteenth character at 30 bytes: the cut takes 15.
    Exec(
        u8"UPDATE accounts SET formal_name = 'あいうえおかきくけこさしすせそた' WHERE code = "
        u8"4010000;"
        u8"UPDATE journal_lines SET description = 'a' || "
        u8"'一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一' WHERE txn_no = 1");
    Connect("ichi");
    Window(4, 3);
    ASSERT_EQ(Collect(0, 1), 1);
    const statements::StMOTOCHOLINE& first = *Of(1110000)[0];
    EXPECT_EQ(first.counterName, "あいうえおかきくけこさしすせそ");
    EXPECT_EQ(first.description.size(), 59u);
    EXPECT_EQ(Item(4010000)->name.size(), 30u);
}

}  // namespace
}  // namespace listofitems_test
