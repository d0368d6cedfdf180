/*
 * Sums the books' account totals over the chosen month window into the run's item list, giving
 * each account its opening, change and closing in its own sense, with names cut to 30 bytes. With
 * the ledger option it also keeps every account's totals and the window for the ledger walk the
 * file writer does later. It moves its share of the progress scale through fixed phases. It also
 * answers checks on the finished list: balances held outside the statements, and amounts that hold
 * parts of a yen.
 */
#include "statements/ListofItems.h"

#include <cstring>
#include <new>

#include "ListofItemsInternal.h"
#include "books/BkrCmn.h"
#include "books/BkrLedger.h"
#include "books/Vocabulary.h"
#include "frame/figures/AccountMovement.h"
#include "frame/figures/AccountTotals.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Fault.h"
#include "statements/Indicator.h"
#include "win/mbcs.h"

namespace statements {

namespace {

constexpr BYTE kKindNoItem = 1;
constexpr BYTE kDebitSide = 1;
constexpr int kSlots = 15;

}  // namespace

namespace detail {

// With intro month 4, a window from month 3 counts the opening and one from month 5 does not;
// books with intro month 0 count it only from month 1.
bool PlOpeningCounts(const StDATAINFO& data, short from) {
    const std::int16_t intro = data.introMonth;
    return intro != 0 ? from <= intro : from == 1;
}

bool OpeningOf(const StKAMOKUSUMINFO& total, int taxInclusive, const StDATAINFO& data, short from,
               long long* opening) {
    long long debit[kSlots], credit[kSlots];
    std::memcpy(debit, taxInclusive ? total.debitIncl : total.debitExcl, sizeof debit);
    std::memcpy(credit, taxInclusive ? total.creditIncl : total.creditExcl, sizeof credit);
    const std::uint32_t classCode = total.classCode;
    int last = -1;  // the last opening slot
    // A balance-sheet account opens with every slot before the window's start, capped at slot 12,
    // so from 5 sums slots 0–4. Any other account takes slot 0 only when PlOpeningCounts holds,
    // and otherwise opens at 0.
    if ((classCode & books::cls::kBalanceSheet) != 0) {
        last = std::min<int>(from - 1, 12);
    } else if (PlOpeningCounts(data, from)) {
        last = 0;
    }
    long long d = 0, c = 0;
    for (int slot = 0; slot <= last; ++slot) {
        // Any sum that leaves the amount range fails the whole opening, and *opening is then left
        // untouched.
        if (!AddAmount(d, debit[slot]) || !AddAmount(c, credit[slot])) return false;
    }
    long long result = 0;
    // Debit-side accounts open at debits minus credits, and the others at credits minus debits.
    if (total.side == kDebitSide ? !AddAmount(result, d) || !AddAmount(result, -c)
                                 : !AddAmount(result, c) || !AddAmount(result, -d)) {
        return false;
    }
    *opening = result;
    return true;
}

std::string FieldText(const char* field, std::size_t size, std::size_t maxBytes) {
    // strnlen stops at the field's size, so a full field without a terminator is read only within
    // its buffer. The cut falls on a cp932 character boundary.
    return std::string(cp932::CutAt(std::string_view(field, strnlen(field, size)), maxBytes));
}

}  // namespace detail

ClaListofItems::ClaListofItems() : m_pLedger(std::make_unique<LedgerState>()) {}

ClaListofItems::~ClaListofItems() {
    m_pSaveKessansho.reset();
    m_pRuleMotocho.reset();
}

void ClaListofItems::SetData(const StDATAINFO* data) {
    if (data == nullptr) {
        m_pData.reset();
    } else {
        // The data is copied, so the caller's record need not outlive the collection; null drops
        // the copy.
        m_pData = std::make_unique<StDATAINFO>(*data);
    }
}

ClSetMgr* ClaListofItems::SetMgr() const {
    return ClDataMgr::Inst()->GetSetMgr();
}

void ClaListofItems::AggregateAccounts(int taxInclusive, StFINDINFO* window, StDATAINFO* data) {
    const auto fail = [](const std::string& why) {
        frame::Raise(frame::FaultKind::Aggregation, "the account totals cannot be summed: " + why);
    };
    const auto outOfRange = [&](long code) {
        fail("a balance of account " + std::to_string(code) + " leaves the amount range");
    };
    // Each failure here and in the walk goes through fail, which raises the aggregation fault with
    // its reason.
    if (window == nullptr || data == nullptr || m_pItemList == nullptr) {
        fail("the collection was given nothing to sum");
    }
    SetData(data);
    // The ledger state is cleared and refilled only with the option on, copying kMonthWindowSize
    // entries of the window for the later walk.
    if (m_nLedgerOption != 0) {
        m_pLedger->streamed.clear();
        m_pLedger->window.assign(window, window + frame::kMonthWindowSize);
        m_pLedger->taxInclusive = taxInclusive;
    }
    // The phases before the walk take a tenth of the scale each (a hundredth with the ledger
    // detail, which the writer shows as it reads), the walk another tenth.
    const int units = m_progress.Indicator() ? m_progress.Scale() : kProgressUnits;
    // With 10000 units, for example, each phase is 1000, or 100 with the ledger detail. The walk
    // runs from phase to 3 * phase and leaves the counter at 4 * phase.
    const int phase = units / (m_nLedgerOption != 0 ? 100 : 10);
    m_progress.Sub(0, phase).Advance();
    const frame::MovementWindow movement = frame::MovementOf(window, *data);
    const short from = movement.fromPos;
    const bool plOpening = detail::PlOpeningCounts(*data, from);
    long long broughtForward = 0;
    m_progressPos = 4 * phase;
    frame::WalkAccountTotals(
        {.window = window,
         .data = data,
         .progress = m_progress,
         .start = phase,
         .bound = 3 * phase,
         .counted = 4 * phase,
         .pulse = [this] { m_progress.Pulse(); }},
        [&](const StKAMOKUSUMINFO& total) {
            long long opening = 0;
            if (!detail::OpeningOf(total, taxInclusive, *data, from, &opening)) {
                outOfRange(total.code);
            }
            const std::uint32_t classCode = total.classCode;
            // The brought-forward account's opening is kept to be added to profit brought forward
            // after the walk.
            if (classCode == books::cls::kBroughtForward) broughtForward = opening;

            // The window's debits less credits, turned to the account's own side.
            long long closing = opening;
            // An overflow inside AccountMovement and a closing sum out of range both end in the
            // same out-of-range fault for the account.
            try {
                const long long moved = frame::AccountMovement(total, movement, taxInclusive != 0);
                if (!detail::AddAmount(closing, total.side == kDebitSide ? moved : -moved)) {
                    outOfRange(total.code);
                }
            } catch (const frame::AmountOverflow&) {
                outOfRange(total.code);
            }

            // Kind-1 accounts are summed but not listed. The kind is widened through signed char,
            // so byte values above 127 come out negative.
            if (total.kind != kKindNoItem) {
                StKESSANITEM item;
                item.code = total.code;
                item.name = detail::FieldText(total.formalName, sizeof total.formalName, 30);
                item.secondName = detail::FieldText(total.secondName, sizeof total.secondName, 30);
                item.opening = opening;
                item.change = closing - opening;
                item.closing = closing;
                item.classCode = classCode;
                item.kind = static_cast<short>(static_cast<signed char>(total.kind));
                m_pItemList->push_back(std::move(item));
            }
            // The ledger is read while the file is written; the writer shows its progress.
            if (m_nLedgerOption != 0) m_pLedger->streamed.emplace(long{total.code}, total);
        });

    // When the window's income-statement opening does not count, the brought-forward opening goes
    // into the closing of the last profit-brought-forward item in the list. Only that item's
    // closing moves.
    if (m_bBroughtForward && !plOpening) {
        for (auto it = m_pItemList->rbegin(); it != m_pItemList->rend(); ++it) {
            if (it->classCode != books::cls::kProfitBroughtForward) continue;
            long long closing = it->closing;
            if (!detail::AddAmount(closing, broughtForward)) outOfRange(it->code);
            it->closing = closing;
            break;
        }
    }

    // The last tenth of the scale after the walk; m_progressPos ends at 4 * phase + units / 10.
    m_progress.Sub(m_progressPos, m_progressPos + units / 10).Advance();
    m_progressPos += units / 10;
}

std::vector<frame::NamedFigure> ClaListofItems::OutsideBalances() const {
    std::vector<frame::NamedFigure> held;
    if (m_pItemList == nullptr) return held;
    for (const StKESSANITEM& item : *m_pItemList) {
        // Only kind-0 accounts with a nonzero closing whose class lies outside the statements are
        // reported.
        if (item.kind == 0 && item.closing != 0 && frame::IsOutsideTheStatements(item.classCode)) {
            held.push_back({item.code, item.name, item.closing});
        }
    }
    return held;
}

bool ClaListofItems::ShowsPartsOfYen() const {
    // A part of a yen already seen in the ledger answers true before the list is examined.
    if (m_ledgerPartsOfYen) return true;
    if (m_pItemList == nullptr) return false;
    for (const StKESSANITEM& item : *m_pItemList) {
        if (frame::HoldsPartOfYen(item.opening) || frame::HoldsPartOfYen(item.closing)) return true;
    }
    return false;
}

std::vector<frame::NamedFigure> ClaListofItems::OpeningsWithParts() const {
    std::vector<frame::NamedFigure> parts;
    if (m_pItemList == nullptr) return parts;
    for (const StKESSANITEM& item : *m_pItemList) {
        if (item.kind == 0 && frame::HoldsPartOfYen(item.opening)) {
            parts.push_back({item.code, item.name, item.opening});
        }
    }
    return parts;
}

}  // namespace statements
