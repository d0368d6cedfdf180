// The transcript lines a run started by the test caller (window 12345, message 1025) ends with.
#pragma once

#include <string>
#include <vector>

namespace link_test {

// The caller's window brought to the front and enabled, `result` posted with `functionId`, the
// window enabled once more.
inline std::vector<std::string> CallerEndLines(int result, int functionId = 7) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=" + std::to_string(functionId) +
                " lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

}  // namespace link_test
