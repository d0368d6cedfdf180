// The product's database and environment managers, over the books the connection opened or a
// second opening of them for one data set.
#include <cstdlib>
#include <string>

#include "books/BkrDBMgr.h"
#include "books/BkrEnvMgr.h"
#include "books/records.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {
// g_copiesMade counts each manager CopyDBMgr hands out; g_copiesAlive also drops on each
// DeleteCopyDBMgr, so it counts the copies not yet deleted.
long g_copiesMade = 0;
long g_copiesAlive = 0;
}  // namespace

ClSysEnvMgr* ClSysEnvMgr::Inst() {
    static ClSysEnvMgr mgr;
    return &mgr;
}

// Answers 0 while the books are closed, the app_db_type setting ("0" when unset) otherwise, or the
// error code when the setting cannot be read or is no number.
long ClSysEnvMgr::GetAppDBType() {
    if (!Session::Get().IsOpen()) return 0;
    long type = 0;
    const long rc = books::ProductNumber(
        "app_db_type", "0", "0 the books' own manager, 1 a private one for a copied data set",
        &type);
    return rc == BKR_OK ? type : rc;
}

ClSysSrvDB::~ClSysSrvDB() {
    Close();
}

long ClSysSrvDB::Init(ClSysDB* sysDb, ClSysMngDB* mngDb) {
    if (sysDb == nullptr || mngDb == nullptr) return BKR_ERR_ARGUMENT;
    if (!Session::Get().IsOpen()) return BKR_ERR_NO_OBJECT;
    m_bound = true;
    return BKR_OK;
}

// Refused for the product's own manager, before Init, or for a key of 0 or less; a copy gets its
// own read-write handle to books.db, kept only when data_sets holds that db_key.
long ClSysSrvDB::Open(long dbKey) {
    if (dbKey <= 0 || !m_bound || m_product) return BKR_ERR_ARGUMENT;
    Session& s = Session::Get();
    if (!s.IsOpen()) return BKR_ERR_NO_OBJECT;
    // A second Open drops the handle of the first instead of leaking it.
    Close();
    std::string path = s.HomeDir() + "/books.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too.
        sqlite3_close_v2(db);
        return BKR_ERR_IO;
    }
    sqlite3_busy_timeout(db, 5000);
    int rc;
    {
        Stmt q(db, "SELECT 1 FROM data_sets WHERE db_key = ?1");
        q.Bind(1, dbKey);
        rc = q.Step();
    }
    if (rc != SQLITE_ROW) {
        sqlite3_close_v2(db);
        return rc == SQLITE_DONE ? BKR_NO_RECORD : BKR_ERR_IO;
    }
    m_db = db;
    m_key = dbKey;
    return BKR_OK;
}

long ClSysSrvDB::Close() {
    if (m_db != nullptr) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_key = 0;
    return BKR_OK;
}

// The product's manager reads the session's books; a copy reads its own handle, null until Open
// succeeds.
sqlite3* ClSysSrvDB::Handle() const {
    if (m_product) return Session::Get().Db();
    return m_db;
}

ClDBMgr::ClDBMgr() = default;

ClDBMgr* ClDBMgr::Inst() {
    // Built once, marked as the product's and bound, so its server database never opens a handle
    // of its own.
    static ClDBMgr* mgr = [] {
        static ClDBMgr product;
        product.m_srvDb.m_product = true;
        product.m_srvDb.m_bound = true;
        return &product;
    }();
    return mgr;
}

ClDBMgr* ClDBMgr::CopyDBMgr() {
    if (!Session::Get().IsOpen()) return nullptr;
    ++g_copiesMade;
    ++g_copiesAlive;
    return new ClDBMgr();
}

long ClDBMgr::DeleteCopyDBMgr(ClDBMgr* copy) {
    // The product's own manager is never deleted.
    if (copy == nullptr || copy == Inst()) return BKR_ERR_ARGUMENT;
    delete copy;
    --g_copiesAlive;
    return BKR_OK;
}

long ClDBMgr::Init(int) {
    return Session::Get().IsOpen() ? BKR_OK : BKR_ERR_NO_OBJECT;
}

ClSysDB* ClDBMgr::GetSysDB(int) {
    return &m_sysDb;
}

ClSysMngDB* ClDBMgr::GetSysMngDB(int) {
    return &m_mngDb;
}

ClSysSrvDB* ClDBMgr::GetSysSrvDB(int) {
    return &m_srvDb;
}

long ClDBMgr::CopiesMade() {
    return g_copiesMade;
}

long ClDBMgr::CopiesAlive() {
    return g_copiesAlive;
}
