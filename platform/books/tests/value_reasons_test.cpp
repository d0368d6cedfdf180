// A value of the books that does not fit the field it is read into: the read fails, never cuts,
// and the reason names table, column and row. The same seen from whole program runs is among
// the tests over every program.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books/SetAccess.h"
#include "books_fixture.h"

namespace {

// The account 現金 of the fixture, one column set to a value as stored: the schema's checks are
// off, as for books filled by another tool.
struct AccountValue {
    // Spliced into the UPDATE as it stands, so it must be a real column of accounts.
    const char* column;
    // An SQL literal spliced unquoted, so the case picks the storage class: '0x80888010' is stored
    // as text and 1.5 as a real. This lets the cases reach the type refusals as well as the range
    // ones.
    const char* value;
    // True expects the chart to load with nothing on standard error; false expects GetCount to
    // fail with BKR_ERR_IO.
    bool fits;
    // Looked for with find anywhere in the captured output, so a leading fragment such as the one
    // for side -1 is enough.
    const char* reason;  // the line on standard error when it does not fit
};

// Each case changes one column of the same account, opens the selected data set, counts the chart,
// then puts the account back. The restore runs after every case, so each case starts from the
// fixture's row.
TEST_F(BooksHome, AnAccountValueIsReadOnlyWhenItFitsItsField) {
    // Each field gets a fitting value, the first value past it on either side, and values of
    // another storage class. Some values that fit their field still fail on a rule of the books
    // rather than on width.
    const AccountValue cases[] = {
        {"class_code", "0", true, ""},
        // A class with the field's top bit, 0x80888020, read whole.
        {"class_code", "2156429344", true, ""},
        // The widest class its field holds places the account in every statement at once.
        {"class_code", "4294967295", false,
         "books: accounts of the row data_no 7, code 1110000 breaks a rule of the books: an "
         "account the books use (as above) is placed in one statement"},
        {"class_code", "-1", false,
         "books: accounts.class_code of the row data_no 7, code 1110000 holds -1, which does not "
         "fit the field it is read into (0 to 4294967295)"},
        {"class_code", "4294967296", false,
         "books: accounts.class_code of the row data_no 7, code 1110000 holds 4294967296, which "
         "does not fit the field it is read into (0 to 4294967295)"},
        {"side", "2", true, ""},
        {"side", "255", false,
         "books: accounts of the row data_no 7, code 1110000 breaks a rule of the books: an "
         "account's side is 1 (debit balance) or 2 (credit balance), and a sub-account's is its "
         "account's; its side is 255"},
        {"side", "256", false,
         "books: accounts.side of the row data_no 7, code 1110000 holds 256, which does not fit "
         "the field it is read into (0 to 255)"},
        {"side", "-1", false, "books: accounts.side of the row data_no 7, code 1110000 holds -1,"},
        {"seq", "32767", true, ""},
        {"seq", "-32769", false, "books: accounts.seq of the row data_no 7, code 1110000 holds"},
        // A value its field holds may still break a rule of the books.
        {"code", "2147483647", false,
         "books: accounts of the row data_no 7, code 2147483647 breaks a rule of the books: an "
         "account's kind is 0 (an account) or 2 (a group or total line) for a code without a "
         "sub-account part"},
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
        // ignore_check_constraints lets SQLite store values the schema's CHECK clauses would
        // reject, so the library's own reading is what has to refuse them.
        Exec(std::string("PRAGMA ignore_check_constraints = ON; UPDATE accounts SET ") + c.column +
             " = " + c.value + " WHERE data_no = 7 AND code = 1110000;");
        // Capture starts before OpenSelected, so a line printed while opening is caught as well as
        // one printed while counting.
        testing::internal::CaptureStderr();
        OpenSelected();
        auto* accounts = books::GetSet<ClSetKamoku>();
        ASSERT_NE(accounts, nullptr);
        long count = 0;
        const long rc = accounts->GetCount(&count);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.fits) {
            EXPECT_EQ(rc, 0);
            // A fitting value changes no entry, so the count stays at the 25 the fixture's chart
            // gives.
            EXPECT_EQ(count, 25);
            EXPECT_EQ(said, "");
        } else {
            // Width refusals and rule refusals both come back from the count as BKR_ERR_IO; only
            // the text tells them apart.
            EXPECT_EQ(rc, BKR_ERR_IO);
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
        ClBkrConnect::Inst()->Terminate();
        // The row is found by formal_name, not code, because the code cases leave it at 2147483647
        // or 2147483648. All four columns the cases touch are set back here.
        Exec(
            u8"UPDATE accounts SET code = 1110000, seq = 3, side = 1, class_code = 0x80888010 "
            u8"WHERE data_no = 7 AND formal_name = '現金';");
    }
}

// A TEXT data number of the user is a failure of the books, told as such.
TEST_F(BooksHome, AUsersDataNumberOfAnotherTypeStopsTheConnection) {
    // One non-integer text and the first value past a 32-bit int. Each must make Initiate itself
    // fail with BKR_ERR_FAILED, not the BKR_ERR_IO of a data set read.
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
        // No OpenSelected here: the refusal is expected while the connection starts, from the
        // user's row alone.
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), BKR_ERR_FAILED);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    // Last, 2147483647 must be accepted, which shows the field's upper bound is inclusive.
    Exec("UPDATE users SET selected_data_no = 2147483647 WHERE user_id = 'tanaka';");
    EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0) << "the largest number the field holds";
}

// The journal questions read the lines once and fail a question when a column it reads holds a
// value that does not fit: the reason names the first such line. A forward walk names the line
// where it meets it.
TEST_F(BooksHome, AJournalQuestionThatFailsNamesTheLine) {
    // Each case spoils one value with a single statement. The expected reason is compared exactly
    // with the first line of standard error, not searched for.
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
        // The savepoint holds the change and RELEASE commits it, so the spoiled value stays in
        // place for both reads below.
        Exec(std::string("PRAGMA ignore_check_constraints = ON; SAVEPOINT spoiled; ") + c.sql);
        Exec("RELEASE spoiled;");
        // false runs the consumption-tax sums and true the forward walk; both must name the same
        // line first.
        for (const bool forward : {false, true}) {
            testing::internal::CaptureStderr();
            OpenSelected();
            // A value of another type is refused with its table, before the data set's rules
            // read the journal: the data set is not bound then.
            const auto bind = [&](ClRuleBase& rule) {
                // bind attaches the set manager and selects the data set, returning the code
                // instead of expecting success. A refusal at this step is then checked like a
                // later one.
                rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
                return rule.SetCurDataID(m_data->GetSelectedInfo());
            };
            long rc = 0;
            if (forward) {
                ClRuleShiwake walk;
                rc = bind(walk);
                // MoveReady runs only if binding succeeded; otherwise rc already holds the
                // refusal.
                if (rc == 0)
                    rc = walk.MoveReady(nullptr, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
                StSWKTINFO line{};
                while (rc == 0) rc = walk.MoveNext(&line);
            } else {
                ClRuleShohizeiShinkoku tax;
                rc = bind(tax);
                // Zeroed output arrays for SumTax, so no stale values are read.
                StTAXREPORTRATEINFO rates[15] = {};
                StTAXREPORTBUSINESSTYPEINFO types[30] = {};
                if (rc == 0) rc = tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
            }
            const std::string said = testing::internal::GetCapturedStderr();
            // Any nonzero code counts as a failure here; the text carries the real check.
            EXPECT_NE(rc, 0) << (forward ? "walk" : "sums");
            // Only the text up to the first newline is compared, so lines printed after the first
            // refusal do not matter. With no newline, find gives npos and substr takes the whole
            // output.
            EXPECT_EQ(said.substr(0, said.find('\n')), c.reason) << said;
            ClBkrConnect::Inst()->Terminate();
        }
        // Reloading the fixture's journal undoes the committed change before the next case spoils
        // another line.
        Exec(kFixtureJournal);
    }
}

// Each number of the data set's record on both sides of its field's width: the value read as it
// is, or the read refused with the column named. `field` answers the record's value (the
// consumption-tax fields come from their own record); nullopt where the record keeps no field
// to compare (the closing day is the period's).
struct DataSetValue {
    const char* column;
    // 64 bits, so a value one past a 32-bit field on either side, such as 2147483648 or
    // -2147483649, can be written.
    std::int64_t value;
    // False expects BKR_ERR_IO and the width message; true expects the value read back unchanged,
    // or a rule refusal naming the column.
    bool fits;
    // A plain function pointer, so the capture-less lambdas below convert to it.
    std::optional<std::int64_t> (*field)(const StDATAINFO&, const StSHOHIZEIINFO&);
};

// Row 7 is copied to a temp table. Each case then overwrites one column, reads the data set record
// or the consumption-tax record, and copies the column back.
TEST_F(BooksHome, ADataSetNumberIsReadOnlyWhenItFitsItsField) {
    using R = std::optional<std::int64_t>;
    // Each accessor widens its field to int64, so the field compares with the case's value
    // whatever its own width.
    const auto groupId = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.groupId};
    };
    const auto start = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.periodStart};
    };
    const auto end = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.periodEnd};
    };
    const auto cost = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.manufacturingCost};
    };
    const auto interim = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.interimClosing};
    };
    const auto intro = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.introMonth};
    };
    const auto era = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.eraCalendar};
    };
    const auto form = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.form};
    };
    const auto act = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.companiesAct};
    };
    const auto option = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.depreciationOption};
    };
    const auto business = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.businessKind};
    };
    const auto dbKey = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.dbKey};
    };
    const auto rounding = [](const StDATAINFO& d, const StSHOHIZEIINFO&) -> R {
        return std::int64_t{d.rounding};
    };
    // closing_day has no field in either record, so for it only the refusal side is checked.
    const auto closing = [](const StDATAINFO&, const StSHOHIZEIINFO&) -> R { return {}; };
    const auto taxation = [](const StDATAINFO&, const StSHOHIZEIINFO& t) -> R {
        return std::int64_t{t.taxationType};
    };
    const auto taxRounding = [](const StDATAINFO&, const StSHOHIZEIINFO& t) -> R {
        return std::int64_t{t.roundingKind};
    };
    const auto deduction = [](const StDATAINFO&, const StSHOHIZEIINFO& t) -> R {
        return std::int64_t{t.deductionMethod};
    };
    const auto mainType = [](const StDATAINFO&, const StSHOHIZEIINFO& t) -> R {
        return std::int64_t{t.mainBusinessType};
    };
    // tax_inclusive is read back as a flag: any nonzero value is answered as 255, so the fitting
    // case 255 compares equal. The width check at 256 still applies to the column.
    const auto inclusive = [](const StDATAINFO&, const StSHOHIZEIINFO& t) -> R {
        return t.taxInclusive != 0 ? 255 : 0;
    };
    const DataSetValue cases[] = {
        {"group_id", 2147483647, true, groupId},
        {"group_id", 2147483648, false, groupId},
        {"group_id", -2147483648, true, groupId},
        {"group_id", -2147483649, false, groupId},
        {"period_start", 2147483647, true, start},
        {"period_start", 2147483648, false, start},
        {"period_end", -2147483648, true, end},
        {"period_end", -2147483649, false, end},
        {"manufacturing_cost", 2147483647, true, cost},
        {"manufacturing_cost", 2147483648, false, cost},
        {"interim_closing", -2147483648, true, interim},
        {"interim_closing", -2147483649, false, interim},
        {"intro_month", 32767, true, intro},
        {"intro_month", 32768, false, intro},
        {"intro_month", -32768, true, intro},
        {"intro_month", -32769, false, intro},
        {"era_calendar", 255, true, era},
        {"era_calendar", 256, false, era},
        {"form", 255, true, form},
        {"form", 259, false, form},
        {"form", 0, true, form},
        {"form", -1, false, form},
        {"companies_act", 255, true, act},
        {"companies_act", 256, false, act},
        {"depreciation_option", 255, true, option},
        {"depreciation_option", -1, false, option},
        {"business_kind", 255, true, business},
        {"business_kind", 256, false, business},
        {"db_key", 2147483647, true, dbKey},
        {"db_key", 2147483648, false, dbKey},
        {"rounding", 255, true, rounding},
        {"rounding", 256, false, rounding},
        {"closing_day", 32767, true, closing},
        {"closing_day", 32768, false, closing},
        {"taxation_type", 255, true, taxation},
        {"taxation_type", 256, false, taxation},
        {"tax_rounding", 255, true, taxRounding},
        {"tax_rounding", -1, false, taxRounding},
        {"deduction_method", 255, true, deduction},
        {"deduction_method", 256, false, deduction},
        {"main_business_type", 255, true, mainType},
        {"main_business_type", 256, false, mainType},
        {"tax_inclusive", 255, true, inclusive},
        {"tax_inclusive", 256, false, inclusive},
    };
    // Both kinds are listed, and the loop below skips the one the column does not belong to, so
    // exactly one record is read per case.
    const bool ofTax[] = {false, true};
    // A TEMP table keeps the row as the fixture had it, and each case restores its column from
    // there.
    Exec("CREATE TEMP TABLE data_set_before AS SELECT * FROM data_sets WHERE data_no = 7;");
    for (const DataSetValue& c : cases) {
        const std::string column = c.column;
        SCOPED_TRACE(column + " = " + std::to_string(c.value));
        // Columns starting with tax, plus deduction_method and main_business_type, are read
        // through the consumption-tax set. So tax_rounding goes there, while rounding is read from
        // the data set record.
        const bool taxField = column.starts_with("tax") || column == "deduction_method" ||
                              column == "main_business_type";
        Exec("PRAGMA ignore_check_constraints = ON; UPDATE data_sets SET " + column + " = " +
             std::to_string(c.value) + " WHERE data_no = 7;");
        testing::internal::CaptureStderr();
        OpenSelected();
        StDATAINFO d{};
        StSHOHIZEIINFO t{};
        long rc = 0;
        for (const bool tax : ofTax) {
            if (tax != taxField) continue;
            if (tax) {
                auto* taxes = books::GetSet<ClSetShohizei>();
                ASSERT_NE(taxes, nullptr);
                rc = taxes->Get(&t);
            } else {
                // The record is read through a cursor: get one, ready it, walk one record, then
                // release the cursor whenever one was handed out, even after a failed step.
                long cursor = 0;
                rc = m_data->GetDatCursor(&cursor);
                if (rc == 0) rc = m_data->ReadyDat(cursor, 0);
                if (rc == 0) rc = m_data->WalkDat(&d, cursor);
                if (cursor != 0) m_data->ReleaseDatCursor(cursor);
            }
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The rule's refusal may fall on either record's read, and rc is not checked on this path;
        // only the column's name in the output is required.
        if (c.fits && said.find("breaks a rule of the books") != std::string::npos) {
            // A value that fits its field but no value the product keeps is refused by its rule,
            // which names the column; it is never read cut either.
            EXPECT_NE(said.find(column), std::string::npos) << said;
        } else if (c.fits) {
            EXPECT_EQ(rc, 0);
            // For closing_day this is nullopt, so only rc and the empty output are checked.
            const std::optional<std::int64_t> read = c.field(d, t);
            if (read) {
                EXPECT_EQ(*read, c.value);
            }
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(rc, BKR_ERR_IO);
            // For group_id 2147483648 this expects "books: data_sets.group_id of the row data_no 7
            // holds 2147483648, which does not fit the field it is read into". The range that
            // follows in the message is not compared.
            const std::string reason = "books: data_sets." + column +
                                       " of the row data_no 7 holds " + std::to_string(c.value) +
                                       ", which does not fit the field it is read into";
            EXPECT_NE(said.find(reason), std::string::npos) << said;
        }
        ClBkrConnect::Inst()->Terminate();
        // The subquery copies back only the changed column from the saved row, leaving the others
        // as they are.
        Exec("UPDATE data_sets SET " + column + " = (SELECT " + column +
             " FROM data_set_before) WHERE data_no = 7;");
    }
}

// The reference tables the product fills: read empty, the read fails and says which table.
TEST_F(BooksHome, AnEmptyReferenceTableIsRefusedNamingIt) {
    // First, with the reference tables full, a day before the first rate gives BKR_NO_RECORD, and
    // a day on a rate's start answers that day.
    OpenSelected();
    long day = 0;
    auto* taxes = books::GetSet<ClSetShohizei>();
    ASSERT_NE(taxes, nullptr);
    EXPECT_EQ(taxes->GetTaxRateDay(19890331, &day), BKR_NO_RECORD) << "before the first rate";
    EXPECT_EQ(taxes->GetTaxRateDay(20191001, &day), 0);
    EXPECT_EQ(day, 20191001);
    ClBkrConnect::Inst()->Terminate();

    // Both tables are then emptied. The same kind of lookup now fails with BKR_ERR_IO, a failure
    // of the books rather than no record.
    Exec("DELETE FROM eras; DELETE FROM tax_rate_days;");
    testing::internal::CaptureStderr();
    OpenSelected();
    // The era set is fetched through GetSetObject and cast; a null from a failed cast stops the
    // test.
    auto* eras = dynamic_cast<ClSetGengo*>(ClDataMgr::Inst()->GetSetObject(13, 1));
    ASSERT_NE(eras, nullptr);
    StREQUESTGENGOINFO request{};
    request.value = 20240401;
    EXPECT_EQ(eras->GetGengo(0, &request), BKR_ERR_IO);
    // The tax set is fetched again from the new connection, not reused from before Terminate.
    taxes = books::GetSet<ClSetShohizei>();
    ASSERT_NE(taxes, nullptr);
    // The day asked for here reappears in the expected message below, which names it.
    EXPECT_EQ(taxes->GetTaxRateDay(20240401, &day), BKR_ERR_IO);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("books: eras breaks a rule of the books: the table holds no era"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("books: tax_rate_days breaks a rule of the books: the table holds no day "
                        "a consumption-tax rate starts on, so no rate can be told for 20240401"),
              std::string::npos)
        << said;
    ClBkrConnect::Inst()->Terminate();
}

// The journal questions count every line: a line naming an account the chart lacks fails them,
// named, even where no account total is asked for.
TEST_F(BooksHome, AJournalQuestionRefusesALineOutsideTheChart) {
    // The expected message shows 9870000 is no account of the chart, so txn 5's credit side points
    // outside it.
    Exec("UPDATE journal_lines SET credit_code = 9870000 WHERE txn_no = 5;");
    testing::internal::CaptureStderr();
    OpenSelected();
    ClRuleShohizeiShinkoku tax;
    Bind(tax);
    StTAXREPORTRATEINFO rates[15] = {};
    StTAXREPORTBUSINESSTYPEINFO types[30] = {};
    // Bind has already succeeded, so this refusal comes from SumTax counting the lines, even
    // though no account total is asked for.
    EXPECT_EQ(tax.SumTax(1, nullptr, rates, types, 0, 0, 0), BKR_ERR_IO);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("books: journal_lines of the row data_no 7, txn_no 5, line_no 1 breaks a "
                        "rule of the books: its credit_code 9870000 is no account of the chart"),
              std::string::npos)
        << said;
    ClBkrConnect::Inst()->Terminate();
    // Reloading the journal restores txn 5's credit code for whatever runs next on this fixture.
    Exec(kFixtureJournal);
}

}  // namespace
