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

const char* const kPastResultsMessage =
    "過去実績データは、連携の対象として使用できません。\n\nアプリケーションを終了します。";
const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kOutputDoneMessage =
    "事業概況情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = 1;
constexpr short kPastResultsMark = 99;
constexpr short kAggregatedUnits = 500;

void Explain(const std::string& why) {
    std::fprintf(stderr, "Quorvin24ToQm55_G: %s\n", why.c_str());
}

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
    // A data set that is not found runs on a zeroed record, as the older edition.
    StDATAINFO data{};
    bool walkFailed = false;
    frame::FindSelectedDataSet(&data, m_pSetData, &walkFailed);
    if (walkFailed) Explain("the data sets cannot be read");
    if (data.introMonth == kPastResultsMark) {
        ::MessageBoxA(nullptr, kPastResultsMessage, kFormName, MB_ICONEXCLAMATION);
        m_run.result = frame::kResultCancelled;
        return FALSE;
    }
    const int edition = EditionOf(data.periodEnd);

    ClConditionEntrySheet sheet(kSheetCaption, m_run.callerWnd, 0, edition);
    const frame::SettingsOwner owner = frame::CurrentSettingsOwner(m_pSetData);
    sheet.m_lFirstNo = owner.firstNo;
    sheet.m_lSelectedNo = owner.selectedNo;
    sheet.m_strUserId = owner.userId.c_str();
    sheet.m_strDataId = owner.dataIdText.c_str();
    if (m_run.caller.started) sheet.m_strOutputPath = CString(m_run.caller.outputPath);
    sheet.m_lPeriodStart = data.periodStart;
    sheet.m_lPeriodEnd = data.periodEnd;
    sheet.m_nIntroMonth = data.introMonth;
    sheet.m_nCompaniesAct = data.companiesAct;
    sheet.m_nBusinessKind = 0;
    sheet.m_page1.m_strCompany = frame::GetCaptionText(0, &data);
    sheet.m_page1.m_strPeriod = frame::GetCaptionText(1, &data);
    sheet.m_pData = &data;
    sheet.m_pAssignments = &m_assignments;
    sheet.m_pItems = &m_items;

    const INT_PTR ended = sheet.DoModal();
    if (ended == kSheetFilesFailed) {
        Explain(sheet.m_strFileFault);
        m_run.result = frame::kResultError;
        return FALSE;
    }
    if (ended != IDC_SHEET_EXECUTE) {
        m_run.result = frame::kResultCancelled;
        return FALSE;
    }
    const int taxInclusive = sheet.m_nTaxInclusive != 0 ? 1 : 0;
    const short fromMonth = sheet.m_nFromMonth;
    const short toMonth = sheet.m_nToMonth;
    const std::string outputPath = sheet.m_strOutputPath.str();

    ClIndicator indicator(kIndicatorLayout);
    indicator.Create(nullptr);
    if (m_run.callerWnd) ::SetParent(indicator.m_hWnd, m_run.caller.window);
    indicator.ShowWindow(SW_SHOW);
    CWaitCursor wait;
    indicator.InitProgress();

    StFINDINFO window[frame::kMonthWindowSize]{};
    frame::MakeFindInfo(window, &data, fromMonth, toMonth);
    ClCalGeneralCondition calc;
    calc.m_pIndicator = &indicator;
    calc.m_pAssignments = &m_assignments;
    calc.m_pItems = &m_items;
    calc.m_edition = edition;
    bool ok = calc.Calc(taxInclusive, window, &data) == 1;
    if (!ok) Explain(calc.LastFault());
    if (ok) {
        ClOutPutXML writer;
        writer.m_pIndicator = &indicator;
        writer.m_pItems = &m_items;
        writer.m_edition = edition;
        writer.SetProgressBase(kAggregatedUnits);
        ok =
            writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, 0, fromMonth, &data) == 1;
        if (!ok) Explain("the exchange file cannot be written");
    }
    indicator.Close();
    wait.Restore();
    if (!ok) {
        indicator.MessageBox(kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_run.result = frame::kResultError;
        return FALSE;
    }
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
