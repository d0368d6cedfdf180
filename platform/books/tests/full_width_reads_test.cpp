// Every key and value of the journal read at its full type and width: a key that is not a
// number, a value out of its column's range and a number too wide for the record fail the reads
// that take them; numbers past 32 bits walk as any other; a busy statement is no absence.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "books/BkrEnvMgr.h"
#include "books/BkrLedger.h"
#include "books/BkrLink.h"
#include "books/BkrTax.h"
#include "books_fixture.h"

namespace {

StFINDINFO DebitClassIs(int taxClass) {
    StFINDINFO c{};
    c.item = 3;
    c.side = 1;
    c.comparison = 1;
    c.valueType = 3;
    c.value32 = taxClass;
    return c;
}

class FullWidthReads : public BooksHome {
protected:
    void Open() { OpenSelected(); }
    // The answer of the return sums over the whole data set, the rates into `rates`.
    long SumTax(StTAXREPORTRATEINFO (&rates)[15]) {
        ClRuleShohizeiShinkoku tax;
        Bind(tax);
        StTAXREPORTBUSINESSTYPEINFO types[30] = {};
        return tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
    }
    // The last answer of a walk of `cursor` under `conditions`, the transactions it handed out
    // into `walked`.
    long Walk(int cursor, const StFINDINFO* conditions, std::vector<std::int64_t>* walked,
              std::vector<int>* reduced = nullptr) {
        ClRuleShiwake walk;
        Bind(walk);
        long rc = walk.MoveReady(conditions, nullptr, nullptr, cursor);
        if (rc != 0) return rc;
        StSWKTINFO line{};
        while ((rc = walk.MoveNext(&line)) == 0) {
            walked->push_back(line.txnNo);
            if (reduced != nullptr) reduced->push_back(line.debitReduced + line.creditReduced);
        }
        return rc;
    }
};

}  // namespace

// A key that is not a whole number, in each key column the journal reads take: the line or mark
// it stands for cannot be known, so every read of marks and every walk fails. The mark of
// transaction 1 (a reduced-rate sale) read under the key 0 would move its sale to the standard
// 8 % rate; text sorts after the mark of the last line, where a merge that stops at the last
// line would never read it.
TEST_F(FullWidthReads, AKeyThatIsNotANumberFailsTheReadsOfItsTable) {
    struct Case {
        const char* name;
        const char* sql;
        bool lines;  // the account totals refuse it
    } const cases[] = {
        {"mark, transaction 'x1'", "UPDATE journal_tax_marks SET txn_no = 'x1' WHERE txn_no = 1",
         true},
        {"mark, line 'x1'", "UPDATE journal_tax_marks SET line_no = 'x1' WHERE txn_no = 1", true},
        {"mark, transaction 1.5", "UPDATE journal_tax_marks SET txn_no = 1.5 WHERE txn_no = 1",
         true},
        {"line, transaction 'x1'", "UPDATE journal_lines SET txn_no = 'x1' WHERE txn_no = 1", true},
        {"line, line 'x1'", "UPDATE journal_lines SET line_no = 'x1' WHERE txn_no = 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec(
            "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 8 WHERE txn_no = 1;"
            "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) VALUES "
            "(7, 1, 1, 1), (7, 5, 1, 0);");
        Open();
        StTAXREPORTRATEINFO rates[15] = {};
        ASSERT_EQ(SumTax(rates), 0) << "before the change";
        EXPECT_EQ(std::int64_t{rates[1].amounts[0]}, 10000000) << "8 % reduced sales";
        ClBkrConnect::Inst()->Terminate();

        Exec(std::string(c.sql) + ";");
        // The table is held to its types before any read: the data set, whose rules read the
        // journal, is refused with it.
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* data = static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1));
        ClRuleShohizeiShinkoku tax;
        tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        StTAXREPORTRATEINFO changed[15] = {};
        StTAXREPORTBUSINESSTYPEINFO types[30] = {};
        EXPECT_TRUE(data == nullptr || tax.SetCurDataID(data->GetSelectedInfo()) != 0 ||
                    tax.SumTax(1, nullptr, changed, types, 0, 0, 0) != 0);
        // The account totals take the journal's one read, which reads the marks with the lines.
        ClRuleKamoku totals;
        totals.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        EXPECT_EQ(data == nullptr || totals.SetCurDataID(data->GetSelectedInfo()) != 0 ||
                      totals.MoveReady(1, 0, 0, nullptr, nullptr, 0) != 0,
                  c.lines);
    }
}

// Values out of their column's range, with the schema's checks bypassed: each side of every
// boundary. Out of range, the return sums, the walk and the account totals fail; a line at no
// month position would otherwise fall out of every window, a mark out of its range out of every
// rate group.
TEST_F(FullWidthReads, AValueOutOfItsColumnsRangeFailsTheReadsThatTakeIt) {
    struct Case {
        const char* sql;
        bool ok;
        bool totals;  // the account totals read the column
    } const cases[] = {
        {"UPDATE journal_lines SET month_pos = 0 WHERE txn_no = 5", false, true},
        {"UPDATE journal_lines SET month_pos = 1, entry_date = 20240430 WHERE txn_no = 5", true,
         true},
        {"UPDATE journal_lines SET month_pos = 12, entry_date = 20250301 WHERE txn_no = 5", true,
         true},
        {"UPDATE journal_lines SET month_pos = 2 WHERE txn_no = 5", false, true},
        {"UPDATE journal_lines SET month_pos = 13 WHERE txn_no = 5", false, true},
        {"UPDATE journal_lines SET month_pos = 14 WHERE txn_no = 5", false, true},
        {"UPDATE journal_lines SET month_pos = 19 WHERE txn_no = 5", false, true},
        {"UPDATE journal_lines SET debit_tax_class = 21, debit_tax_rate = 10 WHERE txn_no = 5; "
         "UPDATE journal_tax_marks SET debit_no_invoice = 2",
         true, false},
        {"UPDATE journal_tax_marks SET debit_no_invoice = 3", false, false},
        {"UPDATE journal_tax_marks SET credit_no_invoice = -1", false, false},
        {"UPDATE journal_tax_marks SET credit_reduced = 1", true, false},
        {"UPDATE journal_tax_marks SET credit_reduced = 2", false, false},
        {"UPDATE journal_lines SET debit_tax_class = 48, debit_tax_rate = 10 WHERE txn_no = 5",
         true, false},
        {"UPDATE journal_lines SET debit_tax_class = 256 WHERE txn_no = 5", false, false},
        {"UPDATE journal_lines SET credit_tax_rate = -1 WHERE txn_no = 5", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TearDown();
        SetUp();
        Exec(
            "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 8 WHERE txn_no = 5;"
            "INSERT INTO journal_tax_marks(data_no, txn_no, line_no) VALUES (7, 5, 1);"
            "PRAGMA ignore_check_constraints = 1;" +
            std::string(c.sql) + ";");
        Open();
        StTAXREPORTRATEINFO rates[15] = {};
        EXPECT_EQ(SumTax(rates), c.ok ? 0 : BKR_ERR_IO);
        std::vector<std::int64_t> walked;
        EXPECT_EQ(Walk(ClRuleShiwake::kForwardCursor, nullptr, &walked),
                  c.ok ? BKR_NO_RECORD : BKR_ERR_IO);
        ClRuleKamoku totals;
        Bind(totals);
        EXPECT_EQ(totals.MoveReady(1, 0, 0, nullptr, nullptr, 0),
                  c.ok || !c.totals ? 0 : BKR_ERR_IO);
        ClBkrConnect::Inst()->Terminate();
        // The account totals by their own query, before any journal question.
        Open();
        ClRuleKamoku own;
        Bind(own);
        EXPECT_EQ(own.MoveReady(1, 0, 0, nullptr, nullptr, 0), c.ok || !c.totals ? 0 : BKR_ERR_IO);
    }
}

// Transaction and line numbers on each side of 2^31 and 2^32, every line with a tax mark: the
// walk merges the marks at the books' width and passes the lines by as any other, and the return
// sums every mark. A line it hands out must fit the record's 32-bit numbers: one that does not
// fails the walk instead of arriving cut.
TEST_F(FullWidthReads, NumbersPastThirtyTwoBitsWalkWithTheirMarks) {
    const std::int64_t numbers[] = {2147483647LL, 2147483648LL, 4294967295LL, 4294967296LL,
                                    4294967297LL};
    std::string sql =
        "DELETE FROM journal_lines;"
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
        "debit_amount, debit_tax, debit_tax_class, debit_tax_rate, credit_code, credit_amount, "
        "credit_tax, credit_tax_class, credit_tax_rate) VALUES "
        "(7, 1, 1, 20240410, 1, 4310000, 108000, 8000, 21, 8, 1110000, 108000, 0, 0, 0)";
    std::string marks =
        "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_reduced, "
        "credit_reduced) VALUES (7, 1, 1, 1, 0)";
    for (const std::int64_t n : numbers) {
        const std::string key = std::to_string(n) + ", 1";
        sql += ", (7, " + key +
               ", 20240410, 1, 1110000, 108000, 0, 0, 0, 4010000, 108000, 8000, 10, 8)";
        marks += ", (7, " + key + ", 0, 1)";
    }
    // A purchase the walk hands out, at the largest line number a record holds.
    sql +=
        ", (7, 2147483646, 2147483647, 20240410, 1, 4310000, 216000, 16000, 21, 8, 1110000, "
        "216000, 0, 0, 0);";
    Exec(sql + marks + ", (7, 2147483646, 2147483647, 1, 0);");
    Open();
    StTAXREPORTRATEINFO rates[15] = {};
    ASSERT_EQ(SumTax(rates), 0);
    EXPECT_EQ(std::int64_t{rates[1].amounts[0]}, 5 * 100000) << "8 % reduced sales";
    EXPECT_EQ(std::int64_t{rates[1].amounts[12]}, 300000) << "8 % reduced purchases";

    const StFINDINFO purchases[] = {DebitClassIs(21)};
    std::vector<std::int64_t> walked;
    std::vector<int> reduced;
    EXPECT_EQ(Walk(ClRuleShiwake::kForwardCursor, purchases, &walked, &reduced), BKR_NO_RECORD);
    EXPECT_EQ(walked, (std::vector<std::int64_t>{1, 2147483646}));
    EXPECT_EQ(reduced, (std::vector<int>{1, 1}));

    // The forward walk fails at the line; the walk in date order, which reads its lines before
    // handing out the first, at its start.
    const StFINDINFO sales[] = {DebitClassIs(0)};
    walked.clear();
    EXPECT_EQ(Walk(ClRuleShiwake::kForwardCursor, sales, &walked), BKR_ERR_IO);
    EXPECT_EQ(walked, (std::vector<std::int64_t>{2147483647}));
    walked.clear();
    EXPECT_EQ(Walk(2, sales, &walked), BKR_ERR_IO);
    EXPECT_TRUE(walked.empty());

    // A line number one past what the record holds.
    ClBkrConnect::Inst()->Terminate();
    Exec("UPDATE journal_lines SET line_no = 2147483648 WHERE txn_no = 2147483646;");
    Open();
    walked.clear();
    EXPECT_EQ(Walk(ClRuleShiwake::kForwardCursor, purchases, &walked), BKR_ERR_IO);
    EXPECT_EQ(walked, (std::vector<std::int64_t>{1}));
}

// Account codes on each side of the record's 32 bits, on transaction 2: a walk reads the codes at
// the books' width to test its conditions, so a line it passes by may hold any; a line it hands
// out fails the walk with its reason. The walk in date order reads every line into the record.
TEST_F(FullWidthReads, AccountCodesPastThirtyTwoBitsFailOnlyALineHandedOut) {
    const struct {
        const char* set;
        long forward, inDateOrder;
        const char* reason;
    } cases[] = {
        {"debit_code = 2147483647", BKR_NO_RECORD, BKR_NO_RECORD, ""},
        {"credit_code = -2147483648", BKR_NO_RECORD, BKR_NO_RECORD, ""},
        {"debit_code = 2147483648", BKR_ERR_IO, BKR_ERR_IO,
         "books: journal_lines.debit_code of the row data_no 7, txn_no 2, line_no 1 holds "
         "2147483648, which does not fit the field it is read into (-2147483648 to 2147483647)"},
        {"credit_code = -2147483649", BKR_ERR_IO, BKR_ERR_IO,
         "books: journal_lines.credit_code of the row data_no 7, txn_no 2, line_no 1 holds "
         "-2147483649, which does not fit the field it is read into (-2147483648 to "
         "2147483647)"},
        {"debit_code = 4294967296, debit_tax_class = 22", BKR_NO_RECORD, BKR_ERR_IO,
         "books: journal_lines.debit_code of the row data_no 7, txn_no 2, line_no 1 holds "
         "4294967296,"},
    };
    // The walk hands out the purchases of class 21 (entry 2 among them) and passes by the rest.
    const StFINDINFO purchases[] = {DebitClassIs(21)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Exec(std::string("UPDATE journal_lines SET ") + c.set +
             " WHERE data_no = 7 AND txn_no = 2;");
        for (const int cursor : {ClRuleShiwake::kForwardCursor, 2}) {
            const long expected = cursor == 2 ? c.inDateOrder : c.forward;
            testing::internal::CaptureStderr();
            Open();
            std::vector<std::int64_t> walked;
            EXPECT_EQ(Walk(cursor, purchases, &walked), expected) << "cursor " << cursor;
            const std::string said = testing::internal::GetCapturedStderr();
            if (expected == BKR_NO_RECORD) {
                EXPECT_EQ(said, "");
            } else {
                EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            }
            ClBkrConnect::Inst()->Terminate();
        }
        Exec(
            "UPDATE journal_lines SET debit_code = 4310000, credit_code = 1120002, "
            "debit_tax_class = 21 WHERE data_no = 7 AND txn_no = 2;");
    }
}

// With the books held locked by another program past their time limit, the look-ups that ask
// whether something is there answer with a failure, never "not there".
TEST_F(FullWidthReads, ABusyLookUpIsAFailureNotAnAbsence) {
    Exec(
        "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) VALUES "
        "(7, 1, 1, 1);");
    Open();
    ClRuleShiwake walk;
    Bind(walk);
    ClSaveTaxShiryo saved;
    Bind(saved);
    BooksLockedElsewhere holder(m_dir / "books.db");
    ASSERT_TRUE(holder.Locked()) << "the second process could not lock the books";

    EXPECT_EQ(ClBkrConnect::Inst()->ExpSysLink(), BKR_ERR_IO) << "product setting";
    EXPECT_EQ(ClSysEnvMgr::Inst()->GetAppDBType(), BKR_ERR_IO) << "database type";
    EXPECT_EQ(walk.MoveReady(nullptr, nullptr, nullptr, 2), BKR_ERR_IO)
        << "whether the books have marks";
    std::vector<char> record(kSaveTaxInfoSize);
    EXPECT_EQ(saved.GetTaxSaveInfo(record.data()), BKR_ERR_IO) << "whether a return is saved";

    holder.LetGo();
    EXPECT_EQ(ClBkrConnect::Inst()->ExpSysLink(), 0) << "once let go of";
}
