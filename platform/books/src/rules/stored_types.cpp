// The storage type of every value of a table, held to its column's before any rule reads the
// table: SQLite keeps whatever type a tool hands it, and a key stored as text matches no
// `WHERE data_no = ?`, so its row would vanish from every sum without a word. Each table is
// looked at once in a run, by one statement over the rows whose type is wrong: the schema's
// partial index of those rows answers it by a seek, books without it are read through once.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/BookRules.h"
#include "books/home.h"
#include "rules.h"
#include "session.h"

namespace books {

namespace {

enum class Held { Integer, Key, Text, Any };

struct TypedColumn {
    std::string name;
    Held held;
};

// A table's columns by what each must hold, and the columns that name a row.
struct TableTypes {
    std::vector<TypedColumn> columns;
    std::vector<std::string> key;  // empty: the table's rows are named by their rowid
    bool dataNo = false;
};

Held HeldBy(const std::string& declared, bool key) {
    std::string upper;
    for (char c : declared) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper.find("INT") != std::string::npos) return key ? Held::Key : Held::Integer;
    if (upper.find("TEXT") != std::string::npos || upper.find("CHAR") != std::string::npos)
        return Held::Text;
    return Held::Any;
}

// The columns of `table` as `db` declares them; empty when it has no such table.
TableTypes DeclaredTypes(sqlite3* db, const std::string& table) {
    TableTypes types;
    Stmt q(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
    q.BindText(1, table);
    std::map<std::int64_t, std::string> key;
    while (q.Step() == SQLITE_ROW) {
        const std::string name = q.Text(0);
        const std::int64_t pk = q.Type(2) == SQLITE_INTEGER ? sqlite3_value_int64(q.Value(2)) : 0;
        types.columns.push_back({name, HeldBy(q.Text(1), pk > 0)});
        if (pk > 0) key[pk] = name;
        if (name == "data_no") types.dataNo = true;
    }
    for (const auto& [place, name] : key) types.key.push_back(name);
    return types;
}

// The condition under which a row of a table of `types` holds a value its column does not
// take: a key anything but an integer, another integer column anything but an integer or NULL
// (read as 0), a text column a blob or a number. Columns of other types are the readers'.
std::string MistypedCondition(const TableTypes& types) {
    std::string condition;
    for (const TypedColumn& column : types.columns) {
        const char* held = nullptr;
        switch (column.held) {
            case Held::Key:
                held = " <> 'integer'";
                break;
            case Held::Integer:
                held = " NOT IN ('integer', 'null')";
                break;
            case Held::Text:
                held = " NOT IN ('text', 'null')";
                break;
            case Held::Any:
                continue;
        }
        condition += (condition.empty() ? "" : " OR\n    ") + std::string("typeof(") + column.name +
                     ")" + held;
    }
    return condition;
}

std::string IndexName(const std::string& table) {
    return table + "_mistyped";
}

std::string IndexSql(const std::string& table, const TableTypes& types) {
    const std::string first = types.key.empty() ? types.columns.front().name : types.key.front();
    return "CREATE INDEX " + IndexName(table) + "\n  ON " + table + "(" + first + ") WHERE\n    " +
           MistypedCondition(types);
}

// A value as a row's key names it: an integer as it is, anything else as SQL would write it,
// so that a text key is told from the number it looks like.
std::string KeyText(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return std::to_string(sqlite3_value_int64(value));
    if (sqlite3_value_type(value) == SQLITE_NULL) return "NULL";
    if (sqlite3_value_type(value) == SQLITE_BLOB)
        return "a blob of " + std::to_string(sqlite3_value_bytes(value)) + " bytes";
    const unsigned char* text = sqlite3_value_text(value);
    return "'" + std::string(reinterpret_cast<const char*>(text)) + "'";
}

// Why a text column's `value` is not text.
std::string NotText(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_BLOB)
        return "holds a blob of " + std::to_string(sqlite3_value_bytes(value)) + " bytes, not text";
    const unsigned char* text = sqlite3_value_text(value);
    return "holds the number " + std::string(reinterpret_cast<const char*>(text)) + ", not text";
}

// The tables held to their types in this run, and whether each kept them; the reference schema,
// made only for books whose table lacks the index the schema makes with it.
struct TypeChecks {
    std::map<std::string, bool> kept;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> reference{nullptr, &sqlite3_close};
    // The tables whose books hold the index of mistyped rows, read once in a run, and the
    // statement that counts an index's rows without reading them.
    std::optional<std::set<std::string>> indexed;
    std::unique_ptr<Stmt> count;
};
TypeChecks& Checks() {
    static TypeChecks checks;
    return checks;
}

// The types the schema gives `table`: a table re-created by a tool (every column TEXT) keeps
// none of its own.
TableTypes SchemaTypes(const std::string& table) {
    TypeChecks& checks = Checks();
    if (!checks.reference) {
        sqlite3* db = nullptr;
        if (sqlite3_open(":memory:", &db) != SQLITE_OK || !CreateSchema(db, nullptr)) {
            sqlite3_close(db);
            return {};
        }
        checks.reference.reset(db);
    }
    return DeclaredTypes(checks.reference.get(), table);
}

// Whether the books' index of the mistyped rows of `table` is empty, counted from its pages
// (no statement need spell its condition to find it); false when it has rows or cannot be
// counted so.
bool IndexEmpty(sqlite3* db, const std::string& table) {
    TypeChecks& checks = Checks();
    if (!checks.indexed) {
        checks.indexed.emplace();
        Stmt q(db,
               "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = tbl_name || "
               "'_mistyped'");
        while (q.Step() == SQLITE_ROW) checks.indexed->insert(q.Text(0));
        checks.count = std::make_unique<Stmt>(
            db, "SELECT ncell FROM dbstat WHERE name = ?1 AND aggregate = 1");
    }
    if (checks.indexed->count(table) == 0 || !checks.count->Ok()) return false;
    Stmt& count = *checks.count;
    count.Reset();
    count.BindText(1, IndexName(table));
    const bool empty = count.Step() == SQLITE_ROW && count.Type(0) == SQLITE_INTEGER &&
                       sqlite3_value_int64(count.Value(0)) == 0;
    // A statement left on its row would hold the books' read lock for the rest of the run.
    count.Reset();
    return empty;
}

bool TableKeepsTypes(sqlite3* db, long dataNo, const std::string& table) {
    if (IndexEmpty(db, table)) return true;
    const TableTypes declared = DeclaredTypes(db, table);
    if (declared.columns.empty()) return true;
    Stmt index(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    index.BindText(1, IndexName(table));
    const bool indexed = index.Step() == SQLITE_ROW && index.Type(0) == SQLITE_TEXT &&
                         index.Text(0) == IndexSql(table, declared);
    TableTypes types = indexed ? declared : SchemaTypes(table);
    // A table the schema does not know is none of the readers'.
    if (types.columns.empty()) return true;
    if (!indexed) {
        // Only the columns the books have: a table of older books lacks the later ones.
        std::vector<TypedColumn> present;
        for (const TypedColumn& column : types.columns) {
            for (const TypedColumn& d : declared.columns) {
                if (d.name == column.name) present.push_back(column);
            }
        }
        types.columns = std::move(present);
        types.dataNo = declared.dataNo;
    }
    const std::string condition = MistypedCondition(types);
    if (condition.empty()) return true;
    // The names are the schema's own, never outside input.
    std::string select;
    if (types.key.empty()) select = "rowid";
    for (const std::string& k : types.key) select += (select.empty() ? "" : ", ") + k;
    for (const TypedColumn& column : types.columns) select += ", " + column.name;
    std::string sql = "SELECT " + select + " FROM " + table +
                      (indexed ? " INDEXED BY " + IndexName(table) : std::string()) + " WHERE (" +
                      condition + ")";
    // A row of another data set is that data set's; a row whose data_no is no integer is of
    // none, and named in every run.
    if (types.dataNo) sql += " AND (typeof(data_no) <> 'integer' OR data_no = ?1)";
    Stmt q(db, sql.c_str());
    if (!q.Ok()) return true;
    q.Bind(1, dataNo);
    const int keys = types.key.empty() ? 1 : static_cast<int>(types.key.size());
    bool kept = true;
    constexpr int kRowsNamed = 20;
    int named = 0;
    while (q.Step() == SQLITE_ROW && named < kRowsNamed) {
        std::string row;
        for (int k = 0; k < keys; ++k) {
            row += (k == 0 ? "" : ", ") +
                   (types.key.empty() ? std::string("rowid") : types.key[k]) + " " +
                   KeyText(q.Value(k));
        }
        for (std::size_t i = 0; i < types.columns.size(); ++i) {
            const TypedColumn& column = types.columns[i];
            sqlite3_value* value = q.Value(keys + static_cast<int>(i));
            const int type = sqlite3_value_type(value);
            bool fits = true;
            switch (column.held) {
                case Held::Key:
                    fits = type == SQLITE_INTEGER;
                    break;
                case Held::Integer:
                    fits = type == SQLITE_INTEGER || type == SQLITE_NULL;
                    break;
                case Held::Text:
                    fits = type == SQLITE_TEXT || type == SQLITE_NULL;
                    break;
                case Held::Any:
                    break;
            }
            if (fits) continue;
            const std::string reason =
                column.held == Held::Text
                    ? MisfitReason(table, column.name, row, NotText(value))
                    : MisfitReason(table, column.name, row, value, INT64_MIN, INT64_MAX);
            StateReason(reason);
            kept = false;
            ++named;
        }
    }
    return kept;
}

}  // namespace

bool TablesKeepTypes(sqlite3* db, const std::vector<std::string>& tables) {
    TypeChecks& checks = Checks();
    bool kept = true;
    for (const std::string& table : tables) {
        auto found = checks.kept.find(table);
        // The virtual table that counts an index's pages is none of the books' tables.
        if (table == "dbstat") continue;
        if (found == checks.kept.end()) {
            // Marked before the look, whose own statements read the table's schema.
            checks.kept[table] = true;
            const bool keeps = TableKeepsTypes(db, Session::Get().SelectedNo(), table);
            found = checks.kept.insert_or_assign(table, keeps).first;
        }
        kept = kept && found->second;
    }
    return kept;
}

void ForgetTypeChecks() {
    TypeChecks& checks = Checks();
    checks.kept.clear();
    checks.indexed.reset();
    checks.count.reset();
}

bool CreateMistypedIndexes(sqlite3* db, std::string* error) {
    std::vector<std::string> tables;
    {
        Stmt q(db,
               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
               "ORDER BY rowid");
        while (q.Step() == SQLITE_ROW) tables.push_back(q.Text(0));
    }
    std::string sql;
    for (const std::string& table : tables) {
        const TableTypes types = DeclaredTypes(db, table);
        if (!MistypedCondition(types).empty()) sql += IndexSql(table, types) + ";\n";
    }
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace books
