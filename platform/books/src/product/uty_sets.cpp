// The product's classes the utility library calls beside the core: companies, menus, rights
// filters, display managers, the user's environment, journal sources and saved auxiliary data.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrBCore.h"
#include "books/BkrBCoreCards.h"
#include "books/BkrCmnMenu.h"
#include "books/BkrLedger.h"
#include "rules.h"
#include "session.h"
#include "win/mbcs.h"

using books::Session;
using books::Stmt;

namespace {

// Copies a stored record of exactly `size` bytes; false for any other length.
bool CopyRecord(const Stmt& q, int col, void* out, std::size_t size) {
    int length = 0;
    const void* blob = q.Blob(col, &length);
    if (blob == nullptr || static_cast<std::size_t>(length) != size) return false;
    std::memcpy(out, blob, size);
    return true;
}

// The result of a statement that writes one row.
long Written(Stmt& q) {
    return q.Step() == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}

}  // namespace

// Companies.

long ClSetData::GetKshCursor(long* handle) {
    // A null handle pointer fails before anything is read, so the cursor and the loaded companies
    // stay as they were.
    if (handle == nullptr) return BKR_ERR_ARGUMENT;
    Stmt q(Db(), "SELECT group_id, name, code1, code2 FROM companies ORDER BY group_id");
    std::vector<StKAISHAINFO> companies;
    std::vector<std::string> fits;
    int rc;
    // The companies are read in group_id order, and each one appends one entry to `companies` and
    // one to `fits`. That keeps the two vectors parallel by index, which WalkKsh relies on.
    q.Rows("", {0});
    while ((rc = q.Step()) == SQLITE_ROW) {
        StKAISHAINFO k{};
        k.groupId = q.Get<std::int32_t>(0);
        books::CopyField(k.name, sizeof k.name, q.Cp932(1));
        // A code the record cannot hold fails the walk where it reaches the company.
        std::string why;
        // When the first code does not fit in 16 bits, the second code is not read. `code2` then
        // copies the empty `code1`, so `why` still holds the first code's reason.
        const std::optional<std::int16_t> code1 = q.Fit<std::int16_t>(2, &why);
        const std::optional<std::int16_t> code2 = code1 ? q.Fit<std::int16_t>(3, &why) : code1;
        // A code that did not fit is stored as 0. The entry is kept anyway, so that WalkKsh can
        // report the failure at this company's position.
        k.code1 = code1.value_or(0);
        k.code2 = code2.value_or(0);
        companies.push_back(k);
        // An empty string marks a company whose codes both fit. Any other value is the reason
        // WalkKsh states when the walk reaches this company.
        fits.push_back(code2 ? std::string() : why);
    }
    // On a read error the members are left untouched. Both vectors are replaced only after the
    // whole table has been read.
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    m_companies = std::move(companies);
    m_companyFits = std::move(fits);
    // The cursor is handed out only after `m_companies` and `m_companyFits` are in place.
    return GetCursor(handle);
}

long ClSetData::WalkKsh(StKAISHAINFO* out, long handle) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    // Walking past the last company gives BKR_NO_RECORD, and every later call on the same handle
    // gives the same result.
    if (*pos >= m_companies.size()) return BKR_NO_RECORD;
    // The position moves on before the fit check. A company whose code did not fit fails once, and
    // the next call goes on to the next company.
    const std::size_t at = (*pos)++;
    // A failing company leaves `*out` untouched and states the stored reason instead.
    if (!m_companyFits[at].empty()) {
        books::StateReason(m_companyFits[at]);
        return BKR_ERR_FAILED;
    }
    *out = m_companies[at];
    return BKR_OK;
}

// Consumption-tax rate days.

long ClSetShohizei::GetTaxRateDay(long date, long* day) {
    if (day == nullptr) return BKR_ERR_ARGUMENT;
    // max() always returns exactly one row, and that row is NULL when no start day is on or before
    // `date`. For example, with start days 100 and 200, a date of 150 gives 100, and a date of 50
    // gives NULL.
    Stmt q(Db(), "SELECT max(start_date) FROM tax_rate_days WHERE start_date <= ?1");
    q.Bind(1, date);
    if (q.Step() != SQLITE_ROW) return BKR_ERR_IO;
    // A NULL has two causes: the date is earlier than every start day, or the table is empty. The
    // second query tells them apart.
    if (q.IsNull(0)) {
        // A day before the first rate has none; books without any rate day have no rates.
        Stmt any(Db(), "SELECT 1 FROM tax_rate_days LIMIT 1");
        const int rc = any.Step();
        // The table has rows, so the date simply falls before the first rate. That case is
        // BKR_NO_RECORD, not an error.
        if (rc == SQLITE_ROW) return BKR_NO_RECORD;
        if (rc != SQLITE_DONE) return BKR_ERR_IO;
        // An empty table is reported as a broken rule on tax_rate_days.start_date, with an English
        // and a Japanese message, and the call fails with BKR_ERR_IO.
        books::StateBroken(
            Db(), books::OwnRuleOf("tax_rate_days", "start_date"), 0, "",
            {"the table holds no day a consumption-tax rate starts on, so no "
             "rate can be told for " +
                 std::to_string(date),
             "税率の開始日が一つもないため、" + books::DateText(date) + " の税率がわかりません"});
        return BKR_ERR_IO;
    }
    std::int32_t found = 0;
    // Read can fail on a stored value it cannot take into 32 bits, and that result is passed on
    // unchanged.
    if (const long rc = q.Read(0, &found); rc != BKR_OK) return rc;
    *day = found;
    return BKR_OK;
}

// Calculation departments.

long ClSetBumon::GetCalcReferenceCount(long* count, long calcCode) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    // An error left by an earlier load is returned instead of running the query.
    if (m_loadError != BKR_OK) return m_loadError;
    Stmt q(Db(), "SELECT count(*) FROM department_calc_refs WHERE data_no = ?1 AND calc_code = ?2");
    q.Bind(1, m_dataNo).Bind(2, calcCode);
    if (q.Step() != SQLITE_ROW) return BKR_ERR_IO;
    std::int32_t found = 0;
    if (const long rc = q.Read(0, &found); rc != BKR_OK) return rc;
    *count = found;
    return BKR_OK;
}

long ClSetBumon::GetCalcReference(long calcCode, long index, StBUMONINFO* reference,
                                  long* sign) const {
    if (reference == nullptr || index < 0) return BKR_ERR_ARGUMENT;
    if (m_loadError != BKR_OK) return m_loadError;
    // OFFSET picks the reference at zero-based position `index` in seq order. Callers can walk
    // indexes 0 to count-1, using GetCalcReferenceCount for the count, and any index at or past
    // the count gives BKR_NO_RECORD.
    Stmt q(Db(),
           "SELECT ref_code, sign FROM department_calc_refs WHERE data_no = ?1 AND calc_code = ?2 "
           "ORDER BY seq LIMIT 1 OFFSET ?3");
    q.Bind(1, m_dataNo).Bind(2, calcCode).Bind(3, index);
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    q.Rows("data_no " + std::to_string(m_dataNo) + ", calc_code " + std::to_string(calcCode));
    std::int32_t code = 0, signValue = 0;
    if (const long read = q.Read(0, &code); read != BKR_OK) return read;
    if (const long read = q.Read(1, &signValue); read != BKR_OK) return read;
    // The sign is optional: a null `sign` skips it, while `reference` is required.
    if (sign != nullptr) *sign = signValue;
    // A reference to a department the master does not hold still names its code.
    if (GetInfoByCode(code, reference, 0) != BKR_OK) {
        *reference = StBUMONINFO{};
        reference->code = static_cast<std::int32_t>(code);
    }
    return BKR_OK;
}

// The current user's environments.

namespace {

// The user's key in the books, or empty without a connection.
std::string UserKey() {
    Session& s = Session::Get();
    // An empty key is what every caller below treats as "no user", giving BKR_ERR_NO_OBJECT or a
    // default result.
    return s.IsOpen() ? s.UserUtf8() : std::string();
}

template <class Rec>
long GetUserRecord(const char* sql, int kind, int number, bool keyed2, Rec* out) {
    // `out` is zeroed before any check that can fail, so each failure leaves an all-zero record.
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::memset(out, 0, sizeof *out);
    std::string user = UserKey();
    if (user.empty()) return BKR_ERR_NO_OBJECT;
    Stmt q(Session::Get().Db(), sql);
    q.BindText(1, user).Bind(2, kind);
    // `sql` must have a third parameter exactly when `keyed2` is true, because `number` is bound
    // only then.
    if (keyed2) q.Bind(3, number);
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    // A stored blob whose length differs from the record's size counts as an I/O error, not as a
    // partial record.
    if (rc != SQLITE_ROW || !CopyRecord(q, 0, out, sizeof *out)) return BKR_ERR_IO;
    return BKR_OK;
}

}  // namespace

long ClSysUser::GetUserEnv(StRYKINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    // The record is zeroed first, so a row whose record column is NULL still produces zeros for
    // every field except text and value.
    std::memset(out, 0, sizeof *out);
    std::string user = UserKey();
    if (user.empty()) return BKR_ERR_NO_OBJECT;
    Stmt q(Session::Get().Db(),
           "SELECT record, text, value FROM user_environments WHERE user_id = ?1");
    q.BindText(1, user);
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    // The blob is optional, but a blob of the wrong size fails the call.
    if (!q.IsNull(0) && !CopyRecord(q, 0, out, sizeof *out)) return BKR_ERR_IO;
    q.Rows("user_id '" + user + "'");
    // The text and value columns are written after the blob, so they override whatever the blob
    // held in those fields.
    books::CopyField(out->text, sizeof out->text, q.Cp932(1));
    if (q.Mismatch()) return BKR_ERR_IO;
    std::int32_t value = 0;
    if (const long read = q.Read(2, &value); read != BKR_OK) return read;
    out->value = value;
    return BKR_OK;
}

long ClSysUser::SetUserEnv(const StRYKINFO* env) {
    if (env == nullptr) return BKR_ERR_ARGUMENT;
    std::string user = UserKey();
    if (user.empty()) return BKR_ERR_NO_OBJECT;
    Stmt q(Session::Get().Db(),
           "INSERT OR REPLACE INTO user_environments(user_id, text, value, record) "
           "VALUES (?1, ?2, ?3, ?4)");
    // The stored text may fill the field without a terminator, so its length is capped at the
    // field size.
    std::string text(env->text, strnlen(env->text, sizeof env->text));
    // The text is stored as UTF-8 converted from CP932, and GetUserEnv converts it back. The whole
    // record is also stored as a blob, so text and value exist in both places.
    q.BindText(1, user).BindText(2, cp932::ToUtf8(text)).Bind(3, env->value);
    q.BindBlob(4, env, sizeof *env);
    return Written(q);
}

long ClSysUser::GetChoboEnv(int kind, StCHOBOENVINFO* out) {
    return GetUserRecord("SELECT record FROM ledger_environments WHERE user_id = ?1 AND kind = ?2",
                         kind, 0, false, out);
}

long ClSysUser::SetChoboEnv(int kind, const StCHOBOENVINFO* env) {
    if (env == nullptr) return BKR_ERR_ARGUMENT;
    std::string user = UserKey();
    if (user.empty()) return BKR_ERR_NO_OBJECT;
    Stmt q(Session::Get().Db(),
           "INSERT OR REPLACE INTO ledger_environments(user_id, kind, record) VALUES (?1, ?2, ?3)");
    // INSERT OR REPLACE keeps one record for each user and kind, and the latest call wins.
    q.BindText(1, user).Bind(2, kind).BindBlob(3, env, sizeof *env);
    return Written(q);
}

long ClSysUser::GetChoboSelectInfo(int kind, int number, StCHOBOSELECTINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    // An unsaved selection from SetChoboSelectInfo takes precedence over the stored one. A caller
    // therefore reads back its own writes before Save.
    if (auto it = m_pendingSelections.find({kind, number}); it != m_pendingSelections.end()) {
        *out = it->second;
        return BKR_OK;
    }
    return GetUserRecord(
        "SELECT record FROM ledger_selections WHERE user_id = ?1 AND kind = ?2 AND number = ?3",
        kind, number, true, out);
}

long ClSysUser::SetChoboSelectInfo(int kind, int number, const StCHOBOSELECTINFO* info) {
    if (info == nullptr) return BKR_ERR_ARGUMENT;
    if (UserKey().empty()) return BKR_ERR_NO_OBJECT;
    // The selection is held only in memory and reaches the books only when Save succeeds. A later
    // set for the same kind and number replaces it.
    m_pendingSelections[{kind, number}] = *info;
    return BKR_OK;
}

long ClSysUser::Save() {
    std::string user = UserKey();
    if (user.empty()) return BKR_ERR_NO_OBJECT;
    sqlite3* db = Session::Get().Db();
    // All pending selections are written inside one savepoint, so either every one is stored or
    // none is.
    if (sqlite3_exec(db, "SAVEPOINT user_save", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return BKR_ERR_IO;
    }
    long rc = BKR_OK;
    for (const auto& [key, info] : m_pendingSelections) {
        Stmt q(db,
               "INSERT OR REPLACE INTO ledger_selections(user_id, kind, number, record) "
               "VALUES (?1, ?2, ?3, ?4)");
        q.BindText(1, user).Bind(2, key.first).Bind(3, key.second).BindBlob(4, &info, sizeof info);
        // The loop stops at the first failed write, and the rollback below undoes the writes made
        // before it.
        if ((rc = Written(q)) != BKR_OK) break;
    }
    if (rc != BKR_OK) {
        // After a failure the pending selections are kept, so a later Save can write them again.
        sqlite3_exec(db, "ROLLBACK TO user_save; RELEASE user_save", nullptr, nullptr, nullptr);
        return rc;
    }
    if (sqlite3_exec(db, "RELEASE user_save", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return BKR_ERR_IO;
    }
    // The pending selections are dropped only after the release succeeds.
    m_pendingSelections.clear();
    return BKR_OK;
}

// Menus, rights and display parameters.

ClMenuMgr* ClMenuMgr::Inst() {
    static ClMenuMgr mgr;
    return &mgr;
}

const StMNKINFO* ClMenuMgr::GetMenuInfo(long menuNo, long item, long* answer) {
    long ignored = BKR_OK;
    // `answer` is optional. Without it the status goes to a local that is thrown away, and only
    // the returned pointer tells success.
    long& got = answer != nullptr ? *answer : ignored;
    got = BKR_NO_RECORD;
    Session& s = Session::Get();
    if (!s.IsOpen()) return nullptr;
    Stmt q(s.Db(), "SELECT rights_no, filter_no FROM menus WHERE menu_no = ?1 AND item = ?2");
    q.Bind(1, menuNo).Bind(2, item);
    const int rc = q.Step();
    // A missing menu item returns null with BKR_NO_RECORD.
    if (rc == SQLITE_DONE) return nullptr;
    // The status is set to BKR_ERR_IO before the row is read. Every null return from here on
    // therefore reports an I/O error.
    got = BKR_ERR_IO;
    if (rc != SQLITE_ROW) return nullptr;
    q.Rows("menu_no " + std::to_string(menuNo) + ", item " + std::to_string(item));
    std::int32_t rightsNo = 0, filterNo = 0;
    if (q.Read(0, &rightsNo) != BKR_OK || q.Read(1, &filterNo) != BKR_OK) return nullptr;
    got = BKR_OK;
    // The result lives in the singleton's member, so the next call overwrites a pointer returned
    // earlier.
    m_info = StMNKINFO{};
    m_info.menuNo = static_cast<std::int32_t>(menuNo);
    m_info.item = static_cast<std::int32_t>(item);
    m_info.rightsNo = static_cast<std::int32_t>(rightsNo);
    m_info.filterNo = static_cast<std::int32_t>(filterNo);
    return &m_info;
}

ClFilterMgr* ClFilterMgr::Inst() {
    static ClFilterMgr mgr;
    return &mgr;
}

namespace {

// The result is 1 for allowed and 0 for denied, or BKR_ERR_IO. With no user the answer is 0.
long Allowed(const char* sql, long a, long b) {
    std::string user = UserKey();
    if (user.empty()) return 0;
    Stmt q(Session::Get().Db(), sql);
    q.BindText(1, user).Bind(2, a).Bind(3, b);
    const int rc = q.Step();
    // No matching row means nothing restricts this user, so the answer is 1.
    if (rc == SQLITE_DONE) return 1;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    q.Rows("user_id '" + user + "', " + std::to_string(a) + ", " + std::to_string(b));
    std::int64_t allowed = 0;
    if (q.Read(0, &allowed) != BKR_OK) return BKR_ERR_IO;
    // Any non-zero stored value counts as allowed.
    return allowed != 0 ? 1 : 0;
}

}  // namespace

long ClFilterMgr::FilterCheckKengen(long rightsNo) {
    // The one-argument form checks the rights entry whose extra is 0.
    return FilterCheckKengen(rightsNo, 0);
}

long ClFilterMgr::FilterCheckKengen(long rightsNo, long extra) {
    return Allowed(
        "SELECT allowed FROM user_rights WHERE user_id = ?1 AND rights_no = ?2 AND extra = ?3",
        rightsNo, extra);
}

long ClFilterMgr::FilterCheck(long rightsNo, long filterNo) {
    return Allowed(
        "SELECT allowed FROM user_filters WHERE user_id = ?1 AND rights_no = ?2 AND "
        "filter_no = ?3",
        rightsNo, filterNo);
}

ClLookMgr* ClLookMgr::Inst() {
    static ClLookMgr mgr;
    return &mgr;
}

const StLOOKPARAMS* ClLookMgr::GetLookParam() {
    // The parameters are reset on every call. With no user, or no stored row, the result is an
    // all-zero record, not null.
    m_params = StLOOKPARAMS{};
    std::string user = UserKey();
    if (user.empty()) return &m_params;
    Stmt q(Session::Get().Db(), "SELECT record FROM look_params WHERE user_id = ?1");
    q.BindText(1, user);
    const int rc = q.Step();
    if (rc == SQLITE_DONE) return &m_params;
    // Only a failed read or a wrong-sized blob returns null, and the zeroed parameters stay in the
    // member.
    if (rc != SQLITE_ROW || !CopyRecord(q, 0, &m_params, sizeof m_params)) {
        m_params = StLOOKPARAMS{};
        return nullptr;
    }
    return &m_params;
}

// Rules.

long ClRuleShiwake::GetMaxTorihikinaiJun(long txnNo, long* maxLine) const {
    if (maxLine == nullptr) return BKR_ERR_ARGUMENT;
    Session& s = Session::Get();
    // With no open session, or a data number of 0, the result is whatever `m_unbound` holds, and
    // no query is run.
    if (!s.IsOpen() || m_dataNo == 0) return m_unbound;
    Stmt q(s.Db(), "SELECT max(line_no) FROM journal_lines WHERE data_no = ?1 AND txn_no = ?2");
    q.Bind(1, m_dataNo).Bind(2, txnNo);
    if (q.Step() != SQLITE_ROW) return BKR_ERR_IO;
    q.Rows("data_no " + std::to_string(m_dataNo) + ", txn_no " + std::to_string(txnNo));
    std::int32_t found = 0;
    if (const long read = q.Read(0, &found); read != BKR_OK) return read;
    *maxLine = found;
    return BKR_OK;
}

long ClRuleGenkashokyaku::GetGenkaOptInfo(StSHISANOPTINFO* out) const {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    Session& s = Session::Get();
    if (!s.IsOpen() || m_dataNo == 0) return m_unbound;
    *out = StSHISANOPTINFO{};
    Stmt q(s.Db(), "SELECT option16 FROM depreciation_options WHERE data_no = ?1");
    q.Bind(1, m_dataNo);
    int rc = q.Step();
    // A data number with no options row gives the all-zero options and succeeds.
    if (rc == SQLITE_DONE) return BKR_OK;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    q.Rows("data_no " + std::to_string(m_dataNo));
    BYTE option = 0;
    if (const long read = q.Read(0, &option); read != BKR_OK) return read;
    out->option16 = option;
    return BKR_OK;
}

// Journal sources and saved auxiliary data.

long ClSetSCR::GetSCRInfoCount(unsigned long* count) {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    Stmt q(Db(), "SELECT count(*) FROM journal_sources WHERE data_no = ?1");
    q.Bind(1, m_dataNo);
    if (q.Step() != SQLITE_ROW) return BKR_ERR_IO;
    std::uint32_t found = 0;
    // count(*) is read into an unsigned 32-bit value to match the `unsigned long` result.
    if (const long read = q.Read(0, &found); read != BKR_OK) return read;
    *count = found;
    return BKR_OK;
}

long ClSetSCR::GetSCRInfo(StSHIWAKEMOTOINFO* out, unsigned long capacity) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    Stmt q(Db(), "SELECT code, name FROM journal_sources WHERE data_no = ?1 ORDER BY code");
    q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo));
    unsigned long n = 0;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        // A table with more rows than `capacity` fails with BKR_ERR_ARGUMENT, after the first
        // `capacity` entries have already been filled. Size the buffer from GetSCRInfoCount first.
        if (n == capacity) return BKR_ERR_ARGUMENT;
        StSHIWAKEMOTOINFO& r = out[n++];
        // Each entry is cleared before use, so fields not read from the table are zero.
        r = StSHIWAKEMOTOINFO{};
        std::int32_t code = 0;
        if (const long read = q.Read(0, &code); read != BKR_OK) return read;
        r.code = code;
        books::CopyField(r.name, sizeof r.name, q.Cp932(1));
    }
    return rc == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}

long ClSaveSonotaHojo::GetData(StSHJTINFO* out) const {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    Session& s = Session::Get();
    if (!s.IsOpen() || m_dataNo == 0) return m_unbound;
    Stmt q(s.Db(), "SELECT record FROM saved_auxiliary WHERE data_no = ?1");
    q.Bind(1, m_dataNo);
    int rc = q.Step();
    // A data number with no saved row gives BKR_NO_RECORD, and `out` is left untouched.
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW || !CopyRecord(q, 0, out, sizeof *out)) return BKR_ERR_IO;
    return BKR_OK;
}

// Descriptions.

namespace books {

template <class Rec>
CodeNameSet<Rec>::CodeNameSet(long dataNo, sqlite3* db, const char* table, int codeItem)
    : ClSetBase(dataNo, db), m_table(table), m_codeItem(codeItem) {
    // The load runs in the constructor, which cannot report failure. Its result is kept in
    // `m_loadError`, and WalkFind checks it first.
    Load();
}

template <class Rec>
long CodeNameSet<Rec>::Rebind(long dataNo) {
    // Rebinding reloads at once, so the entries always belong to the current data number.
    m_dataNo = dataNo;
    return Load();
}

template <class Rec>
long CodeNameSet<Rec>::Load() {
    // The entries are cleared first, so a failed load leaves the set empty and records the error.
    m_entries.clear();
    std::string sql =
        std::string("SELECT code, name FROM ") + m_table + " WHERE data_no = ?1 ORDER BY code";
    Stmt q(Db(), sql.c_str());
    q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo));
    std::vector<Rec> entries;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        Rec r{};
        std::int32_t code = 0;
        // A code that cannot be read stops the load and is remembered as the load error.
        if (const long read = q.Read(0, &code); read != BKR_OK) return m_loadError = read;
        r.code = code;
        CopyField(r.name, sizeof r.name, q.Cp932(1));
        entries.push_back(r);
    }
    if (rc != SQLITE_DONE) return m_loadError = BKR_ERR_IO;
    m_entries = std::move(entries);
    return m_loadError = BKR_OK;
}

template <class Rec>
long CodeNameSet<Rec>::Walk(Rec* out, long handle) {
    return WalkFind(nullptr, out, handle);
}

template <class Rec>
long CodeNameSet<Rec>::WalkFind(const StFINDINFO* conditions, Rec* out, long handle) {
    // A failed load makes every walk return that load error.
    if (m_loadError != BKR_OK) return m_loadError;
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::size_t* pos = CursorPos(handle);
    if (pos == nullptr) return BKR_ERR_NO_OBJECT;
    while (*pos < m_entries.size()) {
        // The position moves past each entry before its test, so entries that fail the conditions
        // are skipped for good on this handle.
        const Rec& r = m_entries[(*pos)++];
        if (conditions != nullptr) {
            std::optional<bool> ok =
                EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                    if (item == m_codeItem) return std::int64_t{r.code};
                    return std::nullopt;
                });
            // Conditions that cannot be evaluated fail the walk with BKR_ERR_ARGUMENT.
            if (!ok) return BKR_ERR_ARGUMENT;
            if (!*ok) continue;
        }
        *out = r;
        return BKR_OK;
    }
    return BKR_NO_RECORD;
}

// These explicit instantiations let the two set classes below use the template members defined in
// this file.
template class CodeNameSet<StTEKIYOINFO>;
template class CodeNameSet<StHOJTEKIYOINFO>;

std::unique_ptr<ClSetBase> MakeUtilitySet(int kind, long dataNo, sqlite3* db) {
    // Only the kinds listed here are built by this factory. Any other kind gives null.
    switch (kind) {
        case 6:
            return std::make_unique<ClSetTekiyo>(dataNo, db);
        case 19:
            return std::make_unique<ClSetKensakuCardS>(dataNo, db);
        case 20:
            return std::make_unique<ClSetKensakuCardM>(dataNo, db);
        case 24:
            return std::make_unique<ClSetSCR>(dataNo, db);
        case 27:
            return std::make_unique<ClSetHojTekiyo>(dataNo, db);
        default:
            return nullptr;
    }
}

}  // namespace books

// Descriptions are read from the descriptions table, and find conditions match their code through
// item 20.
ClSetTekiyo::ClSetTekiyo(long dataNo, sqlite3* db) : CodeNameSet(dataNo, db, "descriptions", 20) {}

// Auxiliary descriptions use their own table, and their code is matched through item 90.
ClSetHojTekiyo::ClSetHojTekiyo(long dataNo, sqlite3* db)
    : CodeNameSet(dataNo, db, "auxiliary_descriptions", 90) {}
