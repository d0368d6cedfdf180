#include "depreciation_link/ControlZVQB52_G.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "depreciation_link/ConditionEntry.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/ListofItems.h"
#include "depreciation_link/OutPutXML.h"
#include "depreciation_link/ProgramRow.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/ProgressScope.h"
#include "frame/run/SelectedDataSet.h"
#include "win/winsys.h"

namespace depreciation_link {

const char* const kOutputDoneMessage = "減価償却の集計結果を正常に出力しました。";

namespace {

constexpr int kUseDataType = books::use_data::kIncomeTax;

// The progress scale: load, conversion, then the writer from its base to the end of DATA.
constexpr short kLoadedUnits = 200;
constexpr short kConvertedUnits = 400;
constexpr short kWrittenUnits = 700;

// The selected data set must be found; a data list that cannot be read ends the run as silently.
const frame::DataSetPolicy kDataSetPolicy{.unreadableBox = false, .missingStops = true};

// The program's key in MerrowDef.ini, read beside the program.
const frame::ProgramLevelRule kLevel{row::kRow.level, "1", frame::LevelFolder::ExecutableFolder,
                                     frame::LevelOwner::None, row::kRow.caption};

}  // namespace

ClControlZVQB52_G::ClControlZVQB52_G()
    // The program reads the files delivered beside it from its own folder, as every program does,
    // and enables the caller's window once, before the result is posted; the user learns of the
    // file before its settings line is stored.
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, kDefaultFunctionId, true, kOutputFailedMessage},
           .level = &kLevel,
           .registerResources =
               [] {
                   ClConditionEntry::RegisterResource();
                   ClIndicator::RegisterResource(kIndicatorLayout);
               },
           .doneMessage = kOutputDoneMessage,
           .boxBeforeSave = true,
           .enableAfterPost = false}) {}

int ClControlZVQB52_G::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return m_run.result;
    ClConditionEntry dialog(m_run.callerWnd, frame::MakeConditionFacts(data, m_pSetData, m_run));
    if (!frame::DialogGoesOn(dialog.DoModal(), IDOK, m_run)) return m_run.result;
    const Conditions& conditions = dialog.GetConditions();
    const short categoryCode = conditions.categoryCode;
    const std::string& outputPath = conditions.path;

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);
    const frame::ProgressRange scale(&indicator);
    return progress.Run([&] {
        Export(scale, data, categoryCode, outputPath.c_str());
        scale.Rest(kWrittenUnits).Advance();
        return EndWritten(&progress, &indicator, outputPath,
                          [&](const char* path) { dialog.SaveLastCondition(conditions, path); });
    });
}

void ClControlZVQB52_G::Export(const frame::ProgressRange& scale, const StDATAINFO& data,
                               short categoryCode, const char* outputPath) {
    ClaListofItems items;
    items.LoadFixedAssets(m_assets, data, categoryCode);
    scale.Sub(0, kLoadedUnits).Advance();
    items.ConvertToSisanRecords(m_assets, m_records, data);
    scale.Sub(kLoadedUnits, kConvertedUnits).Advance();

    ClOutPutXML writer;
    writer.SetProgress(scale.Sub(kConvertedUnits, kWrittenUnits));
    writer.SetSisanList(&m_records);
    writer.OutputXml(outputPath, m_run.caller.functionId, &data);
}

void ClControlZVQB52_G::ReleaseRun() {
    ClearFixedAssetList(m_assets);
    ClearSisanList(m_records);
}

}  // namespace depreciation_link
