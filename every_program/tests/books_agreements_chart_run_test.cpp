// The chart, the data set's own fields and the individual's statement lines agree with each
// other: books where one value contradicts another are refused with the row, the value and the
// rule, each made by one statement on the demo books and read by a program that reads that row.
#include "broken_books.h"

namespace {

using every_program::BrokenBooks;

// Declares nothing of its own. The one test below reaches everything through BrokenBooksRun,
// ExpectRefused included, so how a broken-books case is built, run and checked is settled there.
// This class only gives the chart rules a test name of their own.
class BooksChartAgreements : public every_program::BrokenBooksRun {};

// Each element pairs a program with a demo user, one SQL change to that user's books, and the
// reason the program must give on refusing them. Most reasons are quoted from "books:" through the
// table, the row's key and the rule to the value found; some are only a tail, such as those
// beginning "its tax_received_code" or "its period runs". The deletions trace simply: dropping
// lines above 42 of statement 0 leaves 42 against the 43 asked, and dropping those above 20 of
// statement 1 leaves 20 against 21. Only the sales case adds more fields: "key F12\n", 2 and
// nullptr.
TEST_F(BooksChartAgreements, ValuesThatContradictEachOtherAreRefused) {
    const BrokenBooks cases[] = {
        // An account with sub-accounts holds their amounts: its postings and balances go to them.
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE journal_lines SET debit_code = 1120000 WHERE data_no = 1 AND txn_no = 241 AND "
         "line_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 241, line_no 1 breaks a rule of the "
         "books: its debit_code 1120000 is an account with sub-accounts (1120001 the first), "
         "which takes postings only through them"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE opening_balances SET code = 1120000 WHERE data_no = 1 AND code = 1120002",
         "books: opening_balances of the row data_no 1, code 1120000, dept_code 0 breaks a rule "
         "of the books: its code 1120000 is an account with sub-accounts (1120001 the first), "
         "which takes postings only through them"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET hidden = 1 WHERE data_no = 1 AND code = 1130000",
         "books: accounts of the row data_no 1, code 1130000 breaks a rule of the books: an "
         "account or sub-account the books use (a journal line, an opening balance or the data "
         "set as its provisional tax account names it, or one of its sub-accounts, whose amounts "
         "it holds) is not hidden; it is hidden (hidden 1) and its sub-account 1130001 is used"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET hidden = 1 WHERE data_no = 1 AND code = 1190000",
         "books: accounts of the row data_no 1, code 1190000 breaks a rule of the books: an "
         "account or sub-account the books use (a journal line, an opening balance or the data "
         "set as its provisional tax account names it, or one of its sub-accounts, whose amounts "
         "it holds) is not hidden; it is hidden (hidden 1) and the data set names it its "
         "provisional tax account"},
        {"Quorvin24ToQf54", "demo-corp",
         "INSERT INTO accounts(data_no, code, formal_name, kind, side, class_code) VALUES (1, "
         "1260001, 'x', 1, 1, 0)",
         "books: accounts of the row data_no 1, code 1260001 breaks a rule of the books: a "
         "sub-account's account (its code without the sub-account part) is an account (kind 0) "
         "of the chart; its account 1260000 is not in the chart"},
        // The group and total lines: ahead of the accounts of their class, on their own side.
        // A line given another class leaves its own line missing: the reason names the line.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = class_code + 1 WHERE data_no = 1 AND code = 1000000",
         "books: accounts of the row data_no 1, code 1000000 breaks a rule of the books: the "
         "chart has no group or total line (kind 2) of class_code 0x80800000, though the account "
         "1110000 holds amounts under it: a statement would miss that line's total (the data set's "
         "form 0, a corporation's books); the group or total line 1000000 stands at class_code "
         "0x80800001, a class no line of the hierarchy "
         "has"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET class_code = 0x80880000 WHERE data_no = 1 AND code = 1000000",
         "books: accounts of the row data_no 1 breaks a rule of the books: the chart has no group "
         "or total line (kind 2) of class_code 0x80800000, though the account 1110000 holds "
         "amounts under it: a statement would miss that line's total (the data set's form 0, a "
         "corporation's books); the group or total lines "
         "1000000 and 1100000 both stand at class_code 0x80880000"},
        // A hidden line, which the overview takes as 0; an unused account renumbered 0, which
        // the general ledger cannot list.
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET hidden = 1 WHERE data_no = 1 AND code = 1000000",
         "books: accounts of the row data_no 1, code 1000000 breaks a rule of the books: a group "
         "or total line (kind 2) is not hidden: hiding is for accounts the books do not use, and "
         "the overview takes a hidden line's total as 0; it is a group or total line (kind 2) and "
         "its hidden is 1"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET code = 0 WHERE data_no = 1 AND code = 9990000",
         "books: accounts of the row data_no 1, code 0 breaks a rule of the books: an account's "
         "code is above 0: 0 stands for no account on a side of a line, in an opening balance and "
         "as a provisional tax account, and the general ledger cannot list an account of code 0; "
         "its code is 0"},
        // A line given another class leaves an account of its very class beside no line: the
        // reason names the line as well.
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE accounts SET class_code = class_code + 1 WHERE data_no = 1 AND code = 4120000",
         "books: accounts of the row data_no 1, code 4120000 breaks a rule of the books: the "
         "account 4130000 stands at class_code 0x40884400, the class of a group or total line "
         "the chart lacks: a statement would take the account for that line; the group or total "
         "line 4120000 stands at class_code 0x40884401, a class no line of the hierarchy has"},
        // An account in no part of the balance sheet, an opening balance of no account: their
        // amounts would fall out of the totals the sheet balances by.
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET class_code = class_code - 0x00800000 WHERE data_no = 1 AND code = "
         "1120000",
         "books: accounts of the row data_no 1, code 1120000 breaks a rule of the books: an "
         "account the books use (as above) of the balance sheet or of the manufacturing cost "
         "falls under exactly one part of its statement: assets (0x80800000), liabilities "
         "(0x80400000) or net assets (0x80200000); material (0x20800000), labour (0x20400000), "
         "overhead (0x20200000), subcontracting (0x20040000), work in process at the year's start "
         "(0x20108000) or at its end (0x20102000): under none its amount would stand in no total "
         "of its statement, under two in two; its class_code 0x80088020 falls under no part of "
         "the balance sheet, and the books use it"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE opening_balances SET code = 0 WHERE data_no = 1 AND code = 1110000",
         "books: opening_balances of the row data_no 1, code 0, dept_code 0 breaks a rule of the "
         "books: an opening balance names an account: its code is not 0; its code is 0, no "
         "account, and it holds debit_amount 500,000 yen, credit_amount 0 yen"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET code = 4390000 WHERE data_no = 1 AND code = 4300000",
         "books: accounts of the row data_no 1, code 4390000 breaks a rule of the books: the "
         "group or total line of class_code 0x40882000 stands after the account 4370000 of its "
         "very "
         "class: a statement would take the account for the line"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE accounts SET side = 1 WHERE data_no = 1 AND code = 4200000",
         "books: accounts of the row data_no 1, code 4200000 breaks a rule of the books: the "
         "group or total line of class_code 0x40880008 has side 1, where the hierarchy gives it "
         "side "
         "2"},
        // The data set's own fields and the accounts they name.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET tax_received_code = 1190000 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: the provisional tax "
         "accounts are two accounts: tax_paid_code and tax_received_code are one code only when "
         "both are 0 (none); its tax_paid_code and tax_received_code are both 1190000"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET tax_paid_code = 4380000 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: a provisional tax "
         "account (other than 0) is of its own class: tax_paid_code's account 0x80880810 "
         "(the tax paid, a current asset), tax_received_code's 0x80484010 (the tax received, a "
         "current "
         "liability): the tax it collects is a balance carried, never an expense or income, and "
         "the general ledger knows the account by that class, taking of the lines booked to "
         "other accounts only their tax; its tax_paid_code 4380000 is of class_code 0x40882000, "
         "not "
         "0x80880810"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE data_sets SET tax_received_code = 4010000 WHERE data_no = 1",
         "its tax_received_code 4010000 is of class_code 0x40888100, not 0x80484010"},
        // Sales among the extraordinary items too: counted in two totals.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = 0x40c88100 WHERE data_no = 1 AND code = 4010000",
         "books: accounts of the row data_no 1, code 4010000 breaks a rule of the books: an "
         "account the books use (as above) falls under at most one line of each level of its "
         "statement",
         "key F12\n", 2, nullptr},
        // The tax account's class moved within the current assets: the ledger would list the
        // whole amounts of the lines booked to other accounts.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = 0x80881810 WHERE data_no = 1 AND code = 1190000",
         "its tax_paid_code 1190000 is of class_code 0x80881810, not 0x80880810"},
        {"Quorvin24ToQe53", "demo-corp",
         "UPDATE accounts SET class_code = 0x80404010 WHERE data_no = 1 AND code = 2140000",
         "its tax_received_code 2140000 is of class_code 0x80404010, not 0x80484010"},
        {"Quorvin24ToQb52", "demo-blue", "UPDATE data_sets SET companies_act = 1 WHERE data_no = 2",
         "books: data_sets of the row data_no 2 breaks a rule of the books: only a corporation's "
         "books (form 0 or 1) are kept in the Companies-Act form (companies_act 1); its "
         "companies_act is 1 (form 3)"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE data_sets SET period_start = 20240401, period_end = 20250331 WHERE data_no = 2",
         "books: data_sets of the row data_no 2 breaks a rule of the books: an individual's year "
         "(form 3 or 4) is a calendar year, 1 January to 31 December; its period runs from "
         "20240401 to 20250331 (form 3)"},
        {"Quorvin24ToQa51", "demo-white",
         "UPDATE data_sets SET period_end = 20241130 WHERE data_no = 3",
         "its period runs from 20240101 to 20241130 (form 4)"},
        // A department's level is its depth below the top.
        {"Quorvin24ToQa51", "demo-general",
         "UPDATE departments SET parent_code = 3 - code WHERE data_no = 4",
         "books: departments of the row data_no 4, code 1 breaks a rule of the books: a "
         "department's parents lead up to a department at the top (parent_code 0), never back "
         "to itself: its level is its depth below the top; its parent_code 2 leads back to it "
         "through 1 other department"},
        // The statement lines: the data set's form and incomes, one line per item, every line
        // up to the income.
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET form = 4 WHERE data_no = 2 AND statement = 1 AND "
         "part = 0 AND line_no = 22",
         "books: individual_statement_lines of the row data_no 2, form 4, statement 1, part 0, "
         "line_no 22 breaks a rule of the books: a statement line is of its data set's form "
         "(`data_sets`.form 3 or 4) and of an income its business kind holds: statement 0 "
         "business (business_kind 1, 3, 4 or 6), 1 real estate (2, 3, 5 or 6), 2 agriculture "
         "(4, 5 or 6); its form is 4, statement 1; its data set's form 3, business_kind 6"},
        // An agriculture statement in books of business and real-estate income.
        {"Quorvin24ToQb52", "demo-general",
         "INSERT INTO individual_statement_lines VALUES (4, 3, 2, 0, 1, 101, 'sales', 0, 10000)",
         "books: individual_statement_lines of the row data_no 4, form 3, statement 2, part 0, "
         "line_no 1 breaks a rule of the books: a statement line is of its data set's form"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 105 WHERE data_no = 2 AND "
         "statement = 0 AND part = 0 AND line_no = 2",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 3 breaks a rule of the books: no two lines of one statement part have one item "
         "code (0, a total, aside): the return takes the first line of a code; line 1 of the "
         "blue business and agricultural profit and loss is the sales (101) whatever it holds; "
         "its item_code 105 is line 2's too"},
        {"Quorvin24ToQb52", "demo-blue",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND statement = 1 AND part = 0 "
         "AND line_no > 20",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 1, part 0, "
         "line_no 20 breaks a rule of the books: a blue-form profit and loss reaches the line of "
         "its income before the blue-form deduction: 43 lines at least (statement 0), 21 "
         "(statement 1), 46 (statement 2); its profit and loss ends at line 20, before line 21"},
        // One line short of the business income before the deduction.
        {"Quorvin24ToQb52", "demo-blue",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND statement = 0 AND part = 0 "
         "AND line_no > 42",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 42 breaks a rule of the books: a blue-form profit and loss reaches the line of "
         "its income before the blue-form deduction: 43 lines at least (statement 0), 21 "
         "(statement 1), 46 (statement 2); its profit and loss ends at line 42, before line 43"},
    };
    // Hands all 29 cases to ExpectRefused in one call, so they are reported as this single test; a
    // new case is one more element above, with its fields in the same order.
    ExpectRefused(cases);
}

}  // namespace
