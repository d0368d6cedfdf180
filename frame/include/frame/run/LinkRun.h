// The frame every link program's run shares: the link connection, the caller taken from the
// command line, the program-level and system-link checks, the selected data set, and the result
// reported back to the caller. Each controller supplies its own part of the run.
#pragma once

#include <functional>
#include <string>

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/run/CallerLine.h"
#include "frame/run/Fault.h"
#include "frame/run/ProgramLevel.h"

class ClSetData;

namespace frame {

// Result codes, also the exit status.
constexpr int kResultWritten = 0;
constexpr int kResultCancelled = 1;
constexpr int kResultError = 2;

struct LinkRunSetup {
    const char* formName;                   // the connection's caption and every message box's
    int useDataType;                        // which kind of data set the program works on
    short defaultFunctionId;                // kept when the caller gives none
    bool changeToProgramFolder;             // false keeps the directory the program was started in
    const char* failureMessage;             // shown when an exception ends the run
    int levelRefusedResult = kResultError;  // the result when the program level refuses the run
};

// The state of one run: the caller, its window, the result, and the caption and failure message
// of the program.
struct LinkRunState {
    CallerLine caller;
    CWnd* callerWnd = nullptr;
    int result = kResultWritten;
    // Taken from the setup when the run starts.
    const char* formName = "";
    const char* failureMessage = "";
};

// The failure box's text for `fault`: the program's failure message, and the fault's detail
// under it when it has one.
std::string FailureText(const Fault& fault, const LinkRunState& run);

// The one answer to a fault, at the run's end and under a progress dialog alike: the unfinished
// files discarded, the reason on standard error, the failure box over `boxOwner` (no owner when
// null) unless the user has seen the failure's box already, and the result 2, also answered.
int AnswerFault(const Fault& fault, LinkRunState& state, CWnd* boxOwner = nullptr);

// Opens the link connection; when it cannot start the result is 2 and nothing of the caller is
// touched (the connection says why on standard error). Then takes the caller from the command
// line (its window disabled and handed to the connection), makes the program's folder current
// when the program does, checks the program level and the system link, and runs `body`. A fault
// raised anywhere in the run, or any other exception, is answered here once: its reason on
// standard error, the failure message, result 2; a run that ends with 2 always leaves a reason.
// `body` answers the run's result, which is also left in `state`.
int RunLinkProgram(const LinkRunSetup& setup, const char* commandLine,
                   const frame::ProgramLevelRule& level, LinkRunState& state,
                   const std::function<int()>& body);
// Logs the connection out and, when a caller started the run, reports the result to it.
void EndLinkProgram(const LinkRunState& state, bool enableAfterPost = true);

// The program-level check with the link connection's DispMsg showing the refusal; `why`, when
// given, receives the reason of a refusal.
BOOL CheckProgramLevelWithLink(const frame::ProgramLevelRule& level, BOOL show, HWND caller,
                               std::string* why = nullptr);
// The current user's selected data set read from the data list (`sets` caches the set object).
// FALSE, with the record zeroed, when it is not found; `walkFailed` tells a failed walk apart.
// FindSelectedDataSet (SelectedDataSet.h) answers for the run under the program's policy.
BOOL ReadSelectedDataSet(StDATAINFO* data, ClSetData*& sets, bool* walkFailed = nullptr);
// Makes the folder of the program's executable the current directory.
void ChangeToProgramFolder();

}  // namespace frame
