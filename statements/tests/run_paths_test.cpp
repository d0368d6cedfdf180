// The corporate-tax program's output path turned against the books by links and swapped
// folders: an output folder that points above the home, a dangling link as the path, the
// folder swapped for a link between the check and the commit, and the hidden temporary files a
// killed run left behind (never a user's file of a like name), end to end from a killed run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "app_support.h"
#include "commit_record.h"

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

// A run killed while its file waits for its rename (a file unnamed until then, or one named from
// the start where the file system has no unnamed files) leaves its temporary file; the next run
// into that folder removes it, and a user's file of a like name stays.
TEST_F(RunPaths, WhatAKilledRunLeftIsRemovedByTheNextRun) {
    const fs::path out = m_work / "out";
    auto namesIn = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(out / ".~link-mine") << "mine";
        bool killed = false;
        ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t pid, int) {
            if (killed || namesIn(out).size() < 2) return;
            killed = true;
            kill(pid, SIGKILL);
        });
        if (!unnamed) options.env.push_back("LINK_NO_UNNAMED_FILES=1");
        Outcome run = CallerRun(out / "a.xml", options);
        ASSERT_TRUE(killed) << "the run never held a commit with its file in the folder";
        EXPECT_EQ(run.signal, SIGKILL);
        ASSERT_EQ(namesIn(out).size(), 2u);
        usleep(20000);
        Outcome next = CallerRun(out / "a.xml");
        EXPECT_EQ(next.status, 0) << next.stderrText;
        EXPECT_EQ(namesIn(out), (std::set<std::string>{".~link-mine", "a.xml"}));
        EXPECT_EQ(ReadFile(out / ".~link-mine"), "mine");
    }
}

// Every name in a folder and below with its bytes; a link shown as where it points.
std::map<std::string, std::string> FolderState(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        state[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                      : entry.is_regular_file() ? ReadFile(entry.path())
                                                : "folder";
    }
    return state;
}

// Records left by someone else where every run looks: in the settings folder (every run that
// saves its conditions locks it) one whose backup is "../books.db", and in a shared output folder
// one that names the home by its path to put a planted file over the books, and a sparse one of
// 1 GiB. The run writes its file and ends 0; the books and every other file of the home stay,
// and each record is named with its folder on standard error, set aside where it may be renamed.
TEST_F(RunPaths, RecordsPlantedInTheFoldersARunLocksTouchNothing) {
    const fs::path home = s_home->home();
    const fs::path books = home / "books.db";
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    auto n = [](unsigned long long v) { return std::to_string(v); };
    auto statOf = [](const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    };
    const struct stat db = statOf(books);
    const std::string inSettings = classlib_test::PlantRecord(s_home->settings(), [&](auto) {
        const struct stat dir = statOf(s_home->settings()), env = statOf(SettingsFile());
        return std::vector<std::string>{
            "1",           n(dir.st_dev), n(dir.st_ino), "",
            "1",           "0",           "1",           kSettingsName,
            "../books.db", n(db.st_dev),  n(db.st_ino),  ".~link-" + classlib_test::Hex(env.st_ino),
            n(env.st_dev), n(env.st_ino)};
    });
    const std::string namingTheHome = classlib_test::PlantRecord(out, [&](auto number) {
        const fs::path planted =
            home / (".~link-backup-" + classlib_test::Hex(number) + "-0-books.db");
        std::ofstream(planted) << "planted";
        const struct stat dir = statOf(out), top = statOf(home), p = statOf(planted);
        return std::vector<std::string>{"2",
                                        n(dir.st_dev),
                                        n(dir.st_ino),
                                        "",
                                        n(top.st_dev),
                                        n(top.st_ino),
                                        home.string(),
                                        "2",
                                        "1",
                                        "1",
                                        "books.db",
                                        planted.filename().string(),
                                        n(p.st_dev),
                                        n(p.st_ino),
                                        ".~link-" + classlib_test::Hex(db.st_ino),
                                        n(db.st_dev),
                                        n(db.st_ino),
                                        "0",
                                        "1",
                                        "x.xml",
                                        "",
                                        "0",
                                        "0",
                                        ".~link-" + classlib_test::Hex(1),
                                        n(dir.st_dev),
                                        "1"};
    });
    const std::string large = classlib_test::PlantRecord(out, {}, 1ull << 30);
    std::map<std::string, std::string> before = FolderState(home);

    Outcome run = CallerRun(out / "a.xml");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(out / "a.xml"), "parsed");
    std::map<std::string, std::string> after = FolderState(home);
    // The run's own settings line is the one change the home may show.
    before.erase("settings/" + std::string(kSettingsName));
    after.erase("settings/" + std::string(kSettingsName));
    EXPECT_TRUE(after == before) << "the home changed";
    const std::string settings = fs::canonical(s_home->settings()).string();
    const std::string output = fs::canonical(out).string();
    for (const auto& [record, folder, aside] :
         {std::tuple{inSettings, settings, false}, std::tuple{namingTheHome, output, true},
          std::tuple{large, output, true}}) {
        SCOPED_TRACE(record);
        EXPECT_NE(run.stderrText.find("the commit record " + record + " in " + folder +
                                      " is not one a commit of this folder writes"),
                  std::string::npos)
            << run.stderrText;
        const std::string asideName = ".~link-aside-" + record.substr(std::strlen(".~link-set-"));
        // The settings are no place for a rename of this program's: the record stays there.
        EXPECT_EQ(fs::exists(fs::path(folder) / asideName), aside);
        EXPECT_EQ(fs::exists(fs::path(folder) / record), !aside);
    }
    fs::remove(s_home->settings() / inSettings);
    for (const auto& entry : fs::directory_iterator(home)) {
        if (entry.path().filename().string().rfind(".~link-backup-", 0) == 0) {
            fs::remove(entry.path());
        }
    }
}

}  // namespace
