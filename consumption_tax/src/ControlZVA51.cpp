#include "consumption_tax/ControlZVA51.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/BkrMsgMgr.h"
#include "books/SetAccess.h"
#include "books/Vocabulary.h"
#include "consumption_tax/ConditionEntry.h"
#include "consumption_tax/ProgramRow.h"
#include "consumption_tax/TaxAmounts.h"
#include "consumption_tax/TaxWriter.h"
#include "frame/conditions/Texts.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/figures/TaxSettings.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "frame/settings/SettingsLine.h"
#include "win/window.h"
#include "win/winsys.h"

namespace consumption_tax {

const char* const kOutputDoneMessage =
    "消費税情報の出力が終了しました。\n\nアプリケーションを終了します。";
const char* const kJigyoBunrui6Message =
    "集計範囲に事業分類「第六種事業」の仕訳が存在します。\n「第六種事業」は、平成27年4月1日以降に"
    "開始する課税期間に適用される事業分類のため、処理できません。\n\n%s "
    "の以下の機能にて事業分類を見直してください。\n\n・各種帳簿機能(簡易振替伝票入力等)\n※入力済"
    "みの伝票は、各帳簿画面の置換機能にて一括で変換することができます。";
const char* const kImportClassMessage =
    "集計範囲の中に、輸入取引の本体分、国税分、地方税分が未確定の税区分(31,32,33,35,36,37)を使用"
    "している仕訳があります。\nこの仕訳の金額は、消費税申告書には集計されません。";
const char* const kOldRateQuestion =
    "指定された集計期間内に旧税率(3%・5%・8%)のいずれかが指定された仕訳が存在しています。\n旧税率"
    "を伴う「2割特例」の集計に対応していないため、「2割特例」を適用せずに集計を続行します。\n\nよろ"
    "しいですか？";

namespace {

constexpr int kUseDataType = books::use_data::kConsumptionTax;
constexpr long kJigyo6FirstDay = 20150401;
constexpr const char* kProductName = "Ledomar２４ VUD";
constexpr int kExecuteResult = IDC_EXECUTE;

constexpr short kChecked = 250;
constexpr short kSummed = 750;
constexpr short kDone = 1000;
// The file's share at the end of the scale: its last unit is passed once the file is in place.
constexpr short kAggregated = kDone - 3;

// A data list that cannot be read ends the run with 2 and no message; a data set that is not
// found goes on to the dialog.
const frame::DataSetPolicy kDataSetPolicy{.unreadableBox = false};

// The program's key in MerrowDef.ini: the target application must be at level 4.
const frame::ProgramLevelRule kLevel{row::kRow.level, "4", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::CallerWindow, row::kRow.caption};

const char* const kTaxationNames[] = {"免税", "簡易課税", "原則課税"};
const char* const kDeductionLabels[] = {"", "主となる事業分類", "課税仕入控除"};
const char* const kBusinessTypeNames[] = {
    "指定なし",          "第一種事業 卸売業",     "第二種事業 小売業",  "第三種事業 製造業",
    "第四種事業 その他", "第五種事業 サービス業", "第六種事業 不動産業"};
const char* const kDeductionNames[] = {"個別対応方式", "一括比例配分方式", "指定なし"};

// Whether a sum the file rounds holds a part of a yen: figures rounded one by one may then part by
// a yen from a figure rounded from their exact sum.
bool ShowsPartsOfYen(const TaxReport& report) {
    bool part = false;
    const auto take = [&part](std::int64_t amount) {
        part = part || frame::HoldsPartOfYen(amount);
    };
    // The records are packed: each amount is read from its offset.
    for (const StTAXREPORTRATEINFO& r : report.rates) {
        for (int k = 0; k < 55; ++k) take(AmountAt(&r, 13 + 8 * k));
        take(AmountAt(&r, 481));
        take(AmountAt(&r, 489));
    }
    for (const StTAXREPORTBUSINESSTYPEINFO& t : report.types) {
        for (int offset : {8, 16, 24, 32, 40, 48}) take(AmountAt(&t, offset));
    }
    for (const KanpuRow& row : report.hojin) {
        take(row.book);
        take(row.nonPurchase);
    }
    for (const KanpuRow& row : report.kojin) {
        take(row.book);
        take(row.nonPurchase);
    }
    take(report.koteiShisan);
    take(report.kurinobeShisan);
    return part;
}

template <std::size_t N>
const char* NameAt(const char* const (&names)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[index] : "";
}

}  // namespace

ClControlZVA51::ClControlZVA51()
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = &kLevel,
           .registerResources =
               [] {
                   ClConditionEntry::RegisterResource();
                   frame::ClIndicator::RegisterResource(kAddTaxLayout);
               },
           .doneMessage = kOutputDoneMessage}) {}

SavedReturn ClControlZVA51::LoadTaxSaveInfo(const StDATAINFO& data) {
    ClSaveTaxShiryo saved;
    saved.AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    const bool bound = saved.SetCurDataID(&data) == BKR_OK;
    saved.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    saved.RefreshCache();
    std::vector<BYTE> bytes(kSaveTaxInfoSize, 0);
    const long rc = saved.GetTaxSaveInfo(bytes.data());
    ClMsgMgr::Inst()->SetLastError(rc, rc != 0 ? "ControlZVA51" : nullptr, 0);
    if (rc == BKR_OK) return SavedReturn(std::move(bytes));
    // Only books that answered "none saved", or a data set that was not found (its record left
    // zeroed), have no saved return; busy or unreadable books say nothing about it.
    if (rc == BKR_NO_RECORD || (rc == BKR_ERR_NO_OBJECT && !bound && data.dataNo == 0)) {
        return SavedReturn();
    }
    if (rc == BKR_ERR_FAILED) frame::Raise(frame::FaultKind::Books, "the saved return is damaged");
    frame::Raise(frame::FaultKind::Books, "the saved return cannot be read");
}

std::string ClControlZVA51::GetDisplayText(int kind, const StDATAINFO* data,
                                           const StSHOHIZEIINFO& settings) {
    switch (kind) {
        case 0:
        case 1:
            return frame::GetCaptionText(static_cast<short>(kind), data);
        case 2:
            return std::string(" ") + NameAt(kTaxationNames, settings.taxationType);
        case 3:
            return NameAt(kDeductionLabels, settings.taxationType);
        case 4:
            if (settings.taxationType == books::taxation::kSimplified) {
                return std::string(" ") + NameAt(kBusinessTypeNames, settings.mainBusinessType);
            }
            if (settings.taxationType == books::taxation::kGeneral) {
                return std::string(" ") + NameAt(kDeductionNames, settings.deductionMethod);
            }
            return "";
        default:
            return "";
    }
}

long ClControlZVA51::MonthDate(short month, bool last) const {
    if (m_sets == nullptr) return 0;
    std::unique_ptr<ClBkrPeriod> period(m_sets->GetBkrPeriod());
    long first = 0, end = 0;
    if (!period || period->GetPeriodByAMonth(month, &first, &end, 0) != BKR_OK) return 0;
    return last ? end : first;
}

int ClControlZVA51::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_sets, kDataSetPolicy, m_run)) return m_run.result;
    // The settings are read once; a data set whose settings cannot be read goes on with zeros,
    // which the dialog refuses or restricts.
    TaxReport report;
    frame::ReadShohizeiSettings(&report.settings, &data);
    const BYTE taxationType = report.settings.taxationType;
    report.saved = LoadTaxSaveInfo(data);

    ClConditionEntry dialog(m_run.callerWnd, DialogInputs(data, report));
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_sets, m_run));
    if (!frame::DialogGoesOn(dialog.DoModal(), kExecuteResult, m_run)) return m_run.result;
    // The 2割特例 may yet be dropped by the checks; the line stores what the run applied.
    Conditions conditions = dialog.GetConditions();
    const std::string& path = conditions.path;
    const auto store = [&](const char* kept) { dialog.SaveLastCondition(conditions, kept); };

    // The progress dialog owns every later box of the run, also where it is never shown.
    frame::ClIndicator indicator(kAddTaxLayout);
    indicator.Create(nullptr);

    if (conditions.method == 1) {
        // The saved return is written as it is, with its own method bytes.
        ClTaxWriter(report, data, m_run.caller.functionId)
            .OutputXmlBySave(&indicator, path.c_str());
        return EndWritten(nullptr, &indicator, path, store);
    }
    auto* tax = books::GetSet<ClSetShohizei>();
    if (tax == nullptr) {
        frame::Raise(frame::FaultKind::Books, "the consumption-tax settings cannot be opened");
    }
    const long n = tax->GetTaxRateCount();
    if (n != kRateCount) {
        frame::Raise(frame::FaultKind::Books,
                     "the books report " + std::to_string(n) + " tax rates instead of 5");
    }
    report.rates.assign(static_cast<std::size_t>(kRateGroups * n), StTAXREPORTRATEINFO{});
    report.types.assign(static_cast<std::size_t>(kBusinessTypes * n),
                        StTAXREPORTBUSINESSTYPEINFO{});

    const frame::ProgressRange progressRange(&indicator);
    ClAddTax addTax(progressRange);
    addTax.SetTaxationType(taxationType);
    const short start = conditions.startMonth;
    const short end = conditions.endMonth;
    frame::MakeFindInfo(addTax.FindInfo(), &data, start, end);
    addTax.AnnounceNonPurchaseWalk(books::form::IsIndividual(data.form));
    if (!RunChecks(addTax, &indicator, taxationType, start, &conditions.niwari)) {
        return m_run.result;
    }

    // The dialog already owned the checks' boxes; it stays a window of its own.
    {
        frame::ProgressScope progress(indicator, m_run, false);
        const int aggregated = progress.Run([&] {
            Aggregate(addTax, progressRange, data, start, end, report);
            return frame::kResultWritten;
        });
        if (aggregated != frame::kResultWritten) return aggregated;
    }
    // Figures the statement leaves out are told before its file is written, not changed.
    if (const std::string& left = addTax.UndepartmentedWarning(); !left.empty()) {
        indicator.MessageBox(left.c_str(), kFormName, MB_ICONEXCLAMATION);
        frame::Say(left);
    }
    ClTaxWriter(report, data, m_run.caller.functionId,
                frame::ProgressRange(&indicator, kAggregated, kDone))
        .OutputXmlBySum(&indicator, path.c_str(), conditions.niwari, conditions.salesMethod,
                        conditions.purchaseMethod);
    // Each figure is rounded to the yen on its own: the lines that may part a sum from its
    // figures are named.
    if (ShowsPartsOfYen(report)) {
        frame::TellPartsOfYen(indicator.m_hWnd, &data, addTax.FindInfo(), {}, kFormName);
    }
    return EndWritten(nullptr, &indicator, path, store);
}

ConditionInputs ClControlZVA51::DialogInputs(const StDATAINFO& data,
                                             const TaxReport& report) const {
    const SavedReturn& saved = report.saved;
    ConditionInputs in;
    if (m_sets) {
        std::unique_ptr<ClBkrPeriod> period(m_sets->GetBkrPeriod());
        if (period) {
            period->GetAMonthByDate(saved.rangeFirst, &in.savedStartMonth, 0);
            period->GetAMonthByDate(saved.rangeLast, &in.savedEndMonth, 0);
        }
    }
    const SavedReturn::MisfitText misfit = saved.Misfit(data, report.settings);
    in.savedUsable = misfit.why.empty() ? 1 : 0;
    in.savedMisfit = misfit.why;
    in.savedMisfitShown = misfit.shown;
    for (int k = 0; k < 3; ++k) in.texts[k] = GetDisplayText(k + 2, &data, report.settings);
    in.taxationType = report.settings.taxationType;
    in.savedNiwari = saved.niwari;
    in.savedSales = saved.salesMethod;
    in.savedPurchase = saved.purchaseMethod;
    return in;
}

BOOL ClControlZVA51::RunChecks(ClAddTax& addTax, CWnd* owner, BYTE taxationType, short start,
                               BYTE* niwari) {
    // A query that failed cannot tell what the books hold, so the run stops before any file.
    long count = 0;
    const long answer = addTax.CheckJigyoBunrui(6, &count);
    if (answer != BKR_OK && answer != BKR_NO_RECORD) {
        // Headed by what failed, as every other refusal of the books is.
        frame::Raise(frame::FaultKind::Books,
                     "the journal lines of business type 6 cannot be counted");
    }
    const long firstDay = MonthDate(start, false);
    if (count > 0 && taxationType == books::taxation::kSimplified) {
        if (firstDay < kJigyo6FirstDay) {
            std::vector<char> text(std::strlen(kJigyoBunrui6Message) + std::strlen(kProductName) +
                                   1);
            std::snprintf(text.data(), text.size(), kJigyoBunrui6Message, kProductName);
            owner->MessageBox(text.data(), kFormName, MB_ICONEXCLAMATION);
            frame::Explain(text.data());
            m_run.result = frame::kResultCancelled;
            return FALSE;
        }
    } else if (taxationType > books::taxation::kSimplified) {
        long imports = 0;
        if (addTax.CheckImportZeiKubun(&imports) != BKR_OK) {
            frame::Raise(frame::FaultKind::Books,
                         "the journal lines of undecided import tax classes cannot be counted");
        }
        if (imports != 0) owner->MessageBox(kImportClassMessage, kFormName, MB_ICONINFORMATION);
    }
    if (*niwari == 1) {
        int found = 0;
        if (addTax.CheckOldZeiRate(&found, 0) != BKR_OK) {
            frame::Raise(frame::FaultKind::Books,
                         "the tax rates of the journal lines cannot be read");
        }
        if (found == 1) {
            if (owner->MessageBox(kOldRateQuestion, kFormName, MB_ICONINFORMATION | MB_OKCANCEL) !=
                IDOK) {
                m_run.result = frame::kResultCancelled;
                return FALSE;
            }
            *niwari = 0;
        }
    }
    return TRUE;
}

void ClControlZVA51::Aggregate(ClAddTax& addTax, const frame::ProgressRange& progress,
                               const StDATAINFO& data, short start, short end, TaxReport& report) {
    progress.Sub(0, kChecked).Advance();
    const long level = GetTargetRateLevel(MonthDate(start, false), MonthDate(end, true),
                                          report.settings.taxationType);
    addTax.SumShohizei(report.rates.data(), report.types.data(), level);
    progress.Sub(kChecked, kSummed).Advance();
    addTax.SumKanpuHojin(report.hojin, &report.koteiShisan, &report.kurinobeShisan, &data,
                         &report.settings);
    addTax.SumKanpuKojin(report.kojin, &data, &report.settings);
    progress.Sub(kSummed, kAggregated).Advance();
}

}  // namespace consumption_tax
