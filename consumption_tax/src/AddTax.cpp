/*
 * Sums the figures of the consumption-tax file from the books. SumShohizei fills the tables of tax
 * per rate and business type through the tax-report rule. SumKanpuHojin and SumKanpuKojin fill the
 * refund statements' rows from three sources: account totals for the book column, journal sides
 * that are no taxable purchase, and assets acquired in the month window. Every query shares the
 * window m_findInfo and the rule objects that Bound creates once and caches in members. A failed
 * books call raises the aggregation fault through SumFailed, and every amount goes through Add,
 * which raises on leaving the amount range.
 */
#include "consumption_tax/AddTax.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "books/Vocabulary.h"
#include "classlib/TestHooks.h"
#include "consumption_tax/TaxAmounts.h"
#include "frame/conditions/Texts.h"
#include "frame/document/ItemTexts.h"
#include "frame/figures/AccountMovement.h"
#include "frame/figures/AccountTotals.h"
#include "frame/figures/Amounts.h"
#include "frame/run/Fault.h"

namespace consumption_tax {

namespace {

// The groups of the refund statement's rows: each takes, as the statements do, every account
// whose class holds the group's bits, the group's own class and every class below it.
struct RefundGroup {
    std::uint32_t mask;
    KanpuClass row;
};
// Order matters for a class holding the bits of more than one group: ClassOfCode takes the first
// group whose mask is wholly present, so the purchase groups win over selling, non-operating and
// extraordinary loss.
constexpr RefundGroup kRefundGroups[] = {
    {books::cls::kPurchases, KanpuClass::Purchase},
    {books::cls::kMaterialCost, KanpuClass::Purchase},
    {books::cls::kLaborCost, KanpuClass::Purchase},
    {books::cls::kSubcontractCost, KanpuClass::Purchase},
    {books::cls::kOverheadExpenses, KanpuClass::Purchase},
    {books::cls::kInventories, KanpuClass::Purchase},
    {books::cls::kSellingAdmin, KanpuClass::SellingAdmin},
    {books::cls::kNonOperatingExpenses, KanpuClass::NonOperating},
    {books::cls::kExtraordinaryLoss, KanpuClass::ExtraordinaryLoss},
};

// An acquired asset of this kind code goes to the corporate deferred-asset total; every other
// asset goes to the fixed-asset total.
constexpr int kAssetKindDeferred = 9;

// The subjects that open each fault message: the first for SumShohizei, the second for every
// refund-statement sum.
constexpr const char* kTotals = "the consumption-tax totals";
constexpr const char* kRefunds = "the refund statements";

// Raises the fault of a sum that failed: what was being summed, the step of the books that
// failed and the books' code (none where the books hand out no object).
[[noreturn]] void SumFailed(const char* summing, const char* step, long rc = BKR_ERR_NO_OBJECT) {
    // The message reads subject, " cannot be summed: ", the step and the code in parentheses; the
    // default code is for steps that fail before the books return any code.
    frame::Raise(frame::FaultKind::Aggregation, std::string(summing) + " cannot be summed: " +
                                                    step + " (" + std::to_string(rc) + ")");
}

// Gives a cursor on the departments back however the walk over them ends.
struct DepartmentCursor {
    // Held as a const local in SumKanpuKojin, so a raise inside the department walk still releases
    // the cursor; copies are deleted so it is released once.
    ClSetBumon* set;
    long cursor;
    DepartmentCursor(ClSetBumon* s, long c) : set(s), cursor(c) {}
    DepartmentCursor(const DepartmentCursor&) = delete;
    DepartmentCursor& operator=(const DepartmentCursor&) = delete;
    ~DepartmentCursor() { set->ReleaseCursor(cursor); }
};

// Raises the sum's fault unless `rc` is the books' success.
void Check(const char* summing, const char* step, long rc) {
    if (rc != BKR_OK) SumFailed(summing, step, rc);
}

// Adds through the frame's range check and raises the overflow fault instead of storing a sum
// outside the amount range.
void Add(std::int64_t& to, std::int64_t value) {
    long long sum = to;
    if (!frame::AddAmount(sum, value)) frame::RaiseOverflow();
    to = sum;
}

// A journal line counts as no taxable purchase on a side whose tax class is below 21, 24, or 30
// and above.
bool NoTaxablePurchase(int taxClass) {
    // Examples: classes 20 and 24 count, 21 to 23 and 25 to 29 do not, 30 and above count.
    return taxClass < 21 || taxClass == 24 || taxClass >= 30;
}

// One condition on one side's tax class, side 1 debit and 2 credit; the constructor builds three
// per side on the same bounds 21, 24 and 30 that NoTaxablePurchase tests.
StFINDINFO TaxClassTest(short side, short comparison, int value, short connector) {
    StFINDINFO c{};
    c.item = 3;
    c.side = side;
    c.comparison = comparison;
    c.valueType = 3;
    c.value32 = value;
    c.connector = connector;
    return c;
}

// A condition that nests a whole condition list, so lists can be joined to others by a connector.
StFINDINFO Group(const StFINDINFO* list, short connector) {
    StFINDINFO c{};
    c.item = 999;
    c.nested = FindListHandle(list);
    c.connector = connector;
    return c;
}

// Example: amount 10000 with tax 1000 gives 11000 when the books are tax-inclusive, 10000
// otherwise.
std::int64_t SideAmount(std::int64_t amount, std::int64_t tax, bool taxInclusive) {
    std::int64_t value = amount;
    if (taxInclusive) Add(value, tax);
    return value;
}

ClSetData* DataSets() {
    return books::GetSet<ClSetData>();
}

// A query's own rule object, bound to the selected data set; false without the data sets.
bool BindToSelected(ClRuleShiwake& rule) {
    rule.AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    ClSetData* sets = DataSets();
    // The set manager is attached before the data sets are looked up, so on false the rule is only
    // partly bound and every caller gives up on it.
    if (sets == nullptr) return false;
    rule.SetCurDataID(sets->GetSelectedInfo());
    rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    return true;
}

}  // namespace

KanpuClass ClassOfCode(std::uint32_t classCode) {
    // Example: a class holding both the purchase bits and the selling bits returns Purchase, its
    // group coming first; a class holding no group's full mask returns None.
    for (const RefundGroup& group : kRefundGroups) {
        if ((classCode & group.mask) == group.mask) return group.row;
    }
    return KanpuClass::None;
}

namespace {

// An individual's expense classes are those under the selling, non-operating and extraordinary
// loss groups.
bool IsExpenseClass(std::uint32_t classCode) {
    const KanpuClass c = ClassOfCode(classCode);
    return c == KanpuClass::SellingAdmin || c == KanpuClass::NonOperating ||
           c == KanpuClass::ExtraordinaryLoss;
}

void AddKojin(KanpuRow* rows, std::uint32_t classCode, const KojinRules& rules, bool nonPurchase,
              std::int64_t amount) {
    // `nonPurchase` picks the column: the journal step fills the no-taxable-purchase column, the
    // department totals the book column. Several flags may be set, so one amount can enter more
    // than one row; real estate has no purchase row, so a purchase class under real-estate rules
    // alone adds nothing.
    auto add = [&](int row) { Add(nonPurchase ? rows[row].nonPurchase : rows[row].book, amount); };
    if (ClassOfCode(classCode) == KanpuClass::Purchase) {
        if (rules.business) add(kJigyoShiire);
        if (rules.other) add(kSonotaShiire);
    } else if (IsExpenseClass(classCode)) {
        if (rules.business) add(kJigyoHitsuyou);
        if (rules.realEstate) add(kFudousanHitsuyou);
        if (rules.other) add(kSonotaHitsuyou);
    }
}

}  // namespace

// Business kinds 1 and 2 fix the row family whatever the department; kinds 3 to 6 follow the
// department's income category and marks; any other kind sets no flag, so its amounts enter no
// row. A null department under kinds 3 to 6 counts as business.
KojinRules RulesFor(int k, const StBUMONINFO* d) {
    KojinRules r;
    if (k == 1) {
        r.business = true;
        return r;
    }
    if (k == 2) {
        r.realEstate = true;
        return r;
    }
    if (k < 3 || k > 6) return r;
    if (d == nullptr) {
        r.business = true;
        return r;
    }
    const int category = d->incomeCategory;
    const bool markA = d->kind == 1 && d->code == 0;
    const bool markB = d->kind == 1 && d->code != 0;
    const bool markC = d->kind == 2;
    // Examples: category 3 with a kind-0 department gives real estate only; kind 1 with code 0
    // under category 5 gives business only; kind 1 with code 7 under category 3 gives real estate
    // and other together; any kind-2 department gives other only.
    r.business = (category == 1 || category == 8 || markA) && !markC;
    r.realEstate = category == 3 && !markC;
    r.other = (category != 1 && category != 3 && category != 8 && !markA) || markB || markC;
    return r;
}

// Assets never enter an other-income row: kind 1 gives business, kind 2 real estate, kinds 3 to 6
// follow the asset's income category (1 or 3 business, 2 real estate), and anything else gives
// none.
KojinRules AssetRulesFor(int k, int c) {
    KojinRules r;
    r.business = k == 1 || (k >= 3 && k <= 6 && (c == 1 || c == 3));
    r.realEstate = k == 2 || (k >= 3 && k <= 6 && c == 2);
    return r;
}

// The nested lists are built from the member arrays, so members are built in declaration order:
// m_debitClasses and m_creditClasses before m_eitherSide, and that before m_nonPurchase.
ClAddTax::ClAddTax(frame::ProgressRange progress)
    : m_progress(progress),
      m_debitClasses{TaxClassTest(1, 5, 21, 2), TaxClassTest(1, 1, 24, 2),
                     TaxClassTest(1, 4, 30, 0)},
      m_creditClasses{TaxClassTest(2, 5, 21, 2), TaxClassTest(2, 1, 24, 2),
                      TaxClassTest(2, 4, 30, 0)},
      m_eitherSide{Group(m_debitClasses, 2), Group(m_creditClasses, 0)},
      m_nonPurchase{Group(m_eitherSide, 1), Group(m_findInfo, 0)} {}

// Binds the cached journal rule and tells it, ahead of WalkNonPurchaseSides, which lines the
// non-purchase walk will ask for, so the later walk reuses the same rule object. A test that
// reports the journal as walked turns this off.
void ClAddTax::AnnounceNonPurchaseWalk(bool individual) {
    if (classlib::hooks::JournalWalked()) return;
    ClRuleShiwake* rule = Bound(m_ruleShiwake);
    // Unannounced, the walk reads the journal itself: nothing else changes.
    if (rule != nullptr) rule->AnnounceWalk(m_nonPurchase, individual);
}

ClAddTax::~ClAddTax() {
    m_accounts.clear();
    m_ruleGenka.reset();
    m_ruleShiwake.reset();
    m_ruleShohizei.reset();
}

// The range has no record pulse of its own, so the walks move the dialog's activity bar through
// it directly.
void ClAddTax::ResetActivity() {
    if (frame::ClIndicator* indicator = m_progress.Indicator()) indicator->ResetActivity();
}

// Steps only the activity bar; SumShohizei steps the range itself through m_progress.Pulse.
void ClAddTax::Pulse() {
    if (frame::ClIndicator* indicator = m_progress.Indicator()) indicator->StepActivity();
}

void ClAddTax::FillActivity() {
    if (frame::ClIndicator* indicator = m_progress.Indicator()) indicator->FillActivity();
}

template <class Rule>
Rule* ClAddTax::Bound(std::unique_ptr<Rule>& slot) {
    if (!slot) {
        auto rule = std::make_unique<Rule>();
        rule->AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
        ClSetData* sets = DataSets();
        if (sets == nullptr) return nullptr;
        rule->SetCurDataID(sets->GetSelectedInfo());
        rule->AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        slot = std::move(rule);
    }
    return slot.get();
}

// The argument is not read, so the corporate and individual sums load the same list, rebuilt on
// every call. It keeps, in walk order, the listed accounts whose class falls in a refund group;
// reaching the end of the accounts (BKR_NO_RECORD) counts as success.
long ClAddTax::LoadAccountList(short) {
    m_accounts.clear();
    auto* accounts = books::GetSet<ClSetKamoku>();
    if (accounts == nullptr) return BKR_ERR_NO_OBJECT;
    long cursor = 0;
    long rc = accounts->GetCursor(&cursor);
    if (rc == BKR_OK) rc = accounts->ReadyCursor(cursor);
    if (rc != BKR_OK) return rc;
    StKAMOKUINFO account{};
    while ((rc = accounts->Walk(&account, cursor)) == BKR_OK) {
        Pulse();
        // Group and total lines (+110) never enter the list.
        if (account.notListed == 0 && ClassOfCode(account.classCode) != KanpuClass::None) {
            m_accounts.push_back(account);
        }
        account = StKAMOKUINFO{};
    }
    accounts->ReleaseCursor(cursor);
    FillActivity();
    return rc == BKR_NO_RECORD ? BKR_OK : rc;
}

// Uses a local rule bound afresh, not the cached one; BKR_ERR_FAILED without the data sets,
// leaving `count` unwritten.
long ClAddTax::CheckJigyoBunrui(int businessType, long* count) {
    ClRuleShiwake rule;
    if (!BindToSelected(rule)) return BKR_ERR_FAILED;
    return rule.CheckExistSwkByJigyoBunrui(m_findInfo, businessType, count);
}

// Zeroed first, so the count reads 0 when binding fails.
long ClAddTax::CheckImportZeiKubun(long* count) {
    *count = 0;
    ClRuleShiwake rule;
    if (!BindToSelected(rule)) return BKR_ERR_FAILED;
    // Either side's tax class tested against 31 and 37, joined to the month window m_findInfo: the
    // same shape as m_nonPurchase.
    StFINDINFO first[2] = {TaxClassTest(1, 4, 31, 1), TaxClassTest(1, 6, 37, 0)};
    StFINDINFO second[2] = {TaxClassTest(2, 4, 31, 1), TaxClassTest(2, 6, 37, 0)};
    StFINDINFO classes[2] = {Group(first, 2), Group(second, 0)};
    StFINDINFO top[2] = {Group(classes, 1), Group(m_findInfo, 0)};
    return rule.GetSwkCount(top, nullptr, count);
}

// Only the low three bits of the returned rate mask decide `found`: a mask of 0x02 gives 1, 0x08
// gives 0. On a bind failure `found` is not written.
long ClAddTax::CheckOldZeiRate(int* found, [[maybe_unused]] int mode) {
    ClRuleShiwake rule;
    if (!BindToSelected(rule)) return BKR_ERR_FAILED;
    DWORD rates = 0;
    // The library is always asked in its mode 3, whichever mode the caller names.
    const long rc = rule.CheckExistSwkByZeiRate(m_findInfo, &rates, 3);
    *found = (rates & 0x07) != 0 ? 1 : 0;
    return rc;
}

// The caller's tables must hold kRateGroups × kRateCount rate records and kBusinessTypes ×
// kRateCount business-type records. Their rate fields are filled first, then the tax-report rule
// sums into them. Always returns 1, since every failure raises.
int ClAddTax::SumShohizei(StTAXREPORTRATEINFO* rates, StTAXREPORTBUSINESSTYPEINFO* types,
                          long level) {
    auto* setting = books::GetSet<ClSetShohizei>();
    if (setting == nullptr) SumFailed(kTotals, "the consumption-tax settings are not open");
    StSHOHIZEIINFO info{};
    Check(kTotals, "the consumption-tax settings cannot be read", setting->Get(&info));
    const long n = setting->GetTaxRateCount();
    // The tables are laid out for five rates.
    if (n != kRateCount) {
        frame::Raise(frame::FaultKind::Aggregation,
                     std::string(kTotals) + " cannot be summed: the books hold " +
                         std::to_string(n) + " tax rates, not " + std::to_string(kRateCount));
    }
    // Each group repeats the five rates in kTaxRates order; record r of group g sits at g × 5 + r,
    // so group 2's third rate is index 12.
    for (int g = 0; g < kRateGroups; ++g) {
        for (int r = 0; r < kRateCount; ++r) {
            rates[g * n + r].rate = static_cast<std::int32_t>(kTaxRates[r].rate);
            rates[g * n + r].reduced = kTaxRates[r].reduced;
        }
    }
    // The business-type records of rate r are r × 6 to r × 6 + 5, typed 1 to 6 and carrying group
    // 0's rate: rate 2's type 3 is index 14. The main range moves one step per rate.
    for (int r = 0; r < n; ++r) {
        m_progress.Pulse();
        for (int t = 1; t <= kBusinessTypes; ++t) {
            StTAXREPORTBUSINESSTYPEINFO& type = types[r * kBusinessTypes + t - 1];
            type.rate = rates[r].rate;
            type.reduced = rates[r].reduced;
            type.businessType = static_cast<BYTE>(t);
        }
    }
    ClRuleShohizeiShinkoku* rule = Bound(m_ruleShohizei);
    if (rule == nullptr) SumFailed(kTotals, "the tax report cannot be bound to the data set");
    rule->SetSubstTaxRate(level);
    // Two settings values are read at fixed byte offsets of the settings record, four bytes at 16
    // and one byte at 12, copied out by memcpy since records are packed.
    std::int32_t option = 0;
    std::memcpy(&option, reinterpret_cast<const BYTE*>(&info) + 16, sizeof option);
    const BYTE byte12 = reinterpret_cast<const BYTE*>(&info)[12];
    Check(kTotals, "the tax per rate and business type cannot be summed",
          rule->SumTax(m_taxationType, m_findInfo, rates, types, 0, byte12, option));
    // Only the first n records, group 0, have the amount at byte 37 replaced by twenty times
    // itself: 12345 becomes 246900. A product outside the fixed-point range raises.
    for (int r = 0; r < n; ++r) {
        const std::int64_t scaled = ScaleSecuritiesAmount(AmountAt(&rates[r], 37));
        std::memcpy(reinterpret_cast<BYTE*>(&rates[r]) + 37, &scaled, sizeof scaled);
    }
    return 1;
}

// The account-totals walk each refund sum starts from: the month window, the selected data set,
// the fault text and a pulse of the activity bar. SumDepartmentTotals changes its department and
// removes the pulse before use.
frame::AccountTotalsWalk ClAddTax::TotalsWalk() {
    ClSetData* sets = DataSets();
    if (sets == nullptr) SumFailed(kRefunds, "the data sets are not open");
    return {.window = m_findInfo,
            .data = sets->GetSelectedInfo(),
            .failure = "the refund statements cannot be summed from the account totals",
            .pulse = [this] { Pulse(); }};
}

namespace {

// Tells a test which way a pass over the journal went and how many lines it stepped through,
// however the pass ends: a sum that leaves the amount's limit ends it by an exception.
struct WalkReport {
    // Appends one line holding the way and the count, such as "walked 42", to the file a test
    // names; with no file named it writes nothing.
    const char* way = "read";
    long long lines = 0;
    ~WalkReport() {
        const std::string file = classlib::hooks::JournalWalkReportFile();
        if (!file.empty()) std::ofstream(file, std::ios::app) << way << ' ' << lines << '\n';
    }
};

}  // namespace

template <class Line, class Take>
long ClAddTax::WalkNonPurchaseSides(Line&& line, Take&& take) {
    ClRuleShiwake* rule = Bound(m_ruleShiwake);
    if (rule == nullptr) return BKR_ERR_FAILED;
    ClRuleShiwake::WalkSums sums;
    long rc = rule->GetWalkSums(m_nonPurchase, &sums);
    // BKR_NO_RECORD from the sums does not return here: it falls through to the line walk, as any
    // sum too large does.
    if (rc != BKR_OK && rc != BKR_NO_RECORD) return rc;
    WalkReport report;
    const auto step = [&] {
        ++report.lines;
        line();
    };
    // The sums stand for the lines only where no sum of a part of them can reach the amount's
    // limit, in whatever order the lines are added; elsewhere the walk adds line by line and
    // stops where the lines do.
    if (rc == BKR_OK && sums.magnitude < static_cast<unsigned long long>(frame::kAmountLimit)) {
        // `line` is called sums.lines times before any side is taken.
        for (long long i = 0; i < sums.lines; ++i) step();
        for (const ClRuleShiwake::SideSum& s : sums.sides) {
            take(s.side, std::int32_t{s.code}, int{s.taxClass}, std::int32_t{s.dept},
                 std::int64_t{s.amount}, std::int64_t{s.tax});
        }
        return BKR_OK;
    }
    report.way = "walked";
    // The walk reads to its end whatever the count, so the lines are not counted first.
    rc = rule->MoveReady(m_nonPurchase, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
    if (rc != BKR_OK) return rc;
    // Each step fills the whole record, so it is not cleared between lines.
    StSWKTINFO l{};
    while ((rc = rule->MoveNext(&l)) == BKR_OK) {
        step();
        take(1, std::int32_t{l.debitCode}, int{l.debitTaxClass}, std::int32_t{l.debitDept},
             std::int64_t{l.debitAmount}, std::int64_t{l.debitTax});
        take(2, std::int32_t{l.creditCode}, int{l.creditTaxClass}, std::int32_t{l.creditDept},
             std::int64_t{l.creditAmount}, std::int64_t{l.creditTax});
    }
    rule->MoveFinish();
    return rc == BKR_NO_RECORD ? BKR_OK : rc;
}

// Turns the month window into first and last days through the data set's period object, owned
// here. With fromFiscalStart, a window opening before the data set's period start is made to open
// at the period start; the corporate sum asks for this, the individual's does not.
BOOL ClAddTax::WindowDates(const StDATAINFO* data, bool fromFiscalStart, long* start, long* end) {
    ClSetData* sets = DataSets();
    if (sets == nullptr) return FALSE;
    std::unique_ptr<ClBkrPeriod> period(sets->GetBkrPeriod());
    if (!period) return FALSE;
    frame::WindowDays(m_findInfo, *period, start, end);
    if (fromFiscalStart && data->periodStart > *start) *start = data->periodStart;
    return TRUE;
}

template <class Take>
long ClAddTax::WalkAcquisitions(long start, long end, Take&& take) {
    ClRuleGenkashokyaku* rule = Bound(m_ruleGenka);
    if (rule == nullptr) return BKR_ERR_FAILED;
    StFINDINFO conditions[3] = {};
    conditions[0].item = 203;
    conditions[0].comparison = 4;
    conditions[0].valueType = 3;
    conditions[0].value32 = static_cast<std::int32_t>(start);
    conditions[0].connector = 1;
    conditions[1].item = 203;
    conditions[1].comparison = 6;
    conditions[1].valueType = 3;
    conditions[1].value32 = static_cast<std::int32_t>(end);
    conditions[1].connector = 1;
    conditions[2].item = 211;
    conditions[2].comparison = 1;
    conditions[2].valueType = 11;
    long rc = rule->MoveReady(conditions, 0, 0);
    if (rc == BKR_NO_RECORD) return BKR_OK;
    if (rc != BKR_OK) return rc;
    long n = 0;
    rc = rule->GetCount(&n);
    // A failed count skips the loop, and its code is returned.
    for (long i = 0; rc == BKR_OK && i < n; ++i) {
        Pulse();
        StKOTEISHISANINFO asset{};
        StKOTEINENINFO year{};
        StKOTEITSUKIINFO month{};
        rc = rule->Move(i, &asset, &year, &month);
        if (rc == BKR_OK) take(asset);
    }
    rule->MoveFinish();
    return rc == BKR_NO_RECORD ? BKR_OK : rc;
}

// For a corporation only; any other form returns 1 with the rows untouched. Fills the book column
// from account totals, the no-taxable-purchase column from the journal and the two asset totals
// from acquisitions; each failure raises, so the result is always 1.
int ClAddTax::SumKanpuHojin(KanpuRow* rows, std::int64_t* koteiShisan, std::int64_t* kurinobeShisan,
                            const StDATAINFO* data, const StSHOHIZEIINFO* settings) {
    if (!books::form::IsCorporation(data->form)) return 1;
    ResetActivity();
    const bool taxInclusive = settings->taxInclusive != 0;

    const frame::MovementWindow window = frame::MovementOf(m_findInfo, *data);
    // A class in no group gives -1, and its amount is dropped.
    auto rowOf = [](std::uint32_t classCode) -> int {
        switch (ClassOfCode(classCode)) {
            case KanpuClass::Purchase:
                return kShohinShiire;
            case KanpuClass::SellingAdmin:
                return kHanbaiIppan;
            case KanpuClass::NonOperating:
                return kEigyogaiHiyou;
            case KanpuClass::ExtraordinaryLoss:
                return kSonotaSoneki;
            case KanpuClass::None:
                break;
        }
        return -1;
    };
    // The book amounts are the accounts' own, as the statements sum them into their groups; a
    // sub-account's record is counted with its account's.
    frame::WalkAccountTotals(TotalsWalk(), [&](const StKAMOKUSUMINFO& record) {
        // Hidden records, records of any kind but 0 and total lines are skipped.
        if (record.hidden == 1 || record.kind != 0 || record.totalLine == 1) return;
        const int row = rowOf(record.classCode);
        if (row >= 0) {
            Add(rows[row].book, frame::AccountMovement(record, window, taxInclusive));
        }
    });

    Check(kRefunds, "the corporate account list cannot be read", LoadAccountList(2));
    // Account code to class; a code listed twice keeps its first class.
    std::unordered_map<std::int32_t, std::uint32_t> listed;
    for (const StKAMOKUINFO& account : m_accounts) {
        listed.emplace(std::int32_t{account.code}, std::uint32_t{account.classCode});
    }
    long rc = WalkNonPurchaseSides([&] { Pulse(); },
                                   [&](int side, std::int32_t code, int taxClass, std::int32_t,
                                       std::int64_t amount, std::int64_t tax) {
                                       auto account = listed.find(code);
                                       if (account == listed.end() || !NoTaxablePurchase(taxClass))
                                           return;
                                       const int row = rowOf(account->second);
                                       if (row < 0) return;
                                       // Debits add, credits take away.
                                       const std::int64_t value =
                                           SideAmount(amount, tax, taxInclusive);
                                       // Example: a credit of 5000 with tax 500 in tax-inclusive
                                       // books takes 5500 from the row.
                                       Add(rows[row].nonPurchase, side == 1 ? value : -value);
                                   });
    Check(kRefunds, "the journal lines that are no taxable purchase cannot be read", rc);

    long start = 0, end = 0;
    if (!WindowDates(data, true, &start, &end)) {
        SumFailed(kRefunds, "the dates of the month window cannot be read");
    }
    // The window here opens no earlier than the fiscal period's start.
    rc = WalkAcquisitions(start, end, [&](const StKOTEISHISANINFO& asset) {
        Add(asset.kindCode == kAssetKindDeferred ? *kurinobeShisan : *koteiShisan,
            asset.acquisitionCost);
    });
    Check(kRefunds, "the assets acquired in the window cannot be read", rc);
    return 1;
}

int ClAddTax::SumKanpuKojin(KanpuRow* rows, const StDATAINFO* data,
                            const StSHOHIZEIINFO* settings) {
    // For an individual only; other forms return 1 untouched. Books without departments are summed
    // once with a null department, which RulesFor counts as business under kinds 3 to 6; otherwise
    // once per department, each under its own rules.
    if (!books::form::IsIndividual(data->form)) return 1;
    ResetActivity();
    auto* departments = books::GetSet<ClSetBumon>();
    if (departments == nullptr) SumFailed(kRefunds, "the departments are not open");
    constexpr const char* kDepartments = "the departments cannot be read";
    long count = 0;
    Check(kRefunds, "the departments cannot be counted", departments->GetBmnCount(&count, 0));
    // Cleared first, so an earlier sum's text never outlives it; it stays empty unless
    // FindUndepartmented sets it.
    m_undepartmented.clear();
    if (count == 0) {
        SumKanpuKojinKamoku(rows, data, settings, nullptr);
    } else {
        long cursor = 0;
        Check(kRefunds, kDepartments, departments->GetCursor(&cursor));
        // Held from here, so the cursor is released even when a sum inside the walk raises.
        const DepartmentCursor held{departments, cursor};
        Check(kRefunds, kDepartments, departments->ReadyCursor(cursor));
        StBUMONINFO department{};
        long rc;
        while ((rc = departments->Walk(&department, cursor)) == BKR_OK) {
            SumKanpuKojinKamoku(rows, data, settings, &department);
            department = StBUMONINFO{};
        }
        // The department walk must end on BKR_NO_RECORD; any other code raises.
        if (rc != BKR_NO_RECORD) SumFailed(kRefunds, kDepartments, rc);
    }
    Check(kRefunds, "the journal lines that are no taxable purchase cannot be read",
          SumKanpuKojinShiwake(rows, data, settings));
    Check(kRefunds, "the assets acquired in the window cannot be read",
          SumKanpuKojinShisan(rows, data));
    // Only the general taxation's file holds the statement whose columns would miss them.
    if (count != 0 && settings->taxationType == books::taxation::kGeneral) {
        FindUndepartmented(data, settings);
    }
    return 1;
}

// Leaves m_undepartmented empty when those lines add nothing to any book row. Otherwise it counts
// the window's journal lines with department 0 on a side whose account has a purchase or expense
// class, and builds the message from that count and each non-zero row in whole yen.
void ClAddTax::FindUndepartmented(const StDATAINFO* data, const StSHOHIZEIINFO* settings) {
    // The lines of no department, summed as a department of their own, are what every
    // department's totals leave out; the journal step counts them as lines of no department.
    StBUMONINFO none{};
    KanpuRow left[kKojinRows];
    SumDepartmentTotals(left, data, settings, &none, RulesFor(data->businessKind, nullptr));
    if (std::all_of(std::begin(left), std::end(left),
                    [](const KanpuRow& r) { return r.book == 0; })) {
        return;
    }
    std::unordered_set<std::int32_t> listed;
    for (const StKAMOKUINFO& account : m_accounts) {
        const std::uint32_t c = account.classCode;
        if (ClassOfCode(c) == KanpuClass::Purchase || IsExpenseClass(c))
            listed.insert(account.code);
    }
    ClRuleShiwake rule;
    if (!BindToSelected(rule)) SumFailed(kRefunds, "the journal cannot be bound to the data set");
    StFINDINFO window[1] = {Group(m_findInfo, 0)};
    Check(kRefunds, "the journal lines of no department cannot be read",
          rule.MoveReady(window, nullptr, nullptr, ClRuleShiwake::kForwardCursor));
    long long lines = 0;
    StSWKTINFO line{};
    long rc;
    while ((rc = rule.MoveNext(&line)) == BKR_OK) {
        // A line is counted once even when both sides qualify.
        const bool debit = line.debitDept == 0 && listed.count(std::int32_t{line.debitCode}) != 0;
        const bool credit =
            line.creditDept == 0 && listed.count(std::int32_t{line.creditCode}) != 0;
        if (debit || credit) ++lines;
    }
    rule.MoveFinish();
    if (rc != BKR_NO_RECORD)
        SumFailed(kRefunds, "the journal lines of no department cannot be read", rc);

    // The statement's rows as the return names them.
    static constexpr const char* kRowNames[kKojinRows] = {
        "事業所得の仕入金額",     "事業所得の必要経費",    "事業所得の固定資産",
        "不動産所得の必要経費",   "不動産所得の固定資産",  "その他の所得の仕入金額",
        "その他の所得の必要経費", "その他の所得の固定資産"};
    std::string text = "部門が設定されていない仕訳(部門コード0)が" + std::to_string(lines) +
                       "件あります。\n還付申告に関する明細書の決算額は部門ごとに集計するため、"
                       "次の金額は決算額に含まれていません。\n";
    // Rows with a zero amount are left out of the message.
    for (int row = 0; row < kKojinRows; ++row) {
        if (left[row].book == 0) continue;
        const CString yen = frame::FormatNumberText(
            CString(std::to_string(frame::ToYen(left[row].book)).c_str()), 1);
        text += std::string("\n　") + kRowNames[row] + "：" + static_cast<const char*>(yen) + "円";
    }
    text +=
        "\n\nこれらの仕訳のうち課税仕入れにならない金額は、「うち課税仕入れにならないもの」に"
        "含まれています。\n仕訳に部門を設定して、もう一度出力してください。";
    m_undepartmented = std::move(text);
}

// Always returns BKR_OK; the rules come from the department, or the no-department rules for a null
// one.
long ClAddTax::SumKanpuKojinKamoku(KanpuRow* rows, const StDATAINFO* data,
                                   const StSHOHIZEIINFO* settings, const StBUMONINFO* department) {
    SumDepartmentTotals(rows, data, settings, department, RulesFor(data->businessKind, department));
    return BKR_OK;
}

// Walks one department's account totals into the book column under `rules`. Departments of kind 1
// or 2 set the walk's department mode to 4, any other the mode 0; with its pulse removed, the walk
// leaves the activity bar alone.
void ClAddTax::SumDepartmentTotals(KanpuRow* rows, const StDATAINFO* data,
                                   const StSHOHIZEIINFO* settings, const StBUMONINFO* department,
                                   const KojinRules& rules) {
    frame::AccountTotalsWalk walk = TotalsWalk();
    walk.departmentMode =
        department != nullptr && (department->kind == 1 || department->kind == 2) ? 4 : 0;
    walk.department = department;
    walk.pulse = nullptr;
    const frame::MovementWindow window = frame::MovementOf(m_findInfo, *data);
    frame::WalkAccountTotals(walk, [&](const StKAMOKUSUMINFO& record) {
        const std::uint32_t code = record.classCode;
        const bool listedClass = ClassOfCode(code) == KanpuClass::Purchase || IsExpenseClass(code);
        // Records of any kind but 1 are taken here, where the corporate sum takes only kind 0.
        if (record.hidden == 0 && record.kind != 1 && listedClass && record.totalLine != 1) {
            // Debits less credits whatever the account's normal side.
            AddKojin(rows, code, rules, false,
                     frame::AccountMovement(record, window, settings->taxInclusive != 0));
        }
    });
}

// Reloads the account list, so afterwards m_accounts holds this step's list. Each side's
// department is looked up through one cursor, readied before every lookup. Failures return the
// books' code rather than raising, except an overflow, which Add raises.
long ClAddTax::SumKanpuKojinShiwake(KanpuRow* rows, const StDATAINFO* data,
                                    const StSHOHIZEIINFO* settings) {
    long rc = LoadAccountList(3);
    if (rc != BKR_OK) return rc;
    std::unordered_map<std::int32_t, std::uint32_t> listed;
    for (const StKAMOKUINFO& account : m_accounts) {
        listed.emplace(std::int32_t{account.code}, std::uint32_t{account.classCode});
    }
    auto* departments = books::GetSet<ClSetBumon>();
    if (departments == nullptr) return BKR_ERR_NO_OBJECT;
    long departmentCount = 0;
    rc = departments->GetBmnCount(&departmentCount, 0);
    if (rc != BKR_OK) return rc;
    long cursor = 0;
    rc = departments->GetCursor(&cursor);
    if (rc != BKR_OK) return rc;
    const bool taxInclusive = settings->taxInclusive != 0;
    auto add = [&](std::int32_t code, int taxClass, std::int32_t departmentCode,
                   std::int64_t amount) {
        auto account = listed.find(std::int32_t{code});
        if (account == listed.end() || !NoTaxablePurchase(taxClass)) return;
        // A fresh record for every lookup: an unknown code is no department.
        StBUMONINFO department{};
        const StBUMONINFO* found = nullptr;
        // With no departments, or a code the books cannot find, the side takes the rules of no
        // department.
        if (departmentCount != 0 && departments->ReadyCursor(cursor) == BKR_OK &&
            departments->GetInfoByCode(departmentCode, &department, cursor) == BKR_OK) {
            found = &department;
        }
        AddKojin(rows, account->second, RulesFor(data->businessKind, found), true, amount);
    };
    // The line callback is empty, so this walk moves no bar per line.
    rc = WalkNonPurchaseSides([] {},
                              [&](int side, std::int32_t code, int taxClass, std::int32_t dept,
                                  std::int64_t amount, std::int64_t tax) {
                                  // Debits add, credits take away.
                                  const std::int64_t value = SideAmount(amount, tax, taxInclusive);
                                  add(code, taxClass, dept, side == 1 ? value : -value);
                              });
    departments->ReleaseCursor(cursor);
    return rc;
}

// Seeks acquisitions over the whole month window, not limited to the fiscal start. The slot's rule
// is swapped out, so WalkAcquisitions binds a fresh one; the second swap puts the earlier rule
// back and leaves the fresh one in `own`, destroyed on return.
long ClAddTax::SumKanpuKojinShisan(KanpuRow* rows, const StDATAINFO* data) {
    long start = 0, end = 0;
    if (!WindowDates(data, false, &start, &end)) return BKR_ERR_FAILED;
    ResetActivity();
    std::unique_ptr<ClRuleGenkashokyaku> own;
    std::swap(own, m_ruleGenka);
    const long rc = WalkAcquisitions(start, end, [&](const StKOTEISHISANINFO& asset) {
        const KojinRules rules = AssetRulesFor(data->businessKind, asset.incomeCategory);
        // Only the business and real-estate fixed-asset rows take asset costs; an asset whose
        // rules set neither flag adds nothing.
        if (rules.business) Add(rows[kJigyoKoteiShisan].book, asset.acquisitionCost);
        if (rules.realEstate) Add(rows[kFudousanKoteiShisan].book, asset.acquisitionCost);
    });
    std::swap(own, m_ruleGenka);
    return rc;
}

}  // namespace consumption_tax
