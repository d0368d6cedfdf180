/*
 * Builds the breakdown statement's list of account items from per-account totals, and reports
 * whether any kept balance holds part of a yen. SumKamoku walks the account totals and passes each
 * one to AddRecord. AddRecord computes the window's balance with BalanceOf and drops hidden,
 * total-line, special and excluded accounts, and any kind other than 0 or 1. It appends the rest
 * to m_pItemList in walk order. The list must exist before SumKamoku runs, and m_progress is
 * shared with the walk.
 */
#include "breakdown_statement/ListofItems.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "frame/figures/AccountTotals.h"
#include "frame/figures/Amounts.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/figures/FiscalMonths.h"
#include "win/mbcs.h"

namespace breakdown_statement {

namespace {

constexpr BYTE kDebitSide = 1;
// Slots 1 to 12 of the amount arrays are the fiscal months, 13 and 14 the closings, and slot 0
// only ever enters the opening balance.
constexpr int kYearEndSlot = 13;
constexpr int kInterimSlot = 14;
constexpr int kLastMonthSlot = 12;
constexpr short kInterimMonth = 6;
constexpr int kItemAccountCode = 2;
constexpr int kCompareEqual = 1;
constexpr int kValue32 = 3;
constexpr std::size_t kNameBytes = 16;

// Progress units: 0 to 100 for setup, then the walk's stages up to 500.
constexpr short kStartUnits = 0;
constexpr short kBoundUnits = 100;
constexpr short kReadyUnits = 300;
constexpr short kCountedUnits = 400;
constexpr short kWalkedUnits = 500;

}  // namespace

ClaListofItems::ClaListofItems() = default;

ClaListofItems::~ClaListofItems() = default;

// Returns false as soon as any sum leaves the amount range. The opening nets slots 0 to from-1,
// capped at 12. The window adds the year-end closing when it takes it, then months max(from,1) to
// min(to,12), then the interim closing when the data has one and the window ends at month 6. A
// debit-side account nets debit minus credit, the other side the reverse. For example, opening
// debits 100 and credits 30 give 70, and a window debit of 20 makes 90.
bool ClaListofItems::BalanceOf(const StKAMOKUSUMINFO& total, int taxInclusive,
                               const StFINDINFO* window, const StDATAINFO& data,
                               long long* balance) {
    const std::int64_t* debit = taxInclusive == 1 ? total.debitIncl : total.debitExcl;
    const std::int64_t* credit = taxInclusive == 1 ? total.creditIncl : total.creditExcl;
    const short from = frame::WindowFirstPosition(window);
    const short to = frame::WindowLastPosition(window);
    const bool debitSide = total.side == kDebitSide;

    long long d = 0, c = 0;
    for (int slot = 0; slot <= from - 1 && slot <= kLastMonthSlot; ++slot) {
        if (!frame::AddAmount(d, debit[slot]) || !frame::AddAmount(c, credit[slot])) return false;
    }
    long long opening = 0;
    if (debitSide ? !frame::AddAmount(opening, d) || !frame::AddAmount(opening, -c)
                  : !frame::AddAmount(opening, c) || !frame::AddAmount(opening, -d)) {
        return false;
    }

    d = 0;
    c = 0;
    auto take = [&](int slot) {
        return frame::AddAmount(d, debit[slot]) && frame::AddAmount(c, credit[slot]);
    };
    // The year-end closing counts whichever condition names it, so a window that also takes the
    // interim closing keeps it.
    if (frame::WindowTakesClosing(window, frame::kYearEndClosingMonth) && !take(kYearEndSlot)) {
        return false;
    }
    for (int slot = from < 1 ? 1 : from; slot <= to && slot <= kLastMonthSlot; ++slot) {
        if (!take(slot)) return false;
    }
    if (data.interimClosing == 1 && to == kInterimMonth && !take(kInterimSlot)) return false;

    long long result = opening;
    if (debitSide ? !frame::AddAmount(result, d) || !frame::AddAmount(result, -c)
                  : !frame::AddAmount(result, c) || !frame::AddAmount(result, -d)) {
        return false;
    }
    *balance = result;
    return true;
}

// Returns -2 when the master is missing or cannot be read, and -1 when no record or another code
// comes back. Otherwise it returns the kind byte read as signed. The cursor is released before rc
// is checked, so each path past GetCursor releases it.
short ClaListofItems::GetKamokuKind(long code) {
    auto* master = books::GetSet<ClSetKamoku>();
    if (!master) return -2;
    StFINDINFO find{};
    find.item = kItemAccountCode;
    find.comparison = kCompareEqual;
    find.valueType = kValue32;
    find.value32 = static_cast<std::int32_t>(code);
    find.connector = 0;
    long handle = 0;
    if (master->GetCursor(&handle) != BKR_OK) return -2;
    StKAMOKUINFO entry{};
    long rc = master->ReadyCursor(handle, 0);
    if (rc == BKR_OK) rc = master->WalkFind(&find, &entry, handle);
    master->ReleaseCursor(handle);
    if (rc == BKR_NO_RECORD) return -1;
    if (rc != BKR_OK) return -2;
    return entry.code == code ? static_cast<short>(static_cast<signed char>(entry.kind)) : -1;
}

// The balance comes before any filter, so an account that is left out still throws on overflow.
// Returns 1 when an item is appended and 0 when the account is skipped.
int ClaListofItems::AddRecord(const StKAMOKUSUMINFO& total, int taxInclusive,
                              const StFINDINFO* window, const StDATAINFO& data) {
    long long balance = 0;
    if (!BalanceOf(total, taxInclusive, window, data, &balance)) {
        throw frame::AmountOverflow("the balance of account " + std::to_string(total.code) +
                                    " reaches the amount limit");
    }
    if (total.hidden != 0 || total.totalLine != 0) return 0;
    const std::uint32_t classCode = total.classCode;
    if ((classCode & (books::cls::kSpecial | books::cls::kExcluded)) != 0) return 0;
    const short kind = GetKamokuKind(total.code);
    if (kind == -2) {
        frame::Raise(frame::FaultKind::Books,
                     "the account master cannot be read at account " + std::to_string(total.code));
    }
    if (kind != 0 && kind != 1) return 0;

    auto item = std::make_unique<StKAMOKUITEM>();
    item->code = total.code;
    // strnlen bounds the name by its field, which need not hold a terminator, and CutAt trims it
    // to kNameBytes in cp932.
    std::string_view name(total.name, strnlen(total.name, sizeof total.name));
    name = cp932::CutAt(name, kNameBytes);
    std::memcpy(item->name, name.data(), name.size());
    item->hasSub = total.hasSub;
    item->balance = balance;
    m_pItemList->push_back(std::move(item));
    return 1;
}

// Raises before any progress when the window, data or list is missing. The walker reads the set's
// selected data when the set exists, while AddRecord still gets the data passed in.
void ClaListofItems::SumKamoku(int taxInclusive, const StFINDINFO* window, const StDATAINFO* data) {
    if (!window || !data || !m_pItemList) {
        frame::Raise(frame::FaultKind::Books,
                     "the account totals cannot be read: the collection was given nothing to sum");
    }
    m_progress.Sub(kStartUnits, kBoundUnits).Advance();
    auto* sets = books::GetSet<ClSetData>();
    frame::WalkAccountTotals(
        {.window = window,
         .data = sets ? sets->GetSelectedInfo() : data,
         .kind = frame::FaultKind::Books,
         .failure = "the account totals cannot be read",
         .progress = m_progress,
         .start = kBoundUnits,
         .bound = kReadyUnits,
         .counted = kCountedUnits,
         .walked = kWalkedUnits,
         .pulse = [this] { m_progress.Pulse(); }},
        [&](const StKAMOKUSUMINFO& total) { AddRecord(total, taxInclusive, window, *data); });
}

// False for a missing or empty list.
bool ClaListofItems::ShowsPartsOfYen() const {
    if (!m_pItemList) return false;
    for (const auto& item : *m_pItemList) {
        if (frame::HoldsPartOfYen(item->balance)) return true;
    }
    return false;
}

}  // namespace breakdown_statement
