// A home whose output folder is a link to the home itself, to its settings or to the programs:
// the output folder opens nothing of what it points to. A caller's path through it is refused
// with the reason by every program, and a file opened through it in process is not written.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "books/BkrLink.h"
#include "classlib/CFile.h"
#include "frame/conditions/OutputPathChecks.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

enum class Layout { Home, Settings, Programs };

struct LayoutCase {
    const char* what;
    Layout layout;
    const char* refusal;
};

const LayoutCase kLayouts[] = {
    {"output linked to the home", Layout::Home, frame::kHomeTargetMessage},
    {"output linked to the settings", Layout::Settings, frame::kSettingsTargetMessage},
    {"output linked to the programs", Layout::Programs, frame::kProgramsTargetMessage},
};

class OddOutputFolder : public DemoHomeRun {
protected:
    // The home's output folder replaced by a link to `target` while `body` runs.
    void WithOutputLinkedTo(const fs::path& target, const std::function<void()>& body) {
        const fs::path output = s_home->output();
        fs::rename(output, m_work / "output.saved");
        fs::create_symlink(target, output);
        body();
        fs::remove(output);
        fs::rename(m_work / "output.saved", output);
    }
    fs::path Target(Layout layout, const fs::path& programs) const {
        switch (layout) {
            case Layout::Home:
                return s_home->home();
            case Layout::Settings:
                return s_home->settings();
            default:
                return programs;
        }
    }
};

bool Holds(const std::vector<std::string>& transcript, const char* cp932Text) {
    // The transcript quotes the text in UTF-8; its first line is enough to know the box.
    std::string first = cp932::ToUtf8(cp932Text);
    first = first.substr(0, first.find('\n'));
    return std::any_of(transcript.begin(), transcript.end(), [&](const std::string& line) {
        return line.rfind("msgbox ", 0) == 0 && line.find(first) != std::string::npos;
    });
}

TEST_F(OddOutputFolder, EveryProgramRefusesAPathThroughIt) {
    struct Program {
        const char* exe;
        const char* user;
        const char* script;
    };
    const Program programs[] = {
        {"Quorvin24ToQf54", "demo-corp", "key F12\nclose\n"},
        {"Quorvin24ToQa51", "demo-corp", "key F12\nclose\n"},
        {"Quorvin24ToQb52", "demo-blue", "key F12\nclose\n"},
    };
    const std::string books = ReadFile(s_home->home() / "books.db");
    for (const Program& p : programs) {
        const fs::path folder = m_work / (std::string(p.exe) + "-programs");
        ChildOptions options;
        options.exe = OwnProgramFolder(folder, p.exe);
        options.timeoutSeconds = 120;
        for (const LayoutCase& c : kLayouts) {
            const std::string what = std::string(p.exe) + ": " + c.what;
            const fs::path target = Target(c.layout, folder);
            WithOutputLinkedTo(target, [&] {
                const std::string path = cp932::ToUtf8(Drive(s_home->output() / "odd.xml"));
                ChildOutcome run = RunProgram(BinDir() / p.exe, s_home->home(), p.user, m_work,
                                              {"12345,1025,7," + path}, p.script, options);
                EXPECT_NE(run.status, 0) << what;
                EXPECT_TRUE(Holds(run.transcript, c.refusal)) << what << run.stderrText;
            });
            EXPECT_FALSE(fs::exists(target / "odd.xml")) << what;
        }
    }
    EXPECT_EQ(ReadFile(s_home->home() / "books.db"), books);
}

TEST_F(OddOutputFolder, AFileOpenedThroughItInProcessIsNotWritten) {
    // The refusal does not rest on the dialog: the connected books guard the write itself.
    const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
    setenv("QUORVIN_HOME", s_home->home().c_str(), 1);
    setenv("LINK_USER", "demo-corp", 1);
    for (const LayoutCase& c : kLayouts) {
        const fs::path target = Target(c.layout, programs);
        WithOutputLinkedTo(target, [&] {
            ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0) << c.what;
            CFile file;
            const std::string path = Drive(s_home->output() / "odd.xml");
            EXPECT_FALSE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) << c.what;
            ClBkrConnect::Inst()->Terminate();
        });
        EXPECT_FALSE(fs::exists(target / "odd.xml")) << c.what;
    }
    // The real folder in place of the link takes the file.
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    {
        CFile file;
        const std::string path = Drive(s_home->output() / "odd.xml");
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("x", 1);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(s_home->output() / "odd.xml"), "x");
    ClBkrConnect::Inst()->Terminate();
    ClBkrConnect::Inst()->Release();
    unsetenv("QUORVIN_HOME");
    unsetenv("LINK_USER");
}

}  // namespace
