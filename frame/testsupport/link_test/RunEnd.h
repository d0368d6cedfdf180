// How a child run of a program ended: the transcript lines a run started by the test caller
// (window 12345, message 1025) ends with, and the check of a run that stopped for a reason.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_test/AppSupport.h"

namespace link_test {

// The caller's window brought to the front and enabled, `result` posted with `functionId`, the
// window enabled once more.
inline std::vector<std::string> CallerEndLines(int result, int functionId = 7) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=" + std::to_string(functionId) +
                " lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

// The reason lines `program` wrote on standard error, each after the program's name.
inline std::vector<std::string> ReasonLines(const ChildOutcome& run, const std::string& program) {
    std::vector<std::string> reasons;
    const std::string prefix = program + ": ";
    for (std::string line; const char c : run.stderrText) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind(prefix, 0) == 0) reasons.push_back(line.substr(prefix.size()));
        line.clear();
    }
    return reasons;
}

// The transcript as the program's own boxes have it: where books broke a rule, the lines that
// name the rule under a box's message and the viewer started on the list of the broken rows are
// left out (the tests of the rules read them whole).
inline std::vector<std::string> WithoutRuleDetail(const std::vector<std::string>& transcript) {
    const std::string rule(
        reinterpret_cast<const char*>(u8"\\n\\n帳簿に、会計データの規則に反する行があります"));
    const std::string list = "/output/broken_rows.txt\"]";
    std::vector<std::string> lines;
    for (const std::string& line : transcript) {
        if (line.rfind("process argv=", 0) == 0 && line.ends_with(list)) continue;
        const std::size_t at = line.find(rule);
        const std::size_t end = line.rfind("\" answer=");
        if (at == std::string::npos || end == std::string::npos || end < at) {
            lines.push_back(line);
            continue;
        }
        lines.push_back(line.substr(0, at) + line.substr(end));
    }
    return lines;
}

// The run ended with `status` after `transcript`, and said `reason` on standard error.
inline void ExpectRunStopped(const ChildOutcome& run, int status,
                             const std::vector<std::string>& transcript, const char* reason) {
    EXPECT_EQ(run.status, status) << run.stderrText;
    EXPECT_EQ(WithoutRuleDetail(run.transcript), transcript);
    EXPECT_NE(run.stderrText.find(reason), std::string::npos) << run.stderrText;
}

}  // namespace link_test
