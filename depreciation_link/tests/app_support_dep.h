// What the depreciation link's tests share beyond the statement tests' helpers (a demo home, the
// script host around an in-process dialog): its message boxes as the transcript shows them, and
// a child run of the program as a caller starts it.
#pragma once

#include "../../statements/tests/app_support.h"

namespace depreciation_test {

using namespace statements_test;

inline std::string DepBox(const char* icon, const char* buttons, const std::string& cp932Text,
                          const char* answer) {
    return U8(u8"msgbox caption=\"所得税(減価償却)\" icon=") + icon + " buttons=" + buttons +
           " text=" + ui::Transcript::Quote(cp932::ToUtf8(cp932Text)) + " answer=" + answer;
}

// Runs the program as the demo user with `args`, playing `script` (UTF-8); the files of the run
// go to `work`, which the run starts in unless `options` says otherwise.
inline ChildOutcome RunProgram(const fs::path& home, const fs::path& work,
                               const std::vector<std::string>& args, const std::string& script,
                               ChildOptions options = {}) {
    if (options.cwd.empty()) options.cwd = work;
    return statements_test::RunProgram(BinDir() / "Quorvin24ToQb52_G", home, "demo-blue", work,
                                       args, script, options);
}

}  // namespace depreciation_test
