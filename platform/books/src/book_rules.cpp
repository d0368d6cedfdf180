/*
 * Holds the consistency rules the accounting books must keep and reports the rows of a data set
 * that break them. Each rule in kRules is stated in one of three ways: as a condition over one row
 * `t`, joined to a row-name expression from kKeys; as a whole statement that names the rows
 * itself; or not at all, for a rule some reader checks on its own. Several rules call SQL
 * functions registered here, and `link_row_breaks` runs the one-row tests in C++ so a reader can
 * feed it the values it already reads (RowTestRead, AssetRulesRead). RuleKept, TableKeepsRules and
 * RowTestRead::Kept all record kept rules per data set in `g_held`. The lines reported go through
 * a shared cap, and ForgetRuleChecks clears that cap and the kept set together for the next run.
 */
#include "books/BookRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    // The table the rule statements read, matched against BookRule::table by KeyOf.
    const char* table;
    // An SQL text expression over row alias `t` that names the row in a report, for example
    // "data_no 3, code 1100" for an account.
    const char* key;
    // The ORDER BY list that reports a table's broken rows in, so the lines come out in key order.
    const char* order;
};
// KeyOf aborts for a table missing here, so every table that has a rule stated by a one-row
// condition (not a whole statement) needs an entry.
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
// The finding text for a side that UNCODED flags: it names all five values so the user sees which
// one is not 0.
#define UNCODED_FOUND(side)                                                                \
    "'its " side " side names no account but holds " side "_amount ' || t." side           \
    "_amount || ', " side "_tax ' || t." side "_tax || ', " side "_tax_class ' || t." side \
    "_tax_class || ', " side "_tax_rate ' || t." side "_tax_rate || ', " side              \
    "_business_type ' || t." side "_business_type"
// True when a department column is non-zero yet no department of the data set bound as ?1 has that
// code; 0 means no department and always passes.
#define NO_DEPARTMENT(column)                                                     \
    "(t." column                                                                  \
    " <> 0 AND NOT EXISTS (SELECT 1 FROM departments d WHERE d.data_no = ?1 AND " \
    "d.code = t." column "))"
// The class of the account an opening balance's code falls under.
#define OPENING_CLASS                                                                  \
    "(SELECT a.class_code FROM accounts a WHERE a.data_no = ?1 AND a.code = t.code / " \
    "10000 * 10000)"

// A side's tax on a class that bears none, and a tax outside its amount.
#define TAX_FREE(side) \
    "(t." side "_tax <> 0 AND link_class_bears_no_tax(t." side "_tax_class))"
// The tax must lie between 0 and the amount, whatever the sign: an amount of -500 allows a tax
// from -500 to 0, and an amount of 1000 with a tax of 1200 breaks the rule.
#define TAX_BEYOND(side)                                                                    \
    "(NOT t." side "_tax BETWEEN min(t." side "_amount, 0) AND max(t." side "_amount, 0))"
// A side of a class the return sums at a rate it does not.
#define UNSUMMED_RATE(side) \
    "(link_return_sums_class(t." side "_tax_class) AND t." side "_tax_rate NOT IN (3, 5, 8, 10))"
// The first day of a side's rate, and a side dated before it.
#define RATE_DAY(side) \
    "(SELECT min(r.start_date) FROM tax_rate_days r WHERE r.rate = t." side "_tax_rate)"
// A rate of 0 never breaks. A rate with no row in tax_rate_days makes RATE_DAY NULL, so the
// comparison is NULL and does not flag the line on its own.
#define RATE_TOO_EARLY(side) "(t." side "_tax_rate <> 0 AND t.entry_date < " RATE_DAY(side) ")"
// A no-invoice mark of a side that is no taxable purchase; a mark of a line dated before the
// mark began (`kind` 0 the reduced rate, 1 no invoice).
#define NO_INVOICE_OFF(side) \
    "(m." side "_no_invoice <> 0 AND NOT link_taxable_purchase(j." side "_tax_class))"
// `#kind` turns the literal 0 or 1 into SQL text, so the statement passes it to link_mark_day
// unchanged.
#define MARK_TOO_EARLY(side, mark, kind) \
    "(m." side "_" mark " <> 0 AND j.entry_date < link_mark_day(" #kind "))"
// The closing text of a finding: the line's date and the day the mark began, as link_mark_day
// gives it.
#define MARK_DATED(kind) \
    "' on a line dated ' || j.entry_date || ', before ' || link_mark_day(" #kind ")"

// A rule checked by a reader of its own: the rule's words only.
#define OWN_CHECK nullptr, nullptr, nullptr
// The rules over one row of the data set, the register and the statement lines are tested in
// C++ (RowTest), on the values their readers read anyway; the rules' statements call the same
// test with the columns it takes, in this order.
#define ROW_TEST(table, rule, values) "link_row_breaks('" table "', " #rule ", " values ")"
// The order here must match the enum in DataSetBreaks, and its twelve values must match the count
// in kRowTests, or link_row_breaks rejects the call.
#define DATA_SET_VALUES                                                                      \
    "t.form, t.business_kind, t.taxation_type, t.main_business_type, t.closing_day, "       \
    "t.interim_closing, t.manufacturing_cost, t.companies_act, t.tax_inclusive, "           \
    "t.intro_month, t.period_start, t.period_end"
// An asset's first value tells whether its kind is a row of the data set's asset kinds.
#define ASSET_VALUES                                                                           \
    "t.kind_code IN (SELECT k.kind_code FROM asset_kinds k WHERE k.data_no = ?1), t.method, " \
    "t.useful_life, t.uniform, t.kind_code, t.acquisition_date, t.service_date, "             \
    "t.retirement_date, t.retirement_kind, t.income_category, t.business_ratio, t.sga_share, " \
    "t.months, t.months_divisor, t.limit_entered, t.months_input"
// These four columns feed LineBreaks in the order of its enum: form, statement, part, item code.
#define LINE_VALUES "t.form, t.statement, t.part, t.item_code"

// Each entry is, in order: table, columns, words, the readers that rely on it, then `breaks` (a
// condition over `t`), `found` (the finding text) and `rows` (a whole statement). A statement in
// `rows` must return the row name and then the finding, as the built one does. Rules are keyed by
// their address in `g_held`. RuleOf returns the first stated match of table and columns, so for
// the two rules on "accounts"/"hidden" it returns the first. The number in each ROW_TEST must be a
// case of that table's test function.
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
    {"accounts", "kind, code",
     "an account's kind is 0 (an account) or 2 (a group or total line) for a code without a "
     "sub-account part, and 1 (a sub-account) for a code with one",
     "the accounts of the data set, read once",
     "NOT (t.kind IN (0, 2) AND t.code % 10000 = 0 OR t.kind = 1 AND t.code % 10000 <> 0)",
     "'its kind is ' || quote(t.kind)", nullptr},
    {"accounts", "side",
     "an account's side is 1 (debit balance) or 2 (credit balance), and a sub-account's is its "
     "account's",
     "the accounts of the data set, read once",
     "t.side NOT IN (1, 2) OR t.code % 10000 <> 0 AND t.side <> (SELECT a.side FROM accounts a "
     "WHERE a.data_no = ?1 AND a.code = t.code / 10000 * 10000)",
     "'its side is ' || quote(t.side) || CASE WHEN t.side IN (1, 2) THEN ', its account''s ' || "
     "(SELECT a.side FROM accounts a WHERE a.data_no = ?1 AND a.code = t.code / 10000 * 10000) "
     "ELSE '' END",
     nullptr},
    {"accounts", "hidden", "an account's hidden flag is 0 or 1 (an account the books do not use)",
     "the accounts of the data set, read once", "t.hidden NOT IN (0, 1)",
     "'its hidden is ' || quote(t.hidden)", nullptr},
    // The data set.
    {"data_sets", "form",
     "the form is 0 or 1 (a corporation), 3 (a blue-form individual) or 4 (a white-form "
     "individual)",
     "the data set, read once", ROW_TEST("data_sets", 0, DATA_SET_VALUES), "'its form is ' || quote(t.form)",
     nullptr},
    {"data_sets", "business_kind",
     "the business kind is 0 to 6, and an individual's (form 3 or 4) is 1 business, 2 real "
     "estate, 3 both, 4 business and agriculture, 5 real estate and agriculture or 6 all three",
     "the data set, read once",
     ROW_TEST("data_sets", 1, DATA_SET_VALUES),
     "'its business_kind is ' || quote(t.business_kind) || ' (form ' || quote(t.form) || ')'",
     nullptr},
    {"data_sets", "taxation_type", "the taxation type is 0 (exempt), 1 (simplified) or 2 (general)",
     "the data set, read once", ROW_TEST("data_sets", 2, DATA_SET_VALUES),
     "'its taxation_type is ' || quote(t.taxation_type)", nullptr},
    {"data_sets", "main_business_type",
     "the main business type is 0 to 6, and 1 to 6 under simplified taxation (taxation_type 1)",
     "the data set, read once",
     ROW_TEST("data_sets", 3, DATA_SET_VALUES),
     "'its main_business_type is ' || quote(t.main_business_type) || ' (taxation_type ' || "
     "quote(t.taxation_type) || ')'",
     nullptr},
    {"data_sets", "closing_day",
     "the months close on a day from 1 to 31 (31: the month's last day)", "the data set, read once",
     ROW_TEST("data_sets", 4, DATA_SET_VALUES), "'its closing_day is ' || quote(t.closing_day)",
     nullptr},
    {"data_sets", "interim_closing, manufacturing_cost, companies_act, tax_inclusive",
     "each of these flags is 0 or 1", "the data set, read once",
     ROW_TEST("data_sets", 5, DATA_SET_VALUES),
     "'its ' || substr(CASE WHEN t.interim_closing NOT IN (0, 1) THEN ', interim_closing is ' || "
     "quote(t.interim_closing) ELSE '' END || CASE WHEN t.manufacturing_cost NOT IN (0, 1) THEN "
     "', manufacturing_cost is ' || quote(t.manufacturing_cost) ELSE '' END || CASE WHEN "
     "t.companies_act NOT IN (0, 1) THEN ', companies_act is ' || quote(t.companies_act) ELSE '' "
     "END || CASE WHEN t.tax_inclusive NOT IN (0, 1) THEN ', tax_inclusive is ' || "
     "quote(t.tax_inclusive) ELSE '' END, 3)",
     nullptr},
    {"data_sets", "intro_month",
     "the month the books start at is 0, a month position 1 to 12, or 99 (past results)",
     "the data set, read once", ROW_TEST("data_sets", 6, DATA_SET_VALUES),
     "'its intro_month is ' || quote(t.intro_month)", nullptr},
    {"data_sets", "period_start, period_end", "the period's first and last days are calendar dates",
     "the data set, read once", ROW_TEST("data_sets", 7, DATA_SET_VALUES),
     "'its ' || CASE WHEN NOT link_is_date(t.period_start) THEN 'period_start ' || "
     "quote(t.period_start) ELSE 'period_end ' || quote(t.period_end) END || ' is no calendar "
     "date'",
     nullptr},
    {"data_sets", "period_start, period_end",
     "the period starts on or before its last day and spans at most a year",
     "the data set, read once",
     ROW_TEST("data_sets", 8, DATA_SET_VALUES),
     "'its period runs from ' || t.period_start || ' to ' || t.period_end", nullptr},
    // The lines.
    {"journal_lines", "entry_date, month_pos",
     "a line's entry_date is a calendar date within the accounting month its month_pos names "
     "(15 the sixth month, 18 the last; the months from the data set's period and closing day)",
     "every reader by month position: the account totals, the journal questions and walk, the "
     "general ledger",
     OWN_CHECK},
    {"journal_lines", "month_pos",
     "a line stands at month position 15 (the interim closing) only in books that close an "
     "interim (interim_closing 1)",
     "every reader by month position", OWN_CHECK},
    {"journal_lines", "month_pos",
     "a line's month_pos names a month of the data set's year: a year of fewer than twelve "
     "months has no position past its last month (a year of six months no 7 to 12), and one of "
     "fewer than six no 15",
     "every reader by month position", OWN_CHECK},
    {"journal_lines", "txn_no, entry_date, month_pos",
     "the lines of an entry (one txn_no) share its date and its month position",
     "the journal's forward walk (each entry), the account totals (the entries of a month "
     "whose debits and credits differ)",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines are dated ' || "
     "min(entry_date) || CASE WHEN min(entry_date) IS NOT max(entry_date) THEN ' to ' || "
     "max(entry_date) ELSE '' END || ' at month_pos ' || min(month_pos) || CASE WHEN "
     "min(month_pos) IS NOT max(month_pos) THEN ' to ' || max(month_pos) ELSE '' END FROM "
     "journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING min(entry_date) IS NOT "
     "max(entry_date) OR min(month_pos) IS NOT max(month_pos) ORDER BY txn_no"},
    {"journal_lines", "compound_code",
     "every line of an entry carries the entry's compound code, which tells the lines that name "
     "an account on each side: 0x11 (or 0) at most one on each side, 0x12 several credit lines, "
     "0x21 several debit lines, 0x22 several on both sides",
     "the journal's forward walk (each entry)", nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines carry compound_code ' || "
     "group_concat(DISTINCT printf('0x%02X', compound_code)) || ', and ' || sum(debit_code <> "
     "0) || ' of them name a debit account, ' || sum(credit_code <> 0) || ' a credit account' "
     "FROM journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING min(compound_code) IS NOT "
     "max(compound_code) OR NOT link_compound_agrees(min(compound_code), sum(debit_code <> 0), "
     "sum(credit_code <> 0)) ORDER BY txn_no"},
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
    {"journal_lines", "debit_tax, credit_tax",
     "a tax stands only on a side whose tax class bears one: a side of class 0 (none), 11 to 14 "
     "(exempt and non-taxable sales), 17, 18 (their returns) or 24 (non-taxable purchases) holds "
     "no tax",
     "the account totals, the general ledger, the journal questions and walks",
     TAX_FREE("debit") " OR " TAX_FREE("credit"),
     "'its ' || CASE WHEN " TAX_FREE("debit") " THEN 'debit_tax ' || t.debit_tax || ' on a side "
     "of debit_tax_class ' || t.debit_tax_class ELSE 'credit_tax ' || t.credit_tax || ' on a side "
     "of credit_tax_class ' || t.credit_tax_class END",
     nullptr},
    {"journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax",
     "a side's tax is part of its amount: 0, or of the amount's sign and no larger than it",
     "the account totals, the general ledger, the journal questions and walks",
     TAX_BEYOND("debit") " OR " TAX_BEYOND("credit"),
     "'its ' || CASE WHEN " TAX_BEYOND("debit") " THEN 'debit_tax ' || t.debit_tax || ' on a "
     "debit_amount of ' || t.debit_amount ELSE 'credit_tax ' || t.credit_tax || ' on a "
     "credit_amount of ' || t.credit_amount END",
     nullptr},
    {"journal_lines", "debit_tax_class, debit_tax_rate, credit_tax_class, credit_tax_rate",
     "a side of a class the return sums (10 to 14, 16 to 23, 25 to 27, 41 to 48) has a rate the "
     "return sums, 3, 5, 8 or 10: at another it would leave the return",
     "the journal questions",
     UNSUMMED_RATE("debit") " OR " UNSUMMED_RATE("credit"),
     "'its ' || CASE WHEN " UNSUMMED_RATE("debit") " THEN 'debit_tax_rate is ' || "
     "quote(t.debit_tax_rate) || ' on a side of debit_tax_class ' || t.debit_tax_class ELSE "
     "'credit_tax_rate is ' || quote(t.credit_tax_rate) || ' on a side of credit_tax_class ' || "
     "t.credit_tax_class END",
     nullptr},
    {"journal_lines", "entry_date, debit_tax_rate, credit_tax_rate",
     "a side's rate is one in force on the line's date: from the first day `tax_rate_days` gives "
     "it (3 % from 19890401, 5 % from 19970401, 8 % from 20140401, 10 % from 20191001)",
     "the journal questions",
     RATE_TOO_EARLY("debit") " OR " RATE_TOO_EARLY("credit"),
     "'its ' || CASE WHEN " RATE_TOO_EARLY("debit") " THEN 'debit_tax_rate ' || t.debit_tax_rate "
     "|| ' on a line dated ' || t.entry_date || ', before ' || " RATE_DAY("debit") " ELSE "
     "'credit_tax_rate ' || t.credit_tax_rate || ' on a line dated ' || t.entry_date || ', before "
     "' || " RATE_DAY("credit") " END",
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
    {"journal_tax_marks", "txn_no, line_no",
     "a row of marks belongs to a line of the journal: the line of its data_no, txn_no and "
     "line_no, which it marks",
     "the journal questions", nullptr, nullptr,
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "'no line of journal_lines has its txn_no and line_no' FROM journal_tax_marks m WHERE "
     "m.data_no = ?1 AND NOT EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = m.data_no "
     "AND j.txn_no = m.txn_no AND j.line_no = m.line_no) ORDER BY m.txn_no, m.line_no"},
    {"journal_tax_marks", "debit_no_invoice, credit_no_invoice",
     "a no-invoice mark belongs to a purchase: it stands on a side of a taxable purchase (tax "
     "class 21 to 29, not 24)",
     "the journal questions", nullptr, nullptr,
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "CASE WHEN " NO_INVOICE_OFF("debit") " THEN 'its debit_no_invoice is ' || m.debit_no_invoice "
     "|| ' on a debit side of debit_tax_class ' || j.debit_tax_class ELSE 'its credit_no_invoice "
     "is ' || m.credit_no_invoice || ' on a credit side of credit_tax_class ' || "
     "j.credit_tax_class END FROM journal_tax_marks m JOIN journal_lines j ON j.data_no = "
     "m.data_no AND j.txn_no = m.txn_no AND j.line_no = m.line_no WHERE m.data_no = ?1 AND (" NO_INVOICE_OFF(
         "debit") " OR " NO_INVOICE_OFF("credit") ") ORDER BY m.txn_no, m.line_no"},
    {"journal_tax_marks", "debit_reduced, debit_no_invoice, credit_reduced, credit_no_invoice",
     "a mark stands on a line dated on or after the day it began: the reduced rate on 20191001, "
     "a purchase without an invoice (1 or 2) on 20231001",
     "the journal questions", nullptr, nullptr,
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "'its ' || CASE WHEN " MARK_TOO_EARLY("debit", "reduced", 0) " THEN 'debit_reduced 1' || "
     MARK_DATED(0) " WHEN " MARK_TOO_EARLY("debit", "no_invoice", 1) " THEN 'debit_no_invoice ' "
     "|| m.debit_no_invoice || " MARK_DATED(1) " WHEN " MARK_TOO_EARLY("credit", "reduced", 0)
     " THEN 'credit_reduced 1' || " MARK_DATED(0) " ELSE 'credit_no_invoice ' || "
     "m.credit_no_invoice || " MARK_DATED(1) " END FROM journal_tax_marks m JOIN "
     "journal_lines j ON j.data_no = m.data_no AND j.txn_no = m.txn_no AND j.line_no = m.line_no "
     "WHERE m.data_no = ?1 AND (" MARK_TOO_EARLY("debit", "reduced", 0) " OR " MARK_TOO_EARLY(
         "debit", "no_invoice", 1) " OR " MARK_TOO_EARLY("credit", "reduced", 0) " OR "
     MARK_TOO_EARLY("credit", "no_invoice", 1) ") ORDER BY m.txn_no, m.line_no"},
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
     ROW_TEST("fixed_assets", 0, ASSET_VALUES),
     "'its kind_code ' || quote(t.kind_code) || ' is no row of asset_kinds'", nullptr},
    {"fixed_assets", "method",
     "an asset's method is one the product has: 1 to 8 (docs/books.md, `fixed_assets`)",
     "the asset register, read once", ROW_TEST("fixed_assets", 1, ASSET_VALUES),
     "'its method is ' || quote(t.method)", nullptr},
    {"fixed_assets", "useful_life",
     "an asset depreciated by a straight-line method (2 or 6) has a useful life of a year at "
     "least, unless it is depreciated in equal amounts (uniform) or is construction in progress "
     "(kind 11)",
     "the asset register, read once",
     ROW_TEST("fixed_assets", 2, ASSET_VALUES),
     "'its useful_life is ' || quote(t.useful_life) || ' (method ' || t.method || ')'", nullptr},
    {"fixed_assets", "acquisition_date, service_date, retirement_date",
     "an asset's acquisition date is a calendar date, its service date 0 or a calendar date, and "
     "its retirement date a calendar date when it is retired (retirement_kind other than 0), "
     "else 0",
     "the asset register, read once",
     ROW_TEST("fixed_assets", 3, ASSET_VALUES),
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
     ROW_TEST("fixed_assets", 4, ASSET_VALUES),
     "'its ' || CASE WHEN NOT t.retirement_kind BETWEEN 0 AND 5 THEN 'retirement_kind is ' || "
     "quote(t.retirement_kind) ELSE 'income_category is ' || quote(t.income_category) END",
     nullptr},
    {"fixed_assets", "business_ratio, sga_share, months, months_divisor",
     "an asset's business-use share is 0 to 10000 (hundredths of a percent), its share of "
     "selling and administration 0 to 100 (percent), its months 0 to 12 and their divisor 1 to "
     "12",
     "the asset register, read once",
     ROW_TEST("fixed_assets", 5, ASSET_VALUES),
     "'its business_ratio is ' || quote(t.business_ratio) || ', sga_share ' || "
     "quote(t.sga_share) || ', months ' || quote(t.months) || ', months_divisor ' || "
     "quote(t.months_divisor)",
     nullptr},
    {"fixed_assets", "limit_entered, months_input",
     "an asset's limit_entered is 0 (limit_value is a rate) or 1 (the limit itself), and its "
     "months_input 0 or 1 (its months entered for the year)",
     "the asset register, read once", ROW_TEST("fixed_assets", 6, ASSET_VALUES),
     "'its limit_entered is ' || quote(t.limit_entered) || ', months_input ' || "
     "quote(t.months_input)",
     nullptr},
    {"asset_kinds", "method",
     "a kind's method is 1 or 3 (declining balance), 2 (straight line) or 4 (lump sum)",
     "the asset-kind master, read once", "t.method NOT IN (1, 2, 3, 4)",
     "'its method is ' || quote(t.method)", nullptr},
    {"asset_breakdowns", "asset_no, acquisition_date",
     "a breakdown belongs to a lump-sum asset (method 4) of the register, and its acquisition "
     "date is 0 or a calendar date",
     "the breakdowns of a lump-sum asset, read once",
     "NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no AND f.method = 4) OR NOT (t.acquisition_date = 0 OR "
     "link_is_date(t.acquisition_date))",
     "CASE WHEN NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no AND f.method = 4) THEN 'its asset_no is no lump-sum asset of the register' ELSE "
     "'its acquisition_date ' || quote(t.acquisition_date) || ' is no calendar date' END",
     nullptr},
    // The individual's statements.
    {"individual_statement_lines", "form, statement, part",
     "a statement line is of the blue form (3: statement 0 business, 1 real estate, 2 "
     "agriculture; part 0 profit and loss, 1 assets, 2 liabilities and capital, 3 manufacturing "
     "cost) or the white form (4: statement 0 or 1, part 0)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     ROW_TEST("individual_statement_lines", 0, LINE_VALUES),
     "'its form is ' || quote(t.form) || ', statement ' || quote(t.statement) || ', part ' || "
     "quote(t.part)",
     nullptr},
    {"individual_statement_lines", "item_code",
     "a line's item code is 0 (a total) or one of its part's items: 101 to 144 (profit and "
     "loss), 201 to 224 (assets), 225 to 247 (liabilities and capital), 301 to 325 "
     "(manufacturing cost), 1 to 37 (the white form)",
     "`ClRuleAo` / `ClRuleSiro`, read once",
     ROW_TEST("individual_statement_lines", 1, LINE_VALUES),
     "'its item_code is ' || quote(t.item_code)", nullptr},
    // Statements, eras and rate days.
    {"individual_statement_lines", "line_no",
     "the profit-and-loss lines (part 0) of a statement are numbered 1, 2, 3 ... without a gap",
     "`ClRuleAo` / `ClRuleSiro`, where the walk reaches the line after the gap", OWN_CHECK},
    {"eras", "start_date", "the table holds the eras", "the era set (`ClSetGengo`)", OWN_CHECK},
    {"tax_rate_days", "start_date", "the table holds the days the consumption-tax rates start on",
     "`ClSetShohizei::GetTaxRateDay`", OWN_CHECK},
};

#undef ASSET_VALUES
#undef MARK_DATED
#undef MARK_TOO_EARLY
#undef NO_INVOICE_OFF
#undef RATE_TOO_EARLY
#undef RATE_DAY
#undef UNSUMMED_RATE
#undef TAX_BEYOND
#undef TAX_FREE
#undef ROW_TEST
#undef OWN_CHECK
#undef OPENING_CLASS
#undef NO_DEPARTMENT
#undef UNCODED_FOUND
#undef UNCODED
#undef TAX_CLASS_KEPT

// More lines than these tell a user nothing the first ones did not: the rest are counted.
constexpr long kLinesShown = 20;

// Guards `g_linesStated` and `g_held`. StateBroken and StateReason are called outside it.
std::mutex g_mutex;
// The broken-row lines reported since the last ForgetRuleChecks, across all rules and data sets.
// Once it reaches kLinesShown, later rows are only counted.
long g_linesStated = 0;
// The rules a data set was held to in this run, and kept.
std::set<std::pair<long, const BookRule*>> g_held;

// link_class_bears_no_tax(CLASS) and its kin: what the rules of a side know of its tax class.
template <bool (*Test)(std::int64_t)>
void ClassTest(sqlite3_context* context, int, sqlite3_value** args) {
    // A NULL, text or real class is not an integer and yields 0, so a rule such as TAX_FREE does
    // not flag a side whose class is not an integer.
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    Test(sqlite3_value_int64(args[0])));
}

// link_mark_day(KIND): the day the marks of a kind began (0 the reduced rate, 1 no invoice).
void MarkDay(sqlite3_context* context, int, sqlite3_value** args) {
    // The kind arrives as the literal 0 or 1 from MARK_TOO_EARLY and is narrowed to int before
    // MarkFirstDay picks the day.
    sqlite3_result_int64(context, MarkFirstDay(static_cast<int>(sqlite3_value_int64(args[0]))));
}

// link_compound_agrees(CODE, DEBIT LINES, CREDIT LINES).
void CompoundAgreesFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // The two counts are the sums of `debit_code <> 0` and `credit_code <> 0` over an entry. A
    // compound code that is not an integer yields 0, so the rule's `NOT link_compound_agrees(...)`
    // reports the entry.
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    CompoundAgrees(sqlite3_value_int64(args[0]),
                                                   sqlite3_value_int64(args[1]),
                                                   sqlite3_value_int64(args[2])));
}

// link_is_date(VALUE): 1 only for an integer that IsCalendarDate accepts. NULL or text gives 0,
// which the rules read as no calendar date.
void IsDate(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    IsCalendarDate(sqlite3_value_int64(args[0])));
}

// An inclusive range test: Within(12, 1, 12) is true and Within(0, 1, 12) is false.
bool Within(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v >= low && v <= high;
}

// The first day a year after `date`: a period that reaches it spans more than a year.
std::int64_t YearAfter(std::int64_t date) {
    // Dates are yyyymmdd integers, so adding 10000 moves the year on by one and keeps the month
    // and day.
    const std::int64_t next = date + 10000;
    // The 29th of February a year on is the 1st of March.
    return IsCalendarDate(next) ? next : next / 10000 * 10000 + 301;
}

// Whether a row breaks the rule numbered `rule` of its table, its values `v` in the order of the
// table's ..._VALUES above.
bool DataSetBreaks(int rule, const std::int64_t* v) {
    // Positions in DATA_SET_VALUES: v[kStart] is the eleventh column, t.period_start.
    enum { kForm, kKind, kTaxation, kMainType, kClosingDay, kInterim, kManufacturing, kAct,
           kInclusive, kIntro, kStart, kEnd };
    // Each case is one rule number from a ROW_TEST("data_sets", N, ...), and the value returned is
    // whether the row breaks that rule.
    switch (rule) {
        case 0:
            return !(v[kForm] == 0 || v[kForm] == 1 || v[kForm] == 3 || v[kForm] == 4);
        case 1:
            // Kind 0 is allowed only for a corporation (form 0 or 1). An individual of form 3 with
            // business_kind 0 breaks the rule, as does any kind of 7 or more.
            return !(Within(v[kKind], 1, 6) || (v[kKind] == 0 && Within(v[kForm], 0, 1)));
        case 2:
            return !Within(v[kTaxation], 0, 2);
        case 3:
            // Main type 0 passes unless taxation is simplified (1). With taxation_type 1 and
            // main_business_type 0 the row breaks; with taxation_type 2 it keeps.
            return !(Within(v[kMainType], 1, 6) || (v[kMainType] == 0 && v[kTaxation] != 1));
        case 4:
            return !Within(v[kClosingDay], 1, 31);
        case 5:
            return !(Within(v[kInterim], 0, 1) && Within(v[kManufacturing], 0, 1) &&
                     Within(v[kAct], 0, 1) && Within(v[kInclusive], 0, 1));
        case 6:
            // 0 to 12 or exactly 99; a value of 13 or 98 breaks the rule.
            return !(Within(v[kIntro], 0, 12) || v[kIntro] == 99);
        case 7:
            return !(IsCalendarDate(v[kStart]) && IsCalendarDate(v[kEnd]));
        case 8:
            // Rows where either date fails are left to rule 7, so they are not reported twice. For
            // a start on the 1st of April, YearAfter gives the 1st of April a year on: an end on
            // the 31st of March of that year keeps the rule, and an end on the 1st of April breaks
            // it.
            return IsCalendarDate(v[kStart]) && IsCalendarDate(v[kEnd]) &&
                   (v[kEnd] < v[kStart] || v[kEnd] >= YearAfter(v[kStart]));
        default:
            // A rule number with no case counts as broken, so a ROW_TEST number without a case
            // reports every row.
            return true;
    }
}

bool AssetBreaks(int rule, const std::int64_t* v) {
    // The positions of ASSET_VALUES, and of the array AssetRulesRead::Take builds. kKindKnown is
    // the 0/1 result of the asset_kinds membership test.
    enum { kKindKnown, kMethod, kLife, kUniform, kKind, kAcquired, kService, kRetired,
           kRetirement, kIncome, kRatio, kSga, kMonths, kDivisor, kLimitEntered, kMonthsInput };
    switch (rule) {
        case 0:
            return v[kKindKnown] == 0;
        case 1:
            return !Within(v[kMethod], 1, 8);
        case 2:
            // Only straight-line methods 2 and 6 need a life. A uniform asset or construction in
            // progress (kind 11) passes even with a useful_life of 0.
            return (v[kMethod] == 2 || v[kMethod] == 6) && v[kUniform] == 0 && v[kKind] != 11 &&
                   v[kLife] < 1;
        case 3:
            return !(IsCalendarDate(v[kAcquired]) &&
                     (v[kService] == 0 || IsCalendarDate(v[kService])) &&
                     (v[kRetirement] == 0 ? v[kRetired] == 0 : IsCalendarDate(v[kRetired])));
        case 4:
            return !Within(v[kRetirement], 0, 5) || !Within(v[kIncome], 1, 3);
        case 5:
            return !(Within(v[kRatio], 0, 10000) && Within(v[kSga], 0, 100) &&
                     Within(v[kMonths], 0, 12) && Within(v[kDivisor], 1, 12));
        case 6:
            return !(Within(v[kLimitEntered], 0, 1) && Within(v[kMonthsInput], 0, 1));
        default:
            return true;
    }
}

bool LineBreaks(int rule, const std::int64_t* v) {
    // Positions of LINE_VALUES.
    enum { kForm, kStatement, kPart, kItem };
    switch (rule) {
        case 0:
            // Blue form 3 allows statements 0 to 2 and parts 0 to 3. White form 4 allows
            // statements 0 and 1 with part 0 only. Any other form breaks the rule.
            return !((v[kForm] == 3 && Within(v[kStatement], 0, 2) && Within(v[kPart], 0, 3)) ||
                     (v[kForm] == 4 && Within(v[kStatement], 0, 1) && v[kPart] == 0));
        case 1: {
            // Item 0 is a total line and is allowed in any part and form.
            if (v[kItem] == 0) return false;
            if (v[kForm] == 4) return !Within(v[kItem], 1, 37);
            constexpr std::int64_t kFirst[] = {101, 201, 225, 301}, kLast[] = {144, 224, 247, 325};
            // Parts 0 to 2 pick their own range; any other part, 3 or out of range, takes the
            // manufacturing-cost range. For example, form 3, part 1 and item 230 checks 201 to 224
            // and breaks.
            const std::size_t part = Within(v[kPart], 0, 2) ? static_cast<std::size_t>(v[kPart]) : 3;
            return !Within(v[kItem], kFirst[part], kLast[part]);
        }
        default:
            return true;
    }
}

}  // namespace

// A table whose rules over one row are tested in C++: how many values the test takes, how many
// rules it numbers, and the test.
struct RowTest {
    // The table whose rows the test judges. RowTestOf matches this name.
    std::string_view table;
    // The SELECT-list text that RowTestRead::Columns appends for a reader. It is nullptr for the
    // register, whose reader hands its values over itself.
    const char* columns;
    // The values a test reads: `link_row_breaks` must get exactly two more arguments than this,
    // and it must not exceed kMostValues.
    int values;
    // The number of rule numbers the test has cases for, 0 to rules - 1. RowTestRead::Take keeps
    // one bit of its `m_broken` mask for each.
    int rules;
    // Returns whether the row breaks the numbered rule. Unknown numbers return true.
    bool (*breaks)(int rule, const std::int64_t* values);
};

namespace {

// The register's reader hands its values over itself (AssetRulesRead); the others read them as
// columns of their statements.
constexpr RowTest kRowTests[] = {
    {"data_sets", DATA_SET_VALUES, 12, 9, &DataSetBreaks},
    {"fixed_assets", nullptr, 16, 7, &AssetBreaks},
    {"individual_statement_lines", LINE_VALUES, 4, 2, &LineBreaks},
};
#undef LINE_VALUES
#undef DATA_SET_VALUES
// Sizes the stack arrays in RowBreaksFunction and RowTestRead::Take. The static_assert below fails
// the build if a test asks for more values than this.
constexpr int kMostValues = 16;
static_assert([] {
    for (const RowTest& test : kRowTests) {
        if (test.values > kMostValues) return false;
    }
    return true;
}());

// Returns nullptr for a table without a C++ test. The constructor of RowTestRead then marks the
// reader unread.
const RowTest* RowTestOf(std::string_view table) {
    for (const RowTest& test : kRowTests) {
        if (test.table == table) return &test;
    }
    return nullptr;
}

// A value as the tests take it: one other than an integer is none the product stores, and breaks
// every range.
std::int64_t TestedValue(sqlite3_value* value) {
    // The smallest int64 falls outside every range passed to Within, so a NULL or text value is
    // reported, not read as 0.
    return sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value)
                                                       : std::numeric_limits<std::int64_t>::min();
}

// link_row_breaks(TABLE, RULE, the table's values...): whether the row breaks the rule.
void RowBreaksFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
    // The first argument names the table. A NULL name or an unknown table, or a call whose
    // argument count does not match the test's value count, ends as an SQL error, which fails the
    // statement.
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const RowTest* test = name != nullptr ? RowTestOf(name) : nullptr;
    if (test == nullptr || argc != 2 + test->values) {
        sqlite3_result_error(context, "link_row_breaks: no such table or values", -1);
        return;
    }
    // Sized by kMostValues; only the first `test->values` entries are filled and read.
    std::int64_t values[kMostValues];
    for (int i = 0; i < test->values; ++i) values[i] = TestedValue(args[2 + i]);
    // The rule number is the second argument, for example the 3 in link_row_breaks('data_sets', 3,
    // ...).
    sqlite3_result_int(context,
                       test->breaks(static_cast<int>(sqlite3_value_int64(args[1])), values));
}

}  // namespace

// Call this before a new run: it resets the shared line cap and forgets which rules each data set
// was found to keep. ForgetFirstBrokenRule is called before the lock is taken.
void ForgetRuleChecks() {
    ForgetFirstBrokenRule();
    std::lock_guard lock(g_mutex);
    g_linesStated = 0;
    g_held.clear();
}

// The whole rule table, in declaration order.
std::span<const BookRule> BookRules() {
    return kRules;
}

// Table and columns must match a stated rule's strings exactly, spacing included (such as
// "debit_code, credit_code"). The process aborts when none does.
const BookRule& RuleOf(std::string_view table, std::string_view columns) {
    for (const BookRule& rule : kRules) {
        if (rule.table == table && rule.columns == columns && rule.Stated()) return rule;
    }
    std::abort();
}

namespace {

// Aborts for a table without an entry in kKeys. StateRuleBreaks reaches this only for rules it
// builds a statement for.
const TableKey& KeyOf(std::string_view table) {
    for (const TableKey& key : kKeys) {
        if (key.table == table) return key;
    }
    std::abort();
}

// The functions the rules' statements call, on the connection they run on.
bool RegisterRuleFunctions(sqlite3* db) {
    // Runs before each statement, because a rule's statement may run on any connection it is
    // given. The && stops at the first failed registration, and a false result makes the caller
    // treat the rules as not runnable. link_row_breaks is registered with -1 because its argument
    // count depends on the table.
    return RegisterFunction(db, "link_is_date", 1, &IsDate) &&
           RegisterFunction(db, "link_row_breaks", -1, &RowBreaksFunction) &&
           RegisterFunction(db, "link_class_bears_no_tax", 1, &ClassTest<&TaxClassBearsNoTax>) &&
           RegisterFunction(db, "link_return_sums_class", 1, &ClassTest<&ReturnSumsClass>) &&
           RegisterFunction(db, "link_taxable_purchase", 1, &ClassTest<&TaxablePurchaseClass>) &&
           RegisterFunction(db, "link_mark_day", 1, &MarkDay) &&
           RegisterFunction(db, "link_compound_agrees", 3, &CompoundAgreesFunction);
}

// Whether the data set was held to `rule` in this run already, and kept it.
bool Held(long dataNo, const BookRule& rule) {
    // Looks up the rule by its address in kRules, so only the entries of that array match.
    std::lock_guard lock(g_mutex);
    return g_held.count({dataNo, &rule}) != 0;
}

// Books made before a column or table was part of the schema hold its default: a statement
// that names what they lack does not apply to them.
bool Lacks(sqlite3* db) {
    // Reads the connection's last error, so it must be called right after the failing prepare,
    // before another call on `db` replaces the message.
    const std::string_view why = sqlite3_errmsg(db);
    return why.starts_with("no such column") || why.starts_with("no such table");
}

}  // namespace

// Returns the number of broken rows it found. It returns 0 for a rule with no statement or for
// books whose schema lacks what the statement names, and -1, after stating why, when the statement
// cannot run. Each row found is stated until the shared cap of kLinesShown lines is reached; after
// that, rows are only counted.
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
    // A whole statement is used as written. It must return the row name and the finding as its two
    // columns and take the data set as ?1.
    if (rule.rows != nullptr) {
        sql = rule.rows;
    } else {
        const TableKey& key = KeyOf(rule.table);
        // For example, for accounts this gives `SELECT <key>, <found> FROM accounts AS t WHERE
        // t.data_no = ?1 AND (<breaks>) ORDER BY t.code`.
        sql = std::string("SELECT ") + key.key + ", " + rule.found + " FROM " + rule.table +
              " AS t WHERE t.data_no = ?1 AND (" + rule.breaks + ") ORDER BY " + key.order;
    }
    Stmt q(db, sql.c_str());
    // A statement on a column or table the books lack counts as 0 rows, so those books keep the
    // rule.
    if (!q.Ok()) return Lacks(db) ? 0 : cannot();
    q.Bind(1, dataNo);
    // `found` counts every broken row, shown or not. `unshown` counts only those past the shared
    // cap.
    long found = 0, unshown = 0;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        ++found;
        bool show;
        {
            // The lock is held only for the counter, so the check and the increment are one step
            // and no two rows can take the last free line.
            std::lock_guard lock(g_mutex);
            show = g_linesStated < kLinesShown;
            if (show) ++g_linesStated;
        }
        if (show) {
            // The line carries the rule's words, then "; " and the finding from column 1.
            StateBroken(rule.table, q.Text(0), std::string(rule.words) + "; " + q.Text(1));
        } else {
            ++unshown;
        }
    }
    // For example, with 18 lines already stated and 5 rows found, 2 rows are stated and this line
    // reports "and 3 more rows".
    if (unshown > 0) {
        StateReason("and " + std::to_string(unshown) + " more row" + (unshown == 1 ? "" : "s") +
                    " of " + rule.table + " of data_no " + std::to_string(dataNo) +
                    " break the same rule (" + rule.columns + ")");
    }
    // A step that fails partway returns -1, even after some rows were stated.
    if (rc != SQLITE_DONE) return cannot();
    return found;
}

// With `mayBeKept` always false, the rule's statement runs unless the data set was already held to
// the rule.
bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule) {
    return RuleKept(db, dataNo, rule, [] { return false; });
}

// `mayBeKept` returning true records the rule as kept without running its statement. Callers pass
// true when a cheaper check found no row breaking it.
bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule,
              const std::function<bool()>& mayBeKept) {
    if (Held(dataNo, rule)) return true;
    // A result of -1 (cannot run) is non-zero too, so the rule is not recorded and is asked again
    // on the next call.
    if (!mayBeKept() && StateRuleBreaks(db, dataNo, rule) != 0) return false;
    // Only a kept rule is inserted, so `g_held` never lists a rule a data set broke.
    std::lock_guard lock(g_mutex);
    g_held.insert({dataNo, &rule});
    return true;
}

namespace {

// The condition under which a row `t` of the data set bound as ?1 breaks a rule over single rows
// of `table` not held yet ("" when none is left), its functions made ready on `db`.
std::string RowRulesCondition(sqlite3* db, long dataNo, std::string_view table) {
    // If registration fails, "1" matches every row, so TableKeepsRules sees a break and each rule
    // then runs its own statement and says why it cannot.
    if (!RegisterRuleFunctions(db)) return "1";
    std::string any;
    for (const BookRule& rule : kRules) {
        if (rule.table != table || rule.breaks == nullptr || Held(dataNo, rule)) continue;
        // Joins the conditions as "(a) OR (b) OR ...". Rules stated as whole statements have no
        // `breaks` and stay out of it.
        any += std::string(any.empty() ? "(" : " OR (") + rule.breaks + ")";
    }
    // Empty when every one-row rule of the table is held or the table has none, so the caller
    // skips the probe.
    return any;
}

// Holds the data set to every rule of `table`, given whether a row met RowRulesCondition; the
// rules' statements run only where one did.
bool RowRulesRead(sqlite3* db, long dataNo, std::string_view table, bool broken) {
    // Runs every stated rule of the table, not stopping at the first broken one, and returns true
    // only if each was kept.
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != table || !rule.Stated()) continue;
        // Every rule is tried, so that a user puts right the whole table in one pass; the rules
        // over rows together are asked on their own.
        const bool asked = rule.breaks != nullptr;
        // Rules with a `breaks` condition are recorded as kept without their own statement when
        // the combined probe found no row. Rules stated as whole statements always run.
        if (!RuleKept(db, dataNo, rule, [&] { return asked && !broken; })) kept = false;
    }
    return kept;
}

// The number a rule tested in C++ passes its table's test, from its statement; -1 for a rule
// that is not.
int TestedRule(const BookRule& rule) {
    // Recovers the number from text such as "link_row_breaks('data_sets', 3, t.form, ...)". atoi
    // reads from after "', " and stops at the next comma, giving 3.
    constexpr std::string_view kCall = "link_row_breaks('";
    const std::string_view breaks = rule.breaks != nullptr ? rule.breaks : "";
    if (!breaks.starts_with(kCall)) return -1;
    const std::size_t comma = breaks.find("', ");
    // Returns -1 when the text has no "', " after the call, as well as for any rule not written
    // with ROW_TEST.
    return comma == std::string_view::npos ? -1 : std::atoi(breaks.data() + comma + 3);
}

}  // namespace

// Without a test for the table, or without the functions registered, the reader is marked unread,
// so Kept falls back to each rule's own statement.
RowTestRead::RowTestRead(sqlite3* db, long dataNo, std::string_view table)
    : m_db(db), m_dataNo(dataNo), m_table(table), m_test(RowTestOf(table)) {
    // Held to the functions its rules' statements call, as a reader that names rows needs them.
    if (m_test == nullptr || !RegisterRuleFunctions(db)) m_unread = true;
}

// Returns text for a reader to append to its SELECT list, with its leading comma. It is empty for
// the register and for a table without a test; the reader then passes the index of the first
// appended column to Take.
std::string RowTestRead::Columns() const {
    return m_test != nullptr && m_test->columns != nullptr ? std::string(", ") + m_test->columns
                                                           : std::string();
}

// Sets bit N of `m_broken` once any row breaks rule N. A rule already broken is not tested again
// for later rows.
void RowTestRead::Take(const std::int64_t* values) {
    if (m_unread) return;
    for (int rule = 0; rule < m_test->rules; ++rule) {
        if ((m_broken >> rule & 1) == 0 && m_test->breaks(rule, values)) m_broken |= 1u << rule;
    }
}

// `first` is the column index where the appended columns start. Non-integer values become the
// smallest int64, as in link_row_breaks.
void RowTestRead::Take(const Stmt& s, int first) {
    if (m_unread) return;
    std::int64_t values[kMostValues];
    for (int i = 0; i < m_test->values; ++i) values[i] = TestedValue(s.Value(first + i));
    Take(values);
}

// Decides each stated rule of the table from the bits the rows set, and runs a statement only
// where a bit is set or the rule is not a C++ test. Returns false if any rule is not kept.
bool RowTestRead::Kept() const {
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != m_table || !rule.Stated()) continue;
        const int number = TestedRule(rule);
        // A rule the reader could not test asks for itself; one no row read broke is kept.
        if (m_unread || number < 0) {
            if (!RuleKept(m_db, m_dataNo, rule)) kept = false;
            continue;
        }
        // No row read broke this rule, so it is recorded as kept without a statement. RuleKept
        // with a function returning true always returns true, so its result is not needed.
        if ((m_broken >> number & 1) == 0) {
            RuleKept(m_db, m_dataNo, rule, [] { return true; });
            continue;
        }
        // A row read broke it: the rule's statement names the rows, and finds some.
        if (Held(m_dataNo, rule)) continue;
        kept = false;
        // A result of 0 means the statement found no broken rows, although the reader saw one. A
        // result of -1 has already been stated by StateRuleBreaks and adds nothing here.
        if (StateRuleBreaks(m_db, m_dataNo, rule) == 0) {
            StateReason(m_table + " of data_no " + std::to_string(m_dataNo) +
                        ": a row read broke the rule on " + rule.columns +
                        ", yet no row of the table breaks it now: the books changed while they "
                        "were read");
        }
    }
    return kept;
}

// Loads the data set's asset-kind codes in ascending order, so Take can use binary_search on them.
AssetRulesRead::AssetRulesRead(sqlite3* db, long dataNo) : m_read(db, dataNo, "fixed_assets") {
    Stmt kinds(db, "SELECT kind_code FROM asset_kinds WHERE data_no = ?1 ORDER BY kind_code");
    // Books made before the kinds' master hold no kinds to look an asset's up in; any other
    // failure leaves each rule to say why on its own.
    if (!kinds.Ok()) {
        // If the table is missing, every asset's kind counts as known, so rule 0 passes. Any other
        // failure also leaves the reader unread, so each rule runs its own statement.
        if (!Lacks(db)) m_read.Unread();
        m_kindsKnown = false;
        return;
    }
    kinds.Bind(1, dataNo);
    int rc;
    while ((rc = kinds.Step()) == SQLITE_ROW) {
        // A kind code that is not an integer is skipped, so an asset cannot match it.
        if (kinds.Type(0) == SQLITE_INTEGER) m_kinds.push_back(sqlite3_value_int64(kinds.Value(0)));
    }
    // A failed step leaves the list partial, so the reader is marked unread and its rules fall
    // back to their own statements.
    if (rc != SQLITE_DONE) m_read.Unread();
}

void AssetRulesRead::Take(const AssetRuleValues& a) {
    // This matches the first SQL value of ASSET_VALUES, `t.kind_code IN (SELECT ...)`, so the C++
    // test and the rule's statement judge rule 0 alike.
    const bool kindKnown =
        !m_kindsKnown || std::binary_search(m_kinds.begin(), m_kinds.end(), a.kindCode);
    // Built in the order of ASSET_VALUES and the enum of AssetBreaks. Swapping two entries would
    // test each value against the other's range.
    const std::int64_t values[] = {kindKnown,        a.method,         a.usefulLife,
                                   a.uniform,        a.kindCode,       a.acquisitionDate,
                                   a.serviceDate,    a.retirementDate, a.retirementKind,
                                   a.incomeCategory, a.businessRatio,  a.sgaShare,
                                   a.months,         a.monthsDivisor,  a.limitEntered,
                                   a.monthsInput};
    m_read.Take(values);
}

// Judges every rule of a table from outside any reader: one combined probe first, then only the
// rules that may be broken run their own statements.
bool TableKeepsRules(sqlite3* db, long dataNo, std::string_view table) {
    // The rules over single rows not held yet are asked at once, in one statement: only when a
    // row breaks one of them is each asked on its own, to name the rows.
    const std::string any = RowRulesCondition(db, dataNo, table);
    bool broken = false;
    if (!any.empty()) {
        // LIMIT 1 stops at the first matching row, since the probe only needs to know whether any
        // row breaks a rule.
        const std::string sql = std::string("SELECT 1 FROM ") + std::string(table) +
                                " AS t WHERE t.data_no = ?1 AND (" + any + ") LIMIT 1";
        Stmt q(db, sql.c_str());
        // A statement that cannot run leaves each rule to say why on its own.
        const int rc = q.Ok() ? q.Bind(1, dataNo).Step() : SQLITE_ERROR;
        // SQLITE_ROW means some row breaks a rule. An error also counts as broken, so each rule
        // runs its own statement and reports either its rows or why it cannot run.
        broken = rc != SQLITE_DONE;
    }
    return RowRulesRead(db, dataNo, table, broken);
}

}  // namespace books
