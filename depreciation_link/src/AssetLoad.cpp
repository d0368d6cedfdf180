/*
 * Walks the register's asset rule over one data set and keeps, in register order, the assets that
 * a run exports. LoadFixedAssets creates the rule object on first use, binds it to the data set,
 * counts the records, reads them one by one and filters each by expense, business category, kind,
 * retirement and small-amount acquisition. Every exit ends the walk and drops the rule object; a
 * register failure or an out-of-memory empties the list before the fault or exception leaves. The
 * destructor ends any walk still open.
 */
#include "depreciation_link/AssetLoad.h"

#include <new>

#include "books/BkrCmn.h"
#include "depreciation_link/ListofItems.h"
#include "frame/figures/Decimal.h"

namespace depreciation_link {

namespace {

constexpr int kExcludedKind = 11;

// Retirement kinds 4 and 5 mark an asset as retired; such an asset is skipped only when it retired
// before the period start.
bool IsRetired(int retirementKind) {
    return retirementKind == 4 || retirementKind == 5;
}

}  // namespace

void ClearFixedAssetList(FixedAssetList& list) {
    list.clear();
    list.shrink_to_fit();
}

// Example: code 3 keeps income categories 1 and 2 and drops 3, code 5 keeps 1 and 3, code 6 keeps
// 2 and 3; code 7, 0 or any other value keeps every category.
bool CategoryCodeKeeps(short categoryCode, int incomeCategory) {
    switch (categoryCode) {
        case 1:
            return incomeCategory == 1;
        case 2:
            return incomeCategory == 2;
        case 3:
            return incomeCategory != 3;
        case 4:
            return incomeCategory == 3;
        case 5:
            return incomeCategory != 2;
        case 6:
            return incomeCategory != 1;
        default:
            return true;
    }
}

ClaListofItems::ClaListofItems() = default;

// Normally null here, since each load resets it; only a walk left open by an unexpected exit is
// ended.
ClaListofItems::~ClaListofItems() {
    if (m_pRule) {
        m_pRule->MoveFinish();
        m_pRule.reset();
    }
}

void ClaListofItems::LoadFixedAssets(FixedAssetList& assets, const StDATAINFO& data,
                                     short categoryCode) {
    ClearFixedAssetList(assets);
    // Every way out ends the walk and drops the rule object, so the next load starts afresh.
    auto finish = [this] {
        m_pRule->MoveFinish();
        m_pRule.reset();
    };
    // Ends the walk and empties the list before raising, so a failed load never hands back part of
    // the register.
    auto fail = [&](long code) {
        finish();
        ClearFixedAssetList(assets);
        SisanFault fault;
        fault.kind = SisanFault::kLibrary;
        fault.code = code;
        frame::Raise(frame::FaultKind::Books, fault.Describe());
    };

    if (!m_pRule) m_pRule = std::make_unique<ClRuleGenkashokyaku>();
    m_pRule->AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    m_pRule->SetCurDataID(&data);
    m_pRule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    // Ends any earlier walk on the reused object before MoveReady opens a new one.
    m_pRule->MoveFinish();

    long rc = m_pRule->MoveReady(nullptr, 0, 0);
    // An empty register is not an error: the list stays empty and no fault is raised.
    if (rc == BKR_NO_RECORD) {
        finish();
        return;
    }
    if (rc != BKR_OK) fail(rc);

    long count = 0;
    rc = m_pRule->GetCount(&count);
    // A walk that answers "no record" for its count holds nothing to move through.
    if (rc == BKR_NO_RECORD) {
        finish();
        return;
    }
    if (rc != BKR_OK) fail(rc);

    const std::int32_t periodStart = data.periodStart;
    // For business kinds 1 and 2 the category code is not applied, so every category passes.
    const bool byCategory = data.businessKind != 1 && data.businessKind != 2;
    // An asset whose year's expense is negative or above 99,999,999,999 is skipped, e.g. an
    // expense of -1.
    const frame::_CDecimal lowest(0.0), highest(99999999999.0);
    try {
        for (long index = 0; index < count; ++index) {
            FixedAssetEntry entry;
            StKOTEITSUKIINFO month{};
            rc = m_pRule->Move(index, &entry.asset, &entry.year, &month);
            // A "no record" from Move ends the walk early and keeps the assets read so far.
            if (rc == BKR_NO_RECORD) break;
            if (rc != BKR_OK) fail(rc);

            const StKOTEISHISANINFO& a = entry.asset;
            const frame::_CDecimal expense(static_cast<long long>(entry.year.expenseAmount));
            if (expense < lowest || expense > highest) continue;
            if (byCategory && !CategoryCodeKeeps(categoryCode, a.incomeCategory)) continue;
            if (a.kindCode == kExcludedKind) continue;
            if (IsRetired(a.retirementKind) && a.retirementDate < periodStart) continue;
            // Example: a small-amount asset acquired on any date before the period start is
            // skipped, while one acquired on the start date or later is kept.
            if (a.method == kMethodSmallAmount && a.acquisitionDate < periodStart) continue;
            assets.push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        finish();
        ClearFixedAssetList(assets);
        throw;
    }
    finish();
}

}  // namespace depreciation_link
