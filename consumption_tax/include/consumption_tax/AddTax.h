// The consumption-tax link's aggregation engine: the totals per rate and business type, the refund
// statements of a corporation and of an individual, and the queries of the pre-output checks,
// over its month window, reporting its walks through the progress range it is given.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books/records.h"
#include "frame/figures/AccountTotals.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Indicator.h"

namespace consumption_tax {

// One line of a refund statement: the amount in the books and the part of it that is no taxable
// purchase, in ten-thousandths of a yen.
struct KanpuRow {
    std::int64_t book = 0;
    std::int64_t nonPurchase = 0;
};

// The corporate rows: goods purchases, selling and administrative expenses, non-operating
// expenses, other losses.
enum HojinRow { kShohinShiire, kHanbaiIppan, kEigyogaiHiyou, kSonotaSoneki, kHojinRows };
// The individual rows, in the order of the statement.
enum KojinRow {
    kJigyoShiire,
    kJigyoHitsuyou,
    kJigyoKoteiShisan,
    kFudousanHitsuyou,
    kFudousanKoteiShisan,
    kSonotaShiire,
    kSonotaHitsuyou,
    kSonotaKoteiShisan,
    kKojinRows
};

// The account classes of a refund statement's rows.
enum class KanpuClass { None, Purchase, SellingAdmin, NonOperating, ExtraordinaryLoss };
KanpuClass ClassOfCode(std::uint32_t classCode);

// The income kinds an individual's amount belongs to, from the data set's business kind and the
// department that carries the amount (none: `department` null).
struct KojinRules {
    bool business = false;
    bool realEstate = false;
    bool other = false;
};
KojinRules RulesFor(int businessKind, const StBUMONINFO* department);
KojinRules AssetRulesFor(int businessKind, int assetCategory);

class ClAddTax {
public:
    // `progress` may be absent: the sums then show nothing.
    explicit ClAddTax(frame::ProgressRange progress = {});
    ~ClAddTax();
    ClAddTax(const ClAddTax&) = delete;
    ClAddTax& operator=(const ClAddTax&) = delete;

    StFINDINFO* FindInfo() { return m_findInfo; }
    void SetTaxationType(BYTE type) { m_taxationType = type; }
    // Tells the books, once the window is set and before the first check asks the journal, of
    // the walk over the lines that are no taxable purchase, by department for an individual, so
    // that the journal's one read also sums that walk's lines.
    void AnnounceNonPurchaseWalk(bool individual);

    // The accounts of a refund statement's classes (kind 2 corporate, 3 individual);
    // 0, or the library's failure.
    long LoadAccountList(short kind);
    const std::list<StKAMOKUINFO>& AccountList() const { return m_accounts; }

    // The pre-output checks, each 0 or the library's failure: the journal lines of a business
    // type, those with an undecided import tax class (31 to 37 on either side), and whether any
    // line carries an old rate (3 %, 5 % or 8 %).
    long CheckJigyoBunrui(int businessType, long* count);
    long CheckImportZeiKubun(long* count);
    long CheckOldZeiRate(int* found, int mode);

    // Each sum answers 1; a failure of the books raises the aggregation fault naming what was
    // being summed, the step that failed and the books' code.
    // The totals per rate and business type.
    int SumShohizei(StTAXREPORTRATEINFO* rates, StTAXREPORTBUSINESSTYPEINFO* types, long level);
    // The corporate refund statement (nothing to do for another form).
    int SumKanpuHojin(KanpuRow* rows, std::int64_t* koteiShisan, std::int64_t* kurinobeShisan,
                      const StDATAINFO* data, const StSHOHIZEIINFO* settings);
    // The individual refund statement (nothing to do for another form).
    int SumKanpuKojin(KanpuRow* rows, const StDATAINFO* data, const StSHOHIZEIINFO* settings);

    // The steps of the individual statement: 0, or the library's failure; the account totals'
    // walk raises its fault itself.
    long SumKanpuKojinKamoku(KanpuRow* rows, const StDATAINFO* data, const StSHOHIZEIINFO* settings,
                             const StBUMONINFO* department);
    long SumKanpuKojinShiwake(KanpuRow* rows, const StDATAINFO* data,
                              const StSHOHIZEIINFO* settings);
    long SumKanpuKojinShisan(KanpuRow* rows, const StDATAINFO* data);

    // The warning of the last individual statement whose book columns left out the lines of no
    // department (its departments' totals take in only their own lines); empty when none did.
    const std::string& UndepartmentedWarning() const { return m_undepartmented; }

private:
    // The activity bar of the progress range: emptied before a walk, one move per record, full
    // when the walk is done.
    void ResetActivity();
    void Pulse();
    void FillActivity();

    template <class Rule>
    Rule* Bound(std::unique_ptr<Rule>& slot);
    // The walk over the account totals of the window, bound to the selected data set.
    frame::AccountTotalsWalk TotalsWalk();
    // Adds the account totals of `department` (the whole books when null) to the rows `rules`
    // picks.
    void SumDepartmentTotals(KanpuRow* rows, const StDATAINFO* data, const StSHOHIZEIINFO* settings,
                             const StBUMONINFO* department, const KojinRules& rules);
    // Composes the warning of the lines of no department when their totals are not 0.
    void FindUndepartmented(const StDATAINFO* data, const StSHOHIZEIINFO* settings);
    // The journal lines of the window whose tax class on either side marks no taxable purchase:
    // `line` once for each line, `take` for each side (1 debit, 2 credit) with its account, tax
    // class, department, amount less tax and tax, a line's or the sum of several lines' of the
    // same. 0, or the library's failure.
    template <class Line, class Take>
    long WalkNonPurchaseSides(Line&& line, Take&& take);
    // The first and last day of the window for the asset walks; FALSE without a period.
    BOOL WindowDates(const StDATAINFO* data, bool fromFiscalStart, long* start, long* end);
    template <class Take>
    long WalkAcquisitions(long start, long end, Take&& take);

    frame::ProgressRange m_progress;
    StFINDINFO m_findInfo[frame::kMonthWindowSize] = {};
    // The conditions of that walk: a side's tax class below 21, 24, or 30 and above, on either
    // side, within the window. The books hold on to them from the announcement on.
    StFINDINFO m_debitClasses[3] = {};
    StFINDINFO m_creditClasses[3] = {};
    StFINDINFO m_eitherSide[2] = {};
    StFINDINFO m_nonPurchase[2] = {};
    BYTE m_taxationType = 0;
    std::unique_ptr<ClRuleShohizeiShinkoku> m_ruleShohizei;
    std::unique_ptr<ClRuleShiwake> m_ruleShiwake;
    std::unique_ptr<ClRuleGenkashokyaku> m_ruleGenka;
    std::list<StKAMOKUINFO> m_accounts;
    std::string m_undepartmented;
};

}  // namespace consumption_tax
