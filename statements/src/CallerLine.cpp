/*
 * Reads the caller's command line, which holds a window id, a message, a function id and an output
 * path separated by commas. It also posts the run's result back to that window. A line counts as
 * started only when all three commas are found, and ReportToCaller does nothing for a line that
 * did not start.
 */
#include "statements/CallerLine.h"

#include <cstdlib>

#include "win/mbcs.h"
#include "win/winsys.h"

namespace statements {

// For "1234,1025,3,C:\out.xml" this gives window id 1234, message 1025, function 3 and path
// "C:\out.xml". Each number is read by atol/atoi from the start of its field. The window is set as
// soon as one comma exists, but each missing comma leaves the later fields at their defaults and
// started false.
CallerLine ParseCallerLine(const std::string& commandLine, short defaultFunctionId) {
    CallerLine line;
    line.functionId = defaultFunctionId;
    std::size_t first = cp932::Find(commandLine, ',');
    if (first == cp932::npos) return line;
    line.window = HwndFromId(static_cast<std::uint32_t>(std::atol(commandLine.c_str())));
    std::size_t second = cp932::Find(commandLine, ',', first + 1);
    if (second == cp932::npos) return line;
    line.message = static_cast<UINT>(std::atol(commandLine.c_str() + first + 1));
    std::size_t third = cp932::Find(commandLine, ',', second + 1);
    if (third == cp932::npos) return line;
    line.functionId = static_cast<short>(std::atoi(commandLine.c_str() + second + 1));
    line.outputPath = commandLine.substr(third + 1);
    line.started = true;
    return line;
}

void ReportToCaller(const CallerLine& caller, int result, bool enableAfterPost) {
    if (!caller.started) return;
    ::SetForegroundWindow(caller.window);
    ::EnableWindow(caller.window, TRUE);
    ::PostMessageA(caller.window, caller.message,
                   static_cast<WPARAM>(static_cast<LONG>(caller.functionId)),
                   static_cast<LPARAM>(result));
    // With enableAfterPost the caller's window is enabled once more after the message has been
    // queued.
    if (enableAfterPost) ::EnableWindow(caller.window, TRUE);
}

}  // namespace statements
