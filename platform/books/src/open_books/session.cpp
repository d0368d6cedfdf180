// The open books of one run: the database and home opened, the user, the sets and the chart read
// once, statements that read every value at its full width, and the line on standard error. The
// rules the sets are held to as they are read are the rules room's; the product's classes stand
// on this.
#include "session.h"

#include "books/BookRules.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrBCoreCards.h"
#include "books/WriteGuards.h"
#include "books/home.h"
#include "classlib/WriteGuard.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace books {

namespace {

// The tables the statement being prepared on the run's books reads, as SQLite's authorizer tells
// them: a statement is held to its tables' types before it runs.
std::vector<std::string>* g_tablesRead = nullptr;

int NoteTableRead(void*, int action, const char* table, const char*, const char*, const char*) {
    if (action == SQLITE_READ && g_tablesRead != nullptr && table != nullptr &&
        std::strncmp(table, "sqlite_", 7) != 0 && std::strncmp(table, "pragma_", 7) != 0) {
        if (std::find(g_tablesRead->begin(), g_tablesRead->end(), table) == g_tablesRead->end())
            g_tablesRead->emplace_back(table);
    }
    return SQLITE_OK;
}

}  // namespace

Stmt::Stmt(sqlite3* db, const char* sql) {
    std::vector<std::string> tables;
    std::vector<std::string>* outer = std::exchange(g_tablesRead, &tables);
    const int rc =
        db == nullptr ? SQLITE_MISUSE : sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    g_tablesRead = outer;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    // A value stored as another type than its column's would be read as no row or as 0: the
    // statement answers as one that met it.
    if (!tables.empty() && !TablesKeepTypes(db, tables)) m_mismatch = true;
}

Stmt::~Stmt() {
    sqlite3_finalize(m_stmt);
}

Stmt& Stmt::Bind(int index, std::int64_t value) {
    if (m_stmt != nullptr) sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Stmt& Stmt::BindText(int index, std::string_view utf8) {
    if (m_stmt != nullptr) {
        sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    return *this;
}

Stmt& Stmt::BindBlob(int index, const void* data, int size) {
    if (m_stmt != nullptr) sqlite3_bind_blob(m_stmt, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

int Stmt::Step() {
    if (m_stmt == nullptr) return SQLITE_MISUSE;
    if (m_mismatch) return SQLITE_MISMATCH;
    if (m_done) return SQLITE_DONE;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) m_done = true;
    if (rc == SQLITE_ROW) ++m_rows;
    return rc;
}

namespace {

// A value that does not fit, as its reason names it: kept by the reason's text until a reader
// states it, for the box of a refused run to name it in the accountant's words too.
struct Misfit {
    std::string table, column, row, holds;
};
std::mutex g_misfitsMutex;
std::map<std::string, Misfit> g_misfits;

std::string ValueHeld(sqlite3_value* value, std::int64_t lo, std::int64_t hi, const char* range) {
    const auto text = [&] {
        const unsigned char* t = sqlite3_value_text(value);
        return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
    };
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return "holds " + std::to_string(sqlite3_value_int64(value)) +
                   ", which does not fit the field it is read into (" +
                   (range != nullptr ? std::string(range)
                                     : std::to_string(lo) + " to " + std::to_string(hi)) +
                   ")";
        case SQLITE_TEXT:
            return "holds the text '" + text() + "', not an integer";
        case SQLITE_FLOAT:
            return "holds the real number " + text() + ", not an integer";
        case SQLITE_NULL:
            return "holds NULL, not an integer";
        default:
            return "holds a blob of " + std::to_string(sqlite3_value_bytes(value)) +
                   " bytes, not an integer";
    }
}

}  // namespace

std::string MisfitReason(std::string_view table, std::string_view column, std::string_view row,
                         sqlite3_value* value, std::int64_t lo, std::int64_t hi,
                         const char* range) {
    return MisfitReason(table, column, row, ValueHeld(value, lo, hi, range));
}

namespace {

std::string MisfitText(std::string_view table, std::string_view column, std::string_view row,
                       std::string_view holds) {
    std::string where =
        table.empty() ? std::string(column) : std::string(table) + "." + std::string(column);
    if (!row.empty()) where += " of the row " + std::string(row);
    return where + " " + std::string(holds);
}

}  // namespace

std::string MisfitReason(std::string_view table, std::string_view column, std::string_view row,
                         std::string holds) {
    std::string reason = MisfitText(table, column, row, holds);
    Misfit misfit{std::string(table), std::string(column), std::string(row), std::move(holds)};
    std::lock_guard lock(g_misfitsMutex);
    g_misfits.emplace(reason, std::move(misfit));
    return reason;
}

void ListMisfit(std::string_view table, std::string_view column, std::string_view row,
                sqlite3_value* value, std::int64_t lo, std::int64_t hi, const char* range) {
    const std::string holds = ValueHeld(value, lo, hi, range);
    NoteMisfit(MisfitText(table, column, row, holds), table, column, row);
}

namespace {
std::mutex g_statedMutex;
std::set<std::string> g_stated;  // the reasons stated since the books were opened
}  // namespace

void StateReason(const std::string& reason) {
    {
        std::lock_guard lock(g_statedMutex);
        if (!g_stated.insert(reason).second) return;
        const std::string line = "books: " + reason + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    std::optional<Misfit> misfit;
    {
        std::lock_guard lock(g_misfitsMutex);
        if (const auto found = g_misfits.find(reason); found != g_misfits.end()) {
            misfit = found->second;
        }
    }
    // A value that does not fit is a fault of the books a desktop user reads in the box too.
    if (misfit) NoteMisfit(reason, misfit->table, misfit->column, misfit->row);
}

std::string Stmt::TableOf(int col) const {
    const char* table = sqlite3_column_table_name(m_stmt, col);
    if (table == nullptr) table = m_table;
    return table != nullptr ? table : "";
}

std::string Stmt::ColumnOf(int col) const {
    const char* column = sqlite3_column_origin_name(m_stmt, col);
    if (column == nullptr) column = sqlite3_column_name(m_stmt, col);
    return column != nullptr ? column : "?";
}

std::string Stmt::RowOf() const {
    std::string row = m_rowKey;
    for (int key : m_keyColumns) {
        const unsigned char* value = sqlite3_column_text(m_stmt, key);
        if (!row.empty()) row += ", ";
        row += std::string(sqlite3_column_name(m_stmt, key)) + " " +
               (value != nullptr ? reinterpret_cast<const char*>(value) : "NULL");
    }
    // Without a key, the row is named by its place in the statement's order.
    if (row.empty()) row = "read " + std::to_string(m_rows) + " in the statement's order";
    return row;
}

std::string Stmt::Reason(int col, std::string holds) const {
    return books::MisfitReason(TableOf(col), ColumnOf(col), RowOf(), std::move(holds));
}

std::string Stmt::MisfitReason(int col, std::int64_t lo, std::int64_t hi) const {
    return books::MisfitReason(TableOf(col), ColumnOf(col), RowOf(),
                               sqlite3_column_value(m_stmt, col), lo, hi);
}

std::int64_t Stmt::Misfit(int col, std::int64_t lo, std::int64_t hi) const {
    if (!m_mismatch) StateReason(MisfitReason(col, lo, hi));
    m_mismatch = true;
    return 0;
}

bool RegisterFunction(sqlite3* db, const char* name, int args,
                      void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
    const int rc = sqlite3_create_function(db, name, args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                           fn, nullptr, nullptr);
    return rc == SQLITE_OK || rc == SQLITE_BUSY;
}

std::optional<bool> HasTable(sqlite3* db, const char* name) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.BindText(1, name);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::nullopt;
}

std::string Stmt::Text(int col) const {
    const unsigned char* text = sqlite3_column_text(m_stmt, col);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string Stmt::Cp932(int col, cp932::LineEnds lineEnds) const {
    std::string converted, holds;
    if (!FileText(sqlite3_column_value(m_stmt, col), lineEnds, &converted, &holds)) [[unlikely]] {
        if (!m_mismatch) StateReason(Reason(col, std::move(holds)));
        m_mismatch = true;
    }
    return converted;
}

const void* Stmt::Blob(int col, int* size) const {
    *size = sqlite3_column_bytes(m_stmt, col);
    return sqlite3_column_blob(m_stmt, col);
}

void CopyField(char* dst, std::size_t size, std::string_view cp932Text) {
    std::memset(dst, 0, size);
    std::string_view cut = cp932::CutAt(cp932Text, size - 1);
    std::memcpy(dst, cut.data(), cut.size());
}

bool IsValidUserId(std::string_view utf8) {
    if (utf8.empty()) return false;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    std::string cp = cp932::FromUtf8(utf8);
    return cp.size() <= 64 && cp932::ToUtf8(cp) == utf8;
}

std::string CurrentUserName(std::string* reason) {
    std::string name;
    std::string source;
    if (const char* env = std::getenv("LINK_USER"); env != nullptr && *env != '\0') {
        name = env;
        source = "LINK_USER";
    } else {
        if (struct passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
            name = pw->pw_name;
        } else if (const char* user = std::getenv("USER"); user != nullptr) {
            name = user;
        }
        source = "the login name";
    }
    if (!IsValidUserId(name)) {
        if (reason != nullptr) {
            *reason = name.empty() ? "no user: LINK_USER is not set and there is no login name"
                                   : source + " \"" + name +
                                         "\" is not a valid user ID (at most 64 bytes, no '/', "
                                         "'\\', ':' or control characters)";
        }
        return {};
    }
    return name;
}

namespace {

// No file written by a link program may land on the books, elsewhere in their home than its
// output folder, in the settings (but through the settings code) or beside the programs. The
// home is the one opened, whatever its output folder points to.
void GuardHome(const std::string& dbPath) {
    const std::string home = dbPath.substr(0, dbPath.rfind('/'));
    books::ClearWriteGuards();
    books::GuardFromWrites(dbPath, books::GuardedPlace::Books);
    books::GuardFromWrites(home, books::GuardedPlace::Home);
    books::GuardFromWrites(home + "/settings", books::GuardedPlace::Settings);
    std::unique_ptr<char, decltype(&std::free)> exe(realpath("/proc/self/exe", nullptr),
                                                    &std::free);
    if (exe) {
        std::string programs = exe.get();
        books::GuardFromWrites(programs.substr(0, programs.rfind('/')),
                               books::GuardedPlace::Programs);
    }
    books::OpenToWrites(home + "/output");
    classlib::SetWriteGuard([](const std::string& linuxPath) {
        return books::GuardedPlaceOf(linuxPath) == books::GuardedPlace::None;
    });
}

// Whether the database file says it is kept in WAL mode (its read and write versions, bytes 18
// and 19 of the header, are 2): SQLite then needs its -wal and -shm files beside it even to read.
bool InWalMode(const std::string& dbPath) {
    unsigned char header[20] = {};
    FILE* file = std::fopen(dbPath.c_str(), "rb");
    if (file == nullptr) return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return read && header[18] == 2 && header[19] == 2;
}

}  // namespace

Session& Session::Get() {
    static Session session;
    return session;
}

bool Session::Open(OpenFailure* failure) {
    using Kind = OpenFailure::Kind;
    Close();
    sqlite3* db = nullptr;
    auto fail = [&](Kind kind, std::string subject, std::string reason) {
        *failure = OpenFailure{kind, std::move(subject), std::move(reason)};
        if (db != nullptr) sqlite3_close_v2(db);
        m_home.clear();
        return false;
    };
    const char* home = std::getenv("QUORVIN_HOME");
    if (home == nullptr || *home == '\0') {
        return fail(Kind::HomeNotSet, "", "QUORVIN_HOME is not set");
    }
    struct stat st {};
    if (stat(home, &st) != 0) {
        return fail(Kind::HomeMissing, home, std::string("the home ") + home + " does not exist");
    }
    if (!S_ISDIR(st.st_mode)) {
        return fail(Kind::HomeNotFolder, home,
                    std::string("the home ") + home + " is not a folder");
    }
    // Absolute from here on: the programs change their folder, and the settings and output
    // folders must stay beside the books that were opened.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(home, nullptr), &std::free);
    if (!real) {
        return fail(
            Kind::HomeUnusable, home,
            std::string("the home ") + home + " cannot be resolved: " + std::strerror(errno));
    }
    m_home = real.get();
    // The programs reach the settings and output folders through the drive form: it must lead
    // back to this very folder.
    std::string drive = win::ToDrivePath(m_home);
    std::optional<std::string> back = drive.empty() ? std::nullopt : win::ToLinuxPath(drive);
    if (!back || *back != m_home) {
        return fail(Kind::HomeUnusable, m_home,
                    "the home " + m_home +
                        " has no drive form that leads back to it (check LINK_DRIVES and that "
                        "its path is Shift_JIS text without '\\')");
    }
    NoteBrokenRowsFolder(m_home + "/output/");
    std::string dbPath = m_home + "/books.db";
    if (stat(dbPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail(Kind::BooksMissing, dbPath, "there is no books database " + dbPath);
    }
    // The connection is used by one thread at a time, so its calls need not take a lock.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        return fail(Kind::BooksUnreadable, dbPath,
                    "cannot open " + dbPath + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    }
    sqlite3_busy_timeout(db, 5000);
    GuardHome(dbPath);
    auto locked = [&] {
        return fail(Kind::BooksLocked, dbPath,
                    dbPath +
                        " is locked by another program; try again when it has let go of the "
                        "books");
    };
    int version = 0;
    {
        Stmt s(db, "PRAGMA user_version");
        const int rc = s.Step();
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return locked();
        if (rc != SQLITE_ROW) {
            const std::string message = sqlite3_errmsg(db);
            if (InWalMode(dbPath) && (sqlite3_errcode(db) == SQLITE_CANTOPEN ||
                                      sqlite3_errcode(db) == SQLITE_READONLY)) {
                // SQLite says only that it cannot write; the folder says why.
                std::string why = message;
                if (access(m_home.c_str(), W_OK) != 0) {
                    why = std::strerror(errno) + std::string(" (") + message + ")";
                } else if (const int sysErrno = sqlite3_system_errno(db); sysErrno != 0) {
                    why = std::strerror(sysErrno);
                }
                return fail(Kind::BooksUnreadable, dbPath,
                            "cannot read " + dbPath +
                                ": the books are in WAL mode, and their journal files (-wal, "
                                "-shm) cannot be made in the folder " +
                                m_home + ": " + why);
            }
            return fail(Kind::NotBooks, dbPath, dbPath + " is not a books database: " + message);
        }
        version = s.Get<int>(0);
        if (s.Mismatch()) {
            return fail(Kind::NotBooks, dbPath,
                        dbPath + " is not a books database: its schema version does not fit");
        }
    }
    if (version < 1) {
        return fail(Kind::NotBooks, dbPath,
                    dbPath + " is not a books database (no schema version)");
    }
    std::string userReason;
    std::string user = CurrentUserName(&userReason);
    if (user.empty()) {
        std::string named;
        if (const char* env = std::getenv("LINK_USER"); env != nullptr) named = env;
        return fail(Kind::UserInvalid, named, userReason);
    }
    {
        Stmt s(db, "SELECT first_data_no, selected_data_no FROM users WHERE user_id = ?1");
        s.BindText(1, user).Rows("user_id '" + user + "'");
        const int rc = s.Step();
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return locked();
        if (rc == SQLITE_DONE) {
            return fail(Kind::UserUnknown, user,
                        "the user \"" + user + "\" is not in the users of " + dbPath);
        }
        if (rc != SQLITE_ROW) {
            // A database of another kind, or books whose users cannot be read.
            return fail(Kind::NotBooks, dbPath, dbPath + ": " + sqlite3_errmsg(db));
        }
        std::string why;
        const std::optional<std::int32_t> first = s.Fit<std::int32_t>(0, &why);
        const std::optional<std::int32_t> selected =
            first ? s.Fit<std::int32_t>(1, &why) : std::nullopt;
        if (!selected) return fail(Kind::NotBooks, dbPath, dbPath + ": " + why);
        m_firstNo = *first;
        m_selectedNo = *selected;
    }
    m_db = db;
    m_userUtf8 = user;
    m_userCp932 = cp932::FromUtf8(user);
    // Books whose every table keeps its types need no statement looked at as it is prepared.
    if (TypesNeedWatching(db)) {
        sqlite3_set_authorizer(db, NoteTableRead, nullptr);
        // The users are held to their types here, before any program reads them its own way: a
        // row of no user (its user_id no text) ends the opening as books that cannot be read.
        if (!TablesKeepTypes(db, {"users"})) {
            m_db = nullptr;
            m_userUtf8.clear();
            m_userCp932.clear();
            return fail(Kind::NotBooks, dbPath,
                        "the users of " + dbPath + " hold a value of another type than its " +
                            "column's");
        }
    }
    // Each program answers such a user in its own words, which may speak of something else:
    // the log of a run says what is wrong.
    if (SelectedExists() == false) {
        StateReason("users of the row user_id '" + user + "': the selected data set " +
                    std::to_string(m_selectedNo) + " (selected_data_no) is not in data_sets");
    }
    return true;
}

void Session::MapForWalks() {
    if (m_db == nullptr || m_mapped) return;
    // Every mapped page a walk touches stays resident: the mapping covers the first 48 MB of
    // the books only, so memory stays bounded however large they grow; pages beyond it are read
    // as usual. A failure leaves the ordinary reads, which give the same rows.
    sqlite3_exec(m_db, "PRAGMA mmap_size = 50331648", nullptr, nullptr, nullptr);
    m_mapped = true;
}

void Session::Close() {
    {
        std::lock_guard lock(g_statedMutex);
        g_stated.clear();
    }
    {
        std::lock_guard lock(g_misfitsMutex);
        g_misfits.clear();
    }
    ForgetRuleChecks();
    ForgetTypeChecks();
    m_sets.clear();
    m_accounts.clear();
    m_journal.reset();
    m_journalNo = 0;
    m_announced = {};
    m_announcedNo = 0;
    m_journalDatesNo = 0;
    if (m_db != nullptr) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_home.clear();
    m_userUtf8.clear();
    m_userCp932.clear();
    m_firstNo = m_selectedNo = 0;
    m_mapped = false;
}

std::optional<long> DataNoById(sqlite3* db, const BYTE* dataId) {
    if (db == nullptr || dataId == nullptr) return 0;
    Stmt s(db, "SELECT data_no FROM data_sets WHERE data_id = ?1");
    s.BindBlob(1, dataId, 16);
    const int rc = s.Step();
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) return std::nullopt;
    const std::int64_t dataNo = s.Get(0, 1, INT32_MAX);
    if (s.Mismatch()) return std::nullopt;
    return static_cast<long>(dataNo);
}

long BindDataNo(const StDATAINFO* data, long* dataNo) {
    *dataNo = 0;
    if (data == nullptr) return BKR_ERR_ARGUMENT;
    const std::optional<long> found = Session::Get().DataNoById(data->dataId);
    if (!found) return BKR_ERR_IO;
    *dataNo = *found;
    return *dataNo != 0 ? BKR_OK : BKR_ERR_NO_OBJECT;
}

std::optional<long> Session::DataNoById(const BYTE* dataId) {
    return books::DataNoById(m_db, dataId);
}

std::optional<bool> Session::SelectedExists() {
    if (m_db == nullptr) return false;
    Stmt s(m_db, "SELECT 1 FROM data_sets WHERE data_no = ?1");
    s.Bind(1, m_selectedNo);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::nullopt;
}

ClSetBase* Session::SetObject(int kind) {
    if (m_db == nullptr) return nullptr;
    // The sets of a data set are made only for a selected data set the books hold; books that
    // cannot say whether they hold it give a set that answers the failure when it is used.
    const bool ofDataSet = kind != 5 && kind != 13;
    if (auto it = m_sets.find(kind); it != m_sets.end()) {
        ClSetBase* set = it->second.get();
        if (set->m_loadError == BKR_OK) return set;
        const std::optional<bool> selected = ofDataSet ? SelectedExists() : true;
        if (!selected) {
            set->m_loadError = BKR_ERR_IO;
        } else if (!*selected) {
            set->m_loadError = BKR_ERR_NO_OBJECT;
        } else {
            set->Rebind(set->m_dataNo);
        }
        return set;
    }
    std::optional<bool> selected = true;
    if (ofDataSet) {
        selected = SelectedExists();
        if (selected == false) return nullptr;
    }
    std::unique_ptr<ClSetBase> set;
    switch (kind) {
        case 1:
            set = std::make_unique<ClSetKamoku>(m_selectedNo);
            break;
        case 2:
            set = std::make_unique<ClSetBumon>(m_selectedNo);
            break;
        case 4:
            set = std::make_unique<ClSetShohizei>(m_selectedNo);
            break;
        case 5:
            set = std::make_unique<ClSetData>(m_selectedNo);
            break;
        case 13:
            set = std::make_unique<ClSetGengo>();
            break;
        default:
            set = MakeUtilitySet(kind, m_selectedNo, nullptr);
            if (set == nullptr) return nullptr;
            break;
    }
    if (!selected) set->m_loadError = BKR_ERR_IO;
    ClSetBase* raw = set.get();
    m_sets.emplace(kind, std::move(set));
    return raw;
}

const std::vector<StKAMOKUINFO>* Session::Accounts(long dataNo) {
    auto it = m_accounts.find(dataNo);
    if (it != m_accounts.end()) return &it->second;
    std::vector<StKAMOKUINFO> accounts;
    if (LoadAccounts(m_db, dataNo, &accounts) != BKR_OK) return nullptr;
    if (!TableKeepsRules(m_db, dataNo, "accounts")) return nullptr;
    return &(m_accounts[dataNo] = std::move(accounts));
}

long LoadAccounts(sqlite3* db, long dataNo, std::vector<StKAMOKUINFO>* accounts) {
    std::vector<StKAMOKUINFO> out;
    Stmt s(db,
           "SELECT code, seq, formal_name, name, second_name, kind, side, class_code, hidden, "
           "special FROM accounts WHERE data_no = ?1 ORDER BY code");
    s.Bind(1, dataNo).Rows("data_no " + std::to_string(dataNo), {0});
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        StKAMOKUINFO r{};
        r.code = s.Get<std::int32_t>(0);
        // The identifier is the data number and the code: stable for as long as the account is.
        std::uint32_t no = static_cast<std::uint32_t>(dataNo);
        std::memcpy(r.accountId, &no, 4);
        std::memcpy(r.accountId + 4, &r.code, 4);
        r.seq = s.Get<std::int16_t>(1);
        CopyField(r.formalName, sizeof r.formalName, s.Cp932(2));
        CopyField(r.name, sizeof r.name, s.Cp932(3));
        CopyField(r.secondName, sizeof r.secondName, s.Cp932(4));
        const BYTE kind = s.Get<BYTE>(5);
        r.kind = static_cast<BYTE>(r.code % 10000 != 0 ? 1 : (kind == 2 ? 2 : 0));
        r.notListed = r.kind == 2 ? 1 : 0;
        r.side = s.Get<BYTE>(6);
        r.classCode = s.Get<std::uint32_t>(7);
        r.hidden = static_cast<BYTE>(s.Get<BYTE>(8) != 0);
        r.special = s.Get<BYTE>(9);
        out.push_back(r);
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // A sub-account has its account's side and class.
    const StKAMOKUINFO* parent = nullptr;
    for (StKAMOKUINFO& r : out) {
        if (r.code % 10000 == 0) {
            parent = &r;
        } else if (parent != nullptr && parent->code == r.code / 10000 * 10000) {
            r.side = parent->side;
            r.classCode = parent->classCode;
        }
    }
    *accounts = std::move(out);
    return BKR_OK;
}

std::optional<bool> EvalOne(const StFINDINFO& c, std::optional<std::int64_t> field) {
    if (!field) return std::nullopt;
    std::int64_t v;
    switch (c.valueType) {
        case 2:
            v = c.value16;
            break;
        case 3:
            v = c.value32;
            break;
        case 19:
            v = c.valueU32;
            break;
        case 11:
        case 16:  // an 8-bit value (a search screen number)
            v = c.valueBytes[0];
            break;
        default:
            return std::nullopt;
    }
    std::int64_t f = *field;
    if (c.valueType == 19) f = static_cast<std::uint32_t>(f);
    switch (c.comparison) {
        case 1:
            return f == v;
        case 2:
            return f != v;
        case 3:
            return f > v;
        case 4:
            return f >= v;
        case 5:
            return f < v;
        case 6:
            return f <= v;
        default:
            return std::nullopt;
    }
}

}  // namespace books

namespace {
std::mutex g_findMutex;
std::vector<const StFINDINFO*> g_findLists;
}  // namespace

std::uint32_t FindListHandle(const StFINDINFO* list) {
    std::lock_guard lock(g_findMutex);
    for (std::size_t i = 0; i < g_findLists.size(); ++i) {
        if (g_findLists[i] == list) return static_cast<std::uint32_t>(i + 1);
    }
    g_findLists.push_back(list);
    return static_cast<std::uint32_t>(g_findLists.size());
}

const StFINDINFO* FindListFromHandle(std::uint32_t handle) {
    std::lock_guard lock(g_findMutex);
    if (handle == 0 || handle > g_findLists.size()) return nullptr;
    return g_findLists[handle - 1];
}
