#include "income_tax/ControlZVQB52.h"

#include <cstdio>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "frame/conditions/Texts.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "frame/settings/SettingsLine.h"
#include "income_tax/ConditionEntry.h"
#include "income_tax/ListofItems.h"
#include "income_tax/OutPutXML.h"
#include "income_tax/ProgramRow.h"
#include "income_tax/Warnings.h"
#include "win/window.h"
#include "win/winsys.h"

namespace income_tax {

const char* const kOutputDoneMessage =
    "所得税情報の出力が終了しました。\n\nアプリケーションを終了します。";
const char* const kNotIndividualMessage =
    "選択されたデータは、青色申告または白色申告の個人データではありません。\n\n"
    "アプリケーションを終了します。";

namespace {

constexpr int kUseDataType = books::use_data::kIncomeTax;
constexpr int kWriterBase = 500;

// A data list that cannot be read is a failure shown over the caller's window; a data set that is
// not found is refused as not an individual's.
const frame::DataSetPolicy kDataSetPolicy{.boxOwnedByCaller = true};

// The program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevel{row::kRow.level, "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::None, row::kRow.caption};

}  // namespace

ClControlZVQB52::ClControlZVQB52()
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = &kLevel,
           .registerResources =
               [] {
                   ClConditionEntry::RegisterResource();
                   frame::ClIndicator::RegisterResource(kIndicatorLayout);
               },
           .doneMessage = kOutputDoneMessage}) {}

int ClControlZVQB52::GetSelectedDataInfo(StDATAINFO* data, bool* walkFailed) {
    if (walkFailed) *walkFailed = false;
    if (!data) return 0;
    // A selection that matches no data set leaves the record zeroed, which no form accepts.
    frame::ReadSelectedDataSet(data, m_sets, walkFailed);
    return 1;
}

int ClControlZVQB52::RunLink() {
    StDATAINFO data{};
    bool walkFailed = false;
    GetSelectedDataInfo(&data, &walkFailed);
    if (!frame::ApplyDataSetPolicy(kDataSetPolicy, walkFailed, true, m_run)) return m_run.result;
    // Only an individual's books hold the statements this file carries.
    if (!books::form::IsIndividual(data.form)) {
        ::MessageBoxA(m_run.caller.window, kNotIndividualMessage, kFormName, MB_ICONWARNING);
        frame::Explain(kNotIndividualMessage);
        return frame::kResultCancelled;
    }

    ClConditionEntry dialog(m_run.callerWnd);
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_sets, m_run));
    if (!frame::DialogGoesOn(dialog.DoModal(), IDC_EXECUTE, m_run)) return m_run.result;
    const Conditions& conditions = dialog.GetConditions();
    const std::string& outputPath = conditions.path;
    const short incomeKind = conditions.incomeKind;

    frame::ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);
    m_flags.fill(0);

    ClaListofItems collector;
    // The collection takes the first half of the scale, the file the rest.
    const frame::ProgressRange scale(&indicator);
    collector.SetProgress(scale.Sub(0, kWriterBase));
    collector.SetItemList(&m_items);
    collector.SetMonthly(&m_monthly);
    collector.SetBlocks(&m_blocks);
    collector.SetIncomeFigures(&m_figures);
    ClOutPutXML writer;
    writer.SetProgress(scale.Rest(kWriterBase));
    writer.SetItemList(&m_items);
    writer.SetMonthly(&m_monthly);
    writer.SetBlocks(&m_blocks);
    writer.SetIncomeFigures(&m_figures);
    writer.SetWarningFlags(&m_flags);
    writer.SetIncomeKind(incomeKind);
    return progress.Run([&] {
        // Nothing is written from a collection that stopped short.
        collector.CollectAoSiroData(&data, incomeKind);
        writer.OutputXml(outputPath.c_str(), static_cast<unsigned short>(m_run.caller.functionId),
                         &data);
        ShowWarnings(indicator.m_hWnd, incomeKind, data.form, m_flags);
        // The completion box belongs to the caller's window, whichever handle the command line
        // gave.
        return EndWritten(&progress, nullptr, outputPath,
                          [&](const char* path) { dialog.SaveLastCondition(conditions, path); });
    });
}

void ClControlZVQB52::ReleaseRun() {
    FreeSavedBlocks(m_blocks);
    m_items.clear();
}

}  // namespace income_tax
