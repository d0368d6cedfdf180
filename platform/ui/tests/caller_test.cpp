// A program started by a caller: the command line as the program sees it, the calls on the
// caller's window in the transcript, and the exit status equal to the result code.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SampleDialogs.h"

using sample::U8;

// Run copies this environment into the child, minus the entries it sets itself.
extern char** environ;

namespace {

// The status stays -1 when the spawn fails or the child does not exit normally; the transcript and
// the standard error text are read back whether or not it ran.
struct Outcome {
    int status = -1;
    std::vector<std::string> transcript;
    std::string stderrText;
};

class CallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ui_caller_XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the pattern, so each test gets a fresh folder of its own,
        // which TearDown removes with everything in it.
        m_dir = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the probe with `args`, the script (none when empty) and extra environment entries.
    Outcome Run(const std::vector<std::string>& args, const std::string& script,
                std::vector<std::string> env = {}) {
        std::string scriptPath = m_dir + "/script.txt";
        std::string transcriptPath = m_dir + "/transcript.txt";
        std::string errPath = m_dir + "/stderr.txt";
        // Removing the old transcript makes a run that writes none read back as an empty
        // transcript, not the previous run's.
        std::filesystem::remove(transcriptPath);
        std::ofstream(scriptPath) << script;
        // With an empty script no script host is named, so the case's own entries (or none) decide
        // how the probe shows its windows.
        if (!script.empty()) env.push_back("LINK_UI=script:" + scriptPath);
        env.push_back("LINK_TRANSCRIPT=" + transcriptPath);
        // Inherited entries that pick the host, the display or the transcript are dropped, so the
        // test's own session cannot reach the child and each key is given only by the entries Run
        // adds.
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("LINK_UI=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
                entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                entry.rfind("LINK_TRANSCRIPT=", 0) == 0) {
                continue;
            }
            env.push_back(entry);
        }
        std::vector<std::string> argv{m_program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        // The pointers into the strings stay valid because neither vector changes again before the
        // spawn.
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's descriptor 2 goes to a file truncated on each run, so stderrText holds only
        // this run's messages.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        Outcome outcome;
        // posix_spawn does not search PATH, so argv[0] must be a usable path to the program.
        if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) == 0) {
            int wstatus = 0;
            waitpid(pid, &wstatus, 0);
            // A normal exit gives its 0..255 code; a signal leaves -1.
            outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        std::ifstream in(transcriptPath);
        for (std::string line; std::getline(in, line);) outcome.transcript.push_back(line);
        std::ostringstream err;
        err << std::ifstream(errPath).rdbuf();
        outcome.stderrText = err.str();
        return outcome;
    }

    std::string m_dir;
    // Tests may point this at another copy of the probe before calling Run.
    std::string m_program = UI_CALLER_PROBE;
};

TEST_F(CallerTest, CallerWindowIsDisabledThenForegroundedEnabledAndPostedTheResult) {
    struct Case {
        const char* answer;
        int result;
    };
    // The probe maps yes to 0 and no to 1, as both its exit status and the posted lparam. Only the
    // first three commas split the line, so the rest keeps its own comma; wparam=-1 shows the
    // short function id -1 posted sign-extended.
    for (const Case& c : {Case{"yes", 0}, Case{"no", 1}}) {
        Outcome run = Run({U8(u8"123,1024,-1,Z:\\出力 先\\a,b.xml")},
                          std::string("answer ok\nanswer ") + c.answer + "\n");
        EXPECT_EQ(run.status, c.result);
        std::vector<std::string> expected{
            U8(u8"msgbox caption=\"コマンド行\" icon=none buttons=ok text=\"123,1024,-1,Z:\\\\出力 "
               u8"先\\\\a,b.xml\" answer=ok"),
            "caller disable hwnd=123",
            U8(u8"msgbox caption=\"プローブ\" icon=question buttons=yesno "
               u8"text=\"出力を続けますか？\" answer=") +
                c.answer,
            "caller foreground hwnd=123",
            "caller enable hwnd=123",
            "caller post hwnd=123 msg=1024 wparam=-1 lparam=" + std::to_string(c.result),
        };
        EXPECT_EQ(run.transcript, expected);
    }
}

TEST_F(CallerTest, ArgumentsAreJoinedWithSingleBlanks) {
    // The two arguments reach the probe as one command line joined by a single blank.
    Outcome run = Run({"5,1025,7,Z:\\out", "dir\\x.xml"}, "answer ok\nanswer yes\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_NE(run.transcript[0].find("text=\"5,1025,7,Z:\\\\out dir\\\\x.xml\""),
              std::string::npos);
    EXPECT_EQ(run.transcript.back(), "caller post hwnd=5 msg=1025 wparam=7 lparam=0");
}

TEST_F(CallerTest, StandAloneRunPostsNothing) {
    // With no arguments there are no three commas, so the probe never takes a caller and posts
    // nothing; "no" still gives status 1.
    Outcome run = Run({}, "answer ok\nanswer no\n");
    EXPECT_EQ(run.status, 1);
    for (const auto& line : run.transcript)
        EXPECT_EQ(line.rfind("caller", 0), std::string::npos) << line;
}

TEST_F(CallerTest, ScriptedViewerIsRecordedAndNotLaunched) {
    // The rest "viewer" makes the probe open a list; the viewer path does not exist, so the
    // recorded process line shows it was not launched, with the Z:\tmp path mapped to /tmp.
    Outcome run =
        Run({"1,2,3,viewer"}, "answer ok\nanswer yes\n", {"LINK_TEXT_VIEWER=/nonexistent/viewer"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(std::find(run.transcript.begin(), run.transcript.end(),
                        U8(u8"process argv=[\"/nonexistent/viewer\" \"/tmp/一覧.txt\"]")),
              run.transcript.end());
}

TEST_F(CallerTest, WithoutAHostTheRunEndsWithTwo) {
    struct Case {
        std::vector<std::string> env;
        const char* message;
    };
    const Case cases[] = {
        {{}, "no display and no script"},
        {{"LINK_UI=gui"}, "needs a display"},
        // A display that no server answers: the GUI host cannot start.
        {{"DISPLAY=:4095"}, "cannot open the display"},
    };
    for (const auto& c : cases) {
        // The empty script names no script host, and the inherited DISPLAY is dropped, so the
        // first case has neither host.
        Outcome run = Run({"1,2,3,"}, "", c.env);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        EXPECT_TRUE(run.transcript.empty());
    }
}

// A program copied into a folder of its own, without the GUI host module beside it: a scripted
// run does not need the module; a run that needs windows says why it cannot show them.
TEST_F(CallerTest, WithoutTheGuiModuleBesideItOnlyTheScriptHostRuns) {
    std::filesystem::path folder = std::filesystem::path(m_dir) / "alone";
    std::filesystem::create_directory(folder);
    m_program = (folder / "ui_caller_probe").string();
    std::filesystem::copy_file(UI_CALLER_PROBE, m_program);
    // This test needs the module to be absent beside the copy.
    ASSERT_FALSE(std::filesystem::exists(folder / "link_ui_gui.so"));

    Outcome scripted = Run({"1,2,3,"}, "answer ok\nanswer yes\n");
    EXPECT_EQ(scripted.status, 0) << scripted.stderrText;
    EXPECT_EQ(scripted.transcript.back(), "caller post hwnd=1 msg=2 wparam=3 lparam=0");

    struct Case {
        std::vector<std::string> env;
        const char* module;  // what stands beside the program as the module; none when null
        const char* message;
    };
    const Case cases[] = {
        {{"LINK_UI=gui"}, nullptr, "cannot open shared object file"},
        {{"DISPLAY=:4095"}, nullptr, "cannot open shared object file"},
        {{"LINK_UI=gui"}, "not a module\n", "link_ui_gui.so"},
    };
    for (const auto& c : cases) {
        // Each case starts without the module file; the last one puts a plain text file in its
        // place, so the message names that file.
        std::filesystem::remove(folder / "link_ui_gui.so");
        if (c.module) std::ofstream(folder / "link_ui_gui.so") << c.module;
        Outcome run = Run({"1,2,3,"}, "", c.env);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.stderrText.find("the GUI host cannot be loaded from " + folder.string()),
                  std::string::npos)
            << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        EXPECT_TRUE(run.transcript.empty());
    }
}

TEST_F(CallerTest, UnansweredQuestionEndsWithTwoAndLeavesTheCallerDisabled) {
    // The script holds only a comment: the command-line box offers OK only and needs no answer,
    // but the question box does, so the run ends with 2 before ExitInstance could enable hwnd 9.
    Outcome run = Run({"9,1024,3,"}, "# no answer\n");
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.back(),
              "script-error line=end reason=\"no answer for the message box\"");
}

}  // namespace
