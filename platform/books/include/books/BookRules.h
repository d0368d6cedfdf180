// The rules the accounting product keeps when books are entered, written once: the table and
// columns a rule is about, the rule in words, where the library holds the books to it, and the
// statement that finds the rows breaking it. docs/books.md lists the same table.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace books {

struct BookRule {
    const char* table;
    const char* columns;
    const char* words;  // the rule, as a user reads it
    const char* where;  // the readers that hold the books to it
    // For a rule over each row of the table on its own: the condition under which a row `t` of
    // the data set bound as ?1 breaks it, and what such a row holds ("its form is 2").
    const char* breaks;
    const char* found;
    // For a rule over rows together: a statement over the data set bound as ?1 that answers,
    // for each row or group breaking it, its key and what it holds, in key order, and where the
    // values of the rule's columns do not show it, what it holds in the accountant's words.
    const char* rows;
    // For a rule over one row of a table whose reader hands the row's values over (the data set,
    // the register, the statement lines): whether a row, its values in the table's order, breaks
    // it. The rule's statement asks the same test of each row, with `found` to say what it holds.
    bool (*test)(const std::int64_t* values) = nullptr;
    // The rule in the accountant's words (Japanese, as the box of a refused run shows it), and
    // what to put right where the rule alone does not say it (nullptr: the box asks for the
    // rule's columns, by their accounting terms, to be put right).
    const char* ja = nullptr;
    const char* fix = nullptr;
    // For a rule over one row whose columns alone do not show what is wrong: what the row holds in
    // the accountant's words (CP932), as SQL over the row `t` beside `found`; without it the box
    // gives the values of the rule's columns.
    const char* foundJa = nullptr;
    // Whether the library holds the books to the rule by its statements; the other rules are
    // checked by a reader of their own where it meets the row (the chart, the dates of lines).
    constexpr bool Stated() const {
        return breaks != nullptr || rows != nullptr || test != nullptr;
    }
};

// Every rule, in the order docs/books.md lists them.
std::span<const BookRule> BookRules();

// The rule of `table` whose columns are `columns`; the program's own constants, never absent.
const BookRule& RuleOf(std::string_view table, std::string_view columns);
// The same for a rule a reader of its own holds, told from another of the same columns by the
// first words of its rule.
const BookRule& OwnRuleOf(std::string_view table, std::string_view columns,
                          std::string_view wordsStart = {});

// The accounting term of a column of a table (Japanese, CP932), for a user who knows the books
// by the product's screens; nullptr for a column that has none.
const char* TermOf(std::string_view table, std::string_view column);

// States the rows of data set `dataNo` that break `rule`, a line each, at most twenty lines in a
// run and then how many more; the number of rows found, -1 when the books cannot be read. Asked
// again in the run, it answers the same number and states nothing more: a row is named and
// counted once.
long StateRuleBreaks(sqlite3* db, long dataNo, const BookRule& rule);

// Whether the rows of data set `dataNo` keep `rule`; false with those that break it stated (or
// when the books cannot be read). A data set is held to a rule once in a run.
bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule);
// The same for a reader that tells from what it has read already whether the rows may break the
// rule (`mayBeKept` true: none does): the rule's statement runs only when they may.
bool RuleKept(sqlite3* db, long dataNo, const BookRule& rule,
              const std::function<bool()>& mayBeKept);

// Whether the rows of `table` in data set `dataNo` keep every rule of the table that has a
// statement, asked by a statement of its own; the readers that read the table's rows with a
// statement of theirs ask it there instead (RowRuleRead).
bool TableKeepsRules(sqlite3* db, long dataNo, std::string_view table);

// Whether every value of each of `tables` that the run's data set has (and every row whose
// data_no is no integer) is stored as its column's type: an integer (NULL reading 0) in an
// integer column, an integer in a key, text (or NULL) in a text column; false with every value
// that is not named on standard error and for the box. Each table is looked at once in a run,
// before the first statement that reads it runs, whose answer then stands for the run.
bool TablesKeepTypes(sqlite3* db, const std::vector<std::string>& tables);
// Looks once, as the books open, at which tables their own indexes show keeping their types;
// whether any other is left, whose statements must then be held to it (TablesKeepTypes).
bool TypesNeedWatching(sqlite3* db);
void ForgetTypeChecks();

// Starts a new run of the books (their closing does it): no rule broken, every rule to be held
// again.
void ForgetRuleChecks();

// The first rule the books were found to break in this run, as stated on standard error
// (without "books: "); empty while none was. A run that stops on it names no other cause.
const std::string& FirstBrokenRule();
// Keeps a row named on standard error for the box and the list of a refused run: `reason` as
// standard error gives it (UTF-8, without "books: "), `words` the same in the accountant's words
// (CP932, a line each). `rule` says whether it is a broken rule (the run's first of which
// FirstBrokenRule answers) or a value that does not fit its column.
void NoteBrokenRow(const std::string& reason, const std::string& words, bool rule);
// Keeps a value that does not fit its column, as standard error names it (`reason`), in the
// accountant's words as NoteBrokenRow keeps a row (the value as the row holds it): the open books
// state it, the rules word it.
void NoteMisfit(const std::string& reason, std::string_view table, std::string_view column,
                std::string_view row);
void ForgetFirstBrokenRule();
// The folder (Linux form) the list of a refused run's rows is written into: the open home's
// output folder, told by the open books so that the list needs nothing else of them.
void NoteBrokenRowsFolder(const std::string& linuxFolder);
// What a box of a run that stops on refused books adds under its message (CP932, from its blank
// line on): the first row at fault in the accountant's words, with its table and column, what to
// put right, and where the list of every row at fault is (standard error names the first twenty
// rows only); empty while no row was. The list is
// written (UTF-8) into the home's output folder and opened in the text viewer before the box
// shows it, once in a run: a desktop user sees no standard error.
std::string BrokenRuleForBox();
// The name of that list in the home's output folder.
inline constexpr const char* kBrokenRowsList = "broken_rows.txt";

}  // namespace books
