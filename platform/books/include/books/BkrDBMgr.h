// The database library of the accounting product: the manager of the books' databases. The
// product's manager (`Inst`) works on the books the connection opened; a copy made by
// `CopyDBMgr` opens the books a second time for a data set of its own.
#pragma once

struct sqlite3;

// The product's system and management databases: the books of the connection.
class ClSysDB {};
class ClSysMngDB {};

// The server database that holds a data set.
class ClSysSrvDB {
public:
    ClSysSrvDB() = default;
    virtual ~ClSysSrvDB();
    ClSysSrvDB(const ClSysSrvDB&) = delete;
    ClSysSrvDB& operator=(const ClSysSrvDB&) = delete;

    // Binds the server database to the product's databases; -1003 when one is missing, -1004
    // without a connection.
    long Init(ClSysDB* sysDb, ClSysMngDB* mngDb);
    // Opens the books a second time for the data set with this database key: -1003 for a key of
    // 0 or less or an unbound database, 5000 when no data set has the key, -1000 when the books
    // cannot be opened.
    virtual long Open(long dbKey);
    long Close();

    // The open books, or NULL.
    sqlite3* Handle() const;
    long OpenKey() const { return m_key; }

private:
    friend class ClDBMgr;
    bool m_bound = false;
    bool m_product = false;  // the product's own: the connection's books, never closed here
    sqlite3* m_db = nullptr;
    long m_key = 0;
};

class ClDBMgr {
public:
    static ClDBMgr* Inst();
    virtual ~ClDBMgr() = default;
    ClDBMgr(const ClDBMgr&) = delete;
    ClDBMgr& operator=(const ClDBMgr&) = delete;

    // A private manager (delete it through DeleteCopyDBMgr); NULL without a connection.
    ClDBMgr* CopyDBMgr();
    // -1003 for NULL or the product's own manager.
    long DeleteCopyDBMgr(ClDBMgr* copy);
    long Init(int flag);

    ClSysDB* GetSysDB(int flag);
    ClSysMngDB* GetSysMngDB(int flag);
    ClSysSrvDB* GetSysSrvDB(int flag);

    // Private managers made so far and those still alive, for checks of their lifecycle.
    static long CopiesMade();
    static long CopiesAlive();

private:
    ClDBMgr();

    ClSysDB m_sysDb;
    ClSysMngDB m_mngDb;
    ClSysSrvDB m_srvDb;
};
