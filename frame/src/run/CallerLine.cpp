/*
 * Parses a caller line of the form window,message,function,path and posts the run's result back to
 * that window. Commas are found with a cp932-aware search. The line counts as started only when
 * all three commas are present, so "123,1025,7,out.txt" is started while "123,1025" fills only the
 * window and message. ReportToCaller does nothing for a line that was not started.
 */
#include "frame/run/CallerLine.h"

#include <cstdint>
#include <cstdlib>

#include "win/mbcs.h"
#include "win/winsys.h"

namespace frame {
namespace {

// The leading decimal number of a field as the C runtime's atol reads it, saturated at the 32-bit
// limits instead of running into undefined behaviour.
long ReadLong(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<long>(value);
}

}  // namespace

CallerLine ParseCallerLine(const std::string& commandLine, short defaultFunctionId) {
    CallerLine line;
    line.functionId = defaultFunctionId;
    std::size_t first = cp932::Find(commandLine, ',');
    if (first == cp932::npos) return line;
    line.window = HwndFromId(static_cast<std::uint32_t>(ReadLong(commandLine.c_str())));
    std::size_t second = cp932::Find(commandLine, ',', first + 1);
    if (second == cp932::npos) return line;
    line.message = static_cast<UINT>(ReadLong(commandLine.c_str() + first + 1));
    std::size_t third = cp932::Find(commandLine, ',', second + 1);
    if (third == cp932::npos) return line;
    line.functionId = static_cast<short>(ReadLong(commandLine.c_str() + second + 1));
    // The path is everything after the third comma, so it may itself hold commas.
    line.outputPath = commandLine.substr(third + 1);
    line.started = true;
    return line;
}

void ReportToCaller(const CallerLine& caller, int result, bool enableAfterPost) {
    // The window is brought forward and enabled before the post. The function id is sign-extended
    // into wParam, and the result is passed as lParam.
    if (!caller.started) return;
    ::SetForegroundWindow(caller.window);
    ::EnableWindow(caller.window, TRUE);
    ::PostMessageA(caller.window, caller.message,
                   static_cast<WPARAM>(static_cast<LONG>(caller.functionId)),
                   static_cast<LPARAM>(result));
    // Enabling once more after the post is done only when the caller asks for it.
    if (enableAfterPost) ::EnableWindow(caller.window, TRUE);
}

}  // namespace frame
