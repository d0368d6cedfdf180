// Values as the tools that fill the books store them: every value is read by its type before any
// rule reads its table, so that a key stored as text (which matches no data set) or a value of
// another type is refused naming its table, row and column first, never passed over as no row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books/BookRules.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/mbcs.h"

namespace {

// Test text is UTF-8, as the books keep it, whatever the narrow literals are compiled to.
std::string Str(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class StoredTypes : public BooksHome {
protected:
    // Opens the books and asks what the readers of the journal, the marks and the chart ask:
    // the first line on standard error, and whether every read answered 0.
    std::string FirstReason(bool* allRead) {
        testing::internal::CaptureStderr();
        bool read = ClBkrConnect::Inst()->Initiate() == 0;
        auto* data =
            read ? static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1)) : nullptr;
        read = read && data != nullptr;
        if (read) {
            ClRuleKamoku totals;
            totals.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            read = totals.SetCurDataID(data->GetSelectedInfo()) == 0 &&
                   totals.MoveReady(1, 0, 0, nullptr, nullptr, 0) == 0;
            ClRuleShohizeiShinkoku tax;
            tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            StTAXREPORTRATEINFO rates[15] = {};
            StTAXREPORTBUSINESSTYPEINFO types[30] = {};
            read = read && tax.SetCurDataID(data->GetSelectedInfo()) == 0 &&
                   tax.SumTax(1, nullptr, rates, types, 0, 0, 0) == 0;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        ClBkrConnect::Inst()->Terminate();
        *allRead = read;
        return err.substr(0, err.find('\n'));
    }

    // The first column of the one row `sql` answers on `db`.
    static std::string Answer(sqlite3* db, const char* sql) {
        sqlite3_stmt* q = nullptr;
        std::string answer = "(no row)";
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW) {
            answer = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        }
        sqlite3_finalize(q);
        return answer;
    }

    // Forty text keys of 300 characters in the journal: rows enough that the index's root is a
    // page of pages.
    static std::string ManyTextKeys() {
        std::string sql = "CREATE TEMP TABLE line AS SELECT * FROM journal_lines WHERE txn_no = 2;";
        for (int i = 0; i < 40; ++i) {
            sql += "UPDATE temp.line SET data_no = printf('%0300dx', " + std::to_string(i) +
                   "); INSERT INTO journal_lines SELECT * FROM temp.line;";
        }
        return sql + "DROP TABLE temp.line;";
    }
};

// Each row's change is a form a tool stores; the first reason names the value, or there is none
// and every read answers as before.
TEST_F(StoredTypes, AValueOfAnotherTypeIsNamedFirstAndAWholeNumberIsTaken) {
    struct Case {
        const char* name;
        const char8_t* sql;
        const char8_t* first;  // the first reason's start; empty: read as before
    } const cases[] = {
        {"an empty cell as a line's data set",
         u8"UPDATE journal_lines SET data_no = '' WHERE txn_no = 2",
         u8"books: journal_lines.data_no of the row data_no '', txn_no 2, line_no 1 holds the text "
         u8"'', not an integer"},
        {"a transaction number as text",
         u8"UPDATE journal_lines SET txn_no = 'A-012' WHERE txn_no = 2",
         u8"books: journal_lines.txn_no of the row data_no 7, txn_no 'A-012', line_no 1 holds the "
         u8"text 'A-012'"},
        {"a full-width data set number of a mark",
         u8"INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) "
         u8"VALUES ('７', 1, 1, 1)",
         u8"books: journal_tax_marks.data_no of the row data_no '７', txn_no 1, line_no 1 holds "
         u8"the "
         u8"text '７'"},
        {"an amount as a blob", u8"UPDATE journal_lines SET debit_amount = x'31' WHERE txn_no = 2",
         u8"books: journal_lines.debit_amount of the row data_no 7, txn_no 2, line_no 1 holds a "
         u8"blob of 1 bytes"},
        {"a data set's field as an empty cell", u8"UPDATE data_sets SET deduction_method = ''",
         u8"books: data_sets.deduction_method of the row data_no 7 holds the text ''"},
        {"an account's name as Shift_JIS bytes in a blob",
         u8"UPDATE accounts SET name = x'8cbb8be0' WHERE code = 1110000",
         u8"books: accounts.name of the row data_no 7, code 1110000 holds a blob of 4 bytes, not "
         u8"text"},
        {"a line of another data set", u8"UPDATE journal_lines SET data_no = 8 WHERE txn_no = 2",
         u8""},
        {"another data set's text key",
         u8"UPDATE journal_lines SET data_no = 8, txn_no = 'x' WHERE txn_no = 2", u8""},
        // Books whose table lacks the index of mistyped rows (made before it, or re-created by
        // a tool with every column TEXT) are read through instead, with the same reason; a whole
        // number a re-created table keeps as text is refused there, as the schema's own table
        // never holds it.
        {"the index dropped",
         u8"DROP INDEX journal_lines_mistyped; "
         u8"UPDATE journal_lines SET data_no = '' WHERE txn_no = 2",
         u8"books: journal_lines.data_no of the row data_no '', txn_no 2, line_no 1 holds the text "
         u8"''"},
        {"re-created with every column TEXT",
         u8"CREATE TABLE copy AS SELECT * FROM opening_balances; DROP TABLE opening_balances; "
         u8"CREATE TABLE opening_balances(data_no TEXT, code TEXT, dept_code TEXT, debit_amount "
         u8"TEXT, credit_amount TEXT); INSERT INTO opening_balances SELECT * FROM copy; "
         u8"DROP TABLE copy; INSERT INTO opening_balances VALUES ('7', '1110000', '0', '10000', "
         u8"'0')",
         u8"books: opening_balances was made again with other column types than the books' "
         u8"schema gives it (data_no, code, dept_code, debit_amount, credit_amount)"},
        {"a whole number as text and as a real",
         u8"UPDATE journal_lines SET debit_amount = ' ' || debit_amount || ' ', credit_amount = "
         u8"credit_amount * 1.0, txn_no = '2' WHERE txn_no = 2",
         u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec(Str(c.sql) + ";");
        bool read = false;
        const std::string first = FirstReason(&read);
        if (*c.first == u8'\0') {
            EXPECT_EQ(first, "");
            EXPECT_TRUE(read);
        } else {
            EXPECT_EQ(first.substr(0, Str(c.first).size()), Str(c.first)) << first;
            EXPECT_FALSE(read);
        }
    }
}

// Whether a table's values need a look is decided once as the books open, from its index of
// mistyped rows: that look sees the books as SQLite does, in either journal mode, also where the
// value stands in the WAL alone and not yet in the file itself.
TEST_F(StoredTypes, TheOpeningSeesTheBooksAsSqliteDoesInEitherJournal) {
    const char* textKey = "UPDATE journal_lines SET data_no = '' WHERE txn_no = 2";
    struct Case {
        const char* name;
        bool wal;
        const char* sql;
        bool named;  // the run names the text key first
    } const cases[] = {
        {"clean", false, "", false},
        {"clean, in WAL mode", true, "", false},
        {"a text key", false, textKey, true},
        {"a text key in the WAL alone", true, textKey, true},
        {"a text key, the index dropped", false,
         "DROP INDEX journal_lines_mistyped; UPDATE journal_lines SET data_no = '' WHERE txn_no "
         "= 2",
         true},
        // Books of the smallest and the largest page SQLite makes.
        {"a text key, pages of 512 bytes", false,
         "PRAGMA page_size = 512; VACUUM; UPDATE journal_lines SET data_no = '' WHERE txn_no = 2",
         true},
        {"a text key, pages of 65536 bytes", false,
         "PRAGMA page_size = 65536; VACUUM; UPDATE journal_lines SET data_no = '' WHERE txn_no = "
         "2",
         true},
        {"clean, pages of 65536 bytes", false, "PRAGMA page_size = 65536; VACUUM", false},
        // Rows enough that the index's root is a page of pages.
        {"many text keys", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.wal) {
            // The fixture's connection keeps what it writes in the WAL while it stays open.
            Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
            ASSERT_EQ(sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr),
                      SQLITE_OK);
        }
        Exec(std::string(c.sql) + ";");
        if (std::string(c.name) == "many text keys") {
            Exec(ManyTextKeys());
            EXPECT_EQ(Answer(m_db,
                             "SELECT pagetype FROM dbstat WHERE name = 'journal_lines_mistyped' "
                             "AND path = '/'"),
                      "internal");
        }
        sqlite3* opened = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2((m_dir / "books.db").c_str(), &opened, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        EXPECT_EQ(books::TypesNeedWatching(opened), c.named);
        sqlite3_close(opened);
        bool read = false;
        const std::string first = FirstReason(&read);
        const std::string named = "books: journal_lines.data_no of the row data_no '";
        EXPECT_EQ(first.substr(0, named.size()), c.named ? named : "") << first;
        EXPECT_EQ(read, !c.named);
        if (c.wal && *c.sql != '\0') {
            // The value is in the WAL, not yet in the file.
            EXPECT_GT(std::filesystem::file_size(m_dir / "books.db-wal"), 32U);
        }
    }
    books::ForgetTypeChecks();
}

// Every key of every table, and every data_no and user_id, as a tool stores a cell it cannot
// read as an integer (or a blob where text belongs): the row is of the run's data set and user
// in every other column, and is named, never passed over as a row of no data set.
TEST_F(StoredTypes, AKeyOfAnotherTypeIsNamedInEveryTable) {
    struct Column {
        std::string name, type;
        bool key;
    };
    std::vector<std::pair<std::string, std::vector<Column>>> tables;
    {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(m_db,
                               "SELECT m.name, p.name, upper(p.type), p.pk FROM sqlite_master "
                               "m, pragma_table_info(m.name) p WHERE m.type = 'table' AND "
                               "m.name NOT LIKE 'sqlite%' ORDER BY m.name, p.cid",
                               -1, &q, nullptr),
            SQLITE_OK);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            if (tables.empty() || tables.back().first != table) tables.push_back({table, {}});
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
            tables.back().second.push_back(
                {name, reinterpret_cast<const char*>(sqlite3_column_text(q, 2)),
                 sqlite3_column_int(q, 3) > 0 || name == "data_no" || name == "user_id"});
        }
        sqlite3_finalize(q);
    }
    ASSERT_FALSE(tables.empty());
    for (const auto& [table, columns] : tables) {
        for (const Column& tested : columns) {
            // An INTEGER PRIMARY KEY is the rowid, which SQLite holds to an integer itself.
            const bool rowid = tested.type == "INTEGER" &&
                               std::count_if(columns.begin(), columns.end(),
                                             [](const Column& c) { return c.key; }) == 1;
            if (!tested.key || rowid) continue;
            SCOPED_TRACE(table + "." + tested.name);
            TearDown();
            SetUp();
            std::string names, values;
            int distinct = 900000;
            for (const Column& c : columns) {
                names += (names.empty() ? "" : ", ") + c.name;
                std::string value;
                if (&c == &tested) {
                    value = c.type.find("INT") != std::string::npos ? "'x1'" : "x'01'";
                } else if (c.name == "data_no") {
                    value = "7";
                } else if (c.name == "user_id") {
                    value = "'tanaka'";
                } else if (c.type.find("INT") != std::string::npos) {
                    value = std::to_string(++distinct);
                } else if (c.type.find("BLOB") != std::string::npos) {
                    value = "randomblob(16)";
                } else {
                    value = "'k" + std::to_string(++distinct) + "'";
                }
                values += (values.empty() ? "" : ", ") + value;
            }
            Exec("PRAGMA ignore_check_constraints = ON; PRAGMA foreign_keys = OFF; INSERT INTO " +
                 table + "(" + names + ") VALUES (" + values + ");");
            // The users are held to their types as the books open: the opening itself fails.
            const bool users = table == "users";
            testing::internal::CaptureStderr();
            const long opened = ClBkrConnect::Inst()->Initiate();
            const bool kept = !users && opened == 0 && books::TablesKeepTypes(m_db, {table});
            const std::string said = testing::internal::GetCapturedStderr();
            ClBkrConnect::Inst()->Terminate();
            EXPECT_EQ(opened == 0, !users) << said;
            EXPECT_FALSE(kept);
            const std::string named = "books: " + table + "." + tested.name + " of the row ";
            EXPECT_EQ(said.substr(0, named.size()), named) << said;
        }
    }
}

// The opening's verdict against every state a books file is left in by the tools that write it:
// whatever journal the last writer kept, however its pages were moved, whoever holds it open, a
// text key the books hold is named first, and books that hold none are found clean.
TEST_F(StoredTypes, TheOpeningSeesTheBooksAsSqliteDoesInEveryStateOfTheFile) {
    const std::string textKey = "UPDATE journal_lines SET data_no = '' WHERE txn_no = 2;";
    const std::string keysDeleted =
        ManyTextKeys() + "DELETE FROM journal_lines WHERE data_no <> 7;";
    // Pages enough that a writer's changes leave its cache for the file before it commits.
    const std::string filler =
        "CREATE TABLE filler(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 400) INSERT INTO filler SELECT randomblob(1000) FROM n;";
    enum class Other {
        None,
        Writing,      // another connection's write transaction, not committed
        Reading,      // another connection's read transaction
        Committing,   // another connection's commit, waiting on a reader (PENDING)
        KilledWriter  // a writer gone mid-transaction, its journal hot
    };
    struct Case {
        const char* name;
        std::string sql;  // run on the books and committed
        Other other;
        std::string other_sql;  // the other connection's uncommitted change
        bool named;             // the run names the text key first
        bool watched;           // the opening's verdict: some table needs its values looked at
    } const cases[] = {
        {"a text key, the journal truncated", "PRAGMA journal_mode = TRUNCATE;" + textKey,
         Other::None, "", true, true},
        {"clean, the journal persisted",
         "PRAGMA journal_mode = PERSIST; UPDATE data_sets SET "
         "company_name = company_name;",
         Other::None, "", false, false},
        {"a text key, the journal persisted", "PRAGMA journal_mode = PERSIST;" + textKey,
         Other::None, "", true, true},
        {"a text key, the WAL checkpointed whole",
         "PRAGMA journal_mode = WAL;" + textKey + "PRAGMA wal_checkpoint(TRUNCATE);", Other::None,
         "", true, true},
        {"clean, the WAL checkpointed whole",
         "PRAGMA journal_mode = WAL; PRAGMA wal_checkpoint(TRUNCATE);", Other::None, "", false,
         false},
        {"a text key, WAL and back",
         "PRAGMA journal_mode = WAL;" + textKey + "PRAGMA journal_mode = DELETE;", Other::None, "",
         true, true},
        // A dropped table's root page is filled by the last one, so the roots move.
        {"a text key, vacuumed in full, a table dropped",
         "PRAGMA auto_vacuum = FULL; VACUUM; DROP TABLE eras;" + textKey, Other::None, "", true,
         true},
        {"a text key, vacuumed step by step, a table dropped",
         "PRAGMA auto_vacuum = INCREMENTAL; VACUUM; DROP TABLE eras; PRAGMA "
         "incremental_vacuum;" +
             textKey,
         Other::None, "", true, true},
        {"clean, vacuumed in full, a table dropped",
         "PRAGMA auto_vacuum = FULL; VACUUM; DROP TABLE eras;", Other::None, "", false, false},
        {"many text keys deleted", keysDeleted, Other::None, "", false, false},
        {"many text keys deleted, one planted", keysDeleted + textKey, Other::None, "", true, true},
        // What another connection has not committed is not the books' yet.
        {"a text key, another connection mending it", textKey, Other::Writing,
         "UPDATE journal_lines SET data_no = 7 WHERE txn_no = 2", true, true},
        {"clean, another connection writing a text key", "", Other::Writing, textKey, false, false},
        {"a text key, another connection reading", textKey, Other::Reading, "", true, true},
        // Books no reader can open now are watched whole.
        {"clean, another connection's commit waiting", "", Other::Committing, textKey, false, true},
        {"a text key, a writer killed mending it", filler + textKey, Other::KilledWriter,
         "UPDATE journal_lines SET data_no = 7 WHERE txn_no = 2; UPDATE filler SET b = "
         "randomblob(1000)",
         true, true},
        {"a text key, a table renamed and made again",
         "ALTER TABLE journal_lines RENAME TO old_lines; CREATE TABLE journal_lines AS SELECT * "
         "FROM old_lines; DROP TABLE old_lines;" +
             textKey,
         Other::None, "", true, true},
        // An index of the name on another table is that table's.
        {"a text key, the index on another table",
         "DROP INDEX journal_lines_mistyped; CREATE INDEX journal_lines_mistyped ON "
         "accounts(code) WHERE code IS NULL;" +
             textKey,
         Other::None, "", true, true},
    };
    const fs::path db = m_dir / "books.db";
    const fs::path journal = m_dir / "books.db-journal";
    const fs::path kept = m_dir / "kept";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec(c.sql);
        sqlite3* other = nullptr;
        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
        const auto run = [other](const std::string& sql) {
            ASSERT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg(other);
        };
        switch (c.other) {
            case Other::None:
                break;
            case Other::Writing:
                run("BEGIN IMMEDIATE;" + c.other_sql);
                break;
            case Other::Reading:
                run("BEGIN; SELECT count(*) FROM journal_lines");
                break;
            case Other::Committing:
                // The reader keeps the commit waiting; the commit keeps new readers out.
                ASSERT_EQ(sqlite3_open(db.c_str(), &reader), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM journal_lines", nullptr,
                                       nullptr, nullptr),
                          SQLITE_OK);
                run("BEGIN IMMEDIATE;" + c.other_sql);
                ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_BUSY);
                break;
            case Other::KilledWriter:
                // The files as a writer killed here leaves them: its changed pages in the
                // books, the pages they replaced in the journal.
                run("PRAGMA cache_size = 2; BEGIN;" + c.other_sql);
                ASSERT_TRUE(fs::exists(journal));
                fs::create_directory(kept);
                fs::copy_file(db, kept / "books.db");
                {
                    // The mended key has reached the books' file itself.
                    sqlite3* file = nullptr;
                    const std::string uri = "file:" + (kept / "books.db").string() + "?immutable=1";
                    ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &file,
                                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
                              SQLITE_OK);
                    EXPECT_EQ(Answer(file,
                                     "SELECT count(*) FROM journal_lines WHERE typeof(data_no) "
                                     "<> 'integer'"),
                              "0");
                    sqlite3_close(file);
                }
                fs::copy_file(journal, kept / "books.db-journal");
                break;
        }
        if (c.other == Other::KilledWriter) {
            sqlite3_close(other);
            other = nullptr;
            fs::copy_file(kept / "books.db", db, fs::copy_options::overwrite_existing);
            fs::copy_file(kept / "books.db-journal", journal);
            fs::remove_all(kept);
        }
        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(books::TypesNeedWatching(opened), c.watched);
        sqlite3_close(opened);
        if (c.other == Other::Committing) {
            // The run itself would wait for the lock: it reads the books as they were.
            sqlite3_close(reader);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        bool read = false;
        const std::string first = FirstReason(&read);
        const std::string named = "books: journal_lines.data_no of the row data_no '";
        EXPECT_EQ(first.substr(0, named.size()), c.named ? named : "") << first;
        EXPECT_EQ(read, !c.named);
        sqlite3_close(other);
    }
    books::ForgetTypeChecks();
}

}  // namespace
