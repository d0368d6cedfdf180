// The register walk's bulk reads: every asset of a data set with its figures at once, for the
// breakdown of the register. The walk's state is shared with the asset walk (asset_walk.h).
#include <algorithm>
#include <cstring>
#include <limits>

#include "asset_walk.h"
#include "books/BookRules.h"
#include "books/BkrAsset.h"
#include "session.h"
#include "win/comalloc.h"

using books::Session;
using books::Stmt;

namespace {

// SQLITE_ROW when the books hold the table, SQLITE_DONE when they predate it; anything else is a
// read that failed.
int TableState(sqlite3* db, const char* name) {
    // The name is bound as a parameter rather than spliced into the SQL, so one statement text
    // serves any table asked about.
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.BindText(1, name);
    return s.Step();
}

}  // namespace

// Loads every breakdown row of one asset into m_breakdowns so that GetIkkatsuCount and MoveIkkatsu
// can serve them by index. The asset must be one the current walk holds. It is found by its
// 16-byte id, either from the walk's last hand-out or by scanning the data set's fixed assets in
// asset_no order.
long ClRuleGenkashokyaku::MoveReadyIkkatsu(const BYTE* assetId) {
    // Earlier rows are dropped first, so every failure below leaves m_breakdownsReady false and
    // the readers answer BKR_ERR_NO_OBJECT instead of serving stale rows.
    MoveFinishIkkatsu();
    if (assetId == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_walk) return BKR_ERR_NO_OBJECT;
    Session& session = Session::Get();
    if (!session.IsOpen()) return BKR_ERR_NO_OBJECT;
    // The asset handed out last is the one asked about in a walk; any other is looked up.
    std::int64_t assetNo = 0;
    // Comparing the whole lastId skips the scan of fixed_assets when the caller asks about the
    // asset just handed out.
    if (m_walk->handedOut && std::memcmp(m_walk->lastId, assetId, sizeof m_walk->lastId) == 0) {
        assetNo = m_walk->lastNo;
    } else {
        Stmt ids(session.Db(),
                 "SELECT asset_id, asset_no FROM fixed_assets WHERE data_no = ?1"
                 " ORDER BY asset_no");
        ids.Bind(1, m_dataNo);
        bool found = false;
        int rc = SQLITE_ROW;
        // The loop stops on the first match, and rc keeps the last step's result, so a loop that
        // ends without a match can tell the end of rows (SQLITE_DONE) from a failed read.
        while (!found && (rc = ids.Step()) == SQLITE_ROW) {
            // The same id the walk hands out: the stored one, or made from the number when none
            // is stored.
            BYTE id[16] = {};
            int size = 0;
            const void* stored = ids.Blob(0, &size);
            // A stored blob is taken as the id only when it is exactly 16 bytes long.
            if (stored != nullptr && size == static_cast<int>(sizeof id)) {
                std::memcpy(id, stored, sizeof id);
            } else if (ids.IsNull(0)) {
                // With no id stored, it is rebuilt from data_no and asset_no as the walk builds
                // it, so both ids compare equal.
                books::MakeAssetId(m_dataNo, ids.Get<std::int64_t>(1), id);
            }
            if (std::memcmp(id, assetId, sizeof id) == 0) {
                assetNo = ids.Get<std::int64_t>(1);
                // A match whose asset_no did not read as the expected type leaves found false, and
                // the scan goes on to later rows.
                found = !ids.Mismatch();
            }
        }
        // A look-up that could not read the register is a failure, not an unknown asset.
        if (!found && rc != SQLITE_DONE) return BKR_ERR_IO;
        const auto& walked = m_walk->assetNos;
        // binary_search relies on assetNos being sorted ascending. An asset of the data set that
        // the walk did not take is refused like an unknown one.
        if (!found || !std::binary_search(walked.begin(), walked.end(), assetNo)) {
            return BKR_ERR_NO_OBJECT;
        }
    }
    // Books without the breakdowns table hold no breakdowns, which is BKR_NO_RECORD rather than an
    // error.
    const int state = TableState(session.Db(), "asset_breakdowns");
    if (state == SQLITE_DONE) return BKR_NO_RECORD;
    if (state != SQLITE_ROW) return BKR_ERR_IO;
    if (!books::TableKeepsRules(session.Db(), m_dataNo, "asset_breakdowns")) return BKR_ERR_IO;

    Stmt s(session.Db(),
           "SELECT number, name, acquisition_date, acquisition_cost, quantity FROM"
           " asset_breakdowns WHERE data_no = ?1 AND asset_no = ?2 ORDER BY seq");
    s.Bind(1, m_dataNo).Bind(2, assetNo);
    s.Rows("data_no " + std::to_string(m_dataNo) + ", asset_no " + std::to_string(assetNo));
    std::vector<StIKKATSUINFO> rows;
    int rc;
    // A field that fails to read returns its error before m_breakdowns is touched, so a partial
    // list is never published.
    while ((rc = s.Step()) == SQLITE_ROW) {
        StIKKATSUINFO b{};
        books::CopyField(b.number, sizeof b.number, s.Cp932(0));
        books::CopyField(b.name, sizeof b.name, s.Cp932(1));
        std::int32_t date = 0, quantity = 0;
        std::int64_t cost = 0;
        if (const long read = s.Read(2, &date); read != BKR_OK) return read;
        if (const long read = s.Read(3, &cost); read != BKR_OK) return read;
        if (const long read = s.Read(4, &quantity); read != BKR_OK) return read;
        b.acquisitionDate = date;
        b.acquisitionCost = cost;
        b.quantity = quantity;
        rows.push_back(b);
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // Ready is set even for zero rows, so GetIkkatsuCount then reports 0 with BKR_NO_RECORD rather
    // than BKR_ERR_NO_OBJECT.
    m_breakdowns = std::move(rows);
    m_breakdownsReady = true;
    return m_breakdowns.empty() ? BKR_NO_RECORD : BKR_OK;
}

// count is zeroed before the ready check, so a caller that ignores the return code still reads 0.
long ClRuleGenkashokyaku::GetIkkatsuCount(long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    *count = 0;
    if (!m_breakdownsReady) return BKR_ERR_NO_OBJECT;
    *count = static_cast<long>(m_breakdowns.size());
    return m_breakdowns.empty() ? BKR_NO_RECORD : BKR_OK;
}

// Random access by zero-based index into the loaded rows. With 3 rows, index 2 gives the last row
// and index 3 gives BKR_NO_RECORD.
long ClRuleGenkashokyaku::MoveIkkatsu(long index, StIKKATSUINFO* breakdown) {
    if (breakdown == nullptr || index < 0) return BKR_ERR_ARGUMENT;
    if (!m_breakdownsReady) return BKR_ERR_NO_OBJECT;
    if (static_cast<std::size_t>(index) >= m_breakdowns.size()) return BKR_NO_RECORD;
    *breakdown = m_breakdowns[static_cast<std::size_t>(index)];
    return BKR_OK;
}

// Called at the start of MoveReadyIkkatsu, so each ready call starts with no rows.
long ClRuleGenkashokyaku::MoveFinishIkkatsu() {
    m_breakdowns.clear();
    m_breakdownsReady = false;
    return BKR_OK;
}

// Returns every asset kind of the data set, ordered by kind_code, in one CoTaskMemAlloc block the
// caller frees. The outputs are cleared first, so every failure leaves null and 0.
long ClRuleGenkashokyaku::LoadShisanKubunInfo(StSHISANKUBUNINFO** rows, long* count) {
    if (rows == nullptr || count == nullptr) return BKR_ERR_ARGUMENT;
    *rows = nullptr;
    *count = 0;
    Session& session = Session::Get();
    // m_unbound, set by SetCurDataID, separates a data set never bound (BKR_ERR_NO_OBJECT) from
    // one whose binding failed on a read (BKR_ERR_IO).
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = TableState(session.Db(), "asset_kinds");
    if (state == SQLITE_DONE) return BKR_NO_RECORD;
    if (state != SQLITE_ROW) return BKR_ERR_IO;
    if (!books::TableKeepsRules(session.Db(), m_dataNo, "asset_kinds")) return BKR_ERR_IO;
    Stmt s(session.Db(),
           "SELECT kind_code, name, method, residual_share FROM asset_kinds WHERE data_no = ?1"
           " ORDER BY kind_code");
    s.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo), {0});
    std::vector<StSHISANKUBUNINFO> kinds;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        StSHISANKUBUNINFO k{};
        std::int32_t code = 0, share = 0;
        std::int16_t method = 0;
        if (const long read = s.Read(0, &code); read != BKR_OK) return read;
        if (const long read = s.Read(2, &method); read != BKR_OK) return read;
        if (const long read = s.Read(3, &share); read != BKR_OK) return read;
        k.kindCode = code;
        books::CopyField(k.name, sizeof k.name, s.Cp932(1));
        k.method = method;
        k.residualShare = share;
        kinds.push_back(k);
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // No rows means nothing is allocated: the caller gets BKR_NO_RECORD with rows still null.
    if (kinds.empty()) return BKR_NO_RECORD;
    auto* out = static_cast<StSHISANKUBUNINFO*>(CoTaskMemAlloc(kinds.size() * sizeof kinds[0]));
    if (out == nullptr) return BKR_ERR_FAILED;
    // The rows are copied bytewise into the block, and the vector is freed on return.
    std::memcpy(out, kinds.data(), kinds.size() * sizeof kinds[0]);
    *rows = out;
    *count = static_cast<long>(kinds.size());
    return BKR_OK;
}
