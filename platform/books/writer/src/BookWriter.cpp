// Writes a new home with its books: the folders, the schema (made by the library) and the rows
// the tools and tests insert.
#include "books/BookWriter.h"

#include <unistd.h>

#include <filesystem>

#include "books/home.h"
#include "win/mbcs.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// Wraps one prepared statement for a single step; Int, Text and Blob return the statement so binds
// chain, and the destructor finalizes it when the writing method returns.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& Int(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Statement& Text(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a string_view over a temporary may end
        // before the step.
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Blob(int i, const void* v, int n) {
        sqlite3_bind_blob(stmt, i, v, n, SQLITE_TRANSIENT);
        return *this;
    }
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace

// Closes the connection only when Create opened it, never one lent through Attach; a temporary
// file that Commit did not rename is removed, so an abandoned or failed build leaves the old
// books.db as it was.
BookWriter::~BookWriter() {
    sqlite3_finalize(m_journal);
    if (m_db != nullptr && m_owned) sqlite3_close_v2(m_db);
    if (!m_tmpPath.empty()) {
        std::error_code ec;
        fs::remove(m_tmpPath, ec);
    }
}

// Makes home, home/output and home/settings (the empty suffix makes the home itself), then builds
// the books in a temporary file beside books.db; for a home "/h" and process 4242 that is
// "/h/books.db.new-4242".
bool BookWriter::Create(const std::string& home, std::string* error) {
    std::error_code ec;
    for (const char* sub : {"", "/output", "/settings"}) {
        fs::create_directories(home + sub, ec);
        if (ec) {
            *error = "cannot make " + home + sub + ": " + ec.message();
            return false;
        }
    }
    m_home = home;
    m_tmpPath = home + "/books.db.new-" + std::to_string(::getpid());
    // A file of that name left by an earlier run is removed first, so the build starts from an
    // empty database.
    fs::remove(m_tmpPath, ec);
    // Set before opening so that the destructor also closes the handle sqlite3_open hands back
    // when the open fails.
    m_owned = true;
    if (sqlite3_open(m_tmpPath.c_str(), &m_db) != SQLITE_OK) {
        *error = "cannot create " + m_tmpPath;
        return false;
    }
    // No rollback journal, no syncing and a 64 MiB page cache (negative sizes are in KiB); a crash
    // mid-build spoils only the temporary file, which replaces books.db only after Commit has
    // closed it.
    sqlite3_exec(m_db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;",
                 nullptr, nullptr, nullptr);
    if (!books::CreateSchema(m_db, error)) return false;
    // One transaction holds every row until Commit; if BEGIN fails, Failed() reports it.
    Exec("BEGIN");
    return !Failed();
}

// Detach first finalizes a journal statement prepared on the earlier connection; the new one is
// marked as borrowed so the destructor leaves it open.
void BookWriter::Attach(sqlite3* db) {
    Detach();
    m_db = db;
    m_owned = false;
}

// The cached journal statement belongs to the connection and must go with it; an owned connection
// stays set so Commit or the destructor can close it.
void BookWriter::Detach() {
    sqlite3_finalize(m_journal);
    m_journal = nullptr;
    if (!m_owned) m_db = nullptr;
}

// Ends the transaction Create began, adds planner figures, then closes and renames the temporary
// file over books.db; an error recorded by any earlier row stops it before the old file is
// touched.
bool BookWriter::Commit(std::string* error) {
    Exec("COMMIT");
    // Figures are gathered after COMMIT, over the finished rows; the insert that follows touches
    // only indexes named after their table plus _mistyped that ANALYZE left without a row, and
    // filters out NULL idx values because NOT IN against a list holding NULL matches nothing.
    Exec("ANALYZE");
    // ANALYZE leaves an empty index without figures, and SQLite then reckons its table's rows
    // wrong enough to scan a whole table through another index: an index of no rows says so.
    Exec(
        "INSERT INTO sqlite_stat1(tbl, idx, stat) SELECT tbl_name, name, '0 0' FROM sqlite_master "
        "WHERE type = 'index' AND name = tbl_name || '_mistyped' AND name NOT IN (SELECT idx "
        "FROM sqlite_stat1 WHERE idx IS NOT NULL)");
    // The cached statement is finalized before closing, since sqlite3_close returns SQLITE_BUSY
    // while statements remain.
    sqlite3_finalize(m_journal);
    m_journal = nullptr;
    if (Failed()) {
        *error = m_error;
        return false;
    }
    if (sqlite3_close(m_db) != SQLITE_OK) {
        *error = "cannot close " + m_tmpPath;
        return false;
    }
    m_db = nullptr;
    std::error_code ec;
    std::string target = m_home + "/books.db";
    // Journal files of the old books.db are removed so that SQLite cannot take them for files of
    // the new one after the rename.
    for (const char* stale : {"-journal", "-wal", "-shm"}) fs::remove(target + stale, ec);
    // The temporary file sits in the same folder, so rename replaces books.db in one step.
    fs::rename(m_tmpPath, target, ec);
    if (ec) {
        *error = "cannot replace " + target + ": " + ec.message();
        return false;
    }
    // An empty path tells the destructor there is no temporary file left to remove.
    m_tmpPath.clear();
    return true;
}

// Every statement here is an INSERT or UPDATE stepped once, so anything but SQLITE_DONE is an
// error; only the first is kept, with its SQL, so failures that follow from it do not hide it.
void BookWriter::Check(int rc, sqlite3_stmt* stmt) {
    if (rc != SQLITE_DONE && m_error.empty()) {
        m_error = sqlite3_errmsg(m_db);
        if (const char* sql = sqlite3_sql(stmt)) m_error += std::string(" in ") + sql;
    }
}

// Runs SQL that returns no rows; the first failure is kept, as "failed" when SQLite gives no
// message, and the message SQLite allocated is freed either way.
void BookWriter::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK && m_error.empty()) {
        m_error = message != nullptr ? message : "failed";
    }
    sqlite3_free(message);
}

void BookWriter::Setting(std::string_view key, std::string_view value) {
    // OR REPLACE lets a later call with the same key overwrite the value.
    Statement s(m_db, "INSERT OR REPLACE INTO product_settings(key, value) VALUES (?1, ?2)");
    s.Text(1, key).Text(2, value);
    Check(sqlite3_step(s.stmt), s.stmt);
}

// data_id is 16 bytes: a fixed pattern whose first four bytes are overwritten by the data number,
// lowest byte first, so data number 258 starts 02 01 00 00; group_id and db_key both take the data
// number through ?1.
void BookWriter::DataSet(const DataSetRow& r) {
    unsigned char id[16];
    for (int i = 0; i < 16; ++i) id[i] = static_cast<unsigned char>(0x5A ^ (i * 17));
    for (int i = 0; i < 4; ++i) id[i] = static_cast<unsigned char>(r.dataNo >> (8 * i));
    Statement s(m_db,
                "INSERT INTO data_sets(data_no, data_id, group_id, company_name, period_start,"
                " period_end, manufacturing_cost, interim_closing, form, companies_act,"
                " business_kind, taxation_type, tax_rounding, deduction_method,"
                " main_business_type, tax_inclusive, tax_paid_code, tax_received_code, db_key)"
                " VALUES (?1,?2,?1,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?1)");
    s.Int(1, r.dataNo).Blob(2, id, 16).Text(3, r.companyName).Int(4, r.periodStart);
    s.Int(5, r.periodEnd).Int(6, r.manufacturingCost).Int(7, r.interimClosing).Int(8, r.form);
    s.Int(9, r.companiesAct).Int(10, r.businessKind).Int(11, r.taxationType);
    s.Int(12, r.taxRounding).Int(13, r.deductionMethod).Int(14, r.mainBusinessType);
    s.Int(15, r.taxInclusive).Int(16, r.taxPaidCode).Int(17, r.taxReceivedCode);
    Check(sqlite3_step(s.stmt), s.stmt);
}

void BookWriter::User(std::string_view userId, std::string_view name, int firstNo, int selectedNo) {
    // OR REPLACE lets a later call for the same user overwrite the earlier row.
    Statement s(m_db,
                "INSERT OR REPLACE INTO users(user_id, name, first_data_no, selected_data_no)"
                " VALUES (?1, ?2, ?3, ?4)");
    s.Text(1, userId).Text(2, name).Int(3, firstNo).Int(4, selectedNo);
    Check(sqlite3_step(s.stmt), s.stmt);
}

void BookWriter::Account(int dataNo, const AccountRow& r) {
    // ?4 fills both formal_name and name, so an account's short name starts as its formal name
    // until ShortName changes it.
    Statement s(m_db,
                "INSERT INTO accounts(data_no, code, seq, formal_name, name, second_name, kind,"
                " side, class_code) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8)");
    s.Int(1, dataNo).Int(2, r.code).Int(3, r.seq).Text(4, r.formalName).Text(5, r.secondName);
    s.Int(6, r.kind).Int(7, r.side).Int(8, r.classCode);
    Check(sqlite3_step(s.stmt), s.stmt);
}

void BookWriter::Line(int dataNo, int code, int seq, std::uint32_t classCode) {
    // The hierarchy's names are cp932 and are converted to UTF-8, the encoding the books keep;
    // kind 2 marks a group or total line. An unknown class records an error and writes no row.
    const books::TotalLineDef* def = books::FindTotalLine(classCode);
    if (def == nullptr) {
        if (m_error.empty()) m_error = "no hierarchy line for class " + std::to_string(classCode);
        return;
    }
    Account(dataNo, {code, seq, cp932::ToUtf8(def->formalName), cp932::ToUtf8(def->secondName), 2,
                     def->side, classCode});
}

// Sets the flag on the one code of the data set; a code with no row is recorded as an error by
// NoteMissingAccount.
void BookWriter::Hide(int dataNo, int code) {
    Statement s(m_db, "UPDATE accounts SET hidden = 1 WHERE data_no = ?1 AND code = ?2");
    s.Int(1, dataNo).Int(2, code);
    Check(sqlite3_step(s.stmt), s.stmt);
    NoteMissingAccount(code);
}

void BookWriter::ShortName(int dataNo, int code, std::string_view name) {
    Statement s(m_db, "UPDATE accounts SET name = ?3 WHERE data_no = ?1 AND code = ?2");
    s.Int(1, dataNo).Int(2, code).Text(3, name);
    Check(sqlite3_step(s.stmt), s.stmt);
    NoteMissingAccount(code);
}

// sqlite3_changes counts the rows changed by the UPDATE just stepped; zero means no account of
// that data set had the code, so Hide(1, 99990000) on a chart without it records "no account
// 99990000". An UPDATE that already failed keeps Check's message.
void BookWriter::NoteMissingAccount(int code) {
    if (sqlite3_changes(m_db) == 0 && m_error.empty()) {
        m_error = "no account " + std::to_string(code);
    }
}

void BookWriter::Department(int dataNo, int code, std::string_view name, int parent, int kind,
                            int incomeCategory) {
    // ?2 fills both code and seq, so departments are ordered by their codes.
    Statement s(m_db,
                "INSERT INTO departments(data_no, code, seq, name, parent_code, kind,"
                " income_category) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6)");
    s.Int(1, dataNo).Int(2, code).Text(3, name).Int(4, parent).Int(5, kind).Int(6, incomeCategory);
    Check(sqlite3_step(s.stmt), s.stmt);
}

void BookWriter::Opening(int dataNo, int code, std::int64_t debit, std::int64_t credit) {
    Statement s(m_db,
                "INSERT INTO opening_balances(data_no, code, debit_amount, credit_amount)"
                " VALUES (?1, ?2, ?3, ?4)");
    s.Int(1, dataNo).Int(2, code).Int(3, debit).Int(4, credit);
    Check(sqlite3_step(s.stmt), s.stmt);
}

// The insert is prepared once and reused for every line; a failed prepare records the error and
// leaves the cache empty, so the next call prepares again.
void BookWriter::Journal(int dataNo, int txn, int line, int date, int monthPos,
                         const JournalSide& d, const JournalSide& c, std::string_view description) {
    if (m_journal == nullptr &&
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date,"
                           " month_pos, debit_code, debit_dept, debit_amount, debit_tax,"
                           " debit_tax_class, debit_tax_rate, debit_business_type, credit_code,"
                           " credit_dept, credit_amount, credit_tax, credit_tax_class,"
                           " credit_tax_rate, credit_business_type, description)"
                           " VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,"
                           "?17,?18,?19,?20)",
                           -1, &m_journal, nullptr) != SQLITE_OK) {
        if (m_error.empty()) m_error = sqlite3_errmsg(m_db);
        return;
    }
    sqlite3_stmt* s = m_journal;
    // Resetting lets the statement step again after the previous line's step finished it; every
    // parameter is rebound below.
    sqlite3_reset(s);
    // The nineteen integers follow the column order, so values[i] binds ?(i+1); the description is
    // ?20.
    std::int64_t values[] = {dataNo,   txn,   line,       date,   monthPos,       d.code, d.dept,
                             d.amount, d.tax, d.taxClass, d.rate, d.businessType, c.code, c.dept,
                             c.amount, c.tax, c.taxClass, c.rate, c.businessType};
    for (int i = 0; i < 19; ++i) sqlite3_bind_int64(s, i + 1, values[i]);
    sqlite3_bind_text(s, 20, description.data(), static_cast<int>(description.size()),
                      SQLITE_TRANSIENT);
    Check(sqlite3_step(s), s);
    // A row of tax marks is written only when a side carries the reduced rate or a missing
    // invoice, keyed by the same data, transaction and line numbers.
    if (d.reduced != 0 || d.noInvoice != 0 || c.reduced != 0 || c.noInvoice != 0) {
        Statement m(m_db,
                    "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_reduced, "
                    "debit_no_invoice, credit_reduced, credit_no_invoice) VALUES "
                    "(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        m.Int(1, dataNo).Int(2, txn).Int(3, line).Int(4, d.reduced).Int(5, d.noInvoice);
        m.Int(6, c.reduced).Int(7, c.noInvoice);
        Check(sqlite3_step(m.stmt), m.stmt);
    }
}

// Sets the code on every line already written for the transaction, so it belongs after the
// transaction's last Journal call; a transaction with no lines is not reported.
void BookWriter::Compound(int dataNo, int txn, int code) {
    Statement s(m_db,
                "UPDATE journal_lines SET compound_code = ?3 WHERE data_no = ?1 AND txn_no = ?2");
    s.Int(1, dataNo).Int(2, txn).Int(3, code);
    Check(sqlite3_step(s.stmt), s.stmt);
}

namespace {

// One row of the asset-kind master the writer adds: its code, UTF-8 name and method.
struct AssetKind {
    int code;
    const char8_t* name;
    int method;
};

// The asset kinds the product delivers, kinds 1 to 11.
constexpr AssetKind kAssetKinds[] = {
    {1, u8"建物", 2},       {2, u8"構築物", 2},       {3, u8"機械装置", 1},
    {4, u8"車両運搬具", 1}, {5, u8"工具器具備品", 1}, {6, u8"無形固定資産", 2},
    {7, u8"生物", 2},       {8, u8"一括償却資産", 4}, {9, u8"繰延資産", 2},
    {10, u8"少額資産", 2},  {11, u8"建設仮勘定", 2},
};

}  // namespace

// Each kind is inserted with OR IGNORE, so one that conflicts with a row the data set already has
// is skipped rather than recorded as an error.
void BookWriter::AssetKinds(int dataNo) {
    for (const AssetKind& k : kAssetKinds) {
        Statement s(m_db,
                    "INSERT OR IGNORE INTO asset_kinds(data_no, kind_code, name, method)"
                    " VALUES (?1, ?2, ?3, ?4)");
        s.Int(1, dataNo).Int(2, k.code).Text(3, U(k.name)).Int(4, k.method);
        Check(sqlite3_step(s.stmt), s.stmt);
    }
}

void BookWriter::FixedAsset(int dataNo, const FixedAssetRow& r) {
    // Writes the master row for the asset's own kind only when the data set lacks it, checked by
    // NOT EXISTS rather than through a constraint conflict; a kind outside 1 to 11, such as the
    // default 0, writes no master row.
    for (const AssetKind& k : kAssetKinds) {
        if (k.code != r.kind) continue;
        Statement s(m_db,
                    "INSERT INTO asset_kinds(data_no, kind_code, name, method) SELECT ?1, ?2, ?3,"
                    " ?4 WHERE NOT EXISTS (SELECT 1 FROM asset_kinds WHERE data_no = ?1 AND"
                    " kind_code = ?2)");
        s.Int(1, dataNo).Int(2, k.code).Text(3, U(k.name)).Int(4, k.method);
        Check(sqlite3_step(s.stmt), s.stmt);
    }
    // The 36 parameters follow the column list in order; the FixedAssetRow defaults fill whatever
    // the caller left unset.
    Statement s(m_db,
                "INSERT INTO fixed_assets(data_no, asset_no, code, name, quantity, memo, kind_code,"
                " method, useful_life, rate, acquisition_cost, compression_amount,"
                " opening_book_value, base_amount, closing_book_value, accumulated_depreciation,"
                " acquisition_date, service_date, retirement_kind, retirement_date,"
                " business_ratio, months, income_category, uniform, limit_entered, limit_value,"
                " revised_cost, inherited, inherited_book_value, year_depreciation, year_special,"
                " year_increased, year_expense, sga_share, sga_amount, manufacturing_amount)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16,"
                " ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32,"
                " ?33, ?34, ?35, ?36)");
    s.Int(1, dataNo).Int(2, r.assetNo).Text(3, r.code).Text(4, r.name).Text(5, r.quantity);
    s.Text(6, r.memo).Int(7, r.kind).Int(8, r.method).Int(9, r.life).Int(10, r.rate);
    s.Int(11, r.cost).Int(12, r.compression).Int(13, r.opening).Int(14, r.base);
    s.Int(15, r.closing).Int(16, r.accumulated).Int(17, r.acquired).Int(18, r.service);
    s.Int(19, r.retirementKind).Int(20, r.retired).Int(21, r.ratio).Int(22, r.months);
    s.Int(23, r.category).Int(24, r.uniform).Int(25, r.limitEntered).Int(26, r.limitValue);
    s.Int(27, r.revisedCost).Int(28, r.inherited).Int(29, r.inheritedValue);
    s.Int(30, r.depreciation).Int(31, r.special).Int(32, r.increased).Int(33, r.expense);
    s.Int(34, r.sgaShare).Int(35, r.sgaAmount).Int(36, r.manufacturingAmount);
    Check(sqlite3_step(s.stmt), s.stmt);
}

// A plain insert, so a kind saved twice for a data set is subject to whatever keys the table has.
void BookWriter::SavedStatement(int dataNo, int kind, std::string_view text) {
    Statement s(m_db, "INSERT INTO saved_statements(data_no, kind, content) VALUES (?1, ?2, ?3)");
    s.Int(1, dataNo).Int(2, kind).Text(3, text);
    Check(sqlite3_step(s.stmt), s.stmt);
}

}  // namespace tools
