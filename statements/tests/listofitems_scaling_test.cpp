// The ledger detail of one large compound entry and the splitting of a long notes text do work in
// proportion to their size, counted in the steps SQLite takes and in the characters the CP932
// searches step over: twice the size takes about twice the work, not four times. Their timings
// are in bench/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "link_test/SqlSteps.h"
#include "listofitems_fixture.h"
#include "statements/ListofItems.h"
#include "win/mbcs.h"

namespace listofitems_test {
namespace {

class Scaling : public CollectorBooks {
protected:
    // One compound entry of `lines` balanced lines, cash against sales.
    void BookEntry(int lines) {
        Exec("DELETE FROM journal_lines WHERE txn_no = 50");
        std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(lines) +
            ") INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, "
            "debit_code, debit_amount, credit_code, credit_amount, compound_code, description) "
            "SELECT 1, 50, i, 20241010, 7, 1110000, 10000, 4010000, 10000, 34, 'x' FROM n";
        Exec(sql.c_str());
    }

    // The SQLite steps the ledger detail of the books takes, from opening the books to closing
    // them; checks every line of the entry.
    std::uint64_t LedgerSteps(int lines) {
        BookEntry(lines);
        link_test::SqlSteps steps;
        Connect("ichi");
        Window(4, 3);
        m_ledger.clear();
        m_items.clear();
        EXPECT_EQ(Collect(0, 1), 1);
        long inEntry = std::count_if(m_ledger.begin(), m_ledger.end(), [](const auto& l) {
            return l.code == 1110000 && l.description == "x";
        });
        EXPECT_EQ(inEntry, lines);
        // Every line of the entry balances the lines before it: each names its counter account.
        long named = std::count_if(m_ledger.begin(), m_ledger.end(), [](const auto& l) {
            return l.code == 1110000 && l.description == "x" && l.counterName == "売上";
        });
        EXPECT_EQ(named, lines);
        ClBkrConnect::Inst()->Terminate();
        return steps.Taken();
    }
};

TEST_F(Scaling, LedgerDetailOfALargeCompoundEntryIsLinear) {
    const std::uint64_t half = LedgerSteps(2000);
    const std::uint64_t whole = LedgerSteps(4000);
    // Reading the entry again for each of its lines would take four times the steps.
    EXPECT_GT(half, 2000u);
    EXPECT_LT(whole, 3 * half) << "2,000 lines " << half << " steps, 4,000 lines " << whole;
}

TEST(NotesScaling, SplittingALongNotesTextIsLinear) {
    const std::string line = "重要な会計方針&amp;注記の本文です。ソ表";
    auto text = [&](std::size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += line + "\r\n";
        return CString(out);
    };
    // Four times the text takes about four times the steps, sixteen if the split were quadratic.
    statements::NoteLines lines;
    auto steps = [&](const CString& notes) {
        const std::uint64_t before = cp932::StepsTaken();
        statements::SplitNoteLines(notes, lines);
        return cp932::StepsTaken() - before;
    };
    const std::uint64_t quarterSteps = steps(text(256 * 1024));
    const std::uint64_t wholeSteps = steps(text(1024 * 1024));
    ASSERT_FALSE(lines.empty());
    const std::string expected = "重要な会計方針&注記の本文です。ソ表";
    EXPECT_EQ(lines.front().str(), expected);
    EXPECT_EQ(lines.back().str(), expected);
    EXPECT_GT(quarterSteps, 256u * 1024 / 2);
    EXPECT_LT(wholeSteps, 8 * quarterSteps)
        << "256 KB " << quarterSteps << " steps, 1 MB " << wholeSteps;
}

}  // namespace
}  // namespace listofitems_test
