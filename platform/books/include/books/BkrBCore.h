// The business core of the accounting product: set objects (data sets, accounts, departments,
// consumption-tax settings, eras), the current user, the fiscal period and the account-total rule.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "books/BkrCmn.h"
#include "books/records.h"
#include "win/types.h"

class ClBkrPeriod;

// The manager of the current data's set objects.
class ClSetMgr {
public:
    static ClSetMgr* Inst();
    ClSetBase* GetSetObject(int kind, int flag);

private:
    ClSetMgr() = default;
};

// Base of the set objects. A set is read from the books once, on first use, and walked in memory
// through cursors: 0 a record delivered, 5000 no further record.
class ClSetBase {
public:
    virtual ~ClSetBase() = default;

    long AttachSetMgr(ClSetMgr* mgr);
    // Binds the set to the data set whose ID leads the record.
    long SetCurDataID(const StDATAINFO* data);

    long GetCursor(long* handle);
    long ReadyCursor(long handle, int flag = 0);
    long ReleaseCursor(long handle);

protected:
    explicit ClSetBase(long dataNo) : m_dataNo(dataNo) {}
    // Rebinding to another data set reloads what the set holds.
    virtual long Rebind(long dataNo);
    // The position of an open cursor, or nullptr for an unknown handle.
    std::size_t* CursorPos(long handle);

    long m_dataNo;
    ClSetMgr* m_mgr = nullptr;

private:
    std::map<long, std::size_t> m_cursors;
    long m_nextHandle = 1;
};

class ClSetData : public ClSetBase {
public:
    explicit ClSetData(long selectedNo);

    long GetDatCursor(long* handle) { return GetCursor(handle); }
    long ReadyDat(long handle, int flag) { return ReadyCursor(handle, flag); }
    long WalkDat(StDATAINFO* out, long handle);
    long ReleaseDatCursor(long handle) { return ReleaseCursor(handle); }

    // The selected data set; all zero when the selected number names no data set.
    const StDATAINFO* GetSelectedInfo() const { return &m_selected; }
    // Selects another data set by its number; -1004 when there is none.
    long Select(long dataNo);
    // A new period object of the selected data set (the caller deletes it); NULL without one.
    ClBkrPeriod* GetBkrPeriod() const;

private:
    std::vector<StDATAINFO> m_sets;
    StDATAINFO m_selected{};
    long m_closingDay = 31;
};

class ClSetKamoku : public ClSetBase {
public:
    explicit ClSetKamoku(long dataNo);

    // Accounts, sub-accounts and hierarchy lines in code order.
    long Walk(StKAMOKUINFO* out, long handle);
    // The next entry from the cursor that meets the conditions (items 2 code, 16 class code).
    long WalkFind(const StFINDINFO* conditions, StKAMOKUINFO* out, long handle);
    long GetCount(long* count) const;

    const std::vector<StKAMOKUINFO>& Entries() const { return m_entries; }

protected:
    long Rebind(long dataNo) override;

private:
    std::vector<StKAMOKUINFO> m_entries;
};

class ClSetBumon : public ClSetBase {
public:
    explicit ClSetBumon(long dataNo);

    long Walk(StBUMONINFO* out, long handle);
    // Items 1 department code, 16 kind.
    long WalkFind(const StFINDINFO* conditions, StBUMONINFO* out, long handle);
    long GetBmnCount(long* count, int flag) const;
    long GetInfoByCode(long code, StBUMONINFO* out, long handle) const;
    long GetParentInfo(const StBUMONINFO* department, StBUMONINFO* parent) const;

    const std::vector<StBUMONINFO>& Entries() const { return m_entries; }

protected:
    long Rebind(long dataNo) override;

private:
    std::vector<StBUMONINFO> m_entries;
};

class ClSetShohizei : public ClSetBase {
public:
    explicit ClSetShohizei(long dataNo) : ClSetBase(dataNo) {}
    // The consumption-tax settings of the bound data set; -1004 when it does not exist.
    long Get(StSHOHIZEIINFO* out);
};

class ClSetGengo : public ClSetBase {
public:
    ClSetGengo();
    // Eras from the oldest.
    long Walk(StGENGOINFO* out, long handle);

private:
    std::vector<StGENGOINFO> m_entries;
};

class ClSysUser {
public:
    // The current user's ID (CP932) into a 65-byte buffer.
    long GetCurUserID(char* out);
    // The user's first data number and selected data number.
    long GetSelectedNo(const char* userId, long* firstNo, long* selectedNo);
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
};

// Account totals per month slot, computed from the journal lines and opening balances.
class ClRuleKamoku : public ClRuleBase {
public:
    ClRuleKamoku() = default;
    ~ClRuleKamoku() override = default;

    // Sums the books of the bound data set under the find conditions (items 17 fiscal month and 2
    // account code), optionally for one department (`bmnMode` non-zero with a department record:
    // that department and the departments below it). `base`, `dispType` and `past` are carried.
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
