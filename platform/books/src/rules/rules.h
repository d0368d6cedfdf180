// The rules the product keeps when books are entered. A reader that meets a row breaking one
// states which row and which rule, and fails (-1000): books the product could never have held
// are never read as if they were right. The checks a walk makes on every row are inline here;
// what needs a look-up runs only once a fault is found.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BookRules.h"
#include "session.h"

namespace books {

// Whether `date` (yyyymmdd) is a day of the calendar.
constexpr bool IsCalendarDate(std::int64_t date) {
    const std::int64_t y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && leap ? 29 : kDays[m - 1]);
}

// A side's tax on a class that bears none (none, exempt and non-taxable sales and their returns,
// non-taxable purchases: docs/books.md, "Tax classes"), and a tax outside its amount, as SQL over
// a journal line's columns, `side` "debit" or "credit" with any qualifier ("t.debit"): the index
// of such lines and the rules' statements share them.
#define LINK_TAX_FREE(side) \
    side "_tax <> 0 AND " side "_tax_class IN (0, 11, 12, 13, 14, 17, 18, 24)"
#define LINK_TAX_BEYOND(side) \
    "NOT " side "_tax BETWEEN min(" side "_amount, 0) AND max(" side "_amount, 0)"

// What the rules of a line's side know of its tax class (docs/books.md, "Tax classes"): the
// classes the return sums, and the taxable purchases, which alone may lack an invoice.
bool ReturnSumsClass(std::int64_t c);
constexpr bool TaxablePurchaseClass(std::int64_t c) {
    return c >= 21 && c <= 29 && c != 24;
}

// The day the marks of a kind began (0 the reduced rate, 1 a purchase without an invoice): a
// mark on a line dated before it is none the product has given.
constexpr std::int64_t MarkFirstDay(int kind) {
    constexpr std::int64_t kDays[] = {20191001, 20231001};
    return kind == 0 || kind == 1 ? kDays[kind] : 0;
}

// Whether an entry's compound code agrees with the number of its lines that name an account on
// the debit and on the credit side: 0x11 (or 0) at most one on each side, 0x12 several credit
// lines, 0x21 several debit lines, 0x22 several on both.
constexpr bool CompoundAgrees(std::int64_t code, std::int64_t debits, std::int64_t credits) {
    const std::int64_t c = code == 0 ? 0x11 : code;
    if (c != 0x11 && c != 0x12 && c != 0x21 && c != 0x22) return false;
    return (c >> 4 == 2) == (debits >= 2) && ((c & 0xf) == 2) == (credits >= 2);
}

// The condition under which a journal line's tax breaks a rule of its side (a tax on a class
// that bears none, or outside its amount: LINK_TAX_FREE, LINK_TAX_BEYOND), and the statement of the
// schema that makes the index of such lines.
extern const char* const kLineTaxFaults;
extern const char* const kLineTaxFaultsIndex;

// Whether every journal line's tax keeps its class and its amount; false with the rows that
// break a rule stated. The index of such lines answers by a seek; books made without it are read
// through once.
bool LineTaxesKeepRules(sqlite3* db, long dataNo);

// The month positions the books use: 1 to 12, 15 the interim closing, 18 the year-end closing.
inline constexpr int kEveryMonthPosition[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18};

// The first and last day (yyyymmdd) of each month position of a data set's year, by the position,
// and the year's own first and last day. A position that names no month of the year (9 in a year
// of six months) has no day: its first day lies after its last.
struct PositionDays {
    std::int64_t first[19] = {}, last[19] = {};
    std::int64_t start = 0, end = 0;
    int closingDay = 31;
};
// The days of each position of `period`; a period the months cannot be told from leaves every
// day to every position.
PositionDays DaysOfPositions(const ClBkrPeriod& period);

// The data set's year as the readers hold its lines to it: the days of each month position, and
// whether it closes an interim; nullopt, a value that does not fit stated, when its row cannot
// be read.
struct DataSetYear {
    PositionDays days;
    bool interim = false;
};
std::optional<DataSetYear> ReadDataSetYear(sqlite3* db, long dataNo);

// What a row at fault holds, as standard error says it (`en`, UTF-8) and in the accountant's
// words (`ja`, CP932), composed from the same values.
struct BrokenWhy {
    std::string en, ja;
};

// A date of the books as a user reads it, 2024/02/30; another value as it stands.
std::string DateText(std::string_view date);
std::string DateText(std::int64_t date);

// Why a journal line dated `date` at month position `pos` breaks the rule of its date, with the
// data set's values its month's days come from; empty when it keeps it.
BrokenWhy LineDateRule(std::int64_t date, int pos, const PositionDays& days);

// Why the row `row` of `table` (its key; empty for the table as a whole) is refused: it breaks
// `rule`.
std::string BrokenReason(std::string_view table, std::string_view row, std::string_view rule);

// States the row of key `row` that breaks `rule`, as BrokenRows names it.
void StateBroken(sqlite3* db, const BookRule& rule, long dataNo, const std::string& row,
                 const BrokenWhy& why);

// Makes for every table of `db` the partial index `<table>_mistyped` of its rows holding a value
// of another type than its column's (TablesKeepTypes), so that books that keep their types are
// held to them by a seek; false with SQLite's message in `error`.
bool CreateMistypedIndexes(sqlite3* db, std::string* error);

// The rule every value keeps, that it fits its column, and what to put right where one does not,
// in the accountant's words (CP932), as the table of rules gives the others'.
extern const char* const kValueFitsWords;
extern const char* const kValueFitsFix;

// The accounting term of a column (CP932) where every table that has the column gives it the
// same one; nullptr otherwise.
const char* AnyTermOf(std::string_view column);

// An amount of ten-thousandths of a yen as the reasons give it: "5,304,800 yen", "0.5 yen"; its
// figure alone, "5,304,800", "0.5".
std::string YenText(std::int64_t amount);
std::string YenFigure(std::int64_t amount);

// How the accountant reads a column's integer: an amount of ten-thousandths of a yen, a date
// (yyyymmdd), an account's class, or as it stands.
enum class ValueKind { Plain, Yen, Date, Class };
ValueKind KindOf(std::string_view table, std::string_view column);

// A row at fault in the accountant's words (CP932, a line each), for the box and the list of a
// refused run: the rule (`ja`, or the rule of a value that fits its column when null) and what to
// put right, the row by its accounting terms (a journal line by its date, number and accounts, an
// asset or a statement line by its number and name, looked up on `db` where it is given), what it
// holds (`holds`, else the values of its columns as they stand in the books), and its table and
// columns as the books name them.
std::string RowWords(sqlite3* db, const BookRule* rule, std::string_view table,
                     std::string_view columns, std::string_view row, std::string_view holds = {});

// Names the rows of data set `dataNo` that break `rule` as a reader finds them: each on standard
// error, twenty rows at most in a run, then how many more once the naming ends, and every one in
// the run's list. A rule the data set was found to break already in the run is not named again:
// each row is named and counted once.
class BrokenRows {
public:
    BrokenRows(sqlite3* db, const BookRule& rule, long dataNo);
    ~BrokenRows() { Finish(); }
    BrokenRows(const BrokenRows&) = delete;
    BrokenRows& operator=(const BrokenRows&) = delete;
    // The row of key `row` (empty for the table as a whole), holding `found`: the words after the
    // rule's for a rule with a statement, the whole of what is wrong for one a reader holds;
    // `foundJa` the same in the accountant's words (CP932) where the values of the rule's
    // columns do not say it.
    void Add(const std::string& row, const std::string& found, const std::string& foundJa = {});
    // Tells how many more rows break the rule than were named; `whole` when every row was
    // looked at, so that a later ask answers from the count.
    void Finish(bool whole = true);
    long Count() const { return m_found; }

private:
    sqlite3* m_db;
    const BookRule& m_rule;
    long m_dataNo;
    bool m_again;
    bool m_finished = false;
    long m_found = 0, m_unshown = 0;
};

struct RowTest;

// For a reader that reads the rows of the data set's `table` anyway, where the table's rules over
// one row are tested in C++ (the data set, the register, the statement lines): holds each row it
// takes to them by the test the rules' statements call, then, once every row was read, the data
// set to every rule of the table, naming the rows only where one broke a rule.
class RowTestRead {
public:
    RowTestRead(sqlite3* db, long dataNo, std::string_view table);
    // The columns the rules test, ", t.a, t.b ...", for the reader to read after its own from
    // the table as `t`.
    std::string Columns() const;
    // The row whose values, Columns() in order, stand in the statement from column `first` on.
    void Take(const Stmt& s, int first);
    void Take(const std::int64_t* values);
    // The values could not be read (books made before a column the rules name): each rule then
    // asks for itself what it can.
    void Unread() { m_unread = true; }
    // A rule over rows together that the reader tested itself as it read them: only where a row
    // broke it does the rule's statement run, to name the rows.
    void Tell(const BookRule& rule, bool broken) { m_tested.push_back({&rule, broken}); }
    bool Kept() const;

private:
    sqlite3* m_db;
    long m_dataNo;
    std::string m_table;
    const RowTest* m_test;
    bool m_unread = false;
    // The table's rules tested in C++, and whether a row read broke each.
    struct TestedRule {
        const BookRule* rule;
        bool broken;
    };
    std::vector<TestedRule> m_tested;
};

// The values of an asset that its rules are about, as the register's reader has them.
struct AssetRuleValues {
    std::int64_t method, usefulLife, uniform, kindCode, acquisitionDate, serviceDate,
        retirementDate, retirementKind, incomeCategory, businessRatio, sgaShare, months,
        monthsDivisor, limitEntered, monthsInput;
    std::int64_t acquisitionCost, compressionAmount, openingBookValue, closingBookValue,
        accumulatedDepreciation, yearDepreciation, yearSpecial, yearIncreased, yearExpense;
    std::int64_t rate, baseAmount, revisedCost, inheritedBookValue;
};

// The register's reader hands each asset's values over as it reads them; the data set's asset
// kinds, and the data set's year, form and business kind, are gathered once, to hold each asset
// to.
class AssetRulesRead {
public:
    AssetRulesRead(sqlite3* db, long dataNo);
    void Take(const AssetRuleValues& row);
    // Whether the register kept its rules; its breakdowns are held to belonging to a lump-sum
    // asset here as well, since no reader asks for the breakdowns of an asset of another method.
    bool Kept() const;

private:
    sqlite3* m_db;
    long m_dataNo;
    RowTestRead m_read;
    std::vector<std::int64_t> m_kinds;
    bool m_kindsKnown = true;
    // period_end, form, business_kind and period_start of the data set, as its rules' statements
    // read them.
    std::int64_t m_dataSet[4];
};

// Whether the chart (in code order, as Session::Accounts gives it) has a row of `code`.
bool InChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code);

// States the first row of the data set that names `code`, an account the chart lacks: a journal
// line, an opening balance, or the data set's provisional tax account.
void StateNotInChart(sqlite3* db, long dataNo, std::int64_t code);

// Whether every code the readers summed is an account of the chart, and every account that has
// postings a classification; false with the first fault stated. `codes` are the codes met.
bool CodesKeepChart(sqlite3* db, long dataNo, const std::vector<StKAMOKUINFO>& chart,
                    const std::vector<std::int64_t>& codes);

// Whether every group or total line of the chart stands ahead of the accounts of its very class
// and, where the product's hierarchy has it, on the hierarchy's side, and every account that
// stands at the very class of a line of the hierarchy has that line in the chart beside it; false
// with the first fault stated. Otherwise a statement would take the account for the line, or
// turn the line's total the wrong way.
bool TotalLinesKeepChart(long dataNo, const std::vector<StKAMOKUINFO>& chart);

// Whether a corporation's chart (`form` of its data set) holds every group or total line of the
// product's hierarchy under which an account of it holds amounts; false with the first line
// missing stated, and the account found under it. `holdsAmounts(code, openingOnly)` tells whether
// the account of `code` holds a non-zero amount in any slot, or in its brought-forward slot alone
// when the line takes only that from it. A statement would miss the missing line's total.
// Individuals' charts keep lines of their own and pass.
bool LinesOverAmountsKeepChart(long dataNo, int form, const std::vector<StKAMOKUINFO>& chart,
                               const std::function<bool(std::int64_t, bool)>& holdsAmounts);

// Whether every journal line of the data set at a month position (1 to 12, 15, 18) is dated on a
// day of the calendar within the accounting month the position names, the months taken from the
// data set's period and closing day; false with the first line that is not stated. The product
// gives a line its position from its date, so a line that disagrees with it was never entered
// there, and a reader summing by position would count it in another month. Read once per data
// set in a run.
bool JournalDatesKeepMonths(sqlite3* db, long dataNo);

// Whether each entry of the data set keeps the rules of an entry (its lines on one date and month
// position, and the compound code they call for), by one pass over the lines in the order the
// table stores them; false with the entries that break one stated. Held once per data set in a
// run.
bool EntriesKeepRules(sqlite3* db, long dataNo);

// States every journal line (every opening balance) of the data set whose columns the account
// totals sum hold a value other than an integer, twenty rows at most and then how many more:
// a grouped sum that meets one has the lines that hold them named.
void StateWrongTypedLines(sqlite3* db, long dataNo);
void StateWrongTypedOpenings(sqlite3* db, long dataNo);
// States every journal line of the data set whose month position is none (not 1 to 12, 15 or
// 18), twenty rows at most and then how many more: a grouped sum that meets one has every such
// line named, so that the journal is put right in one pass.
void StateMonthOutOfRange(sqlite3* db, long dataNo);

}  // namespace books
