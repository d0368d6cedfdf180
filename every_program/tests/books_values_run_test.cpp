// Values of the books that do not fit their fields, and books that cannot be read where they lie,
// seen from a whole program run: result 2, no file, and the books' own reason on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "broken_books.h"
#include "link_test/AppSupport.h"

namespace {

namespace fs = std::filesystem;

using link_test::ChildOptions;
using link_test::ChildOutcome;
using link_test::DemoHomeRun;

// Books in WAL mode need their -wal and -shm files beside them even to be read: in a folder the
// program may not write, the reason says so, with the folder and the system's why.
class BooksRunFaults : public DemoHomeRun {
protected:
    // A run of `program` as `user` on `home` writing `out.xml` of the work folder.
    ChildOutcome RunOn(const char* program, const fs::path& home, const char* user,
                       const ChildOptions& options = {}) {
        // Every run gets the same single comma-separated argument, whose last field is the out.xml
        // path in the work folder, and the same input "key F12\n". Only the program, the home and
        // the user change from case to case, so the spoiled books are the one thing that can
        // change the outcome.
        return link_test::RunProgram(link_test::BinDir() / program, home, user, m_work,
                                     {"12345,1025,7," + Path("out.xml")}, "key F12\n", options);
    }
};

// One value of the demo books that does not fit, and the reason a run on them gives.
struct SpoiledBooks {
    // Name of the executable under link_test::BinDir() that the case runs; the same change is
    // tried against several programs across the table.
    const char* program;
    // user_id the run is started as, which decides which users row and selected data set the
    // program reads.
    const char* user;
    const char* sql;
    // Text looked for anywhere in standard error, not the whole message: several cases end on a
    // comma and check only the leading part, because the rest matches an earlier case.
    const char* reason;
};

// Each value sits just outside what its field holds: -1 and 4294967296 around an unsigned 32-bit
// range, 256 for a side, 2147483648 and -2147483649 around a signed 32-bit range. Non-numbers are
// tested as well: 'one' for an integer and 'yes' for a setting read as a number.
TEST_F(BooksRunFaults, AValueThatDoesNotFitEndsTheRunWithItsReason) {
    // In the txn_no case the UPDATE changes part of the row's key, so the reason names the row by
    // its new txn_no 2147483648; the line_no case does the same with -2147483649.
    const SpoiledBooks cases[] = {
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = -1 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.class_code of the row data_no 1, code 1110000 holds -1, which does not "
         "fit the field it is read into (0 to 4294967295)"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = 4294967296 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.class_code of the row data_no 1, code 1110000 holds 4294967296,"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET side = 256 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.side of the row data_no 1, code 1110000 holds 256,"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE users SET selected_data_no = 'one' WHERE user_id = 'demo-corp'",
         "users.selected_data_no of the row user_id 'demo-corp' holds the text 'one', not an "
         "integer"},
        // A month position the account totals have no slot for, read where no journal walk
        // has read the line before them.
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE journal_lines SET month_pos = 17 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "books: journal_lines.month_pos of the row data_no 1, txn_no 12, line_no 1 holds 17, "
         "which does not fit the field it is read into (a month position: 1 to 12, 15 or 18)"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE journal_lines SET month_pos = 0 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "books: journal_lines.month_pos of the row data_no 1, txn_no 12, line_no 1 holds 0,"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE product_settings SET value = 'yes' WHERE key = 'exp_sys_link'",
         "books: product_settings.value of the row key 'exp_sys_link' holds 'yes', which is no "
         "number (0 links, 1 declines the link)"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET txn_no = 2147483648 WHERE data_no = 6 AND txn_no = 2 AND "
         "line_no = 1",
         "books: journal_lines.txn_no of the row data_no 6, txn_no 2147483648, line_no 1 holds "
         "2147483648, which does not fit the field it is read into (-2147483648 to 2147483647)"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET line_no = -2147483649 WHERE data_no = 6 AND txn_no = 2 AND "
         "line_no = 1",
         "books: journal_lines.line_no of the row data_no 6, txn_no 2, line_no -2147483649 holds "
         "-2147483649,"},
    };
    // All cases run in one test body, one after another, against the same work folder m_work.
    for (const SpoiledBooks& c : cases) {
        // Every failure message then carries the case's SQL, which is the only way to tell which
        // row of the table failed.
        SCOPED_TRACE(c.sql);
        const fs::path home =
            HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        // No ChildOptions are passed, so the program runs as the current process user with the
        // default options.
        const ChildOutcome run = RunOn(c.program, home, c.user);
        // Result 2 is the refusal these books must cause; standard error is streamed on failure so
        // the program's actual reason is visible.
        EXPECT_EQ(run.status, 2) << run.stderrText;
        // A substring search, so the expected reason may be a prefix or any fragment of the
        // message.
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        // A refusal writes nothing. Because m_work is shared across iterations, an out.xml left by
        // one case would also fail this check for every later case.
        EXPECT_FALSE(fs::exists(m_work / "out.xml"));
    }
}

// Books the product itself would never have held: the run refuses them with the row and the rule
// that is broken, and writes nothing.
using every_program::BrokenBooks;
// The fixture gets ExpectRefused from BrokenBooksRun; this file's BooksRunFaults fixture derives
// from DemoHomeRun instead and runs programs through its own RunOn.
class BooksRunRules : public every_program::BrokenBooksRun {};

// Each case breaks one rule of the product through one change to the demo books. Where a row
// breaks two rules at once (form 2 with closing_day 0), two cases with the same SQL each check for
// one reason, so both rules must be named.
TEST_F(BooksRunRules, BooksBreakingARuleOfTheProductAreRefusedWithTheRowAndTheRule) {
    // Input script for the cases that list it as their fifth field, in place of the input the
    // other cases give. It sets and clicks controls before it ends on the same key F12.
    constexpr const char* kLedger = "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 1\nkey F12\n";
    // Text expected in the box, given as the last field of the three cases whose users row selects
    // data set 99.
    constexpr const char* kNoSelection =
        "選択されている会計データ（データ番号 99）が会計データ（books.db）にありません。";
    // Fields in order are: program, user, SQL, reason, input, expected result, an extra
    // standard-error text, and box text. Cases that stop early take the fixture's defaults for the
    // rest. Month positions follow the period. With period 20240401 to 20250331 and closing_day
    // 31, position 1 runs 20240401 to 20240430, position 5 covers the fifth month, 20240801 to
    // 20240831, and position 12 covers 20250301 to 20250331. So entry_date 20250406 and 20240501
    // both fall outside position 1.
    const BrokenBooks cases[] = {
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_code = 9870000 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its debit_code 9870000 is no account of the chart"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET credit_code = 9870000 WHERE data_no = 6 AND txn_no = 2",
         "books: journal_lines of the row data_no 6, txn_no 2, line_no 1 breaks a rule of the "
         "books: its credit_code 9870000 is no account of the chart"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount, credit_amount) "
         "VALUES (1, 1119999, 0, 10000, 0)",
         "books: opening_balances of the row data_no 1, code 1119999, dept_code 0 breaks a rule "
         "of the books: its code 1119999 is no account of the chart"},
        {"Quorvin24ToQf54", "demo-corp",
         "DELETE FROM accounts WHERE data_no = 1 AND code = 4120000",
         "books: accounts of the row data_no 1, code 4130000 breaks a rule of the books: the "
         "account 4130000 stands at class_code 0x40884400, the class of a group or total line "
         "the chart lacks: a statement would take the account for that line"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "DELETE FROM accounts WHERE data_no = 1 AND code = 1100000",
         "books: accounts of the row data_no 1 breaks a rule of the books: the chart has no group "
         "or total line (kind 2) of class_code 0x80880000, though the account 1110000 holds "
         "amounts under it: a statement would miss that line's total (the data set's form 0, a "
         "corporation's books)"},
        {"Quorvin24ToQe53", "demo-corp",
         "UPDATE accounts SET class_code = 0 WHERE data_no = 1 AND code = 1110000",
         "books: accounts of the row data_no 1, code 1110000 breaks a rule of the books: the "
         "account has postings but no classification (class_code 0)"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250230 WHERE data_no = 1 AND txn_no = 202",
         "books: journal_lines of the row data_no 1, txn_no 202, line_no 1 breaks a rule of the "
         "books: its entry_date 20250230 is no calendar date",
         kLedger},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250406 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20250406 lies outside month position 1 (20240401 to 20240430)",
         kLedger},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20240501 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240501 lies outside month position 1 (20240401 to 20240430)",
         kLedger},
        // Read by month position, a line dated in another month would count in the wrong one.
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE journal_lines SET month_pos = 5 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240406 lies outside month position 5 (20240801 to 20240831)"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET month_pos = 12 WHERE data_no = 6 AND txn_no = 2",
         "books: journal_lines of the row data_no 6, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240408 lies outside month position 12 (20250301 to 20250331)"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250230 WHERE data_no = 1 AND txn_no = 202",
         "books: journal_lines of the row data_no 1, txn_no 202, line_no 1 breaks a rule of the "
         "books: its entry_date 20250230 is no calendar date"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_amount = '1,000' WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines.debit_amount of the row data_no 1, txn_no 2, line_no 1 holds the "
         "text '1,000', not an integer"},
        {"Quorvin24ToQb52", "demo-blue",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND statement = 0 AND "
         "part = 0 AND line_no = 5",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 6 breaks a rule of the books: the profit-and-loss lines of a statement are "
         "numbered 1, 2, 3 ... without a gap"},
        {"Quorvin24ToQb52_G", "demo-blue", "DELETE FROM eras",
         "books: eras breaks a rule of the books: the table holds no era"},
        {"Quorvin24ToQf54", "demo-corp", "DELETE FROM eras",
         "books: eras breaks a rule of the books: the table holds no era", kLedger},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET seq = 32768 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.seq of the row data_no 1, code 1110000 holds 32768, which does not fit "
         "the field it is read into (-32768 to 32767)"},
        // The identities of bookkeeping: an entry whose debits and credits differ, opening
        // balances that differ, an amount on a side without an account.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_amount = debit_amount + 10000000 WHERE data_no = 1 AND "
         "txn_no = 1 AND line_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 1 breaks a rule of the books: the "
         "debits and the credits of an entry (the lines of one txn_no) add up to the same "
         "amount; its lines' debit_amount add up to 5,666,000 yen and their credit_amount to "
         "5,665,000 yen"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_amount = credit_amount - 10000 WHERE data_no = 1 AND "
         "txn_no = 2 AND line_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 2 breaks a rule of the books: the "
         "debits and the credits of an entry"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE opening_balances SET debit_amount = debit_amount + 10000 WHERE data_no = 1 AND "
         "code = 1110000",
         "books: opening_balances of the row data_no 1 breaks a rule of the books: the opening "
         "balances' debits and credits add up to the same amount"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_code = 0 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: an amount, a tax or a tax class, rate or business type stands only on a side "
         "that names an account (a side whose code is 0 holds 0 in each); its debit side names "
         "no account but holds debit_amount 226,600 yen"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_code = 0 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: an amount, a tax or a tax class, rate or business type stands only on a side "
         "that names an account"},
        {"Quorvin24ToQf54", "demo-corp",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount, credit_amount) "
         "VALUES (1, 8110000, 0, 10000, 0), (1, 2120000, 0, 0, 10000)",
         "books: opening_balances of the row data_no 1, code 8110000, dept_code 0 breaks a rule "
         "of the books: only a balance-sheet account (class_code with bit 0x80000000) carries an "
         "opening balance"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET hidden = 1 WHERE data_no = 1 AND code = 1110000",
         "books: accounts of the row data_no 1, code 1110000 breaks a rule of the books: an "
         "account or sub-account the books use (a journal line, an opening balance or the data "
         "set as its provisional tax account names it, or one of its sub-accounts, whose amounts "
         "it holds) is not hidden; it is hidden (hidden 1) and has an opening balance"},
        // Values of a fixed set: tax classes, rates and business types of a side, the data set's.
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_tax_class = 99 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: a side's tax class is one the product has: 0 (none) or 10 to 48; its "
         "credit_tax_class is 99"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_tax_rate = 7 WHERE data_no = 1 AND txn_no = 2",
         "its credit_tax_rate is 7"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_business_type = 7 WHERE data_no = 1 AND txn_no = 2",
         "its credit_business_type is 7"},
        {"Quorvin24ToQa51", "demo-corp", "UPDATE data_sets SET form = 2 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: the form is 0 or 1 (a "
         "corporation), 3 (a blue-form individual) or 4 (a white-form individual); its form is 2"},
        {"Quorvin24ToQn57", "demo-corp2", "UPDATE data_sets SET form = 2 WHERE data_no = 6",
         "its form is 2", "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQa51", "demo-corp", "UPDATE data_sets SET taxation_type = 3 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: the taxation type is "
         "0 (exempt), 1 (simplified) or 2 (general); its taxation_type is 3"},
        {"Quorvin24ToQa51", "demo-simple",
         "UPDATE data_sets SET main_business_type = 0 WHERE data_no = 5",
         "its main_business_type is 0 (taxation_type 1)"},
        {"Quorvin24ToQb52", "demo-blue", "UPDATE data_sets SET business_kind = 9 WHERE data_no = 2",
         "its business_kind is 9 (form 3)", "key F12\n"},
        {"Quorvin24ToQb52_G", "demo-blue", "UPDATE data_sets SET closing_day = 0 WHERE data_no = 2",
         "its closing_day is 0"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE data_sets SET interim_closing = 2 WHERE data_no = 1", "its interim_closing is 2"},
        {"Quorvin24ToQf54", "demo-corp", "UPDATE data_sets SET intro_month = 50 WHERE data_no = 1",
         "its intro_month is 50"},
        // The period: calendar dates, in order, a year at most; a refusal of the user's months
        // would send the user to the dialog instead of the books.
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE data_sets SET period_start = 0 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: the period's first "
         "and last days are calendar dates; its period_start 0 is no calendar date"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE data_sets SET period_end = 20250230 WHERE data_no = 1",
         "its period_end 20250230 is no calendar date"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET period_end = 20240331 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: the period starts on "
         "or before its last day and spans at most a year; its period runs from 20240401 to "
         "20240331"},
        {"Quorvin24ToQn57", "demo-corp2",
         "UPDATE data_sets SET period_end = 20250401 WHERE data_no = 6",
         "its period runs from 20240401 to 20250401", "set 1007 PATH\nclick 1005\n"},
        // References: a department of the data set, a parent department.
        {"Quorvin24ToQa51", "demo-general",
         "UPDATE journal_lines SET debit_dept = 9 WHERE data_no = 4 AND txn_no = 3",
         "books: journal_lines of the row data_no 4, txn_no 3, line_no 1 breaks a rule of the "
         "books: a side's department is 0 (none) or a department of the data set "
         "(`departments`); its debit_dept 9 is no department (no departments.code of the data "
         "set)"},
        // Twenty lines at most, then how many more; every rule a table breaks is named.
        {"Quorvin24ToQa51", "demo-general",
         "UPDATE journal_lines SET debit_dept = 9 WHERE data_no = 4 AND debit_dept = 2",
         "books: and 4 more rows of journal_lines of data_no 4 break the same rule (debit_dept, "
         "credit_dept)"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET form = 2, closing_day = 0 WHERE data_no = 1", "its form is 2"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET form = 2, closing_day = 0 WHERE data_no = 1",
         "its closing_day is 0"},
        {"Quorvin24ToQa51", "demo-general",
         "UPDATE departments SET parent_code = 7 WHERE data_no = 4 AND code = 2",
         "books: departments of the row data_no 4, code 2 breaks a rule of the books: a "
         "department's parent is 0 (none) or another department of the data set; its "
         "parent_code 7 is no other department"},
        // The register and the statements: a kind of the master, dates, a method and a life of
        // the product's, an item code of the statement's part.
        {"Quorvin24ToQn57", "demo-corp",
         "DELETE FROM asset_kinds WHERE data_no = 1 AND kind_code = 2",
         "books: fixed_assets of the row data_no 1, asset_no 2 breaks a rule of the books: an "
         "asset's kind is a row of the data set's asset-kind master (`asset_kinds`); its "
         "kind_code 2 is no row of asset_kinds",
         "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET acquisition_date = 0 WHERE data_no = 2 AND asset_no = 1",
         "books: fixed_assets of the row data_no 2, asset_no 1 breaks a rule of the books: an "
         "asset's acquisition date is a calendar date, its service date 0 or a calendar date, and "
         "its retirement date a calendar date when it is retired (retirement_kind other than 0), "
         "else 0; its acquisition_date 0 is no calendar date"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET acquisition_date = 20240230 WHERE data_no = 2 AND asset_no = 2",
         "its acquisition_date 20240230 is no calendar date"},
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET useful_life = 0 WHERE data_no = 1 AND asset_no = 1",
         "books: fixed_assets of the row data_no 1, asset_no 1 breaks a rule of the books: an "
         "asset depreciated by a straight-line method (2 or 6) has a useful life of a year at "
         "least, unless it is depreciated in equal amounts (uniform) or is construction in "
         "progress (kind 11); its useful_life is 0 (method 6)",
         "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET method = 9 WHERE data_no = 2 AND asset_no = 1",
         "its method is 9"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 555 WHERE data_no = 2 AND "
         "statement = 0 AND part = 0 AND line_no = 3",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 3 breaks a rule of the books: a line's item code is 0 (a total) or one of its "
         "part's items: 101 to 144 (profit and loss), 201 to 224 (assets), 225 to 247 "
         "(liabilities and capital), 301 to 325 (manufacturing cost), 1 to 37 (the white form); "
         "its item_code is 555"},
        // The rest of the rules a table keeps row by row, one row each.
        {"Quorvin24ToQa51", "demo-corp",
         "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) "
         "VALUES (1, 2, 1, 1)",
         "books: journal_tax_marks of the row data_no 1, txn_no 2, line_no 1 breaks a rule of "
         "the books: a reduced-rate mark stands on a side whose rate is 8, and every mark on a "
         "side that names an account; its credit_reduced is 1 on a credit side at rate 10",
         "key F12\n", 2, nullptr, "貸方軽減税率 1、貸方税率 10 %"},
        {"Quorvin24ToQf54", "demo-corp",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount, credit_amount) "
         "VALUES (1, 1110000, 9, 10000, 0), (1, 1110000, 8, 0, 10000)",
         "books: opening_balances of the row data_no 1, code 1110000, dept_code 8 breaks a rule "
         "of the books: an opening balance's department is 0 (none) or a department of the data "
         "set; its dept_code 8 is no department (no departments.code of the data set)"},
        {"Quorvin24ToQa51", "demo-general",
         "UPDATE departments SET kind = 5 WHERE data_no = 4 AND code = 2",
         "books: departments of the row data_no 4, code 2 breaks a rule of the books: a "
         "department's kind is 0 (ordinary), 1 (stands for other departments) or 2 "
         "(calculation); its kind is 5"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET income_category = 7 WHERE data_no = 2 AND asset_no = 1",
         "its income_category is 7"},
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET business_ratio = 10001 WHERE data_no = 1 AND asset_no = 1",
         "its business_ratio is 10001, sga_share", "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET kind = 0 WHERE data_no = 1 AND code = 1120001",
         "books: accounts of the row data_no 1, code 1120001 breaks a rule of the books: an "
         "account's kind is 0 (an account) or 2 (a group or total line) for a code without a "
         "sub-account part, and 1 (a sub-account) for a code with one; its kind is 0"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE accounts SET kind = 1 WHERE data_no = 1 AND code = 1110000", "its kind is 1"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET month_pos = 15 WHERE data_no = 6 AND txn_no = 21",
         "books: journal_lines of the row data_no 6, txn_no 21, line_no 1 breaks a rule of the "
         "books: its month_pos is 15, the interim closing, in books that close no interim "
         "(interim_closing 0)"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET side = 2 WHERE data_no = 1 AND code = 1120002",
         "books: accounts of the row data_no 1, code 1120002 breaks a rule of the books: an "
         "account's side is 1 (debit balance) or 2 (credit balance), and a sub-account's is its "
         "account's; its side is 2, its account's 1"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE accounts SET side = 3 WHERE data_no = 1 AND code = 1110000", "its side is 3"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET hidden = 2 WHERE data_no = 1 AND code = 1130000",
         "an account's hidden flag is 0 or 1 (an account the books do not use); its hidden is 2"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET limit_entered = 2 WHERE data_no = 2 AND asset_no = 2",
         "books: fixed_assets of the row data_no 2, asset_no 2 breaks a rule of the books: an "
         "asset's limit_entered is 0 (limit_value is a rate) or 1 (the limit itself), and its "
         "months_input 0 or 1 (its months entered for the year); its limit_entered is 2, "
         "months_input 0"},
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE asset_kinds SET method = 7 WHERE data_no = 1 AND kind_code = 1",
         "books: asset_kinds of the row data_no 1, kind_code 1 breaks a rule of the books: a "
         "kind's method is 1 or 3 (declining balance), 2 (straight line) or 4 (lump sum); its "
         "method is 7",
         "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE asset_breakdowns SET acquisition_date = 20240230 WHERE data_no = 2 AND seq = 1",
         "books: asset_breakdowns of the row data_no 2, asset_no 9, seq 1 breaks a rule of the "
         "books: a breakdown belongs to a lump-sum asset (method 4) of the register, and its "
         "acquisition date is 0 or a calendar date; its acquisition_date 20240230 is no calendar "
         "date",
         "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE asset_breakdowns SET asset_no = 1 WHERE data_no = 2 AND seq = 2",
         "books: asset_breakdowns of the row data_no 2, asset_no 1, seq 2 breaks a rule of the "
         "books: a breakdown belongs to a lump-sum asset (method 4) of the register, and its "
         "acquisition date is 0 or a calendar date; its asset_no is no lump-sum asset of the "
         "register",
         "set 1007 PATH\nclick 1005\n"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET part = 5 WHERE data_no = 2 AND statement = 0 AND "
         "part = 1 AND line_no = 1",
         "its form is 3, statement 0, part 5"},
        // A selection of no data set is named by the connection, in a box as on standard error,
        // before each program answers it in its own words.
        {"Quorvin24ToQn57", "demo-corp2",
         "UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp2'",
         "books: users of the row user_id 'demo-corp2': the selected data set 99 "
         "(selected_data_no) is not in data_sets",
         "set 1007 PATH\nclick 1005\n", 2, nullptr, kNoSelection},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp'",
         "the selected data set 99 (selected_data_no) is not in data_sets", "key F12\n", 2, nullptr,
         kNoSelection},
        // The income-tax link's own answer, no individual's books, is a refusal of its own.
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-blue'",
         "the selected data set 99 (selected_data_no) is not in data_sets", "key F12\n", 1, nullptr,
         kNoSelection},
    };
    // The whole table goes to the fixture's ExpectRefused, the same call the first file makes with
    // its three cases.
    ExpectRefused(cases);
}

// Built on BooksRunFaults only for its work folder and home; the program is launched directly with
// link_test::RunProgram, so the arguments can be wrapped for a run as another user.
TEST_F(BooksRunFaults, WalBooksInAFolderNoOneMayWriteSayWhy) {
    // SQLite keeps the WAL journal mode in the database file itself, so each later opening of
    // books.db sees WAL books and needs its -wal and -shm files in the same folder.
    const fs::path home = HomeWith("PRAGMA journal_mode = WAL");
    // Left at its defaults unless the test runs as the superuser; then only exe is set, to the
    // tool that changes user.
    ChildOptions options;
    // The same single argument RunOn passes, built here as a vector so the setpriv options can be
    // put in front of it.
    std::vector<std::string> args = {"12345,1025,7," + Path("out.xml")};
    // Used either as the program itself or, under the superuser, as the command setpriv starts.
    const fs::path exe = link_test::BinDir() / "Quorvin24ToQf54";
    // The superuser writes anywhere: the program runs as nobody, who owns the books but not
    // the folder they are in.
    // Every folder above the work and the home is opened for passage to nobody while it runs.
    std::vector<std::pair<fs::path, mode_t>> closed;
    // Walks from the folder's parent up toward the root, stopping before the root itself. Each
    // folder that lacks the execute bit for others gets it and is recorded in closed with its
    // previous mode. The record keeps only the permission and special bits (07777), so chmod can
    // later put them back without file-type bits.
    auto openForPassage = [&](const fs::path& folder) {
        // Each step moves to parent_path(); the loop ends once the path equals its own
        // root_path(), so the root folder's mode is never read or changed.
        for (fs::path at = folder.parent_path(); at != at.root_path(); at = at.parent_path()) {
            // Zero-initialised so nothing stale is read if stat fails.
            struct stat st {};
            // A folder that cannot be stat'ed, or that is already passable by others, is left
            // alone and not recorded.
            if (stat(at.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) {
                // Recorded before the change, so the restore loop gets back exactly the bits that
                // were there.
                closed.emplace_back(at, st.st_mode & 07777);
                // The return value is not checked; a folder whose mode cannot be changed stays as
                // it was and is still restored later.
                chmod(at.c_str(), (st.st_mode & 07777) | S_IXOTH);
            }
        }
    };
    // The superuser passes every permission check, so a read-only home would not stop it from
    // making the journal files. As any other user, the mode set further down is enough on its own.
    if (geteuid() == 0) {
        // The dropped user owns books.db itself, so the only thing it is denied is the right to
        // create files beside it.
        ASSERT_EQ(chown((home / "books.db").c_str(), 65534, 65534), 0);
        // The folder holding the home stays readable and passable for the dropped user.
        ASSERT_EQ(chmod(s_home->dir().c_str(), 0755), 0);
        // The work folder is writable by anyone, so an absent out.xml comes from the refusal and
        // not from a folder the program could not write.
        ASSERT_EQ(chmod(m_work.c_str(), 0777), 0);
        // Together with the next call, this lets uid 65534 reach both folders through ancestors it
        // could not pass before.
        openForPassage(m_work);
        // An ancestor shared with the work folder already has S_IXOTH after the first pass, so it
        // is not recorded a second time.
        openForPassage(s_home->dir());
        // The run goes through util-linux setpriv, which drops to the given ids before executing
        // the program.
        options.exe = "/usr/bin/setpriv";
        // --clear-groups also drops the superuser's supplementary groups, so no group membership
        // can grant write access to the home folder.
        args.insert(args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", exe.string()});
    }
    // Mode 0555 lets the program list and read the home but not create files in it, so books.db
    // opens for reading while -wal and -shm cannot be made. An ASSERT stops the test if the mode
    // cannot be set.
    ASSERT_EQ(chmod(home.c_str(), 0555), 0);
    // The user is demo-corp and the input is a lone F12, as in RunOn; only the executable and its
    // arguments differ.
    const ChildOutcome run =
        link_test::RunProgram(exe, home, "demo-corp", m_work, args, "key F12\n", options);
    // Set back right after the run, before any check, to 0755 and not to whatever mode the home
    // had before.
    chmod(home.c_str(), 0755);
    // Restored in reverse order of recording, so the folders nearest the root regain their modes
    // last.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) chmod(it->first.c_str(), it->second);
    // The failure to open the books ends the run with the same result 2 as the spoiled values
    // above.
    EXPECT_EQ(run.status, 2) << run.stderrText;
    // The expected reason is assembled from the real paths, so it names both the books file and
    // the folder where the journal files could not be made. It ends in the system's text for the
    // error, "Permission denied".
    const std::string reason = "books: cannot start the link connection: cannot read " +
                               (home / "books.db").string() +
                               ": the books are in WAL mode, and their journal files (-wal, -shm) "
                               "cannot be made in the folder " +
                               home.string() + ": Permission denied";
    // Matched as a substring, so a prefix or suffix the program adds around the reason does not
    // matter.
    EXPECT_NE(run.stderrText.find(reason), std::string::npos) << run.stderrText;
    // The WAL failure must not be reported as a file that is not books, which would send the user
    // to the wrong problem.
    EXPECT_EQ(run.stderrText.find("not a books database"), std::string::npos) << run.stderrText;
    // Refused before writing, so the world-writable work folder still holds no out.xml.
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

}  // namespace
