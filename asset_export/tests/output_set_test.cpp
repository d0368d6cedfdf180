// The asset export's three files as one set on disk: links planted under the companions' names
// never carry a write over the settings or the programs, a run ended by a signal in the middle
// of its commit leaves a whole set, and two runs into one folder at once never mix their sets.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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
                " kind_code, method, acquisition_date, service_date, acquisition_cost) VALUES"
                " (2, 90, 'LONGCODE9', 'Van', '1', 4, 6, 20240501, 20240501, 10000000)");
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
    };
    const Case cases[] = {{"settings", "program"}, {"program", nullptr}, {nullptr, "settings"}};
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

}  // namespace
