// The corporate-tax program's output path turned against the books by links and swapped
// folders: an output folder that points above the home, a dangling link as the path, the
// folder swapped for a link between the check and the commit, and the hidden temporary files a
// killed run left behind (never a user's file of a like name).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_support.h"

namespace {

using namespace statements_test;
using Outcome = ChildOutcome;

const char* const kSettingsName = "Quorvin24ToQF54.env";
const char* const kOtherLine = "other/1/{0}:4/3/1/1/Z:\\a.xml\n";

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class RunPaths : public DemoHomeRun {
protected:
    void SetUp() override {
        DemoHomeRun::SetUp();
        std::ofstream(SettingsFile()) << kOtherLine;
    }
    Outcome CallerRun(const fs::path& target, const ChildOptions& options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQf54", s_home->home(), "demo-corp", m_work,
                          {"12345,1025,7," + cp932::ToUtf8(Drive(target))}, "key F12\nclose\n",
                          options);
    }
    fs::path SettingsFile() const { return s_home->settings() / kSettingsName; }
};

std::string Refused(const char8_t* text) {
    return Box("exclamation", "ok", Cp(text), "ok");
}

// The home is the one opened, whatever its output folder points to: a path through an output
// folder that links to the folder above the home still lands in the home's settings.
TEST_F(RunPaths, AnOutputFolderLinkedAboveTheHomeDoesNotOpenTheHome) {
    const fs::path output = s_home->output();
    fs::rename(output, m_work / "output.saved");
    fs::create_symlink(s_home->dir(), output);
    const fs::path through = output / s_home->home().filename() / "settings" / kSettingsName;
    Outcome run = CallerRun(through);
    fs::remove(output);
    fs::rename(m_work / "output.saved", output);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(Contains(run.transcript, Refused(u8"設定ファイルのフォルダには出力できません。"
                                                 u8"\n\n出力先を再入力してください。")));
    EXPECT_EQ(ReadFile(SettingsFile()), kOtherLine);
}

// What stands at the path must be a file to replace or nothing: a dangling link is followed to
// the file it would create (into the settings it is refused as the settings are, elsewhere for
// what it is), and a FIFO is refused for what it is.
TEST_F(RunPaths, ALinkWithNothingBehindItOrAFifoIsNoOutputFile) {
    fs::remove(SettingsFile());
    const fs::path path = m_work / "out.xml";
    const struct {
        fs::path linkTo;  // empty: a FIFO
        std::string refusal;
    } cases[] = {
        {SettingsFile(), Refused(u8"設定ファイルのフォルダには出力できません。\n\n出力先を再入力"
                                 u8"してください。")},
        {m_work / "nowhere" / "a.xml",
         Refused(u8"出力先はリンク先のないリンクです。\n\n出力先を再入力してください。")},
        {fs::path(),
         Refused(u8"出力先は通常のファイルではありません。\n\n出力先を再入力してください。")},
    };
    for (const auto& c : cases) {
        fs::remove(path);
        if (c.linkTo.empty()) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_symlink(c.linkTo, path);
        }
        Outcome run = CallerRun(path);
        EXPECT_NE(run.status, 0) << c.linkTo;
        EXPECT_TRUE(Contains(run.transcript, c.refusal)) << c.linkTo;
        if (!c.linkTo.empty()) {
            EXPECT_FALSE(fs::exists(c.linkTo)) << c.linkTo;
        }
    }
}

// The output folder replaced by a link to the settings while the run holds its first commit:
// the file is committed in the folder that was opened, never through the link.
TEST_F(RunPaths, AFolderSwappedBeforeTheCommitCannotRedirectTheFile) {
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t, int held) {
        if (held != 0) return;
        fs::rename(out, m_work / "out.opened");
        fs::create_symlink(s_home->settings(), out);
    });
    Outcome run = CallerRun(out / kSettingsName, options);
    EXPECT_EQ(ReadFile(SettingsFile()).rfind(kOtherLine, 0), 0u);
    EXPECT_EQ(ReadFile(SettingsFile()).find("<?xml"), std::string::npos);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadFile(m_work / "out.opened" / kSettingsName).rfind("<?xml", 0), 0u);
}

// Makes `path` a temporary file as a run names it, for its own inode; answers the new path.
fs::path NamedForItsInode(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return path;
    char name[32];
    std::snprintf(name, sizeof name, ".~link-%016llx", static_cast<unsigned long long>(st.st_ino));
    const fs::path named = path.parent_path() / name;
    fs::rename(path, named);
    return named;
}

// Hidden temporary files of a killed run are removed from the folders the run writes in; newer
// ones, one a run still holds, and a user's files of like names stay.
TEST_F(RunPaths, StaleTemporaryFilesOfAKilledRunAreRemoved) {
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    const std::vector<std::string> kept = {".~link-abcdefghij",  ".~link-0123456789abcdef",
                                           ".~link-ABCDEFGHIJ",  ".~link-abc",
                                           "x.~link-abcdefghij", ".~link-abcdefghijk"};
    std::vector<fs::path> stale;
    for (const fs::path& folder : {out, s_home->settings()}) {
        for (const char* name : {"stale-1", "stale-2"}) {
            std::ofstream(folder / name) << "old";
            stale.push_back(NamedForItsInode(folder / name));
        }
        for (const auto& name : kept) std::ofstream(folder / name) << "other";
    }
    // Made while the run goes on: another run's file.
    fs::path fresh;
    // Older than the run but still written by a run that holds its lock.
    std::ofstream(out / "live") << "live";
    const fs::path live = NamedForItsInode(out / "live");
    const int liveLock = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(liveLock, LOCK_EX), 0);
    usleep(20000);
    ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t, int held) {
        if (held != 0) return;
        std::ofstream(s_home->settings() / "fresh") << "fresh";
        fresh = NamedForItsInode(s_home->settings() / "fresh");
    });
    Outcome run = CallerRun(out / "a.xml", options);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    for (const fs::path& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const fs::path& folder : {out, s_home->settings()}) {
        for (const auto& name : kept) {
            EXPECT_EQ(ReadFile(folder / name), "other") << folder / name;
        }
    }
    EXPECT_TRUE(fs::exists(fresh)) << fresh;
    EXPECT_TRUE(fs::exists(live));
    close(liveLock);
}

}  // namespace
