// Every rule of the books' one table, each broken by three rows of the demo books: one run names
// all three, so that a user puts the books right in one pass. The test goes over the table
// itself: a rule without its case here fails it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "books/BookRules.h"
#include "broken_books.h"

namespace {

namespace fs = std::filesystem;

// The demo books' data set of each user.
const std::map<std::string, long> kDataNo = {
    {"demo-corp", 1},   {"demo-blue", 2},  {"demo-white", 3},     {"demo-general", 4},
    {"demo-simple", 5}, {"demo-corp2", 6}, {"demo-corp-2017", 7},
};

// The rows of `table` of data set `dataNo` whose key columns `key` are among the first three, in
// key order, that meet `cond`: the rows a case breaks.
std::string Three(const std::string& table, const std::string& key, const std::string& cond,
                  long dataNo = 1) {
    return "data_no = " + std::to_string(dataNo) + " AND (" + key + ") IN (SELECT " + key +
           " FROM " + table + " WHERE data_no = " + std::to_string(dataNo) + " AND (" + cond +
           ") ORDER BY " + key + " LIMIT 3)";
}
std::string Lines(const std::string& cond, long dataNo = 1) {
    return Three("journal_lines", "txn_no, line_no", cond, dataNo);
}
// The lines of the first three entries of `lines` lines (1: single-line entries, 2: of several)
// that meet `cond`.
std::string Entries(int lines, const std::string& cond = "1", long dataNo = 1) {
    return "data_no = " + std::to_string(dataNo) +
           " AND txn_no IN (SELECT txn_no FROM journal_lines WHERE data_no = " +
           std::to_string(dataNo) + " GROUP BY txn_no HAVING count(*) " +
           (lines == 1 ? "= 1" : ">= 2") + " AND " + cond + " ORDER BY txn_no LIMIT 3)";
}
// The first three assets of the demo corporation that meet `cond`, changed by `set`.
std::string Assets(const std::string& set, const std::string& cond = "1") {
    return "UPDATE fixed_assets SET " + set + " WHERE " + Three("fixed_assets", "asset_no", cond);
}
// Three new marks of the journal, on the first three lines of data set `dataNo` that meet `cond`.
std::string Marks(const std::string& columns, const std::string& values, const std::string& cond,
                  long dataNo = 1) {
    return "INSERT OR REPLACE INTO journal_tax_marks(data_no, txn_no, line_no, " + columns +
           ") SELECT data_no, txn_no, line_no, " + values +
           " FROM journal_lines WHERE data_no = " + std::to_string(dataNo) + " AND (" + cond +
           ") ORDER BY txn_no, line_no LIMIT 3";
}

// A rule's case: SQL that makes three rows of the demo books break it and no more, run as a user's
// own tools would, with the books' checks off. A new rule adds its case to Cases(): its name as
// "table (columns) the first words of its rule", and the SQL, on demo-corp's books (data_no 1)
// unless the case names another user.
struct RuleCase {
    // The rule: its table, its columns in brackets, then the first words of its rule.
    const char* rule;
    std::string sql;
    // The rows named: fewer than three only where the rule names the data set or the table as a
    // whole, which one run holds to it once.
    int rows = 3;
    // The books the case changes, and for a rule a reader holds on its own, the program whose
    // run holds them to it (none for a rule of a table as a whole that no run asks).
    const char* user = "demo-corp";
    const char* program = "Quorvin24ToQf54";
    // For a rule whose rows are named as values that do not fit their columns: what each such
    // line of standard error says.
    const char* says = nullptr;
};

const std::vector<RuleCase>& Cases() {
    static const std::vector<RuleCase> cases = {
        // The chart, held by the account totals.
        {"journal_lines (debit_code, credit_code) the account a side",
         "UPDATE journal_lines SET debit_code = 9870000 WHERE " + Lines("debit_code <> 0")},
        {"opening_balances (code) the account an opening balance",
         "UPDATE opening_balances SET code = 9000000 + code % 1000000 WHERE " +
             Three("opening_balances", "code, dept_code", "1")},
        {"data_sets (tax_paid_code, tax_received_code) a provisional tax account (0: none) is one",
         "UPDATE data_sets SET tax_paid_code = 9870000 WHERE data_no = 1", 1},
        {"accounts (class_code) an account with postings",
         "UPDATE accounts SET class_code = 0 WHERE data_no = 1 AND code IN (SELECT DISTINCT "
         "debit_code FROM journal_lines WHERE data_no = 1 AND debit_code % 10000 = 0 AND "
         "debit_code <> 0 ORDER BY debit_code LIMIT 3)"},
        {"accounts (kind, class_code) an account (kind 0) that stands",
         "DELETE FROM accounts WHERE data_no = 1 AND code = 4300000; UPDATE accounts SET "
         "class_code = 1082662912 WHERE data_no = 1 AND code = 4360000"},
        {"accounts (code, class_code) a group or total line's code",
         "UPDATE accounts SET class_code = CASE code WHEN 3030000 THEN 1082662912 WHEN 3040000 "
         "THEN 1082408960 ELSE 537133056 END WHERE data_no = 1 AND code IN (3030000, 3040000, "
         "3050000)"},
        {"accounts (side) a group or total line",
         "UPDATE accounts SET side = 2 WHERE data_no = 1 AND code IN (4300000, 5100000, "
         "6100000)"},
        {"accounts (kind) a corporation's chart",
         "DELETE FROM accounts WHERE data_no = 1 AND code IN (4000000, 4900000, 5900000)"},
        {"accounts (hidden) an account or sub-account the books use",
         "UPDATE accounts SET hidden = 1 WHERE data_no = 1 AND code IN (SELECT DISTINCT "
         "debit_code FROM journal_lines WHERE data_no = 1 AND debit_code % 10000 = 0 AND "
         "debit_code <> 0 ORDER BY debit_code LIMIT 3)"},
        {"accounts (kind, code) an account's kind",
         "UPDATE accounts SET kind = 1 WHERE " + Three("accounts", "code", "kind = 0")},
        {"accounts (side) an account's side",
         "UPDATE accounts SET side = 3 WHERE " +
             Three("accounts", "code", "kind = 0 AND code > 4300000")},
        {"accounts (code) a sub-account's account",
         "INSERT INTO accounts(data_no, code, seq, formal_name, kind, side, class_code) VALUES "
         "(1, 4300001, 901, 'a', 1, 1, 0), (1, 4300002, 902, 'b', 1, 1, 0), (1, 4300003, 903, "
         "'c', 1, 1, 0)"},
        {"accounts (hidden) an account's hidden flag",
         "UPDATE accounts SET hidden = 2 WHERE " + Three("accounts", "code", "kind = 0")},
        {"accounts (kind, hidden) a group or total line",
         "UPDATE accounts SET hidden = 1 WHERE " + Three("accounts", "code", "kind = 2")},
        // Three accounts the books do not use, at 0 and below.
        {"accounts (code) an account's code is above 0",
         "UPDATE accounts SET code = CASE code WHEN 1150000 THEN 0 WHEN 1160000 THEN -10000 ELSE "
         "-20000 END WHERE data_no = 1 AND code IN (1150000, 1160000, 4380000)"},
        {"accounts (class_code) an account the books use (as above) is placed",
         "UPDATE accounts SET class_code = class_code | 0x80000000 WHERE data_no = 1 AND code IN "
         "(4010000, 4020000, 4110000)"},
        // Cash in no part of the balance sheet, a loan in two, wages in no part of the
        // manufacturing cost.
        {"accounts (class_code) an account the books use (as above) of the balance sheet",
         "UPDATE accounts SET class_code = CASE code WHEN 1110000 THEN class_code - 0x00800000 "
         "WHEN 2210000 THEN class_code | 0x00800000 ELSE 0x20000008 END WHERE data_no = 1 AND "
         "code IN (1110000, 2210000, 8110000)"},
        // Cash also a non-current asset, sales also a cost of sales, the tax also ordinary.
        {"accounts (class_code) an account the books use (as above) falls under at most",
         "UPDATE accounts SET class_code = class_code | CASE code WHEN 1110000 THEN 0x00040000 "
         "WHEN 4010000 THEN 0x00004000 ELSE 0x00800000 END WHERE data_no = 1 AND code IN "
         "(1110000, 4010000, 7000000)"},
        {"accounts (kind, class_code) the chart holds one retained-earnings account",
         "UPDATE accounts SET class_code = 0x80281048 WHERE " +
             Three("accounts", "code", "kind = 0 AND code > 3020000")},
        // The data set: one row, held once.
        {"data_sets (form) the form", "UPDATE data_sets SET form = 2 WHERE data_no = 1", 1},
        {"data_sets (business_kind) the business kind",
         "UPDATE data_sets SET business_kind = 7 WHERE data_no = 1", 1},
        {"data_sets (taxation_type) the taxation type",
         "UPDATE data_sets SET taxation_type = 3 WHERE data_no = 1", 1},
        {"data_sets (main_business_type) the main business type",
         "UPDATE data_sets SET main_business_type = 7 WHERE data_no = 1", 1},
        {"data_sets (closing_day) the months close",
         "UPDATE data_sets SET closing_day = 0 WHERE data_no = 1", 1},
        {"data_sets (interim_closing, manufacturing_cost, companies_act, tax_inclusive) each",
         "UPDATE data_sets SET interim_closing = 2 WHERE data_no = 1", 1},
        {"data_sets (intro_month) the month the books start",
         "UPDATE data_sets SET intro_month = 13 WHERE data_no = 1", 1},
        {"data_sets (period_start, period_end) the period's first and last days",
         "UPDATE data_sets SET period_end = 20250230 WHERE data_no = 1", 1},
        {"data_sets (period_start, period_end) the period starts",
         "UPDATE data_sets SET period_end = 20260331 WHERE data_no = 1", 1},
        {"data_sets (period_start, period_end) an individual's year",
         "UPDATE data_sets SET period_start = 20240201, period_end = 20250131 WHERE data_no = 2", 1,
         "demo-blue"},
        {"data_sets (companies_act) only a corporation's books",
         "UPDATE data_sets SET companies_act = 1 WHERE data_no = 2", 1, "demo-blue"},
        {"data_sets (tax_paid_code, tax_received_code) the provisional tax accounts are two",
         "UPDATE data_sets SET tax_received_code = 1190000 WHERE data_no = 1", 1},
        {"data_sets (tax_paid_code, tax_received_code) a provisional tax account (other than 0)",
         "UPDATE data_sets SET tax_paid_code = 4380000 WHERE data_no = 1", 1},
        {"data_sets (tax_inclusive, tax_paid_code, tax_received_code) books kept tax-inclusive",
         "UPDATE data_sets SET tax_inclusive = 1 WHERE data_no = 1", 1},
        {"data_sets (manufacturing_cost) books that use a manufacturing account",
         "UPDATE data_sets SET manufacturing_cost = 0 WHERE data_no = 1", 1},
        // The lines.
        {"journal_lines (entry_date, month_pos) a line's entry_date",
         "UPDATE journal_lines SET entry_date = 20240230 WHERE " +
             Entries(1, "min(month_pos) = 11")},
        {"journal_lines (month_pos) a line stands at month position 15",
         "UPDATE data_sets SET interim_closing = 0 WHERE data_no = 1; UPDATE journal_lines SET "
         "month_pos = 6 WHERE data_no = 1 AND month_pos = 15; UPDATE journal_lines SET month_pos "
         "= 15 WHERE " +
             Entries(1, "min(month_pos) = 9")},
        // A year of six months, which keeps three lines past its end.
        {"journal_lines (month_pos) a line's month_pos names a month",
         "UPDATE data_sets SET period_end = 20240930 WHERE data_no = 1; DELETE FROM "
         "journal_tax_marks WHERE data_no = 1; DELETE FROM journal_lines WHERE data_no = 1 AND "
         "month_pos BETWEEN 7 AND 12 AND txn_no NOT IN (SELECT txn_no FROM journal_lines WHERE " +
             Entries(1, "min(month_pos) = 7") +
             "); UPDATE journal_lines SET entry_date = 20240930 WHERE data_no = 1 AND month_pos = "
             "18"},
        {"journal_lines (txn_no, entry_date, month_pos) the lines of an entry",
         "UPDATE journal_lines SET month_pos = month_pos + 1 WHERE line_no = 1 AND " + Entries(2)},
        {"journal_lines (compound_code) every line of an entry",
         "UPDATE journal_lines SET compound_code = 34 WHERE " + Entries(1)},
        {"journal_lines (debit_amount, credit_amount) the debits and the credits",
         "UPDATE journal_lines SET debit_amount = debit_amount + 10000 WHERE " + Entries(1)},
        {"journal_lines (debit_code, credit_code) an amount, a tax",
         "UPDATE journal_lines SET debit_code = 0 WHERE " + Lines("debit_amount <> 0")},
        {"journal_lines (debit_tax_class, credit_tax_class) a side's tax class",
         "UPDATE journal_lines SET debit_tax_class = 99 WHERE " + Lines("1")},
        {"journal_lines (debit_tax_rate, credit_tax_rate) a side's tax rate",
         "UPDATE journal_lines SET debit_tax_rate = 7 WHERE " + Lines("1")},
        {"journal_lines (debit_business_type, credit_business_type) a side's business type",
         "UPDATE journal_lines SET debit_business_type = 9 WHERE " + Lines("1")},
        {"journal_lines (debit_dept, credit_dept) a side's department",
         "UPDATE journal_lines SET debit_dept = 99 WHERE " + Lines("debit_code <> 0")},
        {"journal_lines (debit_tax, credit_tax) a tax stands only",
         "UPDATE journal_lines SET debit_tax = 10000 WHERE " +
             Lines("debit_code <> 0 AND debit_tax_class = 0 AND debit_amount > 10000")},
        {"journal_lines (debit_amount, debit_tax, credit_amount, credit_tax) a side's tax",
         "UPDATE journal_lines SET debit_tax = debit_amount + 10000 WHERE " +
             Lines("debit_amount > 0")},
        // Books kept tax-exclusive without a provisional tax received account, three credit
        // sides still bearing a tax.
        {"journal_lines (debit_tax, credit_tax, tax_inclusive) books kept tax-exclusive",
         "UPDATE data_sets SET tax_received_code = 0 WHERE data_no = 1; UPDATE journal_lines SET "
         "credit_tax = 0 WHERE data_no = 1 AND credit_tax <> 0 AND NOT (" +
             Lines("credit_tax <> 0") + ")"},
        {"journal_lines (debit_tax_class, debit_tax_rate, credit_tax_class, credit_tax_rate) a "
         "side of a class",
         "UPDATE journal_lines SET debit_tax_rate = 0 WHERE " + Lines("debit_tax_class = 21")},
        {"journal_lines (entry_date, debit_tax_rate, credit_tax_rate) a rate",
         "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 10 WHERE " +
             Lines("credit_code <> 0", 7),
         3, "demo-corp-2017"},
        {"journal_lines (debit_amount, debit_tax, credit_amount, credit_tax, month_pos) an amount",
         "UPDATE journal_lines SET debit_amount = '1,000' WHERE " + Lines("debit_code <> 0"), 3,
         "demo-corp", "Quorvin24ToQf54", "holds the text '1,000', not an integer"},
        {"journal_tax_marks (debit_reduced, credit_reduced) a reduced-rate mark",
         Marks("debit_reduced", "1", "debit_code <> 0 AND debit_tax_rate <> 8")},
        {"journal_tax_marks (txn_no, line_no) a row of marks",
         "INSERT INTO journal_tax_marks(data_no, txn_no, line_no) VALUES (1, 99991, 1), (1, "
         "99992, 1), (1, 99993, 1)"},
        {"journal_tax_marks (debit_no_invoice, credit_no_invoice) a no-invoice mark",
         Marks("debit_no_invoice", "1", "debit_code <> 0 AND debit_tax_class = 0")},
        {"journal_tax_marks (debit_reduced, debit_no_invoice, credit_reduced, credit_no_invoice) "
         "a mark stands",
         Marks("debit_no_invoice", "1", "debit_code <> 0", 7), 3, "demo-corp-2017"},
        // Opening balances and departments.
        {"opening_balances (debit_amount, credit_amount) the opening balances' debits",
         "UPDATE opening_balances SET debit_amount = debit_amount + 10000 WHERE data_no = 1 AND "
         "debit_amount > 0",
         1},
        {"opening_balances (code) only a balance-sheet account",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount) VALUES (1, "
         "4310000, 0, 10000), (1, 4320000, 0, 10000), (1, 4330000, 0, 10000)"},
        {"opening_balances (code) an opening balance names an account",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount, credit_amount) "
         "VALUES (1, 0, 1, 0, 0), (1, 0, 2, 0, 0), (1, 0, 3, 0, 0)"},
        {"opening_balances (dept_code) an opening balance's department",
         "UPDATE opening_balances SET dept_code = 99 WHERE " +
             Three("opening_balances", "code, dept_code", "1")},
        {"departments (parent_code) a department's parent",
         "UPDATE departments SET parent_code = 99 WHERE " + Three("departments", "code", "1")},
        {"departments (code, parent_code) a department's parents",
         "UPDATE departments SET parent_code = CASE code WHEN 1 THEN 3 WHEN 2 THEN 1 ELSE 2 END "
         "WHERE data_no = 1"},
        {"departments (kind) a department's kind",
         "UPDATE departments SET kind = 5 WHERE " + Three("departments", "code", "1")},
        // The fixed-asset register.
        {"fixed_assets (kind_code) an asset's kind", Assets("kind_code = 99")},
        {"fixed_assets (method) an asset's method", Assets("method = 9")},
        {"fixed_assets (useful_life) an asset depreciated",
         Assets("method = 2, uniform = 0, useful_life = 0", "kind_code <> 11")},
        {"fixed_assets (acquisition_date, service_date, retirement_date) an asset's acquisition",
         Assets("acquisition_date = 20240230")},
        {"fixed_assets (retirement_kind, income_category) an asset's retirement kind",
         Assets("retirement_kind = 6")},
        {"fixed_assets (business_ratio, sga_share, months, months_divisor) an asset's",
         Assets("business_ratio = 10001")},
        {"fixed_assets (limit_entered, months_input) an asset's", Assets("limit_entered = 2")},
        {"fixed_assets (service_date, retirement_date) an asset is put",
         Assets("service_date = 19000101", "acquisition_date > 19000101")},
        {"fixed_assets (acquisition_date, service_date, retirement_date) an asset of the data",
         Assets("acquisition_date = 20260101, service_date = 0", "retirement_date = 0")},
        {"fixed_assets (compression_amount, accumulated_depreciation) an asset's compression",
         Assets("compression_amount = acquisition_cost + 10000")},
        {"fixed_assets (opening_book_value, closing_book_value) an asset's book values",
         Assets("opening_book_value = -10000")},
        {"fixed_assets (year_depreciation, year_special, year_increased, year_expense) an "
         "asset's depreciation",
         Assets("year_depreciation = -10000")},
        {"fixed_assets (closing_book_value, retirement_kind) an asset sold",
         Assets("retirement_kind = 4, closing_book_value = 10000")},
        {"fixed_assets (kind_code, year_depreciation, accumulated_depreciation) construction",
         Assets("kind_code = 11, year_depreciation = 10000")},
        // An asset's values against its cost and its data set's year (demo-corp's from 20240401 to
        // 20250331).
        {"fixed_assets (retirement_date, year_depreciation) an asset retired before the data "
         "set's year",
         Assets("retirement_date = 20240301, retirement_kind = 5", "year_depreciation <> 0")},
        {"fixed_assets (service_date, year_depreciation) an asset not yet put into service",
         Assets("service_date = 0", "year_depreciation <> 0")},
        {"fixed_assets (months, service_date, retirement_date) an asset's months of depreciation",
         Assets("service_date = 20250301, months = 12",
                "acquisition_date < 20250301 AND method NOT IN (4, 7) AND kind_code <> 11")},
        {"fixed_assets (opening_book_value, acquisition_date) an asset acquired in the data set's "
         "year",
         Assets("acquisition_date = 20240401, service_date = 20240401", "opening_book_value <> 0")},
        {"fixed_assets (rate) an asset's rate", Assets("rate = 1250")},
        {"fixed_assets (base_amount, revised_cost, inherited_book_value) an asset's depreciation "
         "base",
         Assets("base_amount = acquisition_cost + 10000")},
        {"fixed_assets (business_ratio, year_expense) an individual's asset",
         "UPDATE fixed_assets SET business_ratio = 0 WHERE " +
             Three("fixed_assets", "asset_no", "year_expense <> 0", 2),
         3, "demo-blue"},
        {"fixed_assets (income_category) an individual's asset",
         "UPDATE data_sets SET business_kind = 3 WHERE data_no = 2; UPDATE fixed_assets SET "
         "income_category = 1 WHERE data_no = 2; UPDATE fixed_assets SET income_category = 3 "
         "WHERE " +
             Three("fixed_assets", "asset_no", "1", 2),
         3, "demo-blue"},
        {"asset_kinds (method) a kind's method",
         "UPDATE asset_kinds SET method = 5 WHERE " + Three("asset_kinds", "kind_code", "1")},
        {"asset_breakdowns (asset_no, acquisition_date) a breakdown belongs",
         "UPDATE asset_breakdowns SET acquisition_date = 20240230 WHERE " +
             Three("asset_breakdowns", "asset_no, seq", "1", 2),
         3, "demo-blue"},
        {"asset_breakdowns (acquisition_cost) the breakdowns of a lump-sum asset",
         "INSERT INTO asset_breakdowns(data_no, asset_no, seq, acquisition_cost) SELECT data_no, "
         "asset_no, 99, -10000 FROM fixed_assets WHERE data_no = 1 ORDER BY asset_no LIMIT 3"},
        {"asset_breakdowns (acquisition_date) a breakdown is acquired",
         "UPDATE asset_breakdowns SET acquisition_date = 20260101 WHERE " +
             Three("asset_breakdowns", "asset_no, seq", "1", 2),
         3, "demo-blue"},
        // The records saved with a data set: the statements' general settings are one row.
        {"saved_statements (kind, content) saved statements",
         "DELETE FROM saved_statements WHERE data_no = 1 AND kind = 1000", 1},
        {"individual_saved_returns (part) a saved return",
         "UPDATE data_sets SET business_kind = 1 WHERE data_no = 2; DELETE FROM "
         "individual_saved_returns WHERE data_no = 2 AND part IN (1, 2) AND (part, record) NOT IN "
         "(SELECT part, record FROM individual_saved_returns WHERE data_no = 2 AND part IN (1, 2) "
         "ORDER BY part, record LIMIT 3)",
         3, "demo-blue"},
        // A data set saves one general part's record 0, which holds the real-estate income.
        {"individual_saved_returns (part, record, bytes) the real-estate income",
         "UPDATE data_sets SET business_kind = 4 WHERE data_no = 2; UPDATE "
         "individual_saved_returns SET bytes = CAST(printf('%.542c', 'A') AS BLOB) WHERE data_no "
         "= 2 AND part = 0 AND record = 0",
         1, "demo-blue"},
        // The individual's statements.
        {"individual_statement_lines (form, statement, part) a statement line",
         "UPDATE individual_statement_lines SET part = 5 WHERE " +
             Three("individual_statement_lines", "form, statement, part, line_no",
                   "statement = 0 AND part = 0", 2),
         3, "demo-blue"},
        {"individual_statement_lines (item_code) a line's item code",
         "UPDATE individual_statement_lines SET item_code = 999 WHERE " +
             Three("individual_statement_lines", "form, statement, part, line_no",
                   "statement = 0 AND part = 0 AND item_code <> 0", 2),
         3, "demo-blue"},
        {"individual_statement_lines (form, statement) a statement line is of its data set's",
         "UPDATE individual_statement_lines SET form = 4 WHERE " +
             Three("individual_statement_lines", "form, statement, part, line_no",
                   "statement = 0 AND part = 0", 2),
         3, "demo-blue"},
        {"individual_statement_lines (form, statement, part, item_code) no two lines",
         "UPDATE individual_statement_lines SET item_code = 104 WHERE data_no = 2 AND form = 3 "
         "AND statement = 0 AND part = 0 AND line_no IN (3, 4, 5)",
         3, "demo-blue"},
        {"individual_statement_lines (line_no) the profit-and-loss lines",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND form = 3 AND part = 0 AND "
         "line_no = 10",
         3, "demo-blue", "Quorvin24ToQb52"},
        {"individual_statement_lines (line_no) a blue-form profit and loss",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND form = 3 AND part = 0 AND "
         "line_no >= 20",
         3, "demo-blue"},
        {"individual_statement_lines (statement, part, line_no, item_code) a profit-and-loss or "
         "manufacturing-cost line's item code",
         "UPDATE individual_statement_lines SET item_code = 122 WHERE " +
             Three("individual_statement_lines", "form, statement, part, line_no",
                   "statement = 1 AND part = 0 AND line_no > 1 AND item_code <> 0", 2),
         3, "demo-blue"},
        // 租税公課, 水道光熱費 and 旅費交通費 of the blue business statement, at a total's code;
        // 通信費 too, but without an amount, which the return loses nothing of, and a total of
        // its own name.
        {"individual_statement_lines (name, item_code) a profit-and-loss or manufacturing-cost "
         "line named",
         "UPDATE individual_statement_lines SET item_code = 0 WHERE " +
             Three("individual_statement_lines", "form, statement, part, line_no",
                   "statement = 0 AND part = 0 AND line_no BETWEEN 5 AND 7", 2) +
             "; UPDATE individual_statement_lines SET item_code = 0, opening = 0, amount = 0 "
             "WHERE data_no = 2 AND form = 3 AND statement = 0 AND part = 0 AND line_no = 8; "
             "UPDATE individual_statement_lines SET item_code = 0, name = 'total' WHERE data_no "
             "= 2 AND form = 3 AND statement = 0 AND part = 0 AND line_no = 9",
         3, "demo-blue"},
        {"individual_statement_lines (line_no, item_code) the line of the income",
         "UPDATE individual_statement_lines SET item_code = 130 WHERE data_no = 2 AND form = 3 "
         "AND part = 0 AND (statement, line_no) IN (VALUES (0, 43), (1, 21), (2, 46))",
         3, "demo-blue"},
        // The business statement's two manufacturing lines and the agricultural statement's
        // assets line, moved to a manufacturing part of their own.
        {"individual_statement_lines (statement, part) a manufacturing-cost line",
         "UPDATE individual_statement_lines SET statement = 1 WHERE data_no = 2 AND part = 3; "
         "UPDATE individual_statement_lines SET part = 3 WHERE data_no = 2 AND statement = 2 AND "
         "part = 1",
         3, "demo-blue"},
        // The tables of eras and rate days are held as a whole.
        {"eras (start_date) the table holds the eras", "DELETE FROM eras", 1},
        // No program's run asks the days of the rates of the table itself (the rules read them):
        // the case is not run.
        {"tax_rate_days (start_date) the table holds the days", "DELETE FROM tax_rate_days", 1,
         "demo-corp", nullptr},
    };
    return cases;
}

// Whether `c` is the case of `rule`.
bool CaseOf(const RuleCase& c, const books::BookRule& rule) {
    const std::string name = std::string(rule.table) + " (" + rule.columns + ") ";
    const std::string_view text = c.rule;
    return text.starts_with(name) &&
           std::string_view(rule.words).starts_with(text.substr(name.size()));
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// What the rows at fault hold (内容) is told in the accountant's words, whatever found them: no
// run of English words, and one such line at least.
void ExpectHoldsInJapanese(const std::string& text) {
    static const std::regex kEnglish("[A-Za-z]{2,}[ ,;:()'-]+[A-Za-z]{2,}");
    const std::string holds = link_test::U8(u8"内容：");
    std::size_t lines = 0;
    for (std::size_t at = text.find(holds); at != std::string::npos;
         at = text.find(holds, at + 1)) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        ++lines;
        EXPECT_FALSE(std::regex_search(line, kEnglish)) << line;
    }
    EXPECT_GT(lines, 0u) << text;
}

class EveryRule : public every_program::BrokenBooksRun {
protected:
    // The rows one run names of `rule`, broken as `c` breaks it: by the rule's statement where
    // it has one, which every reader asks; else by the program's run, in the list its box opens.
    std::size_t NamedRows(const books::BookRule& rule, const RuleCase& c) {
        const fs::path home = HomeWith("PRAGMA ignore_check_constraints = ON; " + c.sql);
        const long dataNo = kDataNo.at(c.user);
        if (rule.Stated()) {
            sqlite3* db = nullptr;
            EXPECT_EQ(
                sqlite3_open_v2((home / "books.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                SQLITE_OK);
            books::ForgetRuleChecks();
            // No home is open here: the box's words are asked for without a list to write.
            books::NoteBrokenRowsFolder("");
            ::testing::internal::CaptureStderr();
            const long found = books::StateRuleBreaks(db, dataNo, rule);
            const std::string said = ::testing::internal::GetCapturedStderr();
            ExpectHoldsInJapanese(cp932::ToUtf8(books::BrokenRuleForBox()));
            sqlite3_close(db);
            books::ForgetRuleChecks();
            EXPECT_EQ(found, c.rows) << said;
            return Count(said, std::string("breaks a rule of the books: ") + rule.words);
        }
        const link_test::ChildOutcome run = link_test::RunProgram(
            link_test::BinDir() / c.program, home, c.user, m_work,
            {"12345,1025,7," + cp932::ToUtf8(link_test::Drive(m_work / "out.xml"))}, "key F12\n");
        EXPECT_EQ(run.status, 2) << run.stderrText;
        ExpectHoldsInJapanese(link_test::ReadFile(home / "output" / books::kBrokenRowsList));
        if (c.says != nullptr) {
            std::size_t named = 0;
            for (std::size_t at = 0; at < run.stderrText.size();) {
                const std::size_t end = run.stderrText.find('\n', at);
                const std::string line = run.stderrText.substr(at, end - at);
                if (line.starts_with(std::string("books: ") + rule.table) &&
                    line.find(c.says) != std::string::npos) {
                    ++named;
                }
                at = end == std::string::npos ? end : end + 1;
            }
            return named;
        }
        const std::string list = link_test::ReadFile(home / "output" / books::kBrokenRowsList);
        const std::size_t named =
            Count(list, link_test::U8(u8"規則：") + cp932::ToUtf8(rule.ja) + "\n");
        EXPECT_EQ(named, static_cast<std::size_t>(c.rows)) << run.stderrText << list;
        return named;
    }
};

// Each case names one rule of the table, and each rule has its case: a rule added without one
// fails here.
TEST(EveryRuleCases, EveryRuleOfTheTableHasItsThreeRowCase) {
    for (const books::BookRule& rule : books::BookRules()) {
        std::size_t cases = 0;
        for (const RuleCase& c : Cases()) cases += CaseOf(c, rule) ? 1 : 0;
        EXPECT_EQ(cases, 1u) << "the rule " << rule.table << " (" << rule.columns << ") \""
                             << rule.words << "\" needs one case in " << __FILE__
                             << ": SQL that makes three rows of the demo books break it";
    }
    for (const RuleCase& c : Cases()) {
        std::size_t rules = 0;
        for (const books::BookRule& rule : books::BookRules()) rules += CaseOf(c, rule) ? 1 : 0;
        EXPECT_EQ(rules, 1u) << c.rule;
        EXPECT_TRUE(kDataNo.count(c.user) != 0) << c.rule;
    }
}

TEST_F(EveryRule, ThreeRowsBreakingARuleAreNamedInOneRun) {
    for (const books::BookRule& rule : books::BookRules()) {
        for (const RuleCase& c : Cases()) {
            if (!CaseOf(c, rule)) continue;
            SCOPED_TRACE(c.rule);
            // Fewer rows only where the rule names the data set or a table as a whole.
            if (c.rows != 3) {
                EXPECT_EQ(c.rows, 1);
            }
            if (!rule.Stated() && c.program == nullptr) continue;
            EXPECT_EQ(NamedRows(rule, c), static_cast<std::size_t>(c.rows)) << c.sql;
        }
    }
}

}  // namespace
