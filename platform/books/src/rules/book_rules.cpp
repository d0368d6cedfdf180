// The rules the books are held to: the one table of them (BookRules()), and the machinery that
// holds a data set to a rule by its statement once in a run and names the rows that break it.
// The readers' own checks are in rules.cpp; every row is named by BrokenRows, here.
#include "books/BookRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/StatementItems.h"
#include "books/Vocabulary.h"

#include "rules.h"
#include "session.h"

namespace books {

namespace {

// How the rows of each table are named, as the readers' own reasons name them, and the order
// they are named in.
struct TableKey {
    // Compared against a rule's table by KeyOf.
    const char* table;
    // SQL over the alias t that yields the row's name, in the same form rules.cpp builds with
    // DataKey, e.g. data_no 7, code 1230000.
    const char* key;
    // ORDER BY list, so the rows stated first are those with the lowest keys.
    const char* order;
};
// A rule without its own rows statement needs its table listed here, since KeyOf aborts on a table
// it lacks. Rules with a rows statement build their keys in that statement.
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
    {"saved_statements", "'data_no ' || t.data_no || ', kind ' || t.kind", "t.kind"},
    {"individual_saved_returns",
     "'data_no ' || t.data_no || ', part ' || t.part || ', record ' || t.record",
     "t.part, t.record"},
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
// UNCODED, above, matches a side whose code is 0 while any of its five figures is not, e.g.
// debit_code 0 with debit_amount 10000. UNCODED_FOUND is used only in the CASE branch after
// UNCODED has matched that side. It passes the amount and tax through link_yen and gives the
// class, rate and business type as raw integers.
#define UNCODED_FOUND(side)                                                               \
    "'its " side " side names no account but holds " side "_amount ' || link_yen(t." side \
    "_amount) || ', " side "_tax ' || link_yen(t." side "_tax) || ', " side               \
    "_tax_class ' || t." side "_tax_class || ', " side "_tax_rate ' || t." side           \
    "_tax_rate || ', " side "_business_type ' || t." side "_business_type"
// A department code other than 0 with no departments row of the bound data set; 0 never breaks the
// rule.
#define NO_DEPARTMENT(column)                                                     \
    "(t." column                                                                  \
    " <> 0 AND NOT EXISTS (SELECT 1 FROM departments d WHERE d.data_no = ?1 AND " \
    "d.code = t." column "))"
// The class of the account an opening balance's code falls under.
#define OPENING_CLASS                                                                  \
    "(SELECT a.class_code FROM accounts a WHERE a.data_no = ?1 AND a.code = t.code / " \
    "10000 * 10000)"

// The last code an account's row stands for: a sub-account its own, an account its sub-accounts'.
#define USED_LAST "t.code + CASE WHEN t.code % 10000 = 0 THEN 9999 ELSE 0 END"
// The class of the account a provisional tax code of the data set `t` falls under.
#define TAX_ACCOUNT_CLASS(side)                                                                 \
    "(SELECT a.class_code FROM accounts a WHERE a.data_no = t.data_no AND a.code = t.tax_" side \
    "_code / 10000 * 10000)"
// A side's tax on a class that bears none, and a tax outside its amount.
#define TAX_FREE(side) "(" LINK_TAX_FREE("t." side) ")"
// Both expand the shared tests for the debit or credit column prefix, so the two sides' checks
// keep one text.
#define TAX_BEYOND(side) "(" LINK_TAX_BEYOND("t." side) ")"
// A side of a class the return sums at a rate it does not.
#define UNSUMMED_RATE(side) \
    "(link_return_sums_class(t." side "_tax_class) AND t." side "_tax_rate NOT IN (3, 5, 8, 10))"
// The first day of a side's rate, and a side the return sums dated before it: the rate of a side
// it does not sum reaches no figure.
#define RATE_DAY(side) \
    "(SELECT min(r.start_date) FROM tax_rate_days r WHERE r.rate = t." side "_tax_rate)"
// Compares only sides of a class the return sums that have a non-zero rate. RATE_DAY takes the
// earliest start_date the table gives the rate. Example: a rate 10 side on a line dated 20190930,
// with 20191001 the rate's first day, breaks. A rate no row of tax_rate_days holds makes RATE_DAY
// NULL; the comparison is then NULL and selects nothing.
#define RATE_TOO_EARLY(side)                                    \
    "(link_return_sums_class(t." side "_tax_class) AND t." side \
    "_tax_rate <> 0 AND "                                       \
    "t.entry_date < " RATE_DAY(side) ")"
// A no-invoice mark of a side that is no taxable purchase; a mark of a line dated before the
// mark began (`kind` 0 the reduced rate, 1 no invoice).
#define NO_INVOICE_OFF(side) \
    "(m." side "_no_invoice <> 0 AND NOT link_taxable_purchase(j." side "_tax_class))"
// What a side's rate dated before its first day holds, in the accountant's words: the line's
// date and the day the rates table gives the rate.
#define RATE_DAY_WORDS(side, term)                                                           \
    "WHEN " RATE_TOO_EARLY(                                                                  \
        side) " THEN '伝票日付 ' || link_date(t.entry_date) || '、" term "税率 ' || t." side \
              "_tax_rate || ' %（税率の開始日 ' || link_date(" RATE_DAY(side) ") || '）'"
// #kind stringizes the literal 0 or 1 into the SQL, so link_mark_day(0) is asked for the
// reduced-rate mark and link_mark_day(1) for no invoice.
#define MARK_TOO_EARLY(side, mark, kind) \
    "(m." side "_" mark " <> 0 AND j.entry_date < link_mark_day(" #kind "))"
// Completes a reason with the line's raw entry_date and the mark's first day, e.g. " on a line
// dated 20190901, before ...".
#define MARK_DATED(kind) \
    "' on a line dated ' || j.entry_date || ', before ' || link_mark_day(" #kind ")"
// A side's marks dated before they began: the reduced-rate mark with what it says of the line,
// what a no-invoice mark says, and either mark.
#define MARK_REDUCED_EARLY(side) \
    MARK_TOO_EARLY(side, "reduced", 0) " THEN '" side "_reduced 1' || " MARK_DATED(0)
// Gives the no-invoice mark's stored value (1 or 2) followed by the dates from MARK_DATED.
#define MARK_NO_INVOICE_DATED(side) \
    "'" side "_no_invoice ' || m." side "_no_invoice || " MARK_DATED(1)
#define MARKS_TOO_EARLY(side) \
    MARK_TOO_EARLY(side, "reduced", 0) " OR " MARK_TOO_EARLY(side, "no_invoice", 1)

// Whether the account `t` (a row of the chart) is used: a journal line, an opening balance or the
// data set as its provisional tax account names it or one of its sub-accounts.
#define ACCOUNT_USED                                                                        \
    "(EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND j.debit_code BETWEEN " \
    "t.code AND " USED_LAST                                                                 \
    ") OR EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 "                      \
    "AND j.credit_code BETWEEN t.code AND " USED_LAST                                       \
    ") OR EXISTS (SELECT 1 FROM "                                                           \
    "opening_balances o WHERE o.data_no = ?1 AND o.code BETWEEN t.code AND " USED_LAST      \
    ") OR EXISTS (SELECT 1 FROM data_sets d WHERE d.data_no = ?1 AND (d.tax_paid_code "     \
    "BETWEEN t.code AND " USED_LAST " OR d.tax_received_code BETWEEN t.code AND " USED_LAST ")))"
// Which of the data set's provisional tax accounts (?1) the account `t` or a sub-account of it
// is, said after a reason: the value to mend may be the data set's, not the account's.
#define TAX_CODE_NAME(account)                                                        \
    "COALESCE((SELECT '; the data set''s tax_" account "_code is ' || d.tax_" account \
    "_code FROM data_sets d WHERE d.data_no = ?1 AND d.tax_" account                  \
    "_code BETWEEN t.code AND " USED_LAST "), '')"
// USED_LAST gives the top of the range an accounts row stands for: account 1230000 covers 1230000
// to 1239999, and sub-account 1230005 only itself. ACCOUNT_USED and these clauses test codes
// BETWEEN t.code and that top. A clause yields '' when the data set's tax code lies outside the
// range, so the suffix is empty for an account that is no provisional tax account. Tax_paid_code
// 1230005 adds only the paid clause to account 1230000.
#define TAX_CODE_NAMES TAX_CODE_NAME("paid") " || " TAX_CODE_NAME("received")
// The bits of the statements an account's class places it in (0x80000000 the balance sheet,
// 0x40000000 the profit and loss, 0x20000000 the manufacturing cost), and those of the accounts
// outside them (0x10000000 special, 0x08000000 kept out of every total).
#define STATEMENT_BITS "(t.class_code & 3758096384)"
// 3758096384 is 0xE0000000 and 402653184 is 0x18000000, the sums of the bits named above.
// STATEMENT_BITS keeps the three statement bits and OUTSIDE_BITS the two outside bits.
#define OUTSIDE_BITS "(t.class_code & 402653184)"
// An account (kind 0) with a non-zero class breaks unless the class holds one statement bit and no
// outside bit, or no statement bit and an outside bit. Examples: 0xC0000000 holds two statement
// bits and breaks; 0x90000000 marks a balance-sheet account special and breaks; 0x10000000 alone
// is a special account in no statement and passes. A class of 0 is left to the rule on postings
// without a classification.
#define CLASS_PLACES_NOWHERE_OR_TWICE                                                             \
    "(t.kind = 0 AND t.class_code <> 0 AND NOT (" STATEMENT_BITS                                  \
    " IN (2147483648, "                                                                           \
    "1073741824, 536870912) AND " OUTSIDE_BITS " = 0 OR " STATEMENT_BITS " = 0 AND " OUTSIDE_BITS \
    " <> 0))"
// The parts of its statement an account of the balance sheet or of the manufacturing cost falls
// under (the bits of the parts: assets 0x00800000, liabilities 0x00400000, net assets 0x00200000;
// material 0x00800000, labour 0x00400000, overhead 0x00200000, subcontracting 0x00040000, work
// in process at the year's start 0x00108000 and at its end 0x00102000).
#define CLASS_BIT(n) "((t.class_code >> " #n ") & 1)"
// Each bit adds 0 or 1, so the sum counts parts: 0x80800000 gives 1, 0x80C00000 gives 2.
#define SHEET_PARTS "(" CLASS_BIT(23) " + " CLASS_BIT(22) " + " CLASS_BIT(21) ")"
// Bits 23, 22, 21 and 18 count singly. The two work-in-process parts are whole masks, 1081344
// being 0x108000 and 1056768 being 0x102000, and each counts only when all its bits are set,
// because both share bit 20. A comparison yields 0 or 1 in SQLite, so it adds like a bit. Example:
// 0x20108000 counts 1, the year's-start part.
#define MAKING_PARTS                                                           \
    "(" CLASS_BIT(23) " + " CLASS_BIT(22) " + " CLASS_BIT(21) " + " CLASS_BIT( \
        18) " + ((t.class_code & 1081344) = 1081344) + ((t.class_code & 1056768) = 1056768))"
// Any statement other than the balance sheet is counted as the manufacturing cost, so this is used
// only behind a test that the statement bits are one of those two.
#define PARTS_OF_ITS_STATEMENT \
    "(CASE " STATEMENT_BITS " WHEN 2147483648 THEN " SHEET_PARTS " ELSE " MAKING_PARTS " END)"
// Whether the class falls under two lines of one level of its statement: the level's line
// (`parent`, a mask) and the bits of the lines below it.
#define TWO_BELOW(parent, bits) "((t.class_code & " #parent ") = " #parent " AND " bits " > 1)"
// With TWO_BELOW: class 0x808C0000 holds the whole assets mask 0x80800000 and both bits 19 and 18,
// so BITS3(19, 18, 17) is 2 and it falls under two lines of the assets. 0x80880000 gives 1 and
// passes.
#define BITS2(a, b) "(" CLASS_BIT(a) " + " CLASS_BIT(b) ")"
#define BITS3(a, b, c) "(" CLASS_BIT(a) " + " CLASS_BIT(b) " + " CLASS_BIT(c) ")"
// Each level: its name, then its test (the masks in decimal, as SQLite reads them).
#define LEVELS(X)                                                                        \
    X("the assets (current 0x80880000, non-current 0x80840000, deferred 0x80820000)",    \
      TWO_BELOW(2155872256, BITS3(19, 18, 17)))                                          \
    X("the non-current assets (tangible 0x80848000, intangible 0x80844000, investments " \
      "0x80842000)",                                                                     \
      TWO_BELOW(2156134400, BITS3(15, 14, 13)))                                          \
    X("the liabilities (current 0x80480000, non-current 0x80440000)",                    \
      TWO_BELOW(2151677952, BITS2(19, 18)))                                              \
    X("the net assets (0x80280000, 0x80240000, 0x80220000)",                             \
      TWO_BELOW(2149580800, BITS3(19, 18, 17)))                                          \
    X("the profit and loss (ordinary 0x40800000, extraordinary 0x40400000, taxes "       \
      "0x40200000)",                                                                     \
      TWO_BELOW(1073741824, BITS3(23, 22, 21)))                                          \
    X("the ordinary income (operating 0x40880000, non-operating 0x40840000)",            \
      TWO_BELOW(1082130432, BITS2(19, 18)))                                              \
    X("the operating income (sales 0x40888000, cost of sales 0x40884000, selling and "   \
      "administrative expenses 0x40882000)",                                             \
      TWO_BELOW(1082654720, BITS3(15, 14, 13)))                                          \
    X("the non-operating items (income 0x40848000, expenses 0x40844000)",                \
      TWO_BELOW(1082392576, BITS2(15, 14)))                                              \
    X("the extraordinary items (income 0x40480000, losses 0x40440000)",                  \
      TWO_BELOW(1077936128, BITS2(19, 18)))
// X-macro expansions of LEVELS. LEVEL_TEST turns each level into an OR term. LEVEL_NAME turns each
// level into a WHEN branch, so the reason names the first level, in LEVELS order, at which the
// class falls under two lines.
#define LEVEL_TEST(name, test) " OR " test
#define LEVEL_NAME(name, test) " WHEN " test " THEN '" name "'"
// The leading 0 lets every level begin with OR without a special first case, giving (0 OR test1 OR
// test2 ...).
#define TWO_AT_A_LEVEL "(0" LEVELS(LEVEL_TEST) ")"
// Has no ELSE branch; it is used only where TWO_AT_A_LEVEL held, so one of its branches matches.
#define LEVEL_AT_FAULT "(CASE" LEVELS(LEVEL_NAME) " END)"
// A side's tax in books kept tax-exclusive (the data set bound as ?1) that name no provisional
// tax account for that side.
#define TAX_UNCOLLECTED(side, account)                                          \
    "(t." side                                                                  \
    "_tax <> 0 AND EXISTS (SELECT 1 FROM data_sets d WHERE d.data_no = ?1 AND " \
    "d.tax_inclusive = 0 AND d.tax_" account "_code = 0))"
// The first manufacturing account (`a`, class_code with bit 0x20000000) the books of the data set
// `t` use, if any.
#define MANUFACTURING_USED                                                                        \
    "(SELECT min(a.code) FROM accounts a WHERE a.data_no = t.data_no AND a.kind = 0 AND "         \
    "a.class_code & 536870912 <> 0 AND (EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = " \
    "a.data_no AND j.debit_code BETWEEN a.code AND a.code + 9999) OR EXISTS (SELECT 1 FROM "      \
    "journal_lines j WHERE j.data_no = a.data_no AND j.credit_code BETWEEN a.code AND a.code + "  \
    "9999) OR EXISTS (SELECT 1 FROM opening_balances o WHERE o.data_no = a.data_no AND o.code "   \
    "BETWEEN a.code AND a.code + 9999)))"

// A rule checked by a reader of its own: the rule's words only.
#define OWN_CHECK nullptr, nullptr, nullptr, nullptr
// The rules over one row of the data set, the register and the statement lines are tested in
// C++, each by a test of its own in its entry, on the values their readers read anyway; the
// rules' statements call the same test (link_row_breaks) with the table's values, in this order.
// A value of the data set bound as ?1, looked up once for all the rows a statement reads.
#define SET_VALUE(column) "(SELECT d." column " FROM data_sets d WHERE d.data_no = ?1)"
// Sixteen values in ds order. The last two are the classes of the accounts the provisional tax
// codes fall under. They are NULL when the chart has no such account, and the tests then see
// INT64_MIN. TAX_ACCOUNT_CLASS matches t.data_no, which the statements' WHERE clause ties to ?1.
#define DATA_SET_VALUES                                                               \
    "t.form, t.business_kind, t.taxation_type, t.main_business_type, t.closing_day, " \
    "t.interim_closing, t.manufacturing_cost, t.companies_act, t.tax_inclusive, "     \
    "t.intro_month, t.period_start, t.period_end, t.tax_paid_code, "                  \
    "t.tax_received_code, " TAX_ACCOUNT_CLASS("paid") ", " TAX_ACCOUNT_CLASS("received")
// An asset's first value tells whether its kind is a row of the data set's asset kinds; its last
// four are its data set's period_end, form, business_kind and period_start, which the register's
// reader reads once.
#define ASSET_VALUES \
    "t.kind_code IN (SELECT k.kind_code FROM asset_kinds k WHERE k.data_no = ?1), t.method, "  \
    "t.useful_life, t.uniform, t.kind_code, t.acquisition_date, t.service_date, "              \
    "t.retirement_date, t.retirement_kind, t.income_category, t.business_ratio, t.sga_share, " \
    "t.months, t.months_divisor, t.limit_entered, t.months_input, t.acquisition_cost, "        \
    "t.compression_amount, t.opening_book_value, t.closing_book_value, "                       \
    "t.accumulated_depreciation, t.year_depreciation, t.year_special, t.year_increased, "      \
    "t.year_expense, t.rate, t.base_amount, t.revised_cost, t.inherited_book_value, " SET_VALUE( \
        "period_end") ", " SET_VALUE("form") ", " SET_VALUE("business_kind") ", " SET_VALUE(   \
        "period_start")
// A statement line's values are followed by its data set's (bound as ?1) form and business kind,
// looked up once for all the lines, and its number.
#define LINE_VALUES                                                                \
    "t.form, t.statement, t.part, t.item_code, " SET_VALUE("form") ", " SET_VALUE( \
        "business_kind") ", t.line_no, " NAMED_ITEM_AT_ZERO
// The item whose caption the name of a line at item 0 holding an amount is (0: none); asked only
// of such lines, which most books hold none of.
#define NAMED_ITEM_AT_ZERO                                                   \
    "(CASE WHEN t.item_code = 0 AND (t.opening <> 0 OR t.amount <> 0) THEN " \
    "link_item_of_caption(t.form, t.statement, t.part, t.name) ELSE 0 END)"
// The number after the first `Note=` of a saved text, as the statements read it.
#define SAVED_NOTES                                                                          \
    "(CASE WHEN instr(t.content, 'Note=') > 0 THEN CAST(substr(t.content, instr(t.content, " \
    "'Note=') + 5) AS INTEGER) ELSE 0 END)"

// Inclusive at both ends. A high bound below the low one fails every value, as when a negative
// cost is the upper bound.
bool Within(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v >= low && v <= high;
}

// The first day a year after `date`: a period that reaches it spans more than a year.
std::int64_t YearAfter(std::int64_t date) {
    // Dates are yyyymmdd integers, so adding 10000 gives the same day a year on: 20240401 gives
    // 20250401. Example for the case below: 20240229 gives 20250229, no date, and so 20250301.
    const std::int64_t next = date + 10000;
    // The 29th of February a year on is the 1st of March.
    return IsCalendarDate(next) ? next : next / 10000 * 10000 + 301;
}

// The values each table's tests take, in the order of its ..._VALUES above.
namespace ds {
// Positions in the values a data_sets test takes; they must stay in DATA_SET_VALUES order, because
// link_row_breaks fills the array by position.
enum : int {
    kForm,
    kKind,
    kTaxation,
    kMainType,
    kClosingDay,
    kInterim,
    kManufacturing,
    kAct,
    kInclusive,
    kIntro,
    kStart,
    kEnd,
    kTaxPaid,
    kTaxReceived,
    kTaxPaidClass,
    kTaxReceivedClass,
    kCount
};
}
namespace fa {
// Positions in ASSET_VALUES order, which is also the order AssetRulesRead::Take builds its array
// in; the last four come from the data set rather than the asset.
enum : int {
    kKindKnown,
    kMethod,
    kLife,
    kUniform,
    kKind,
    kAcquired,
    kService,
    kRetired,
    kRetirement,
    kIncome,
    kRatio,
    kSga,
    kMonths,
    kDivisor,
    kLimitEntered,
    kMonthsInput,
    kCost,
    kCompression,
    kOpening,
    kClosing,
    kAccumulated,
    kDepreciation,
    kSpecial,
    kIncreased,
    kExpense,
    kRate,
    kBase,
    kRevised,
    kInherited,
    kYearEnd,
    kForm,
    kBusinessKind,
    kYearStart,
    kCount
};
}
namespace sl {
// kNamedItemAtZero: for a line at item 0 holding an amount, the item whose caption its name is
// (0: none, or another line).
enum : int { kForm, kStatement, kPart, kItem, kSetForm, kSetKind, kLine, kNamedItemAtZero, kCount };
}  // namespace sl
namespace sr {
// Saved-return values: the part, then the data set's form and business kind.
enum : int { kPart, kSetForm, kSetKind, kCount };
}

// Form 2, anything outside 0, 1, 3 and 4, and a non-integer (INT64_MIN) break.
bool FormUnknown(const std::int64_t* v) {
    return !(v[ds::kForm] == 0 || v[ds::kForm] == 1 || v[ds::kForm] == 3 || v[ds::kForm] == 4);
}
// Kind 0 is allowed only for forms 0 and 1; an individual needs 1 to 6, so form 3 with kind 0
// breaks.
bool BusinessKindUnknown(const std::int64_t* v) {
    return !(Within(v[ds::kKind], 1, 6) || (v[ds::kKind] == 0 && Within(v[ds::kForm], 0, 1)));
}
bool TaxationUnknown(const std::int64_t* v) {
    return !Within(v[ds::kTaxation], 0, 2);
}
// Main type 0 is allowed unless the taxation type is 1, simplified taxation, which needs 1 to 6.
bool MainTypeUnknown(const std::int64_t* v) {
    return !(Within(v[ds::kMainType], 1, 6) || (v[ds::kMainType] == 0 && v[ds::kTaxation] != 1));
}
bool ClosingDayUnknown(const std::int64_t* v) {
    return !Within(v[ds::kClosingDay], 1, 31);
}
// One rule covers the four flags; the rule's reason lists only the flags that fail.
bool FlagNotZeroOrOne(const std::int64_t* v) {
    return !(Within(v[ds::kInterim], 0, 1) && Within(v[ds::kManufacturing], 0, 1) &&
             Within(v[ds::kAct], 0, 1) && Within(v[ds::kInclusive], 0, 1));
}
// 99 is accepted as well as 0 to 12.
bool IntroMonthUnknown(const std::int64_t* v) {
    return !(Within(v[ds::kIntro], 0, 12) || v[ds::kIntro] == 99);
}
bool PeriodNotDates(const std::int64_t* v) {
    return !(IsCalendarDate(v[ds::kStart]) && IsCalendarDate(v[ds::kEnd]));
}
// Compares only when both are dates, leaving non-dates to PeriodNotDates. Example: 20240401 to
// 20250331 passes, YearAfter giving 20250401; an end of 20250401 breaks.
bool PeriodReversedOrLong(const std::int64_t* v) {
    return IsCalendarDate(v[ds::kStart]) && IsCalendarDate(v[ds::kEnd]) &&
           (v[ds::kEnd] < v[ds::kStart] || v[ds::kEnd] >= YearAfter(v[ds::kStart]));
}

// Whether a data set's form is an individual's: 3 the blue form, 4 the white.
bool IndividualForm(std::int64_t form) {
    return form == 3 || form == 4;
}
bool Individual(const std::int64_t* v) {
    return IndividualForm(v[ds::kForm]);
}
// Both 0 is allowed; only a shared non-zero code breaks.
bool TaxAccountsOne(const std::int64_t* v) {
    return v[ds::kTaxPaid] != 0 && v[ds::kTaxPaid] == v[ds::kTaxReceived];
}
// A provisional tax account of the chart at another class than its own (0x80880810 the tax paid,
// 0x80484010 the tax received); one the chart lacks (its class no integer) is named by the
// chart's own rule.
bool TaxAccountOfAnotherClass(const std::int64_t* v) {
    // The class compared is that of the code's account, as TAX_ACCOUNT_CLASS reads it; a code of 0
    // names no account and passes.
    const auto other = [&](int code, int classCode, std::int64_t own) {
        return v[code] != 0 && v[classCode] != std::numeric_limits<std::int64_t>::min() &&
               v[classCode] != own;
    };
    return other(ds::kTaxPaid, ds::kTaxPaidClass, books::cls::kTaxPaid) ||
           other(ds::kTaxReceived, ds::kTaxReceivedClass, books::cls::kTaxReceived);
}
// The provisional tax accounts collect the tax only of books kept tax-exclusive.
bool TaxAccountsUnderInclusive(const std::int64_t* v) {
    return v[ds::kInclusive] == 1 && (v[ds::kTaxPaid] != 0 || v[ds::kTaxReceived] != 0);
}
bool IndividualUnderCompaniesAct(const std::int64_t* v) {
    return Individual(v) && v[ds::kAct] != 0;
}
// The start must be 1 January and the end 31 December of the same year: 20240101 to 20241231
// passes, 20240101 to 20251231 breaks. A corporation's data set never breaks it.
bool IndividualYearNotCalendar(const std::int64_t* v) {
    return Individual(v) &&
           !(v[ds::kStart] % 10000 == 101 && v[ds::kEnd] == v[ds::kStart] / 10000 * 10000 + 1231);
}

// The first value is the 0 or 1 of the SQL IN test, or of AssetRulesRead's own kind look-up.
bool AssetKindUnknown(const std::int64_t* v) {
    return v[fa::kKindKnown] == 0;
}
bool AssetMethodUnknown(const std::int64_t* v) {
    return !Within(v[fa::kMethod], 1, 8);
}
// Only the straight-line methods 2 and 6 need a life; a uniform asset or kind 11 is exempt, and a
// life of 0 breaks.
bool AssetLifeMissing(const std::int64_t* v) {
    return (v[fa::kMethod] == 2 || v[fa::kMethod] == 6) && v[fa::kUniform] == 0 &&
           v[fa::kKind] != 11 && v[fa::kLife] < 1;
}
// A service date of 0 means not yet in service. The retirement date must be 0 exactly when
// retirement_kind is 0, and a calendar date otherwise. Example: kind 4 with date 0 breaks, and so
// does kind 0 with date 20240501.
bool AssetDatesWrong(const std::int64_t* v) {
    return !(IsCalendarDate(v[fa::kAcquired]) &&
             (v[fa::kService] == 0 || IsCalendarDate(v[fa::kService])) &&
             (v[fa::kRetirement] == 0 ? v[fa::kRetired] == 0 : IsCalendarDate(v[fa::kRetired])));
}
// Either value out of range breaks the one rule on both.
bool AssetRetirementOrIncomeUnknown(const std::int64_t* v) {
    return !Within(v[fa::kRetirement], 0, 5) || !Within(v[fa::kIncome], 1, 3);
}
// Bounds as the rule states: the share in hundredths of a percent (10000 is 100 %), the divisor
// never 0.
bool AssetSharesOutOfRange(const std::int64_t* v) {
    return !(Within(v[fa::kRatio], 0, 10000) && Within(v[fa::kSga], 0, 100) &&
             Within(v[fa::kMonths], 0, 12) && Within(v[fa::kDivisor], 1, 12));
}
bool AssetFlagsNotZeroOrOne(const std::int64_t* v) {
    return !(Within(v[fa::kLimitEntered], 0, 1) && Within(v[fa::kMonthsInput], 0, 1));
}

// The cost an asset's book values and depreciation are taken from: its acquisition cost less the
// compression entry deducted from it.
__int128 DepreciableCost(const std::int64_t* v) {
    // Subtracts in 128 bits, so a negative compression, or an INT64_MIN from a non-integer value,
    // cannot overflow.
    return static_cast<__int128>(v[fa::kCost]) - v[fa::kCompression];
}
bool AssetDatesOutOfOrder(const std::int64_t* v) {
    // A date of 0 means not yet, so a zero service or retirement date is never compared.
    const std::int64_t acquired = v[fa::kAcquired], service = v[fa::kService],
                       retired = v[fa::kRetired];
    // Dates that are no calendar dates break the rule of the dates themselves.
    if (AssetDatesWrong(v)) return false;
    return (service != 0 && service < acquired) || (retired != 0 && retired < acquired) ||
           (retired != 0 && service != 0 && retired < service);
}
// A zero service or retirement date cannot lie after a calendar year end, so not-yet dates pass.
bool AssetDatesAfterTheYear(const std::int64_t* v) {
    const std::int64_t end = v[fa::kYearEnd];
    if (AssetDatesWrong(v) || !IsCalendarDate(end)) return false;
    return v[fa::kAcquired] > end || v[fa::kService] > end || v[fa::kRetired] > end;
}
// With the cost as upper bound, a negative cost leaves both ranges empty, so such an asset breaks
// whatever its deductions.
bool AssetDeductionsBeyondCost(const std::int64_t* v) {
    return !(Within(v[fa::kCompression], 0, v[fa::kCost]) &&
             Within(v[fa::kAccumulated], 0, v[fa::kCost]));
}
// The depreciable cost bounds the book values: a cost of 1,000,000 with a compression of 200,000
// allows at most 800,000.
bool AssetBookValuesBeyondCost(const std::int64_t* v) {
    const __int128 cost = DepreciableCost(v);
    return v[fa::kOpening] < 0 || v[fa::kClosing] < 0 || v[fa::kOpening] > cost ||
           v[fa::kClosing] > cost;
}
bool AssetYearFiguresBeyondCost(const std::int64_t* v) {
    const std::int64_t dep = v[fa::kDepreciation], special = v[fa::kSpecial],
                       increased = v[fa::kIncreased], expense = v[fa::kExpense];
    // A negative figure breaks at once, so the sum below adds only non-negative figures.
    if (dep < 0 || special < 0 || increased < 0 || expense < 0) return true;
    const __int128 year = static_cast<__int128>(dep) + special + increased;
    // Example: cost 1000 with no compression, depreciation 600 and special 500 add to 1100 and
    // break; an expense above the year's sum breaks too.
    return year > DepreciableCost(v) || expense > year;
}
bool AssetRetiredWithBookValue(const std::int64_t* v) {
    return (v[fa::kRetirement] == 4 || v[fa::kRetirement] == 5) && v[fa::kClosing] != 0;
}
// Kind 11 must hold no depreciation, expense or accumulated depreciation at all.
bool ConstructionDepreciated(const std::int64_t* v) {
    return v[fa::kKind] == 11 &&
           (v[fa::kDepreciation] != 0 || v[fa::kSpecial] != 0 || v[fa::kIncreased] != 0 ||
            v[fa::kExpense] != 0 || v[fa::kAccumulated] != 0);
}
// Whether the business kinds of an individual's data set (1 business, 2 real estate, 3 both, 4
// business and agriculture, 5 real estate and agriculture, 6 all three) hold a statement's
// income: 0 business, 1 real estate, 2 agriculture.
bool KindHasIncome(std::int64_t kind, std::int64_t statement) {
    // Rows are statements 0 business, 1 real estate, 2 agriculture; columns are business kinds 0
    // to 6. Kind 3 has business and real estate, kind 4 business and agriculture; kind 0 has none.
    constexpr bool kHas[3][7] = {{false, true, false, true, true, false, true},
                                 {false, false, true, true, false, true, true},
                                 {false, false, false, false, true, true, true}};
    // Out-of-range kinds or statements answer false instead of indexing past the table.
    return Within(statement, 0, 2) && Within(kind, 0, 6) && kHas[statement][kind];
}
// Example: business kind 5 (real estate and agriculture) with income category 1 maps to statement
// 0, which kind 5 lacks, so the asset breaks. Categories outside 1 to 3 are left to
// AssetRetirementOrIncomeUnknown.
bool AssetIncomeNotTheBusiness(const std::int64_t* v) {
    // With one income (business kinds 1 and 2) the register takes every asset, whatever its
    // category says.
    // An asset's category 1 to 3 is the income of statement 0 to 2; another is no category.
    return IndividualForm(v[fa::kForm]) && Within(v[fa::kBusinessKind], 3, 6) &&
           Within(v[fa::kIncome], 1, 3) && !KindHasIncome(v[fa::kBusinessKind], v[fa::kIncome] - 1);
}

// Whether an asset's dates and its data set's year are calendar dates the rules below can
// compare; others break the rules of the dates themselves.
bool AssetYearKnown(const std::int64_t* v) {
    // The rules that compare an asset's dates with the year call this first, so a non-date breaks
    // only the rules on dates.
    return !AssetDatesWrong(v) && IsCalendarDate(v[fa::kYearStart]) &&
           IsCalendarDate(v[fa::kYearEnd]);
}
// Any of the four year figures other than 0 counts.
bool AssetDepreciatedInTheYear(const std::int64_t* v) {
    return v[fa::kDepreciation] != 0 || v[fa::kSpecial] != 0 || v[fa::kIncreased] != 0 ||
           v[fa::kExpense] != 0;
}
bool AssetRetiredBeforeTheYear(const std::int64_t* v) {
    return AssetYearKnown(v) && v[fa::kRetired] != 0 && v[fa::kRetired] < v[fa::kYearStart];
}
// Assets retired in other ways may still hold an opening book value; only sold or removed ones
// (retirement kinds 4 and 5) must hold none.
bool AssetDepreciatedAfterRetirement(const std::int64_t* v) {
    return AssetRetiredBeforeTheYear(v) &&
           (AssetDepreciatedInTheYear(v) ||
            ((v[fa::kRetirement] == 4 || v[fa::kRetirement] == 5) && v[fa::kOpening] != 0));
}
// AssetDatesWrong accepts a service date of 0, so this rule is the one that catches depreciation
// of an asset not yet in service.
bool AssetDepreciatedOutOfService(const std::int64_t* v) {
    return v[fa::kService] == 0 && AssetDepreciatedInTheYear(v);
}
// The months an asset serves in its data set's year: from the month it is put into service (or
// the year's first) to the month it is retired in (or the year's last), both counted whole, as
// the depreciation of a month begun is taken for the whole month.
std::int64_t MonthsServed(const std::int64_t* v) {
    // Counts months from year zero, so months of different years subtract directly: 20240315 gives
    // 2024 * 12 + 3.
    const auto month = [](std::int64_t date) { return date / 10000 * 12 + date / 100 % 100; };
    // A service date before the year is clipped to the year's first day.
    const std::int64_t first = std::max(v[fa::kService], v[fa::kYearStart]);
    const std::int64_t last =
        v[fa::kRetired] != 0 ? std::min(v[fa::kRetired], v[fa::kYearEnd]) : v[fa::kYearEnd];
    // Both ends count whole: service 20240315 in a year of 20240101 to 20241231 gives 12 - 3 + 1 =
    // 10 months. A retirement before the first month gives 0.
    return last < first ? 0 : month(last) - month(first) + 1;
}
// With the 10 months above, 11 months breaks and 10 passes.
bool AssetMonthsBeyondService(const std::int64_t* v) {
    // A lump-sum asset takes its third, and a small-amount asset its whole cost, whatever months
    // it served; construction in progress is not depreciated.
    if (!AssetYearKnown(v) || v[fa::kService] == 0 || v[fa::kMethod] == 4 || v[fa::kMethod] == 7 ||
        v[fa::kKind] == 11) {
        return false;
    }
    return v[fa::kMonths] > MonthsServed(v);
}
// An asset acquired on or after the year's first day had no book value at the year's start.
bool AssetOpeningValueOfTheYear(const std::int64_t* v) {
    return AssetYearKnown(v) && v[fa::kAcquired] >= v[fa::kYearStart] && v[fa::kOpening] != 0;
}
// In thousandths: 1000 is a rate of 1, 250 a rate of 0.25.
bool AssetRateAboveOne(const std::int64_t* v) {
    return !Within(v[fa::kRate], 0, 1000);
}
// Each is bounded by the acquisition cost, not the depreciable cost.
bool AssetBasesBeyondCost(const std::int64_t* v) {
    const std::int64_t cost = v[fa::kCost];
    return !(Within(v[fa::kBase], 0, cost) && Within(v[fa::kRevised], 0, cost) &&
             Within(v[fa::kInherited], 0, cost));
}
// An individual's necessary expenses take the year's depreciation by the business-use share
// (hundredths of a percent); a yen of rounding is the product's.
bool AssetExpenseBeyondShare(const std::int64_t* v) {
    // Skips assets whose year figures break their own rule, so the products below work on
    // non-negative figures.
    if (!IndividualForm(v[fa::kForm]) || AssetYearFiguresBeyondCost(v)) return false;
    const __int128 year =
        static_cast<__int128>(v[fa::kDepreciation]) + v[fa::kSpecial] + v[fa::kIncreased];
    // Amounts are stored in ten-thousandths of a yen and the ratio in hundredths of a percent, so
    // both sides are scaled by 10000, and the slack 10000 * 10000 is one yen. Example: a year of
    // 1,000,000 at ratio 5000 allows 500,000; 509,999 passes, 510,000 breaks.
    return static_cast<__int128>(v[fa::kExpense]) * 10000 >=
           year * v[fa::kRatio] + static_cast<__int128>(10000) * 10000;
}

// Form 3 allows statements 0 to 2 and parts 0 to 3; form 4 only statements 0 and 1 at part 0. Any
// other form breaks.
bool LinePlaceUnknown(const std::int64_t* v) {
    return !((v[sl::kForm] == 3 && Within(v[sl::kStatement], 0, 2) && Within(v[sl::kPart], 0, 3)) ||
             (v[sl::kForm] == 4 && Within(v[sl::kStatement], 0, 1) && v[sl::kPart] == 0));
}
bool LineItemUnknown(const std::int64_t* v) {
    // Item 0 is a total and never breaks.
    if (v[sl::kItem] == 0) return false;
    // The white form has one range for every statement.
    if (v[sl::kForm] == 4) return !Within(v[sl::kItem], 1, 37);
    // Ranges by part 0 to 3: profit and loss, assets, liabilities and capital, manufacturing cost.
    constexpr std::int64_t kFirst[] = {101, 201, 225, 301}, kLast[] = {144, 224, 247, 325};
    // A part outside 0 to 2 takes the manufacturing range, which keeps the index within the four
    // entries. Example: part 1 with item 230 breaks, since part 1 runs 201 to 224.
    const std::size_t part =
        Within(v[sl::kPart], 0, 2) ? static_cast<std::size_t>(v[sl::kPart]) : 3;
    return !Within(v[sl::kItem], kFirst[part], kLast[part]);
}

// The item table of a line's statement and part: a profit and loss or a manufacturing cost (the
// balance sheet's items are those of its part's range), or none.
std::optional<ItemTable> ItemTableOfLine(std::int64_t form, std::int64_t statement,
                                         std::int64_t part) {
    // Packs the three values in sl order so LinePlaceUnknown can read them; the static_assert
    // stops a change to sl from breaking that packing silently.
    const std::int64_t v[] = {form, statement, part};
    static_assert(sl::kForm == 0 && sl::kStatement == 1 && sl::kPart == 2);
    if (LinePlaceUnknown(v)) return std::nullopt;
    // The white form's statement 0 is business; the only other valid statement, 1, is real estate.
    if (form == 4) return statement == 0 ? ItemTable::BusinessWhite : ItemTable::RealEstateWhite;
    if (part == 3) return ItemTable::Manufacturing;
    // Parts 1 and 2 of the blue form belong to the balance sheet, which has no item table here.
    if (part != 0) return std::nullopt;
    constexpr ItemTable kBlue[] = {ItemTable::BusinessBlue, ItemTable::RealEstateBlue,
                                   ItemTable::Agriculture};
    // statement is 0 to 2 here, since LinePlaceUnknown passed for form 3.
    return kBlue[statement];
}
// Null for a line of no item table.
const std::vector<StatementItem>* ItemsOfLine(const std::int64_t* v) {
    const auto table = ItemTableOfLine(v[sl::kForm], v[sl::kStatement], v[sl::kPart]);
    return table ? &StatementItems(*table) : nullptr;
}
// Line 1 of the blue real-estate profit and loss is its rent, which the collector, unlike the
// other statements' sales, takes as it is stored.
bool RealEstateRentLine(const std::int64_t* v) {
    return v[sl::kForm] == 3 && v[sl::kStatement] == 1 && v[sl::kPart] == 0 && v[sl::kLine] == 1;
}
// The lines whose item the collector gives them, whatever they hold: line 1 of the blue business
// and agricultural profit and loss (101), the white family-employee deduction (998).
bool LineItemGiven(const std::int64_t* v) {
    if (v[sl::kPart] != 0) return false;
    if (v[sl::kForm] == 3) return v[sl::kStatement] != 1 && v[sl::kLine] == 1;
    return v[sl::kLine] == (v[sl::kStatement] == 0 ? 37 : 19);
}
bool LineItemOfNoStatementItem(const std::int64_t* v) {
    // The rent line must be item 101. It is judged before LineItemGiven, which gives no
    // real-estate line an item.
    if (RealEstateRentLine(v)) return v[sl::kItem] != 101;
    if (LineItemGiven(v)) return false;
    const std::vector<StatementItem>* items = ItemsOfLine(v);
    // A line of no item table, a total, or an item outside its part's range is left to the other
    // rules, so no fault is reported twice.
    if (items == nullptr || v[sl::kItem] == 0 || LineItemUnknown(v)) return false;
    return std::none_of(items->begin(), items->end(),
                        [&](const StatementItem& item) { return item.code == v[sl::kItem]; });
}
// The blue profit and loss's line of the income before the blue-form deduction, by statement.
bool LineOfIncome(const std::int64_t* v) {
    // Indexed only after Within has confirmed statement is 0 to 2; the && short-circuit keeps
    // kIncomeLine from being read out of range.
    constexpr std::int64_t kIncomeLine[] = {43, 21, 46};
    return v[sl::kForm] == 3 && Within(v[sl::kStatement], 0, 2) && v[sl::kPart] == 0 &&
           v[sl::kLine] == kIncomeLine[v[sl::kStatement]];
}
bool LineIncomeCoded(const std::int64_t* v) {
    return LineOfIncome(v) && v[sl::kItem] != 0;
}
// A line named as an item of its statement, holding an amount at item 0 (a total's code): the
// return takes lines by their items, and leaves it out. The rent line, the lines whose item the
// collector gives them and the income line, which the return takes by its place, have rules of
// their own.
bool LineNamedItemAtZero(const std::int64_t* v) {
    // Lines that RealEstateRentLine, LineItemGiven or LineOfIncome pick out are excluded, since
    // each has a rule of its own.
    return v[sl::kNamedItemAtZero] != 0 && !RealEstateRentLine(v) && !LineItemGiven(v) &&
           !LineOfIncome(v);
}
// Parts 3 of blue statements 1 and 2 break; the white form never reaches part 3 here.
bool ManufacturingOutsideBusiness(const std::int64_t* v) {
    return v[sl::kForm] == 3 && v[sl::kPart] == 3 && v[sl::kStatement] != 0;
}

// The line's form must be its data set's. A corporation's data set (form 0 or 1) matches no line,
// and KindHasIncome gives kind 0 no income, so every statement line under it breaks.
bool LineOfAnotherForm(const std::int64_t* v) {
    return v[sl::kForm] != v[sl::kSetForm] || !KindHasIncome(v[sl::kSetKind], v[sl::kStatement]);
}

// A saved return's part 1 is of real-estate income, its part 2 of agriculture: the statements 1
// and 2 of the same incomes.
bool SavedPartOfNoIncome(const std::int64_t* v) {
    // A data set that is not an individual's has no saved return, so every part breaks. For an
    // individual, parts other than 1 and 2, and kinds outside 1 to 6, pass.
    if (!IndividualForm(v[sr::kSetForm])) return true;
    return (v[sr::kPart] == 1 || v[sr::kPart] == 2) && Within(v[sr::kSetKind], 1, 6) &&
           !KindHasIncome(v[sr::kSetKind], v[sr::kPart]);
}

// Each entry gives the table and columns, the rule's words and the readers that meet it. It is
// found in one of three ways: a breaks condition with a found text, a rows statement of its own,
// or a C++ test with a found text. OWN_CHECK supplies none of these. The Japanese words follow,
// then optional fix words and an optional Japanese found text. RuleOf returns the first stated
// entry of a table and columns, so an entry sharing both with an earlier stated one is not reached
// that way.
constexpr BookRule kRules[] = {
    // The chart.
    {"journal_lines", "debit_code, credit_code",
     "the account a side of a line names (a code other than 0) is an account or sub-account of "
     "the chart (`accounts` of the data set), not a group or total line nor an account that has "
     "sub-accounts (they take its postings), and a sub-account's account is in the chart",
     "the account totals, the journal questions", OWN_CHECK,
     "仕訳の借方・貸方の勘定科目（0 "
     "以外のコード）は、勘定科目表にある勘定科目か補助科目です。合計科目や、補助科目をもつ勘定科目"
     "（仕訳はその補助科目に入れます）は指定できません。",
     "勘定科目表にある勘定科目（補助科目があればその補助科目）のコードを入れるか、その科目を勘定科"
     "目表に加えてください。"},
    {"opening_balances", "code",
     "the account an opening balance names is one of the chart, as above", "the account totals",
     OWN_CHECK,
     "期首残高の勘定科目は、勘定科目表にある勘定科目か補助科目です（仕訳の科目と同じ）。",
     "勘定科目表にある勘定科目（補助科目があればその補助科目）のコードを入れるか、その科目を勘定科"
     "目表に加えてください。"},
    {"data_sets", "tax_paid_code, tax_received_code",
     "a provisional tax account (0: none) is one of the chart, as above", "the account totals",
     OWN_CHECK, "仮払消費税・仮受消費税の科目（0 はなし）は、勘定科目表にある勘定科目です。"},
    {"accounts", "class_code",
     "an account with postings (journal lines or opening balances, its sub-accounts' included) "
     "has a classification (class_code other than 0), so a statement can place it",
     "the account totals, the journal questions", OWN_CHECK,
     "仕訳や期首残高のある勘定科目（補助科目の分を含む）には、決算書に載せるための分類（class_code "
     "0 以外）があります。",
     "勘定科目の設定で、その勘定科目に決算書の置き場所を表す分類を付けてください。"},
    {"accounts", "kind, class_code",
     "an account (kind 0) that stands at the very class of a group or total line of the "
     "hierarchy has that line (kind 2, the same class) in the chart beside it: without it a "
     "statement would take the account for that line",
     "the account totals", OWN_CHECK,
     "合計科目と同じ分類に立つ勘定科目には、その合計科目（同じ分類の集計行）が勘定科目表に並んでい"
     "ます。ないと決算書がその勘定科目を合計行と取り違えます。",
     "その分類の合計科目を勘定科目表に加えるか、勘定科目の分類を直してください。"},
    {"accounts", "code, class_code",
     "a group or total line's code is below the code of every account (kind 0) of its very "
     "class: the statements take the first record of a class for the line",
     "the account totals", OWN_CHECK,
     "合計科目のコードは、同じ分類のどの勘定科目のコードよりも小さくします（決算書は分類の最初の行"
     "を合計行とします）。"},
    {"accounts", "side",
     "a group or total line of the hierarchy has the hierarchy's side (1 debit, 2 credit): its "
     "side turns its members' debits and credits into its total",
     "the account totals", OWN_CHECK,
     "合計科目の貸借区分は、科目体系のとおり（1 借方、2 貸方）です。"},
    {"accounts", "kind",
     "a corporation's chart holds every group or total line of the hierarchy under which an "
     "account of it holds an amount: without it a statement would miss that line's total",
     "the account totals, once the sums are known", OWN_CHECK,
     "法人の勘定科目表には、金額のある勘定科目が属する合計科目がすべてあります。ないと決算書がその"
     "合計を落とします。",
     "その分類の合計科目を勘定科目表に加えてください。"},
    {"accounts", "hidden",
     "an account or sub-account the books use (a journal line, an opening balance or the data "
     "set as its provisional tax account names it, or one of its sub-accounts, whose amounts it "
     "holds) is not hidden",
     "the accounts of the data set, read once", "t.hidden <> 0 AND " ACCOUNT_USED,
     "'it is hidden (hidden ' || t.hidden || ') and ' || CASE WHEN EXISTS (SELECT 1 FROM "
     "opening_balances o WHERE o.data_no = ?1 AND o.code = t.code) THEN 'has an opening "
     "balance' WHEN EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND j.debit_code "
     "= t.code) OR EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = ?1 AND j.credit_code "
     "= t.code) THEN 'journal lines name it' WHEN EXISTS (SELECT 1 FROM data_sets d WHERE "
     "d.data_no = ?1 AND t.code IN (d.tax_paid_code, d.tax_received_code)) THEN 'the data set "
     "names it its provisional tax account' ELSE 'its sub-account ' || (SELECT min(c) FROM "
     "(SELECT min(j.debit_code) AS c FROM journal_lines j WHERE j.data_no = ?1 AND j.debit_code "
     "BETWEEN t.code + 1 AND " USED_LAST " UNION ALL SELECT min(j.credit_code) FROM journal_lines "
     "j WHERE j.data_no = ?1 AND j.credit_code BETWEEN t.code + 1 AND " USED_LAST " UNION ALL "
     "SELECT min(o.code) FROM opening_balances o WHERE o.data_no = ?1 AND o.code BETWEEN t.code "
     "+ 1 AND " USED_LAST " UNION ALL SELECT d.tax_paid_code FROM data_sets d WHERE d.data_no = "
     "?1 AND d.tax_paid_code BETWEEN t.code + 1 AND " USED_LAST " UNION ALL SELECT "
     "d.tax_received_code FROM data_sets d WHERE d.data_no = ?1 AND d.tax_received_code BETWEEN "
     "t.code + 1 AND " USED_LAST ")) || ' is used' END || " TAX_CODE_NAMES,
     nullptr, nullptr,
     "帳簿で使う勘定科目・補助科目（仕訳、期首残高、仮払・仮受消費税の科目が指すもの）は非表示にし"
     "ません。"},
    {"accounts", "kind, code",
     "an account's kind is 0 (an account) or 2 (a group or total line) for a code without a "
     "sub-account part, and 1 (a sub-account) for a code with one",
     "the accounts of the data set, read once",
     "NOT (t.kind IN (0, 2) AND t.code % 10000 = 0 OR t.kind = 1 AND t.code % 10000 <> 0)",
     "'its kind is ' || quote(t.kind)", nullptr, nullptr,
     "科目の種別は、補助科目部分のないコードなら 0（勘定科目）か "
     "2（合計科目）、補助科目部分のあるコードなら 1（補助科目）です。"},
    {"accounts", "side",
     "an account's side is 1 (debit balance) or 2 (credit balance), and a sub-account's is its "
     "account's",
     "the accounts of the data set, read once",
     "t.side NOT IN (1, 2) OR t.code % 10000 <> 0 AND t.side <> (SELECT a.side FROM accounts a "
     "WHERE a.data_no = ?1 AND a.code = t.code / 10000 * 10000)",
     "'its side is ' || quote(t.side) || CASE WHEN t.side IN (1, 2) THEN ', its account''s ' || "
     "(SELECT a.side FROM accounts a WHERE a.data_no = ?1 AND a.code = t.code / 10000 * 10000) "
     "ELSE '' END",
     nullptr, nullptr,
     "勘定科目の貸借区分は 1（借方残）か 2（貸方残）で、補助科目は親の勘定科目と同じです。"},
    {"accounts", "code",
     "a sub-account's account (its code without the sub-account part) is an account (kind 0) of "
     "the chart",
     "the accounts of the data set, read once",
     "t.code % 10000 <> 0 AND NOT EXISTS (SELECT 1 FROM accounts a WHERE a.data_no = ?1 AND "
     "a.code = t.code / 10000 * 10000 AND a.kind = 0)",
     "'its account ' || (t.code / 10000 * 10000) || CASE WHEN EXISTS (SELECT 1 FROM accounts a "
     "WHERE a.data_no = ?1 AND a.code = t.code / 10000 * 10000) THEN ' is a group or total line' "
     "ELSE ' is not in the chart' END",
     nullptr, nullptr,
     "補助科目の親（補助科目部分を除いたコード）は、勘定科目表にある勘定科目（種別 0）です。"},
    {"accounts", "hidden", "an account's hidden flag is 0 or 1 (an account the books do not use)",
     "the accounts of the data set, read once", "t.hidden NOT IN (0, 1)",
     "'its hidden is ' || quote(t.hidden)", nullptr, nullptr, "非表示の印は 0 か 1 です。"},
    {"accounts", "kind, hidden",
     "a group or total line (kind 2) is not hidden: hiding is for accounts the books do not use, "
     "and the overview takes a hidden line's total as 0",
     "the accounts of the data set, read once", "t.kind = 2 AND t.hidden <> 0",
     "'it is a group or total line (kind 2) and its hidden is ' || quote(t.hidden)", nullptr,
     nullptr,
     "合計科目（種別 2）は非表示にしません（非表示は帳簿で使わない勘定科目のためのもので、事業概況"
     "書は非表示の合計科目の合計を 0 とします）。",
     "合計科目の非表示の印を 0 にしてください。"},
    {"accounts", "code",
     "an account's code is above 0: 0 stands for no account on a side of a line, in an opening "
     "balance and as a provisional tax account, and the general ledger cannot list an account "
     "of code 0",
     "the accounts of the data set, read once", "t.code <= 0", "'its code is ' || t.code", nullptr,
     nullptr,
     "勘定科目のコードは 0 より大きい数です（0 は仕訳の貸借・期首残高・仮払・仮受消費税の科目で"
     "「科目なし」を表し、総勘定元帳はコード 0 の科目を出力できません）。",
     "勘定科目に 0 より大きいコードを付けてください。"},
    {"accounts", "class_code",
     "an account the books use (as above) is placed in one statement: its class_code holds "
     "exactly one of the bits 0x80000000 (balance sheet), 0x40000000 (profit and loss) and "
     "0x20000000 (manufacturing cost) and neither 0x10000000 (special) nor 0x08000000 (kept out "
     "of every total), or none of those three and one of these two (a clearing, special or memo "
     "account, in no statement)",
     "the accounts of the data set, read once", CLASS_PLACES_NOWHERE_OR_TWICE " AND " ACCOUNT_USED,
     "'its class_code ' || printf('0x%08X', t.class_code) || CASE WHEN " STATEMENT_BITS
     " = 0 THEN ' places it in no statement' WHEN " STATEMENT_BITS " NOT IN (2147483648, "
     "1073741824, 536870912) THEN ' holds the bits of two statements' ELSE ' marks an account "
     "of a statement special or kept out of every total' END || ', and the books use it'",
     nullptr, nullptr,
     "帳簿で使う勘定科目の分類は、その科目を一つの決算書に置きます。0x80000000（貸借対照表）、"
     "0x40000000（損益計算書）、0x20000000（製造原価）のどれか一つを持ち、0x10000000（特殊）と "
     "0x08000000（集計外）は持ちません。どの決算書にも載らない諸口・特殊・メモの科目は、三つのどれ"
     "も持たず、この二つのどちらかを持ちます。",
     "勘定科目の分類を、貸借対照表・損益計算書・製造原価のどれか一つの分類に直してください。"},
    {"accounts", "class_code",
     "an account the books use (as above) of the balance sheet or of the manufacturing cost "
     "falls under exactly one part of its statement: assets (0x80800000), liabilities "
     "(0x80400000) or net assets (0x80200000); material (0x20800000), labour (0x20400000), "
     "overhead (0x20200000), subcontracting (0x20040000), work in process at the year's start "
     "(0x20108000) or at its end (0x20102000): under none its amount would stand in no total of "
     "its statement, under two in two",
     "the accounts of the data set, read once",
     "t.kind = 0 AND " STATEMENT_BITS " IN (2147483648, 536870912) AND " OUTSIDE_BITS
     " = 0 AND " PARTS_OF_ITS_STATEMENT " <> 1 AND " ACCOUNT_USED,
     "'its class_code ' || printf('0x%08X', t.class_code) || ' falls under ' || "
     "CASE " PARTS_OF_ITS_STATEMENT " WHEN 0 THEN 'no part' ELSE " PARTS_OF_ITS_STATEMENT
     " || ' parts' END || ' of the ' || CASE " STATEMENT_BITS
     " WHEN 2147483648 THEN 'balance sheet' ELSE 'manufacturing cost' END || ', "
     "and the books use it'",
     nullptr, nullptr,
     "帳簿で使う貸借対照表・製造原価の勘定科目は、その決算書のちょうど一つの部に属します。資産（"
     "0x80800000）・負債（0x80400000）・純資産（0x80200000）、材料費（0x20800000）・労務費（"
     "0x20400000）・製造経費（0x20200000）・外注加工費（0x20040000）・期首仕掛品（0x20108000）・期"
     "末"
     "仕掛品（0x20102000）のどれか一つです。どれにも属さないと金額がどの合計にも入らず、二つに属す"
     "ると二重に入ります。",
     "勘定科目の分類を、その決算書の一つの部（上のどれか一つ）の分類に直してください。"},
    {"accounts", "class_code",
     "an account the books use (as above) falls under at most one line of each level of its "
     "statement: of the assets, the current, non-current or deferred assets; of the non-current "
     "assets, the tangible, intangible or investments; of the liabilities and of the net assets, "
     "one of their parts; of the profit and loss, the ordinary, extraordinary or tax items; of "
     "the ordinary income, the operating or non-operating items; of the operating income, the "
     "sales, the cost of sales or the selling and administrative expenses; of the non-operating "
     "and of the extraordinary items, the income or the expenses and losses: under two, its "
     "amount would stand in both totals",
     "the accounts of the data set, read once",
     "t.kind = 0 AND " OUTSIDE_BITS " = 0 AND " TWO_AT_A_LEVEL " AND " ACCOUNT_USED,
     "'its class_code ' || printf('0x%08X', t.class_code) || ' falls under two lines of ' "
     "|| " LEVEL_AT_FAULT " || ', and the books use it'",
     nullptr, nullptr,
     "帳簿で使う勘定科目は、決算書の各段で一つの行にだけ属します（資産の流動・固定・繰延、固定資産"
     "の有形・無形・投資その他、負債・純資産の各部、損益の経常・特別・税、経常の営業・営業外、営業"
     "の売上・売上原価・販売費及び一般管理費、営業外・特別の収益と費用・損失）。二つに属すると、金"
     "額が両方の合計に入ります。",
     "勘定科目の分類を、各段で一つの行にだけ属する分類に直してください。"},
    {"accounts", "kind, class_code",
     "the chart holds one retained-earnings account (class_code 0x80281048, retained earnings), "
     "the account the statement of changes in net assets carries the year's income to",
     "the accounts of the data set, read once",
     "t.kind = 0 AND t.class_code = 2150109256 AND EXISTS (SELECT 1 FROM accounts a WHERE "
     "a.data_no = ?1 AND a.kind = 0 AND a.class_code = t.class_code AND a.code < t.code)",
     "'its class_code 0x80281048 is the account ' || (SELECT min(a.code) FROM accounts a WHERE "
     "a.data_no = ?1 AND a.kind = 0 AND a.class_code = t.class_code) || '''s too'",
     nullptr, nullptr,
     "繰越利益剰余金の分類（0x80281048）の勘定科目は、勘定科目表に一つだけです（株主資本等変動計算"
     "書は当期の利益をその科目に繰り越します）。",
     "二つめの科目の分類を、純資産のほかの分類に直してください。"},
    // The data set.
    {"data_sets", "form",
     "the form is 0 or 1 (a corporation), 3 (a blue-form individual) or 4 (a white-form "
     "individual)",
     "the data set, read once", nullptr, "'its form is ' || quote(t.form)", nullptr, &FormUnknown,
     "帳簿の種類は 0・1（法人）、3（個人・青色）、4（個人・白色）のいずれかです。"},
    {"data_sets", "business_kind",
     "the business kind is 0 to 6, and an individual's (form 3 or 4) is 1 business, 2 real "
     "estate, 3 both, 4 business and agriculture, 5 real estate and agriculture or 6 all three",
     "the data set, read once", nullptr,
     "'its business_kind is ' || quote(t.business_kind) || ' (form ' || quote(t.form) || ')'",
     nullptr, &BusinessKindUnknown,
     "事業の種類は 0～6 で、個人では 1 事業、2 不動産、3 事業と不動産、4 事業と農業、5 "
     "不動産と農業、6 三つすべてのいずれかです。"},
    {"data_sets", "taxation_type", "the taxation type is 0 (exempt), 1 (simplified) or 2 (general)",
     "the data set, read once", nullptr, "'its taxation_type is ' || quote(t.taxation_type)",
     nullptr, &TaxationUnknown,
     "課税方式は 0（免税）、1（簡易課税）、2（一般課税）のいずれかです。"},
    {"data_sets", "main_business_type",
     "the main business type is 0 to 6, and 1 to 6 under simplified taxation (taxation_type 1)",
     "the data set, read once", nullptr,
     "'its main_business_type is ' || quote(t.main_business_type) || ' (taxation_type ' || "
     "quote(t.taxation_type) || ')'",
     nullptr, &MainTypeUnknown,
     "主たる事業区分は 0～6 で、簡易課税では 1～6（第一種～第六種）です。"},
    {"data_sets", "closing_day",
     "the months close on a day from 1 to 31 (31: the month's last day)", "the data set, read once",
     nullptr, "'its closing_day is ' || quote(t.closing_day)", nullptr, &ClosingDayUnknown,
     "月の締め日は 1～31 日（31 は月末）です。"},
    {"data_sets", "interim_closing, manufacturing_cost, companies_act, tax_inclusive",
     "each of these flags is 0 or 1", "the data set, read once", nullptr,
     "'its ' || substr(CASE WHEN t.interim_closing NOT IN (0, 1) THEN ', interim_closing is ' || "
     "quote(t.interim_closing) ELSE '' END || CASE WHEN t.manufacturing_cost NOT IN (0, 1) THEN "
     "', manufacturing_cost is ' || quote(t.manufacturing_cost) ELSE '' END || CASE WHEN "
     "t.companies_act NOT IN (0, 1) THEN ', companies_act is ' || quote(t.companies_act) ELSE '' "
     "END || CASE WHEN t.tax_inclusive NOT IN (0, 1) THEN ', tax_inclusive is ' || "
     "quote(t.tax_inclusive) ELSE '' END, 3)",
     nullptr, &FlagNotZeroOrOne, "中間決算・製造原価・会社法・税込経理の各フラグは 0 か 1 です。"},
    {"data_sets", "intro_month",
     "the month the books start at is 0, a month position 1 to 12, or 99 (past results)",
     "the data set, read once", nullptr, "'its intro_month is ' || quote(t.intro_month)", nullptr,
     &IntroMonthUnknown, "導入月は 0、月 1～12、または 99（過去実績）です。"},
    {"data_sets", "period_start, period_end", "the period's first and last days are calendar dates",
     "the data set, read once", nullptr,
     "'its ' || CASE WHEN NOT link_is_date(t.period_start) THEN 'period_start ' || "
     "quote(t.period_start) ELSE 'period_end ' || quote(t.period_end) END || ' is no calendar "
     "date'",
     nullptr, &PeriodNotDates, "会計期間の期首日と期末日は、暦にある日付です。"},
    {"data_sets", "period_start, period_end",
     "the period starts on or before its last day and spans at most a year",
     "the data set, read once", nullptr,
     "'its period runs from ' || t.period_start || ' to ' || t.period_end", nullptr,
     &PeriodReversedOrLong, "会計期間は期首日から期末日までで、1 年を超えません。"},
    {"data_sets", "period_start, period_end",
     "an individual's year (form 3 or 4) is a calendar year, 1 January to 31 December",
     "the data set, read once", nullptr,
     "'its period runs from ' || t.period_start || ' to ' || t.period_end || ' (form ' || "
     "t.form || ')'",
     nullptr, &IndividualYearNotCalendar,
     "個人の会計期間は暦年（1 月 1 日から 12 月 31 日まで）です。"},
    {"data_sets", "companies_act",
     "only a corporation's books (form 0 or 1) are kept in the Companies-Act form "
     "(companies_act 1)",
     "the data set, read once", nullptr,
     "'its companies_act is ' || t.companies_act || ' (form ' || t.form || ')'", nullptr,
     &IndividualUnderCompaniesAct, "会社法の様式は法人の帳簿だけのものです。"},
    {"data_sets", "tax_paid_code, tax_received_code",
     "the provisional tax accounts are two accounts: tax_paid_code and tax_received_code are "
     "one code only when both are 0 (none)",
     "the data set, read once", nullptr,
     "'its tax_paid_code and tax_received_code are both ' || t.tax_paid_code", nullptr,
     &TaxAccountsOne, "仮払消費税と仮受消費税は別の科目です（どちらも 0 のときだけ同じ値）。"},
    {"data_sets", "tax_paid_code, tax_received_code",
     "a provisional tax account (other than 0) is of its own class: tax_paid_code's account "
     "0x80880810 (the tax paid, a current asset), tax_received_code's 0x80484010 (the tax "
     "received, a "
     "current liability): the tax it collects is a balance carried, never an expense or income, "
     "and the general ledger knows the account by that class, taking of the lines booked to "
     "other accounts only their tax",
     "the data set, read once", nullptr,
     "'its ' || CASE WHEN t.tax_paid_code <> 0 AND " TAX_ACCOUNT_CLASS(
         "paid") " <> 2156398608 THEN 'tax_paid_code ' || t.tax_paid_code || ' is of class_code ' "
                 "|| "
                 "printf('0x%08X', " TAX_ACCOUNT_CLASS(
                     "paid") ") || ', not 0x80880810' ELSE "
                             "'tax_received_code ' || t.tax_received_code || ' is of class_code ' "
                             "|| "
                             "printf('0x%08X', " TAX_ACCOUNT_CLASS(
                                 "received") ") || ', not 0x80484010' END",
     nullptr, &TaxAccountOfAnotherClass,
     "仮払消費税の科目は分類 0x80880810（流動資産）、仮受消費税の科目は 0x80484010（流動負債）です"
     "（税は費用や収益ではなく残高として持ち越し、総勘定元帳はこの分類で二つの科目を見分けて、ほか"
     "の科目の仕訳からは税額だけを取ります）。",
     "仮払消費税・仮受消費税に指定した科目の分類を、この分類に直してください。"},
    {"data_sets", "tax_inclusive, tax_paid_code, tax_received_code",
     "books kept tax-inclusive (tax_inclusive 1) name no provisional tax account "
     "(tax_paid_code and tax_received_code 0): those accounts collect the tax only of books "
     "kept tax-exclusive",
     "the data set, read once", nullptr,
     "'its tax_inclusive is 1, and its tax_paid_code ' || t.tax_paid_code || ', "
     "tax_received_code ' || t.tax_received_code",
     nullptr, &TaxAccountsUnderInclusive,
     "税込経理の帳簿（税込経理 1）は、仮払消費税・仮受消費税の科目を指定しません（その科目が税を預"
     "かるのは税抜経理の帳簿だけです）。",
     "税込経理なら仮払消費税・仮受消費税の科目を 0 に、税抜経理なら税込経理を 0 にしてください。"},
    {"data_sets", "manufacturing_cost",
     "books that use a manufacturing account (class_code with bit 0x20000000; used as above) "
     "have a manufacturing-cost statement (manufacturing_cost 1): without it the statements "
     "would leave out the statement whose total the cost of sales holds",
     "the data set, read once", "t.manufacturing_cost = 0 AND " MANUFACTURING_USED " IS NOT NULL",
     "'its manufacturing_cost is 0, yet the books use the manufacturing account ' "
     "|| " MANUFACTURING_USED,
     nullptr, nullptr,
     "製造原価の科目（分類に 0x20000000）を使う帳簿は、製造原価報告書を作ります（製造原価 "
     "1）。作らないと、売上原価に含まれる製造原価の報告書が決算書から落ちます。",
     "製造原価を 1 にするか、製造原価の科目の金額を損益の科目に移してください。"},
    // The lines.
    {"journal_lines", "entry_date, month_pos",
     "a line's entry_date is a calendar date within the accounting month its month_pos names "
     "(15 the sixth month, 18 the last; the months from the data set's period and closing day)",
     "every reader by month position: the account totals, the journal questions and walk, the "
     "general ledger",
     OWN_CHECK,
     "仕訳の伝票日付は暦にある日付で、その月区分の月に入ります（月は会計期間と締め日から決まり、15 "
     "は中間決算、18 は決算整理の月です）。",
     "伝票日付をその月区分の月の日付にするか、月区分を伝票日付の月に直してください。会計期間や締め"
     "日を変えたときは、すべての仕訳の月区分を日付から付け直します。"},
    {"journal_lines", "month_pos",
     "a line stands at month position 15 (the interim closing) only in books that close an "
     "interim (interim_closing 1)",
     "every reader by month position", OWN_CHECK,
     "月区分 15（中間決算）の仕訳は、中間決算をする帳簿にだけ置けます。",
     "月区分を伝票日付の月に直すか、帳簿を中間決算をするもの（interim_closing 1）にしてください。"},
    {"journal_lines", "month_pos",
     "a line's month_pos names a month of the data set's year: a year of fewer than twelve "
     "months has no position past its last month (a year of six months no 7 to 12), and one of "
     "fewer than six no 15",
     "every reader by month position", OWN_CHECK,
     "月区分は会計期間にある月です（6 か月の期間に 7～12 月はありません）。",
     "月区分を期間内の月に直してください。期末日を早めたときは、期間後の仕訳は次の期の帳簿のもので"
     "す。"},
    {"journal_lines", "txn_no, entry_date, month_pos",
     "the lines of an entry (one txn_no) share its date and its month position",
     "the journal questions and the account totals (each entry, as the journal's one read "
     "passes it)",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines are dated ' || "
     "min(entry_date) || CASE WHEN min(entry_date) IS NOT max(entry_date) THEN ' to ' || "
     "max(entry_date) ELSE '' END || ' at month_pos ' || min(month_pos) || CASE WHEN "
     "min(month_pos) IS NOT max(month_pos) THEN ' to ' || max(month_pos) ELSE '' END FROM "
     "journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING min(entry_date) IS NOT "
     "max(entry_date) OR min(month_pos) IS NOT max(month_pos) ORDER BY txn_no",
     nullptr, "一つの伝票の行は、同じ伝票日付と月区分です。",
     "伝票のすべての行を同じ伝票日付と月区分にしてください。"},
    {"journal_lines", "compound_code",
     "every line of an entry carries the entry's compound code, which tells the lines that name "
     "an account on each side: 0x11 (or 0) at most one on each side, 0x12 several credit lines, "
     "0x21 several debit lines, 0x22 several on both sides",
     "the journal questions and the account totals (each entry, as the journal's one read "
     "passes it); the general ledger, once, over every entry",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines carry compound_code ' || "
     "group_concat(DISTINCT printf('0x%02X', compound_code)) || ', and ' || sum(debit_code <> "
     "0) || ' of them name a debit account, ' || sum(credit_code <> 0) || ' a credit account' "
     "FROM journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING min(compound_code) IS NOT "
     "max(compound_code) OR NOT link_compound_agrees(min(compound_code), sum(debit_code <> 0), "
     "sum(credit_code <> 0)) ORDER BY txn_no",
     nullptr,
     "伝票の各行は同じ複合区分をもち、それは借方・貸方の科目のある行数と合います（0x11 か 0 は各側 "
     "1 行まで、0x12 貸方が複数、0x21 借方が複数、0x22 両方が複数）。"},
    {"journal_lines", "debit_amount, credit_amount",
     "the debits and the credits of an entry (the lines of one txn_no) add up to the same amount",
     "the journal questions and the account totals (each entry, as the journal's one read "
     "passes it)",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', txn_no ' || txn_no, 'its lines'' debit_amount add up "
     "to ' || link_yen(sum(debit_amount)) || ' and their credit_amount to ' || "
     "link_yen(sum(credit_amount)) FROM "
     "journal_lines WHERE data_no = ?1 GROUP BY txn_no HAVING sum(debit_amount) IS NOT "
     "sum(credit_amount) ORDER BY txn_no",
     nullptr, "一つの伝票の借方金額の合計と貸方金額の合計は一致します。",
     "伝票の各行の借方金額・貸方金額を、合計が一致するように直してください。"},
    {"journal_lines", "debit_code, credit_code",
     "an amount, a tax or a tax class, rate or business type stands only on a side that names an "
     "account (a side whose code is 0 holds 0 in each)",
     "the account totals, the journal questions", UNCODED("debit") " OR " UNCODED("credit"),
     "CASE WHEN " UNCODED("debit") " THEN " UNCODED_FOUND("debit") " ELSE " UNCODED_FOUND(
         "credit") " END",
     nullptr, nullptr,
     "勘定科目のない側（科目コード 0）には、金額・消費税額・税区分・税率・事業区分を入れません。",
     "その側に勘定科目を入れるか、金額・消費税額・税区分・税率・事業区分を 0 にしてください。"},
    {"journal_lines", "debit_tax_class, credit_tax_class",
     "a side's tax class is one the product has: 0 (none) or 10 to 48", "the journal questions",
     "NOT (" TAX_CLASS_KEPT("t.debit_tax_class") " AND " TAX_CLASS_KEPT("t.credit_tax_class") ")",
     "'its ' || CASE WHEN NOT " TAX_CLASS_KEPT(
         "t.debit_tax_class") " THEN 'debit_tax_class is ' || quote(t.debit_tax_class) ELSE "
                              "'credit_tax_class is ' || quote(t.credit_tax_class) END",
     nullptr, nullptr, "税区分は、会計ソフトにある区分（0 なし、10～48）です。"},
    {"journal_lines", "debit_tax_rate, credit_tax_rate",
     "a side's tax rate is one the product has: 0, 3, 5, 8 or 10 (percent)",
     "the journal questions",
     "t.debit_tax_rate NOT IN (0, 3, 5, 8, 10) OR t.credit_tax_rate NOT IN (0, 3, 5, 8, 10)",
     "'its ' || CASE WHEN t.debit_tax_rate NOT IN (0, 3, 5, 8, 10) THEN 'debit_tax_rate is ' || "
     "quote(t.debit_tax_rate) ELSE 'credit_tax_rate is ' || quote(t.credit_tax_rate) END",
     nullptr, nullptr, "税率は 0・3・5・8・10（%）のいずれかです。"},
    {"journal_lines", "debit_business_type, credit_business_type",
     "a side's business type is 0 (none) or 1 to 6", "the journal questions",
     "NOT (t.debit_business_type BETWEEN 0 AND 6 AND t.credit_business_type BETWEEN 0 AND 6)",
     "'its ' || CASE WHEN NOT t.debit_business_type BETWEEN 0 AND 6 THEN 'debit_business_type "
     "is ' || quote(t.debit_business_type) ELSE 'credit_business_type is ' || "
     "quote(t.credit_business_type) END",
     nullptr, nullptr, "事業区分は 0（なし）か 1～6 です。"},
    {"journal_lines", "debit_dept, credit_dept",
     "a side's department is 0 (none) or a department of the data set (`departments`)",
     "the account totals by department",
     NO_DEPARTMENT("debit_dept") " OR " NO_DEPARTMENT("credit_dept"),
     "'its ' || CASE WHEN " NO_DEPARTMENT("debit_dept") " THEN 'debit_dept ' || "
                                                        "quote(t.debit_dept) ELSE 'credit_dept ' "
                                                        "|| quote(t.credit_dept) END || ' is no "
                                                        "department (no departments.code of the "
                                                        "data set)'",
     nullptr, nullptr, "部門は 0（なし）か、帳簿の部門表にある部門です。"},
    {"journal_lines", "debit_tax, credit_tax",
     "a tax stands only on a side whose tax class bears one: a side of class 0 (none), 11 to 14 "
     "(exempt and non-taxable sales), 17, 18 (their returns) or 24 (non-taxable purchases) holds "
     "no tax",
     "the account totals, the general ledger, the journal questions and walks",
     TAX_FREE("debit") " OR " TAX_FREE("credit"),
     "'its ' || CASE WHEN " TAX_FREE(
         "debit") " THEN 'debit_tax ' || link_yen(t.debit_tax) || ' on a side "
                  "of debit_tax_class ' || t.debit_tax_class ELSE "
                  "'credit_tax ' || link_yen(t.credit_tax) || ' on a side "
                  "of credit_tax_class ' || t.credit_tax_class END",
     nullptr, nullptr,
     "消費税額は、税のかかる税区分の側にだけ入れます。税区分 "
     "0（なし）、11～14（非課税・免税の売上）、17・18（その返還）、24（非課税仕入）の側の消費税額は"
     " 0 です。",
     "課税の売上・仕入なら税区分（10、21 など）を、そうでなければ消費税額を 0 にしてください。"},
    {"journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax",
     "a side's tax is part of its amount: 0, or of the amount's sign and no larger than it",
     "the account totals, the general ledger, the journal questions and walks",
     TAX_BEYOND("debit") " OR " TAX_BEYOND("credit"),
     "'its ' || CASE WHEN " TAX_BEYOND(
         "debit") " THEN 'debit_tax ' || link_yen(t.debit_tax) || ' on a "
                  "debit_amount of ' || link_yen(t.debit_amount) ELSE "
                  "'credit_tax ' || link_yen(t.credit_tax) || ' on a "
                  "credit_amount of ' || link_yen(t.credit_amount) END",
     nullptr, nullptr, "消費税額は金額の内数です（0 か、金額と同じ符号で金額以下）。"},
    {"journal_lines", "debit_tax, credit_tax, tax_inclusive",
     "books kept tax-exclusive (`data_sets`.tax_inclusive 0), a corporation's or an "
     "individual's, name the provisional tax account of each side that bears a tax "
     "(tax_paid_code for a debit side, tax_received_code for a credit side): without it the "
     "tax stays in the amounts the statements and the refund statement take as tax-excluded",
     "the account totals",
     TAX_UNCOLLECTED("debit", "paid") " OR " TAX_UNCOLLECTED("credit", "received"),
     "'its ' || CASE WHEN " TAX_UNCOLLECTED(
         "debit", "paid") " THEN 'debit_tax ' || "
                          "link_yen(t.debit_tax) ELSE 'credit_tax ' || link_yen(t.credit_tax) END "
                          "|| ' stands in books (the data set''s form ' || " SET_VALUE(
                              "form") " || ') kept "
                                      "tax-exclusive (tax_inclusive 0) whose ' || CASE "
                                      "WHEN " TAX_UNCOLLECTED(
                                          "debit", "paid") " THEN 'tax_paid_code' ELSE "
                                                           "'tax_received_code' END || ' is 0'",
     nullptr, nullptr,
     "税抜経理の帳簿（税込経理 "
     "0）は、法人でも個人でも、消費税額のある側の税を預かる科目を指定します（借方は仮払"
     "消費税、貸方は仮受消費税）。ないと、決算書や還付申告の明細書が税抜とみなす金額に税が残り"
     "ます。",
     "帳簿の仮払消費税・仮受消費税の科目を指定するか、税込で記帳した帳簿なら税込経理を 1 にしてくだ"
     "さい。"},
    {"journal_lines", "debit_tax_class, debit_tax_rate, credit_tax_class, credit_tax_rate",
     "a side of a class the return sums (10 to 14, 16 to 23, 25 to 27, 41 to 48) has a rate the "
     "return sums, 3, 5, 8 or 10: at another it would leave the return",
     "the journal questions", UNSUMMED_RATE("debit") " OR " UNSUMMED_RATE("credit"),
     "'its ' || CASE WHEN " UNSUMMED_RATE(
         "debit") " THEN 'debit_tax_rate is ' || "
                  "quote(t.debit_tax_rate) || ' on a side of debit_tax_class ' || "
                  "t.debit_tax_class ELSE "
                  "'credit_tax_rate is ' || quote(t.credit_tax_rate) || ' on a side of "
                  "credit_tax_class ' || "
                  "t.credit_tax_class END",
     nullptr, nullptr,
     "申告書で集計する税区分（10～14、16～23、25～27、41～48）の税率は 3・5・8・10 % "
     "のいずれかです。ほかの税率では申告書から漏れます。"},
    {"journal_lines", "entry_date, debit_tax_rate, credit_tax_rate",
     "a rate on a side of a class the return sums is one in force on the line's date: from the "
     "first day `tax_rate_days` gives it (3 % from 19890401, 5 % from 19970401, 8 % from "
     "20140401, 10 % from 20191001)",
     "the journal questions", RATE_TOO_EARLY("debit") " OR " RATE_TOO_EARLY("credit"),
     "'its ' || CASE WHEN " RATE_TOO_EARLY(
         "debit") " THEN 'debit_tax_rate ' || t.debit_tax_rate "
                  "|| ' on a line dated ' || t.entry_date || ', before ' || " RATE_DAY(
                      "debit") " || ', the start_date tax_rate_days gives the rate' ELSE "
                               "'credit_tax_rate ' || t.credit_tax_rate || ' on a line dated ' || "
                               "t.entry_date || ', before "
                               "' || " RATE_DAY("credit") " || ', the start_date tax_rate_days "
                                                          "gives the rate' END",
     nullptr, nullptr,
     "税率は伝票日付に施行されているものです（3 % は 1989/04/01、5 % は 1997/04/01、8 % は "
     "2014/04/01、10 % は 2019/10/01 から）。",
     nullptr, "CASE " RATE_DAY_WORDS("debit", "借方") " " RATE_DAY_WORDS("credit", "貸方") " END"},
    {"journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax, month_pos",
     "an amount, code or month position the account totals sum is an integer",
     "the account totals' sums", OWN_CHECK,
     "科目残高で合計する金額・科目コード・月区分は整数です。"},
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
     "0' END, CASE WHEN m.debit_reduced = 1 AND j.debit_tax_rate <> 8 THEN '借方軽減税率 1、借方"
     "税率 ' || j.debit_tax_rate || ' %' WHEN m.credit_reduced = 1 AND j.credit_tax_rate <> 8 "
     "THEN '貸方軽減税率 1、貸方税率 ' || j.credit_tax_rate || ' %' WHEN m.debit_reduced = 1 OR "
     "m.debit_no_invoice IN (1, 2) THEN '借方に印がありますが、借方勘定科目が 0 です' ELSE '貸方"
     "に印がありますが、貸方勘定科目が 0 です' END FROM journal_tax_marks m JOIN journal_lines j "
     "ON j.data_no = m.data_no AND j.txn_no "
     "= m.txn_no AND j.line_no = m.line_no WHERE m.data_no = ?1 AND (m.debit_reduced = 1 AND "
     "j.debit_tax_rate <> 8 OR m.credit_reduced = 1 AND j.credit_tax_rate <> 8 OR "
     "(m.debit_reduced = 1 OR m.debit_no_invoice IN (1, 2)) AND j.debit_code = 0 OR "
     "(m.credit_reduced = 1 OR m.credit_no_invoice IN (1, 2)) AND j.credit_code = 0) ORDER BY "
     "m.txn_no, m.line_no",
     nullptr, "軽減税率の印は税率 8 % の側にだけ、印はどれも勘定科目のある側にだけ付けます。"},
    {"journal_tax_marks", "txn_no, line_no",
     "a row of marks belongs to a line of the journal: the line of its data_no, txn_no and "
     "line_no, which it marks",
     "the journal questions", nullptr, nullptr,
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "'no line of journal_lines has its txn_no and line_no' FROM journal_tax_marks m WHERE "
     "m.data_no = ?1 AND NOT EXISTS (SELECT 1 FROM journal_lines j WHERE j.data_no = m.data_no "
     "AND j.txn_no = m.txn_no AND j.line_no = m.line_no) ORDER BY m.txn_no, m.line_no",
     nullptr, "税の印の行は、同じ伝票番号と行番号の仕訳の行に付くものです。",
     "印の伝票番号・行番号を仕訳の行に合わせるか、印の行を削除してください。"},
    {"journal_tax_marks", "debit_no_invoice, credit_no_invoice",
     "a no-invoice mark belongs to a purchase: it stands on a side of a taxable purchase (tax "
     "class 21 to 29, not 24)",
     "the journal questions", nullptr, nullptr,
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "CASE WHEN " NO_INVOICE_OFF(
         "debit") " THEN 'its debit_no_invoice is ' || m.debit_no_invoice "
                  "|| ' on a debit side of debit_tax_class ' || j.debit_tax_class ELSE 'its "
                  "credit_no_invoice "
                  "is ' || m.credit_no_invoice || ' on a credit side of credit_tax_class ' || "
                  "j.credit_tax_class END FROM journal_tax_marks m JOIN journal_lines j ON "
                  "j.data_no = "
                  "m.data_no AND j.txn_no = m.txn_no AND j.line_no = m.line_no WHERE m.data_no = "
                  "?1 AND (" NO_INVOICE_OFF("debit") " OR " NO_INVOICE_OFF(
                      "credit") ") ORDER BY m.txn_no, m.line_no",
     nullptr, "インボイスなしの印は、課税仕入（税区分 21～29、24 を除く）の側にだけ付けます。"},
    {"journal_tax_marks", "debit_reduced, debit_no_invoice, credit_reduced, credit_no_invoice",
     "a mark stands on a line dated on or after the day it began: the reduced rate on 20191001, "
     "a purchase without an invoice (1 or 2) on 20231001",
     "the journal questions", nullptr, nullptr,
     // clang-format off
     "SELECT 'data_no ' || m.data_no || ', txn_no ' || m.txn_no || ', line_no ' || m.line_no, "
     "'its ' || CASE WHEN " MARK_REDUCED_EARLY("debit")
     " WHEN " MARK_TOO_EARLY("debit", "no_invoice", 1) " THEN " MARK_NO_INVOICE_DATED("debit")
     " WHEN " MARK_REDUCED_EARLY("credit")
     " ELSE " MARK_NO_INVOICE_DATED("credit") " END "
     "FROM journal_tax_marks m JOIN journal_lines j "
     "ON j.data_no = m.data_no AND j.txn_no = m.txn_no AND j.line_no = m.line_no "
     "WHERE m.data_no = ?1 AND (" MARKS_TOO_EARLY("debit") " OR " MARKS_TOO_EARLY("credit") ") "
     "ORDER BY m.txn_no, m.line_no",
     // clang-format on
     nullptr,
     "印は、始まった日以後の仕訳にだけ付きます（軽減税率は 2019/10/01、インボイスなしは 2023/10/01 "
     "から）。"},
    // Opening balances and departments.
    {"opening_balances", "debit_amount, credit_amount",
     "the opening balances' debits and credits add up to the same amount", "the account totals",
     nullptr, nullptr,
     "SELECT 'data_no ' || data_no, 'its debit_amount add up to ' || link_yen(sum(debit_amount)) "
     "|| ' and "
     "its credit_amount to ' || link_yen(sum(credit_amount)) FROM opening_balances WHERE data_no = "
     "?1 GROUP "
     "BY data_no HAVING sum(debit_amount) IS NOT sum(credit_amount)",
     nullptr, "期首残高の借方合計と貸方合計は一致します。",
     "期首残高を、貸借対照表のとおり借方と貸方の合計が一致するように直してください。"},
    {"opening_balances", "code",
     "only a balance-sheet account (class_code with bit 0x80000000) carries an opening balance",
     "the account totals",
     "(t.debit_amount <> 0 OR t.credit_amount <> 0) AND " OPENING_CLASS " & 2147483648 = 0",
     "'its account ' || (t.code / 10000 * 10000) || ' is of class ' || "
     "printf('0x%08X', " OPENING_CLASS ") || ', no balance-sheet account'",
     nullptr, nullptr, "期首残高をもつのは貸借対照表の科目だけです。",
     "損益の科目の期首残高を削除してください（収益・費用は期首 0 から始まります）。"},
    {"opening_balances", "code", "an opening balance names an account: its code is not 0",
     "the account totals", "t.code = 0",
     "'its code is 0, no account, and it holds debit_amount ' || link_yen(t.debit_amount) || ', "
     "credit_amount ' || link_yen(t.credit_amount)",
     nullptr, nullptr, "期首残高には勘定科目があります（コード 0 は科目なし）。",
     "期首残高に勘定科目のコードを入れるか、その期首残高を削除してください。"},
    {"opening_balances", "dept_code",
     "an opening balance's department is 0 (none) or a department of the data set",
     "the account totals", NO_DEPARTMENT("dept_code"),
     "'its dept_code ' || quote(t.dept_code) || ' is no department (no departments.code of "
     "the data set)'",
     nullptr, nullptr, "期首残高の部門は 0（なし）か、部門表にある部門です。"},
    {"departments", "parent_code",
     "a department's parent is 0 (none) or another department of the data set",
     "the departments, read once",
     "t.parent_code <> 0 AND (t.parent_code = t.code OR NOT EXISTS (SELECT 1 FROM departments d "
     "WHERE d.data_no = ?1 AND d.code = t.parent_code))",
     "'its parent_code ' || quote(t.parent_code) || ' is no other department'", nullptr, nullptr,
     "部門の上位部門は 0（なし）か、部門表にある別の部門です。"},
    {"departments", "code, parent_code",
     "a department's parents lead up to a department at the top (parent_code 0), never back to "
     "itself: its level is its depth below the top",
     "the departments, read once", nullptr, nullptr,
     "WITH RECURSIVE up(code, at, steps) AS (SELECT code, parent_code, 1 FROM departments WHERE "
     "data_no = ?1 AND parent_code <> 0 UNION ALL SELECT u.code, d.parent_code, u.steps + 1 FROM "
     "up u JOIN departments d ON d.data_no = ?1 AND d.code = u.at WHERE u.at <> u.code AND "
     "d.parent_code <> 0 AND u.steps <= (SELECT count(*) FROM departments WHERE data_no = ?1)) "
     "SELECT 'data_no ' || ?1 || ', code ' || code, 'its parent_code ' || (SELECT d.parent_code "
     "FROM departments d WHERE d.data_no = ?1 AND d.code = up.code) || ' leads back to it "
     "through ' || (max(steps) - 1) || ' other department' || CASE max(steps) WHEN 2 THEN '' "
     "ELSE 's' END FROM up WHERE at = code GROUP BY code ORDER BY code",
     nullptr, "上位部門をたどると最上位（上位部門 0）に着き、元の部門に戻りません。"},
    {"departments", "kind",
     "a department's kind is 0 (ordinary), 1 (stands for other departments) or 2 (calculation)",
     "the departments, read once", "t.kind NOT IN (0, 1, 2)", "'its kind is ' || quote(t.kind)",
     nullptr, nullptr,
     "部門の種類は 0（通常）、1（ほかの部門をまとめる）、2（計算用）のいずれかです。"},
    // The fixed-asset register.
    {"fixed_assets", "kind_code",
     "an asset's kind is a row of the data set's asset-kind master (`asset_kinds`)",
     "the asset register, read once", nullptr,
     "'its kind_code ' || quote(t.kind_code) || ' is no row of asset_kinds'", nullptr,
     &AssetKindUnknown, "資産の種類は、資産種類の表（asset_kinds）にある種類です。"},
    {"fixed_assets", "method",
     "an asset's method is one the product has: 1 to 8 (docs/books.md, `fixed_assets`)",
     "the asset register, read once", nullptr, "'its method is ' || quote(t.method)", nullptr,
     &AssetMethodUnknown, "償却方法は 1～8 のいずれかです。"},
    {"fixed_assets", "useful_life",
     "an asset depreciated by a straight-line method (2 or 6) has a useful life of a year at "
     "least, unless it is depreciated in equal amounts (uniform) or is construction in progress "
     "(kind 11)",
     "the asset register, read once", nullptr,
     "'its useful_life is ' || quote(t.useful_life) || ' (method ' || t.method || ')'", nullptr,
     &AssetLifeMissing,
     "定額法（2 か 6）で償却する資産の耐用年数は 1 年以上です（均等償却と建設仮勘定（種類 "
     "11）を除く）。"},
    {"fixed_assets", "acquisition_date, service_date, retirement_date",
     "an asset's acquisition date is a calendar date, its service date 0 or a calendar date, and "
     "its retirement date a calendar date when it is retired (retirement_kind other than 0), "
     "else 0",
     "the asset register, read once", nullptr,
     "'its ' || CASE WHEN NOT link_is_date(t.acquisition_date) THEN 'acquisition_date ' || "
     "quote(t.acquisition_date) || ' is no calendar date' WHEN NOT (t.service_date = 0 OR "
     "link_is_date(t.service_date)) THEN 'service_date ' || quote(t.service_date) || ' is no "
     "calendar date' ELSE 'retirement_date is ' || quote(t.retirement_date) || ' "
     "(retirement_kind ' || quote(t.retirement_kind) || ')' END",
     nullptr, &AssetDatesWrong,
     "取得日は暦にある日付、事業供用日は 0 か暦の日付、除却日は除却したとき（除却区分 0 "
     "以外）は暦の日付で、そうでなければ 0 です。"},
    {"fixed_assets", "retirement_kind, income_category",
     "an asset's retirement kind is 0 (in use) to 5 (4 sold, 5 removed), and its income category "
     "1 (general business), 2 (real estate) or 3 (agriculture)",
     "the asset register, read once", nullptr,
     "'its ' || CASE WHEN NOT t.retirement_kind BETWEEN 0 AND 5 THEN 'retirement_kind is ' || "
     "quote(t.retirement_kind) ELSE 'income_category is ' || quote(t.income_category) END",
     nullptr, &AssetRetirementOrIncomeUnknown,
     "除却区分は 0（使用中）～5（4 売却、5 除却）、所得区分は "
     "1（事業）、2（不動産）、3（農業）のいずれかです。"},
    {"fixed_assets", "business_ratio, sga_share, months, months_divisor",
     "an asset's business-use share is 0 to 10000 (hundredths of a percent), its share of "
     "selling and administration 0 to 100 (percent), its months 0 to 12 and their divisor 1 to "
     "12",
     "the asset register, read once", nullptr,
     "'its business_ratio is ' || quote(t.business_ratio) || ', sga_share ' || "
     "quote(t.sga_share) || ', months ' || quote(t.months) || ', months_divisor ' || "
     "quote(t.months_divisor)",
     nullptr, &AssetSharesOutOfRange,
     "事業専用割合は 0～10000（0.01 % 単位）、販管費の割合は 0～100（%）、月数は 0～12、その分母は "
     "1～12 です。"},
    {"fixed_assets", "limit_entered, months_input",
     "an asset's limit_entered is 0 (limit_value is a rate) or 1 (the limit itself), and its "
     "months_input 0 or 1 (its months entered for the year)",
     "the asset register, read once", nullptr,
     "'its limit_entered is ' || quote(t.limit_entered) || ', months_input ' || "
     "quote(t.months_input)",
     nullptr, &AssetFlagsNotZeroOrOne,
     "償却限度額の入力区分と月数の入力区分は、それぞれ 0 か 1 です。"},
    {"fixed_assets", "service_date, retirement_date",
     "an asset is put into service and retired on or after the day it was acquired, and "
     "retired on or after the day it was put into service (a date of 0: not yet)",
     "the asset register, read once", nullptr,
     "'its ' || CASE WHEN t.service_date <> 0 AND t.service_date < t.acquisition_date THEN "
     "'service_date ' || t.service_date || ' lies before its acquisition_date ' || "
     "t.acquisition_date WHEN t.retirement_date <> 0 AND t.retirement_date < "
     "t.acquisition_date THEN 'retirement_date ' || t.retirement_date || ' lies before its "
     "acquisition_date ' || t.acquisition_date ELSE 'retirement_date ' || t.retirement_date "
     "|| ' lies before its service_date ' || t.service_date END",
     nullptr, &AssetDatesOutOfOrder,
     "事業供用日と除却日は取得日以後、除却日は事業供用日以後です（0 はまだ）。"},
    {"fixed_assets", "acquisition_date, service_date, retirement_date",
     "an asset of the data set's register is acquired, put into service and retired on or "
     "before the last day of the data set's year (`data_sets.period_end`)",
     "the asset register, read once", nullptr,
     "'its ' || CASE WHEN t.acquisition_date > " SET_VALUE(
         "period_end") " THEN "
                       "'acquisition_date ' || t.acquisition_date WHEN t.service_date > " SET_VALUE(
                           "period_end") " THEN 'service_date ' || t.service_date ELSE "
                                         "'retirement_date ' || t.retirement_date END "
                                         "|| ' lies after the data set''s period_end ' "
                                         "|| " SET_VALUE("period_end"),
     nullptr, &AssetDatesAfterTheYear, "取得日・事業供用日・除却日は、会計期間の期末日以前です。"},
    {"fixed_assets", "compression_amount, accumulated_depreciation",
     "an asset's compression amount and its accumulated depreciation each lie between 0 and "
     "its acquisition cost",
     "the asset register, read once", nullptr,
     "'its acquisition_cost ' || link_yen(t.acquisition_cost) || ', compression_amount ' || "
     "link_yen(t.compression_amount) || ', accumulated_depreciation ' || "
     "link_yen(t.accumulated_depreciation)",
     nullptr, &AssetDeductionsBeyondCost,
     "圧縮額と償却累計額は、それぞれ 0 以上、取得価額以下です。"},
    {"fixed_assets", "opening_book_value, closing_book_value",
     "an asset's book values at the start and the end of the year each lie between 0 and its "
     "acquisition cost less its compression amount",
     "the asset register, read once", nullptr,
     "'its opening_book_value ' || link_yen(t.opening_book_value) || ', closing_book_value ' || "
     "link_yen(t.closing_book_value) || ', acquisition_cost ' || link_yen(t.acquisition_cost) || "
     "', "
     "compression_amount ' || link_yen(t.compression_amount)",
     nullptr, &AssetBookValuesBeyondCost,
     "期首・期末の帳簿価額は、それぞれ 0 以上、取得価額から圧縮額を引いた額以下です。"},
    {"fixed_assets", "year_depreciation, year_special, year_increased, year_expense",
     "an asset's depreciation of the year (computed, special, increased) is 0 or more and "
     "adds up to at most its acquisition cost less its compression amount, and the amount "
     "taken into necessary expenses lies between 0 and that depreciation",
     "the asset register, read once", nullptr,
     "'its year_depreciation ' || link_yen(t.year_depreciation) || ', year_special ' || "
     "link_yen(t.year_special) "
     "|| ', year_increased ' || link_yen(t.year_increased) || ', year_expense ' || "
     "link_yen(t.year_expense) || "
     "', acquisition_cost ' || link_yen(t.acquisition_cost) || ', compression_amount ' || "
     "link_yen(t.compression_amount)",
     nullptr, &AssetYearFiguresBeyondCost,
     "当期の償却額（普通・特別・割増）は 0 "
     "以上で、合計は取得価額から圧縮額を引いた額以下、必要経費算入額は 0 "
     "以上でその償却額以下です。"},
    {"fixed_assets", "closing_book_value, retirement_kind",
     "an asset sold or removed (retirement_kind 4 or 5) holds no book value at the year's end",
     "the asset register, read once", nullptr,
     "'its closing_book_value is ' || link_yen(t.closing_book_value) || ' (retirement_kind ' || "
     "t.retirement_kind || ')'",
     nullptr, &AssetRetiredWithBookValue,
     "売却・除却した資産（除却区分 4・5）の期末帳簿価額は 0 です。"},
    {"fixed_assets", "kind_code, year_depreciation, accumulated_depreciation",
     "construction in progress (kind 11) is not depreciated: its depreciation of the year "
     "(computed, special, increased), its expense and its accumulated depreciation are 0",
     "the asset register, read once", nullptr,
     "'its kind_code is 11 and its year_depreciation ' || link_yen(t.year_depreciation) || ', "
     "year_special ' || link_yen(t.year_special) || ', year_increased ' || "
     "link_yen(t.year_increased) || ', "
     "year_expense ' || link_yen(t.year_expense) || ', accumulated_depreciation ' || "
     "link_yen(t.accumulated_depreciation)",
     nullptr, &ConstructionDepreciated,
     "建設仮勘定（種類 11）は償却しません（当期の償却額・必要経費算入額・償却累計額は 0）。"},
    {"fixed_assets", "income_category",
     "an individual's asset (form 3 or 4) in books of several incomes (business kind 3 to 6) "
     "belongs to one of them: 1 general business to business kinds 3, 4 and 6, 2 real estate to "
     "3, 5 and 6, 3 agriculture to 4, 5 and 6",
     "the asset register, read once", nullptr,
     "'its income_category is ' || t.income_category || ', in books of business_kind ' "
     "|| " SET_VALUE("business_kind") " || ' (form ' || " SET_VALUE("form") " || ')'",
     nullptr, &AssetIncomeNotTheBusiness,
     "いくつかの所得のある個人の帳簿（事業の種類 "
     "3～6）では、資産はそのどれかの所得のものです（所得区分 1 事業は 3・4・6、2 不動産は "
     "3・5・6、3 農業は 4・5・6）。"},
    {"fixed_assets", "retirement_date, year_depreciation",
     "an asset retired before the data set's year (retirement_date before "
     "`data_sets.period_start`) stands in its register with no figure of the year: its "
     "depreciation (computed, special, increased) and expense are 0, and, sold or removed "
     "(retirement_kind 4 or 5), its book value at the year's start too",
     "the asset register, read once", nullptr,
     "'its retirement_date ' || t.retirement_date || ' lies before the data set''s period_start "
     "' || " SET_VALUE(
         "period_start") " || ', yet its year_depreciation is ' || "
                         "link_yen(t.year_depreciation) || ', year_special ' || "
                         "link_yen(t.year_special) || ', "
                         "year_increased ' || link_yen(t.year_increased) || ', year_expense ' || "
                         "link_yen(t.year_expense) || ', opening_book_value ' || "
                         "link_yen(t.opening_book_value) || ' "
                         "(retirement_kind ' || t.retirement_kind || ')'",
     nullptr, &AssetDepreciatedAfterRetirement,
     "期首より前に除却した資産には、当期の数字がありません（当期の償却額・特別償却額・割増償却額・"
     "必要経費算入額は 0、売却・除却（除却区分 4・5）なら期首帳簿価額も 0）。",
     "当期の償却額・必要経費算入額（売却・除却なら期首帳簿価額も）を 0 にするか、除却日を直してく"
     "ださい。"},
    {"fixed_assets", "service_date, year_depreciation",
     "an asset not yet put into service (service_date 0) is not depreciated: its depreciation "
     "of the year (computed, special, increased) and its expense are 0",
     "the asset register, read once", nullptr,
     "'its service_date is 0, yet its year_depreciation is ' || link_yen(t.year_depreciation) || "
     "', year_special ' || link_yen(t.year_special) || ', year_increased ' || "
     "link_yen(t.year_increased) || ', year_expense ' || link_yen(t.year_expense)",
     nullptr, &AssetDepreciatedOutOfService,
     "事業に使い始めていない（事業供用日 0）資産は償却しません（当期の償却額・特別償却額・割増償却"
     "額・必要経費算入額は 0）。",
     "事業供用日を入れるか、当期の償却額と必要経費算入額を 0 にしてください。"},
    {"fixed_assets", "months, service_date, retirement_date",
     "an asset's months of depreciation are at most the months it serves in the data set's "
     "year, from the month of its service_date (or the year's first) to the month of its "
     "retirement_date (or the year's last), both counted whole; a lump-sum or small-amount "
     "asset (method 4 or 7) and construction in progress (kind 11) aside",
     "the asset register, read once", nullptr,
     "'its months are ' || t.months || ', from its service_date ' || t.service_date || "
     "CASE WHEN t.retirement_date <> 0 THEN ' to its retirement_date ' || t.retirement_date "
     "ELSE '' END || ' in the data set''s year (period_start ' || " SET_VALUE(
         "period_start") " || ' to period_end ' || " SET_VALUE("period_end") " || ')'",
     nullptr, &AssetMonthsBeyondService,
     "償却月数は、当期に事業に使った月数（事業供用日か期首の月から、除却日か期末の月まで、どちらも"
     "1 か月と数えます）以下です（一括償却・少額の資産（償却方法 4・7）と建設仮勘定を除く）。",
     "償却月数を当期に使った月数以下にするか、事業供用日・除却日を直してください。"},
    {"fixed_assets", "opening_book_value, acquisition_date",
     "an asset acquired in the data set's year (acquisition_date on or after "
     "`data_sets.period_start`) has no book value at the year's start: its opening_book_value "
     "is 0",
     "the asset register, read once", nullptr,
     "'its opening_book_value is ' || link_yen(t.opening_book_value) || ', acquired on ' || "
     "t.acquisition_date || ' in the data set''s year (period_start ' || " SET_VALUE(
         "period_start") " || ')'",
     nullptr, &AssetOpeningValueOfTheYear,
     "当期に取得した資産（取得日が期首日以後）には、期首の帳簿価額はありません（0 です）。",
     "期首帳簿価額を 0 にするか、取得日を直してください。"},
    {"fixed_assets", "rate", "an asset's rate is 0 to 1000 thousandths: a rate is at most 1",
     "the asset register, read once", nullptr, "'its rate is ' || quote(t.rate)", nullptr,
     &AssetRateAboveOne, "償却率は 0～1000（1000 分の 1 単位）で、1 を超えません。"},
    {"fixed_assets", "base_amount, revised_cost, inherited_book_value",
     "an asset's depreciation base, revised acquisition cost and inherited book value each lie "
     "between 0 and its acquisition cost",
     "the asset register, read once", nullptr,
     "'its base_amount ' || link_yen(t.base_amount) || ', revised_cost ' || "
     "link_yen(t.revised_cost) || ', inherited_book_value ' || link_yen(t.inherited_book_value) "
     "|| ', acquisition_cost ' || link_yen(t.acquisition_cost)",
     nullptr, &AssetBasesBeyondCost,
     "償却の基礎になる金額・改定取得価額・引継帳簿価額は、それぞれ 0 以上、取得価額以下です。"},
    {"fixed_assets", "business_ratio, year_expense",
     "an individual's asset (form 3 or 4) takes into necessary expenses at most its "
     "depreciation of the year (computed, special, increased) by its business-use share, a yen "
     "of rounding aside: a share of 0 takes none",
     "the asset register, read once", nullptr,
     "'its year_expense is ' || link_yen(t.year_expense) || ' on a year_depreciation ' || "
     "link_yen(t.year_depreciation) || ', year_special ' || link_yen(t.year_special) || ', "
     "year_increased ' || link_yen(t.year_increased) || ' at business_ratio ' || "
     "t.business_ratio",
     nullptr, &AssetExpenseBeyondShare,
     "個人の資産の必要経費算入額は、当期の償却額（普通・特別・割増）に事業専用割合を掛けた額以下で"
     "す（端数の 1 円を除く）。割合が 0 なら 0 です。",
     "必要経費算入額を償却額に事業専用割合を掛けた額にするか、事業専用割合を直してください。"},
    {"asset_kinds", "method",
     "a kind's method is 1 or 3 (declining balance), 2 (straight line) or 4 (lump sum)",
     "the asset-kind master, read once", "t.method NOT IN (1, 2, 3, 4)",
     "'its method is ' || quote(t.method)", nullptr, nullptr,
     "資産種類の償却方法は 1・3（定率法）、2（定額法）、4（一括償却）のいずれかです。"},
    {"asset_breakdowns", "asset_no, acquisition_date",
     "a breakdown belongs to a lump-sum asset (method 4) of the register, and its acquisition "
     "date is 0 or a calendar date",
     "the register's walk, once, and the breakdowns of a lump-sum asset",
     "NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no AND f.method = 4) OR NOT (t.acquisition_date = 0 OR "
     "link_is_date(t.acquisition_date))",
     "CASE WHEN NOT EXISTS (SELECT 1 FROM fixed_assets f WHERE f.data_no = ?1 AND f.asset_no = "
     "t.asset_no AND f.method = 4) THEN 'its asset_no is no lump-sum asset of the register' ELSE "
     "'its acquisition_date ' || quote(t.acquisition_date) || ' is no calendar date' END",
     nullptr, nullptr, "内訳は一括償却（償却方法 4）の資産のもので、取得日は 0 か暦の日付です。"},
    {"asset_breakdowns", "acquisition_cost",
     "the breakdowns of a lump-sum asset each cost 0 or more and add up to at most the "
     "asset's acquisition cost",
     "the register's walk, once, and the breakdowns of a lump-sum asset", nullptr, nullptr,
     "SELECT 'data_no ' || b.data_no || ', asset_no ' || b.asset_no, 'its breakdowns'' "
     "acquisition_cost add up to ' || link_yen(sum(b.acquisition_cost)) || ' (the least ' || "
     "link_yen(min(b.acquisition_cost)) || '), the asset''s acquisition_cost ' || "
     "link_yen(f.acquisition_cost) "
     "FROM asset_breakdowns b JOIN fixed_assets f ON f.data_no = b.data_no AND f.asset_no = "
     "b.asset_no WHERE b.data_no = ?1 GROUP BY b.asset_no HAVING sum(b.acquisition_cost) > "
     "f.acquisition_cost OR min(b.acquisition_cost) < 0 ORDER BY b.asset_no",
     nullptr, "一括償却資産の内訳の取得価額は 0 以上で、合計は資産の取得価額以下です。"},
    {"asset_breakdowns", "acquisition_date",
     "a breakdown is acquired on or before the last day of the data set's year "
     "(`data_sets.period_end`)",
     "the register's walk, once, and the breakdowns of a lump-sum asset",
     "link_is_date(t.acquisition_date) AND t.acquisition_date > " SET_VALUE("period_end"),
     "'its acquisition_date ' || t.acquisition_date || ' lies after the data set''s "
     "period_end ' || " SET_VALUE("period_end"),
     nullptr, nullptr, "内訳の取得日は会計期間の期末日以前です。"},
    // The records saved with a data set.
    {"saved_statements", "kind, content",
     "saved statements whose general settings (kind 0) say notes exist (`Note=` above 0) "
     "hold the notes settings (kind 100) and the notes text (kind 1000) beside them",
     "the statements' saved texts, read once",
     "t.kind = 0 AND " SAVED_NOTES " > 0 AND (NOT EXISTS (SELECT 1 FROM saved_statements s WHERE "
     "s.data_no = ?1 AND s.kind = 100) OR NOT EXISTS (SELECT 1 FROM saved_statements s WHERE "
     "s.data_no = ?1 AND s.kind = 1000))",
     "'its content says Note=' || " SAVED_NOTES
     " || ', but the data set holds no ' || CASE WHEN NOT "
     "EXISTS (SELECT 1 FROM saved_statements s WHERE s.data_no = ?1 AND s.kind = 100) THEN "
     "'notes settings (kind 100)' ELSE 'notes text (kind 1000)' END",
     nullptr, nullptr,
     "決算書の保存設定が注記ありとするときは、注記の設定（kind 100）と注記の本文（kind "
     "1000）も保存されています。"},
    {"individual_saved_returns", "part",
     "a saved return is an individual's (the data set's form 3 or 4), and holds a "
     "real-estate part (1) only for a business kind with real-estate income (2, 3, 5, 6) and "
     "an agriculture part (2) only for one with agriculture income (4, 5, 6)",
     "the saved parts of the return, read once", nullptr,
     "'its part is ' || t.part || ', in books of form ' || " SET_VALUE(
         "form") " || ', "
                 "business_kind ' || " SET_VALUE("business_kind"),
     nullptr, &SavedPartOfNoIncome,
     "保存した申告書は個人の帳簿のもので、不動産の部（1）は不動産所得のある事業の種類（2・3・5・6）"
     "、農業の部（2）は農業所得のある種類（4・5・6）にだけあります。"},
    {"individual_saved_returns", "part, record, bytes",
     "the real-estate income the saved general part holds (record 0, bytes 534 to 541) is 0 in "
     "books without real-estate income (business_kind 1 or 4): the blue-form deduction would "
     "go to it first",
     "the saved parts of the return, read once",
     "t.part = 0 AND t.record = 0 AND " SET_VALUE(
         "business_kind") " IN (1, 4) AND "
                          "typeof(t.bytes) = 'blob' AND length(t.bytes) >= 542 AND substr(t.bytes, "
                          "535, 8) <> "
                          "zeroblob(8)",
     "'its bytes 534 to 541 hold x''' || hex(substr(t.bytes, 535, 8)) || ''', in books of "
     "business_kind ' || " SET_VALUE("business_kind"),
     nullptr, nullptr,
     "不動産所得のない帳簿（事業の種類 1・4）では、保存した申告書の一般の部（記録 "
     "0）の不動産所得（534～541 "
     "バイト）は 0 です（青色申告特別控除は不動産所得から先に引かれます）。",
     "申告書を保存し直して不動産所得を 0 にするか、事業の種類を不動産所得のあるもの（3・6）にしてく"
     "ださい。"},
    // The individual's statements.
    {"individual_statement_lines", "form, statement, part",
     "a statement line is of the blue form (3: statement 0 business, 1 real estate, 2 "
     "agriculture; part 0 profit and loss, 1 assets, 2 liabilities and capital, 3 manufacturing "
     "cost) or the white form (4: statement 0 or 1, part 0)",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its form is ' || quote(t.form) || ', statement ' || quote(t.statement) || ', part ' || "
     "quote(t.part)",
     nullptr, &LinePlaceUnknown,
     "決算書の行は、青色（様式 3：決算書 0 事業、1 不動産、2 農業、区分 0 損益、1 資産、2 "
     "負債・資本、3 製造原価）か白色（様式 4：決算書 0 か 1、区分 0）のものです。"},
    {"individual_statement_lines", "item_code",
     "a line's item code is 0 (a total) or one of its part's items: 101 to 144 (profit and "
     "loss), 201 to 224 (assets), 225 to 247 (liabilities and capital), 301 to 325 "
     "(manufacturing cost), 1 to 37 (the white form)",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr, "'its item_code is ' || quote(t.item_code)",
     nullptr, &LineItemUnknown,
     "行の項目コードは 0（合計）か、区分の項目（損益 101～144、資産 201～224、負債・資本 "
     "225～247、製造原価 301～325、白色 1～37）です。"},
    {"individual_statement_lines", "form, statement",
     "a statement line is of its data set's form (`data_sets`.form 3 or 4) and of an income its "
     "business kind holds: statement 0 business (business_kind 1, 3, 4 or 6), 1 real estate (2, "
     "3, 5 or 6), 2 agriculture (4, 5 or 6)",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its form is ' || quote(t.form) || ', statement ' || quote(t.statement) || '; its data "
     "set''s form ' || quote((SELECT d.form FROM data_sets d WHERE d.data_no = t.data_no)) || ', "
     "business_kind ' || quote((SELECT d.business_kind FROM data_sets d WHERE d.data_no = "
     "t.data_no))",
     nullptr, &LineOfAnotherForm,
     "決算書の行は帳簿の様式（3 か 4）のもので、事業の種類にある所得のもの（決算書 0 事業、1 "
     "不動産、2 農業）です。"},
    {"individual_statement_lines", "statement, part, line_no, item_code",
     "a profit-and-loss or manufacturing-cost line's item code other than 0 is an item its own "
     "statement has (docs/books.md, \"Item codes of the statements\"), and line 1 of the blue "
     "real-estate profit and loss, its rent, is item 101: the return takes a line by its item, "
     "and leaves out one its statement has not",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its item_code is ' || quote(t.item_code) || ' in statement ' || t.statement || ', part "
     "' || t.part || ' of form ' || t.form",
     nullptr, &LineItemOfNoStatementItem,
     "損益・製造原価の行の項目コード（0 以外）は、その決算書にある項目です"
     "（決算書の項目の一覧にあるもの）。青色の不動産の損益の 1 行目（賃貸料）は 101 "
     "です。申告書は項目で"
     "行を取り、決算書にない項目の行は落ちます。",
     "行の項目コードを、その決算書の項目か 0（合計）に直してください。"},
    {"individual_statement_lines", "name, item_code",
     "a profit-and-loss or manufacturing-cost line named as an item of its own statement (its "
     "name that item's caption in docs/books.md, \"Item codes of the statements\") and holding an "
     "amount has an item code other than 0: 0 is a total's, and the return takes a line by its "
     "item and leaves out one at 0",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its name is ' || quote(t.name) || ', the caption of item ' || link_item_of_caption(t.form, "
     "t.statement, t.part, t.name) || ' of its statement, and its item_code is 0'",
     nullptr, &LineNamedItemAtZero,
     "決算書の項目の名前（決算書の項目の一覧にある名前）をもち金額のある損益・"
     "製造原価の行の項目コードは、0 以外です（0 は合計の行のもので、申告書は項目で行を取り、0 の"
     "行は落ちます）。",
     "行の項目コードを、その名前の項目のコードに直してください。"},
    {"individual_statement_lines", "line_no, item_code",
     "the line of the income before the blue-form deduction (line 43 of the business profit and "
     "loss, 21 of the real-estate one, 46 of the agricultural one) has item code 0: the return "
     "takes it as the income, and with an item code as that item too",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its item_code is ' || quote(t.item_code) || ' on the income line'", nullptr,
     &LineIncomeCoded,
     "青色申告特別控除前の所得の行（事業の損益の 43 行、不動産の 21 行、農業の 46 "
     "行）の項目コードは "
     "0 です（申告書はその行を所得として取り、項目コードがあるとその項目としても取ります）。"},
    {"individual_statement_lines", "statement, part",
     "a manufacturing-cost line (part 3) belongs to the blue business statement (statement 0): "
     "the real-estate and agricultural statements have no manufacturing cost",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr,
     "'its part is 3 in statement ' || t.statement", nullptr, &ManufacturingOutsideBusiness,
     "製造原価の行（区分 3）は、青色の事業の決算書（決算書 0）のものです（不動産・農業の決算書に製"
     "造原価はありません）。",
     "行を決算書 0 に移すか、削除してください。"},
    {"individual_statement_lines", "form, statement, part, item_code",
     "no two lines of one statement part have one item code (0, a total, aside): the return "
     "takes the first line of a code; line 1 of the blue business and agricultural profit and "
     "loss is the sales (101) whatever it holds",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', form ' || form || ', statement ' || statement || ', "
     "part ' || part || ', line_no ' || line_no, 'its item_code ' || code || ' is line ' || "
     "first || '''s too' FROM (SELECT data_no, form, statement, part, line_no, code, "
     "min(line_no) OVER (PARTITION BY form, statement, part, code) AS first FROM (SELECT "
     "data_no, form, statement, part, line_no, CASE WHEN form = 3 AND statement IN (0, 2) AND "
     "part = 0 AND line_no = 1 THEN 101 ELSE item_code END AS code FROM "
     "individual_statement_lines WHERE data_no = ?1)) WHERE code <> 0 AND line_no <> first "
     "ORDER BY form, statement, part, line_no",
     nullptr,
     "一つの区分で、同じ項目コード（合計の 0 "
     "を除く）の行は一つです（申告書は最初の行を取ります）。"},
    // Statements, eras and rate days.
    {"individual_statement_lines", "line_no",
     "the profit-and-loss lines (part 0) of a statement are numbered 1, 2, 3 ... without a gap",
     "`ClRuleAo` / `ClRuleSiro`, where the walk reaches the line after the gap", OWN_CHECK,
     "損益の行（区分 0）は 1、2、3…と抜けなく番号を付けます。"},
    {"individual_statement_lines", "line_no",
     "a blue-form profit and loss reaches the line of its income before the blue-form "
     "deduction: 43 lines at least (statement 0), 21 (statement 1), 46 (statement 2)",
     "`ClRuleAo` / `ClRuleSiro`, read once", nullptr, nullptr,
     "SELECT 'data_no ' || data_no || ', form 3, statement ' || statement || ', part 0, line_no "
     "' || max(line_no), 'its profit and loss ends at line ' || max(line_no) || ', before line "
     "' || CASE statement WHEN 0 THEN 43 WHEN 1 THEN 21 ELSE 46 END FROM "
     "individual_statement_lines WHERE data_no = ?1 AND form = 3 AND part = 0 AND statement IN "
     "(0, 1, 2) GROUP BY statement HAVING max(line_no) < CASE statement WHEN 0 THEN 43 WHEN 1 "
     "THEN 21 ELSE 46 END ORDER BY statement",
     nullptr,
     "青色の損益計算は、青色申告特別控除前の所得の行まで続きます（決算書 0 は 43 行、1 は 21 行、2 "
     "は 46 行以上）。"},
    {"eras", "start_date", "the table holds the eras", "the era set (`ClSetGengo`)", OWN_CHECK,
     "元号の表（eras）に元号が入っています。",
     "元号の表を帳簿に加えてください（帳簿を作るときに入ります）。"},
    {"tax_rate_days", "start_date", "the table holds the days the consumption-tax rates start on",
     "`ClSetShohizei::GetTaxRateDay`", OWN_CHECK,
     "税率の開始日の表（tax_rate_days）に、消費税率の始まる日が入っています。",
     "税率の開始日の表を帳簿に加えてください（帳簿を作るときに入ります）。"},
};

#undef MARKS_TOO_EARLY
#undef MARK_NO_INVOICE_DATED
#undef MARK_REDUCED_EARLY
#undef MARK_DATED
#undef MARK_TOO_EARLY
#undef NO_INVOICE_OFF
#undef RATE_TOO_EARLY
#undef RATE_DAY
#undef UNSUMMED_RATE
#undef TAX_BEYOND
#undef TAX_FREE
#undef OWN_CHECK
#undef MANUFACTURING_USED
#undef TAX_UNCOLLECTED
#undef CLASS_PLACES_NOWHERE_OR_TWICE
#undef OUTSIDE_BITS
#undef STATEMENT_BITS
#undef ACCOUNT_USED
#undef USED_LAST
#undef OPENING_CLASS
#undef NO_DEPARTMENT
#undef UNCODED_FOUND
#undef UNCODED
#undef TAX_CLASS_KEPT
#undef SAVED_NOTES

// Every rule has its words for the box of a refused run.
constexpr bool EveryRuleHasItsWords() {
    // Runs at compile time through the static_assert below, so an entry added with null or empty
    // Japanese words fails the build.
    for (const BookRule& rule : kRules) {
        if (rule.ja == nullptr || rule.ja[0] == '\0') return false;
    }
    return true;
}
static_assert(EveryRuleHasItsWords());

}  // namespace

// Words for any value that does not fit its integer column, tied to no rule of the table.
// kValueFitsFix starts mid-sentence, to follow a column's term.
const char* const kValueFitsWords =
    "整数の列には、その列に収まる整数を入れます。文字や小数、桁のあふれる数は読めません（金額は "
    "1 円を 10000 とする整数です）。";
const char* const kValueFitsFix = "には、その列に収まる整数を入れてください。";

namespace {

// The accounting terms of the columns the rules and the reads name, as the product's screens
// call them; a column of no table stands for every table that has it.
struct ColumnTerm {
    // Null means every table; TermOf and KindOf prefer an entry naming the exact table over a null
    // one.
    const char* table;
    const char* column;
    const char* term;
    // How the column's values are shown; Plain unless it is a date, an amount in yen or a class.
    ValueKind kind = ValueKind::Plain;
};
// The journal_lines entry for tax_inclusive gives the data set's flag a term when a journal rule
// names it. code has different terms in accounts and departments, so AnyTermOf gives none for it.
constexpr ColumnTerm kTerms[] = {
    {nullptr, "data_no", "会計データ番号"},
    {nullptr, "txn_no", "伝票番号"},
    {nullptr, "line_no", "行番号"},
    {nullptr, "entry_date", "伝票日付", ValueKind::Date},
    {nullptr, "month_pos", "月区分"},
    {nullptr, "compound_code", "複合区分"},
    {nullptr, "debit_code", "借方勘定科目"},
    {nullptr, "credit_code", "貸方勘定科目"},
    {nullptr, "debit_amount", "借方金額", ValueKind::Yen},
    {nullptr, "credit_amount", "貸方金額", ValueKind::Yen},
    {nullptr, "debit_tax", "借方消費税額", ValueKind::Yen},
    {nullptr, "credit_tax", "貸方消費税額", ValueKind::Yen},
    {nullptr, "debit_tax_class", "借方税区分"},
    {nullptr, "credit_tax_class", "貸方税区分"},
    {nullptr, "debit_tax_rate", "借方税率"},
    {nullptr, "credit_tax_rate", "貸方税率"},
    {nullptr, "debit_business_type", "借方事業区分"},
    {nullptr, "credit_business_type", "貸方事業区分"},
    {nullptr, "debit_dept", "借方部門"},
    {nullptr, "credit_dept", "貸方部門"},
    {nullptr, "debit_reduced", "借方軽減税率"},
    {nullptr, "credit_reduced", "貸方軽減税率"},
    {nullptr, "debit_no_invoice", "借方インボイスなし"},
    {nullptr, "credit_no_invoice", "貸方インボイスなし"},
    {"opening_balances", "code", "勘定科目"},
    {"opening_balances", "dept_code", "部門"},
    {"opening_balances", "debit_amount", "期首借方残高", ValueKind::Yen},
    {"opening_balances", "credit_amount", "期首貸方残高", ValueKind::Yen},
    {"accounts", "code", "勘定科目"},
    {"accounts", "class_code", "分類", ValueKind::Class},
    {"accounts", "kind", "科目の種別"},
    {"accounts", "side", "貸借区分"},
    {"accounts", "hidden", "非表示"},
    {"data_sets", "form", "帳簿の種類"},
    {"data_sets", "business_kind", "事業の種類"},
    {"data_sets", "taxation_type", "課税方式"},
    {"data_sets", "main_business_type", "主たる事業区分"},
    {"data_sets", "closing_day", "締め日"},
    {"data_sets", "interim_closing", "中間決算"},
    {"data_sets", "manufacturing_cost", "製造原価"},
    {"data_sets", "companies_act", "会社法"},
    {"data_sets", "tax_inclusive", "税込経理"},
    {"journal_lines", "tax_inclusive", "税込経理（会計データ）"},
    {"data_sets", "intro_month", "導入月"},
    {"data_sets", "period_start", "期首日", ValueKind::Date},
    {"data_sets", "period_end", "期末日", ValueKind::Date},
    {"data_sets", "tax_paid_code", "仮払消費税の科目"},
    {"data_sets", "tax_received_code", "仮受消費税の科目"},
    {"departments", "code", "部門"},
    {"departments", "parent_code", "上位部門"},
    {"departments", "kind", "部門の種類"},
    {nullptr, "asset_no", "資産番号"},
    {"fixed_assets", "kind_code", "資産の種類"},
    {"asset_kinds", "kind_code", "資産の種類"},
    {nullptr, "method", "償却方法"},
    {nullptr, "useful_life", "耐用年数"},
    {nullptr, "uniform", "均等償却"},
    {nullptr, "acquisition_date", "取得日", ValueKind::Date},
    {nullptr, "service_date", "事業供用日", ValueKind::Date},
    {nullptr, "retirement_date", "除却日", ValueKind::Date},
    {nullptr, "retirement_kind", "除却区分"},
    {nullptr, "income_category", "所得区分"},
    {nullptr, "business_ratio", "事業専用割合"},
    {nullptr, "sga_share", "販管費の割合"},
    {nullptr, "months", "償却月数"},
    {nullptr, "months_divisor", "月数の分母"},
    {nullptr, "limit_entered", "償却限度額の入力区分"},
    {nullptr, "months_input", "月数の入力区分"},
    {nullptr, "acquisition_cost", "取得価額", ValueKind::Yen},
    {nullptr, "compression_amount", "圧縮額", ValueKind::Yen},
    {nullptr, "opening_book_value", "期首帳簿価額", ValueKind::Yen},
    {nullptr, "closing_book_value", "期末帳簿価額", ValueKind::Yen},
    {nullptr, "accumulated_depreciation", "償却累計額", ValueKind::Yen},
    {nullptr, "year_depreciation", "当期償却額", ValueKind::Yen},
    {nullptr, "year_special", "特別償却額", ValueKind::Yen},
    {nullptr, "year_increased", "割増償却額", ValueKind::Yen},
    {nullptr, "year_expense", "必要経費算入額", ValueKind::Yen},
    // A rate of the journal or of `tax_rate_days` is a tax rate: the term is the register's only.
    {"fixed_assets", "rate", "償却率"},
    {nullptr, "base_amount", "償却の基礎になる金額", ValueKind::Yen},
    {nullptr, "revised_cost", "改定取得価額", ValueKind::Yen},
    {nullptr, "inherited_book_value", "引継帳簿価額", ValueKind::Yen},
    {"asset_breakdowns", "seq", "内訳番号"},
    {"saved_statements", "kind", "保存の種類"},
    {"saved_statements", "content", "保存の内容"},
    {"individual_saved_returns", "part", "申告書の部"},
    {"individual_saved_returns", "record", "申告書の記録"},
    {"individual_saved_returns", "bytes", "申告書の内容"},
    {"individual_statement_lines", "form", "様式"},
    {"individual_statement_lines", "statement", "決算書"},
    {"individual_statement_lines", "part", "区分"},
    {"individual_statement_lines", "item_code", "項目コード"},
    {"individual_statement_lines", "opening", "期首の金額", ValueKind::Yen},
    {"individual_statement_lines", "amount", "金額", ValueKind::Yen},
    {"eras", "start_date", "元号の開始日", ValueKind::Date},
    {"tax_rate_days", "start_date", "税率の開始日", ValueKind::Date},
};

// More lines than these tell a user nothing the first ones did not: the rest are counted.
constexpr long kLinesShown = 20;

// Guards the three run-wide tables below. Each lock here is held briefly and released before any
// query or StateReason call.
std::mutex g_mutex;
// Rows stated to standard error in this run, across every rule and data set; once it reaches
// kLinesShown, further rows are only counted.
long g_linesStated = 0;
// The rules a data set was held to in this run, and kept.
std::set<std::pair<long, const BookRule*>> g_held;
// The rules a data set was found to break in this run, and by how many rows: a reader that asks
// again is answered without stating the rows again, so each row is named and counted once.
std::map<std::pair<long, const BookRule*>, long> g_broken;

// link_return_sums_class(CLASS) and its kin: what the rules of a side know of its tax class.
template <bool (*Test)(std::int64_t)>
void ClassTest(sqlite3_context* context, int, sqlite3_value** args) {
    // A non-integer class answers 0, so a text or NULL class is neither summed nor taxable.
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    Test(sqlite3_value_int64(args[0])));
}

// link_mark_day(KIND): the day the marks of a kind began (0 the reduced rate, 1 no invoice).
void MarkDay(sqlite3_context* context, int, sqlite3_value** args) {
    // No type check here: sqlite3_value_int64 turns a NULL or text argument into an integer by
    // SQLite's own conversion, NULL becoming 0.
    sqlite3_result_int64(context, MarkFirstDay(static_cast<int>(sqlite3_value_int64(args[0]))));
}

// link_compound_agrees(CODE, DEBIT LINES, CREDIT LINES).
void CompoundAgreesFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // A non-integer compound code never agrees; the two line counts are the sums of comparisons
    // over the entry's lines.
    sqlite3_result_int(
        context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                     CompoundAgrees(sqlite3_value_int64(args[0]), sqlite3_value_int64(args[1]),
                                    sqlite3_value_int64(args[2])));
}

// link_yen(AMOUNT): an amount of ten-thousandths as the reasons give it, in yen.
void YenFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // A non-integer is handed back as it stands, so a text or real amount shows its stored form in
    // the reason.
    if (sqlite3_value_type(args[0]) != SQLITE_INTEGER) {
        sqlite3_result_value(context, args[0]);
        return;
    }
    const std::string yen = YenText(sqlite3_value_int64(args[0]));
    // SQLITE_TRANSIENT makes SQLite copy the text before the local string is destroyed.
    sqlite3_result_text(context, yen.c_str(), static_cast<int>(yen.size()), SQLITE_TRANSIENT);
}

// link_item_of_caption(FORM, STATEMENT, PART, NAME): the item of the line's statement whose
// caption NAME is, or 0.
void ItemOfCaptionFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // A non-integer form, statement or part answers 0, no item.
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(args[i]) != SQLITE_INTEGER) return sqlite3_result_int(context, 0);
    }
    const auto table = ItemTableOfLine(sqlite3_value_int64(args[0]), sqlite3_value_int64(args[1]),
                                       sqlite3_value_int64(args[2]));
    // The text is fetched before its byte count, the order SQLite documents for getting the length
    // of that text.
    const unsigned char* name = sqlite3_value_text(args[3]);
    if (!table || name == nullptr) return sqlite3_result_int(context, 0);
    sqlite3_result_int(
        context,
        ItemOfCaption(*table,
                      std::string_view(reinterpret_cast<const char*>(name),
                                       static_cast<std::size_t>(sqlite3_value_bytes(args[3])))));
}

// link_date(DATE): a date of the books as a user reads it, 2024/04/01.
void DateFunction(sqlite3_context* context, int, sqlite3_value** args) {
    const std::string date = DateText(sqlite3_value_int64(args[0]));
    sqlite3_result_text(context, date.c_str(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
}

// link_is_date: 1 only for an integer IsCalendarDate accepts, so a text that spells a date counts
// as none.
void IsDate(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_result_int(context, sqlite3_value_type(args[0]) == SQLITE_INTEGER &&
                                    IsCalendarDate(sqlite3_value_int64(args[0])));
}

}  // namespace

// A table whose rules over one row are tested in C++: the values its tests take, as the rules'
// statements read them from the table as `t`, and how many there are.
struct RowTest {
    // Compared against a rule's table by RowTestOf.
    std::string_view table;
    // SQL expressions over t, comma-separated, in the order of the table's index enum. They follow
    // the rule's index in link_row_breaks(...) and, where readAsColumns holds, the reader's own
    // columns.
    const char* values;
    // Must equal the number of expressions in values: link_row_breaks rejects a call whose
    // argument count differs, and the readers read this many columns.
    int count;
    // Whether its reader reads the values as columns of its own statement; the register's reader
    // hands them over itself (AssetRulesRead).
    bool readAsColumns;
};

namespace {

// Only data_sets and the statement lines are read as columns; the register's values come from
// AssetRulesRead, and the saved returns' values are the part with the data set's form and business
// kind.
constexpr RowTest kRowTests[] = {
    {"data_sets", DATA_SET_VALUES, ds::kCount, true},
    {"fixed_assets", ASSET_VALUES, fa::kCount, false},
    {"individual_statement_lines", LINE_VALUES, sl::kCount, true},
    {"individual_saved_returns", "t.part, " SET_VALUE("form") ", " SET_VALUE("business_kind"),
     sr::kCount, false},
};
#undef LINE_VALUES
#undef NAMED_ITEM_AT_ZERO
#undef ASSET_VALUES
#undef DATA_SET_VALUES
#undef TAX_ACCOUNT_CLASS
#undef SET_VALUE
// The buffers in RowBreaksFunction and RowTestRead::Take have this size; the static_assert below
// makes a row test with more values fail the build.
constexpr int kMostValues = fa::kCount;
static_assert([] {
    for (const RowTest& test : kRowTests) {
        if (test.count > kMostValues) return false;
    }
    return true;
}());

// Null for a table without C++ tests. BreaksCondition uses the result without checking it, relying
// on EveryTestHasItsValues having found a row test for every tested rule's table.
const RowTest* RowTestOf(std::string_view table) {
    for (const RowTest& test : kRowTests) {
        if (test.table == table) return &test;
    }
    return nullptr;
}

// A rule tested in C++ whose table has no values to test it on is a fault of this table.
constexpr bool EveryTestHasItsValues() {
    // For each C++-tested rule, the table must have a row test. The rule must have no breaks
    // condition or rows statement of its own, and must have the found text that the generated
    // statement selects.
    for (const BookRule& rule : kRules) {
        if (rule.test == nullptr) continue;
        bool found = false;
        for (const RowTest& test : kRowTests) found = found || test.table == rule.table;
        if (!found || rule.breaks != nullptr || rule.rows != nullptr || rule.found == nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(EveryTestHasItsValues());

// A value as the tests take it: one other than an integer is none the product stores, and breaks
// every range.
std::int64_t TestedValue(sqlite3_value* value) {
    // Example: a real 1.5 or a text '12' becomes INT64_MIN, which the Within ranges reject, so a
    // mistyped column breaks its rule's range.
    return sqlite3_value_type(value) == SQLITE_INTEGER ? sqlite3_value_int64(value)
                                                       : std::numeric_limits<std::int64_t>::min();
}

// link_row_breaks(RULE, the table's values...): whether the row breaks the rule, by its place in
// the table of rules.
void RowBreaksFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
    const std::int64_t at = sqlite3_value_int64(args[0]);
    // The index must be an integer within kRules; anything else yields no rule.
    const BookRule* rule = sqlite3_value_type(args[0]) == SQLITE_INTEGER && at >= 0 &&
                                   at < static_cast<std::int64_t>(std::size(kRules))
                               ? &kRules[at]
                               : nullptr;
    const RowTest* test =
        rule != nullptr && rule->test != nullptr ? RowTestOf(rule->table) : nullptr;
    // Also rejects a rule with no C++ test and a call whose value count differs from the table's,
    // so the statement fails instead of reading past args.
    if (test == nullptr || argc != 1 + test->count) {
        sqlite3_result_error(context, "link_row_breaks: no such rule or values", -1);
        return;
    }
    std::int64_t values[kMostValues];
    // Never more than kMostValues values, which the static_assert on kRowTests ensures.
    for (int i = 0; i < test->count; ++i) values[i] = TestedValue(args[1 + i]);
    sqlite3_result_int(context, rule->test(values));
}

// The condition under which a row `t` of the data set bound as ?1 breaks a rule over one row.
std::string BreaksCondition(const BookRule& rule) {
    // Example: an entry at index 21 gives link_row_breaks(21, t.form, t.business_kind, ...). The
    // index comes from the rule's address, so rule must be an element of kRules.
    if (rule.test == nullptr) return rule.breaks;
    return "link_row_breaks(" + std::to_string(&rule - kRules) + ", " +
           RowTestOf(rule.table)->values + ")";
}

}  // namespace

// Starts a new run: the stated-lines counter and both caches are cleared, so every rule is asked
// again and its rows are named again.
void ForgetRuleChecks() {
    ForgetFirstBrokenRule();
    std::lock_guard lock(g_mutex);
    g_linesStated = 0;
    g_held.clear();
    g_broken.clear();
}

std::span<const BookRule> BookRules() {
    return kRules;
}

// For rules a reader checks itself (not Stated). Several such entries can share table and columns,
// as the two journal_lines rules on month_pos do, so the start of the words picks one. No match
// aborts the program at the first call.
const BookRule& OwnRuleOf(std::string_view table, std::string_view columns,
                          std::string_view wordsStart) {
    for (const BookRule& rule : kRules) {
        if (rule.table == table && rule.columns == columns && !rule.Stated() &&
            std::string_view(rule.words).starts_with(wordsStart)) {
            return rule;
        }
    }
    std::abort();
}

// Example: ("accounts", "code") returns the accounts entry's term at once; ("journal_lines",
// "acquisition_date") falls back to the table-less entry; an unknown column gives null.
const char* TermOf(std::string_view table, std::string_view column) {
    const char* any = nullptr;
    for (const ColumnTerm& term : kTerms) {
        if (term.column != column) continue;
        if (term.table != nullptr && term.table == table) return term.term;
        if (term.table == nullptr) any = term.term;
    }
    return any;
}

// For a column named without its table: the term when every entry of the column gives the same
// one, else null. kind_code's two entries agree, so it has a term; code's differ, so it has none.
const char* AnyTermOf(std::string_view column) {
    const char* found = nullptr;
    for (const ColumnTerm& term : kTerms) {
        if (term.column != column) continue;
        if (found != nullptr && std::string_view(found) != term.term) return nullptr;
        found = term.term;
    }
    return found;
}

// The same look-up as TermOf for the display kind; an unknown column is Plain.
ValueKind KindOf(std::string_view table, std::string_view column) {
    ValueKind any = ValueKind::Plain;
    for (const ColumnTerm& term : kTerms) {
        if (term.column != column) continue;
        if (term.table != nullptr && term.table == table) return term.kind;
        if (term.table == nullptr) any = term.kind;
    }
    return any;
}

std::string YenText(std::int64_t amount) {
    return YenFigure(amount) + " yen";
}

// Amounts are stored in ten-thousandths of a yen. Example: -12345678 gives -1,234.5678; 1230500
// gives 123.05, with trailing zeros of the fraction dropped; 50000 gives 5.
std::string YenFigure(std::int64_t amount) {
    // The sign apart, so that the least amount has a magnitude too.
    const bool negative = amount < 0;
    // Unsigned 0 minus the value gives the magnitude even for INT64_MIN, 2^63, which negating the
    // signed value could not.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string digits = std::to_string(magnitude / 10000);
    // Commas every three digits from the right: 1234567 becomes 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    std::string text = (negative ? "-" : "") + digits;
    if (const std::uint64_t part = magnitude % 10000; part != 0) {
        // Adding 10000 before dropping the first digit pads the fraction with leading zeros: a
        // part of 5 gives 0005.
        std::string fraction = std::to_string(10000 + part).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

// The first stated entry with this table and columns, found by an exact string match. The program
// aborts when there is none.
const BookRule& RuleOf(std::string_view table, std::string_view columns) {
    for (const BookRule& rule : kRules) {
        if (rule.table == table && rule.columns == columns && rule.Stated()) return rule;
    }
    std::abort();
}

namespace {

// Aborts for a table without a key entry, so a new table needs an entry in kKeys before a rule on
// it can run.
const TableKey& KeyOf(std::string_view table) {
    for (const TableKey& key : kKeys) {
        if (key.table == table) return key;
    }
    std::abort();
}

// The functions the rules' statements call, on the connection they run on.
bool RegisterRuleFunctions(sqlite3* db) {
    // Registered before each generated statement runs; the first failure stops the chain, and
    // callers treat false as a look-up that cannot run.
    return RegisterFunction(db, "link_is_date", 1, &IsDate) &&
           RegisterFunction(db, "link_row_breaks", -1, &RowBreaksFunction) &&
           RegisterFunction(db, "link_yen", 1, &YenFunction) &&
           RegisterFunction(db, "link_date", 1, &DateFunction) &&
           RegisterFunction(db, "link_item_of_caption", 4, &ItemOfCaptionFunction) &&
           RegisterFunction(db, "link_return_sums_class", 1, &ClassTest<&ReturnSumsClass>) &&
           RegisterFunction(db, "link_taxable_purchase", 1, &ClassTest<&TaxablePurchaseClass>) &&
           RegisterFunction(db, "link_mark_day", 1, &MarkDay) &&
           RegisterFunction(db, "link_compound_agrees", 3, &CompoundAgreesFunction);
}

// Whether the data set was held to `rule` in this run already, and kept it.
bool Held(long dataNo, const BookRule& rule) {
    // Rules found broken are never entered in g_held, so such a rule is asked again on the next
    // call; the g_broken cache answers it.
    std::lock_guard lock(g_mutex);
    return g_held.count({dataNo, &rule}) != 0;
}

// Books made before a column or table was part of the schema hold its default: a statement
// that names what they lack does not apply to them.
bool Lacks(sqlite3* db) {
    // Reads the connection's last error, so it must be called right after the failed prepare,
    // before anything else uses db.
    const std::string_view why = sqlite3_errmsg(db);
    return why.starts_with("no such column") || why.starts_with("no such table");
}

}  // namespace

// Returns the number of rows breaking the rule: 0 when it is kept, when it is a rule a reader
// checks itself, or when the books lack what its statement names, and -1 when it cannot be asked.
// Once a whole run of the statement has counted broken rows for this data set, later calls return
// that count and state nothing.
long StateRuleBreaks(sqlite3* db, long dataNo, const BookRule& rule) {
    if (!rule.Stated()) return 0;
    {
        std::lock_guard lock(g_mutex);
        const auto stated = g_broken.find({dataNo, &rule});
        if (stated != g_broken.end()) return stated->second;
    }
    // A look-up that cannot run says so: the books are then not known to keep the rule.
    const auto cannot = [&] {
        // The error text is taken from db at once, so it describes the failure just met.
        StateReason(std::string(rule.table) + " of data_no " + std::to_string(dataNo) +
                    " cannot be held to the rule on " + rule.columns + ": " + sqlite3_errmsg(db));
        return -1;
    };
    if (!RegisterRuleFunctions(db)) return cannot();
    std::string sql;
    // A rows statement returns the key and the found texts itself. Otherwise the statement is
    // assembled, e.g. SELECT 'data_no ' || t.data_no, found, NULL FROM data_sets AS t WHERE
    // t.data_no = ?1 AND (condition) ORDER BY t.data_no.
    if (rule.rows != nullptr) {
        sql = rule.rows;
    } else {
        const TableKey& key = KeyOf(rule.table);
        sql = std::string("SELECT ") + key.key + ", " + rule.found + ", " +
              (rule.foundJa != nullptr ? rule.foundJa : "NULL") + " FROM " + rule.table +
              " AS t WHERE t.data_no = ?1 AND (" + BreaksCondition(rule) + ") ORDER BY " +
              key.order;
    }
    Stmt q(db, sql.c_str());
    // A statement naming a column or table that older books lack counts as kept; any other prepare
    // failure is stated.
    if (!q.Ok()) return Lacks(db) ? 0 : cannot();
    q.Bind(1, dataNo);
    // Made before the first step, so every row found is counted and stated through it.
    BrokenRows rows(db, rule, dataNo);
    int rc;
    // The words in the accountant's are the table's own (CP932) with values of ours around them.
    while ((rc = q.Step()) == SQLITE_ROW) rows.Add(q.Text(0), q.Text(1), q.Text(2));
    // Told whether the statement ran to its end, so a run that stopped part way is not cached.
    rows.Finish(rc == SQLITE_DONE);
    // A value the statement met that does not fit its column has said why already.
    if (rc != SQLITE_DONE) return q.Mismatch() ? -1 : cannot();
    return rows.Count();
}

// m_again is set when this rule's broken rows were already recorded for the data set; Add and
// Finish then do nothing, so rows are not named twice.
BrokenRows::BrokenRows(sqlite3* db, const BookRule& rule, long dataNo)
    : m_db(db), m_rule(rule), m_dataNo(dataNo) {
    std::lock_guard lock(g_mutex);
    m_again = g_broken.count({dataNo, &rule}) != 0;
}

void BrokenRows::Add(const std::string& row, const std::string& found, const std::string& foundJa) {
    if (m_again) return;
    // Counts every row, shown or not, for the total Finish caches.
    ++m_found;
    bool stated = true;
    {
        std::lock_guard lock(g_mutex);
        // The shared counter caps lines to standard error for the whole run, not per rule.
        if (g_linesStated >= kLinesShown) {
            ++m_unshown;
            stated = false;
        } else {
            ++g_linesStated;
        }
    }
    // The rules a reader holds on its own say what is wrong in their own words.
    const std::string reason = BrokenReason(
        m_rule.table, row, m_rule.Stated() ? std::string(m_rule.words) + "; " + found : found);
    // Standard error stops at the first rows; the list names every one.
    if (stated) StateReason(reason);
    // Every row goes to the list with its Japanese words, whether or not it reached standard
    // error.
    NoteBrokenRow(reason, RowWords(m_db, &m_rule, m_rule.table, m_rule.columns, row, foundJa),
                  true);
}

// Runs once. Example: with no rows stated before, 25 broken rows leave 20 stated and one closing
// line, "and 5 more rows ... break the same rule".
void BrokenRows::Finish(bool whole) {
    if (m_finished || m_again) return;
    m_finished = true;
    if (m_unshown > 0) {
        const std::string reason =
            "and " + std::to_string(m_unshown) + " more row" + (m_unshown == 1 ? "" : "s") +
            " of " + m_rule.table + " of data_no " + std::to_string(m_dataNo) +
            (m_unshown == 1 ? " breaks" : " break") + " the same rule (" + m_rule.columns + ")";
        StateReason(reason);
    }
    // A look-up that stopped part way counted only some of the rows: the rule is asked anew.
    if (m_found > 0 && whole) {
        std::lock_guard lock(g_mutex);
        // emplace leaves an existing count in place, so a second finisher cannot overwrite the
        // first.
        g_broken.emplace(std::pair{m_dataNo, &m_rule}, m_found);
    }
}

bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule) {
    // Nothing suggests the rule may be kept, so its statement is always run unless it is held
    // already.
    return RuleKept(db, dataNo, rule, [] { return false; });
}

// When mayBeKept answers true, the rule is held without running its statement, because the caller
// has seen no row break it. A rule that breaks or cannot be asked is not held, so a later call
// asks again.
bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule,
              const std::function<bool()>& mayBeKept) {
    if (Held(dataNo, rule)) return true;
    if (!mayBeKept() && StateRuleBreaks(db, dataNo, rule) != 0) return false;
    std::lock_guard lock(g_mutex);
    g_held.insert({dataNo, &rule});
    return true;
}

namespace {

// The condition under which a row `t` of the data set bound as ?1 breaks a rule over single rows
// of `table` not held yet ("" when none is left), its functions made ready on `db`.
std::string RowRulesCondition(sqlite3* db, long dataNo, std::string_view table) {
    // "1" when the functions cannot be registered makes every row match, so the caller asks each
    // rule on its own, and each states why it cannot run.
    if (!RegisterRuleFunctions(db)) return "1";
    std::string any;
    for (const BookRule& rule : kRules) {
        // Skips rules of other tables, rules with a rows statement of their own, rules a reader
        // checks itself and rules already held.
        if (rule.table != table || rule.rows != nullptr || !rule.Stated() || Held(dataNo, rule)) {
            continue;
        }
        // Two rules left give (condition1) OR (condition2).
        any += std::string(any.empty() ? "(" : " OR (") + BreaksCondition(rule) + ")";
    }
    return any;
}

// Holds the data set to every rule of `table`, given whether a row met RowRulesCondition; the
// rules' statements run only where one did.
bool RowRulesRead(sqlite3* db, long dataNo, std::string_view table, bool broken) {
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != table || !rule.Stated()) continue;
        // Every rule is tried, so that a user puts right the whole table in one pass; the rules
        // over rows together are asked on their own.
        const bool asked = rule.rows == nullptr;
        // For a rule over single rows, when no row met the combined condition, mayBeKept answers
        // true and the rule is held without a statement. Rules with a rows statement, and every
        // rule once a row broke one, run their own statements.
        if (!RuleKept(db, dataNo, rule, [&] { return asked && !broken; })) kept = false;
    }
    return kept;
}

}  // namespace

// A table without a row test, or a connection without the functions, leaves the reader unread;
// Take then ignores rows and Kept asks every rule by its statement.
RowTestRead::RowTestRead(sqlite3* db, long dataNo, std::string_view table)
    : m_db(db), m_dataNo(dataNo), m_table(table), m_test(RowTestOf(table)) {
    // Held to the functions its rules' statements call, as a reader that names rows needs them.
    if (m_test == nullptr || !RegisterRuleFunctions(db)) m_unread = true;
    // Only C++-tested rules are tracked, each starting as not broken.
    for (const BookRule& rule : kRules) {
        if (rule.table == table && rule.test != nullptr) m_tested.push_back({&rule, false});
    }
}

// Example: for data_sets the reader appends , t.form, t.business_kind, ... to its own SELECT. Its
// statement must alias the table as t and, for statement lines, bind the data set as ?1, because
// the values read it.
std::string RowTestRead::Columns() const {
    return m_test != nullptr && m_test->readAsColumns ? std::string(", ") + m_test->values
                                                      : std::string();
}

// Once a rule is marked broken it stays so, and its test is not run again.
void RowTestRead::Take(const std::int64_t* values) {
    if (m_unread) return;
    for (TestedRule& tested : m_tested) {
        if (!tested.broken && tested.rule->test(values)) tested.broken = true;
    }
}

// first is the column where the Columns() values begin in the reader's statement; count values are
// read from there in order.
void RowTestRead::Take(const Stmt& s, int first) {
    if (m_unread) return;
    std::int64_t values[kMostValues];
    for (int i = 0; i < m_test->count; ++i) values[i] = TestedValue(s.Value(first + i));
    Take(values);
}

bool RowTestRead::Kept() const {
    bool kept = true;
    for (const BookRule& rule : kRules) {
        if (rule.table != m_table || !rule.Stated()) continue;
        const auto tested = std::find_if(m_tested.begin(), m_tested.end(),
                                         [&](const TestedRule& t) { return t.rule == &rule; });
        // A rule the reader could not test asks for itself; one no row read broke is kept.
        if (m_unread || tested == m_tested.end()) {
            // These rules run their statements; a break or a failure makes the table unkept.
            if (!RuleKept(m_db, m_dataNo, rule)) kept = false;
            continue;
        }
        if (!tested->broken) {
            // The reader's rows did not break it, so it is held without a query.
            RuleKept(m_db, m_dataNo, rule, [] { return true; });
            continue;
        }
        // A row read broke it: the rule's statement names the rows, and finds some.
        if (Held(m_dataNo, rule)) continue;
        kept = false;
        // A row read broke the rule, yet its statement now finds none: the books changed between
        // the read and this statement. A result of -1 was stated as a failure already.
        if (StateRuleBreaks(m_db, m_dataNo, rule) == 0) {
            StateReason(m_table + " of data_no " + std::to_string(m_dataNo) +
                        ": a row read broke the rule on " + rule.columns +
                        ", yet no row of the table breaks it now: the books changed while they "
                        "were read");
        }
    }
    return kept;
}

// Reads the four data-set values once for every asset, and the kind codes that Take's look-up
// uses.
AssetRulesRead::AssetRulesRead(sqlite3* db, long dataNo)
    : m_db(db), m_dataNo(dataNo), m_read(db, dataNo, "fixed_assets") {
    // A data set that is not there, or holds no integer, holds its assets to no year or kind.
    Stmt dataSet(db,
                 "SELECT period_end, form, business_kind, period_start FROM data_sets WHERE "
                 "data_no = ?1");
    if (dataSet.Ok()) dataSet.Bind(1, dataNo);
    // A missing data set (SQLITE_DONE) fills INT64_MIN, which no date test accepts, without
    // marking the read unread; a failing statement marks it unread.
    const int found = dataSet.Ok() ? dataSet.Step() : SQLITE_ERROR;
    // The columns are in the order kYearEnd, kForm, kBusinessKind, kYearStart in the values Take
    // builds.
    for (int i = 0; i < 4; ++i) {
        m_dataSet[i] = found == SQLITE_ROW ? TestedValue(dataSet.Value(i))
                                           : std::numeric_limits<std::int64_t>::min();
    }
    if (found != SQLITE_ROW && found != SQLITE_DONE) m_read.Unread();
    // ORDER BY kind_code keeps m_kinds sorted for the binary_search in Take.
    Stmt kinds(db, "SELECT kind_code FROM asset_kinds WHERE data_no = ?1 ORDER BY kind_code");
    // Books made before the kinds' master hold no kinds to look an asset's up in; any other
    // failure leaves each rule to say why on its own.
    if (!kinds.Ok()) {
        if (!Lacks(db)) m_read.Unread();
        m_kindsKnown = false;
        return;
    }
    kinds.Bind(1, dataNo);
    int rc;
    while ((rc = kinds.Step()) == SQLITE_ROW) {
        // Non-integer kind codes are skipped, so such a kind matches no asset.
        if (kinds.Type(0) == SQLITE_INTEGER) m_kinds.push_back(sqlite3_value_int64(kinds.Value(0)));
    }
    // A scan that stops part way leaves the kinds incomplete, so the read is marked unread and
    // every rule is asked by its statement.
    if (rc != SQLITE_DONE) m_read.Unread();
}

void AssetRulesRead::Take(const AssetRuleValues& a) {
    // Without the kinds table, every kind counts as known, matching the generated statement, which
    // counts as kept on such books.
    const bool kindKnown =
        !m_kindsKnown || std::binary_search(m_kinds.begin(), m_kinds.end(), a.kindCode);
    const std::int64_t values[] = {kindKnown,
                                   a.method,
                                   a.usefulLife,
                                   a.uniform,
                                   a.kindCode,
                                   a.acquisitionDate,
                                   a.serviceDate,
                                   a.retirementDate,
                                   a.retirementKind,
                                   a.incomeCategory,
                                   a.businessRatio,
                                   a.sgaShare,
                                   a.months,
                                   a.monthsDivisor,
                                   a.limitEntered,
                                   a.monthsInput,
                                   a.acquisitionCost,
                                   a.compressionAmount,
                                   a.openingBookValue,
                                   a.closingBookValue,
                                   a.accumulatedDepreciation,
                                   a.yearDepreciation,
                                   a.yearSpecial,
                                   a.yearIncreased,
                                   a.yearExpense,
                                   a.rate,
                                   a.baseAmount,
                                   a.revisedCost,
                                   a.inheritedBookValue,
                                   m_dataSet[0],
                                   m_dataSet[1],
                                   m_dataSet[2],
                                   m_dataSet[3]};
    // The array must hold one value per fa position; a missed or extra field fails the build.
    static_assert(std::size(values) == fa::kCount);
    m_read.Take(values);
}

// m_read.Kept() runs first, so the register's rules are stated even when the breakdowns' rule
// breaks. The breakdowns' rule is then asked by its statement unless it is held.
bool AssetRulesRead::Kept() const {
    const bool kept = m_read.Kept();
    return RuleKept(m_db, m_dataNo, RuleOf("asset_breakdowns", "asset_no, acquisition_date")) &&
           kept;
}

bool TableKeepsRules(sqlite3* db, long dataNo, std::string_view table) {
    // The rules over single rows not held yet are asked at once, in one statement: only when a
    // row breaks one of them is each asked on its own, to name the rows.
    const std::string any = RowRulesCondition(db, dataNo, table);
    bool broken = false;
    if (!any.empty()) {
        // Example: SELECT 1 FROM accounts AS t WHERE t.data_no = ?1 AND ((condition1) OR
        // (condition2)) LIMIT 1. One matching row is enough to know that some rule breaks.
        const std::string sql = std::string("SELECT 1 FROM ") + std::string(table) +
                                " AS t WHERE t.data_no = ?1 AND (" + any + ") LIMIT 1";
        Stmt q(db, sql.c_str());
        // A statement that cannot run leaves each rule to say why on its own.
        const int rc = q.Ok() ? q.Bind(1, dataNo).Step() : SQLITE_ERROR;
        // A row found, or a failure in preparing or stepping, counts as broken, so each rule runs
        // its own statement and either names rows or states why it cannot.
        broken = rc != SQLITE_DONE;
    }
    // With no rule left to ask, broken stays false, and only the rules with rows statements that
    // are not held yet run.
    return RowRulesRead(db, dataNo, table, broken);
}

}  // namespace books
