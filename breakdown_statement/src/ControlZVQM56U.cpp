#include "breakdown_statement/ControlZVQM56U.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "breakdown_statement/ConditionEntry.h"
#include "breakdown_statement/Indicator.h"
#include "breakdown_statement/ListofItems.h"
#include "breakdown_statement/OutPutXML.h"
#include "frame/FiscalMonths.h"
#include "frame/ProgramLevel.h"
#include "frame/SettingsLine.h"
#include "win/winsys.h"

namespace breakdown_statement {

const char* const kOutputDoneMessage =
    "科目内訳書情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = 1;
constexpr short kWriterBase = 500;

// A data number that is not found goes on with the zeroed record; a data list that cannot be
// read is an error.
const frame::DataSetPolicy kDataSetPolicy{};

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQM56U, CWinApp)
END_MESSAGE_MAP()

ClControlZVQM56U::ClControlZVQM56U() {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClControlZVQM56U::~ClControlZVQM56U() = default;

void ClControlZVQM56U::FillConditions(ClConditionEntry& dialog, const StDATAINFO& data) {
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
}

BOOL ClControlZVQM56U::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntry::RegisterResource();
    ClIndicator::RegisterResource(kIndicatorLayout);
    const frame::LinkRunSetup setup{kFormName, kUseDataType, kDefaultFunctionId, true,
                                    kOutputFailedMessage};
    if (!frame::RunLinkProgram(setup, m_lpCmdLine, frame::kLevelQM56_U, m_run,
                               [this] { return RunLink(); })) {
        return FALSE;
    }
    return CWinApp::InitInstance();
}

BOOL ClControlZVQM56U::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return FALSE;

    ClConditionEntry dialog(m_run.callerWnd);
    FillConditions(dialog, data);
    if (!frame::DialogGoesOn(dialog.DoModal(), kExecuteResult, m_run)) return FALSE;
    const short taxIncluded = dialog.m_nTaxIncluded != 0 ? 1 : 0;
    const auto fromMonth = static_cast<short>(std::atol(dialog.m_strFromMonth));
    const auto toMonth = static_cast<short>(std::atol(dialog.m_strToMonth));
    const std::string outputPath = dialog.m_strOutputPath.str();

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);

    ClaListofItems items;
    items.SetIndicator(&indicator);
    items.SetItemList(&m_items);
    ClOutPutXML writer;
    writer.SetIndicator(&indicator);
    writer.SetItemList(&m_items);

    StFINDINFO window[frame::kMonthWindowSize] = {};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);
    // Partial balances are never written as if complete.
    if (!items.SumKamoku(taxIncluded, window, &data)) {
        frame::Explain(items.LastFault() == CollectFault::Overflow
                           ? "a balance reaches the amount limit"
                           : "the account totals cannot be read");
        return progress.Fail();
    }
    writer.SetProgressBase(kWriterBase);
    if (!writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, &data)) {
        frame::Explain("the exchange file cannot be written");
        return progress.Fail();
    }

    // A path the caller fixed is never stored: the dialog keeps the one it read at start.
    dialog.SaveLastCondition(taxIncluded, toMonth,
                             m_run.caller.started ? nullptr : outputPath.c_str());
    progress.Close();
    indicator.MessageBox(kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
    return TRUE;
}

int ClControlZVQM56U::ExitInstance() {
    m_items.clear();
    frame::EndLinkProgram(m_run);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

}  // namespace breakdown_statement
