// The sweep of every value of the books: one value of one row changed at a time, by changes
// chosen by the column's kind, every program that reads the data set run on the changed books,
// and each result held to what a run may end with: refused naming the value, written with every
// invariant of its files kept, or a change of a reviewed list whose broken invariant the docs make
// possible. The columns come from the books' own schema (PRAGMA table_info), so a new column is
// swept without a word here.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/ProgramRows.h"
#include "link_test/AppSupport.h"
#include "link_test/OutputInvariants.h"
#include "link_test/XmlTree.h"

namespace sweep {

namespace fs = std::filesystem;

// A row addressed by its key: each key column with its value as an SQL literal. A table with
// rowids is addressed by its rowid (or the INTEGER PRIMARY KEY that stands for it), a table
// WITHOUT ROWID by its primary key's columns.
using RowAddress = std::vector<std::pair<std::string, std::string>>;

// The SQL condition that picks the row at `row`.
inline std::string WhereRow(const RowAddress& row) {
    std::string where;
    for (const auto& [column, literal] : row) {
        if (!where.empty()) where += " AND ";
        where += (column == "rowid" ? column : "\"" + column + "\"") + " IS " + literal;
    }
    return where.empty() ? "0" : where;
}

// One change: the value of `column` of the row at `row` of `table` becomes `to` (an SQL literal).
struct Change {
    std::string table;
    RowAddress row;
    std::string rowKey;  // the row as a person names it, e.g. "data_no 1, code 1110000"
    std::string column;
    std::string from;     // SQL literal, as quote() gives it
    std::string to;       // SQL literal
    std::string kind;     // why this value: "0", "+1", "another row's", "bit 0x80000000 set", ...
    int dataNo = 0;       // the data set the row belongs to; 0 for the books' own tables
    std::string books{};  // which books the sweep changes, where it sweeps more than one
};

inline std::string Describe(const Change& c) {
    return c.table + "." + c.column + " of the row " + c.rowKey + ": " + c.from + " -> " + c.to +
           " (" + c.kind + ")";
}

// A change of the reviewed list: the invariant a change of that column may break, and the
// docs' sentence that makes the book possible (or, for a rule not yet kept, says that honestly).
struct Reviewed {
    const char* table;
    const char* column;
    const char* invariant;  // or "refusal-names-the-value" for a refusal that names another value
    const char* because;
    const char* to = nullptr;  // only the change to this value (an SQL literal); null: any
    // Where not null, the entry holds only for a run of the program whose file breaks the
    // invariant that showed a box holding this text and naming the changed row's account.
    const char8_t* box = nullptr;
};

// What one run of one program on changed books ended with.
enum class Outcome { Refused, Declined, Kept, Listed, Failed };

// The programs that read a data set, each with the script that executes its dialog on PATH, from
// their rows of programs.tsv.
struct ProgramRun {
    const char* exe;
    std::string script;  // PATH stands for the output file
    bool callerGivesPath;
    bool writesXml;  // else the asset CSV set
};

// The programs of programs.tsv the value sweep runs on a data set of the form `form` (its `sweep`
// column's letter, upper case); a full sweep also those whose letter is in lower case. Each
// executes its dialog after its `sweep_actions`.
inline std::vector<ProgramRun> ProgramsOfSweep(char form, bool full) {
    std::vector<ProgramRun> runs;
    for (const every_program::Program& p : every_program::kPrograms) {
        const std::string_view letters = p.sweep;
        const char lower = static_cast<char>(form - 'A' + 'a');
        if (letters.find(form) == std::string_view::npos &&
            !(full && letters.find(lower) != std::string_view::npos)) {
            continue;
        }
        std::string script;
        for (std::string_view actions = p.sweepActions ? p.sweepActions : ""; !actions.empty();) {
            const std::size_t slash = actions.find('/');
            script += std::string(actions.substr(0, slash)) + "\n";
            actions =
                slash == std::string_view::npos ? std::string_view() : actions.substr(slash + 1);
        }
        runs.push_back({p.exe, script + every_program::ExecuteScript(p, "PATH"), p.caller,
                        every_program::WritesXml(p)});
    }
    return runs;
}

inline const std::vector<ProgramRun>& CorporationPrograms(bool full) {
    static const std::vector<ProgramRun> basic = ProgramsOfSweep('C', false);
    static const std::vector<ProgramRun> all = ProgramsOfSweep('C', true);
    return full ? all : basic;
}

inline const std::vector<ProgramRun>& IndividualPrograms(bool full) {
    static const std::vector<ProgramRun> basic = ProgramsOfSweep('I', false);
    static const std::vector<ProgramRun> all = ProgramsOfSweep('I', true);
    return full ? all : basic;
}

// Whether the sweep is the full one (LINK_SWEEP=full): every data set, change, bit and program.
inline bool FullSweep() {
    const char* mode = std::getenv("LINK_SWEEP");
    return mode && std::string(mode) == "full";
}

// Whether the program `exe` reads `table`: a table some program's `reads` column names is read by
// those programs alone, every other table by every program of its data set. The sweep of the
// suite runs only the readers; a full sweep runs all.
inline bool Reads(const std::string& exe, const std::string& table) {
    auto names = [&](const char* reads) {
        return reads != nullptr &&
               ("," + std::string(reads) + ",").find("," + table + ",") != std::string::npos;
    };
    bool someRead = false;
    for (const every_program::Program& p : every_program::kPrograms) {
        if (!names(p.reads)) continue;
        if (exe == p.exe) return true;
        someRead = true;
    }
    return !someRead;
}

// A small handle on a books file for the sweep's own reads and changes.
class Books {
public:
    explicit Books(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Books() { sqlite3_close(m_db); }
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    bool ok() const { return m_db != nullptr; }

    // The rows of `sql`, each as its columns' text (quote() where the caller asks for it). A
    // statement that fails is kept in failures(), so a read the sweep could not make is never
    // taken for a table without rows.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            Fail(sql + ": " + (m_db ? sqlite3_errmsg(m_db) : "no books open"));
            sqlite3_finalize(s);
            return rows;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(s)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const unsigned char* t = sqlite3_column_text(s, i);
                row.push_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE) Fail(sql + ": " + sqlite3_errmsg(m_db));
        sqlite3_finalize(s);
        return rows;
    }

    // What the reads could not do, each with its statement; empty when every read was made.
    const std::vector<std::string>& failures() const { return m_failures; }

    // Whether `table` has rowids (a table WITHOUT ROWID has none to select).
    bool HasRowid(const std::string& table) const {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT rowid FROM \"" + table + "\" LIMIT 0";
        const bool has = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
        sqlite3_finalize(s);
        return has;
    }
    void Fail(const std::string& what) const { m_failures.push_back(what); }

    std::string One(const std::string& sql) const {
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }

    // Runs `sql`; answers the rows it changed, or -1 (with `error`) when it failed.
    int Exec(const std::string& sql, std::string* error = nullptr) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            if (error) *error = message ? message : "?";
            sqlite3_free(message);
            return -1;
        }
        return sqlite3_changes(m_db);
    }

private:
    sqlite3* m_db = nullptr;
    mutable std::vector<std::string> m_failures;
};

struct Column {
    std::string name;
    std::string type;
    bool key = false;
    int keyOrder = 0;  // its place in the primary key, from 1; 0 where it is not in it
};

inline std::vector<std::string> Tables(const Books& books) {
    std::vector<std::string> names;
    for (const auto& row : books.Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name NOT LIKE 'sqlite_%' ORDER BY name")) {
        names.push_back(row[0]);
    }
    return names;
}

inline std::vector<Column> Columns(const Books& books, const std::string& table) {
    std::vector<Column> columns;
    for (const auto& row :
         books.Rows("SELECT name, upper(type), pk FROM pragma_table_info('" + table + "')")) {
        columns.push_back({row[0], row[1], row[2] != "0", std::stoi(row[2])});
    }
    return columns;
}

// Days as integers yyyymmdd, moved by whole days on the calendar (the civil-days algorithm, so
// no calendar library is needed).
inline std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

inline std::optional<std::int64_t> AddDays(std::int64_t date, int days) {
    const std::int64_t y = date / 10000;
    const unsigned m = static_cast<unsigned>(date / 100 % 100),
                   d = static_cast<unsigned>(date % 100);
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) {
        return std::nullopt;
    }
    std::int64_t z = DaysFromCivil(y, m, d) + days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned nd = doy - (153 * mp + 2) / 5 + 1;
    const unsigned nm = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t ny = static_cast<std::int64_t>(yoe) + era * 400 + (nm <= 2);
    return ny * 10000 + nm * 100 + nd;
}

inline bool LooksLikeDate(const std::string& column, std::int64_t value) {
    const bool named = column.find("date") != std::string::npos || column.starts_with("period_");
    return named && value >= 19000101 && value <= 21001231;
}

// Bit fields: every bit of them means something of its own.
inline bool IsBitField(const std::string& table, const std::string& column) {
    return (table == "accounts" && (column == "class_code" || column == "special"));
}

inline bool IsCodeColumn(const std::string& column) {
    return column == "code" || column.ends_with("_code") || column.ends_with("_dept") ||
           column == "parent_code";
}

// An SQL literal as a string literal, so two literals' texts can be compared in SQL.
inline std::string Quoted(const std::string& literal) {
    std::string out = "'";
    for (char ch : literal) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

// The address of a changed row: the new value where the column is one of its key's.
inline RowAddress RowAfter(const Change& c) {
    RowAddress row = c.row;
    for (auto& [column, literal] : row) {
        if (column == c.column) literal = c.to;
    }
    return row;
}

// Applies `c` to the books; answers "" when the row holds the new value, "taken" when the books'
// schema refuses it (a key another row holds, a NULL where none may stand), else what went wrong. A
// change the books did not take is never swept as if it were.
inline std::string Apply(Books& books, const Change& c) {
    std::string error;
    const int changed =
        books.Exec("PRAGMA ignore_check_constraints = ON; UPDATE \"" + c.table + "\" SET \"" +
                       c.column + "\" = " + c.to + " WHERE " + WhereRow(c.row),
                   &error);
    if (changed < 0) {
        const bool schema = error.find("UNIQUE") != std::string::npos ||
                            error.find("NOT NULL") != std::string::npos;
        return schema ? "taken" : error;
    }
    if (changed != 1) return std::to_string(changed) + " rows changed";
    const std::string held = books.One("SELECT quote(\"" + c.column + "\") = quote(" + c.to +
                                       ") AND quote(\"" + c.column + "\") <> " + Quoted(c.from) +
                                       " FROM \"" + c.table + "\" WHERE " + WhereRow(RowAfter(c)));
    return held == "1" ? "" : "the row does not hold " + c.to;
}

// Puts the value `c` changed back; "" when the row holds it again.
inline std::string Restore(Books& books, const Change& c) {
    std::string error;
    const int changed =
        books.Exec("PRAGMA ignore_check_constraints = ON; UPDATE \"" + c.table + "\" SET \"" +
                       c.column + "\" = " + c.from + " WHERE " + WhereRow(RowAfter(c)),
                   &error);
    return changed == 1 ? "" : "not restored: " + error;
}

// The data set a table's row belongs to, where the table has one.
inline bool HasDataNo(const std::vector<Column>& columns) {
    return std::any_of(columns.begin(), columns.end(),
                       [](const Column& c) { return c.name == "data_no"; });
}

// The columns a row of `table` is addressed by: its rowid, or the INTEGER PRIMARY KEY that
// stands for it, where the table has rowids; else its primary key's columns in the key's order.
// Empty where the table's rows cannot be addressed one by one.
inline std::vector<std::string> KeyColumns(const Books& books, const std::string& table,
                                           const std::vector<Column>& columns) {
    std::vector<const Column*> key;
    for (const Column& c : columns) {
        if (c.keyOrder > 0) key.push_back(&c);
    }
    std::sort(key.begin(), key.end(),
              [](const Column* a, const Column* b) { return a->keyOrder < b->keyOrder; });
    if (books.HasRowid(table)) {
        if (key.size() == 1 && key[0]->type == "INTEGER") return {key[0]->name};
        return {"rowid"};
    }
    std::vector<std::string> names;
    for (const Column* c : key) names.push_back(c->name);
    return names;
}

inline std::string KeyList(const std::vector<std::string>& key, const char* order = "") {
    std::string list;
    for (const std::string& k : key) {
        if (!list.empty()) list += ", ";
        list += (k == "rowid" ? k : "\"" + k + "\"") + order;
    }
    return list;
}

// The rows of `table` swept for data set `dataNo` (0: the whole table): the first, the last,
// and where the table has them a line of a compound entry and an account with sub-accounts, each
// by its key. A table holding rows none of which could be listed is a failure of the books'
// reads, never a table with nothing to sweep.
inline std::vector<RowAddress> SweptRows(const Books& books, const std::string& table,
                                         const std::vector<Column>& columns, int dataNo) {
    const std::vector<std::string> key = KeyColumns(books, table, columns);
    const std::string where = dataNo ? " WHERE data_no = " + std::to_string(dataNo) : "";
    const std::string andOrWhere = where.empty() ? " WHERE" : " AND";
    if (key.empty()) {
        books.Fail(table + ": no rowid and no primary key to address its rows by");
        return {};
    }
    std::string quoted;
    for (const std::string& k : key) {
        if (!quoted.empty()) quoted += ", ";
        quoted += "quote(" + (k == "rowid" ? k : "\"" + k + "\"") + ")";
    }
    // The key of the first row (by the key's order) of `from` and `condition`.
    auto first = [&](const std::string& from, const std::string& condition, const char* order) {
        const auto rows = books.Rows("SELECT " + quoted + " FROM " + from + condition +
                                     " ORDER BY " + KeyList(key, order) + " LIMIT 1");
        RowAddress row;
        if (rows.empty()) return row;
        for (std::size_t i = 0; i < key.size(); ++i) row.emplace_back(key[i], rows[0][i]);
        return row;
    };
    const std::string named = "\"" + table + "\"";
    std::vector<RowAddress> picks = {first(named, where, ""), first(named, where, " DESC")};
    if (table == "journal_lines") {
        picks.push_back(first("journal_lines j",
                              where + andOrWhere +
                                  " (SELECT count(*) FROM journal_lines k WHERE "
                                  "k.data_no = j.data_no AND k.txn_no = "
                                  "j.txn_no) > 2",
                              ""));
    }
    if (table == "accounts" || table == "opening_balances") {
        picks.push_back(first(named + " a",
                              where + andOrWhere +
                                  " a.code % 10000 = 0 AND EXISTS (SELECT 1 FROM accounts s WHERE "
                                  "s.data_no = a.data_no AND s.code > a.code AND s.code < a.code + "
                                  "10000)",
                              ""));
        picks.push_back(first(named + " a", where + andOrWhere + " a.code % 10000 <> 0", ""));
    }
    std::vector<RowAddress> rows;
    for (const RowAddress& p : picks) {
        if (p.empty()) continue;
        if (std::find(rows.begin(), rows.end(), p) == rows.end()) rows.push_back(p);
    }
    if (rows.empty() && books.One("SELECT count(*) FROM " + named + where) != "0") {
        books.Fail(table + ": holds rows" +
                   (dataNo ? " of data set " + std::to_string(dataNo) : "") +
                   " but none could be listed by " + KeyList(key));
    }
    return rows;
}

// The row as its key columns name it.
inline std::string RowKey(const Books& books, const std::string& table,
                          const std::vector<Column>& columns, const RowAddress& row) {
    std::string key;
    for (const Column& c : columns) {
        if (!c.key && !(c.name == "data_no" || c.name == "txn_no" || c.name == "line_no" ||
                        c.name == "code" || c.name == "asset_no")) {
            continue;
        }
        if (!key.empty()) key += ", ";
        key += c.name + " " +
               books.One("SELECT quote(\"" + c.name + "\") FROM \"" + table + "\" WHERE " +
                         WhereRow(row));
    }
    return key.empty() ? "rowid " + row.front().second : key;
}

// The changes of one value, chosen by its column's kind.
inline std::vector<Change> ChangesOf(const Books& books, const std::string& table,
                                     const Column& column, const RowAddress& row,
                                     const std::vector<std::string>& key, int dataNo,
                                     const std::string& rowKey, const std::string& period,
                                     bool full) {
    const std::string from = books.One("SELECT quote(\"" + column.name + "\") FROM \"" + table +
                                       "\" WHERE " + WhereRow(row));
    const std::string type = books.One("SELECT typeof(\"" + column.name + "\") FROM \"" + table +
                                       "\" WHERE " + WhereRow(row));
    std::vector<std::pair<std::string, std::string>> values;  // literal, kind
    auto add = [&](const std::string& literal, const std::string& kind) {
        if (literal.empty() || literal == from) return;
        for (const auto& v : values) {
            if (v.first == literal) return;
        }
        values.emplace_back(literal, kind);
    };
    // The books' own tables (users, eras, ...) have no data set to keep to.
    const std::string sameSet = dataNo && HasDataNo(Columns(books, table))
                                    ? " AND data_no = " + std::to_string(dataNo)
                                    : "";
    // Another row's value of the column (of the same data set where there is one).
    add(books.One("SELECT quote(\"" + column.name + "\") FROM \"" + table + "\" WHERE \"" +
                  column.name + "\" IS NOT " + from + sameSet + " ORDER BY " + KeyList(key) +
                  " LIMIT 1"),
        "another row's");
    const bool integer =
        type == "integer" || (type == "null" && column.type.find("INT") != std::string::npos);
    if (integer) {
        const std::int64_t v = type == "null" ? 0 : std::stoll(from);
        add("0", "0");
        add("1", "1");
        add("-1", "the value -1");
        if (v < INT64_MAX) add(std::to_string(v + 1), "+1");
        if (v > INT64_MIN) add(std::to_string(v - 1), "-1");
        if (LooksLikeDate(column.name, v)) {
            // A day either side of each bound: the year's ends, the month's closing day, the
            // days the 10 % rate and the invoices began.
            std::vector<std::pair<std::int64_t, const char*>> bounds;
            std::istringstream p(period);
            std::int64_t start = 0, end = 0, closing = 0;
            p >> start >> end >> closing;
            if (start) bounds.emplace_back(start, "the year's start");
            if (end) bounds.emplace_back(end, "the year's end");
            if (closing >= 1 && closing <= 31) {
                const std::int64_t monthStart = v / 100 * 100;
                std::int64_t close = monthStart + std::min<std::int64_t>(closing, 28);
                if (closing > 28) {
                    for (std::int64_t d = closing; d > 28; --d) {
                        if (AddDays(monthStart + d, 0)) {
                            close = monthStart + d;
                            break;
                        }
                    }
                }
                bounds.emplace_back(close, "the month's closing day");
            }
            bounds.emplace_back(20191001, "the 10 % rate's first day");
            bounds.emplace_back(20231001, "the invoices' first day");
            for (const auto& [b, role] : bounds) {
                for (int d : {-1, 0, 1}) {
                    if (const auto moved = AddDays(b, d)) {
                        add(std::to_string(*moved), std::string(d < 0   ? "a day before "
                                                                : d > 0 ? "a day after "
                                                                        : "on ") +
                                                        role + " " + std::to_string(b));
                    }
                }
            }
        }
        if (IsCodeColumn(column.name) && dataNo) {
            // A code the chart holds and one it does not.
            add(books.One("SELECT code FROM accounts WHERE data_no = " + std::to_string(dataNo) +
                          " AND kind = 0 AND code <> " + std::to_string(v) +
                          " ORDER BY code DESC LIMIT 1"),
                "another account");
            add(std::to_string(v / 10000 * 10000 + 9999), "no account");
        }
        if (IsBitField(table, column.name)) {
            for (int bit = 0; bit < 32; ++bit) {
                const std::int64_t mask = std::int64_t{1} << bit;
                const std::int64_t toggled = v ^ mask;
                if (!full && bit % 4 != 3 && bit < 24) continue;
                char kind[40];
                std::snprintf(kind, sizeof kind, "bit 0x%08llx %s", static_cast<long long>(mask),
                              (v & mask) ? "cleared" : "set");
                add(std::to_string(toggled), kind);
            }
        }
    } else if (type == "text") {
        add("''", "empty");
    } else if (type == "blob") {
        add("NULL", "NULL");
        add("zeroblob(length(" + from + "))", "zero bytes");
    } else if (type == "real") {
        add("0", "0");
        add("1", "1");
    }
    std::vector<Change> changes;
    for (const auto& [literal, kind] : values) {
        changes.push_back({table, row, rowKey, column.name, from, literal, kind, dataNo});
    }
    return changes;
}

// A hash of the text that stays the same from build to build and machine to machine, so the
// suite's sweep takes the same changes wherever it runs.
inline std::uint64_t StableHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// The kind of a change as the suite's sweep keeps each kind somewhere: a bit by its mask, set or
// cleared alike; a day by its side of the bound and the bound's role, whatever its date; every
// other kind as it is named.
inline std::string KindOf(const std::string& kind) {
    if (kind.starts_with("bit ")) return kind.substr(0, kind.find(' ', 4));
    if (kind.starts_with("a day ") || kind.starts_with("on "))
        return kind.substr(0, kind.rfind(' '));
    return kind;
}

// The family of a kind, which each table meets: a bit set or cleared, a day by its side of any
// bound.
inline std::string FamilyOf(const std::string& kind) {
    if (kind.starts_with("bit ")) return kind.ends_with(" set") ? "a bit set" : "a bit cleared";
    if (kind.starts_with("a day before ")) return "a day before a bound";
    if (kind.starts_with("a day after ")) return "a day after a bound";
    if (kind.starts_with("on ")) return "on a bound";
    return kind;
}

// What the suite's sweep meets with `c`: its kind (somewhere in the books swept), its column in
// its data set's number (the first of each books is a corporation's, the second an individual's,
// read by other programs), its kind's family in its table, and its row (of its books).
inline std::vector<std::string> WhatAChangeMeets(const Change& c) {
    return {"kind " + KindOf(c.kind), "family " + c.table + " " + FamilyOf(c.kind),
            "column " + c.table + "." + c.column + " of data set " + std::to_string(c.dataNo),
            "row " + c.books + " " + c.table + " " + WhereRow(c.row)};
}

// The changes the suite's sweep tries: as few as meet every kind of change somewhere in the books
// swept, every column in each data set's number, every kind's family in each table, and every
// row swept (each next
// change the one that meets the most not yet met, the first by a stable hash among equals), and
// then one in `share` of the others by that hash, so the values tried beyond those spread over
// the rows and columns rather than the same few on each row. A full sweep tries every change.
inline std::vector<Change> ThinnedChanges(std::vector<Change> all, std::size_t share) {
    std::vector<std::uint64_t> hash;
    std::vector<std::vector<std::size_t>> meets;
    std::map<std::string, std::size_t> ids;
    for (const Change& c : all) {
        hash.push_back(StableHash(c.books + "|" + c.table + "|" + c.column + "|" + WhereRow(c.row) +
                                  "|" + c.to));
        meets.emplace_back();
        for (const std::string& need : WhatAChangeMeets(c)) {
            meets.back().push_back(ids.emplace(need, ids.size()).first->second);
        }
    }
    std::vector<bool> met(ids.size(), false), kept(all.size(), false);
    for (;;) {
        std::size_t best = all.size(), bestCount = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (kept[i]) continue;
            std::size_t count = 0;
            for (std::size_t id : meets[i]) count += met[id] ? 0 : 1;
            if (count > bestCount || (count == bestCount && count > 0 && hash[i] < hash[best])) {
                best = i;
                bestCount = count;
            }
        }
        if (best == all.size()) break;
        kept[best] = true;
        for (std::size_t id : meets[best]) met[id] = true;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (hash[i] % share == 0) kept[i] = true;
    }
    std::vector<Change> changes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (kept[i]) changes.push_back(std::move(all[i]));
    }
    return changes;
}

// The share of the other changes the suite's sweep tries beyond those that meet every kind,
// column and row: one in kShare.
constexpr std::size_t kShare = 32;

// Every change of the data sets `dataNos` and of the books' own tables (those without a data
// set), in a fixed order: each value of the rows swept by every change of its kind (in the suite's
// sweep, the bits of a bit field only at every fourth place and the top byte). `booksName` names
// the books in each change where the sweep takes more than one.
inline std::vector<Change> EveryChange(const Books& books, const std::vector<int>& dataNos,
                                       bool full, const std::string& booksName = {}) {
    std::vector<Change> changes;
    for (const std::string& table : Tables(books)) {
        const std::vector<Column> columns = Columns(books, table);
        const bool perSet = HasDataNo(columns);
        const std::vector<int> sets = perSet ? dataNos : std::vector<int>{dataNos.front()};
        for (int dataNo : sets) {
            const std::string period = books.One(
                "SELECT period_start || ' ' || period_end || ' ' || closing_day FROM "
                "data_sets WHERE data_no = " +
                std::to_string(dataNo));
            const std::vector<std::string> key = KeyColumns(books, table, columns);
            for (const RowAddress& row : SweptRows(books, table, columns, perSet ? dataNo : 0)) {
                const std::string name = RowKey(books, table, columns, row);
                for (const Column& column : columns) {
                    for (Change& c :
                         ChangesOf(books, table, column, row, key, dataNo, name, period, full)) {
                        c.books = booksName;
                        changes.push_back(std::move(c));
                    }
                }
            }
        }
    }
    return changes;
}

// The changes swept of `every` (the changes of all the books swept): every one in a full sweep,
// the suite's share of them (ThinnedChanges) otherwise.
inline std::vector<Change> SweptChanges(std::vector<Change> every, bool full) {
    return full ? every : ThinnedChanges(std::move(every), kShare);
}

inline std::vector<Change> AllChanges(const Books& books, const std::vector<int>& dataNos,
                                      bool full) {
    return SweptChanges(EveryChange(books, dataNos, full), full);
}

}  // namespace sweep
