// The general ledger, the lines of a transaction and the saved statement texts, read from
// hand-made books.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "books/BkrCmn.h"
#include "books/BkrLedger.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/comalloc.h"
#include "win/mbcs.h"

namespace {

StFINDINFO Cond(int item, int comparison, int value) {
    StFINDINFO c{};
    c.item = item;
    c.comparison = static_cast<std::int16_t>(comparison);
    c.valueType = 3;
    c.value32 = value;
    return c;
}

// Every month but the interim closing, as the statement links ask for a ledger.
const StFINDINFO kNotInterim = Cond(17, 2, 15);

struct LedgerLine {
    int txn;
    int side;
    long long debitAmount, debitTax, creditAmount, creditTax;
};

}  // namespace

class Ledger : public BooksHome {
protected:
    void SetUp() override {
        BooksHome::SetUp();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        m_data = books::GetSet<ClSetData>();
        ASSERT_NE(m_data, nullptr);
    }

    template <class Rule>
    void Bind(Rule& rule) {
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
        rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    }

    std::vector<LedgerLine> Walk(std::int32_t code, int interim = 0, int first = 20240401,
                                 int last = 20250331) {
        ClRuleMotocho rule;
        Bind(rule);
        StMOTOCHOHYOJIINFO display{};
        display.code = code;
        display.interim = interim;
        display.firstDay = first;
        display.lastDay = last;
        StORDERINFO order{};
        EXPECT_EQ(rule.MoveReady(&kNotInterim, &order, &display, 0), 0);
        long count = -1;
        EXPECT_EQ(rule.GetCount(&kNotInterim, &display, &count, 0), 0);
        std::vector<LedgerLine> lines;
        StMOTOCHOINFO info;
        for (long rc = rule.MoveFirst(&info); rc == 0; rc = rule.MoveNext(&info)) {
            lines.push_back({info.line.txnNo, info.side, info.line.debitAmount, info.line.debitTax,
                             info.line.creditAmount, info.line.creditTax});
        }
        EXPECT_EQ(static_cast<long>(lines.size()), count);
        // A walk at its end stays there, also when asked for a place beyond the last line.
        EXPECT_EQ(rule.MoveNext(&info), BKR_NO_RECORD);
        EXPECT_EQ(rule.SetMovePos(count + 1), BKR_ERR_ARGUMENT);
        EXPECT_EQ(rule.MoveNext(&info), BKR_NO_RECORD);
        EXPECT_EQ(rule.MoveFinish(), 0);
        return lines;
    }

    ClSetData* m_data = nullptr;
};

TEST_F(Ledger, LinesOfAnAccountBySideDateAndMonth) {
    // Cash: received on txn 1 (debited), paid on txn 3 (interim closing) and txn 4 (year end),
    // in date order.
    std::vector<LedgerLine> cash = Walk(1110000);
    ASSERT_EQ(cash.size(), 3u);
    EXPECT_EQ(cash[0].txn, 1);
    EXPECT_EQ(cash[0].side, 2);
    EXPECT_EQ(cash[0].debitAmount, Y(1100));
    EXPECT_EQ(cash[1].txn, 3);
    EXPECT_EQ(cash[2].txn, 4);
    EXPECT_EQ(cash[2].side, 1);

    // The days of the display cut the window.
    EXPECT_EQ(Walk(1110000, 0, 20240401, 20240430).size(), 1u);

    // An account takes its sub-accounts' lines; a sub-account only its own.
    std::vector<LedgerLine> bank = Walk(1120000);
    ASSERT_EQ(bank.size(), 3u);
    EXPECT_EQ(bank[0].txn, 2);
    EXPECT_EQ(bank[0].side, 1);
    EXPECT_EQ(Walk(1120002).size(), 1u);
}

TEST_F(Ledger, InterimClosingEntriesFollowTheSixthMonthOrTheDisplay) {
    ClRuleMotocho rule;
    Bind(rule);
    StMOTOCHOHYOJIINFO display{};
    display.code = 1110000;
    display.firstDay = 20240401;
    display.lastDay = 20250331;
    const StFINDINFO beforeSixth = Cond(17, 5, 6);
    long count = 0;
    for (int interim : {0, 1}) {
        display.interim = interim;
        ASSERT_EQ(rule.MoveReady(&beforeSixth, nullptr, &display, 0), 0);
        ASSERT_EQ(rule.GetCount(&beforeSixth, &display, &count, 0), 0);
        EXPECT_EQ(count, 1 + interim) << interim;
    }
}

TEST_F(Ledger, AmountsCarryTheirTaxAndTaxAccountsReceiveOtherLinesTax) {
    std::vector<LedgerLine> sales = Walk(4010000);
    ASSERT_EQ(sales.size(), 2u);
    EXPECT_EQ(sales[0].creditAmount, Y(1000));
    EXPECT_EQ(sales[0].creditTax, Y(100));

    // The provisional tax received holds the tax of the sale booked to the sales account.
    std::vector<LedgerLine> taxReceived = Walk(2140000);
    ASSERT_EQ(taxReceived.size(), 1u);
    EXPECT_EQ(taxReceived[0].txn, 1);
    EXPECT_EQ(taxReceived[0].side, 1);
    EXPECT_EQ(taxReceived[0].creditTax, Y(100));

    std::vector<LedgerLine> taxPaid = Walk(1190000);
    ASSERT_EQ(taxPaid.size(), 1u);
    EXPECT_EQ(taxPaid[0].txn, 2);
    EXPECT_EQ(taxPaid[0].side, 2);
    EXPECT_EQ(taxPaid[0].debitTax, Y(30));
}

// An amount whose tax would take it beyond 64 bits holds a tax outside the amount: the ledger and
// the journal walk refuse the books by that rule before they reach the line, never wrapping.
TEST_F(Ledger, AmountLessTaxBeyondRangeIsRefused) {
    Exec(R"SQL(
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, debit_tax, debit_tax_class, debit_tax_rate, credit_code, credit_amount) VALUES
  (7, 9, 1, 20240701, 4, 4310000, -9223372036854775807, 2, 21, 10, 1110000, 0);
)SQL");
    constexpr const char* kRule =
        "journal_lines of the row data_no 7, txn_no 9, line_no 1 breaks a rule of the books: a "
        "side's tax is part of its amount";
    ClRuleMotocho ledger;
    Bind(ledger);
    StMOTOCHOHYOJIINFO display{};
    display.code = 4310000;
    display.firstDay = 20240401;
    display.lastDay = 20250331;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ledger.MoveReady(&kNotInterim, nullptr, &display, 0), BKR_ERR_IO);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(kRule), std::string::npos) << said;
    StMOTOCHOINFO info;
    EXPECT_NE(ledger.MoveNext(&info), BKR_OK);

    // A run of its own: the rule is held anew.
    ClBkrConnect::Inst()->Terminate();
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    m_data = books::GetSet<ClSetData>();
    ClRuleShiwake journal;
    Bind(journal);
    const StFINDINFO find = Cond(6, 1, 9);
    testing::internal::CaptureStderr();
    EXPECT_EQ(journal.MoveReady(&find, nullptr, nullptr, 2), BKR_ERR_IO);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(kRule), std::string::npos) << said;
    StSWKTINFO line;
    EXPECT_EQ(journal.MoveNext(&line), BKR_ERR_NO_OBJECT);
}

TEST_F(Ledger, RulesRefuseUnboundUse) {
    ClRuleMotocho unbound;
    StMOTOCHOHYOJIINFO display{};
    display.code = 1110000;
    EXPECT_NE(unbound.MoveReady(&kNotInterim, nullptr, &display, 0), 0);
    long count = 0;
    EXPECT_NE(unbound.GetCount(&kNotInterim, &display, &count, 0), 0);
    StMOTOCHOINFO info;
    EXPECT_NE(unbound.MoveNext(&info), 0);

    ClRuleShiwake journal;
    EXPECT_NE(journal.MoveReady(nullptr, nullptr, nullptr, 2), 0);
}

TEST_F(Ledger, JournalLinesOfOneTransaction) {
    Exec(R"SQL(
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount, compound_code, description) VALUES
  (7, 9, 2, 20240701, 4, 0, 0, 1110000, 300000, 34, 'b'),
  (7, 9, 1, 20240701, 4, 4310000, 1000000, 1120001, 700000, 34, 'a'),
  (7, 9, 3, 20240701, 4, 0, 0, 0, 0, 34, 'c');
)SQL");
    ClRuleShiwake rule;
    Bind(rule);
    const StFINDINFO find = Cond(6, 1, 9);
    ASSERT_EQ(rule.MoveReady(&find, nullptr, nullptr, 2), 0);
    long count = 0;
    ASSERT_EQ(rule.GetSwkCount(&find, nullptr, &count), 0);
    ASSERT_EQ(count, 3);
    StSWKTINFO line;
    ASSERT_EQ(rule.MoveFirst(&line), 0);
    EXPECT_EQ(+line.lineNo, 1);
    EXPECT_EQ(+line.compound, 0x22);
    EXPECT_EQ(+line.debitAmount, 1000000);
    EXPECT_STREQ(line.description, "a");
    ASSERT_EQ(rule.MoveNext(&line), 0);
    EXPECT_EQ(+line.lineNo, 2);
    EXPECT_EQ(+line.creditAmount, 300000);
    ASSERT_EQ(rule.MoveNext(&line), 0);
    EXPECT_EQ(rule.MoveNext(&line), BKR_NO_RECORD);

    // Any other condition list walks the books.
    StFINDINFO months[2] = {Cond(17, 4, 4), Cond(6, 1, 9)};
    months[0].connector = 1;
    ASSERT_EQ(rule.MoveReady(months, nullptr, nullptr, 2), 0);
    ASSERT_EQ(rule.GetSwkCount(months, nullptr, &count), 0);
    EXPECT_EQ(count, 3);
}

TEST_F(Ledger, SavedStatementTexts) {
    ClSaveKessansho saved;
    Bind(saved);
    unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
    long length = -1;
    EXPECT_EQ(saved.GetDataType02(ClSaveKessansho::_DataKind_NoteText, &buffer, &length),
              BKR_NO_RECORD);
    EXPECT_EQ(buffer, nullptr);

    const std::string text = cp932::FromUtf8(reinterpret_cast<const char*>(u8"注記\r\n<ID>1"));
    ASSERT_EQ(saved.SetDataType02(ClSaveKessansho::_DataKind_NoteText,
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<long>(text.size())),
              0);
    ASSERT_EQ(saved.GetDataType02(ClSaveKessansho::_DataKind_NoteText, &buffer, &length), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(length)), text);
    EXPECT_EQ(buffer[length], 0);
    CoTaskMemFree(buffer);

    // Kinds are the three the books keep.
    EXPECT_EQ(
        saved.GetDataType02(static_cast<ClSaveKessansho::_SaveKessanshoDataType02_DataKind>(5),
                            &buffer, &length),
        BKR_ERR_ARGUMENT);

    // Books made before saved statements were kept simply hold none.
    Exec("DROP TABLE saved_statements");
    EXPECT_EQ(saved.GetDataType02(ClSaveKessansho::_DataKind_NoteText, &buffer, &length),
              BKR_NO_RECORD);
}

TEST_F(Ledger, OneSidedLineOfACompoundEntryTakesTheOtherSidesSingleAccount) {
    // Txn 9: salary paid from the bank less withholding, which books only its credit. Txn 10: a
    // receipt less a charge, which books only its debit. Txn 11: two credit accounts, so the
    // debit-only line has no single counter and stays empty.
    Exec(R"SQL(
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount, compound_code) VALUES
  (7, 9, 1, 20240701, 4, 4310000, 10000000, 1120001, 9000000, 18),
  (7, 9, 2, 20240701, 4, 0, 0, 2130000, 1000000, 18),
  (7, 10, 1, 20240702, 4, 1120001, 5000000, 1110000, 6000000, 33),
  (7, 10, 2, 20240702, 4, 4320000, 1000000, 0, 0, 33),
  (7, 11, 1, 20240702, 4, 1120001, 5000000, 1110000, 5000000, 34),
  (7, 11, 2, 20240702, 4, 4320000, 1000000, 2130000, 1000000, 34),
  (7, 11, 3, 20240702, 4, 4320000, 500000, 0, 0, 34);
)SQL");
    auto counters = [&](std::int32_t code) {
        ClRuleMotocho rule;
        Bind(rule);
        StMOTOCHOHYOJIINFO display{};
        display.code = code;
        display.firstDay = 20240701;
        display.lastDay = 20240702;
        EXPECT_EQ(rule.MoveReady(&kNotInterim, nullptr, &display, 0), 0);
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        StMOTOCHOINFO info;
        for (long rc = rule.MoveFirst(&info); rc == 0; rc = rule.MoveNext(&info)) {
            out.emplace_back(+info.line.debitCode, +info.line.creditCode);
        }
        return out;
    };
    using Pair = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(counters(2130000), (std::vector<Pair>{{4310000, 2130000}, {4320000, 2130000}}));
    EXPECT_EQ(counters(4320000),
              (std::vector<Pair>{{4320000, 1110000}, {4320000, 2130000}, {4320000, 0}}));
}

// An entry the product never holds stops the general ledger and the journal's forward walk
// where they meet it, whatever their own pass over the lines found: its lines on one date but at
// two month positions (the last month and the year-end closing, which both hold 31 March), or
// coded 0x11 though two of its lines name a debit account.
class BrokenEntry : public Ledger {
protected:
    void ExpectStopped(const char* lines) {
        // The entry alone, so the lines stand in the order of their entries and a pass over
        // them finds nothing out of place but the entry itself.
        Exec("DELETE FROM journal_lines WHERE data_no = 7");
        Exec(std::string("INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, "
                         "month_pos, debit_code, debit_amount, credit_code, credit_amount, "
                         "compound_code) VALUES ") +
             lines);
        ClRuleMotocho ledger;
        Bind(ledger);
        StMOTOCHOHYOJIINFO display{};
        display.code = 1110000;
        display.firstDay = 20240401;
        display.lastDay = 20250331;
        EXPECT_EQ(ledger.MoveReady(&kNotInterim, nullptr, &display, 0), BKR_ERR_IO);

        ClRuleShiwake journal;
        Bind(journal);
        long rc = journal.MoveReady(nullptr, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
        StSWKTINFO line;
        if (rc == 0) {
            for (rc = journal.MoveFirst(&line); rc == 0; rc = journal.MoveNext(&line)) {
            }
        }
        EXPECT_EQ(rc, BKR_ERR_IO);
    }
};

TEST_F(BrokenEntry, LinesOfOneDateAtTheLastMonthAndTheYearEndClosing) {
    ExpectStopped(
        "(7, 9999, 1, 20250331, 12, 4310000, 1000000, 0, 0, 17), "
        "(7, 9999, 2, 20250331, 18, 0, 0, 1110000, 1000000, 17)");
}

TEST_F(BrokenEntry, TwoDebitLinesUnderTheCodeOfOneOnEachSide) {
    ExpectStopped(
        "(7, 9999, 1, 20240701, 4, 4310000, 600000, 1110000, 1000000, 17), "
        "(7, 9999, 2, 20240701, 4, 4320000, 400000, 0, 0, 17)");
}
