#include "frame/run/LinkRun.h"
#include "frame/settings/SettingsLine.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/BookRules.h"
#include "books/SetAccess.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace frame {
namespace {
constexpr int kAppType = 3;
}  // namespace

BOOL CheckProgramLevelWithLink(const frame::ProgramLevelRule& level, BOOL show, HWND caller,
                               std::string* why) {
    ClBkrConnect* link = ClBkrConnect::Inst();
    return frame::CheckProgramLevel(
        level, show, caller,
        [link](HWND owner, const char* text, const char* caption, UINT type) {
            link->DispMsg(owner, text, caption, type);
        },
        why);
}

BOOL ReadSelectedDataSet(StDATAINFO* data, ClSetData*& sets, bool* walkFailed) {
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
    if (!found && answer != BKR_NO_RECORD && walkFailed) *walkFailed = true;
    sets->ReleaseDatCursor(cursor);
    return found ? TRUE : FALSE;
}

void ChangeToProgramFolder() {
    std::vector<char> path(MAX_PATH + 1);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return;
        if (n < path.size() - 1) break;
        path.resize(path.size() * 2);
    }
    std::string exe(path.data());
    std::size_t slash = cp932::ReverseFind(exe, '\\');
    if (slash == cp932::npos) return;
    _chdir(exe.substr(0, slash + 1).c_str());
}

std::string FailureText(const Fault& fault, const LinkRunState& run) {
    std::string text = run.failureMessage;
    // Books that break a rule are the failure's cause, whatever failed after it: the box names
    // the rule, as the reason line does, and no other cause.
    const std::string broken = books::BrokenRuleForBox();
    if (!broken.empty()) return text + broken;
    if (!fault.detail.empty()) text += "\n\n" + fault.detail;
    return text;
}

int AnswerFault(const Fault& fault, LinkRunState& state, CWnd* boxOwner) {
    // Nothing of an interrupted write may stand as a finished file.
    CFile::DiscardPendingFiles();
    Explain(fault.reason);
    if (!fault.told) {
        const std::string text = FailureText(fault, state);
        ShowFailureBox(boxOwner ? boxOwner->GetSafeHwnd() : nullptr, text, state.formName);
    }
    state.result = kResultError;
    return kResultError;
}

namespace {

// What the books' answer to the system link says, for the reason line.
std::string SystemLinkFailure(long answer) {
    const char* why = answer == BKR_ERR_IO          ? "the books cannot be read"
                      : answer == BKR_ERR_ARGUMENT  ? "the product's link setting is no number"
                      : answer == BKR_ERR_NO_OBJECT ? "the books are not connected"
                                                    : "the product refused the link";
    return "the system link failed: the books answered " + std::to_string(answer) + " (" + why +
           ")";
}

void RunBody(const LinkRunSetup& setup, const char* commandLine,
             const frame::ProgramLevelRule& level, LinkRunState& state,
             const std::function<int()>& body) {
    ClBkrConnect* link = ClBkrConnect::Inst();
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
        std::string refusal;
        if (!CheckProgramLevelWithLink(level, TRUE, state.caller.window, &refusal)) {
            state.result = setup.levelRefusedResult;
            Explain(refusal);
            return;
        }
        long answer = link->ExpSysLink();
        if (answer != 0) {
            state.result = answer == 1 ? kResultCancelled : kResultError;
            if (state.result == kResultError) Explain(SystemLinkFailure(answer));
            return;
        }
        state.result = body();
        return;
    } catch (...) {
        // Whatever broke inside the run, the caller gets its window back and a result.
        AnswerFault(CaughtFault(), state);
    }
}

}  // namespace

int RunLinkProgram(const LinkRunSetup& setup, const char* commandLine,
                   const frame::ProgramLevelRule& level, LinkRunState& state,
                   const std::function<int()>& body) {
    // A write past the file-size limit fails like a full disk instead of killing the run, and
    // the signals that end a run take its uncommitted temporary files with them.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of standard error that went away costs the run its reason lines, never the run.
    std::signal(SIGPIPE, SIG_IGN);
    CFile::DiscardPendingFilesOnSignals();
    state.formName = setup.formName;
    state.failureMessage = setup.failureMessage;
    ClBkrConnect* link = ClBkrConnect::Inst();
    link->SetCaption(setup.formName);
    link->SetAppType(static_cast<ClSysEnvMgr::_AppType>(kAppType));
    link->SetUseDataType(setup.useDataType);
    if (link->Initiate() != 0) {
        // The connection said why on standard error; there is no caller to tell yet.
        state.result = kResultError;
        return state.result;
    }
    const int explainedBefore = ExplainedCount();
    RunBody(setup, commandLine, level, state, body);
    // A failure no step explained still leaves its line, so no run ends with 2 in silence.
    if (state.result == kResultError && ExplainedCount() == explainedBefore) {
        Explain("the run failed");
    }
    return state.result;
}

void EndLinkProgram(const LinkRunState& state, bool enableAfterPost) {
    ClBkrConnect* link = ClBkrConnect::Inst();
    link->LogOut();
    link->Terminate();
    link->Release();
    ReportToCaller(state.caller, state.result, enableAfterPost);
}

}  // namespace frame
