// The journal's agreements with itself and with what it names, seen from whole program runs on
// the demo books, each broken by one change: a side's tax against its class and amount, its rate
// and marks against its class and the day each began, the lines of one entry against each other,
// and a line's month position against the data set's year.
#include <gtest/gtest.h>

#include "broken_books.h"

namespace {

using every_program::BrokenBooks;

class JournalAgreements : public every_program::BrokenBooksRun {};

TEST_F(JournalAgreements, BooksWhoseJournalContradictsItselfAreRefusedWithTheRowAndTheRule) {
    const BrokenBooks cases[] = {
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET debit_tax = 900000000 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 12, line_no 1 breaks a rule of the "
         "books: a tax stands only on a side whose tax class bears one: a side of class 0 (none), "
         "11 to 14 (exempt and non-taxable sales), 17, 18 (their returns) or 24 (non-taxable "
         "purchases) holds no tax; its debit_tax 90,000 yen on a side of debit_tax_class 0"},
        // The statements take the tax out of the amounts of its side's account.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_tax = 900000000 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 12, line_no 1 breaks a rule of the "
         "books: a tax stands only on a side whose tax class bears one"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE journal_lines SET debit_tax = 6700000 WHERE data_no = 1 AND txn_no = 253 AND "
         "line_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 253, line_no 2 breaks a rule of the "
         "books: a side's tax is part of its amount: 0, or of the amount's sign and no larger "
         "than it; its debit_tax 670 yen on a debit_amount of 660 yen"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_tax = 2300000000 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: a side's tax is part of its amount: 0, or of the amount's sign and no larger "
         "than it; its credit_tax 230,000 yen on a credit_amount of 226,600 yen"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET credit_tax_rate = 0 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: a side of a class the return sums (10 to 14, 16 to 23, 25 to 27, 41 to 48) has "
         "a rate the return sums, 3, 5, 8 or 10: at another it would leave the return; its "
         "credit_tax_rate is 0 on a side of credit_tax_class 10"},
        {"Quorvin24ToQa51", "demo-corp-2017",
         "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 10 WHERE data_no = 7 "
         "AND txn_no = 1",
         "books: journal_lines of the row data_no 7, txn_no 1, line_no 1 breaks a rule of the "
         "books: a rate on a side of a class the return sums is one in force on the line's date: "
         "from the first day `tax_rate_days` gives it (3 % from 19890401, 5 % from 19970401, 8 % "
         "from 20140401, 10 % from 20191001); its credit_tax_rate 10 on a line dated 20170405, "
         "before 20191001"},
        // The marks: the reduced rate and a purchase without an invoice before their days, and a
        // no-invoice mark on a sale.
        {"Quorvin24ToQa51", "demo-corp-2017",
         "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 8 WHERE data_no = 7 "
         "AND txn_no = 1; INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) "
         "VALUES (7, 1, 1, 1)",
         "books: journal_tax_marks of the row data_no 7, txn_no 1, line_no 1 breaks a rule of the "
         "books: a mark stands on a line dated on or after the day it began: the reduced rate on "
         "20191001, a purchase without an invoice (1 or 2) on 20231001; its credit_reduced 1 on a "
         "line dated 20170405, before 20191001"},
        {"Quorvin24ToQa51", "demo-corp-2017",
         "UPDATE journal_lines SET debit_tax_class = 21, debit_tax_rate = 8 WHERE data_no = 7 AND "
         "txn_no = 2; INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_no_invoice) "
         "VALUES (7, 2, 1, 1)",
         "its debit_no_invoice 1 on a line dated 20170408, before 20231001"},
        {"Quorvin24ToQa51", "demo-corp",
         "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_reduced) VALUES (1, 7, 2, "
         "1)",
         "books: journal_tax_marks of the row data_no 1, txn_no 7, line_no 2 breaks a rule of the "
         "books: a row of marks belongs to a line of the journal: the line of its data_no, txn_no "
         "and line_no, which it marks; no line of journal_lines has its txn_no and line_no"},
        {"Quorvin24ToQa51", "demo-corp2",
         "INSERT OR REPLACE INTO journal_tax_marks VALUES (6, 1, 1, 0, 0, 0, 1)",
         "books: journal_tax_marks of the row data_no 6, txn_no 1, line_no 1 breaks a rule of the "
         "books: a no-invoice mark belongs to a purchase: it stands on a side of a taxable "
         "purchase (tax class 21 to 29, not 24); its credit_no_invoice is 1 on a credit side of "
         "credit_tax_class 10"},
        // The lines of one entry: one date, one compound code that says what the lines are.
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20240711 WHERE data_no = 1 AND txn_no = 251 AND "
         "line_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 251 breaks a rule of the books: the "
         "lines of an entry (one txn_no) share its date and its month position; its lines are "
         "dated 20240710 to 20240711 at month_pos 4"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET compound_code = 0 WHERE data_no = 1 AND txn_no = 251",
         "books: journal_lines of the row data_no 1, txn_no 251 breaks a rule of the books: "
         "every line of an entry carries the entry's compound code, which tells the lines that "
         "name an account on each side: 0x11 (or 0) at most one on each side, 0x12 several "
         "credit lines, 0x21 several debit lines, 0x22 several on both sides; its lines carry "
         "compound_code 0x00, and 1 of them name a debit account, 2 a credit account"},
        // The ledgers name a line's counter account, or sundry, by the entry's compound code.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET compound_code = 17 WHERE data_no = 1 AND txn_no = 251",
         "books: journal_lines of the row data_no 1, txn_no 251 breaks a rule of the books: "
         "every line of an entry carries the entry's compound code",
         "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 1\nkey F12\n"},
        {"Quorvin24ToQe53", "demo-corp",
         "UPDATE journal_lines SET compound_code = 17 WHERE data_no = 1 AND txn_no = 251",
         "books: journal_lines of the row data_no 1, txn_no 251 breaks a rule of the books: "
         "every line of an entry carries the entry's compound code"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE journal_lines SET compound_code = 34 WHERE data_no = 1 AND txn_no = 253 AND "
         "line_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 253 breaks a rule of the books: "
         "every line of an entry carries the entry's compound code"},
        // A year of six months has no seventh month to post to: every line past it is counted,
        // and the lines of its last closing are named too, in the same pass.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET period_end = 20240930 WHERE data_no = 1",
         "books: journal_lines of the row data_no 1, txn_no 121, line_no 1 breaks a rule of the "
         "books: its month_pos 7 names no month of the data set's year (20240401 to 20240930)",
         "key F12\n", 2,
         "books: and 106 more rows of journal_lines of data_no 1 break the same rule (month_pos)"},
    };
    ExpectRefused(cases);
}

}  // namespace
