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
class InProcessBooks : public ::testing::Test {
protected:
    static void OpenBooks(const char* user) {
        s_home = new TempHome;
        setenv("QUORVIN_HOME", s_home->home().c_str(), 1);
        setenv("LINK_USER", user, 1);
        ClBkrConnect::Inst()->Initiate();
    }
    static void CloseBooks() {
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        delete s_home;
        s_home = nullptr;
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }
    static void SetUpTestSuite() { OpenBooks("demo-corp"); }
    static void TearDownTestSuite() { CloseBooks(); }
    void SetUp() override { ASSERT_TRUE(s_home && s_home->ok()); }

    static StDATAINFO Selected() {
        auto* sets = books::GetSet<ClSetData>();
        return sets ? *sets->GetSelectedInfo() : StDATAINFO{};
    }

    static inline TempHome* s_home = nullptr;
};

// The folder of the delivered files (beside the programs).
inline fs::path DataDir() {
    return BinDir();
}

}  // namespace overview_test
