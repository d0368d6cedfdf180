// The product's set objects of the business core: data sets, accounts, departments, tax
// settings and eras, walked in memory after one read by the open books.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "books/BkrBCore.h"
#include "books/BookRules.h"
#include "rules.h"
#include "session.h"
#include "win/mbcs.h"

using books::Session;
using books::Stmt;

long ClSetBase::AttachSetMgr(ClSetMgr* mgr) {
    m_mgr = mgr;
    return BKR_OK;
}

// The data is resolved to a number first. The set reloads only when that number changed or the
// last load failed, so binding the same data again after a good load costs nothing.
long ClSetBase::SetCurDataID(const StDATAINFO* data) {
    long dataNo = 0;
    if (const long found = books::BindDataNo(data, &dataNo); found != BKR_OK) return found;
    return dataNo == m_dataNo && m_loadError == BKR_OK ? BKR_OK : Rebind(dataNo);
}

// This base version records the number and reloads only after a failed load. ClSetKamoku and
// ClSetBumon define their own Rebind, which always reloads.
long ClSetBase::Rebind(long dataNo) {
    m_dataNo = dataNo;
    return m_loadError == BKR_OK ? BKR_OK : Load();
}

// Handles are handed out in sequence, and each cursor starts at position 0, before the first
// record. No cursor is given while the set carries a load error.
long ClSetBase::GetCursor(long* handle) {
    if (handle == nullptr) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    *handle = m_nextHandle++;
    m_cursors[*handle] = 0;
    return BKR_OK;
}

// This rewinds an existing cursor to the start. An unknown handle answers BKR_ERR_NO_OBJECT.
long ClSetBase::ReadyCursor(long handle, int) {
    if (m_loadError != BKR_OK) return m_loadError;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    *pos = 0;
    return BKR_OK;
}

// A set built without its own connection uses the session's connection, fetched anew at each call.
sqlite3* ClSetBase::Db() const {
    return m_db != nullptr ? m_db : Session::Get().Db();
}

long ClSetBase::ReleaseCursor(long handle) {
    return m_cursors.erase(handle) == 1 ? BKR_OK : BKR_ERR_NO_OBJECT;
}

std::size_t* ClSetBase::CursorPos(long handle) {
    auto it = m_cursors.find(handle);
    return it == m_cursors.end() ? nullptr : &it->second;
}

namespace {

// The next record from the cursor for which `accept` holds; a set that could not be read answers
// its read error.
template <class Rec, class Accept>
long WalkNext(long loadError, const std::vector<Rec>& records, std::size_t* pos, Rec* out,
              Accept&& accept) {
    // The checks run in a fixed order: load error first, then a null output, then an unknown
    // handle.
    if (loadError != BKR_OK) return loadError;
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    // The cursor moves past every record it looks at, accepted or not, so the next call resumes
    // after it. A condition that cannot be evaluated answers BKR_ERR_ARGUMENT with the cursor
    // already past that record.
    while (*pos < records.size()) {
        const Rec& r = records[(*pos)++];
        std::optional<bool> ok = accept(r);
        if (!ok) return BKR_ERR_ARGUMENT;
        if (*ok) {
            *out = r;
            return BKR_OK;
        }
    }
    return BKR_NO_RECORD;
}

}  // namespace

ClSetData::ClSetData(long selectedNo, sqlite3* db) : ClSetBase(selectedNo, db) {
    Load();
}

// The members are reset before reading, so a failed load leaves an empty list, no selection,
// closing day 31 and the error in m_loadError.
long ClSetData::Load() {
    m_sets.clear();
    m_selected = StDATAINFO{};
    m_closingDay = 31;
    std::vector<StDATAINFO> sets;
    StDATAINFO selected{};
    long closingDay = 31;
    // The data set a run works on is held to the rules of its row as the row is read.
    books::RowTestRead rules(Db(), m_dataNo, "data_sets");
    const auto sqlFor = [](const std::string& tested) {
        return "SELECT data_no, data_id, group_id, company_name, period_start, period_end, "
               "manufacturing_cost, interim_closing, intro_month, era_calendar, form, "
               "companies_act, depreciation_option, business_kind, db_key, rounding, extension, "
               "closing_day" +
               tested + " FROM data_sets AS t ORDER BY data_no";
    };
    // The rule columns start at index 18. If the query that includes them cannot be prepared, the
    // plain query is used instead and the rules are marked unread.
    auto read = std::make_unique<Stmt>(Db(), sqlFor(rules.Columns()).c_str());
    if (!read->Ok()) {
        read = std::make_unique<Stmt>(Db(), sqlFor("").c_str());
        rules.Unread();
    }
    Stmt& q = *read;
    q.Rows("", {0});
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        StDATAINFO d{};
        d.dataNo = q.Get<std::int32_t>(0);
        int size = 0;
        const void* id = q.Blob(1, &size);
        if (id != nullptr) std::memcpy(d.dataId, id, std::min(size, 16));
        d.groupId = q.Get<std::int32_t>(2);
        books::CopyField(d.companyName, sizeof d.companyName, q.Cp932(3));
        d.periodStart = q.Get<std::int32_t>(4);
        d.periodEnd = q.Get<std::int32_t>(5);
        d.manufacturingCost = q.Get<std::int32_t>(6);
        d.interimClosing = q.Get<std::int32_t>(7);
        d.introMonth = q.Get<std::int16_t>(8);
        d.eraCalendar = q.Get<BYTE>(9);
        d.form = q.Get<BYTE>(10);
        d.companiesAct = q.Get<BYTE>(11);
        d.depreciationOption = q.Get<BYTE>(12);
        d.businessKind = q.Get<BYTE>(13);
        d.dbKey = q.Get<std::int32_t>(14);
        d.rounding = q.Get<BYTE>(15);
        const void* ext = q.Blob(16, &size);
        if (ext != nullptr) std::memcpy(d.extension, ext, std::min(size, 256));
        sets.push_back(d);
        // Only the row of the bound data number supplies the closing day and the rule columns. If
        // no row matches, the selection stays all zero with closing day 31, and the rule check
        // below is skipped.
        if (d.dataNo == m_dataNo) {
            selected = d;
            closingDay = q.Get<std::int16_t>(17);
            rules.Take(q, 18);
        }
    }
    // The new list and selection replace the old ones only after every row has been read and the
    // selected row keeps its rules.
    if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    if (selected.dataNo != 0 && !rules.Kept()) {
        return m_loadError = BKR_ERR_IO;
    }
    m_sets = std::move(sets);
    m_selected = selected;
    m_closingDay = closingDay;
    return m_loadError = BKR_OK;
}

long ClSetData::WalkDat(StDATAINFO* out, long handle) {
    return WalkNext(m_loadError, m_sets, CursorPos(handle), out,
                    [](const StDATAINFO&) { return std::optional<bool>(true); });
}

long ClSetData::WalkBackDat(StDATAINFO* out, long handle) {
    if (m_loadError != BKR_OK) return m_loadError;
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    // The cursor stands after the record it delivered last.
    if (*pos < 2 || *pos > m_sets.size()) return BKR_NO_RECORD;
    --*pos;
    *out = m_sets[*pos - 1];
    return BKR_OK;
}

long ClSetData::EditDat(const StDATAINFO* data, long handle) {
    if (m_loadError != BKR_OK) return m_loadError;
    if (data == nullptr) return BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    // The edit replaces the record the cursor delivered last. It must carry the same data number,
    // and nothing reaches the database until Save.
    if (*pos == 0 || *pos > m_sets.size()) return BKR_NO_RECORD;
    StDATAINFO& current = m_sets[*pos - 1];
    if (current.dataNo != data->dataNo) return BKR_ERR_ARGUMENT;
    current = *data;
    // A packed field is copied out before the search takes it by reference.
    const long dataNo = current.dataNo;
    if (std::find(m_edited.begin(), m_edited.end(), dataNo) == m_edited.end()) {
        m_edited.push_back(dataNo);
    }
    return BKR_OK;
}

// Each edited data number is written with one UPDATE, and data_id and closing_day are left as
// stored. A number no longer in the loaded list is skipped. The first failing update returns
// BKR_ERR_IO with m_edited kept whole, so the next Save writes every edited number again.
long ClSetData::Save() {
    sqlite3* db = Db();
    if (db == nullptr) return BKR_ERR_NO_OBJECT;
    for (long dataNo : m_edited) {
        auto it = std::find_if(m_sets.begin(), m_sets.end(),
                               [&](const StDATAINFO& d) { return d.dataNo == dataNo; });
        if (it == m_sets.end()) continue;
        const StDATAINFO d = *it;
        Stmt q(db,
               "UPDATE data_sets SET group_id = ?2, company_name = ?3, period_start = ?4, "
               "period_end = ?5, manufacturing_cost = ?6, interim_closing = ?7, intro_month = ?8, "
               "era_calendar = ?9, form = ?10, companies_act = ?11, depreciation_option = ?12, "
               "business_kind = ?13, db_key = ?14, rounding = ?15, extension = ?16 "
               "WHERE data_no = ?1");
        std::string name(d.companyName, strnlen(d.companyName, sizeof d.companyName));
        // Names are kept in CP932 in memory and stored as UTF-8, the reverse of the Cp932 read in
        // Load.
        q.Bind(1, d.dataNo).Bind(2, d.groupId).BindText(3, cp932::ToUtf8(name));
        q.Bind(4, d.periodStart).Bind(5, d.periodEnd).Bind(6, d.manufacturingCost);
        q.Bind(7, d.interimClosing).Bind(8, d.introMonth).Bind(9, d.eraCalendar).Bind(10, d.form);
        q.Bind(11, d.companiesAct).Bind(12, d.depreciationOption).Bind(13, d.businessKind);
        q.Bind(14, d.dbKey).Bind(15, d.rounding).BindBlob(16, d.extension, sizeof d.extension);
        if (q.Step() != SQLITE_DONE) return BKR_ERR_IO;
        if (d.dataNo == m_selected.dataNo) m_selected = d;
    }
    m_edited.clear();
    return BKR_OK;
}

// Only a data set in the loaded list can be selected. Its closing day is read fresh from the
// table, and 31 is used when the row is gone.
long ClSetData::Select(long dataNo) {
    if (m_loadError != BKR_OK) return m_loadError;
    for (const StDATAINFO& d : m_sets) {
        if (d.dataNo == dataNo) {
            Stmt q(Db(), "SELECT closing_day FROM data_sets WHERE data_no = ?1");
            q.Bind(1, dataNo).Rows("data_no " + std::to_string(dataNo));
            int rc = q.Step();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return BKR_ERR_IO;
            m_selected = d;
            m_dataNo = dataNo;
            m_closingDay = rc == SQLITE_ROW ? q.Get<std::int16_t>(0) : 31;
            if (q.Mismatch()) return BKR_ERR_IO;
            return BKR_OK;
        }
    }
    return BKR_ERR_NO_OBJECT;
}

// Each call allocates a new period that this set keeps no pointer to. With no selection it answers
// null.
ClBkrPeriod* ClSetData::GetBkrPeriod() const {
    if (m_selected.dataNo == 0) return nullptr;
    auto* period = new ClBkrPeriod();
    period->SetPeriod(m_selected.periodStart, m_selected.periodEnd);
    period->SetClosingDay(static_cast<short>(m_closingDay));
    return period;
}

ClSetKamoku::ClSetKamoku(long dataNo, sqlite3* db) : ClSetBase(dataNo, db) {
    Load();
}

long ClSetKamoku::Rebind(long dataNo) {
    m_dataNo = dataNo;
    return Load();
}

long ClSetKamoku::Load() {
    m_entries.clear();
    // With its own connection the set reads the accounts from the database. Otherwise it copies
    // the session's list for this data number, and a missing list counts as an I/O error.
    if (m_db != nullptr) return m_loadError = books::LoadAccounts(m_db, m_dataNo, &m_entries);
    const std::vector<StKAMOKUINFO>* accounts = Session::Get().Accounts(m_dataNo);
    if (accounts == nullptr) return m_loadError = BKR_ERR_IO;
    m_entries = *accounts;
    return m_loadError = BKR_OK;
}

long ClSetKamoku::Walk(StKAMOKUINFO* out, long handle) {
    return WalkNext(m_loadError, m_entries, CursorPos(handle), out,
                    [](const StKAMOKUINFO&) { return std::optional<bool>(true); });
}

long ClSetKamoku::WalkFind(const StFINDINFO* conditions, StKAMOKUINFO* out, long handle) {
    if (conditions == nullptr) return BKR_ERR_ARGUMENT;
    return WalkNext(m_loadError, m_entries, CursorPos(handle), out, [&](const StKAMOKUINFO& r) {
        // Find item 2 compares the account code and item 16 the class code. Any other item answers
        // no value.
        return books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
            if (item == 2) return std::int64_t{r.code};
            if (item == 16) return static_cast<std::int64_t>(r.classCode);
            return std::nullopt;
        });
    });
}

long ClSetKamoku::GetCount(long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    *count = static_cast<long>(m_entries.size());
    return BKR_OK;
}

namespace {

long LoadDepartments(sqlite3* db, long dataNo, std::vector<StBUMONINFO>* departments) {
    std::vector<StBUMONINFO> out;
    Stmt q(db,
           "SELECT code, seq, name, parent_code, kind, income_category FROM departments "
           "WHERE data_no = ?1 ORDER BY seq, code");
    q.Bind(1, dataNo).Rows("data_no " + std::to_string(dataNo), {0});
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        StBUMONINFO b{};
        b.code = q.Get<std::int32_t>(0);
        // The department id is the data number's 4 bytes followed by the code's 4 bytes, in native
        // byte order. On a little-endian machine, data 7 with code 12 gives 07 00 00 00 0C 00 00
        // 00.
        std::uint32_t no = static_cast<std::uint32_t>(dataNo);
        std::memcpy(b.departmentId, &no, 4);
        std::memcpy(b.departmentId + 4, &b.code, 4);
        b.seq = q.Get<std::int16_t>(1);
        books::CopyField(b.name, sizeof b.name, q.Cp932(2));
        b.parentCode = q.Get<std::int32_t>(3);
        b.kind = q.Get<BYTE>(4);
        b.incomeCategory = q.Get<BYTE>(5);
        out.push_back(b);
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // The level is the depth below the top; a broken parent chain counts as top.
    for (StBUMONINFO& b : out) {
        int level = 0;
        std::int32_t parent = b.parentCode;
        // With A at the top, B under A and C under B, C gets level 2. The cap of 64 ends the walk
        // when parents form a cycle, such as A under B and B under A.
        while (parent != 0 && level < 64) {
            auto it = std::find_if(out.begin(), out.end(),
                                   [&](const StBUMONINFO& p) { return p.code == parent; });
            if (it == out.end()) break;
            ++level;
            parent = it->parentCode;
        }
        b.level = static_cast<std::int16_t>(level);
    }
    *departments = std::move(out);
    return BKR_OK;
}

}  // namespace

ClSetBumon::ClSetBumon(long dataNo, sqlite3* db) : ClSetBase(dataNo, db) {
    Load();
}

long ClSetBumon::Rebind(long dataNo) {
    m_dataNo = dataNo;
    return Load();
}

long ClSetBumon::Load() {
    m_entries.clear();
    // The table must pass its rule check before any row is read, otherwise the set stays empty
    // with an I/O error.
    if (!books::TableKeepsRules(Db(), m_dataNo, "departments")) return m_loadError = BKR_ERR_IO;
    return m_loadError = LoadDepartments(Db(), m_dataNo, &m_entries);
}

long ClSetBumon::Walk(StBUMONINFO* out, long handle) {
    return WalkNext(m_loadError, m_entries, CursorPos(handle), out,
                    [](const StBUMONINFO&) { return std::optional<bool>(true); });
}

long ClSetBumon::WalkFind(const StFINDINFO* conditions, StBUMONINFO* out, long handle) {
    if (conditions == nullptr) return BKR_ERR_ARGUMENT;
    return WalkNext(m_loadError, m_entries, CursorPos(handle), out, [&](const StBUMONINFO& r) {
        return books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
            // Find item 1 compares the department code and item 16 the kind.
            if (item == 1) return std::int64_t{r.code};
            if (item == 16) return r.kind;
            return std::nullopt;
        });
    });
}

long ClSetBumon::GetBmnCount(long* count, int) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    *count = static_cast<long>(m_entries.size());
    return BKR_OK;
}

// This is a linear search over the loaded list, and the first department with the code wins.
long ClSetBumon::GetInfoByCode(long code, StBUMONINFO* out, long) const {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    for (const StBUMONINFO& b : m_entries) {
        if (b.code == code) {
            *out = b;
            return BKR_OK;
        }
    }
    return BKR_NO_RECORD;
}

long ClSetBumon::GetParentInfo(const StBUMONINFO* department, StBUMONINFO* parent) const {
    if (department == nullptr || parent == nullptr) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    // A parent code of 0 marks a top department. A parent code missing from the list also ends in
    // BKR_NO_RECORD.
    if (department->parentCode == 0) return BKR_NO_RECORD;
    return GetInfoByCode(department->parentCode, parent, 0);
}

// The tax settings are read from the data set's row on every call, with no cached copy and no
// m_loadError check. out is written only after every column has read without mismatch.
long ClSetShohizei::Get(StSHOHIZEIINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    Stmt q(Db(),
           "SELECT taxation_type, tax_rounding, deduction_method, main_business_type, "
           "tax_inclusive FROM data_sets WHERE data_no = ?1");
    q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo));
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_ERR_NO_OBJECT;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    StSHOHIZEIINFO t{};
    t.taxationType = q.Get<BYTE>(0);
    t.roundingKind = q.Get<BYTE>(1);
    t.deductionMethod = q.Get<BYTE>(2);
    t.mainBusinessType = q.Get<BYTE>(3);
    // Any nonzero stored value becomes 1, so taxInclusive is always 0 or 1.
    t.taxInclusive = static_cast<BYTE>(q.Get<BYTE>(4) != 0);
    if (q.Mismatch()) return BKR_ERR_IO;
    *out = t;
    return BKR_OK;
}

ClSetGengo::ClSetGengo(sqlite3* db) : ClSetBase(0, db) {
    Load();
}

long ClSetGengo::Load() {
    m_entries.clear();
    std::vector<StGENGOINFO> eras;
    // The query orders the eras by start date, which is the order GetGengo's search depends on.
    Stmt q(Db(), "SELECT start_date, name, letter FROM eras ORDER BY start_date");
    q.Rows("", {0});
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        StGENGOINFO g{};
        g.startDate = q.Get<std::int32_t>(0);
        books::CopyField(g.name, sizeof g.name, q.Cp932(1));
        books::CopyField(g.letter, sizeof g.letter, q.Cp932(2));
        eras.push_back(g);
    }
    if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    // The product keeps its eras from the first; without them no date can be given in one.
    if (eras.empty()) {
        books::StateBroken(Db(), books::OwnRuleOf("eras", "start_date"), 0, "",
                           {"the table holds no era, so no date can be given in its era",
                            "元号が一つもないため、日付を元号で表せません"});
        return m_loadError = BKR_ERR_IO;
    }
    m_entries = std::move(eras);
    return m_loadError = BKR_OK;
}

long ClSetGengo::Walk(StGENGOINFO* out, long handle) {
    return WalkNext(m_loadError, m_entries, CursorPos(handle), out,
                    [](const StGENGOINFO&) { return std::optional<bool>(true); });
}

long ClSetGengo::GetGengo(int type, StREQUESTGENGOINFO* request) const {
    if (request == nullptr || (type != 0 && type != 1)) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    long value = request->value;
    // Everything after the leading value is cleared before validation, so even an argument error
    // returns empty texts.
    std::memset(reinterpret_cast<BYTE*>(request) + 4, 0, sizeof *request - 4);
    // Type 0 takes a full yyyymmdd date, while type 1 takes a year and treats it as 31 December of
    // that year. The day is only checked to lie between 1 and 31, whatever the month.
    long date = type == 0 ? value : value * 10000 + 1231;
    long y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return BKR_ERR_ARGUMENT;
    const StGENGOINFO* era = nullptr;
    for (const StGENGOINFO& g : m_entries) {
        // The era is the last one starting on or before the date. With eras starting 20000401 and
        // 20100701, the date 20120315 falls in the second, so its era year is 2012 - 2010 + 1 = 3.
        if (g.startDate <= date) era = &g;
    }
    if (era == nullptr) return BKR_NO_RECORD;
    long eraYear = y - era->startDate / 10000 + 1;
    std::string name(era->name, strnlen(era->name, sizeof era->name));
    std::string letter(era->letter, strnlen(era->letter, sizeof era->letter));
    std::string year = std::to_string(eraYear);
    // Numbers are not zero-padded. The texts go to slots 0 to 3 as name, letter, year, and the
    // full text, which adds month and day only for type 0.
    std::string full = name + year + "年";
    if (type == 0) full += std::to_string(m) + "月" + std::to_string(d) + "日";
    const std::string* texts[4] = {&name, &letter, &year, &full};
    for (int i = 0; i < 4; ++i) {
        books::CopyField(request->text[i], sizeof request->text[i], *texts[i]);
    }
    return BKR_OK;
}
