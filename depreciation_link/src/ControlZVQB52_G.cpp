#include "depreciation_link/ControlZVQB52_G.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "depreciation_link/ConditionEntry.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/ListofItems.h"
#include "depreciation_link/OutPutXML.h"
#include "frame/ProgramLevel.h"
#include "win/winsys.h"

namespace depreciation_link {

const char* const kOutputFailedMessage =
    "XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kOutputDoneMessage = "減価償却の集計結果を正常に出力しました。";

namespace {

constexpr int kAppType = 3;
constexpr int kUseDataType = 2;
constexpr int kSetKindData = 5;
constexpr std::size_t kUserIdSize = 65;
constexpr long kNoFurtherRecord = 5000;

// The progress scale: load, conversion, then the writer from its base to the end of DATA.
constexpr short kLoadedUnits = 200;
constexpr short kConvertedUnits = 400;
constexpr short kWrittenUnits = 700;

// Why a run stopped, for standard error: the message box says only that it failed.
void Explain(const std::string& why) {
    std::fprintf(stderr, "Quorvin24ToQb52_G: %s\n", why.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQB52_G, CWinApp)
END_MESSAGE_MAP()

ClControlZVQB52_G::ClControlZVQB52_G() {
    m_caller.functionId = kDefaultFunctionId;
}

ClControlZVQB52_G::~ClControlZVQB52_G() = default;

BOOL ClControlZVQB52_G::ParseCommandLine(const char* commandLine) {
    m_caller = statements::ParseCallerLine(commandLine ? commandLine : "", kDefaultFunctionId);
    return m_caller.started ? TRUE : FALSE;
}

BOOL ClControlZVQB52_G::CheckProgramLevel(BOOL show) {
    ClBkrConnect* link = ClBkrConnect::Inst();
    return frame::CheckProgramLevel(
        frame::kLevelQB52_G, show, m_caller.window,
        [link](HWND owner, const char* text, const char* caption, UINT type) {
            link->DispMsg(owner, text, caption, type);
        });
}

BOOL ClControlZVQB52_G::GetSelectedDataInfo(StDATAINFO* data) {
    std::memset(data, 0, sizeof *data);
    auto* sets = dynamic_cast<ClSetData*>(ClDataMgr::Inst(nullptr)->GetSetObject(kSetKindData, 1));
    ClSysUser* user = ClDataMgr::Inst(nullptr)->GetSysUserObject();
    if (!sets || !user) return FALSE;
    char userId[kUserIdSize] = {};
    user->GetCurUserID(userId);
    long firstNo = 0;
    long selectedNo = 0;
    user->GetSelectedNo(userId, &firstNo, &selectedNo);

    long cursor = 0;
    if (sets->GetDatCursor(&cursor) != 0) return FALSE;
    bool found = false;
    if (sets->ReadyDat(cursor, 0) == 0) {
        StDATAINFO record{};
        long answer = 0;
        while ((answer = sets->WalkDat(&record, cursor)) == 0) {
            if (record.dataNo == selectedNo) {
                std::memcpy(data, &record, sizeof record);
                found = true;
                break;
            }
        }
        if (!found && answer != kNoFurtherRecord) Explain("the data sets cannot be read");
    }
    sets->ReleaseDatCursor(cursor);
    return found ? TRUE : FALSE;
}

BOOL ClControlZVQB52_G::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntry::RegisterResource();
    ClIndicator::RegisterResource();

    ClBkrConnect* link = ClBkrConnect::Inst();
    link->SetCaption(kFormName);
    link->SetAppType(static_cast<ClSysEnvMgr::_AppType>(kAppType));
    link->SetUseDataType(kUseDataType);
    if (link->Initiate() != 0) {
        // The connection said why on standard error; there is no caller to tell yet.
        m_nResult = kResultError;
        return FALSE;
    }
    try {
        // The program keeps the directory it was started in.
        if (m_lpCmdLine && *m_lpCmdLine && ParseCommandLine(m_lpCmdLine)) {
            m_pCallerWnd = CWnd::FromHandle(m_caller.window);
            ::EnableWindow(m_caller.window, FALSE);
            link->SetOwner(m_caller.window);
        }
        if (!CheckProgramLevel(TRUE)) {
            m_nResult = kResultError;
            return FALSE;
        }
        long answer = link->ExpSysLink();
        if (answer != 0) {
            m_nResult = answer == 1 ? kResultCancelled : kResultError;
            return FALSE;
        }
        if (!RunLink()) return FALSE;
    } catch (...) {
        // Whatever broke outside the export, the caller gets its window back and a result.
        CFile::DiscardPendingFiles();
        ::MessageBoxA(nullptr, kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_nResult = kResultError;
        return FALSE;
    }
    return CWinApp::InitInstance();
}

BOOL ClControlZVQB52_G::RunLink() {
    StDATAINFO data{};
    if (!GetSelectedDataInfo(&data)) {
        m_nResult = kResultError;
        return FALSE;
    }
    ClConditionEntry dialog(m_pCallerWnd, &data,
                            m_caller.started ? m_caller.outputPath.c_str() : nullptr);
    if (dialog.DoModal() != IDOK) {
        m_nResult = kResultCancelled;
        return FALSE;
    }
    const short categoryCode = dialog.GetCategoryCode();
    const std::string outputPath = dialog.GetOutputPath().str();

    ClIndicator indicator(nullptr);
    indicator.Create(nullptr);
    if (m_pCallerWnd) ::SetParent(indicator.m_hWnd, m_caller.window);
    indicator.ShowWindow(SW_SHOW);
    CWaitCursor wait;
    indicator.InitProgress();

    if (Export(indicator, data, categoryCode, outputPath.c_str())) {
        indicator.Advance(kWrittenUnits, kProgressUnits);
        // The user learns of the file first; the settings line follows. A path the caller
        // fixed is never stored: the dialog keeps the one it read at start.
        indicator.MessageBox(kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
        dialog.SaveLastCondition(categoryCode, m_caller.started ? nullptr : outputPath.c_str());
    } else {
        indicator.MessageBox(kOutputFailedMessage, kFormName, MB_ICONEXCLAMATION);
        m_nResult = kResultError;
    }
    indicator.Close();
    wait.Restore();
    // Once the progress dialog was shown, the outcome travels in the result code alone.
    return TRUE;
}

bool ClControlZVQB52_G::Export(ClIndicator& indicator, const StDATAINFO& data, short categoryCode,
                               const char* outputPath) {
    try {
        ClaListofItems items;
        if (!items.LoadFixedAssets(m_assets, data, categoryCode)) {
            Explain(items.LastFault().Describe());
            return false;
        }
        indicator.Advance(0, kLoadedUnits);
        if (!items.ConvertToSisanRecords(m_assets, m_records, data)) {
            Explain(items.LastFault().Describe());
            return false;
        }
        indicator.Advance(kLoadedUnits, kConvertedUnits);

        ClOutPutXML writer;
        writer.SetProgressBase(kConvertedUnits);
        writer.SetSisanList(&m_records);
        writer.SetIndicator(&indicator);
        writer.SetIndicatorWindow(indicator.m_hWnd);
        if (!writer.OutputXml(outputPath, m_caller.functionId, &data)) {
            Explain("the exchange file cannot be written");
            return false;
        }
        return true;
    } catch (int) {
        Explain("a figure overflows the fixed-point amount");
    } catch (const std::exception& e) {
        Explain(e.what());
    } catch (...) {
        Explain("the export failed");
    }
    // Nothing of an interrupted write may stand as the exchange file.
    CFile::DiscardPendingFiles();
    return false;
}

int ClControlZVQB52_G::ExitInstance() {
    ClearFixedAssetList(m_assets);
    ClearSisanList(m_records);
    ClBkrConnect* link = ClBkrConnect::Inst();
    link->LogOut();
    link->Terminate();
    link->Release();
    statements::ReportToCaller(m_caller, m_nResult, false);
    m_nExitCode = m_nResult;
    return CWinApp::ExitInstance();
}

}  // namespace depreciation_link
