// The programs that write one exchange file behind a progress dialog, each with a demo user
// whose books it can run on and the script that executes its conditions dialog on the caller's
// path.
#pragma once

namespace frame_test {

struct XmlProgram {
    const char* exe;
    const char* user;
    const char* script;
};

inline constexpr XmlProgram kXmlPrograms[] = {
    {"Quorvin24ToQf54", "demo-corp", "key F12\n"},
    {"Quorvin24ToQe53", "demo-corp", "key F12\n"},
    {"Quorvin24ToQp58", "demo-corp", "key F12\n"},
    {"Quorvin24ToQb52_G", "demo-blue", "key F12\n"},
    {"Quorvin24ToQa51", "demo-corp", "key F12\n"},
    {"Quorvin24ToQm55_G", "demo-corp", "key F12\n"},
    {"Quorvin24ToQm56_U", "demo-corp", "key F12\n"},
    {"Quorvin24ToQb52", "demo-blue", "key F12\n"},
};

}  // namespace frame_test
