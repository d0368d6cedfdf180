// What the depreciation link's tests share beyond the common test support (a demo home, the
// script host around an in-process dialog): its message boxes as the transcript shows them, and
// a child run of the program as a caller starts it.
#pragma once

#include "link_test/AppSupport.h"

namespace depreciation_test {

using namespace link_test;

inline std::string DepBox(const char* icon, const char* buttons, const std::string& cp932Text,
                          const char* answer) {
    return MsgBoxLine(U8(u8"所得税(減価償却)"), icon, buttons, cp932Text, answer);
}

// Runs the program as the demo user with `args`, playing `script` (UTF-8); the files of the run
// go to `work`, which the run starts in unless `options` says otherwise.
inline ChildOutcome RunProgram(const fs::path& home, const fs::path& work,
                               const std::vector<std::string>& args, const std::string& script,
                               ChildOptions options = {}) {
    if (options.cwd.empty()) options.cwd = work;
    return link_test::RunProgram(BinDir() / "Quorvin24ToQb52_G", home, "demo-blue", work, args,
                                 script, options);
}

}  // namespace depreciation_test
