// The register, its breakdowns and the records saved with a data set, each made to disagree with
// another value by one statement on the demo books: the run that reads the row refuses it with
// the row, the values and the rule, and writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "broken_books.h"
#include "link_test/AppSupport.h"

namespace {

using every_program::BrokenBooks;

// The fixture supplies HomeWith and m_work, which the test body uses unqualified; it adds nothing
// of its own beyond the DemoHomeRun base.
class AssetAgreements : public link_test::DemoHomeRun {};

// This follows the no-caller form that ExecuteScript builds: the text is set into control 1007 and
// control 1005 is clicked. Only the Quorvin24ToQn57 cases pass it, and every other case leaves
// that field out.
constexpr const char* kExport = "set 1007 PATH\nclick 1005\n";

// Each case alters one row of one demo home with a single statement. It names the program that
// must refuse the result, and the refusal text that row, its values and the rule must produce.
TEST_F(AssetAgreements, AnAssetOrSavedRecordAtOddsWithItsRowOrDataSetIsRefused) {
    // Each entry gives the program, the demo home, the statement and the expected refusal, plus an
    // optional script. Money is stored in ten-thousandths of a yen: accumulated_depreciation
    // 700000000000 reads as 70,000,000 yen, acquisition_cost + 10000 turns 8,800,000 into
    // 8,800,001, and year_depreciation + 1 gives 192,570.0001. Dates are yyyymmdd integers. Where
    // a rule's full wording is already written out in an earlier case, later cases for that rule
    // give only the text from "its" onward, which carries the row's values.
    const BrokenBooks cases[] = {
        // Dates: against each other and the data set's year.
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET retirement_date = 20050101 WHERE data_no = 2 AND asset_no = 7",
         "books: fixed_assets of the row data_no 2, asset_no 7 breaks a rule of the books: an "
         "asset is put into service and retired on or after the day it was acquired, and retired "
         "on or after the day it was put into service (a date of 0: not yet); its retirement_date "
         "20050101 lies before its acquisition_date 20060701"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET service_date = 0, retirement_date = 19980101 WHERE data_no = 2 "
         "AND asset_no = 13",
         "its retirement_date 19980101 lies before its acquisition_date 19990401", kExport},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET service_date = 20160301 WHERE data_no = 2 AND asset_no = 1",
         "its service_date 20160301 lies before its acquisition_date 20160401", kExport},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE fixed_assets SET acquisition_date = 20250701, service_date = 20250701 WHERE "
         "data_no = 6 AND asset_no = 1",
         "books: fixed_assets of the row data_no 6, asset_no 1 breaks a rule of the books: an "
         "asset of the data set's register is acquired, put into service and retired on or before "
         "the last day of the data set's year (`data_sets.period_end`); its acquisition_date "
         "20250701 lies after the data set's period_end 20250331"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET acquisition_date = 20250301, service_date = 20250301 WHERE "
         "data_no = 2 AND asset_no = 3",
         "its acquisition_date 20250301 lies after the data set's period_end 20241231"},
        // Figures: against the cost and each other.
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET accumulated_depreciation = 700000000000 WHERE data_no = 1 AND "
         "asset_no = 1",
         "books: fixed_assets of the row data_no 1, asset_no 1 breaks a rule of the books: an "
         "asset's compression amount and its accumulated depreciation each lie between 0 and its "
         "acquisition cost; its acquisition_cost 60,000,000 yen, compression_amount 0 "
         "yen, accumulated_depreciation 70,000,000 yen",
         kExport},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET compression_amount = acquisition_cost + 10000 WHERE data_no = 2 "
         "AND asset_no = 1",
         "its acquisition_cost 8,800,000 yen, compression_amount 8,800,001 yen"},
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET closing_book_value = 40000000000 WHERE data_no = 1 AND "
         "asset_no = 2",
         "books: fixed_assets of the row data_no 1, asset_no 2 breaks a rule of the books: an "
         "asset's book values at the start and the end of the year each lie between 0 and its "
         "acquisition cost less its compression amount; its opening_book_value 1,500,000 yen, "
         "closing_book_value 4,000,000 yen, acquisition_cost 3,000,000 yen, compression_amount 0 "
         "yen",
         kExport},
        // Within the cost, but above the cost less the compression deducted from it.
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET compression_amount = 1000000000, closing_book_value = "
         "29000010000 WHERE data_no = 1 AND asset_no = 2",
         "books: fixed_assets of the row data_no 1, asset_no 2 breaks a rule of the books: an "
         "asset's book values at the start and the end of the year each lie between 0 and its "
         "acquisition cost less its compression amount; its opening_book_value 1,500,000 yen, "
         "closing_book_value 2,900,001 yen, acquisition_cost 3,000,000 yen, compression_amount "
         "100,000 yen",
         kExport},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET year_expense = year_depreciation + 1 WHERE data_no = 2 AND "
         "asset_no = 3",
         "books: fixed_assets of the row data_no 2, asset_no 3 breaks a rule of the books: an "
         "asset's depreciation of the year (computed, special, increased) is 0 or more and adds "
         "up to at most its acquisition cost less its compression amount, and the amount taken "
         "into necessary expenses lies between 0 and that depreciation; its year_depreciation "
         "192,570 yen, year_special 0 yen, year_increased 0 yen, year_expense 192,570.0001 yen"},
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET closing_book_value = 10000 WHERE data_no = 2 AND asset_no = 7",
         "books: fixed_assets of the row data_no 2, asset_no 7 breaks a rule of the books: an "
         "asset sold or removed (retirement_kind 4 or 5) holds no book value at the year's end; "
         "its closing_book_value is 1 yen (retirement_kind 4)"},
        // Removed, as sold: no book value is left at the year's end.
        {"Quorvin24ToQb52_G", "demo-blue",
         "UPDATE fixed_assets SET closing_book_value = 10000 WHERE data_no = 2 AND asset_no = 13",
         "books: fixed_assets of the row data_no 2, asset_no 13 breaks a rule of the books: an "
         "asset sold or removed (retirement_kind 4 or 5) holds no book value at the year's end; "
         "its closing_book_value is 1 yen (retirement_kind 5)"},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE fixed_assets SET year_depreciation = 1000000 WHERE data_no = 2 AND asset_no = 14",
         "books: fixed_assets of the row data_no 2, asset_no 14 breaks a rule of the books: "
         "construction in progress (kind 11) is not depreciated: its depreciation of the year "
         "(computed, special, increased), its expense and its accumulated depreciation are 0; "
         "its kind_code is 11 and its year_depreciation 100 yen",
         kExport},
        // The income of an asset against the data set's business kind.
        {"Quorvin24ToQb52_G", "demo-general",
         "UPDATE fixed_assets SET income_category = 3 WHERE data_no = 4 AND asset_no = 1",
         "books: fixed_assets of the row data_no 4, asset_no 1 breaks a rule of the books: an "
         "individual's asset (form 3 or 4) in books of several incomes (business kind 3 to 6) "
         "belongs to one of them: 1 general business to business kinds 3, 4 and 6, 2 real "
         "estate to 3, 5 and 6, 3 agriculture to 4, 5 and 6; its income_category is 3, in books "
         "of business_kind 3 (form 3)"},
        // Breakdowns against their asset and the year.
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE asset_breakdowns SET acquisition_cost = acquisition_cost + 1 WHERE data_no = 2 "
         "AND asset_no = 9 AND seq = 3",
         "books: asset_breakdowns of the row data_no 2, asset_no 9 breaks a rule of the books: "
         "the breakdowns of a lump-sum asset each cost 0 or more and add up to at most the "
         "asset's acquisition cost; its breakdowns' acquisition_cost add up to 190,000.0001 "
         "yen (the least 10,000.0001 yen), the asset's acquisition_cost 190,000 yen",
         kExport},
        {"Quorvin24ToQn57", "demo-blue",
         "UPDATE asset_breakdowns SET acquisition_date = 20250210 WHERE data_no = 2 AND seq = 1",
         "books: asset_breakdowns of the row data_no 2, asset_no 9, seq 1 breaks a rule of the "
         "books: a breakdown is acquired on or before the last day of the data set's year "
         "(`data_sets.period_end`); its acquisition_date 20250210 lies after the data set's "
         "period_end 20241231",
         kExport},
        // The records saved with a data set.
        {"Quorvin24ToQf54", "demo-corp",
         "DELETE FROM saved_statements WHERE data_no = 1 AND kind = 1000",
         "books: saved_statements of the row data_no 1, kind 0 breaks a rule of the books: saved "
         "statements whose general settings (kind 0) say notes exist (`Note=` above 0) hold the "
         "notes settings (kind 100) and the notes text (kind 1000) beside them; its content says "
         "Note=1, but the data set holds no notes text (kind 1000)"},
        {"Quorvin24ToQp58", "demo-corp",
         "DELETE FROM saved_statements WHERE data_no = 1 AND kind = 100",
         "its content says Note=1, but the data set holds no notes settings (kind 100)"},
        {"Quorvin24ToQb52", "demo-white",
         "INSERT INTO individual_saved_returns(data_no, part, record, bytes) VALUES (3, 2, 0, "
         "X'00')",
         "books: individual_saved_returns of the row data_no 3, part 2, record 0 breaks a rule of "
         "the books: a saved return is an individual's (the data set's form 3 or 4), and holds a "
         "real-estate part (1) only for a business kind with real-estate income (2, 3, 5, 6) and "
         "an agriculture part (2) only for one with agriculture income (4, 5, 6); its part is 2, "
         "in books of form 4, business_kind 3"},
    };
    // Every case must be refused, and none may be waved through. A case that expects more or less
    // text than the program prints fails on its own entry, because the BrokenBooks is passed whole
    // to ExpectBooksRefused.
    for (const BrokenBooks& c : cases) {
        // HomeWith gets only this case's statement, so each break is judged alone rather than
        // together with another case's changes. For example, the compression case sets
        // compression_amount to 100,000 yen and closing_book_value to 2,900,001 yen. That value is
        // still inside the 3,000,000 yen cost, yet one yen above cost less compression
        // (2,900,000), so only the book-value rule is crossed.
        every_program::ExpectBooksRefused(c, HomeWith(c.sql), m_work);
    }
}

}  // namespace
