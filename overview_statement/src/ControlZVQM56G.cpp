#include "overview_statement/ControlZVQM56G.h"

#include <cstdio>
#include <exception>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "frame/conditions/Texts.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "frame/settings/SettingsLine.h"
#include "overview_statement/CalGeneralCondition.h"
#include "overview_statement/ConditionEntrySheet.h"
#include "overview_statement/Indicator.h"
#include "overview_statement/OutPutXML.h"
#include "overview_statement/ProgramRow.h"

namespace overview_statement {

const char* const kOutputDoneMessage =
    "事業概況情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = books::use_data::kStatements;
constexpr short kAggregatedUnits = 500;

// A data set that is not found, or a data list that cannot be read, runs on a zeroed record, as
// the older edition.
const frame::DataSetPolicy kDataSetPolicy{.unreadableBox = false, .unreadableGoesOn = true};

// The program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevel{row::kRow.level, "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::CallerWindow, row::kRow.caption};

}  // namespace

ClControlZVQM56G::ClControlZVQM56G()
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = &kLevel,
           .registerResources =
               [] {
                   ClConditionEntrySheet::RegisterResources();
                   ClIndicator::RegisterResource(kIndicatorLayout);
               },
           .doneMessage = kOutputDoneMessage}) {}

int ClControlZVQM56G::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return m_run.result;
    const int edition = EditionOf(data.periodEnd);

    ClConditionEntrySheet sheet(kSheetCaption, m_run.callerWnd, 0, edition);
    sheet.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
    sheet.m_pAssignments = &m_assignments;
    sheet.m_pItems = &m_items;

    if (!frame::DialogGoesOn(sheet.DoModal(), IDC_SHEET_EXECUTE, m_run)) return m_run.result;
    const Conditions& conditions = sheet.GetConditions();
    const int taxInclusive = conditions.taxInclusive;
    const short fromMonth = conditions.fromMonth;
    const short toMonth = conditions.toMonth;
    const std::string& outputPath = conditions.path;

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);

    StFINDINFO window[frame::kMonthWindowSize]{};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);
    ClCalGeneralCondition calc;
    // The sums take the first half of the scale, the file the rest.
    const frame::ProgressRange scale(&indicator);
    calc.m_progress = scale.Sub(0, kAggregatedUnits);
    calc.m_pAssignments = &m_assignments;
    calc.m_pItems = &m_items;
    calc.m_edition = edition;
    return progress.Run([&] {
        calc.Calc(taxInclusive, window, &data);
        frame::ShowFiguresWarning(indicator.m_hWnd,
                                  frame::OutsideBalancesText(calc.OutsideBalances()), kFormName);
        ClOutPutXML writer;
        writer.m_progress = scale.Rest(kAggregatedUnits);
        writer.m_pItems = &m_items;
        writer.m_edition = edition;
        writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, 0, fromMonth, &data);
        // Each figure is written in whole yen: the lines that may part a total from its items
        // are named.
        if (calc.ShowsPartsOfYen()) {
            frame::TellPartsOfYen(indicator.m_hWnd, &data, window, {}, kFormName);
        }
        // The sheet stored its settings when it was executed.
        return EndWritten(&progress, &indicator, outputPath, nullptr);
    });
}

void ClControlZVQM56G::ReleaseRun() {
    m_assignments.clear();
    m_items.clear();
}

}  // namespace overview_statement
