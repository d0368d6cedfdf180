/*
 * Aggregates the selected data set's account totals into the overview items and into a fixed set
 * of statement totals. Calc reads the whole chart of accounts first to find each class group's
 * lowest sequence number. Prepare then fixes the month window and indexes the assignments by key,
 * and every account-total record passes through TakeRecord. Only after the walk does ApplyKeyWords
 * copy the totals into the items assigned a key word. Item values are added to as they stand and
 * are not cleared here, and any addition that would leave the 64-bit range raises the aggregation
 * fault.
 */
#include "overview_statement/CalGeneralCondition.h"

#include <climits>
#include <cstring>
#include <memory>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/SetAccess.h"
#include "frame/figures/AccountTotals.h"
#include "frame/figures/Amounts.h"
#include "frame/figures/FiscalMonths.h"
#include "overview_statement/OverviewFiles.h"

namespace overview_statement {

namespace {

// Indices of the year-end and interim closing amounts among the fifteen slots each record carries.
constexpr int kSlotYearEnd = 13;
constexpr int kSlotInterim = 14;

// Groups 14 and 20 each take two ranges, so non-operating income and expenses share one
// representative, as do overhead and subcontract costs.
struct GroupRange {
    int group;
    std::uint32_t low, high;
};

// The first matching row wins.
constexpr GroupRange kGroups[] = {
    {0, books::cls::kCashAndDeposits, 0x80888999},
    {1, books::cls::kReceivables, 0x80884999},
    {2, books::cls::kSecurities, 0x80882999},
    {3, books::cls::kInventories, 0x80881999},
    {4, books::cls::kOtherCurrentAssets, 0x80880899},
    {5, books::cls::kIntangibleAssets, 0x80848999},
    {6, books::cls::kInvestments, 0x80842999},
    {7, books::cls::kDeferredAssets, 0x80829999},
    {8, books::cls::kCurrentLiabilities, 0x80489999},
    {9, books::cls::kNoncurrentLiabilities, 0x80449999},
    {10, books::cls::kNetAssets, 0x80299999},
    {11, books::cls::kNetSales, 0x40888999},
    {12, books::cls::kCostOfSales, 0x40884999},
    {13, books::cls::kSellingAdmin, 0x40882999},
    {14, books::cls::kNonOperatingIncome, 0x40848999},
    {14, books::cls::kNonOperatingExpenses, 0x40844999},
    {15, books::cls::kExtraordinaryIncome, 0x40489999},
    {16, books::cls::kExtraordinaryLoss, 0x40449999},
    {17, books::cls::kIncomeTaxesGroup, 0x40299999},
    {18, books::cls::kMaterialCost, 0x20899999},
    {19, books::cls::kLaborCost, 0x20499999},
    {20, books::cls::kOverheadExpenses, 0x20299999},
    {20, books::cls::kSubcontractCost, 0x20049999},
};

// How a total takes a matching record's balance: Sum adds every match, Last keeps only the balance
// of the last match in walk order.
enum class Feed { Sum, Last };

// One statement total: the class code a record must carry; representativeOnly limits it to the
// account with its group's lowest seq; flagTest limits it to a shown total line (totalLine 1,
// hidden 0); keyWord is the assignment key that receives it.
struct TotalRow {
    std::uint32_t classCode;
    Feed feed;
    bool representativeOnly;
    bool flagTest;
    const char* keyWord;
};

// Indexed in step with m_totals, so a row's position is also the slot its amount accumulates in.
constexpr TotalRow kTotals[kTotalCount] = {
    {books::cls::kNetSales, Feed::Sum, true, true, "URIAGEDAKA"},
    {books::cls::kCostOfSales, Feed::Sum, true, true, "URIAGEGENKA"},
    {books::cls::kGrossProfit, Feed::Last, false, true, "URIAGESOURIEKI"},
    {books::cls::kOperatingIncome, Feed::Last, false, true, "EIGYOUSONEKI"},
    {books::cls::kExtraordinaryIncome, Feed::Sum, true, true, "TOKUBETURIEKI"},
    {books::cls::kExtraordinaryLoss, Feed::Sum, true, true, "TOKUBETUSONSITU"},
    {books::cls::kIncomeBeforeTaxes, Feed::Last, false, false, "ZEIBIKIMAE"},
    {books::cls::kNetAssets, Feed::Last, false, true, "SIHON"},
    {books::cls::kAssets, Feed::Last, false, true, "SISAN"},
    {books::cls::kLiabilities, Feed::Last, false, true, "FUSAI"},
};
// Indices into kTotals of SISAN and FUSAI, the totals that kDifferences subtract from.
constexpr int kAssetsTotal = 8;
constexpr int kLiabilitiesTotal = 9;

struct Difference {
    const char* keyWord;
    int total;
    short firstItem, lastItem;
};
// These ranges are fixed; they do not follow the asset and liability items of either edition.
constexpr Difference kDifferences[] = {
    {"SOREIGAI", kAssetsTotal, 18, 24},
    {"SONOTAFUSAI", kLiabilitiesTotal, 26, 29},
};

// `to` changes only when frame::AddAmount reports that the sum stayed in range; otherwise false is
// returned and `to` keeps its old value.
bool Add(std::int64_t& to, std::int64_t value) {
    long long sum = to;
    if (!frame::AddAmount(sum, value)) return false;
    to = sum;
    return true;
}

// LLONG_MIN has no positive counterpart, so it is refused before it is negated.
bool Subtract(std::int64_t& from, std::int64_t value) {
    if (value == LLONG_MIN) return false;
    return Add(from, -value);
}

}  // namespace

// Returns the group (0..20) of the first range holding the code, or -1; an account in no group
// sets no minimum and is never a representative.
int ClassifyCode(std::uint32_t classCode) {
    for (const GroupRange& row : kGroups) {
        if (classCode >= row.low && classCode <= row.high) return row.group;
    }
    return -1;
}

void ClCalGeneralCondition::Fail(const std::string& why) {
    frame::Raise(frame::FaultKind::Aggregation, why);
}

// Keeps the smallest seq of each group, which TakeRecord compares against for representativeOnly
// totals. Example: a group whose accounts carry seq 5, 3 and 8 gets 3.
void ClCalGeneralCondition::SetGroupMinimums(const std::vector<StKAMOKUINFO>& accounts) {
    // Above every 16-bit sequence value, so a group whose accounts all carry 9999 or more still
    // has a representative.
    m_minimums.fill(INT_MAX);
    for (const StKAMOKUINFO& account : accounts) {
        const int group = ClassifyCode(account.classCode);
        if (group >= 0 && account.seq < m_minimums[static_cast<std::size_t>(group)]) {
            m_minimums[static_cast<std::size_t>(group)] = account.seq;
        }
    }
}

// An account key assigned to several items maps to all their codes, in assignment order.
void ClCalGeneralCondition::Prepare(int taxInclusive, const StFINDINFO* window,
                                    const StDATAINFO* data) {
    m_taxInclusive = taxInclusive;
    m_first = frame::WindowFirstPosition(window);
    m_last = frame::WindowLastPosition(window);
    // The year-end closing counts whenever the window takes it, also beside the interim closing.
    m_yearEnd = frame::WindowTakesClosing(window, frame::kYearEndClosingMonth);
    // The interim closing slot is read only when the data set has an interim closing and the
    // window ends at position 6.
    m_interim = data->interimClosing == 1 && m_last == 6;
    m_intro = data->introMonth;
    m_totals.fill(0);
    m_itemsOfKey.clear();
    if (m_pAssignments) {
        for (const AssignmentRecord& record : *m_pAssignments) {
            m_itemsOfKey[record.key].push_back(record.itemCode);
        }
    }
}

void ClCalGeneralCondition::TakeRecord(const StKAMOKUSUMINFO& record) {
    // The record is packed: its amounts are copied out before they are read.
    std::int64_t debit[15];
    std::int64_t credit[15];
    // A value of 1 picks the tax-inclusive amounts; any other value picks the tax-exclusive ones.
    std::memcpy(debit, m_taxInclusive == 1 ? record.debitIncl : record.debitExcl, sizeof debit);
    std::memcpy(credit, m_taxInclusive == 1 ? record.creditIncl : record.creditExcl, sizeof credit);
    // On the debit side (side 1) a movement is debit minus credit; on the other side it is credit
    // minus debit.
    const bool debitSide = record.side == 1;
    // The signed movement of one slot on the account's own side.
    auto movement = [&](int slot, std::int64_t& out) {
        std::int64_t value = debitSide ? debit[slot] : credit[slot];
        return Subtract(value, debitSide ? credit[slot] : debit[slot]) ? (out = value, true)
                                                                       : false;
    };
    const std::string overflow =
        "an amount of account " + std::to_string(record.code) + " leaves the amount range";

    // The balance is the movement of the window, plus the slots before it when the intro month
    // lies at or before the window's last position, plus the closings the window takes. Example:
    // first 4, last 6, intro 1 and year-end taken sums slots 0..3, 4..6 and 7..13.
    std::int64_t balance = 0;
    if (m_intro <= m_last) {
        for (int slot = 0; slot < m_first; ++slot) {
            std::int64_t m = 0;
            if (!movement(slot, m) || !Add(balance, m)) Fail(overflow);
        }
    }
    auto windowSlot = [&](int slot) {
        std::int64_t m = 0;
        return movement(slot, m) && Add(balance, m);
    };
    for (int slot = m_first; slot <= m_last; ++slot) {
        if (!windowSlot(slot)) Fail(overflow);
    }
    // When last is already 13, the window loop has taken the year-end slot, so it is never added
    // twice.
    if (m_yearEnd && m_last < kSlotYearEnd) {
        for (int slot = m_last + 1; slot <= kSlotYearEnd; ++slot) {
            if (!windowSlot(slot)) Fail(overflow);
        }
    }
    if (m_interim && !windowSlot(kSlotInterim)) Fail(overflow);
    // Only kind-0 records that are not total lines set the parts-of-yen flag and enter the list of
    // accounts outside the statements.
    if (record.kind == 0 && record.totalLine != 1) {
        if (frame::HoldsPartOfYen(balance)) m_partsOfYen = true;
        if (balance != 0 && frame::IsOutsideTheStatements(record.classCode)) {
            m_outside.push_back({long{record.code},
                                 std::string(record.formalName,
                                             strnlen(record.formalName, sizeof record.formalName)),
                                 balance});
        }
    }

    // One record may feed several totals; for each, Last overwrites with this record's balance and
    // Sum adds it.
    for (int t = 0; t < kTotalCount; ++t) {
        const TotalRow& row = kTotals[t];
        if (record.classCode != row.classCode) continue;
        if (row.flagTest && !(record.totalLine == 1 && record.hidden == 0)) continue;
        if (row.representativeOnly) {
            const int group = ClassifyCode(record.classCode);
            if (group < 0 || record.seq != m_minimums[static_cast<std::size_t>(group)]) continue;
        }
        std::int64_t& total = m_totals[static_cast<std::size_t>(t)];
        if (row.feed == Feed::Last) {
            total = balance;
        } else if (!Add(total, balance)) {
            Fail("the total " + std::string(row.keyWord) + " leaves the amount range");
        }
    }

    // Only kind-0 records whose account key is assigned book into items; all other records feed
    // the totals alone.
    if (record.kind != 0 || !m_pItems) return;
    auto found = m_itemsOfKey.find(MakeAccountKey(record.accountId));
    if (found == m_itemsOfKey.end()) return;
    const short bound = AnnualBound(m_edition);
    for (short itemCode : found->second) {
        for (ItemRecord& item : *m_pItems) {
            if (item.itemCode != itemCode) continue;
            // Matching the item's side adds the amount; the opposite side subtracts it.
            const bool same = item.side == record.side;
            auto book = [&](int position, std::int64_t amount) {
                std::int64_t& value = item.values[static_cast<std::size_t>(position)];
                return same ? Add(value, amount) : Subtract(value, amount);
            };
            // Annual items take the window balance at position 0.
            if (itemCode < bound) {
                if (!book(0, balance)) Fail(overflow);
                continue;
            }
            // Monthly items take each slot's movement up to last, not the balance. Slot n goes to
            // position n, and slot 0 goes to the intro position (1 when intro is 0 or less) or is
            // dropped when intro is past last. Both closings fold into position last. Example:
            // with intro 4 and last 6, position 4 gets slot 0 and slot 4.
            const short introPosition = m_intro <= 0 ? 1 : m_intro;
            auto bookSlot = [&](int slot, int position) {
                std::int64_t m = 0;
                return movement(slot, m) && book(position, m);
            };
            for (int slot = 0; slot <= m_last; ++slot) {
                if (slot == 0 && m_intro > m_last) continue;
                if (!bookSlot(slot, slot == 0 ? introPosition : slot)) Fail(overflow);
            }
            if (m_yearEnd && !bookSlot(kSlotYearEnd, m_last)) Fail(overflow);
            if (m_interim && !bookSlot(kSlotInterim, m_last)) Fail(overflow);
        }
    }
}

// Writes into the first item with the code, but the walk stops at the first monthly item, so it
// needs the annual items listed first and never sets a monthly item.
void ClCalGeneralCondition::SetItemValue(short itemCode, std::int64_t amount) {
    if (!m_pItems) return;
    const short bound = AnnualBound(m_edition);
    for (ItemRecord& item : *m_pItems) {
        m_progress.Pulse();
        if (item.itemCode >= bound) return;
        if (item.itemCode == itemCode) {
            item.values[0] = amount;
            return;
        }
    }
}

// Assignments are handled in list order, so a total word's item set later does not enter an
// earlier difference.
void ClCalGeneralCondition::ApplyKeyWords() {
    if (!m_pAssignments || !m_pItems) return;
    for (const AssignmentRecord& record : *m_pAssignments) {
        m_progress.Pulse();
        for (int t = 0; t < kTotalCount; ++t) {
            if (record.key == kTotals[t].keyWord) {
                SetItemValue(record.itemCode, m_totals[static_cast<std::size_t>(t)]);
            }
        }
        // Walks the items in list order up to the target item, summing the annual amounts of range
        // items seen on the way. Example: SISAN 1000 with items 18..24 before the target holding
        // 700 gives 300; range items listed after the target are not subtracted.
        for (const Difference& difference : kDifferences) {
            if (record.key != difference.keyWord) continue;
            std::int64_t sum = 0;
            for (ItemRecord& item : *m_pItems) {
                if (item.itemCode == record.itemCode) {
                    std::int64_t value = m_totals[static_cast<std::size_t>(difference.total)];
                    if (!Subtract(value, sum)) {
                        Fail(std::string(difference.keyWord) + " leaves the amount range");
                    }
                    item.values[0] = value;
                    break;
                }
                if (item.itemCode >= difference.firstItem && item.itemCode <= difference.lastItem &&
                    !Add(sum, item.values[0])) {
                    Fail(std::string(difference.keyWord) + " leaves the amount range");
                }
            }
        }
    }
}

void ClCalGeneralCondition::Calc(int taxInclusive, const StFINDINFO* window,
                                 const StDATAINFO* data) {
    if (!window || !data) Fail("no month window or data set");
    m_progress.Sub(0, 100).Advance();
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    auto* accounts = books::GetSet<ClSetKamoku>(mgr);
    if (!accounts) Fail("the accounts cannot be had");
    std::vector<StKAMOKUINFO> master;
    long handle = 0;
    if (accounts->GetCursor(&handle) != BKR_OK) Fail("no cursor on the accounts");
    long walked = accounts->ReadyCursor(handle);
    if (walked == BKR_OK) {
        StKAMOKUINFO account{};
        while ((walked = accounts->Walk(&account, handle)) == BKR_OK) master.push_back(account);
    }
    // The chart must be walked to BKR_NO_RECORD; a walk that stops on any other result, or a
    // failed release, raises the fault before any minimum is set.
    if (accounts->ReleaseCursor(handle) != BKR_OK || walked != BKR_NO_RECORD) {
        Fail("the accounts cannot be walked");
    }
    SetGroupMinimums(master);
    Prepare(taxInclusive, window, data);

    // The shared walker reports progress in the 100..400 stages and hands each account-total
    // record of the window to TakeRecord.
    frame::WalkAccountTotals({.window = window,
                              .data = data,
                              .progress = m_progress,
                              .start = 100,
                              .bound = 200,
                              .counted = 300,
                              .walked = 400,
                              .pulse = [this] { m_progress.Pulse(); }},
                             [this](const StKAMOKUSUMINFO& record) { TakeRecord(record); });
    // Key words run last because they read the finished totals and the annual amounts the walk
    // booked.
    ApplyKeyWords();
    m_progress.Sub(400, 500).Advance();
}

}  // namespace overview_statement
