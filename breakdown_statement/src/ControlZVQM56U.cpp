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

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kOutputDoneMessage =
    "科目内訳書情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = 1;
constexpr short kPastResultsMark = 99;
constexpr short kWriterBase = 500;

std::string CompanyName(const StDATAINFO& data) {
    return std::string(data.companyName, strnlen(data.companyName, sizeof data.companyName));
}

// Why a run stopped, for standard error: the message box says only that it failed.
void Explain(const char* why) {
    std::fprintf(stderr, "Quorvin24ToQm56_U: %s\n", why);
}

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQM56U, CWinApp)
END_MESSAGE_MAP()

ClControlZVQM56U::ClControlZVQM56U() {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClControlZVQM56U::~ClControlZVQM56U() = default;

void ClControlZVQM56U::MakeFindInfo(StFINDINFO* window, const StDATAINFO* data, short fromMonth,
                                    short toMonth) {
    frame::MakeFindInfo(window, data, fromMonth, toMonth);
}

void ClControlZVQM56U::FillConditions(ClConditionEntry& dialog, const StDATAINFO& data) {
    const frame::SettingsOwner owner = frame::CurrentSettingsOwner(m_pSetData);
    dialog.m_userId = owner.userId;
    dialog.m_lFirstNo = owner.firstNo;
    dialog.m_lSelectedNo = owner.selectedNo;
    dialog.m_dataIdText = owner.dataIdText;
    dialog.m_bPastResults = data.introMonth == kPastResultsMark ? 1 : 0;
    if (m_run.caller.started) dialog.m_strCallerPath = CString(m_run.caller.outputPath);
    const long start = data.periodStart;
    const long end = data.periodEnd;
    dialog.m_lPeriodStart = start;
    dialog.m_lPeriodEnd = end;
    dialog.m_strCompany.Format(" %s", CompanyName(data).c_str());
    dialog.m_strPeriod.Format(" %04ld/%02ld/%02ld～%04ld/%02ld/%02ld", start / 10000,
                              start % 10000 / 100, start % 100, end / 10000, end % 10000 / 100,
                              end % 100);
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
    // A data number that is not found goes on with the zeroed record; a data list that cannot be
    // read is an error.
    bool walkFailed = false;
    frame::FindSelectedDataSet(&data, m_pSetData, &walkFailed);
    if (walkFailed) {
        Explain("the data sets cannot be read");
        ::MessageBoxA(nullptr, kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_run.result = frame::kResultError;
        return FALSE;
    }

    ClConditionEntry dialog(m_run.callerWnd);
    FillConditions(dialog, data);
    if (dialog.DoModal() != kExecuteResult) {
        m_run.result = frame::kResultCancelled;
        return FALSE;
    }
    const short taxIncluded = dialog.m_nTaxIncluded != 0 ? 1 : 0;
    const auto fromMonth = static_cast<short>(std::atol(dialog.m_strFromMonth));
    const auto toMonth = static_cast<short>(std::atol(dialog.m_strToMonth));
    const std::string outputPath = dialog.m_strOutputPath.str();

    ClIndicator indicator(kIndicatorLayout);
    indicator.Create(nullptr);
    if (m_run.callerWnd) ::SetParent(indicator.m_hWnd, m_run.caller.window);
    indicator.ShowWindow(SW_SHOW);
    CWaitCursor wait;
    indicator.InitProgress();

    auto fail = [&](const char* why) {
        Explain(why);
        indicator.MessageBox(kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        indicator.Close();
        wait.Restore();
        m_run.result = frame::kResultError;
        return FALSE;
    };

    ClaListofItems items;
    items.SetIndicator(&indicator);
    items.SetItemList(&m_items);
    ClOutPutXML writer;
    writer.SetIndicator(&indicator);
    writer.SetItemList(&m_items);

    StFINDINFO window[frame::kMonthWindowSize] = {};
    MakeFindInfo(window, &data, fromMonth, toMonth);
    // Partial balances are never written as if complete.
    if (!items.SumKamoku(taxIncluded, window, &data)) {
        return fail(items.LastFault() == CollectFault::Overflow
                        ? "a balance reaches the amount limit"
                        : "the account totals cannot be read");
    }
    writer.SetProgressBase(kWriterBase);
    if (!writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, &data)) {
        return fail("the exchange file cannot be written");
    }

    // A path the caller fixed is never stored: the dialog keeps the one it read at start.
    dialog.SaveLastCondition(taxIncluded, toMonth,
                             m_run.caller.started ? nullptr : outputPath.c_str());
    indicator.Close();
    wait.Restore();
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
