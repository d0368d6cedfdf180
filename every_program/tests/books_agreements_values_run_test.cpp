// Values that contradict what the books hold elsewhere: an account's class against the
// statements, a data set's flags against its accounts and lines, a statement line's item against
// its statement, an asset's values against its year. Each is one change to the demo books, read by
// a program that reads the row.
#include <filesystem>
#include <string>
#include <vector>

#include "broken_books.h"

namespace {

using every_program::BrokenBooks;

// Adds nothing to BrokenBooksRun. The first test hands its cases to ExpectRefused, and the second
// builds and runs each case itself with HomeWith, m_work and link_test::RunProgram, none of which
// this class declares.
class BooksValueAgreements : public every_program::BrokenBooksRun {};

// A key script that every Quorvin24ToQn57 case below passes after its reason, four in all, each of
// them an asset rule. It holds PATH as the literal word.
constexpr const char* kExport = "set 1007 PATH\nclick 1005\n";

// Each case sets one value against something the same books hold elsewhere, and the expected
// reason shows both sides. For an account it shows its class_code and that the books use it, and
// for a data set the flag beside the codes or accounts it contradicts. For an asset it shows the
// stored amounts beside the year or cost they contradict. The month cases add up as follows: asset
// 15, in service from 20240301 in a year ending 20241231, has March to December, ten months,
// against the 11 set. Asset 7, retired on 20240630, has January to June, six months, against 12.
TEST_F(BooksValueAgreements, AValueAtOddsWithTheBooksIsRefusedAndNamed) {
    // Setting bit 0x80000000 on 4010000 turns 0x40888100 into 0xC0888100, the bits of two
    // statements at once. Clearing it on 1110000 turns 0x80888010 into 0x00888010, in no
    // statement. Adding 0x10000000 to 1120000 gives 0x90888020, a statement account marked
    // special. Asset amounts are stored in ten-thousandths of a yen: base_amount 880000000000
    // reads 88,000,000 yen, and acquisition_cost + 10000 reads 8,800,001 yen. printf('%.542c',
    // 'A') writes 542 bytes of 'A', so bytes 534 to 541 are eight 0x41.
    const BrokenBooks cases[] = {
        // An account's class places it in one statement, or in none as a special account.
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = class_code | 0x80000000 WHERE data_no = 1 AND code = "
         "4010000",
         "books: accounts of the row data_no 1, code 4010000 breaks a rule of the books: an "
         "account the books use (as above) is placed in one statement: its class_code holds "
         "exactly one of the bits 0x80000000 (balance sheet), 0x40000000 (profit and loss) and "
         "0x20000000 (manufacturing cost) and neither 0x10000000 (special) nor 0x08000000 (kept "
         "out of every total), or none of those three and one of these two (a clearing, special "
         "or memo account, in no statement); its class_code 0xC0888100 holds the bits of two "
         "statements, and the books use it"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET class_code = class_code | 0x80000000 WHERE data_no = 1 AND code = "
         "4320000",
         "books: accounts of the row data_no 1, code 4320000 breaks a rule of the books: an "
         "account the books use"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET class_code = class_code | 0x40000000 WHERE data_no = 1 AND code = "
         "1110000",
         "its class_code 0xC0888010 holds the bits of two statements"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE accounts SET class_code = class_code | 0x10000000 WHERE data_no = 1 AND code = "
         "1120000",
         "its class_code 0x90888020 marks an account of a statement special or kept out of every "
         "total, and the books use it"},
        {"Quorvin24ToQe53", "demo-corp",
         "UPDATE accounts SET class_code = class_code & ~0x80000000 WHERE data_no = 1 AND code = "
         "1110000",
         "its class_code 0x00888010 places it in no statement"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE accounts SET class_code = 0x80281048 WHERE data_no = 1 AND code = 3050000",
         "books: accounts of the row data_no 1, code 3050000 breaks a rule of the books: the "
         "chart holds one retained-earnings account (class_code 0x80281048, retained earnings), "
         "the "
         "account the statement of changes in net assets carries the year's income to; its "
         "class_code 0x80281048 is the account 3020000's too"},
        // A data set's flags against what its books hold.
        {"Quorvin24ToQf54", "demo-corp", "UPDATE data_sets SET tax_inclusive = 1 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: books kept "
         "tax-inclusive (tax_inclusive 1) name no provisional tax account (tax_paid_code and "
         "tax_received_code 0): those accounts collect the tax only of books kept tax-exclusive; "
         "its tax_inclusive is 1, and its tax_paid_code 1190000, tax_received_code 2140000"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE data_sets SET tax_received_code = 0 WHERE data_no = 1",
         "books: and 4 more rows of journal_lines of data_no 1 break the same rule (debit_tax, "
         "credit_tax, tax_inclusive)"},
        {"Quorvin24ToQm56_U", "demo-corp2",
         "UPDATE data_sets SET tax_received_code = 0 WHERE data_no = 6",
         "books: journal_lines of the row data_no 6, txn_no 1, line_no 1 breaks a rule of the "
         "books: books kept tax-exclusive (`data_sets`.tax_inclusive 0), a corporation's or an "
         "individual's, name the provisional tax account of each side that bears a tax "
         "(tax_paid_code for a debit side, tax_received_code for a credit side): without it the "
         "tax stays in the amounts the statements and the refund statement take as "
         "tax-excluded; its credit_tax 100,000 yen stands in books (the data set's form 0) kept "
         "tax-exclusive (tax_inclusive 0) whose tax_received_code is 0"},
        // An individual's books turned a corporation's: the reason names the form beside the tax.
        {"Quorvin24ToQa51", "demo-blue",
         "UPDATE data_sets SET form = 0, tax_inclusive = 0 WHERE data_no = 2",
         "stands in books (the data set's form 0) kept tax-exclusive", "key F12\n", 2,
         "more rows of journal_lines of data_no 2 break the same rule"},
        // The white individual's books turned a corporation's: its chart has no corporation's
        // lines, and the reason names the form beside them.
        {"Quorvin24ToQm55_G", "demo-white", "UPDATE data_sets SET form = 0 WHERE data_no = 3",
         "a statement would miss that line's total (the data set's form 0, a corporation's "
         "books)"},
        // A saved record longer than its layout: the row and its size are named.
        {"Quorvin24ToQb52", "demo-blue",
         "DELETE FROM individual_saved_returns WHERE data_no = 2 AND part = 0 AND record = 4; "
         "UPDATE individual_saved_returns SET record = 4 WHERE data_no = 2 AND part = 0 AND "
         "record = 5",
         "books: individual_saved_returns.bytes of the row data_no 2, part 0, record 4 holds 979 "
         "bytes, more than the 256 its record holds"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE data_sets SET tax_paid_code = 0 WHERE data_no = 6",
         "books: journal_lines of the row data_no 6, txn_no 2, line_no 1 breaks a rule of the "
         "books: books kept tax-exclusive"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET manufacturing_cost = 0 WHERE data_no = 1",
         "books: data_sets of the row data_no 1 breaks a rule of the books: books that use a "
         "manufacturing account (class_code with bit 0x20000000; used as above) have a "
         "manufacturing-cost statement (manufacturing_cost 1): without it the statements would "
         "leave out the statement whose total the cost of sales holds; its manufacturing_cost is "
         "0, yet the books use the manufacturing account 8010000"},
        // A statement line's item against its statement.
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 0 WHERE data_no = 2 AND statement = 1 "
         "AND part = 0 AND line_no = 1",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 1, part 0, "
         "line_no 1 breaks a rule of the books: a profit-and-loss or manufacturing-cost line's "
         "item code other than 0 is an item its own statement has (docs/books.md, \"Item codes "
         "of the statements\"), and line 1 of the blue real-estate profit and loss, its rent, is "
         "item 101: the return takes a line by its item, and leaves out one its statement has "
         "not; its item_code is 0 in statement 1, part 0 of form 3"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 122 WHERE data_no = 2 AND statement = "
         "1 AND part = 0 AND line_no = 5",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 1, part 0, "
         "line_no 5 breaks a rule of the books: a profit-and-loss or manufacturing-cost line's "
         "item code other than 0 is an item its own statement has"},
        {"Quorvin24ToQb52", "demo-white",
         "UPDATE individual_statement_lines SET item_code = 4 WHERE data_no = 3 AND statement = 0 "
         "AND part = 0 AND line_no = 3",
         "its item_code is 4 in statement 0, part 0 of form 4"},
        // The white real-estate statement's code of 地代家賃 on the business statement's line.
        {"Quorvin24ToQb52", "demo-white",
         "UPDATE individual_statement_lines SET item_code = 9 WHERE data_no = 3 AND statement = 0 "
         "AND part = 0 AND line_no = 5",
         "its item_code is 9 in statement 0, part 0 of form 4"},
        // A line named as an item of its statement, at a total's code: the blue real-estate
        // 借入金利子, the white business 地代家賃.
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 0 WHERE data_no = 2 AND statement = 1 "
         "AND part = 0 AND line_no = 5",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 1, part 0, "
         "line_no 5 breaks a rule of the books: a profit-and-loss or manufacturing-cost line named "
         "as an item of its own statement"},
        {"Quorvin24ToQb52", "demo-white",
         "UPDATE individual_statement_lines SET item_code = 0 WHERE data_no = 3 AND statement = 0 "
         "AND part = 0 AND line_no = 5",
         "', the caption of item 15 of its statement, and its item_code is 0"},
        // The white sales line by the blue form's caption.
        {"Quorvin24ToQb52", "demo-white",
         "UPDATE individual_statement_lines SET item_code = 0 WHERE data_no = 3 AND statement = 0 "
         "AND part = 0 AND line_no = 1",
         "', the caption of item 1 of its statement, and its item_code is 0"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 130 WHERE data_no = 2 AND statement = "
         "0 AND part = 0 AND line_no = 43",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 43 breaks a rule of the books: the line of the income before the blue-form "
         "deduction (line 43 of the business profit and loss, 21 of the real-estate one, 46 of "
         "the agricultural one) has item code 0: the return takes it as the income, and with an "
         "item code as that item too; its item_code is 130 on the income line"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 102 WHERE data_no = 2 AND statement = "
         "1 AND part = 0 AND line_no = 21",
         "its item_code is 102 on the income line"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET statement = 1 WHERE data_no = 2 AND part = 3",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 1, part 3, "
         "line_no 1 breaks a rule of the books: a manufacturing-cost line (part 3) belongs to the "
         "blue business statement (statement 0): the real-estate and agricultural statements "
         "have no manufacturing cost; its part is 3 in statement 1"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE data_sets SET business_kind = 4 WHERE data_no = 2; DELETE FROM "
         "individual_statement_lines WHERE data_no = 2 AND statement = 1; DELETE FROM "
         "individual_saved_returns WHERE data_no = 2 AND part = 1; UPDATE "
         "individual_saved_returns SET bytes = CAST(printf('%.542c', 'A') AS BLOB) WHERE data_no "
         "= 2 AND part = 0 AND record = 0",
         "books: individual_saved_returns of the row data_no 2, part 0, record 0 breaks a rule "
         "of the books: the real-estate income the saved general part holds (record 0, bytes 534 "
         "to 541) is 0 in books without real-estate income (business_kind 1 or 4): the blue-form "
         "deduction would go to it first; its bytes 534 to 541 hold x'4141414141414141', in "
         "books of business_kind 4"},
        // An asset's values against its year and its cost.
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET year_depreciation = 1000000 WHERE data_no = 2 AND asset_no = 13",
         "books: fixed_assets of the row data_no 2, asset_no 13 breaks a rule of the books: an "
         "asset retired before the data set's year"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET service_date = 0 WHERE data_no = 2 AND asset_no = 1",
         "its service_date is 0, yet its year_depreciation is 404,800 yen", kExport},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET months = 11 WHERE data_no = 2 AND asset_no = 15",
         "its months are 11, from its service_date 20240301 in the data set's year "
         "(period_start 20240101 to period_end 20241231)"},
        // Depreciated on after it was sold at the end of June.
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET months = 12 WHERE data_no = 2 AND asset_no = 7",
         "its months are 12, from its service_date 20060701 to its retirement_date 20240630 in "
         "the data set's year"},
        {"Quorvin24ToQn57", "demo-corp2",
         "UPDATE fixed_assets SET opening_book_value = acquisition_cost WHERE data_no = 6 AND "
         "asset_no = 1",
         "books: fixed_assets of the row data_no 6, asset_no 1 breaks a rule of the books: an "
         "asset acquired in the data set's year (acquisition_date on or after "
         "`data_sets.period_start`) has no book value at the year's start: its "
         "opening_book_value is 0; its opening_book_value is 3,300,000 yen, acquired on 20240701 "
         "in the data set's year (period_start 20240401)",
         kExport},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET rate = 1250 WHERE data_no = 2 AND asset_no = 1",
         "its rate is 1250"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET rate = 3330 WHERE data_no = 2 AND asset_no = 3",
         "its rate is 3330", kExport},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET base_amount = 880000000000 WHERE data_no = 2 AND asset_no = 1",
         "its base_amount 88,000,000 yen, revised_cost 0 yen, inherited_book_value 0 yen, "
         "acquisition_cost 8,800,000 yen"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET revised_cost = acquisition_cost + 10000 WHERE data_no = 2 AND "
         "asset_no = 1",
         "revised_cost 8,800,001 yen, inherited_book_value 0 yen, acquisition_cost 8,800,000 yen"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE fixed_assets SET inherited_book_value = acquisition_cost * 10 WHERE data_no = 1 "
         "AND asset_no = 1",
         "inherited_book_value 600,000,000 yen, acquisition_cost 60,000,000 yen"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET business_ratio = 0 WHERE data_no = 2 AND asset_no = 1",
         "its year_expense is 404,800 yen on a year_depreciation 404,800 yen, year_special 0 "
         "yen, year_increased 0 yen at business_ratio 0"},
        // A lump-sum asset turned straight-line leaves breakdowns that belong to no lump sum.
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET method = 6, months = 11 WHERE data_no = 2 AND asset_no = 9",
         "books: asset_breakdowns of the row data_no 2, asset_no 9, seq 1 breaks a rule of the "
         "books: a breakdown belongs to a lump-sum asset (method 4) of the register"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET method = 2, months = 11 WHERE data_no = 2 AND asset_no = 9",
         "books: asset_breakdowns of the row data_no 2, asset_no 9, seq 1 breaks a rule of the "
         "books: a breakdown belongs to a lump-sum asset (method 4) of the register",
         kExport},
        {"Quorvin24ToQa51", "demo-blue",
         "UPDATE fixed_assets SET method = 6, months = 11 WHERE data_no = 2 AND asset_no = 9",
         "its asset_no is no lump-sum asset of the register"},
    };
    // Runs every case of the array in one call to the inherited ExpectRefused. A failure there is
    // reported against this test as a whole.
    ExpectRefused(cases);
}

// A value at odds with the books in several rows: one run names each row on standard error, and
// its box counts them all.
TEST_F(BooksValueAgreements, EveryRowAtOddsIsNamedInOneRun) {
    // Unlike BrokenBooks, holds several expected reasons for one SQL change and no key script or
    // status. This test always sends "key F12\n" and always expects status 2.
    struct Case {
        // File name of the program under link_test::BinDir().
        const char* program;
        // Passed to RunProgram beside the home; HomeWith itself takes only the SQL.
        const char* user;
        const char* sql;
        // Each string is searched for with "books: " put in front.
        std::vector<std::string> rows;  // each named on standard error with its own values
    };
    // Each change breaks one rule in exactly three rows, so the box count checked below is 3 for
    // both. Codes 4010000, 4020000 and 4110000 all gain bit 0x80000000. rate + 1000 takes assets
    // 1, 2 and 3 from 46, 500 and 333 thousandths to 1046, 1500 and 1333, each above 1000.
    const Case cases[] = {
        {"Quorvin24ToQf54",
         "demo-corp",
         "UPDATE accounts SET class_code = class_code | 0x80000000 WHERE data_no = 1 AND code IN "
         "(4010000, 4020000, 4110000)",
         {"accounts of the row data_no 1, code 4010000 breaks a rule of the books: an account the "
          "books use (as above) is placed in one statement",
          "accounts of the row data_no 1, code 4020000 breaks a rule of the books: an account the "
          "books use (as above) is placed in one statement",
          "accounts of the row data_no 1, code 4110000 breaks a rule of the books: an account the "
          "books use (as above) is placed in one statement"}},
        {"Quorvin24ToQb52_G",
         "demo-blue",
         "UPDATE fixed_assets SET rate = rate + 1000 WHERE data_no = 2 AND asset_no IN (1, 2, 3)",
         {"fixed_assets of the row data_no 2, asset_no 1 breaks a rule of the books: an asset's "
          "rate is 0 to 1000 thousandths: a rate is at most 1; its rate is 1046",
          "fixed_assets of the row data_no 2, asset_no 2 breaks a rule of the books: an asset's "
          "rate is 0 to 1000 thousandths: a rate is at most 1; its rate is 1500",
          "fixed_assets of the row data_no 2, asset_no 3 breaks a rule of the books: an asset's "
          "rate is 0 to 1000 thousandths: a rate is at most 1; its rate is 1333"}},
    };
    // Each case gets its own home from HomeWith. The output path stays the same for every case,
    // and each case expects it not to exist after its refused run.
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the SQL, since both cases share every other
        // expectation.
        SCOPED_TRACE(c.sql);
        const std::filesystem::path home =
            HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        // Lies in the fixture's m_work, which is also handed to RunProgram.
        const std::filesystem::path out = m_work / "out.xml";
        // The single argument is a comma-separated string whose last field is the output path as
        // link_test::Drive writes it, passed through cp932::ToUtf8. "key F12\n" is the only key
        // script sent.
        const link_test::ChildOutcome run = link_test::RunProgram(
            link_test::BinDir() / c.program, home, c.user, m_work,
            {"12345,1025,7," + cp932::ToUtf8(link_test::Drive(out))}, "key F12\n");
        // Status 2 marks the refusal. The message prints standard error, so a wrong status shows
        // what the program said instead.
        EXPECT_EQ(run.status, 2) << run.stderrText;
        // A refused run leaves no output file.
        EXPECT_FALSE(std::filesystem::exists(out));
        for (const std::string& row : c.rows) {
            // Each row must appear whole, anywhere in standard error; their order is not checked.
            EXPECT_NE(run.stderrText.find("books: " + row), std::string::npos) << run.stderrText;
        }
        // No summary of the form "and N more rows" may appear, such as the one the journal test's
        // month case expects. Here each of the three rows must be named on its own.
        EXPECT_EQ(run.stderrText.find(" more row"), std::string::npos) << run.stderrText;
        // Joins every message-box line of the transcript with no separator, so the count may be
        // found in any one of them.
        std::string boxes;
        for (const std::string& line : run.transcript) {
            if (line.starts_with("msgbox ")) boxes += line;
        }
        // In C++20 a u8 literal is a char8_t array, so the cast lets std::string::find take its
        // UTF-8 bytes. （3 行） is the full-width count of the three rows each case breaks.
        EXPECT_NE(boxes.find(reinterpret_cast<const char*>(u8"（3 行）")), std::string::npos)
            << boxes;
    }
}

}  // namespace
