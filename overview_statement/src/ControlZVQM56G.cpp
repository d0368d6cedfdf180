#include "overview_statement/ControlZVQM56G.h"

#include <cstdio>
#include <exception>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "frame/FiscalMonths.h"
#include "frame/ProgramLevel.h"
#include "frame/SettingsLine.h"
#include "frame/Texts.h"
#include "overview_statement/CalGeneralCondition.h"
#include "overview_statement/ConditionEntrySheet.h"
#include "overview_statement/Indicator.h"
#include "overview_statement/OutPutXML.h"

namespace overview_statement {

const char* const kOutputDoneMessage =
    "事業概況情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = 1;
constexpr short kAggregatedUnits = 500;

// A data set that is not found, or a data list that cannot be read, runs on a zeroed record, as
// the older edition.
const frame::DataSetPolicy kDataSetPolicy{.unreadableBox = false, .unreadableGoesOn = true};

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQM56G, CWinApp)
END_MESSAGE_MAP()

ClControlZVQM56G::ClControlZVQM56G() {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClControlZVQM56G::~ClControlZVQM56G() = default;

BOOL ClControlZVQM56G::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntrySheet::RegisterResources();
    ClIndicator::RegisterResource(kIndicatorLayout);
    const frame::LinkRunSetup setup{kFormName, kUseDataType, kDefaultFunctionId, true,
                                    kOutputFailedMessage};
    if (!frame::RunLinkProgram(setup, m_lpCmdLine, frame::kLevelQM55_G, m_run,
                               [this] { return RunLink(); })) {
        return FALSE;
    }
    return CWinApp::InitInstance();
}

BOOL ClControlZVQM56G::RunLink() {
    StDATAINFO data{};
    frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run);
    const int edition = EditionOf(data.periodEnd);

    ClConditionEntrySheet sheet(kSheetCaption, m_run.callerWnd, 0, edition);
    sheet.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
    sheet.m_pAssignments = &m_assignments;
    sheet.m_pItems = &m_items;

    const INT_PTR ended = sheet.DoModal();
    if (ended == kSheetFilesFailed) {
        frame::Explain(sheet.m_strFileFault);
        m_run.result = frame::kResultError;
        return FALSE;
    }
    if (!frame::DialogGoesOn(ended, IDC_SHEET_EXECUTE, m_run)) return FALSE;
    const int taxInclusive = sheet.m_nTaxInclusive != 0 ? 1 : 0;
    const short fromMonth = sheet.m_nFromMonth;
    const short toMonth = sheet.m_nToMonth;
    const std::string outputPath = sheet.m_strOutputPath.str();

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);

    StFINDINFO window[frame::kMonthWindowSize]{};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);
    ClCalGeneralCondition calc;
    calc.m_pIndicator = &indicator;
    calc.m_pAssignments = &m_assignments;
    calc.m_pItems = &m_items;
    calc.m_edition = edition;
    if (calc.Calc(taxInclusive, window, &data) != 1) {
        frame::Explain(calc.LastFault());
        return progress.Fail();
    }
    ClOutPutXML writer;
    writer.m_pIndicator = &indicator;
    writer.m_pItems = &m_items;
    writer.m_edition = edition;
    writer.SetProgressBase(kAggregatedUnits);
    if (writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, 0, fromMonth, &data) != 1) {
        frame::Explain("the exchange file cannot be written");
        return progress.Fail();
    }
    progress.Close();
    indicator.MessageBox(kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
    return TRUE;
}

int ClControlZVQM56G::ExitInstance() {
    m_assignments.clear();
    m_items.clear();
    frame::EndLinkProgram(m_run);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

}  // namespace overview_statement
