#include "breakdown_statement/ControlZVQM56U.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "breakdown_statement/ConditionEntry.h"
#include "breakdown_statement/Indicator.h"
#include "breakdown_statement/ListofItems.h"
#include "breakdown_statement/OutPutXML.h"
#include "breakdown_statement/ProgramRow.h"
#include "frame/figures/FigureWarnings.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "frame/settings/SettingsLine.h"
#include "win/winsys.h"

namespace breakdown_statement {

const char* const kOutputDoneMessage =
    "科目内訳書情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = books::use_data::kStatements;
constexpr short kWriterBase = 500;

// A data number that is not found goes on with the zeroed record; a data list that cannot be
// read is an error.
const frame::DataSetPolicy kDataSetPolicy{};

// The program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevel{row::kRow.level, "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::CallerWindow, row::kRow.caption};

}  // namespace

ClControlZVQM56U::ClControlZVQM56U()
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = &kLevel,
           .registerResources =
               [] {
                   ClConditionEntry::RegisterResource();
                   ClIndicator::RegisterResource(kIndicatorLayout);
               },
           .doneMessage = kOutputDoneMessage}) {}

void ClControlZVQM56U::FillConditions(ClConditionEntry& dialog, const StDATAINFO& data) {
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
}

int ClControlZVQM56U::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return m_run.result;

    ClConditionEntry dialog(m_run.callerWnd);
    FillConditions(dialog, data);
    if (!frame::DialogGoesOn(dialog.DoModal(), kExecuteResult, m_run)) return m_run.result;
    const Conditions& conditions = dialog.GetConditions();
    const short taxIncluded = conditions.taxIncluded;
    const short fromMonth = conditions.fromMonth;
    const short toMonth = conditions.toMonth;
    const std::string& outputPath = conditions.path;

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);

    ClaListofItems items;
    // The sums take the first half of the scale, the file the rest.
    const frame::ProgressRange scale(&indicator);
    items.SetProgress(scale.Sub(0, kWriterBase));
    items.SetItemList(&m_items);
    ClOutPutXML writer;
    writer.SetProgress(scale.Rest(kWriterBase));
    writer.SetItemList(&m_items);

    StFINDINFO window[frame::kMonthWindowSize] = {};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);
    return progress.Run([&] {
        // Partial balances are never written as if complete.
        items.SumKamoku(taxIncluded, window, &data);
        writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, &data);
        // Each balance is written truncated to the yen: an account's may then part from the sum
        // of its sub-accounts', and the lines that make it so are named.
        if (items.ShowsPartsOfYen()) {
            frame::TellPartsOfYen(indicator.m_hWnd, &data, window, {}, row::kRow.caption);
        }

        return EndWritten(&progress, &indicator, outputPath,
                          [&](const char* path) { dialog.SaveLastCondition(conditions, path); });
    });
}

}  // namespace breakdown_statement
