/*
 * Start and end of a link program's run around the product's connection object. RunLinkProgram
 * sets up the connection, takes the caller's window from the command line, and checks the program
 * level and the system link. Only then does it call the program's body, turning every refusal or
 * exception into a result in LinkRunState. EndLinkProgram closes the connection and reports that
 * result to the caller, and FindSelectedDataSet walks the data-set list for the user's selected
 * data number.
 */
#include "frame/LinkRun.h"
#include "frame/SettingsLine.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace frame {
namespace {
constexpr int kAppType = 3;
// The walk's answer once no record is left; any other nonzero answer ends the walk as a failure.
constexpr long kNoFurtherRecord = 5000;
}  // namespace

BOOL CheckProgramLevelWithLink(const frame::ProgramLevelRule& level, BOOL show, HWND caller) {
    ClBkrConnect* link = ClBkrConnect::Inst();
    return frame::CheckProgramLevel(
        level, show, caller, [link](HWND owner, const char* text, const char* caption, UINT type) {
            link->DispMsg(owner, text, caption, type);
        });
}

BOOL FindSelectedDataSet(StDATAINFO* data, ClSetData*& sets, bool* walkFailed) {
    // The record is zeroed first, so a caller that goes on after a miss sees an empty record, not
    // stale data.
    std::memset(data, 0, sizeof *data);
    if (walkFailed) *walkFailed = false;
    if (!sets) {
        sets = books::GetSet<ClSetData>();
    }
    ClSysUser* user = ClDataMgr::Inst(nullptr)->GetSysUserObject();
    if (!sets || !user) {
        if (walkFailed) *walkFailed = true;
        return FALSE;
    }
    char userId[kUserIdSize] = {};
    user->GetCurUserID(userId);
    long firstNo = 0;
    long selectedNo = 0;
    user->GetSelectedNo(userId, &firstNo, &selectedNo);

    long cursor = 0;
    if (sets->GetDatCursor(&cursor) != 0) {
        if (walkFailed) *walkFailed = true;
        return FALSE;
    }
    bool found = false;
    long answer = sets->ReadyDat(cursor, 0);
    if (answer == 0) {
        StDATAINFO record{};
        while ((answer = sets->WalkDat(&record, cursor)) == 0) {
            if (record.dataNo == selectedNo) {
                std::memcpy(data, &record, sizeof record);
                found = true;
                break;
            }
        }
    }
    // A miss that ended at kNoFurtherRecord is only not found; a miss on any other answer,
    // including a failed ReadyDat, is a walk failure. The cursor is released in both cases.
    if (!found && answer != kNoFurtherRecord && walkFailed) *walkFailed = true;
    sets->ReleaseDatCursor(cursor);
    return found ? TRUE : FALSE;
}

void ChangeToProgramFolder() {
    std::vector<char> path(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return;
        // A count that fills the buffer may be a cut-off path, so the buffer doubles and the name
        // is read again: 260 characters in the first 261-byte buffer gives 522 bytes on the next
        // try.
        if (n < path.size() - 1) break;
        path.resize(path.size() * 2);
    }
    std::string exe(path.data());
    std::size_t slash = cp932::ReverseFind(exe, '\\');
    if (slash == cp932::npos) return;
    _chdir(exe.substr(0, slash + 1).c_str());
}

BOOL RunLinkProgram(const LinkRunSetup& setup, const char* commandLine,
                    const frame::ProgramLevelRule& level, LinkRunState& state,
                    const std::function<BOOL()>& body) {
    // A write past the file-size limit fails like a full disk instead of killing the run, and
    // the signals that end a run take its uncommitted temporary files with them.
    std::signal(SIGXFSZ, SIG_IGN);
    CFile::DiscardPendingFilesOnSignals();
    // The names are stored before anything can fail, so later steps such as ApplyDataSetPolicy can
    // show them even when the run stops early.
    state.formName = setup.formName;
    state.failureMessage = setup.failureMessage;
    ClBkrConnect* link = ClBkrConnect::Inst();
    link->SetCaption(setup.formName);
    link->SetAppType(static_cast<ClSysEnvMgr::_AppType>(kAppType));
    link->SetUseDataType(setup.useDataType);
    if (link->Initiate() != 0) {
        // The connection said why on standard error; there is no caller to tell yet.
        state.result = kResultError;
        return FALSE;
    }
    try {
        if (commandLine && *commandLine) {
            state.caller = ParseCallerLine(commandLine, setup.defaultFunctionId);
            if (state.caller.started) {
                state.callerWnd = CWnd::FromHandle(state.caller.window);
                ::EnableWindow(state.caller.window, FALSE);
                link->SetOwner(state.caller.window);
            }
        }
        if (setup.changeToProgramFolder) ChangeToProgramFolder();
        if (!CheckProgramLevelWithLink(level, TRUE, state.caller.window)) {
            state.result = setup.levelRefusedResult;
            return FALSE;
        }
        long answer = link->ExpSysLink();
        if (answer != 0) {
            // An answer of 1 from the system link counts as the user cancelling; any other nonzero
            // answer is an error.
            state.result = answer == 1 ? kResultCancelled : kResultError;
            return FALSE;
        }
        return body();
    } catch (...) {
        // Whatever broke inside the run (amount overflow, memory, files, books), the caller
        // gets its window back and a result.
        CFile::DiscardPendingFiles();
        ::MessageBoxA(nullptr, setup.failureMessage, setup.formName, MB_ICONEXCLAMATION);
        state.result = kResultError;
        return FALSE;
    }
}

void EndLinkProgram(const LinkRunState& state, bool enableAfterPost) {
    ClBkrConnect* link = ClBkrConnect::Inst();
    // The connection is logged out and released before the caller hears the result.
    link->LogOut();
    link->Terminate();
    link->Release();
    ReportToCaller(state.caller, state.result, enableAfterPost);
}

}  // namespace frame
