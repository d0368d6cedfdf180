// The asset export's three files as one set on disk: links planted under the companions' names
// never carry a write over the settings or the programs, a run ended by a signal in the middle
// of its commit leaves a whole set, two runs into one folder at once never mix their sets, a
// folder swapped for a link during the commit leads nowhere, a run killed during its commit is
// put right by the next run, and a folder lock another process keeps ends the run with the failure.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "link_test/AppSupport.h"

using namespace link_test;
namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"assets.csv", "syurui.SSC", "QuorvinQn57SysErr.txt"};

class AssetOutputSet : public DemoHomeRun {
protected:
    void SetUp() override {
        DemoHomeRun::SetUp();
        // The individual's export reports one code warning, so its set holds an error list and
        // the corporation's set does not.
        ExecSql(s_home->home(),
                "INSERT OR IGNORE INTO fixed_assets(data_no, asset_no, code, name, quantity,"
                " kind_code, method, useful_life, acquisition_date, service_date,"
                " acquisition_cost, months) VALUES"
                " (2, 90, 'LONGCODE9', 'Van', '1', 4, 6, 6, 20240501, 20240501, 10000000, 8)");
        m_out = m_work / "out";
        fs::create_directories(m_out);
    }

    ChildOutcome Run(const std::string& user, const fs::path& work, ChildOptions options = {}) {
        options.env.push_back("LINK_TEXT_VIEWER=/bin/true");
        fs::create_directories(work);
        const std::string csv = cp932::ToUtf8(Drive(m_out / "assets.csv"));
        // The overwrite question comes only when an earlier CSV is there.
        const std::string answer = fs::exists(m_out / "assets.csv") ? "answer yes\n" : "";
        return RunProgram(BinDir() / "Quorvin24ToQn57", s_home->home(), user, work, {},
                          "set 1007 " + csv + "\nclick 1005\n" + answer, options);
    }

    static std::vector<std::string> Lines(const fs::path& file) {
        auto lines = ReadLines(file);
        for (std::string& line : lines) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
        }
        return lines;
    }

    // Whose set the folder holds: "corporation", "individual", or what does not fit together.
    std::string SetInFolder() const {
        auto csv = Lines(m_out / "assets.csv");
        auto kinds = Lines(m_out / "syurui.SSC");
        const bool errors = fs::exists(m_out / "QuorvinQn57SysErr.txt");
        const std::string form = csv.size() > 3 ? csv[3] : "";
        const bool kindsCorporation =
            std::find(kinds.begin(), kinds.end(), "HoujinKojinKubun=1") != kinds.end();
        const bool kindsIndividual =
            std::find(kinds.begin(), kinds.end(), "HoujinKojinKubun=2") != kinds.end();
        if (form == Cp(u8"法人個人区分=法人") && kindsCorporation && !errors) return "corporation";
        if (form == Cp(u8"法人個人区分=個人") && kindsIndividual && errors) return "individual";
        return "mixed: csv " + cp932::ToUtf8(form) + ", kinds " +
               (kindsCorporation  ? "1"
                : kindsIndividual ? "2"
                                  : "?") +
               (errors ? ", error list" : ", no error list");
    }

    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out)) {
            const std::string name = entry.path().filename().string();
            if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
                names.push_back(name);
            }
        }
        return names;
    }

    fs::path m_out;
};

TEST_F(AssetOutputSet, CompanionLinksNeverReplaceSettingsOrPrograms) {
    // The program runs from a folder of its own, which the checks protect.
    const fs::path bin = m_work / "bin";
    fs::create_directories(bin);
    fs::copy_file(BinDir() / "Quorvin24ToQn57", bin / "Quorvin24ToQn57");
    fs::copy_file(BinDir() / "MerrowDef.ini", bin / "MerrowDef.ini");
    const fs::path settings = s_home->settings() / "Quorvin24ToQF54.env";
    const fs::path program = bin / "Quorvin24ToQn57";
    struct Case {
        const char* kindsLink;  // where syurui.SSC points; NULL: no link
        const char* errorsLink;
        // The file the reason names: the first of the set opened.
        const char* refusedWhat;
        const char* refusedName;
    };
    const Case cases[] = {{"settings", "program", "the error list ", "QuorvinQn57SysErr.txt"},
                          {"program", nullptr, "the asset-kind file ", "syurui.SSC"},
                          {nullptr, "settings", "the error list ", "QuorvinQn57SysErr.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kindsLink ? c.kindsLink : "-") + "/" +
                     (c.errorsLink ? c.errorsLink : "-"));
        std::ofstream(settings, std::ios::binary) << "other/1/X:Z:\\a.xml\n";
        const std::string settingsBefore = ReadFile(settings);
        const std::string programBefore = ReadFile(program);
        auto plant = [&](const char* name, const char* to) {
            if (to == nullptr) return;
            fs::create_symlink(std::string(to) == "settings" ? settings : program, m_out / name);
        };
        plant("syurui.SSC", c.kindsLink);
        plant("QuorvinQn57SysErr.txt", c.errorsLink);

        ChildOptions options;
        options.exe = program;
        ChildOutcome run = Run("demo-corp", m_work / "run", options);
        EXPECT_EQ(run.status, 2) << run.stderrText;
        ASSERT_FALSE(run.transcript.empty());
        EXPECT_NE(run.transcript.back().find(U8(u8"減価償却情報の出力に失敗しました。")),
                  std::string::npos);
        EXPECT_NE(run.stderrText.find(c.refusedWhat + Drive(m_out / c.refusedName) +
                                      " cannot be created: it leads to the books, the settings "
                                      "or the programs"),
                  std::string::npos)
            << run.stderrText;
        EXPECT_EQ(ReadFile(settings), settingsBefore);
        EXPECT_EQ(ReadFile(program), programBefore);
        EXPECT_FALSE(fs::exists(m_out / "assets.csv"));
        for (const char* name : kNames) fs::remove(m_out / name);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// SIGTERM is sent the moment the new CSV lands; the run then ends by the signal with the
// earlier set or the new one whole, never one file of each.
TEST_F(AssetOutputSet, ASignalDuringTheCommitLeavesAWholeSet) {
    ASSERT_EQ(Run("demo-blue", m_work / "first").status, 3);
    ASSERT_EQ(SetInFolder(), "individual");
    int hits = 0;
    for (int round = 0; round < 12 && hits < 3; ++round) {
        const char* user = round % 2 == 0 ? "demo-corp" : "demo-blue";
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, m_out.c_str(), IN_MOVED_TO), 0);
        bool landed = false;
        ChildOptions options;
        options.timeoutSeconds = 120;
        options.whileRunning = [&](pid_t pid) {
            alignas(inotify_event) char buffer[4096];
            pollfd wait{watch, POLLIN, 0};
            while (!landed && poll(&wait, 1, 60000) > 0) {
                const ssize_t n = read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && std::string(event->name) == "assets.csv") landed = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (landed) kill(pid, SIGTERM);
        };
        ChildOutcome run = Run(user, m_work / "run", options);
        close(watch);
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string set = SetInFolder();
        EXPECT_TRUE(set == "corporation" || set == "individual") << set;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        if (landed && run.signal == SIGTERM) ++hits;
    }
    EXPECT_GT(hits, 0) << "no signal reached a run after its CSV landed";
}

TEST_F(AssetOutputSet, TwoRunsIntoOneFolderNeverMixTheirSets) {
    ASSERT_EQ(Run("demo-blue", m_work / "first").status, 3);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildOutcome corporation, individual;
        std::thread other([&] { individual = Run("demo-blue", m_work / "blue"); });
        corporation = Run("demo-corp", m_work / "corp");
        other.join();
        EXPECT_EQ(corporation.status, 0) << corporation.stderrText;
        EXPECT_EQ(individual.status, 3) << individual.stderrText;
        const std::string set = SetInFolder();
        EXPECT_TRUE(set == "corporation" || set == "individual") << set;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// Every name in a folder with the bytes of each file in it; a link shown as where it points.
std::map<std::string, std::string> FolderState(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            state[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            state[name] = ReadFile(entry.path());
        } else {
            state[name] = "folder";
        }
    }
    return state;
}

// The output folder swapped for a link to the home once the set's first file (named "books.db"
// here) has been held, and the kinds file's rename failing: the undo acts only in the folder
// that was opened, the books and every other file of the home stay, and the run fails with 2.
TEST_F(AssetOutputSet, AFolderSwappedForALinkDuringTheCommitLeavesTheHomeAlone) {
    const std::map<std::string, std::string> home = FolderState(s_home->home());
    const fs::path opened = m_work / "out.opened";
    bool swapped = false;
    ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t, int held) {
        // The set is committed before the settings line: the first hold is the CSV's.
        if (held != 0) return;
        swapped = true;
        fs::rename(m_out, opened);
        fs::create_directory_symlink(s_home->home(), m_out);
        fs::create_directories(opened / "syurui.SSC" / "in the way");
    });
    options.env.push_back("LINK_TEXT_VIEWER=/bin/true");
    const std::string csv = cp932::ToUtf8(Drive(m_out / "books.db"));
    fs::create_directories(m_work / "run");
    ChildOutcome run =
        RunProgram(BinDir() / "Quorvin24ToQn57", s_home->home(), "demo-corp", m_work / "run", {},
                   "set 1007 " + csv + "\nclick 1005\n", options);
    fs::remove(m_out);
    fs::rename(opened, m_out);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_NE(run.transcript.back().find(U8(u8"減価償却情報の出力に失敗しました。")),
              std::string::npos);
    std::map<std::string, std::string> now = FolderState(s_home->home());
    // The settings line the run saves after its export is the one change the home may show.
    now.erase("settings/Quorvin24ToQn57.env");
    EXPECT_TRUE(now == home) << "the home changed";
    EXPECT_FALSE(fs::exists(m_out / "books.db"));
    fs::remove_all(m_out / "syurui.SSC");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A run killed during the commit of its set, before its first rename (the earlier set whole,
// with its backups and the record) or between its renames (the new CSV beside the earlier kinds
// file): the next run that takes the folder's lock finds the record, puts the earlier set back
// whole before its own commit, says so, and leaves no backup or record behind.
TEST_F(AssetOutputSet, ARunKilledDuringItsCommitIsPutRightByTheNextRun) {
    const struct {
        int killAt;          // the held commit (from 0) at which the run is killed
        bool csvLanded;      // whether the new CSV stood in place at the kill
        const char* ending;  // how the next run's report says what it put right
    } cases[] = {
        {0, false, "was undone: the earlier files are back"},
        {1, true, "was undone: the earlier files are back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("killed at hold " + std::to_string(c.killAt));
        for (const char* name : kNames) fs::remove(m_out / name);
        ASSERT_EQ(Run("demo-blue", m_work / "first").status, 3);
        std::map<std::string, std::string> earlier;
        for (const char* name : kNames) earlier[name] = ReadFile(m_out / name);
        bool killed = false;
        ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t pid, int held) {
            if (killed || held != c.killAt) return;
            killed = true;
            kill(pid, SIGKILL);
        });
        options.timeoutSeconds = 60;
        ChildOutcome run = Run("demo-corp", m_work / "killed", options);
        ASSERT_TRUE(killed);
        EXPECT_EQ(run.signal, SIGKILL);
        EXPECT_EQ(ReadFile(m_out / "assets.csv") != earlier["assets.csv"], c.csvLanded);
        EXPECT_EQ(ReadFile(m_out / "syurui.SSC"), earlier["syurui.SSC"]);
        const std::vector<std::string> left = Leftovers();
        EXPECT_EQ(std::count_if(
                      left.begin(), left.end(),
                      [](const std::string& name) { return name.rfind(".~link-set-", 0) == 0; }),
                  1)
            << "the killed run left no record";

        // The next run, held before its own first rename, already finds the earlier set whole.
        usleep(20000);
        std::map<std::string, std::string> atNextCommit;
        ChildOptions next = HoldingCommits(m_work / "hold", [&](pid_t, int held) {
            if (held != 0) return;
            for (const char* name : kNames) atNextCommit[name] = ReadFile(m_out / name);
        });
        ChildOutcome after = Run("demo-corp", m_work / "next", next);
        EXPECT_EQ(after.status, 0) << after.stderrText;
        EXPECT_TRUE(atNextCommit == earlier) << "the earlier set was not back whole";
        EXPECT_NE(after.stderrText.find(c.ending), std::string::npos) << after.stderrText;
        EXPECT_NE(after.stderrText.find(fs::canonical(m_out).string()), std::string::npos)
            << after.stderrText;
        EXPECT_EQ(SetInFolder(), "corporation");
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// Another process keeping the output folder locked: the run waits for it a limited time, then
// ends with the failure message and 2, the earlier set as it was.
TEST_F(AssetOutputSet, AFolderLockKeptByAnotherProcessEndsTheRunWithTheFailure) {
    ASSERT_EQ(Run("demo-blue", m_work / "first").status, 3);
    const std::map<std::string, std::string> before = FolderState(m_out);
    const int lock = open(m_out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    ChildOptions options;
    options.timeoutSeconds = 60;
    ChildOutcome run = Run("demo-corp", m_work / "locked", options);
    close(lock);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_NE(run.transcript.back().find(U8(u8"減価償却情報の出力に失敗しました。")),
              std::string::npos);
    EXPECT_TRUE(FolderState(m_out) == before) << "the folder changed";
    // The reason names the folder and that another run holds it.
    EXPECT_NE(run.stderrText.find("the asset files cannot be stored in " + Drive(m_out) +
                                  "\\: another run is writing into the folder " +
                                  fs::canonical(m_out).string()),
              std::string::npos)
        << run.stderrText;
}

}  // namespace
