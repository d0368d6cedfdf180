// The caller's part of a link program's command line and the result reported back to it:
// "window,message,function id,output path", the path taking everything after the third comma.
#pragma once

#include <string>

#include "win/types.h"

namespace frame {

struct CallerLine {
    bool started = false;  // all three commas present: the run was started by a caller
    HWND window = nullptr;
    UINT message = 0;
    short functionId = 0;
    std::string outputPath;  // may hold commas; empty when none was given
};

// Splits the command line; each number is stored as soon as its comma is found, so a line with
// fewer than three commas gives a stand-alone run with what it had. `defaultFunctionId` is kept
// when the third field is missing.
CallerLine ParseCallerLine(const std::string& commandLine, short defaultFunctionId);

// The end of a run started by a caller: the caller's window to the front and enabled, the
// message posted with the function id (sign-extended) and the result code, enabled once more
// unless `enableAfterPost` is false.
void ReportToCaller(const CallerLine& caller, int result, bool enableAfterPost = true);

}  // namespace frame
