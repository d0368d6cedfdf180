/*
 * Reports where a data set breaks a rule of the books, and checks account codes against a chart of
 * accounts. CodesKeepChart takes the codes a reader collected and looks each one up in the sorted
 * chart by binary search. At the first fault it names a row a user can mend, through StateNaming.
 * StateNaming looks in journal_lines, then opening_balances, then data_sets, and blames the
 * accounts table only when none of them names the code. Every reason is built by BrokenReason and
 * passed to StateReason. The two StateWrongTyped functions report the first stored value that is
 * neither an integer nor NULL, through MisfitReason.
 */
#include "rules.h"

#include <algorithm>
#include <memory>

#include "journal_digest.h"
#include "session.h"

namespace books {

namespace {

// Deleter that lets a unique_ptr own a prepared statement, so every return path of the look-ups
// below finalizes it.
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;

// A query of the look-ups below, which run only once a fault is found; NULL when it cannot be
// made (the fault is then left to the reader's own reason).
Query Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves the statement pointer NULL, so the finalize has nothing to free; the
    // null result lets each caller fall through to its next look-up.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return Query(s);
}

// The chart must be sorted by code ascending, or lower_bound can pass over a code that is present.
// Returns the row whose code equals code exactly, else null. The row's code is widened to 64 bits
// before it is compared.
const StKAMOKUINFO* FindInChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code) {
    auto it = std::lower_bound(
        chart.begin(), chart.end(), code,
        [](const StKAMOKUINFO& a, std::int64_t c) { return std::int64_t{a.code} < c; });
    return it != chart.end() && std::int64_t{it->code} == code ? &*it : nullptr;
}

// Names a row by its data set alone, as in "data_no 7"; callers append further key parts after it.
std::string DataKey(long dataNo) {
    return "data_no " + std::to_string(dataNo);
}

}  // namespace

// Example: ("accounts", "data_no 7, code 1230000", "x") gives "accounts of the row data_no 7, code
// 1230000 breaks a rule of the books: x". An empty row drops the "of the row" clause.
std::string BrokenReason(std::string_view table, std::string_view row, std::string_view rule) {
    std::string reason(table);
    if (!row.empty()) reason += " of the row " + std::string(row);
    return reason + " breaks a rule of the books: " + std::string(rule);
}

void StateBroken(std::string_view table, std::string_view row, std::string_view rule) {
    StateReason(BrokenReason(table, row, rule));
}

bool InChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code) {
    return FindInChart(chart, code) != nullptr;
}

namespace {

// States the first row of the data set that names `code`, with `rule` saying what is wrong
// with the account it names.
void StateNaming(sqlite3* db, long dataNo, std::int64_t code, const std::string& rule) {
    // Suffix shared by every reason below, e.g. "1230005 is no account of the chart".
    const std::string named = std::to_string(code) + " " + rule;
    // The third column is 1 when the code stands on the debit side, so a line naming the code on
    // both sides is reported by its debit side. A failed prepare falls through to the next table.
    if (Query q = Prepare(db,
                          "SELECT txn_no, line_no, debit_code = ?2 FROM journal_lines "
                          "WHERE data_no = ?1 AND (debit_code = ?2 OR credit_code = ?2) "
                          "ORDER BY txn_no, line_no LIMIT 1")) {
        sqlite3_bind_int64(q.get(), 1, dataNo);
        sqlite3_bind_int64(q.get(), 2, code);
        if (sqlite3_step(q.get()) == SQLITE_ROW) {
            const bool debit = sqlite3_column_int(q.get(), 2) != 0;
            StateBroken("journal_lines",
                        JournalLineKey(dataNo, sqlite3_column_value(q.get(), 0),
                                       sqlite3_column_value(q.get(), 1)),
                        std::string("its ") + (debit ? "debit_code " : "credit_code ") + named);
            return;
        }
    }
    // No journal line names the code, so an opening balance is the next row to blame; a NULL
    // department prints as the word NULL.
    if (Query q = Prepare(db,
                          "SELECT dept_code FROM opening_balances WHERE data_no = ?1 AND "
                          "code = ?2 LIMIT 1")) {
        sqlite3_bind_int64(q.get(), 1, dataNo);
        sqlite3_bind_int64(q.get(), 2, code);
        if (sqlite3_step(q.get()) == SQLITE_ROW) {
            const unsigned char* dept = sqlite3_column_text(q.get(), 0);
            StateBroken("opening_balances",
                        DataKey(dataNo) + ", code " + std::to_string(code) + ", dept_code " +
                            (dept != nullptr ? reinterpret_cast<const char*>(dept) : "NULL"),
                        "its code " + named);
            return;
        }
    }
    // Last come the data set's provisional tax accounts; when both name the code, the paid side is
    // reported.
    if (Query q = Prepare(db,
                          "SELECT tax_paid_code = ?2 FROM data_sets WHERE data_no = ?1 AND "
                          "(tax_paid_code = ?2 OR tax_received_code = ?2)")) {
        sqlite3_bind_int64(q.get(), 1, dataNo);
        sqlite3_bind_int64(q.get(), 2, code);
        if (sqlite3_step(q.get()) == SQLITE_ROW) {
            const bool paid = sqlite3_column_int(q.get(), 0) != 0;
            StateBroken(
                "data_sets", DataKey(dataNo),
                std::string("its ") + (paid ? "tax_paid_code " : "tax_received_code ") + named);
            return;
        }
    }
    // Nothing names the code, so the fault is pinned on the data set's accounts as a whole.
    StateBroken("accounts", DataKey(dataNo), "the code " + named);
}

}  // namespace

void StateNotInChart(sqlite3* db, long dataNo, std::int64_t code) {
    StateNaming(db, dataNo, code, "is no account of the chart");
}

bool CodesKeepChart(sqlite3* db, long dataNo, const std::vector<StKAMOKUINFO>& chart,
                    const std::vector<std::int64_t>& codes) {
    // Returns at the first code that breaks a rule, so a call states at most one reason; false
    // tells the caller the codes do not keep the chart.
    for (const std::int64_t code : codes) {
        // 0 stands for no account on a side and is never looked up.
        if (code == 0) continue;
        const StKAMOKUINFO* row = FindInChart(chart, code);
        // Drops the sub-account part: 1230005 gives 1230000. An account's own code gives itself,
        // so for an account, account and row are the same entry.
        const std::int64_t accountCode = code / 10000 * 10000;
        const StKAMOKUINFO* account = row != nullptr ? FindInChart(chart, accountCode) : nullptr;
        if (row == nullptr) {
            StateNotInChart(db, dataNo, code);
            return false;
        }
        // Checked before the parent account, so the reason names the code that was actually used.
        if (row->kind == 2) {
            StateNaming(db, dataNo, code,
                        "is a group or total line of the chart, which takes no postings");
            return false;
        }
        // Amounts of a sub-account count under its account.
        if (account == nullptr || account->kind != 0) {
            StateNaming(db, dataNo, code,
                        "is a sub-account of " + std::to_string(accountCode) +
                            ", which is no account of the chart");
            return false;
        }
        // The classification that places amounts is the account's, so the reason names the
        // account's row in accounts, not the sub-account's.
        if (account->classCode == 0) {
            StateBroken("accounts", DataKey(dataNo) + ", code " + std::to_string(accountCode),
                        "the account has postings but no classification (class_code 0), so no "
                        "statement can place it");
            return false;
        }
    }
    return true;
}

// side is the prefix of a journal code column, as debit for debit_code. The code and month are
// values the caller already read, so the query looks only at the group of lines that shares them.
void StateWrongTypedLine(sqlite3* db, long dataNo, const char* side, const char* column,
                         sqlite3_value* code, sqlite3_value* month) {
    // The column names are the reader's own constants, never outside input.
    const std::string sql = std::string("SELECT txn_no, line_no, ") + column +
                            " FROM journal_lines WHERE data_no = ?1 AND " + side +
                            "_code IS ?2 AND month_pos IS ?3 AND typeof(" + column +
                            ") NOT IN ('integer', 'null') ORDER BY txn_no, line_no LIMIT 1";
    // IS rather than = lets a NULL code or month match rows that hold NULL.
    Query q = Prepare(db, sql);
    if (!q) return;
    sqlite3_bind_int64(q.get(), 1, dataNo);
    sqlite3_bind_value(q.get(), 2, code);
    sqlite3_bind_value(q.get(), 3, month);
    // No line of the group holds a mistyped value, so nothing is stated.
    if (sqlite3_step(q.get()) != SQLITE_ROW) return;
    StateReason(MisfitReason(
        "journal_lines", column,
        JournalLineKey(dataNo, sqlite3_column_value(q.get(), 0), sqlite3_column_value(q.get(), 1)),
        sqlite3_column_value(q.get(), 2), INT64_MIN, INT64_MAX));
}

void StateWrongTypedOpening(sqlite3* db, long dataNo, const char* column, sqlite3_value* code) {
    const std::string sql = std::string("SELECT code, dept_code, ") + column +
                            " FROM opening_balances WHERE data_no = ?1 AND code IS ?2 AND "
                            "typeof(" +
                            column + ") NOT IN ('integer', 'null') LIMIT 1";
    Query q = Prepare(db, sql);
    if (!q) return;
    sqlite3_bind_int64(q.get(), 1, dataNo);
    sqlite3_bind_value(q.get(), 2, code);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return;
    // Renders a key column as text, and NULL as the word NULL, so the row can be named even when
    // its key columns are empty.
    const auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(q.get(), col);
        return t == nullptr ? std::string("NULL") : std::string(reinterpret_cast<const char*>(t));
    };
    StateReason(MisfitReason("opening_balances", column,
                             DataKey(dataNo) + ", code " + text(0) + ", dept_code " + text(1),
                             sqlite3_column_value(q.get(), 2), INT64_MIN, INT64_MAX));
}

}  // namespace books
