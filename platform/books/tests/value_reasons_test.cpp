// A value of the books that does not fit the field it is read into: the read fails, never cuts,
// and the reason names table, column and row. The same seen from whole program runs is among
// the tests over every program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books/SetAccess.h"
#include "books_fixture.h"

namespace {

// The journal of the fixture as it was, after a case has spoiled it.
constexpr const char* kFixtureJournal =
    "DELETE FROM journal_tax_marks; DELETE FROM journal_lines; "
    "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
    "debit_dept, debit_amount, debit_tax, credit_code, credit_amount, credit_tax) VALUES "
    "(7, 1, 1, 20240410, 1, 1110000, 0, 11000000, 0, 4010000, 11000000, 1000000), "
    "(7, 2, 1, 20240520, 2, 4310000, 1, 3300000, 300000, 1120002, 3300000, 0), "
    "(7, 3, 1, 20240930, 15, 1120001, 0, 500000, 0, 1110000, 500000, 0), "
    "(7, 4, 1, 20250331, 18, 4310000, 2, 200000, 0, 1110000, 200000, 0), "
    "(7, 5, 1, 20240615, 3, 1120000, 3, 100000, 0, 4010000, 100000, 0);";

// The account 現金 of the fixture, one column set to a value as stored: the schema's checks are
// off, as for books filled by another tool.
struct AccountValue {
    const char* column;
    const char* value;
    bool fits;
    const char* reason;  // the line on standard error when it does not fit
};

TEST_F(BooksHome, AnAccountValueIsReadOnlyWhenItFitsItsField) {
    const AccountValue cases[] = {
        {"class_code", "0", true, ""},
        {"class_code", "4294967295", true, ""},
        {"class_code", "-1", false,
         "books: accounts.class_code of the row data_no 7, code 1110000 holds -1, which does not "
         "fit the field it is read into (0 to 4294967295)"},
        {"class_code", "4294967296", false,
         "books: accounts.class_code of the row data_no 7, code 1110000 holds 4294967296, which "
         "does not fit the field it is read into (0 to 4294967295)"},
        {"side", "255", true, ""},
        {"side", "256", false,
         "books: accounts.side of the row data_no 7, code 1110000 holds 256, which does not fit "
         "the field it is read into (0 to 255)"},
        {"side", "-1", false, "books: accounts.side of the row data_no 7, code 1110000 holds -1,"},
        {"seq", "32767", true, ""},
        {"seq", "-32769", false, "books: accounts.seq of the row data_no 7, code 1110000 holds"},
        {"code", "2147483647", true, ""},
        {"code", "2147483648", false,
         "books: accounts.code of the row data_no 7, code 2147483648 holds 2147483648, which does "
         "not fit the field it is read into (-2147483648 to 2147483647)"},
        {"class_code", "'0x80888010'", false,
         "books: accounts.class_code of the row data_no 7, code 1110000 holds the text "
         "'0x80888010', not an integer"},
        {"side", "1.5", false,
         "books: accounts.side of the row data_no 7, code 1110000 holds the real number 1.5, not "
         "an integer"},
    };
    for (const AccountValue& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        Exec(std::string("PRAGMA ignore_check_constraints = ON; UPDATE accounts SET ") + c.column +
             " = " + c.value + " WHERE data_no = 7 AND code = 1110000;");
        testing::internal::CaptureStderr();
        OpenSelected();
        auto* accounts = books::GetSet<ClSetKamoku>();
        ASSERT_NE(accounts, nullptr);
        long count = 0;
        const long rc = accounts->GetCount(&count);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.fits) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(count, 16);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(rc, BKR_ERR_IO);
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
        ClBkrConnect::Inst()->Terminate();
        Exec(
            u8"UPDATE accounts SET code = 1110000, seq = 2, side = 1, class_code = 0x80888010 "
            u8"WHERE data_no = 7 AND formal_name = '現金';");
    }
}

// A TEXT data number of the user is a failure of the books, told as such.
TEST_F(BooksHome, AUsersDataNumberOfAnotherTypeStopsTheConnection) {
    const struct {
        const char* value;
        const char* reason;
    } cases[] = {
        {"'seven'",
         "users.selected_data_no of the row user_id 'tanaka' holds the text 'seven', "
         "not an integer"},
        {"2147483648",
         "users.selected_data_no of the row user_id 'tanaka' holds 2147483648, "
         "which does not fit the field it is read into (-2147483648 to 2147483647)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Exec(std::string("UPDATE users SET selected_data_no = ") + c.value +
             " WHERE user_id = 'tanaka';");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), BKR_ERR_FAILED);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    Exec("UPDATE users SET selected_data_no = 2147483647 WHERE user_id = 'tanaka';");
    EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0) << "the largest number the field holds";
}

// The journal questions read the lines once and fail a question when a column it reads holds a
// value that does not fit: the reason names the first such line. A forward walk names the line
// where it meets it.
TEST_F(BooksHome, AJournalQuestionThatFailsNamesTheLine) {
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"UPDATE journal_lines SET debit_tax_class = 'twenty-one' WHERE txn_no = 2",
         "books: journal_lines.debit_tax_class of the row data_no 7, txn_no 2, line_no 1 holds "
         "the text 'twenty-one', not an integer"},
        {"UPDATE journal_lines SET credit_tax_rate = 256 WHERE txn_no = 1",
         "books: journal_lines.credit_tax_rate of the row data_no 7, txn_no 1, line_no 1 holds "
         "256, which does not fit the field it is read into (0 to 255)"},
        {"UPDATE journal_lines SET month_pos = 13 WHERE txn_no = 5",
         "books: journal_lines.month_pos of the row data_no 7, txn_no 5, line_no 1 holds 13, "
         "which does not fit the field it is read into (a month position: 1 to 12, 15 or 18)"},
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_no_invoice) "
         "VALUES (7, 2, 1, 3)",
         "books: journal_tax_marks.debit_no_invoice of the row data_no 7, txn_no 2, line_no 1 "
         "holds 3, which does not fit the field it is read into (0 to 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Exec(std::string("PRAGMA ignore_check_constraints = ON; SAVEPOINT spoiled; ") + c.sql);
        Exec("RELEASE spoiled;");
        for (const bool forward : {false, true}) {
            testing::internal::CaptureStderr();
            OpenSelected();
            long rc = 0;
            if (forward) {
                ClRuleShiwake walk;
                Bind(walk);
                rc = walk.MoveReady(nullptr, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
                StSWKTINFO line{};
                while (rc == 0) rc = walk.MoveNext(&line);
            } else {
                ClRuleShohizeiShinkoku tax;
                Bind(tax);
                StTAXREPORTRATEINFO rates[15] = {};
                StTAXREPORTBUSINESSTYPEINFO types[30] = {};
                rc = tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
            }
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(rc, BKR_ERR_IO) << (forward ? "walk" : "sums");
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            ClBkrConnect::Inst()->Terminate();
        }
        Exec(kFixtureJournal);
    }
}

}  // namespace
