// The storage type of every value of a table, held to its column's before any rule reads the
// table: SQLite keeps whatever type a tool hands it, and a key stored as text matches no
// `WHERE data_no = ?`, so its row would vanish from every sum without a word. The schema gives
// each table a partial index of the rows whose type is wrong; as the books open, each index's
// root page shows whether it holds any. A table whose index holds rows is looked at once in the
// run, by one statement over those rows (a seek in the index); a table without the index is read
// through once.
#include <sqlite3.h>

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "books/BookRules.h"
#include "books/home.h"
#include "rules.h"
#include "session.h"

namespace books {

namespace {

enum class Held { Integer, Text, Blob, Any };

// NULL is a value of its own: the schema declares every column NOT NULL, so a NULL is held
// wherever a tool dropped that, and no reader could tell it from 0 or from no row alike.
struct TypedColumn {
    std::string name;
    Held held;
    bool nullable;
};

// A table's columns by what each must hold, and the columns that name a row.
struct TableTypes {
    std::vector<TypedColumn> columns;
    std::vector<std::string> key;  // empty: the table's rows are named by their rowid
    bool dataNo = false;
    bool userId = false;
};

Held HeldBy(const std::string& declared) {
    std::string upper;
    for (char c : declared) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper.find("INT") != std::string::npos) return Held::Integer;
    if (upper.find("TEXT") != std::string::npos || upper.find("CHAR") != std::string::npos)
        return Held::Text;
    if (upper.find("BLOB") != std::string::npos) return Held::Blob;
    return Held::Any;
}

// The columns of `table` as `db` declares them; empty when it has no such table.
TableTypes DeclaredTypes(sqlite3* db, const std::string& table) {
    TableTypes types;
    Stmt q(db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?1) ORDER BY cid");
    q.BindText(1, table);
    std::map<std::int64_t, std::string> key;
    while (q.Step() == SQLITE_ROW) {
        const std::string name = q.Text(0);
        const std::int64_t pk = q.Type(2) == SQLITE_INTEGER ? sqlite3_value_int64(q.Value(2)) : 0;
        const bool notNull = q.Type(3) == SQLITE_INTEGER && sqlite3_value_int64(q.Value(3)) != 0;
        types.columns.push_back({name, HeldBy(q.Text(1)), pk == 0 && !notNull});
        if (pk > 0) key[pk] = name;
        if (name == "data_no") types.dataNo = true;
        if (name == "user_id") types.userId = true;
    }
    for (const auto& [place, name] : key) types.key.push_back(name);
    return types;
}

// The condition under which a row of a table of `types` holds a value its column does not
// take: an integer column anything but an integer, a text column a blob or a number, either
// NULL where the column is NOT NULL. Columns of other types are the readers'.
std::string MistypedCondition(const TableTypes& types) {
    std::string condition;
    for (const TypedColumn& column : types.columns) {
        const char* held = nullptr;
        switch (column.held) {
            case Held::Integer:
                held = column.nullable ? " NOT IN ('integer', 'null')" : " <> 'integer'";
                break;
            case Held::Text:
                held = column.nullable ? " NOT IN ('text', 'null')" : " <> 'text'";
                break;
            case Held::Blob:
                held = column.nullable ? " NOT IN ('blob', 'null')" : " <> 'blob'";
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

// Why `value` is not the text or blob its column holds.
std::string NotHeld(Held held, sqlite3_value* value) {
    const char* should = held == Held::Text ? ", not text" : ", not a blob";
    switch (sqlite3_value_type(value)) {
        case SQLITE_BLOB:
            return "holds a blob of " + std::to_string(sqlite3_value_bytes(value)) + " bytes" +
                   should;
        case SQLITE_NULL:
            return std::string("holds NULL") + should;
        case SQLITE_TEXT:
            return "holds the text " + KeyText(value) + should;
        default:
            return "holds the number " +
                   std::string(reinterpret_cast<const char*>(sqlite3_value_text(value))) + should;
    }
}

// The tables held to their types in this run, and whether each kept them; the tables the books'
// own indexes show keeping them; the reference schema, made only for books whose table lacks
// its index.
struct TypeChecks {
    std::map<std::string, bool, std::less<>> kept;
    std::set<std::string, std::less<>> clean;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> reference{nullptr, &sqlite3_close};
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

// Why the values of `table` could not be looked at: the check failed as a read of it would.
bool Unchecked(sqlite3* db, const std::string& table) {
    StateReason("the values of " + table +
                " cannot be held to their columns' types: " + sqlite3_errmsg(db));
    return false;
}

// Whether `table` keeps its types for the data set `dataNo` and the user `user`; false with every
// value that does not named, or with why the table could not be looked at.
bool TableKeepsTypes(sqlite3* db, long dataNo, const std::string& user, const std::string& table) {
    const TableTypes declared = DeclaredTypes(db, table);
    if (declared.columns.empty()) return true;
    Stmt index(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    index.BindText(1, IndexName(table));
    const bool indexed = index.Step() == SQLITE_ROW && index.Type(0) == SQLITE_TEXT &&
                         index.Text(0) == IndexSql(table, declared);
    TableTypes types = indexed ? declared : SchemaTypes(table);
    // A table the schema does not know is none of the readers'.
    if (types.columns.empty()) return true;
    // The columns a tool that made the table again declared with other types than the schema's.
    std::string remade;
    if (!indexed) {
        // Only the columns the books have: a table of older books lacks the later ones.
        std::vector<TypedColumn> present;
        for (const TypedColumn& column : types.columns) {
            for (const TypedColumn& d : declared.columns) {
                if (d.name != column.name) continue;
                present.push_back(column);
                if (d.held != column.held) remade += (remade.empty() ? "" : ", ") + d.name;
            }
        }
        types.columns = std::move(present);
        types.dataNo = declared.dataNo;
        types.userId = declared.userId;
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
    // So is a row of another user that user's: the run reads its own user's rows alone.
    if (types.userId) sql += " AND (typeof(user_id) <> 'text' OR user_id = ?2)";
    Stmt q(db, sql.c_str());
    if (!q.Ok()) return Unchecked(db, table);
    q.Bind(1, dataNo).BindText(2, user);
    const int keys = types.key.empty() ? 1 : static_cast<int>(types.key.size());
    std::vector<std::string> reasons;
    constexpr int kRowsNamed = 20;
    int named = 0;
    int rc = SQLITE_ROW;
    while (named < kRowsNamed && (rc = q.Step()) == SQLITE_ROW) {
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
            bool fits = type == SQLITE_NULL && column.nullable;
            switch (column.held) {
                case Held::Integer:
                    fits = fits || type == SQLITE_INTEGER;
                    break;
                case Held::Text:
                    fits = fits || type == SQLITE_TEXT;
                    break;
                case Held::Blob:
                    fits = fits || type == SQLITE_BLOB;
                    break;
                case Held::Any:
                    fits = true;
                    break;
            }
            if (fits) continue;
            reasons.push_back(
                column.held == Held::Integer
                    ? MisfitReason(table, column.name, row, value, INT64_MIN, INT64_MAX)
                    : MisfitReason(table, column.name, row, NotHeld(column.held, value)));
            ++named;
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Unchecked(db, table);
    if (reasons.empty()) return true;
    // Values a re-created table keeps as the tool typed them are the table's fault, told first.
    if (!remade.empty()) {
        StateReason(table + " was made again with other column types than the books' schema " +
                    "gives it (" + remade + "), and keeps its values as the tool that made it " +
                    "typed them");
    }
    for (const std::string& reason : reasons) StateReason(reason);
    return false;
}

// Which tables keep their types by their indexes of mistyped rows: each table whose index is there
// and holds no row, put in `clean`; `tables` counts the books' tables.
//
// Read from each index's root page through the file SQLite has open, while the statement that
// names the pages holds the books' read lock, so no writer can change them meanwhile: a b-tree
// that holds nothing is one leaf page of no cell (SQLite's file format: the page's first byte
// 0x0A, its cell count in bytes 3 and 4). Two reads of a few bytes for each table, where asking
// SQLite prepares a statement for each. False, with nothing concluded, where the pages cannot be
// read so: books in WAL mode (their latest pages may stand in the log, not the file), a header
// of another kind, a failed or short read.
bool CleanByRootPages(sqlite3* db, std::set<std::string, std::less<>>* clean, std::size_t* tables) {
    Stmt q(db, "SELECT type, name, tbl_name, rootpage FROM sqlite_master");
    if (!q.Ok()) return false;
    const auto text = [&q](int col) {
        const unsigned char* bytes = sqlite3_value_text(q.Value(col));
        return std::string_view(bytes == nullptr ? "" : reinterpret_cast<const char*>(bytes),
                                bytes == nullptr ? 0 : sqlite3_value_bytes(q.Value(col)));
    };
    // SQLite's own tables, as LIKE 'sqlite%' names them.
    const auto sqlites = [](std::string_view name) {
        return name.size() >= 6 && strncasecmp(name.data(), "sqlite", 6) == 0;
    };
    sqlite3_file* file = nullptr;
    std::int64_t pageSize = 0;
    std::vector<std::string> named;
    std::vector<std::string> empty;
    int rc = SQLITE_ROW;
    while ((rc = q.Step()) == SQLITE_ROW) {
        // The read lock is the statement's from its first row to its last.
        if (file == nullptr) {
            unsigned char header[100];
            if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
                file == nullptr || file->pMethods == nullptr ||
                file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
                std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 ||
                header[19] != 1) {
                return false;
            }
            pageSize = header[16] << 8 | header[17];
            if (pageSize == 1) pageSize = 65536;
            if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return false;
        }
        const std::string_view type = text(0);
        const std::string_view name = text(1);
        if (sqlites(name)) continue;
        if (type == "table") {
            named.emplace_back(name);
            continue;
        }
        const std::string_view table = text(2);
        if (type != "index" || name.size() != table.size() + 9 || !name.starts_with(table) ||
            !name.ends_with("_mistyped") || q.Type(3) != SQLITE_INTEGER) {
            continue;
        }
        const std::int64_t root = sqlite3_value_int64(q.Value(3));
        unsigned char page[5];
        if (root < 2 || root > INT64_MAX / pageSize ||
            file->pMethods->xRead(file, page, sizeof page, (root - 1) * pageSize) != SQLITE_OK) {
            return false;
        }
        if (page[0] == 0x0A && page[3] == 0 && page[4] == 0) empty.emplace_back(table);
    }
    if (rc != SQLITE_DONE) return false;
    *tables = named.size();
    for (std::string& table : empty) {
        if (std::find(named.begin(), named.end(), table) != named.end())
            clean->insert(std::move(table));
    }
    return true;
}

// The same from the pages SQLite counts (dbstat), for books whose pages cannot be read above:
// one statement, which prepares a look-up of the schema for each index it counts.
bool CleanByPageCounts(sqlite3* db, std::set<std::string, std::less<>>* clean,
                       std::size_t* tables) {
    Stmt q(db,
           "SELECT t.name, i.name IS NOT NULL AND (SELECT ncell FROM dbstat WHERE name = i.name "
           "AND aggregate = 1) = 0 FROM sqlite_master AS t LEFT JOIN sqlite_master AS i ON "
           "i.type = 'index' AND i.tbl_name = t.name AND i.name = t.name || '_mistyped' WHERE "
           "t.type = 'table' AND t.name NOT LIKE 'sqlite%'");
    if (!q.Ok()) return false;
    *tables = 0;
    int rc = SQLITE_ROW;
    while ((rc = q.Step()) == SQLITE_ROW) {
        ++*tables;
        if (q.Type(1) == SQLITE_INTEGER && sqlite3_value_int64(q.Value(1)) == 1) {
            clean->insert(q.Text(0));
        }
    }
    return rc == SQLITE_DONE;
}

}  // namespace

bool TypesNeedWatching(sqlite3* db) {
    TypeChecks& checks = Checks();
    checks.clean.clear();
    std::size_t tables = 0;
    if (!CleanByRootPages(db, &checks.clean, &tables) &&
        !CleanByPageCounts(db, &checks.clean, &tables)) {
        // Books whose indexes cannot be looked at are looked at table by table, as reads come.
        checks.clean.clear();
        return true;
    }
    return checks.clean.size() != tables;
}

bool TablesKeepTypes(sqlite3* db, const std::vector<std::string>& tables) {
    TypeChecks& checks = Checks();
    bool kept = true;
    for (const std::string& table : tables) {
        if (checks.clean.contains(table)) continue;
        auto found = checks.kept.find(table);
        if (found == checks.kept.end()) {
            // Marked before the look, whose own statements read the table's schema.
            checks.kept[table] = true;
            const bool keeps =
                TableKeepsTypes(db, Session::Get().SelectedNo(), Session::Get().UserUtf8(), table);
            found = checks.kept.insert_or_assign(table, keeps).first;
        }
        kept = kept && found->second;
    }
    return kept;
}

void ForgetTypeChecks() {
    TypeChecks& checks = Checks();
    checks.kept.clear();
    checks.clean.clear();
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
