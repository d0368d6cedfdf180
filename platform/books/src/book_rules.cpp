#include "books/BookRules.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "rules.h"
#include "session.h"

namespace books {

namespace {

// The keys the statements name their rows by, as the readers' own reasons do.
#define DATA_KEY "'data_no ' || data_no"
#define LINE_KEY DATA_KEY " || ', txn_no ' || txn_no || ', line_no ' || line_no"
#define CODE_KEY DATA_KEY " || ', code ' || code"
#define OPENING_KEY CODE_KEY " || ', dept_code ' || dept_code"

// Each side of a journal line, as the statements over both sides take them.
#define SIDES(debit, credit) debit " UNION ALL " credit

// The tax classes the product has: none (0) and 10 to 48.
#define TAX_CLASS_KEPT(c) "(" c " = 0 OR " c " BETWEEN 10 AND 48)"

constexpr BookRule kRules[] = {
    // The chart.
    {"journal_lines", "debit_code, credit_code",
     "the account a side of a line names (a code other than 0) is an account or sub-account of "
     "the chart (`accounts` of the data set), not a group or total line, and a sub-account's "
     "account is in the chart",
     "the account totals, the journal questions", nullptr},
    {"opening_balances", "code", "the account an opening balance names is one of the chart, as above",
     "the account totals", nullptr},
    {"data_sets", "tax_paid_code, tax_received_code",
     "a provisional tax account (0: none) is one of the chart, as above", "the account totals",
     nullptr},
    {"accounts", "class_code",
     "an account with postings (journal lines or opening balances, its sub-accounts' included) "
     "has a classification (class_code other than 0), so a statement can place it",
     "the account totals, the journal questions", nullptr},
    {"accounts", "kind, class_code",
     "an account (kind 0) that stands at the very class of a group or total line of the "
     "hierarchy has that line (kind 2, the same class) in the chart beside it: without it a "
     "statement would take the account for that line",
     "the account totals", nullptr},
    {"accounts", "kind",
     "a corporation's chart holds every group or total line of the hierarchy under which an "
     "account of it holds an amount: without it a statement would miss that line's total",
     "the account totals, once the sums are known", nullptr},
    {"accounts", "hidden",
     "an account or sub-account the books use (a journal line or an opening balance names it) "
     "is not hidden",
     "the accounts of the data set, read once",
     "SELECT " CODE_KEY ", 'it is hidden (hidden ' || hidden || ') and ' || CASE WHEN EXISTS "
     "(SELECT 1 FROM opening_balances o WHERE o.data_no = ?1 AND o.code = a.code) THEN 'has an "
     "opening balance' ELSE 'journal lines name it' END FROM accounts a WHERE data_no = ?1 AND "
     "hidden <> 0 AND (EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND "
     "j.debit_code = a.code) OR EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND "
     "j.credit_code = a.code) OR EXISTS (SELECT 1 FROM opening_balances o WHERE o.data_no = ?1 "
     "AND o.code = a.code)) ORDER BY code"},
    // The data set.
    {"data_sets", "form",
     "the form is 0 or 1 (a corporation), 3 (a blue-form individual) or 4 (a white-form "
     "individual)",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its form is ' || quote(form) FROM data_sets WHERE data_no = ?1 AND "
     "form NOT IN (0, 1, 3, 4)"},
    {"data_sets", "business_kind",
     "the business kind is 0 to 6, and an individual's (form 3 or 4) is 1 business, 2 real "
     "estate, 3 both, 4 business and agriculture, 5 real estate and agriculture or 6 all three",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its business_kind is ' || quote(business_kind) || ' (form ' || "
     "quote(form) || ')' FROM data_sets WHERE data_no = ?1 AND NOT (business_kind BETWEEN 1 AND "
     "6 OR business_kind = 0 AND form IN (0, 1))"},
    {"data_sets", "taxation_type",
     "the taxation type is 0 (exempt), 1 (simplified) or 2 (general)", "the data set, read once",
     "SELECT " DATA_KEY ", 'its taxation_type is ' || quote(taxation_type) FROM data_sets WHERE "
     "data_no = ?1 AND taxation_type NOT IN (0, 1, 2)"},
    {"data_sets", "main_business_type",
     "the main business type is 0 to 6, and 1 to 6 under simplified taxation (taxation_type 1)",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its main_business_type is ' || quote(main_business_type) || ' "
     "(taxation_type ' || quote(taxation_type) || ')' FROM data_sets WHERE data_no = ?1 AND NOT "
     "(main_business_type BETWEEN 1 AND 6 OR main_business_type = 0 AND taxation_type <> 1)"},
    {"data_sets", "closing_day", "the months close on a day from 1 to 31 (31: the month's last day)",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its closing_day is ' || quote(closing_day) FROM data_sets WHERE "
     "data_no = ?1 AND NOT closing_day BETWEEN 1 AND 31"},
    {"data_sets", "interim_closing, manufacturing_cost, companies_act, tax_inclusive",
     "each of these flags is 0 or 1", "the data set, read once",
     "SELECT " DATA_KEY ", 'its ' || substr(CASE WHEN interim_closing NOT IN (0, 1) THEN ', "
     "interim_closing is ' || quote(interim_closing) ELSE '' END || CASE WHEN "
     "manufacturing_cost NOT IN (0, 1) THEN ', manufacturing_cost is ' || "
     "quote(manufacturing_cost) ELSE '' END || CASE WHEN companies_act NOT IN (0, 1) THEN ', "
     "companies_act is ' || quote(companies_act) ELSE '' END || CASE WHEN tax_inclusive NOT IN "
     "(0, 1) THEN ', tax_inclusive is ' || quote(tax_inclusive) ELSE '' END, 3) FROM data_sets "
     "WHERE data_no = ?1 AND (interim_closing NOT IN (0, 1) OR manufacturing_cost NOT IN (0, 1) "
     "OR companies_act NOT IN (0, 1) OR tax_inclusive NOT IN (0, 1))"},
    {"data_sets", "intro_month",
     "the month the books start at is 0, a month position 1 to 12, or 99 (past results)",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its intro_month is ' || quote(intro_month) FROM data_sets WHERE "
     "data_no = ?1 AND NOT (intro_month BETWEEN 0 AND 12 OR intro_month = 99)"},
    {"data_sets", "period_start, period_end", "the period's first and last days are calendar dates",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its ' || CASE WHEN NOT link_is_date(period_start) THEN "
     "'period_start ' || quote(period_start) ELSE 'period_end ' || quote(period_end) END || ' is "
     "no calendar date' FROM data_sets WHERE data_no = ?1 AND NOT (link_is_date(period_start) "
     "AND link_is_date(period_end))"},
    {"data_sets", "period_start, period_end",
     "the period starts on or before its last day and spans at most a year",
     "the data set, read once",
     "SELECT " DATA_KEY ", 'its period runs from ' || period_start || ' to ' || period_end FROM "
     "data_sets WHERE data_no = ?1 AND link_is_date(period_start) AND link_is_date(period_end) "
     "AND (period_end < period_start OR period_end >= link_year_after(period_start))"},
    // The lines.
    {"journal_lines", "entry_date, month_pos",
     "a line's entry_date is a calendar date within the accounting month its month_pos names "
     "(15 the sixth month, 18 the last; the months from the data set's period and closing day)",
     "every reader by month position: the account totals, the journal questions and walk, the "
     "general ledger",
     nullptr},
    {"journal_lines", "debit_amount, credit_amount",
     "the debits and the credits of an entry (the lines of one txn_no) add up to the same amount",
     "the account totals (each month position's debits against its credits, then the entries of "
     "a month that does not agree), the journal questions (each entry)",
     "SELECT " DATA_KEY " || ', txn_no ' || txn_no, 'its lines'' debit_amount add up to ' || sum(debit_amount) || ' and "
     "their credit_amount to ' || sum(credit_amount) FROM journal_lines WHERE data_no = ?1 GROUP "
     "BY txn_no HAVING sum(debit_amount) IS NOT sum(credit_amount) ORDER BY txn_no"},
    {"journal_lines", "debit_code, credit_code",
     "an amount, a tax or a tax class, rate or business type stands only on a side that names an "
     "account (a side whose code is 0 holds 0 in each)",
     "the account totals, the journal questions",
     "SELECT * FROM (" SIDES(
         "SELECT " LINE_KEY ", 'its debit side names no account but holds ' || "
         "'debit_amount ' || debit_amount || ', debit_tax ' || debit_tax || ', debit_tax_class "
         "' || debit_tax_class || ', debit_tax_rate ' || debit_tax_rate || ', "
         "debit_business_type ' || debit_business_type AS found, txn_no, line_no FROM "
         "journal_lines WHERE data_no = ?1 AND debit_code = 0 AND (debit_amount <> 0 OR "
         "debit_tax <> 0 OR debit_tax_class <> 0 OR debit_tax_rate <> 0 OR debit_business_type "
         "<> 0)",
         "SELECT " LINE_KEY ", 'its credit side names no account but holds ' || "
         "'credit_amount ' || credit_amount || ', credit_tax ' || credit_tax || ', "
         "credit_tax_class ' || credit_tax_class || ', credit_tax_rate ' || credit_tax_rate || "
         "', credit_business_type ' || credit_business_type, txn_no, line_no FROM journal_lines "
         "WHERE data_no = ?1 AND credit_code = 0 AND (credit_amount <> 0 OR credit_tax <> 0 OR "
         "credit_tax_class <> 0 OR credit_tax_rate <> 0 OR credit_business_type <> 0)") ") "
     "ORDER BY txn_no, line_no"},
    {"journal_lines", "debit_tax_class, credit_tax_class",
     "a side's tax class is one the product has: 0 (none) or 10 to 48",
     "the journal questions",
     "SELECT " LINE_KEY ", 'its ' || CASE WHEN NOT " TAX_CLASS_KEPT(
         "debit_tax_class") " THEN 'debit_tax_class is ' || quote(debit_tax_class) ELSE "
                            "'credit_tax_class is ' || quote(credit_tax_class) END FROM "
                            "journal_lines WHERE data_no = ?1 AND NOT (" TAX_CLASS_KEPT(
                                "debit_tax_class") " AND " TAX_CLASS_KEPT("credit_tax_class") ") "
                                                                                "ORDER BY txn_no, "
                                                                                "line_no"},
    {"journal_lines", "debit_tax_rate, credit_tax_rate",
     "a side's tax rate is one the product has: 0, 3, 5, 8 or 10 (percent)",
     "the journal questions",
     "SELECT " LINE_KEY ", 'its ' || CASE WHEN debit_tax_rate NOT IN (0, 3, 5, 8, 10) THEN "
     "'debit_tax_rate is ' || quote(debit_tax_rate) ELSE 'credit_tax_rate is ' || "
     "quote(credit_tax_rate) END FROM journal_lines WHERE data_no = ?1 AND (debit_tax_rate NOT "
     "IN (0, 3, 5, 8, 10) OR credit_tax_rate NOT IN (0, 3, 5, 8, 10)) ORDER BY txn_no, line_no"},
    {"journal_lines", "debit_business_type, credit_business_type",
     "a side's business type is 0 (none) or 1 to 6", "the journal questions",
     "SELECT " LINE_KEY ", 'its ' || CASE WHEN NOT debit_business_type BETWEEN 0 AND 6 THEN "
     "'debit_business_type is ' || quote(debit_business_type) ELSE 'credit_business_type is ' "
     "|| quote(credit_business_type) END FROM journal_lines WHERE data_no = ?1 AND NOT "
     "(debit_business_type BETWEEN 0 AND 6 AND credit_business_type BETWEEN 0 AND 6) ORDER BY "
     "txn_no, line_no"},
    {"journal_lines", "debit_dept, credit_dept",
     "a side's department is 0 (none) or a department of the data set (`departments`)",
     "the account totals by department",
     "SELECT " LINE_KEY ", 'its ' || CASE WHEN debit_dept <> 0 AND NOT EXISTS (SELECT 1 FROM "
     "departments d WHERE d.data_no = ?1 AND d.code = j.debit_dept) THEN 'debit_dept ' || "
     "quote(debit_dept) ELSE 'credit_dept ' || quote(credit_dept) END || ' is no department' "
     "FROM journal_lines j WHERE data_no = ?1 AND (debit_dept <> 0 AND NOT EXISTS (SELECT 1 FROM "
     "departments d WHERE d.data_no = ?1 AND d.code = j.debit_dept) OR credit_dept <> 0 AND NOT "
     "EXISTS (SELECT 1 FROM departments d WHERE d.data_no = ?1 AND d.code = j.credit_dept)) "
     "ORDER BY txn_no, line_no"},
    {"journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax, month_pos",
     "an amount, code or month position the account totals sum is an integer (NULL counts as 0)",
     "the account totals' sums", nullptr},
    {"journal_tax_marks", "debit_reduced, credit_reduced",
     "a reduced-rate mark stands on a side whose rate is 8, and every mark on a side that names "
     "an account",
     "the journal questions and walks, where they read the marks",
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "CASE WHEN m.debit_reduced = 1 AND j.debit_tax_rate <> 8 THEN 'its debit_reduced is 1 on a "
     "debit side at rate ' || j.debit_tax_rate WHEN m.credit_reduced = 1 AND j.credit_tax_rate "
     "<> 8 THEN 'its credit_reduced is 1 on a credit side at rate ' || j.credit_tax_rate WHEN "
     "m.debit_reduced = 1 OR m.debit_no_invoice IN (1, 2) THEN 'it marks the debit side of a "
     "line whose debit_code is 0' ELSE 'it marks the credit side of a line whose credit_code is "
     "0' END FROM journal_tax_marks m JOIN journal_lines j ON j.data_no = m.data_no AND j.txn_no "
     "= m.txn_no AND j.line_no = m.line_no WHERE m.data_no = ?1 AND (m.debit_reduced = 1 AND "
     "j.debit_tax_rate <> 8 OR m.credit_reduced = 1 AND j.credit_tax_rate <> 8 OR "
     "(m.debit_reduced = 1 OR m.debit_no_invoice IN (1, 2)) AND j.debit_code = 0 OR "
     "(m.credit_reduced = 1 OR m.credit_no_invoice IN (1, 2)) AND j.credit_code = 0) ORDER BY "
     "m.txn_no, m.line_no"},
    // Opening balances and departments.
    {"opening_balances", "debit_amount, credit_amount",
     "the opening balances' debits and credits add up to the same amount", "the account totals",
     "SELECT " DATA_KEY ", 'its debit_amount add up to ' || sum(debit_amount) || ' and its "
     "credit_amount to ' || sum(credit_amount) FROM opening_balances WHERE data_no = ?1 GROUP BY "
     "data_no HAVING sum(debit_amount) IS NOT sum(credit_amount)"},
    {"opening_balances", "code",
     "only a balance-sheet account (class_code with bit 0x80000000) carries an opening balance",
     "the account totals",
     "SELECT 'data_no ' || o.data_no || ', code ' || o.code || ', dept_code ' || o.dept_code, "
     "'its account ' || (o.code / 10000 * 10000) || ' is of class ' || "
     "printf('0x%08X', a.class_code) || ', no balance-sheet account' FROM opening_balances o "
     "JOIN accounts a ON a.data_no = o.data_no AND a.code = o.code / 10000 * 10000 WHERE "
     "o.data_no = ?1 AND (o.debit_amount <> 0 OR o.credit_amount <> 0) AND (a.class_code & "
     "2147483648) = 0 ORDER BY o.code, o.dept_code"},
    {"opening_balances", "dept_code",
     "an opening balance's department is 0 (none) or a department of the data set",
     "the account totals",
     "SELECT " OPENING_KEY ", 'its dept_code ' || quote(dept_code) || ' is no department' FROM "
     "opening_balances o WHERE data_no = ?1 AND dept_code <> 0 AND NOT EXISTS (SELECT 1 FROM "
     "departments d WHERE d.data_no = ?1 AND d.code = o.dept_code) ORDER BY code, dept_code"},
    {"departments", "parent_code",
     "a department's parent is 0 (none) or another department of the data set",
     "the departments, read once",
     "SELECT " CODE_KEY ", 'its parent_code ' || quote(parent_code) || ' is no other department' "
     "FROM departments p WHERE data_no = ?1 AND parent_code <> 0 AND (parent_code = code OR NOT "
     "EXISTS (SELECT 1 FROM departments d WHERE d.data_no = ?1 AND d.code = p.parent_code)) "
     "ORDER BY code"},
    {"departments", "kind",
     "a department's kind is 0 (ordinary), 1 (stands for other departments) or 2 (calculation)",
     "the departments, read once",
     "SELECT " CODE_KEY ", 'its kind is ' || quote(kind) FROM departments WHERE data_no = ?1 AND "
     "kind NOT IN (0, 1, 2) ORDER BY code"},
    // The fixed-asset register.
    {"fixed_assets", "kind_code",
     "an asset's kind is a row of the data set's asset-kind master (`asset_kinds`)",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its kind_code ' || quote(kind_code) || "
     "' is no row of asset_kinds' FROM fixed_assets f WHERE data_no = ?1 AND NOT EXISTS (SELECT "
     "1 FROM asset_kinds k WHERE k.data_no = ?1 AND k.kind_code = f.kind_code) ORDER BY "
     "asset_no"},
    {"fixed_assets", "method",
     "an asset's method is one the product has: 1 to 8 (docs/books.md, `fixed_assets`)",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its method is ' || quote(method) FROM "
     "fixed_assets WHERE data_no = ?1 AND NOT method BETWEEN 1 AND 8 ORDER BY asset_no"},
    {"fixed_assets", "useful_life",
     "an asset depreciated by a straight-line method (2 or 6) has a useful life of a year at "
     "least, unless it is depreciated in equal amounts (uniform) or is construction in progress "
     "(kind 11)",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its useful_life is ' || "
     "quote(useful_life) || ' (method ' || method || ')' FROM fixed_assets WHERE data_no = ?1 AND "
     "method IN (2, 6) AND uniform = 0 AND kind_code <> 11 AND useful_life < 1 ORDER BY asset_no"},
    {"fixed_assets", "acquisition_date, service_date, retirement_date",
     "an asset's acquisition date is a calendar date, its service date 0 or a calendar date, and "
     "its retirement date a calendar date when it is retired (retirement_kind other than 0), "
     "else 0",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its ' || CASE WHEN NOT "
     "link_is_date(acquisition_date) THEN 'acquisition_date ' || quote(acquisition_date) || ' is "
     "no calendar date' WHEN NOT (service_date = 0 OR link_is_date(service_date)) THEN "
     "'service_date ' || quote(service_date) || ' is no calendar date' ELSE 'retirement_date is "
     "' || quote(retirement_date) || ' (retirement_kind ' || quote(retirement_kind) || ')' END "
     "FROM fixed_assets WHERE data_no = ?1 AND NOT (link_is_date(acquisition_date) AND "
     "(service_date = 0 OR link_is_date(service_date)) AND CASE WHEN retirement_kind = 0 THEN "
     "retirement_date = 0 ELSE link_is_date(retirement_date) END) ORDER BY asset_no"},
    {"fixed_assets", "retirement_kind, income_category",
     "an asset's retirement kind is 0 (in use) to 5 (4 sold, 5 removed), and its income category "
     "1 (general business), 2 (real estate) or 3 (agriculture)",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its ' || CASE WHEN NOT retirement_kind "
     "BETWEEN 0 AND 5 THEN 'retirement_kind is ' || quote(retirement_kind) ELSE 'income_category is "
     "' || quote(income_category) END FROM fixed_assets WHERE data_no = ?1 AND "
     "(NOT retirement_kind BETWEEN 0 AND 5 OR income_category NOT IN (1, 2, 3)) ORDER BY asset_no"},
    {"fixed_assets", "business_ratio, sga_share, months, months_divisor",
     "an asset's business-use share is 0 to 10000 (hundredths of a percent), its share of "
     "selling and administration 0 to 100 (percent), its months 0 to 12 and their divisor 1 to "
     "12",
     "the asset register, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no, 'its business_ratio is ' || "
     "quote(business_ratio) || ', sga_share ' || quote(sga_share) || ', months ' || "
     "quote(months) || ', months_divisor ' || quote(months_divisor) FROM fixed_assets WHERE "
     "data_no = ?1 AND NOT (business_ratio BETWEEN 0 AND 10000 AND sga_share BETWEEN 0 AND 100 "
     "AND months BETWEEN 0 AND 12 AND months_divisor BETWEEN 1 AND 12) ORDER BY asset_no"},
    {"asset_kinds", "method",
     "a kind's method is 1 or 3 (declining balance), 2 (straight line) or 4 (lump sum)",
     "the asset-kind master, read once",
     "SELECT " DATA_KEY " || ', kind_code ' || kind_code, 'its method is ' || quote(method) FROM "
     "asset_kinds WHERE data_no = ?1 AND method NOT IN (1, 2, 3, 4) ORDER BY kind_code"},
    {"asset_breakdowns", "asset_no, acquisition_date",
     "a breakdown belongs to an asset of the register, and its acquisition date is 0 or a "
     "calendar date",
     "the breakdowns of a lump-sum asset, read once",
     "SELECT " DATA_KEY " || ', asset_no ' || asset_no || ', seq ' || seq, CASE WHEN NOT EXISTS "
     "(SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = b.asset_no) THEN 'its "
     "asset_no is no asset of the register' ELSE 'its acquisition_date ' || "
     "quote(acquisition_date) || ' is no calendar date' END FROM asset_breakdowns b WHERE "
     "data_no = ?1 AND (NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND "
     "f.asset_no = b.asset_no) OR NOT (acquisition_date = 0 OR link_is_date(acquisition_date))) "
     "ORDER BY asset_no, seq"},
    // The individual's statements.
    {"individual_statement_lines", "form, statement, part",
     "a statement line is of the blue form (3: statement 0 business, 1 real estate, 2 "
     "agriculture; part 0 profit and loss, 1 assets, 2 liabilities and capital, 3 manufacturing "
     "cost) or the white form (4: statement 0 or 1, part 0)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     "SELECT " DATA_KEY " || ', form ' || form || ', statement ' || statement || ', part ' || "
     "part || ', line_no ' || line_no, 'its form is ' || quote(form) || ', statement ' || "
     "quote(statement) || ', part ' || quote(part) FROM individual_statement_lines WHERE data_no "
     "= ?1 AND NOT (form = 3 AND statement BETWEEN 0 AND 2 AND part BETWEEN 0 AND 3 OR form = 4 "
     "AND statement IN (0, 1) AND part = 0) ORDER BY form, statement, part, line_no"},
    {"individual_statement_lines", "item_code",
     "a line's item code is 0 (a total) or one of its part's items: 101 to 144 (profit and "
     "loss), 201 to 224 (assets), 225 to 247 (liabilities and capital), 301 to 325 "
     "(manufacturing cost), 1 to 37 (the white form)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     "SELECT " DATA_KEY " || ', form ' || form || ', statement ' || statement || ', part ' || "
     "part || ', line_no ' || line_no, 'its item_code is ' || quote(item_code) FROM "
     "individual_statement_lines WHERE data_no = ?1 AND item_code <> 0 AND NOT CASE WHEN form = "
     "4 THEN item_code BETWEEN 1 AND 37 WHEN part = 0 THEN item_code BETWEEN 101 AND 144 WHEN "
     "part = 1 THEN item_code BETWEEN 201 AND 224 WHEN part = 2 THEN item_code BETWEEN 225 AND "
     "247 ELSE item_code BETWEEN 301 AND 325 END ORDER BY form, statement, part, line_no"},
    // Statements, eras and rate days.
    {"individual_statement_lines", "line_no",
     "the profit-and-loss lines (part 0) of a statement are numbered 1, 2, 3 ... without a gap",
     "`ClRuleAo` / `ClRuleSiro`, where the walk reaches the line after the gap", nullptr},
    {"eras", "start_date", "the table holds the eras", "the era set (`ClSetGengo`)", nullptr},
    {"tax_rate_days", "start_date", "the table holds the days the consumption-tax rates start on",
     "`ClSetShohizei::GetTaxRateDay`", nullptr},
};

#undef TAX_CLASS_KEPT
#undef SIDES
#undef OPENING_KEY
#undef CODE_KEY
#undef LINE_KEY
#undef DATA_KEY

// More lines than these tell a user nothing the first ones did not: the rest are counted.
constexpr long kLinesShown = 20;

std::mutex g_mutex;
long g_linesStated = 0;
// The rules a data set was held to in this run, and kept.
std::set<std::pair<long, const BookRule*>> g_held;

void IsDate(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    IsCalendarDate(sqlite3_value_int64(args[0])));
}

// The first day a year after `date`: a period that reaches it spans more than a year.
void YearAfter(sqlite3_context* context, int, sqlite3_value** args) {
    const std::int64_t date = sqlite3_value_int64(args[0]);
    std::int64_t next = date + 10000;
    // The 29th of February a year on is the 1st of March.
    if (!IsCalendarDate(next)) next = next / 100 * 100 + 101 + 100 - 1;
    if (!IsCalendarDate(next)) next = (next / 100 + 1) * 100 + 1;
    sqlite3_result_int64(context, next);
}

}  // namespace

void ForgetRuleChecks() {
    ForgetFirstBrokenRule();
    std::lock_guard lock(g_mutex);
    g_linesStated = 0;
    g_held.clear();
}

std::span<const BookRule> BookRules() {
    return kRules;
}

const BookRule& RuleOf(std::string_view table, std::string_view columns) {
    for (const BookRule& rule : kRules) {
        if (rule.table == table && rule.columns == columns && rule.rows != nullptr) return rule;
    }
    std::abort();
}

long StateRuleBreaks(sqlite3* db, long dataNo, const BookRule& rule) {
    if (rule.rows == nullptr) return 0;
    if (!RegisterFunction(db, "link_is_date", 1, &IsDate) ||
        !RegisterFunction(db, "link_year_after", 1, &YearAfter)) {
        return -1;
    }
    // A look-up that cannot run says so: the books are then not known to keep the rule.
    const auto cannot = [&] {
        StateReason(std::string(rule.table) + " of data_no " + std::to_string(dataNo) +
                    " cannot be held to the rule on " + rule.columns + ": " + sqlite3_errmsg(db));
        return -1;
    };
    Stmt q(db, rule.rows);
    if (!q.Ok()) {
        // Books made before a column or table was part of the schema hold its default.
        const std::string_view why = sqlite3_errmsg(db);
        if (why.starts_with("no such column") || why.starts_with("no such table")) return 0;
        return cannot();
    }
    q.Bind(1, dataNo);
    long found = 0, unshown = 0;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        ++found;
        bool show;
        {
            std::lock_guard lock(g_mutex);
            show = g_linesStated < kLinesShown;
            if (show) ++g_linesStated;
        }
        if (show) {
            StateBroken(rule.table, q.Text(0), std::string(rule.words) + "; " + q.Text(1));
        } else {
            ++unshown;
        }
    }
    if (unshown > 0) {
        StateReason("and " + std::to_string(unshown) + " more row" + (unshown == 1 ? "" : "s") +
                    " of " + rule.table + " of data_no " + std::to_string(dataNo) +
                    " break the same rule (" + rule.columns + ")");
    }
    if (rc != SQLITE_DONE) return cannot();
    return found;
}

bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule) {
    return RuleKept(db, dataNo, rule, [] { return false; });
}

bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule,
              const std::function<bool()>& mayBeKept) {
    {
        std::lock_guard lock(g_mutex);
        if (g_held.count({dataNo, &rule}) != 0) return true;
    }
    if (!mayBeKept() && StateRuleBreaks(db, dataNo, rule) != 0) return false;
    std::lock_guard lock(g_mutex);
    g_held.insert({dataNo, &rule});
    return true;
}

bool TableKeepsRules(sqlite3* db, long dataNo, std::string_view table) {
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != table || rule.rows == nullptr) continue;
        // Every rule is tried, so that a user puts right the whole table in one pass.
        if (!RuleKept(db, dataNo, rule)) kept = false;
    }
    return kept;
}

}  // namespace books
