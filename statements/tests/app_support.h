// The statement tests' share of the common test support: their message boxes as the transcript
// shows them.
#pragma once

#include "link_test/AppSupport.h"

namespace statements_test {

using namespace link_test;

inline std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                       const char* answer) {
    return MsgBoxLine(U8(u8"決算書"), icon, buttons, cp932Text, answer);
}

}  // namespace statements_test
