// What the overview link's tests share: the demo books opened in-process for a suite, the
// program's message boxes as the transcript shows them, and child runs of the program.
#pragma once

#include <cstdlib>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "link_test/AppSupport.h"
#include "overview_statement/Records.h"

namespace overview_test {

using namespace link_test;

inline std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                       const char* answer) {
    return MsgBoxLine(U8(u8"事業概況書"), icon, buttons, cp932Text, answer);
}

// The demo books opened in this process as `user`, for a whole suite.
class InProcessBooks : public ConnectedHome {
protected:
    static void SetUpTestSuite() { OpenHome("demo-corp"); }
    static void TearDownTestSuite() { CloseHome(); }
};

// The folder of the delivered files (beside the programs).
inline fs::path DataDir() {
    return BinDir();
}

}  // namespace overview_test
