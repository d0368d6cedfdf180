// The business core of the accounting product: set objects (data sets, accounts, departments,
// consumption-tax settings, eras), the current user, the fiscal period and the account-total rule.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "books/BkrCmn.h"
#include "books/records.h"
#include "books/uty_records.h"
#include "win/types.h"

struct sqlite3;
class ClBkrPeriod;
class ClSysDB;
class ClSysMngDB;
class ClSysSrvDB;
namespace books {
class Session;
}

// The manager of a data set's set objects. `Inst` is the product's manager of the current data
// set; a manager made with `new` is a private one that reads the books through the server
// database it is set up with and holds its own sets, bound to the data set it is told.
class ClSetMgr {
public:
    static ClSetMgr* Inst();
    ClSetMgr();
    virtual ~ClSetMgr();
    ClSetMgr(const ClSetMgr&) = delete;
    ClSetMgr& operator=(const ClSetMgr&) = delete;

    // The private manager's sets only: NULL for kinds not loaded yet.
    ClSetBase* GetSetObject(int kind, int flag);

    // -1003 for a missing database, -1004 for a server database that is not open.
    long Setup(ClSysDB* sysDb, ClSysMngDB* mngDb, ClSysSrvDB* srvDb);
    long AttachOptLink(ClOptLink* link);
    // Mode 0 loads the sets of the whole books (5 data sets, 13 eras); mode 1 the sets of the
    // data set named by LetSetDataID (1 accounts, 2 departments, 4 consumption-tax settings, and
    // the sets of BkrBCoreCards.h: 6, 19, 20, 24, 27).
    // The sets are kept even when one cannot be read; that set's read error is answered.
    long LoadSets(int mode, int flag);
    // Names the data set the sets of mode 1 belong to; -1004 when the books do not hold it.
    long LetSetDataID(const StDATAINFO* data);
    // Attaches every loaded set to this manager.
    long LetSetAttachSetMgr();
    // Drops every set; the manager can be set up again.
    long Shutdown();

private:
    bool m_ready = false;
    sqlite3* m_db = nullptr;  // NULL: the connection's books
    ClOptLink* m_optLink = nullptr;
    long m_dataNo = 0;
    std::map<int, std::unique_ptr<ClSetBase>> m_sets;
};

// Base of the set objects. A set is read from the books once, on first use, and walked in memory
// through cursors: 0 a record delivered, 5000 no further record. A set whose read failed holds no
// record: its cursors and getters answer the read's error until a later read succeeds.
class ClSetBase {
public:
    virtual ~ClSetBase() = default;

    long AttachSetMgr(ClSetMgr* mgr);
    // Binds the set to the data set whose ID leads the record; a set whose read failed reads again.
    long SetCurDataID(const StDATAINFO* data);
    // 0, or the error of the set's last read of the books (-1000 a read that failed).
    long LoadError() const { return m_loadError; }

    long GetCursor(long* handle);
    long ReadyCursor(long handle, int flag = 0);
    long ReleaseCursor(long handle);
    // Writes what the set holds changed; 0 when nothing is pending.
    virtual long Save() { return BKR_OK; }

protected:
    // `db` NULL: the books of the current connection.
    explicit ClSetBase(long dataNo, sqlite3* db = nullptr) : m_dataNo(dataNo), m_db(db) {}
    sqlite3* Db() const;
    // Rebinding to another data set reloads what the set holds; a set that does not depend on the
    // data set reads again only when its last read failed.
    virtual long Rebind(long dataNo);
    // Reads the records for m_dataNo, keeping none when the read fails; answers m_loadError.
    virtual long Load() { return m_loadError = BKR_OK; }
    // The position of an open cursor, or nullptr for an unknown handle.
    std::size_t* CursorPos(long handle);

    long m_dataNo;
    ClSetMgr* m_mgr = nullptr;
    sqlite3* m_db;
    long m_loadError = BKR_OK;

private:
    // The connection keeps its sets: it reads a failed one again when it is asked for it.
    friend class books::Session;

    std::map<long, std::size_t> m_cursors;
    long m_nextHandle = 1;
};

class ClSetData : public ClSetBase {
public:
    explicit ClSetData(long selectedNo, sqlite3* db = nullptr);

    long GetDatCursor(long* handle) { return GetCursor(handle); }
    long ReadyDat(long handle, int flag) { return ReadyCursor(handle, flag); }
    long WalkDat(StDATAINFO* out, long handle);
    // The record before the one the cursor delivered last; 5000 when there is none.
    long WalkBackDat(StDATAINFO* out, long handle);
    long ReleaseDatCursor(long handle) { return ReleaseCursor(handle); }
    // Replaces the record the cursor delivered last (same data number) until Save writes it.
    long EditDat(const StDATAINFO* data, long handle);
    long Save() override;

    // The selected data set; all zero when the selected number names no data set.
    const StDATAINFO* GetSelectedInfo() const { return &m_selected; }
    // Selects another data set by its number; -1004 when there is none.
    long Select(long dataNo);
    // A new period object of the selected data set (the caller deletes it); NULL without one.
    ClBkrPeriod* GetBkrPeriod() const;

    // Companies, read from the books when a company cursor is opened.
    long GetKshCursor(long* handle);
    long ReadyKsh(long handle) { return ReadyCursor(handle, 0); }
    // -1001 for a company whose stored codes do not fit their fields.
    long WalkKsh(StKAISHAINFO* out, long handle);
    long ReleaseKshCursor(long handle) { return ReleaseCursor(handle); }

protected:
    long Load() override;

private:
    std::vector<StKAISHAINFO> m_companies;
    std::vector<std::string> m_companyFits;  // why a company does not fit, empty when it does
    std::vector<StDATAINFO> m_sets;
    std::vector<long> m_edited;
    StDATAINFO m_selected{};
    long m_closingDay = 31;
};

class ClSetKamoku : public ClSetBase {
public:
    explicit ClSetKamoku(long dataNo, sqlite3* db = nullptr);

    // Accounts, sub-accounts and hierarchy lines in code order.
    long Walk(StKAMOKUINFO* out, long handle);
    // The next entry from the cursor that meets the conditions (items 2 code, 16 class code).
    long WalkFind(const StFINDINFO* conditions, StKAMOKUINFO* out, long handle);
    long GetCount(long* count) const;

    // Empty when the read failed (LoadError).
    const std::vector<StKAMOKUINFO>& Entries() const { return m_entries; }

protected:
    long Rebind(long dataNo) override;
    long Load() override;

private:
    std::vector<StKAMOKUINFO> m_entries;
};

class ClSetBumon : public ClSetBase {
public:
    explicit ClSetBumon(long dataNo, sqlite3* db = nullptr);

    long Walk(StBUMONINFO* out, long handle);
    // Items 1 department code, 16 kind.
    long WalkFind(const StFINDINFO* conditions, StBUMONINFO* out, long handle);
    long GetBmnCount(long* count, int flag) const;
    long GetInfoByCode(long code, StBUMONINFO* out, long handle) const;
    long GetParentInfo(const StBUMONINFO* department, StBUMONINFO* parent) const;
    // The departments a calculation department adds up, read from the books on every call.
    long GetCalcReferenceCount(long* count, long calcCode) const;
    // Reference `index` (from 0): the department's record and its sign (1 added, -1 taken off).
    long GetCalcReference(long calcCode, long index, StBUMONINFO* reference, long* sign) const;

    // Empty when the read failed (LoadError).
    const std::vector<StBUMONINFO>& Entries() const { return m_entries; }

protected:
    long Rebind(long dataNo) override;
    long Load() override;

private:
    std::vector<StBUMONINFO> m_entries;
};

class ClSetShohizei : public ClSetBase {
public:
    explicit ClSetShohizei(long dataNo, sqlite3* db = nullptr) : ClSetBase(dataNo, db) {}
    // The consumption-tax settings of the bound data set; -1004 when it does not exist, -1000
    // when the books cannot be read.
    long Get(StSHOHIZEIINFO* out);
    // The number of tax rates the return knows: 10 %, 8 % reduced, 8 %, 5 % and 3 %.
    long GetTaxRateCount() const { return 5; }
    // The first day of the tax rate in force on `date`; 5000 before the first rate.
    long GetTaxRateDay(long date, long* day);
};

class ClSetGengo : public ClSetBase {
public:
    explicit ClSetGengo(sqlite3* db = nullptr);
    // Eras from the oldest.
    long Walk(StGENGOINFO* out, long handle);
    // Converts the request's value: type 0 a date yyyymmdd, type 1 a western year (its era at
    // the year's last day). Texts 0 era name, 1 era letter, 2 era year, 3 the era date
    // ("令和6年4月1日", type 1 "令和6年"). 5000 before the first era, -1003 for an unknown type or
    // a bad value.
    long GetGengo(int type, StREQUESTGENGOINFO* request) const;

protected:
    long Load() override;

private:
    std::vector<StGENGOINFO> m_entries;
};

class ClSysUser {
public:
    // The current user's ID (CP932) into a 65-byte buffer.
    long GetCurUserID(char* out);
    // The user's first data number and selected data number.
    long GetSelectedNo(const char* userId, long* firstNo, long* selectedNo);

    // The current user's environment records; 5000 (the record zeroed) when none is stored.
    long GetUserEnv(StRYKINFO* out);
    long SetUserEnv(const StRYKINFO* env);
    long GetChoboEnv(int kind, StCHOBOENVINFO* out);
    long SetChoboEnv(int kind, const StCHOBOENVINFO* env);
    // A ledger selection set is kept until Save writes it.
    long GetChoboSelectInfo(int kind, int number, StCHOBOSELECTINFO* out);
    long SetChoboSelectInfo(int kind, int number, const StCHOBOSELECTINFO* info);
    long Save();

private:
    std::map<std::pair<int, int>, StCHOBOSELECTINFO> m_pendingSelections;
};

class ClUtyDBHpr {
public:
    static ClUtyDBHpr* Inst();
    // "{" + 32 upper-case hex digits + "}": 34 characters, safe in file names and settings keys.
    std::string MakeIDStr(const void* dataId) const;

private:
    ClUtyDBHpr() = default;
};

// A fiscal period cut into accounting months by a closing day (31: the month's last day). An
// accounting month is named by the calendar month in which it closes; its position in the period
// (1-based) is its month kind, 15 names the interim closing (the sixth month) and 18 the year-end
// closing (the last month).
class ClBkrPeriod {
public:
    ClBkrPeriod() = default;
    virtual ~ClBkrPeriod() = default;

    long SetPeriod(long start, long end);
    long GetPeriod(long* start, long* end) const;
    // The closing day that the end date implies: its day, 31 when it is its month's last day.
    short GetClosingDayByEndDate(long endDate, int flag) const;
    long SetClosingDay(short day);
    short GetClosingDay() const { return m_closingDay; }

    long GetAMonthByDate(long date, short* aMonth, int flag) const;
    long GetPeriodByAMonth(short aMonth, long* start, long* end, int flag) const;
    long GetPeriodByMonthKind(short monthKind, long* start, long* end, int flag) const;
    long GetMonthKindByAMonth(short aMonth, short* monthKind) const;
    long GetMonthKindByDate(long date, int flag, short* monthKind) const;
    // The ledger month of a date: the 1-based position of its accounting month in the period;
    // 5000 outside the period.
    long GetLMonthByDate(long date, long* lMonth) const;
    long GetAMonthByLMonth(long lMonth, long* aMonth) const;

private:
    struct Month {
        short aMonth;
        long start;
        long end;
    };
    std::vector<Month> Months() const;

    long m_start = 0;
    long m_end = 0;
    short m_closingDay = 31;
};

class ClRuleBase {
public:
    virtual ~ClRuleBase() = default;
    virtual long AttachSetMgr(ClSetMgr* mgr);
    long SetCurDataID(const StDATAINFO* data);
    long AttachOptLink(ClOptLink* link);

protected:
    ClSetMgr* m_mgr = nullptr;
    ClOptLink* m_optLink = nullptr;
    long m_dataNo = 0;  // 0: not bound
    // What a call answers while not bound: -1004, or -1000 when the books could not be read to
    // bind it, so that a caller going on after a failed binding meets the failure, not an absence.
    long m_unbound = BKR_ERR_NO_OBJECT;
};

// The base of every saved-data class (saved statements, saved returns, text orders): bound to
// the set manager and to one data set before use, deleted through its virtual destructor.
class ClSaveBase {
public:
    virtual ~ClSaveBase() = default;
    virtual long AttachSetMgr(ClSetMgr* mgr);
    long SetCurDataID(const StDATAINFO* data);
    long AttachOptLink(ClOptLink* link);

protected:
    ClSetMgr* m_mgr = nullptr;
    ClOptLink* m_optLink = nullptr;
    long m_dataNo = 0;  // 0: not bound
    // What a call answers while not bound: -1004, or -1000 when the books could not be read to
    // bind it, so that a caller going on after a failed binding meets the failure, not an absence.
    long m_unbound = BKR_ERR_NO_OBJECT;
};

// Account totals per month slot, computed from the journal lines and opening balances.
class ClRuleKamoku : public ClRuleBase {
public:
    ClRuleKamoku() = default;
    ~ClRuleKamoku() override = default;

    // Sums the books of the bound data set under the find conditions (items 17 fiscal month and 2
    // account code), optionally for one department: with a department record, `bmnMode` non-zero
    // takes that department and the departments below it, 0 that department's own lines alone.
    // `base`, `dispType` and `past` are carried.
    long MoveReady(int base, int bmnMode, int dispType, const StFINDINFO* conditions,
                   const StBUMONINFO* department, int past);
    long GetSumCount(DWORD* count) const;
    long SetMovePos(long pos);
    long MoveNext(StKAMOKUSUMINFO* out);
    long MoveFinish();

private:
    std::vector<StKAMOKUSUMINFO> m_records;
    std::size_t m_pos = 0;
    bool m_ready = false;
};
