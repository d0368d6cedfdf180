// The product's walk of the fixed-asset register (ClRuleGenkashokyaku), asset by asset with its
// years and months. The assets' rules are the rules room's; the walk hands it each asset.
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "asset_walk.h"
#include "books/BkrAsset.h"
#include "books/BookRules.h"
#include "rules.h"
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
    " asset_no FROM fixed_assets WHERE data_no = ?1 AND asset_no >= ?2 ORDER BY asset_no";

// Hands out the columns of one row in order; a number that its record field cannot hold marks
// the row as bad instead of being cut.
class Columns {
public:
    explicit Columns(const Stmt& s) : m_s(s) {}

    template <class T>
    T Num() {
        const int col = m_col++;
        if (const std::optional<T> v = m_s.Fit<T>(col, nullptr)) [[likely]]
            return *v;
        if (!m_bad) {
            std::string why;
            m_s.Fit<T>(col, &why);
            books::StateReason(why);
        }
        m_bad = true;
        return 0;
    }
    template <std::size_t N>
    void Text(char (&field)[N]) {
        books::CopyField(field, N, m_s.Cp932(m_col++));
    }
    // A text that carries a figure (the quantity, 5台): cut to its field, its figure would change,
    // so a text longer than the field marks the row as bad.
    template <std::size_t N>
    void Figure(char (&field)[N]) {
        const int col = m_col++;
        const std::string text = m_s.Cp932(col);
        if (text.size() < N || m_s.Mismatch()) [[likely]] {
            books::CopyField(field, N, text);
            return;
        }
        if (!m_bad) {
            books::StateReason(m_s.Reason(
                col, "holds '" + cp932::ToUtf8(text) + "', " + std::to_string(text.size()) +
                         " bytes in Shift_JIS (CP932), where its field holds " +
                         std::to_string(N - 1) + ": cut, its figure would change"));
        }
        m_bad = true;
    }
    template <std::size_t N>
    void Blob(BYTE (&field)[N]) {
        int size = 0;
        const void* data = m_s.Blob(m_col++, &size);
        if (data != nullptr && size == static_cast<int>(N)) std::memcpy(field, data, N);
    }
    // A text refused marks the statement, which a walk handing out its row must see too.
    bool Bad() const { return m_bad || m_s.Mismatch(); }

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

// One row of kSelect into the records; false when a value does not fit its field.
bool ReadRow(const Stmt& s, long dataNo, StKOTEISHISANINFO& m, StKOTEINENINFO& y,
             std::int64_t& assetNo) {
    Columns c(s);
    c.Blob(m.assetId);
    c.Text(m.code);
    m.kindCode = c.Num<std::int32_t>();
    c.Text(m.name);
    c.Figure(m.quantity);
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
    assetNo = c.Num<std::int64_t>();
    if (c.Bad()) return false;
    if (s.IsNull(0)) books::MakeAssetId(dataNo, assetNo, m.assetId);
    return true;
}

}  // namespace

ClRuleGenkashokyaku::ClRuleGenkashokyaku() = default;

ClRuleGenkashokyaku::~ClRuleGenkashokyaku() = default;

long ClRuleGenkashokyaku::MoveReady(const StFINDINFO* conditions, int, int) {
    MoveFinish();
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = RegisterState(session.Db());
    if (state == SQLITE_DONE) return BKR_NO_RECORD;
    if (state != SQLITE_ROW) return BKR_ERR_IO;

    // A first pass checks every row, each against the rules of the register too, and picks the
    // assets of the walk; Move reads them again.
    books::AssetRulesRead rules(session.Db(), m_dataNo);
    Stmt s(session.Db(), kSelect);
    s.Bind(1, m_dataNo).Bind(2, std::numeric_limits<std::int64_t>::min());
    s.Rows("data_no " + std::to_string(m_dataNo), {s.ColumnCount() - 1});
    auto walk = std::make_unique<Walk>();
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        StKOTEISHISANINFO m{};
        StKOTEINENINFO y{};
        std::int64_t assetNo = 0;
        if (!ReadRow(s, m_dataNo, m, y, assetNo)) return BKR_ERR_FAILED;
        rules.Take({m.method,
                    m.usefulLife,
                    m.uniform,
                    m.kindCode,
                    m.acquisitionDate,
                    m.serviceDate,
                    m.retirementDate,
                    m.retirementKind,
                    m.incomeCategory,
                    m.businessRatio,
                    m.sgaShare,
                    m.months,
                    m.monthsDivisor,
                    m.limitEntered,
                    m.monthsInput,
                    m.acquisitionCost,
                    m.compressionAmount,
                    m.openingBookValue,
                    m.closingBookValue,
                    m.accumulatedDepreciation,
                    y.depreciation,
                    y.specialDepreciation,
                    y.increasedDepreciation,
                    y.expenseAmount,
                    m.rate,
                    m.baseAmount,
                    m.revisedCost,
                    m.inheritedBookValue});
        if (conditions != nullptr) {
            std::optional<bool> ok =
                books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                    if (item == 203) return std::int64_t{m.acquisitionDate};
                    if (item == 211) return std::int64_t{m.inherited};
                    return std::nullopt;
                });
            if (!ok) return BKR_ERR_ARGUMENT;
            if (!*ok) continue;
        }
        walk->assetNos.push_back(assetNo);
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    // Every value fits its field: the register is held to the rules of its rows.
    if (!rules.Kept()) return BKR_ERR_IO;
    // A lump-sum asset's breakdowns are part of its figures: a register whose breakdowns break
    // their rules is refused by every program that walks it, not only by the one that lists them.
    const std::optional<bool> breakdowns = books::HasTable(session.Db(), "asset_breakdowns");
    if (!breakdowns) return BKR_ERR_IO;
    if (*breakdowns && !books::TableKeepsRules(session.Db(), m_dataNo, "asset_breakdowns")) {
        return BKR_ERR_IO;
    }
    if (walk->assetNos.empty()) return BKR_NO_RECORD;
    m_walk = std::move(walk);
    return BKR_OK;
}

long ClRuleGenkashokyaku::GetCount(long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    *count = 0;
    if (!m_walk) return BKR_ERR_NO_OBJECT;
    *count = static_cast<long>(m_walk->assetNos.size());
    return m_walk->assetNos.empty() ? BKR_NO_RECORD : BKR_OK;
}

long ClRuleGenkashokyaku::Move(long index, StKOTEISHISANINFO* asset, StKOTEINENINFO* year,
                               StKOTEITSUKIINFO* month) {
    if (asset == nullptr || year == nullptr || month == nullptr || index < 0) {
        return BKR_ERR_ARGUMENT;
    }
    if (!m_walk) return BKR_ERR_NO_OBJECT;
    Walk& w = *m_walk;
    if (static_cast<std::size_t>(index) >= w.assetNos.size()) return BKR_NO_RECORD;
    const std::int64_t wanted = w.assetNos[static_cast<std::size_t>(index)];
    Session& session = Session::Get();
    if (!session.IsOpen()) return BKR_ERR_NO_OBJECT;
    // A walk in order steps one cursor on; any other index starts it again at its asset.
    if (!w.cursor || index != w.next) {
        w.cursor = std::make_unique<Stmt>(session.Db(), kSelect);
        w.cursor->Bind(1, m_dataNo).Bind(2, wanted);
        w.cursor->Rows("data_no " + std::to_string(m_dataNo), {w.cursor->ColumnCount() - 1});
    }
    StKOTEISHISANINFO m{};
    StKOTEINENINFO y{};
    std::int64_t assetNo = 0;
    do {
        // A row missing or changed since the first pass: the books changed under the walk.
        if (w.cursor->Step() != SQLITE_ROW) {
            w.cursor.reset();
            return BKR_ERR_IO;
        }
        m = StKOTEISHISANINFO{};
        y = StKOTEINENINFO{};
        if (!ReadRow(*w.cursor, m_dataNo, m, y, assetNo)) {
            w.cursor.reset();
            return BKR_ERR_FAILED;
        }
    } while (assetNo < wanted);
    if (assetNo != wanted) {
        w.cursor.reset();
        return BKR_ERR_IO;
    }
    w.next = index + 1;
    std::memcpy(w.lastId, m.assetId, sizeof w.lastId);
    w.lastNo = assetNo;
    w.handedOut = true;
    *asset = m;
    *year = y;
    *month = StKOTEITSUKIINFO{};
    return BKR_OK;
}

long ClRuleGenkashokyaku::MoveFinish() {
    MoveFinishIkkatsu();
    m_walk.reset();
    return BKR_OK;
}
