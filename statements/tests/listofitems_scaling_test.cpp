// The ledger detail of one large compound entry and the splitting of a long notes text take time
// in proportion to their size: twice the size takes about twice the time, not four times.
#include <gtest/gtest.h>

#include <time.h>
#include <algorithm>

#include <string>

#include "listofitems_fixture.h"
#include "statements/ListofItems.h"
#include "win/mbcs.h"

namespace listofitems_test {
namespace {

template <typename F>
double Seconds(F work) {
    // Processor time of this process, the least of three runs: a busy machine does not decide.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // <chrono> cannot be read under the CP932 execution character set: the C clock instead.
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        best = std::min(best, static_cast<double>(end.tv_sec - start.tv_sec) +
                                  static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return best;
}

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

    // Seconds the ledger detail of the books takes; checks every line of the entry.
    double LedgerSeconds(int lines) {
        BookEntry(lines);
        Connect("ichi");
        Window(4, 3);
        double took = Seconds([&] {
            m_ledger.clear();
            m_items.clear();
            EXPECT_EQ(Collect(0, 1), 1);
        });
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
        return took;
    }
};

TEST_F(Scaling, LedgerDetailOfALargeCompoundEntryIsLinear) {
    const double half = LedgerSeconds(2000);
    const double whole = LedgerSeconds(4000);
    EXPECT_LT(whole, 3 * half + 0.05) << "2,000 lines " << half << " s, 4,000 lines " << whole;
}

TEST(NotesScaling, SplittingALongNotesTextIsLinear) {
    const std::string line = "重要な会計方針&amp;注記の本文です。ソ表";
    auto text = [&](std::size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += line + "\r\n";
        return CString(out);
    };
    // Four times the text takes about four times as long, sixteen if the split were quadratic.
    // The two sizes are timed in turns, the least of each counting, so a busy moment of the
    // machine weighs on both alike.
    const CString quarter = text(256 * 1024);
    const CString whole = text(1024 * 1024);
    statements::NoteLines lines;
    double quarterSeconds = 1e9;
    double wholeSeconds = 1e9;
    for (int round = 0; round < 3; ++round) {
        quarterSeconds =
            std::min(quarterSeconds, Seconds([&] { statements::SplitNoteLines(quarter, lines); }));
        wholeSeconds =
            std::min(wholeSeconds, Seconds([&] { statements::SplitNoteLines(whole, lines); }));
    }
    ASSERT_FALSE(lines.empty());
    const std::string expected = "重要な会計方針&注記の本文です。ソ表";
    EXPECT_EQ(lines.front().str(), expected);
    EXPECT_EQ(lines.back().str(), expected);
    EXPECT_LT(wholeSeconds, 8 * quarterSeconds + 0.05)
        << "256 KB " << quarterSeconds << " s, 1 MB " << wholeSeconds;
}

}  // namespace
}  // namespace listofitems_test
