// Whatever leaves a run's steps, a raised fault or any other exception, the frame answers once:
// one reason line on standard error, the failure box, result 2, and no half-written file. The
// reason line is written in the console's character set.
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "classlib/CFile.h"
#include "frame/run/Fault.h"
#include "frame/run/LinkRun.h"
#include "frame/run/ProgressScope.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

class FaultAnswer : public DemoHomeRun {};

const frame::ProgramLevelRule kLevel{"FAULTTEST", "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::None, "test"};

TEST_F(FaultAnswer, EveryWayOutOfTheStepsIsOneReasonABoxAndTwo) {
    struct Case {
        const char* what;
        std::function<int()> body;
        const char* reason;
    };
    const Case cases[] = {
        {"a raised fault",
         [] {
             frame::Raise(frame::FaultKind::Books, "the test books");
             return 0;
         },
         "the test books"},
        {"an overflow",
         [] {
             frame::RaiseOverflow();
             return 0;
         },
         "a figure overflows the fixed-point amount"},
        {"a standard exception",
         [] {
             throw std::runtime_error("the test's runtime error");
             return 0;
         },
         "the test's runtime error"},
        {"anything else",
         [] {
             throw 42;
             return 0;
         },
         "a failure of an unknown kind"},
        {"a result 2 no step explained", [] { return frame::kResultError; }, "the run failed"},
    };
    setenv("QUORVIN_HOME", s_home->home().c_str(), 1);
    setenv("LINK_USER", "demo-corp", 1);
    // The level check reads the MerrowDef.ini delivered beside the programs.
    const fs::path before = fs::current_path();
    fs::current_path(BinDir());
    // The run's end and the progress scope answer alike, the scope with its box over the dialog.
    const frame::IndicatorLayout layout{131, 1018, 1019, 1000, true, false};
    frame::ClIndicator::RegisterResource(layout);
    for (const bool underProgress : {false, true})
        for (const Case& c : cases) {
            if (underProgress && std::string(c.what) == "a result 2 no step explained") continue;
            SCOPED_TRACE(std::string(c.what) + (underProgress ? " under the progress dialog" : ""));
            const fs::path err = m_work / "stderr.txt";
            const fs::path partial = m_work / "partial.xml";
            int result = -1;
            bool answeredInScope = false;
            const std::vector<std::string> transcript = PlayHere("", [&] {
                const int saved = dup(2);
                const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
                close(fd);
                frame::LinkRunState state;
                const frame::LinkRunSetup setup{"form", 1, 1, false, "failed"};
                const auto step = [&] {
                    // A file begun by the step is never left as if finished.
                    CFile file;
                    EXPECT_TRUE(
                        file.Open(Drive(partial).c_str(), CFile::modeCreate | CFile::modeWrite));
                    file.Write("<", 1);
                    return c.body();
                };
                result = frame::RunLinkProgram(setup, "", kLevel, state, [&] {
                    if (!underProgress) return step();
                    frame::ClIndicator indicator(layout);
                    frame::ProgressScope progress(indicator, state);
                    const int answer = progress.Run([&] {
                        const int stepAnswer = step();
                        ADD_FAILURE() << "the fault did not leave the scope's steps";
                        return stepAnswer;
                    });
                    // Answered by the scope, which closed its dialog after the box.
                    EXPECT_EQ(answer, frame::kResultError);
                    EXPECT_FALSE(indicator.IsWindowVisible());
                    answeredInScope = true;
                    return answer;
                });
                EXPECT_EQ(state.result, result);
                frame::EndLinkProgram(state);
                dup2(saved, 2);
                close(saved);
            });
            EXPECT_EQ(result, frame::kResultError);
            const std::vector<std::string> boxes =
                std::string(c.what) == "a result 2 no step explained"
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{
                          MsgBoxLine("form", "exclamation", "ok", "failed", "ok")};
            std::vector<std::string> shown = transcript;
            std::erase_if(shown, [](const std::string& line) {
                return line.rfind("progress caption=", 0) == 0;
            });
            EXPECT_EQ(shown, boxes);
            const std::vector<std::string> lines = ReadLines(err);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
            EXPECT_FALSE(fs::exists(partial));
            EXPECT_EQ(answeredInScope, underProgress);
        }
    fs::current_path(before);
    unsetenv("QUORVIN_HOME");
    unsetenv("LINK_USER");
}

TEST(ReasonText, IsWrittenInTheConsolesCharset) {
    const std::string reason = Cp(u8"決算書①: cannot be read");
    struct Case {
        const char* charset;
        std::string expected;
    } cases[] = {
        {"UTF-8", U8(u8"決算書①: cannot be read")},
        {"utf8", U8(u8"決算書①: cannot be read")},
        // A console that claims plain ASCII gets UTF-8 rather than bytes it cannot show at all.
        {"ANSI_X3.4-1968", U8(u8"決算書①: cannot be read")},
        {"", U8(u8"決算書①: cannot be read")},
        {"NO-SUCH-CHARSET", U8(u8"決算書①: cannot be read")},
        // The circled digit has no place in EUC-JP; the rest of the line survives it.
        {"EUC-JP", "\xb7\xe8\xbb\xbb\xbd\xf1?: cannot be read"},
        {"CP932", reason},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::TextInCharset(reason, c.charset), c.expected) << c.charset;
    }
}

TEST(ReasonText, FollowsTheLocaleOfTheEnvironment) {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(frame::ConsoleText(Cp(u8"科目内訳書")), U8(u8"科目内訳書"));
    ::unsetenv("LC_ALL");
}

}  // namespace
