#include "statements/StatementLinkApp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "frame/FiscalMonths.h"
#include "frame/ProgramLevel.h"
#include "frame/TaxSettings.h"
#include "statements/ConditionEntry.h"
#include "statements/Indicator.h"
#include "statements/ListofItems.h"
#include "statements/OutPutXML.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace statements {

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kOutputDoneMessage =
    "決算書情報の出力が終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = 1;
constexpr short kPastResultsMark = 99;

std::string CompanyName(const StDATAINFO& data) {
    return std::string(data.companyName, strnlen(data.companyName, sizeof data.companyName));
}

}  // namespace

BEGIN_MESSAGE_MAP(ClStatementLinkApp, CWinApp)
END_MESSAGE_MAP()

ClStatementLinkApp::ClStatementLinkApp(const BuildConstants& build) : m_build(build) {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClStatementLinkApp::~ClStatementLinkApp() = default;

BOOL ClStatementLinkApp::ParseCommandLine(const char* commandLine) {
    m_run.caller = frame::ParseCallerLine(commandLine ? commandLine : "", kDefaultFunctionId);
    return m_run.caller.started ? TRUE : FALSE;
}

BOOL ClStatementLinkApp::CheckProgramLevel(BOOL show) {
    return frame::CheckProgramLevelWithLink(*m_build.level, show, m_run.caller.window);
}

BOOL ClStatementLinkApp::GetSelectedDataInfo(StDATAINFO* data) {
    return frame::FindSelectedDataSet(data, m_pSetData);
}

BOOL ClStatementLinkApp::GetShohizeiSettings(StSHOHIZEIINFO* settings, const StDATAINFO* data) {
    return frame::ReadShohizeiSettings(settings, data);
}

void ClStatementLinkApp::MakeFindInfo(StFINDINFO* window, const StDATAINFO* data, short fromMonth,
                                      short toMonth) {
    frame::MakeFindInfo(window, data, fromMonth, toMonth);
}

void ClStatementLinkApp::FillConditions(ClConditionEntry& dialog, const StDATAINFO& data) {
    const frame::SettingsOwner owner = frame::CurrentSettingsOwner(m_pSetData);
    dialog.m_userId = owner.userId;
    dialog.m_lFirstNo = owner.firstNo;
    dialog.m_lSelectedNo = owner.selectedNo;
    dialog.m_dataIdText = owner.dataIdText;
    const short intro = data.introMonth;
    dialog.m_bPastResults = intro == kPastResultsMark ? 1 : 0;
    if (m_run.caller.started) dialog.m_strFixedPath = CString(m_run.caller.outputPath);
    const long start = data.periodStart;
    const long end = data.periodEnd;
    dialog.m_lPeriodStart = start;
    dialog.m_lPeriodEnd = end;
    dialog.m_nIntroPosition = intro;
    dialog.m_strCompany.Format(" %s", CompanyName(data).c_str());
    dialog.m_strPeriod.Format(" %04ld/%02ld/%02ld～%04ld/%02ld/%02ld", start / 10000,
                              start / 100 % 100, start % 100, end / 10000, end / 100 % 100,
                              end % 100);
    dialog.m_nCompaniesAct = static_cast<short>(data.companiesAct);
}

BOOL ClStatementLinkApp::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntry::RegisterResource(m_build.ledgerChoice);
    ClIndicator::RegisterResource(*m_build.indicator);
    const frame::LinkRunSetup setup{kFormName, kUseDataType, kDefaultFunctionId, true,
                                    kOutputFailedMessage};
    if (!frame::RunLinkProgram(setup, m_lpCmdLine, *m_build.level, m_run,
                               [this] { return RunLink(); })) {
        return FALSE;
    }
    return CWinApp::InitInstance();
}

BOOL ClStatementLinkApp::RunLink() {
    StDATAINFO data{};
    // A data number that is not found goes on to the dialog, which refuses it; a data list that
    // cannot be read is an error.
    bool walkFailed = false;
    const BOOL found = frame::FindSelectedDataSet(&data, m_pSetData, &walkFailed);
    if (walkFailed) {
        ::MessageBoxA(nullptr, kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_run.result = frame::kResultError;
        return FALSE;
    }
    // Without its settings a tax-inclusive company would get a file without its tax amounts.
    // Settings the books do not hold (5000) leave the books tax-exclusive; a data set that was
    // not found is refused by the dialog.
    StSHOHIZEIINFO tax{};
    long taxAnswer = BKR_OK;
    if (!frame::ReadShohizeiSettings(&tax, &data, &taxAnswer) && found &&
        taxAnswer != BKR_NO_RECORD) {
        ::MessageBoxA(nullptr, kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_run.result = frame::kResultError;
        return FALSE;
    }
    const int taxInclusive = tax.taxInclusive != 0 ? TRUE : FALSE;

    ClConditionEntry dialog(m_run.callerWnd, m_build.settingsFile, m_build.ledgerChoice);
    FillConditions(dialog, data);
    const INT_PTR answer = dialog.DoModal();
    if (answer != kExecuteResult) {
        // A dialog that cannot be created is an error, not a cancel.
        m_run.result = answer == -1 ? frame::kResultError : frame::kResultCancelled;
        return FALSE;
    }
    const auto fromMonth = static_cast<short>(std::atol(dialog.m_strStartMonth));
    const auto toMonth = static_cast<short>(std::atol(dialog.m_strEndMonth));
    const std::string outputPath = dialog.m_strOutputPath.str();
    const short statement = dialog.m_nStatement;
    const int ledger = m_build.ledgerChoice ? dialog.m_bLedger : 0;

    ClIndicator indicator(*m_build.indicator);
    indicator.Create(IDD_INDICATOR, nullptr);
    if (m_run.callerWnd) ::SetParent(indicator.m_hWnd, m_run.caller.window);
    indicator.ShowWindow(SW_SHOW);
    CWaitCursor wait;
    indicator.InitProgress();

    auto fail = [&] {
        indicator.MessageBox(kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        indicator.Close();
        wait.Restore();
        m_run.result = frame::kResultError;
        return FALSE;
    };

    ClaListofItems items;
    items.SetIndicator(&indicator);
    items.SetItemList(&m_items);
    // The ledger lines are read while the file is written: a busy year's lines are never held
    // together.
    items.SetLedgerStreamed(true);
    items.SetLedgerOption(ledger);
    items.SetBroughtForward(m_build.broughtForward);
    ClOutPutXML writer(m_build.gyoumuPrefix);
    writer.SetIndicator(&indicator);
    writer.SetItemList(&m_items);
    if (m_build.ledgerChoice && ledger != 0) writer.SetLedgerSource(&items);
    writer.SetOwnerWindow(indicator.m_hWnd);
    writer.SetStatementType(statement);

    StFINDINFO window[frame::kMonthWindowSize] = {};
    MakeFindInfo(window, &data, fromMonth, toMonth);

    // Partial totals are never written as if complete.
    if (!items.AggregateAccounts(taxInclusive, window, &data)) return fail();

    if (items.IsNoteInputMode() && items.HasNotes()) {
        std::memset(m_noteFlags, 0, sizeof m_noteFlags);
        items.GetNoteDispFlags(m_noteFlags);
        writer.SetNotes(TRUE, &m_noteLines, m_noteFlags);
        CString text;
        items.GetNoteText(text);
        SplitNoteLines(text, m_noteLines);
        ShowUnsupportedNotesWarning(&indicator, m_noteFlags);
    }
    if (items.NotesFailed()) return fail();

    writer.SetProgressBase(static_cast<short>(static_cast<int>(items.GetProgressPosition())));
    if (!writer.OutputXml(outputPath.c_str(), m_run.caller.functionId, &data)) return fail();

    // A path the caller fixed is never stored: the dialog keeps the one it read at start.
    dialog.SaveLastCondition(fromMonth, toMonth, statement, ledger,
                             m_run.caller.started ? nullptr : outputPath.c_str());
    indicator.Close();
    wait.Restore();
    indicator.MessageBox(kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
    return TRUE;
}

int ClStatementLinkApp::ExitInstance() {
    m_items.clear();
    m_ledger.clear();
    frame::EndLinkProgram(m_run);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

}  // namespace statements
