/*
 * Loads the fixed-asset register rows for one data number from the session's SQLite books into
 * memory, then serves them by index. MoveReady first drops any earlier load, checks that the
 * fixed_assets table exists, reads each row in asset_no order through Columns, filters it by the
 * find conditions, and only when every row succeeds stores the list and sets m_ready. GetCount and
 * Move read that cached list and refuse to work until MoveReady has succeeded, while MoveFinish
 * drops it. An overflowing number, unevaluable conditions or a failed step abandons the whole
 * load.
 */
#include <cstring>
#include <limits>
#include <optional>

#include "books/BkrAsset.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

// The columns in the order ReadRow takes them.
constexpr const char* kSelect =
    "SELECT asset_id, code, kind_code, name, quantity, memo, retirement_kind, capex_text,"
    " acquisition_date, service_date, acquisition_cost, compression_amount, opening_book_value,"
    " method, useful_life, rate, residual_rate, limit_entered, limit_value, business_ratio,"
    " sga_share, months, months_divisor, residual_value, base_amount, sga_amount,"
    " manufacturing_amount, accumulated_depreciation, closing_book_value, retirement_date,"
    " sale_price, income_category, months_input, uniform, revised_cost, inherited,"
    " inherited_book_value, year_depreciation, year_special, year_increased, year_expense,"
    " asset_no FROM fixed_assets WHERE data_no = ?1 ORDER BY asset_no";

// Hands out the columns of one row in order; a number that its record field cannot hold marks
// the row as bad instead of being cut.
class Columns {
public:
    explicit Columns(const Stmt& s) : m_s(s) {}

    template <class T>
    T Num() {
        // Each call consumes the next column, so the order of calls in MoveReady must match
        // kSelect column by column.
        const std::int64_t v = m_s.Int(m_col++);
        // 64-bit targets need no check. Example: 40000 read into std::int16_t is above 32767, so
        // the row is marked bad and 0 is stored; -1 read into the unsigned BYTE is below 0 and
        // fails the same way.
        if constexpr (sizeof(T) < sizeof(std::int64_t)) {
            if (v < std::int64_t{std::numeric_limits<T>::min()} ||
                v > std::int64_t{std::numeric_limits<T>::max()}) {
                m_bad = true;
                return 0;
            }
        }
        return static_cast<T>(v);
    }
    template <std::size_t N>
    void Text(char (&field)[N]) {
        books::CopyField(field, N, m_s.Cp932(m_col++));
    }
    template <std::size_t N>
    void Blob(BYTE (&field)[N]) {
        int size = 0;
        const void* data = m_s.Blob(m_col++, &size);
        // A null blob or one of a different size leaves the field untouched, which is all zeros
        // because MoveReady value-initialises each Asset.
        if (data != nullptr && size == static_cast<int>(N)) std::memcpy(field, data, N);
    }
    bool Bad() const { return m_bad; }

private:
    const Stmt& m_s;
    int m_col = 0;
    bool m_bad = false;
};

// SQLITE_ROW when the books hold a register, SQLITE_DONE when they predate it; anything else is
// a read that failed and says nothing about the register.
int RegisterState(sqlite3* db) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'fixed_assets'");
    return s.Step();
}

}  // namespace

long ClRuleGenkashokyaku::MoveReady(const StFINDINFO* conditions, int, int) {
    MoveFinish();
    Session& session = Session::Get();
    // A closed session or a zero data number leaves nothing to read from.
    if (!session.IsOpen() || m_dataNo == 0) return BKR_ERR_NO_OBJECT;
    const int state = RegisterState(session.Db());
    // Books without the table report no record rather than an error.
    if (state == SQLITE_DONE) return BKR_NO_RECORD;
    if (state != SQLITE_ROW) return BKR_ERR_IO;

    Stmt s(session.Db(), kSelect);
    s.Bind(1, m_dataNo);
    std::vector<Asset> assets;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        Asset a{};
        StKOTEISHISANINFO& m = a.master;
        StKOTEINENINFO& y = a.year;
        Columns c(s);
        c.Blob(m.assetId);
        c.Text(m.code);
        m.kindCode = c.Num<std::int32_t>();
        c.Text(m.name);
        c.Text(m.quantity);
        c.Text(m.memo);
        m.retirementKind = c.Num<std::int16_t>();
        c.Text(m.capexText);
        m.acquisitionDate = c.Num<std::int32_t>();
        m.serviceDate = c.Num<std::int32_t>();
        m.acquisitionCost = c.Num<std::int64_t>();
        m.compressionAmount = c.Num<std::int64_t>();
        m.openingBookValue = c.Num<std::int64_t>();
        m.method = c.Num<std::int16_t>();
        m.usefulLife = c.Num<std::int16_t>();
        m.rate = c.Num<std::int32_t>();
        m.residualRate = c.Num<std::int32_t>();
        m.limitEntered = c.Num<BYTE>();
        m.limitValue = c.Num<std::int64_t>();
        m.businessRatio = c.Num<std::int16_t>();
        m.sgaShare = c.Num<std::int16_t>();
        m.months = c.Num<std::int16_t>();
        m.monthsDivisor = c.Num<std::int16_t>();
        m.residualValue = c.Num<std::int64_t>();
        m.baseAmount = c.Num<std::int64_t>();
        m.sgaAmount = c.Num<std::int64_t>();
        m.manufacturingAmount = c.Num<std::int64_t>();
        m.accumulatedDepreciation = c.Num<std::int64_t>();
        m.closingBookValue = c.Num<std::int64_t>();
        m.retirementDate = c.Num<std::int32_t>();
        m.salePrice = c.Num<std::int64_t>();
        m.incomeCategory = c.Num<std::int16_t>();
        m.monthsInput = c.Num<BYTE>();
        m.uniform = c.Num<BYTE>();
        m.revisedCost = c.Num<std::int64_t>();
        m.inherited = c.Num<BYTE>();
        m.inheritedBookValue = c.Num<std::int64_t>();
        y.depreciation = c.Num<std::int64_t>();
        y.specialDepreciation = c.Num<std::int64_t>();
        y.increasedDepreciation = c.Num<std::int64_t>();
        y.expenseAmount = c.Num<std::int64_t>();
        a.assetNo = c.Num<std::int64_t>();
        // One out-of-range number fails the whole load, not just this row, and the assets gathered
        // so far are thrown away.
        if (c.Bad()) return BKR_ERR_FAILED;
        // Column 0 is asset_id; when it is NULL an id is built from the data number and this row's
        // asset number instead.
        if (s.IsNull(0)) books::MakeAssetId(m_dataNo, a.assetNo, m.assetId);
        if (conditions != nullptr) {
            std::optional<bool> ok =
                books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                    if (item == 203) return std::int64_t{m.acquisitionDate};
                    if (item == 211) return std::int64_t{m.inherited};
                    return std::nullopt;
                });
            // An empty result means the conditions could not be evaluated, so the call fails as an
            // argument error; false just skips this row.
            if (!ok) return BKR_ERR_ARGUMENT;
            if (!*ok) continue;
        }
        assets.push_back(a);
    }
    // Any step result other than done means the read broke off partway.
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // With no matching rows m_ready stays false, so GetCount afterwards reports not ready rather
    // than a count of zero.
    if (assets.empty()) return BKR_NO_RECORD;
    // Assigned only after every row has been read and filtered, so a failure never leaves a
    // partial list visible.
    m_assets = std::move(assets);
    m_ready = true;
    return BKR_OK;
}

long ClRuleGenkashokyaku::GetCount(long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    *count = 0;
    // count is zeroed before this check, so the caller always receives a defined value even on
    // failure.
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    *count = static_cast<long>(m_assets.size());
    return m_assets.empty() ? BKR_NO_RECORD : BKR_OK;
}

long ClRuleGenkashokyaku::Move(long index, StKOTEISHISANINFO* asset, StKOTEINENINFO* year,
                               StKOTEITSUKIINFO* month) {
    if (asset == nullptr || year == nullptr || month == nullptr || index < 0) {
        return BKR_ERR_ARGUMENT;
    }
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // An index past the end reports no record rather than an argument error, so callers can step
    // through until it appears.
    if (static_cast<std::size_t>(index) >= m_assets.size()) return BKR_NO_RECORD;
    const Asset& a = m_assets[static_cast<std::size_t>(index)];
    *asset = a.master;
    *year = a.year;
    *month = StKOTEITSUKIINFO{};
    // No monthly figures are kept, so month is always returned zeroed.
    return BKR_OK;
}

long ClRuleGenkashokyaku::MoveFinish() {
    MoveFinishIkkatsu();
    m_assets.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory of a large register to be
    // released.
    m_assets.shrink_to_fit();
    m_ready = false;
    return BKR_OK;
}
