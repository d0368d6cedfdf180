#include "books/BookRules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "rules.h"
#include "session.h"

namespace books {

namespace {

// How the rows of each table are named, as the readers' own reasons name them, and the order
// they are named in.
struct TableKey {
    const char* table;
    const char* key;
    const char* order;
};
constexpr TableKey kKeys[] = {
    {"data_sets", "'data_no ' || t.data_no", "t.data_no"},
    {"accounts", "'data_no ' || t.data_no || ', code ' || t.code", "t.code"},
    {"departments", "'data_no ' || t.data_no || ', code ' || t.code", "t.code"},
    {"journal_lines",
     "'data_no ' || t.data_no || ', txn_no ' || t.txn_no || ', line_no ' || t.line_no",
     "t.txn_no, t.line_no"},
    {"opening_balances",
     "'data_no ' || t.data_no || ', code ' || t.code || ', dept_code ' || t.dept_code",
     "t.code, t.dept_code"},
    {"journal_tax_marks",
     "'data_no ' || t.data_no || ', txn_no ' || t.txn_no || ', line_no ' || t.line_no",
     "t.txn_no, t.line_no"},
    {"fixed_assets", "'data_no ' || t.data_no || ', asset_no ' || t.asset_no", "t.asset_no"},
    {"asset_kinds", "'data_no ' || t.data_no || ', kind_code ' || t.kind_code", "t.kind_code"},
    {"asset_breakdowns",
     "'data_no ' || t.data_no || ', asset_no ' || t.asset_no || ', seq ' || t.seq",
     "t.asset_no, t.seq"},
    {"individual_statement_lines",
     "'data_no ' || t.data_no || ', form ' || t.form || ', statement ' || t.statement || ', "
     "part ' || t.part || ', line_no ' || t.line_no",
     "t.form, t.statement, t.part, t.line_no"},
};

// The tax classes the product has: none (0) and 10 to 48.
#define TAX_CLASS_KEPT(c) "(" c " = 0 OR " c " BETWEEN 10 AND 48)"
// A side with no account, holding something all the same.
#define UNCODED(side)                                                                    \
    "(t." side "_code = 0 AND (t." side "_amount <> 0 OR t." side "_tax <> 0 OR t." side \
    "_tax_class <> 0 OR t." side "_tax_rate <> 0 OR t." side "_business_type <> 0))"
#define UNCODED_FOUND(side)                                                                \
    "'its " side " side names no account but holds " side "_amount ' || t." side           \
    "_amount || ', " side "_tax ' || t." side "_tax || ', " side "_tax_class ' || t." side \
    "_tax_class || ', " side "_tax_rate ' || t." side "_tax_rate || ', " side              \
    "_business_type ' || t." side "_business_type"
#define NO_DEPARTMENT(column)                                                     \
    "(t." column                                                                  \
    " <> 0 AND NOT EXISTS (SELECT 1 FROM departments d WHERE d.data_no = ?1 AND " \
    "d.code = t." column "))"
// The class of the account an opening balance's code falls under.
#define OPENING_CLASS                                                                  \
    "(SELECT a.class_code FROM accounts a WHERE a.data_no = ?1 AND a.code = t.code / " \
    "10000 * 10000)"

// A rule checked by a reader of its own: the rule's words only.
#define OWN_CHECK nullptr, nullptr, nullptr
// An asset's rules are tested in C++ (AssetBreaks), on the values the register's reader reads
// anyway; the rules' statements call the same test as link_asset_breaks(RULE, KIND_KNOWN,
// these columns), in the order of AssetRuleValues.
#define LINK_ASSET_COLUMNS                                                                     \
    "t.method, t.useful_life, t.uniform, t.kind_code, t.acquisition_date, t.service_date, "   \
    "t.retirement_date, t.retirement_kind, t.income_category, t.business_ratio, t.sga_share, " \
    "t.months, t.months_divisor"

constexpr BookRule kRules[] = {
    // The chart.
    {"journal_lines", "debit_code, credit_code",
     "the account a side of a line names (a code other than 0) is an account or sub-account of "
     "the chart (`accounts` of the data set), not a group or total line, and a sub-account's "
     "account is in the chart",
     "the account totals, the journal questions", OWN_CHECK},
    {"opening_balances", "code",
     "the account an opening balance names is one of the chart, as above", "the account totals",
     OWN_CHECK},
    {"data_sets", "tax_paid_code, tax_received_code",
     "a provisional tax account (0: none) is one of the chart, as above", "the account totals",
     OWN_CHECK},
    {"accounts", "class_code",
     "an account with postings (journal lines or opening balances, its sub-accounts' included) "
     "has a classification (class_code other than 0), so a statement can place it",
     "the account totals, the journal questions", OWN_CHECK},
    {"accounts", "kind, class_code",
     "an account (kind 0) that stands at the very class of a group or total line of the "
     "hierarchy has that line (kind 2, the same class) in the chart beside it: without it a "
     "statement would take the account for that line",
     "the account totals", OWN_CHECK},
    {"accounts", "kind",
     "a corporation's chart holds every group or total line of the hierarchy under which an "
     "account of it holds an amount: without it a statement would miss that line's total",
     "the account totals, once the sums are known", OWN_CHECK},
    {"accounts", "hidden",
     "an account or sub-account the books use (a journal line or an opening balance names it) "
     "is not hidden",
     "the accounts of the data set, read once",
     "t.hidden <> 0 AND (EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND "
     "j.debit_code = t.code) OR EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND "
     "j.credit_code = t.code) OR EXISTS (SELECT 1 FROM opening_balances o WHERE o.data_no = ?1 "
     "AND o.code = t.code))",
     "'it is hidden (hidden ' || t.hidden || ') and ' || CASE WHEN EXISTS (SELECT 1 FROM "
     "opening_balances o WHERE o.data_no = ?1 AND o.code = t.code) THEN 'has an opening "
     "balance' ELSE 'journal lines name it' END",
     nullptr},
    // The data set.
    {"data_sets", "form",
     "the form is 0 or 1 (a corporation), 3 (a blue-form individual) or 4 (a white-form "
     "individual)",
     "the data set, read once", "t.form NOT IN (0, 1, 3, 4)", "'its form is ' || quote(t.form)",
     nullptr},
    {"data_sets", "business_kind",
     "the business kind is 0 to 6, and an individual's (form 3 or 4) is 1 business, 2 real "
     "estate, 3 both, 4 business and agriculture, 5 real estate and agriculture or 6 all three",
     "the data set, read once",
     "NOT (t.business_kind BETWEEN 1 AND 6 OR t.business_kind = 0 AND t.form IN (0, 1))",
     "'its business_kind is ' || quote(t.business_kind) || ' (form ' || quote(t.form) || ')'",
     nullptr},
    {"data_sets", "taxation_type", "the taxation type is 0 (exempt), 1 (simplified) or 2 (general)",
     "the data set, read once", "t.taxation_type NOT IN (0, 1, 2)",
     "'its taxation_type is ' || quote(t.taxation_type)", nullptr},
    {"data_sets", "main_business_type",
     "the main business type is 0 to 6, and 1 to 6 under simplified taxation (taxation_type 1)",
     "the data set, read once",
     "NOT (t.main_business_type BETWEEN 1 AND 6 OR t.main_business_type = 0 AND "
     "t.taxation_type <> 1)",
     "'its main_business_type is ' || quote(t.main_business_type) || ' (taxation_type ' || "
     "quote(t.taxation_type) || ')'",
     nullptr},
    {"data_sets", "closing_day",
     "the months close on a day from 1 to 31 (31: the month's last day)", "the data set, read once",
     "NOT t.closing_day BETWEEN 1 AND 31", "'its closing_day is ' || quote(t.closing_day)",
     nullptr},
    {"data_sets", "interim_closing, manufacturing_cost, companies_act, tax_inclusive",
     "each of these flags is 0 or 1", "the data set, read once",
     "t.interim_closing NOT IN (0, 1) OR t.manufacturing_cost NOT IN (0, 1) OR t.companies_act "
     "NOT IN (0, 1) OR t.tax_inclusive NOT IN (0, 1)",
     "'its ' || substr(CASE WHEN t.interim_closing NOT IN (0, 1) THEN ', interim_closing is ' || "
     "quote(t.interim_closing) ELSE '' END || CASE WHEN t.manufacturing_cost NOT IN (0, 1) THEN "
     "', manufacturing_cost is ' || quote(t.manufacturing_cost) ELSE '' END || CASE WHEN "
     "t.companies_act NOT IN (0, 1) THEN ', companies_act is ' || quote(t.companies_act) ELSE '' "
     "END || CASE WHEN t.tax_inclusive NOT IN (0, 1) THEN ', tax_inclusive is ' || "
     "quote(t.tax_inclusive) ELSE '' END, 3)",
     nullptr},
    {"data_sets", "intro_month",
     "the month the books start at is 0, a month position 1 to 12, or 99 (past results)",
     "the data set, read once", "NOT (t.intro_month BETWEEN 0 AND 12 OR t.intro_month = 99)",
     "'its intro_month is ' || quote(t.intro_month)", nullptr},
    {"data_sets", "period_start, period_end", "the period's first and last days are calendar dates",
     "the data set, read once", "NOT (link_is_date(t.period_start) AND link_is_date(t.period_end))",
     "'its ' || CASE WHEN NOT link_is_date(t.period_start) THEN 'period_start ' || "
     "quote(t.period_start) ELSE 'period_end ' || quote(t.period_end) END || ' is no calendar "
     "date'",
     nullptr},
    {"data_sets", "period_start, period_end",
     "the period starts on or before its last day and spans at most a year",
     "the data set, read once",
     "link_is_date(t.period_start) AND link_is_date(t.period_end) AND (t.period_end < "
     "t.period_start OR t.period_end >= link_year_after(t.period_start))",
     "'its period runs from ' || t.period_start || ' to ' || t.period_end", nullptr},
    // The lines.
    {"journal_lines", "entry_date, month_pos",
     "a line's entry_date is a calendar date within the accounting month its month_pos names "
     "(15 the sixth month, 18 the last; the months from the data set's period and closing day)",
     "every reader by month position: the account totals, the journal questions and walk, the "
     "general ledger",
     OWN_CHECK},
    {"journal_lines", "debit_amount, credit_amount",
     "the debits and the credits of an entry (the lines of one txn_no) add up to the same amount",
     "the account totals (each month position's debits against its credits, then the entries of "
     "a month that does not agree), the journal questions (each entry)",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines'' debit_amount add up "
     "to ' || sum(debit_amount) || ' and their credit_amount to ' || sum(credit_amount) FROM "
     "journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING sum(debit_amount) IS NOT "
     "sum(credit_amount) ORDER BY txn_no"},
    {"journal_lines", "debit_code, credit_code",
     "an amount, a tax or a tax class, rate or business type stands only on a side that names an "
     "account (a side whose code is 0 holds 0 in each)",
     "the account totals, the journal questions", UNCODED("debit") " OR " UNCODED("credit"),
     "CASE WHEN " UNCODED("debit") " THEN " UNCODED_FOUND("debit") " ELSE " UNCODED_FOUND(
         "credit") " END",
     nullptr},
    {"journal_lines", "debit_tax_class, credit_tax_class",
     "a side's tax class is one the product has: 0 (none) or 10 to 48", "the journal questions",
     "NOT (" TAX_CLASS_KEPT("t.debit_tax_class") " AND " TAX_CLASS_KEPT("t.credit_tax_class") ")",
     "'its ' || CASE WHEN NOT " TAX_CLASS_KEPT(
         "t.debit_tax_class") " THEN 'debit_tax_class is ' || quote(t.debit_tax_class) ELSE "
                              "'credit_tax_class is ' || quote(t.credit_tax_class) END",
     nullptr},
    {"journal_lines", "debit_tax_rate, credit_tax_rate",
     "a side's tax rate is one the product has: 0, 3, 5, 8 or 10 (percent)",
     "the journal questions",
     "t.debit_tax_rate NOT IN (0, 3, 5, 8, 10) OR t.credit_tax_rate NOT IN (0, 3, 5, 8, 10)",
     "'its ' || CASE WHEN t.debit_tax_rate NOT IN (0, 3, 5, 8, 10) THEN 'debit_tax_rate is ' || "
     "quote(t.debit_tax_rate) ELSE 'credit_tax_rate is ' || quote(t.credit_tax_rate) END",
     nullptr},
    {"journal_lines", "debit_business_type, credit_business_type",
     "a side's business type is 0 (none) or 1 to 6", "the journal questions",
     "NOT (t.debit_business_type BETWEEN 0 AND 6 AND t.credit_business_type BETWEEN 0 AND 6)",
     "'its ' || CASE WHEN NOT t.debit_business_type BETWEEN 0 AND 6 THEN 'debit_business_type "
     "is ' || quote(t.debit_business_type) ELSE 'credit_business_type is ' || "
     "quote(t.credit_business_type) END",
     nullptr},
    {"journal_lines", "debit_dept, credit_dept",
     "a side's department is 0 (none) or a department of the data set (`departments`)",
     "the account totals by department",
     NO_DEPARTMENT("debit_dept") " OR " NO_DEPARTMENT("credit_dept"),
     "'its ' || CASE WHEN " NO_DEPARTMENT("debit_dept") " THEN 'debit_dept ' || "
                                                        "quote(t.debit_dept) ELSE 'credit_dept ' "
                                                        "|| quote(t.credit_dept) END || ' is no "
                                                        "department'",
     nullptr},
    {"journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax, month_pos",
     "an amount, code or month position the account totals sum is an integer (NULL counts as 0)",
     "the account totals' sums", OWN_CHECK},
    {"journal_tax_marks", "debit_reduced, credit_reduced",
     "a reduced-rate mark stands on a side whose rate is 8, and every mark on a side that names "
     "an account",
     "the journal questions and walks, where they read the marks", nullptr, nullptr,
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
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no, 'its debit_amount add up to ' || sum(debit_amount) || ' and "
     "its credit_amount to ' || sum(credit_amount) FROM opening_balances WHERE data_no = ?1 GROUP "
     "BY data_no HAVING sum(debit_amount) IS NOT sum(credit_amount)"},
    {"opening_balances", "code",
     "only a balance-sheet account (class_code with bit 0x80000000) carries an opening balance",
     "the account totals",
     "(t.debit_amount <> 0 OR t.credit_amount <> 0) AND " OPENING_CLASS " & 2147483648 = 0",
     "'its account ' || (t.code / 10000 * 10000) || ' is of class ' || "
     "printf('0x%08X', " OPENING_CLASS ") || ', no balance-sheet account'",
     nullptr},
    {"opening_balances", "dept_code",
     "an opening balance's department is 0 (none) or a department of the data set",
     "the account totals", NO_DEPARTMENT("dept_code"),
     "'its dept_code ' || quote(t.dept_code) || ' is no department'", nullptr},
    {"departments", "parent_code",
     "a department's parent is 0 (none) or another department of the data set",
     "the departments, read once",
     "t.parent_code <> 0 AND (t.parent_code = t.code OR NOT EXISTS (SELECT 1 FROM departments d "
     "WHERE d.data_no = ?1 AND d.code = t.parent_code))",
     "'its parent_code ' || quote(t.parent_code) || ' is no other department'", nullptr},
    {"departments", "kind",
     "a department's kind is 0 (ordinary), 1 (stands for other departments) or 2 (calculation)",
     "the departments, read once", "t.kind NOT IN (0, 1, 2)", "'its kind is ' || quote(t.kind)",
     nullptr},
    // The fixed-asset register.
    {"fixed_assets", "kind_code",
     "an asset's kind is a row of the data set's asset-kind master (`asset_kinds`)",
     "the asset register, read once",
     "link_asset_breaks(0, t.kind_code IN (SELECT k.kind_code FROM asset_kinds k WHERE k.data_no "
     "= ?1), " LINK_ASSET_COLUMNS ")",
     "'its kind_code ' || quote(t.kind_code) || ' is no row of asset_kinds'", nullptr},
    {"fixed_assets", "method",
     "an asset's method is one the product has: 1 to 8 (docs/books.md, `fixed_assets`)",
     "the asset register, read once", "link_asset_breaks(1, 1, " LINK_ASSET_COLUMNS ")",
     "'its method is ' || quote(t.method)", nullptr},
    {"fixed_assets", "useful_life",
     "an asset depreciated by a straight-line method (2 or 6) has a useful life of a year at "
     "least, unless it is depreciated in equal amounts (uniform) or is construction in progress "
     "(kind 11)",
     "the asset register, read once",
     "link_asset_breaks(2, 1, " LINK_ASSET_COLUMNS ")",
     "'its useful_life is ' || quote(t.useful_life) || ' (method ' || t.method || ')'", nullptr},
    {"fixed_assets", "acquisition_date, service_date, retirement_date",
     "an asset's acquisition date is a calendar date, its service date 0 or a calendar date, and "
     "its retirement date a calendar date when it is retired (retirement_kind other than 0), "
     "else 0",
     "the asset register, read once",
     "link_asset_breaks(3, 1, " LINK_ASSET_COLUMNS ")",
     "'its ' || CASE WHEN NOT link_is_date(t.acquisition_date) THEN 'acquisition_date ' || "
     "quote(t.acquisition_date) || ' is no calendar date' WHEN NOT (t.service_date = 0 OR "
     "link_is_date(t.service_date)) THEN 'service_date ' || quote(t.service_date) || ' is no "
     "calendar date' ELSE 'retirement_date is ' || quote(t.retirement_date) || ' "
     "(retirement_kind ' || quote(t.retirement_kind) || ')' END",
     nullptr},
    {"fixed_assets", "retirement_kind, income_category",
     "an asset's retirement kind is 0 (in use) to 5 (4 sold, 5 removed), and its income category "
     "1 (general business), 2 (real estate) or 3 (agriculture)",
     "the asset register, read once",
     "link_asset_breaks(4, 1, " LINK_ASSET_COLUMNS ")",
     "'its ' || CASE WHEN NOT t.retirement_kind BETWEEN 0 AND 5 THEN 'retirement_kind is ' || "
     "quote(t.retirement_kind) ELSE 'income_category is ' || quote(t.income_category) END",
     nullptr},
    {"fixed_assets", "business_ratio, sga_share, months, months_divisor",
     "an asset's business-use share is 0 to 10000 (hundredths of a percent), its share of "
     "selling and administration 0 to 100 (percent), its months 0 to 12 and their divisor 1 to "
     "12",
     "the asset register, read once",
     "link_asset_breaks(5, 1, " LINK_ASSET_COLUMNS ")",
     "'its business_ratio is ' || quote(t.business_ratio) || ', sga_share ' || "
     "quote(t.sga_share) || ', months ' || quote(t.months) || ', months_divisor ' || "
     "quote(t.months_divisor)",
     nullptr},
    {"asset_kinds", "method",
     "a kind's method is 1 or 3 (declining balance), 2 (straight line) or 4 (lump sum)",
     "the asset-kind master, read once", "t.method NOT IN (1, 2, 3, 4)",
     "'its method is ' || quote(t.method)", nullptr},
    {"asset_breakdowns", "asset_no, acquisition_date",
     "a breakdown belongs to an asset of the register, and its acquisition date is 0 or a "
     "calendar date",
     "the breakdowns of a lump-sum asset, read once",
     "NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no) OR NOT (t.acquisition_date = 0 OR link_is_date(t.acquisition_date))",
     "CASE WHEN NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no) THEN 'its asset_no is no asset of the register' ELSE 'its acquisition_date ' "
     "|| quote(t.acquisition_date) || ' is no calendar date' END",
     nullptr},
    // The individual's statements.
    {"individual_statement_lines", "form, statement, part",
     "a statement line is of the blue form (3: statement 0 business, 1 real estate, 2 "
     "agriculture; part 0 profit and loss, 1 assets, 2 liabilities and capital, 3 manufacturing "
     "cost) or the white form (4: statement 0 or 1, part 0)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     "NOT (t.form = 3 AND t.statement BETWEEN 0 AND 2 AND t.part BETWEEN 0 AND 3 OR t.form = 4 "
     "AND t.statement IN (0, 1) AND t.part = 0)",
     "'its form is ' || quote(t.form) || ', statement ' || quote(t.statement) || ', part ' || "
     "quote(t.part)",
     nullptr},
    {"individual_statement_lines", "item_code",
     "a line's item code is 0 (a total) or one of its part's items: 101 to 144 (profit and "
     "loss), 201 to 224 (assets), 225 to 247 (liabilities and capital), 301 to 325 "
     "(manufacturing cost), 1 to 37 (the white form)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     "t.item_code <> 0 AND NOT CASE WHEN t.form = 4 THEN t.item_code BETWEEN 1 AND 37 WHEN "
     "t.part = 0 THEN t.item_code BETWEEN 101 AND 144 WHEN t.part = 1 THEN t.item_code BETWEEN "
     "201 AND 224 WHEN t.part = 2 THEN t.item_code BETWEEN 225 AND 247 ELSE t.item_code BETWEEN "
     "301 AND 325 END",
     "'its item_code is ' || quote(t.item_code)", nullptr},
    // Statements, eras and rate days.
    {"individual_statement_lines", "line_no",
     "the profit-and-loss lines (part 0) of a statement are numbered 1, 2, 3 ... without a gap",
     "`ClRuleAo` / `ClRuleSiro`, where the walk reaches the line after the gap", OWN_CHECK},
    {"eras", "start_date", "the table holds the eras", "the era set (`ClSetGengo`)", OWN_CHECK},
    {"tax_rate_days", "start_date", "the table holds the days the consumption-tax rates start on",
     "`ClSetShohizei::GetTaxRateDay`", OWN_CHECK},
};

#undef LINK_ASSET_COLUMNS
#undef OWN_CHECK
#undef OPENING_CLASS
#undef NO_DEPARTMENT
#undef UNCODED_FOUND
#undef UNCODED
#undef TAX_CLASS_KEPT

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

// The rule `rule` of an asset (the number its statement passes link_asset_breaks), held over
// `a`; `kindKnown` tells whether the asset's kind is a row of the data set's asset kinds.
bool AssetBreaks(std::int64_t rule, const AssetRuleValues& a, bool kindKnown) {
    const auto within = [](std::int64_t v, std::int64_t low, std::int64_t high) {
        return v >= low && v <= high;
    };
    switch (rule) {
        case 0:
            return !kindKnown;
        case 1:
            return !within(a.method, 1, 8);
        case 2:
            return (a.method == 2 || a.method == 6) && a.uniform == 0 && a.kindCode != 11 &&
                   a.usefulLife < 1;
        case 3:
            return !(IsCalendarDate(a.acquisitionDate) &&
                     (a.serviceDate == 0 || IsCalendarDate(a.serviceDate)) &&
                     (a.retirementKind == 0 ? a.retirementDate == 0
                                            : IsCalendarDate(a.retirementDate)));
        case 4:
            return !within(a.retirementKind, 0, 5) || !within(a.incomeCategory, 1, 3);
        case 5:
            return !(within(a.businessRatio, 0, 10000) && within(a.sgaShare, 0, 100) &&
                     within(a.months, 0, 12) && within(a.monthsDivisor, 1, 12));
        default:
            return true;
    }
}
constexpr int kAssetRules = 6;

// link_asset_breaks(RULE, KIND_KNOWN, the columns of LINK_ASSET_COLUMNS): AssetBreaks over a row
// of the table. A value other than an integer is none the product stores: it breaks every range.
void AssetBreaksFunction(sqlite3_context* context, int, sqlite3_value** args) {
    constexpr std::int64_t kNotStored = std::numeric_limits<std::int64_t>::min();
    const auto value = [&](int i) {
        return sqlite3_value_type(args[i]) == SQLITE_INTEGER ? sqlite3_value_int64(args[i])
                                                             : kNotStored;
    };
    const AssetRuleValues a{value(2),  value(3),  value(4),  value(5),  value(6),
                            value(7),  value(8),  value(9),  value(10), value(11),
                            value(12), value(13), value(14)};
    sqlite3_result_int(context, AssetBreaks(value(0), a, sqlite3_value_int64(args[1]) != 0));
}

// The first day a year after `date`: a period that reaches it spans more than a year.
void YearAfter(sqlite3_context* context, int, sqlite3_value** args) {
    const std::int64_t date = sqlite3_value_int64(args[0]);
    std::int64_t next = date + 10000;
    // The 29th of February a year on is the 1st of March.
    if (!IsCalendarDate(next)) next = next / 10000 * 10000 + 301;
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
        if (rule.table == table && rule.columns == columns && rule.Stated()) return rule;
    }
    std::abort();
}

namespace {

const TableKey& KeyOf(std::string_view table) {
    for (const TableKey& key : kKeys) {
        if (key.table == table) return key;
    }
    std::abort();
}

// The functions the rules' statements call, on the connection they run on.
bool RegisterRuleFunctions(sqlite3* db) {
    return RegisterFunction(db, "link_is_date", 1, &IsDate) &&
           RegisterFunction(db, "link_year_after", 1, &YearAfter) &&
           RegisterFunction(db, "link_asset_breaks", 15, &AssetBreaksFunction);
}

// Books made before a column or table was part of the schema hold its default: a statement
// that names what they lack does not apply to them.
bool Lacks(sqlite3* db) {
    const std::string_view why = sqlite3_errmsg(db);
    return why.starts_with("no such column") || why.starts_with("no such table");
}

}  // namespace

long StateRuleBreaks(sqlite3* db, long dataNo, const BookRule& rule) {
    if (!rule.Stated()) return 0;
    // A look-up that cannot run says so: the books are then not known to keep the rule.
    const auto cannot = [&] {
        StateReason(std::string(rule.table) + " of data_no " + std::to_string(dataNo) +
                    " cannot be held to the rule on " + rule.columns + ": " + sqlite3_errmsg(db));
        return -1;
    };
    if (!RegisterRuleFunctions(db)) return cannot();
    std::string sql;
    if (rule.rows != nullptr) {
        sql = rule.rows;
    } else {
        const TableKey& key = KeyOf(rule.table);
        sql = std::string("SELECT ") + key.key + ", " + rule.found + " FROM " + rule.table +
              " AS t WHERE t.data_no = ?1 AND (" + rule.breaks + ") ORDER BY " + key.order;
    }
    Stmt q(db, sql.c_str());
    if (!q.Ok()) return Lacks(db) ? 0 : cannot();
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

std::string RowRulesCondition(sqlite3* db, long dataNo, std::string_view table) {
    if (!RegisterRuleFunctions(db)) return "1";
    std::string any;
    std::lock_guard lock(g_mutex);
    for (const BookRule& rule : kRules) {
        if (rule.table != table || rule.breaks == nullptr) continue;
        if (g_held.count({dataNo, &rule}) != 0) continue;
        any += std::string(any.empty() ? "(" : " OR (") + rule.breaks + ")";
    }
    return any;
}

bool RowRulesRead(sqlite3* db, long dataNo, std::string_view table, bool broken) {
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != table || !rule.Stated()) continue;
        // Every rule is tried, so that a user puts right the whole table in one pass; the rules
        // over rows together are asked on their own.
        const bool asked = rule.breaks != nullptr;
        if (!RuleKept(db, dataNo, rule, [&] { return asked && !broken; })) kept = false;
    }
    return kept;
}

RowRuleRead::RowRuleRead(sqlite3* db, long dataNo, std::string_view table,
                         const std::function<std::string(const std::string&)>& sqlFor)
    : m_db(db), m_dataNo(dataNo), m_table(table) {
    const std::string rules = RowRulesCondition(db, dataNo, table);
    m_stmt = std::make_unique<Stmt>(db, sqlFor(rules.empty() ? "0" : "(" + rules + ")").c_str());
    if (!m_stmt->Ok() && !rules.empty()) m_stmt = std::make_unique<Stmt>(db, sqlFor("1").c_str());
}

AssetRulesRead::AssetRulesRead(sqlite3* db, long dataNo) : m_db(db), m_dataNo(dataNo) {
    Stmt kinds(db, "SELECT kind_code FROM asset_kinds WHERE data_no = ?1 ORDER BY kind_code");
    // Books made before the kinds' master hold no kinds to look an asset's up in; any other
    // failure leaves each rule to say why on its own.
    if (!kinds.Ok()) {
        m_broken = !Lacks(db);
        m_kindsKnown = false;
        return;
    }
    kinds.Bind(1, dataNo);
    int rc;
    while ((rc = kinds.Step()) == SQLITE_ROW) {
        if (kinds.Type(0) == SQLITE_INTEGER) m_kinds.push_back(sqlite3_value_int64(kinds.Value(0)));
    }
    m_broken = rc != SQLITE_DONE;
}

void AssetRulesRead::Take(const AssetRuleValues& row) {
    if (m_broken) return;
    const bool kindKnown =
        !m_kindsKnown || std::binary_search(m_kinds.begin(), m_kinds.end(), row.kindCode);
    for (int rule = 0; rule < kAssetRules && !m_broken; ++rule) {
        m_broken = AssetBreaks(rule, row, kindKnown);
    }
}

bool AssetRulesRead::Kept() const {
    return RowRulesRead(m_db, m_dataNo, "fixed_assets", m_broken);
}

bool TableKeepsRules(sqlite3* db, long dataNo, std::string_view table) {
    // The rules over single rows not held yet are asked at once, in one statement: only when a
    // row breaks one of them is each asked on its own, to name the rows.
    const std::string any = RowRulesCondition(db, dataNo, table);
    bool broken = false;
    if (!any.empty()) {
        const std::string sql = std::string("SELECT 1 FROM ") + std::string(table) +
                                " AS t WHERE t.data_no = ?1 AND (" + any + ") LIMIT 1";
        Stmt q(db, sql.c_str());
        // A statement that cannot run leaves each rule to say why on its own.
        const int rc = q.Ok() ? q.Bind(1, dataNo).Step() : SQLITE_ERROR;
        broken = rc != SQLITE_DONE;
    }
    return RowRulesRead(db, dataNo, table, broken);
}

}  // namespace books
