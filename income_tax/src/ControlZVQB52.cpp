#include "income_tax/ControlZVQB52.h"

#include <cstdio>
#include <exception>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "frame/ProgramLevel.h"
#include "frame/SettingsLine.h"
#include "frame/Texts.h"
#include "income_tax/ConditionEntry.h"
#include "income_tax/ListofItems.h"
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

constexpr int kUseDataType = 2;
constexpr unsigned short kWriterBase = 500;

// A data list that cannot be read is a failure shown over the caller's window; a data set that is
// not found is refused as not an individual's.
const frame::DataSetPolicy kDataSetPolicy{.boxOwnedByCaller = true};

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQB52, CWinApp)
END_MESSAGE_MAP()

ClControlZVQB52::ClControlZVQB52() {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClControlZVQB52::~ClControlZVQB52() = default;

BOOL ClControlZVQB52::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntry::RegisterResource();
    frame::ClIndicator::RegisterResource(kIndicatorLayout);
    const frame::LinkRunSetup setup{kFormName, kUseDataType, kDefaultFunctionId, true,
                                    kOutputFailedMessage};
    if (!frame::RunLinkProgram(setup, m_lpCmdLine, frame::kLevelQB52, m_run,
                               [this] { return RunLink(); })) {
        return FALSE;
    }
    return CWinApp::InitInstance();
}

int ClControlZVQB52::GetSelectedDataInfo(StDATAINFO* data, bool* walkFailed) {
    if (walkFailed) *walkFailed = false;
    if (!data) return 0;
    // A selection that matches no data set leaves the record zeroed, which no form accepts.
    frame::FindSelectedDataSet(data, m_sets, walkFailed);
    return 1;
}

BOOL ClControlZVQB52::RunLink() {
    StDATAINFO data{};
    bool walkFailed = false;
    GetSelectedDataInfo(&data, &walkFailed);
    if (!frame::ApplyDataSetPolicy(kDataSetPolicy, walkFailed, true, m_run)) return FALSE;
    // Only an individual's books hold the statements this file carries.
    if (data.form != 3 && data.form != 4) {
        ::MessageBoxA(m_run.caller.window, kNotIndividualMessage, kFormName, MB_ICONWARNING);
        m_run.result = frame::kResultCancelled;
        return FALSE;
    }

    ClConditionEntry dialog(m_run.callerWnd);
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_sets, m_run));
    if (!frame::DialogGoesOn(dialog.DoModal(), IDC_EXECUTE, m_run)) return FALSE;
    const std::string outputPath = dialog.m_strOutputPath.str();
    const short incomeKind = dialog.m_nIncomeKind;

    frame::ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);
    m_flags.fill(0);

    bool written = false;
    try {
        ClaListofItems collector;
        collector.SetIndicator(&indicator);
        collector.SetItemList(&m_items);
        collector.SetMonthly(&m_monthly);
        collector.SetBlocks(&m_blocks);
        collector.SetIncomeFigures(&m_figures);
        ClOutPutXML writer;
        writer.SetIndicator(&indicator);
        writer.SetItemList(&m_items);
        writer.SetMonthly(&m_monthly);
        writer.SetBlocks(&m_blocks);
        writer.SetIncomeFigures(&m_figures);
        writer.SetWarningFlags(&m_flags);
        writer.SetIncomeKind(incomeKind);
        // Nothing is written from a collection that stopped short.
        if (!collector.CollectAoSiroData(&data, incomeKind)) {
            frame::Explain(collector.LastFault());
        } else {
            writer.SetProgressBase(kWriterBase);
            written = writer.OutputXml(outputPath.c_str(),
                                       static_cast<unsigned short>(m_run.caller.functionId),
                                       &data) == TRUE;
            if (!written) frame::Explain("the exchange file cannot be written");
        }
    } catch (int) {
        frame::Explain("a figure overflows the fixed-point amount");
    } catch (const std::exception& e) {
        frame::Explain(e.what());
    } catch (...) {
        frame::Explain("the output failed");
    }

    if (!written) {
        CFile::DiscardPendingFiles();
        return progress.Fail();
    }
    ShowWarnings(indicator.m_hWnd, incomeKind, data.form, m_flags);
    // A path the caller fixed is never stored: the dialog keeps the one it read at start.
    dialog.SaveLastCondition(0, 0, incomeKind, m_run.caller.started ? nullptr : outputPath.c_str());
    progress.Close();
    // The completion box belongs to the caller's window, whichever handle the command line gave.
    ::MessageBoxA(m_run.caller.window, kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
    return TRUE;
}

int ClControlZVQB52::ExitInstance() {
    FreeSavedBlocks(m_blocks);
    m_items.clear();
    frame::EndLinkProgram(m_run);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

}  // namespace income_tax
