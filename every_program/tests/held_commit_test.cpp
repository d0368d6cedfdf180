// Runs held just before their files are renamed into place (LINK_HOLD_COMMIT): what the user has
// seen of the progress by then, what a second run into the same folder sweeps meanwhile, and how
// the asset export's set comes back when a later rename of it is refused.
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

// The names of the hidden files in `folder` (runs' temporary files and backups), in order.
std::set<std::string> Hidden(const fs::path& folder) {
    std::set<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".~", 0) == 0) hidden.insert(name);
    }
    return hidden;
}

using every_program::Program;
const std::vector<Program> kPrograms = every_program::XmlPrograms();

const Program& ProgramNamed(const std::string& exe) {
    for (const Program& p : every_program::kPrograms) {
        if (p.exe == exe) return p;
    }
    throw std::runtime_error(exe + " is not in programs.tsv");
}

class HeldCommit : public DemoHomeRun {
protected:
    // A run of `p` as a caller starts it on `target`, its script, transcript and stderr in `work`.
    ChildOutcome RunOn(const Program& p, const fs::path& target, const fs::path& work,
                       const ChildOptions& options = {}) const {
        fs::create_directories(work);
        return RunProgram(BinDir() / p.exe, s_home->home(), p.user, work,
                          {"12345,1025,7," + cp932::ToUtf8(Drive(target))},
                          every_program::ExecuteScript(p, ""), options);
    }
    // Books on which the individual's asset set holds an error list (a code too long for the
    // target) and the corporation's does not, so that a set of the corporation's also removes a
    // file.
    fs::path HomeWithAnErrorList() const {
        return HomeWith(
            "INSERT INTO fixed_assets(data_no, asset_no, code, name, quantity, kind_code, method,"
            " useful_life, acquisition_date, service_date, acquisition_cost, months) VALUES"
            " (2, 90, 'LONGCODE9', 'Van', '1', 4, 6, 6, 20240501, 20240501, 10000000, 8)");
    }
    // A run of the asset export on the books of `home` into `out`, as `user` with a script
    // that answers the overwrite question when an earlier CSV is there.
    ChildOutcome ExportInto(const fs::path& home, const fs::path& out, const char* user,
                            const fs::path& work, ChildOptions options) const {
        fs::create_directories(work);
        options.env.push_back("LINK_TEXT_VIEWER=/bin/true");
        const std::string csv = cp932::ToUtf8(Drive(out / "assets.csv"));
        const std::string answer = fs::exists(out / "assets.csv") ? "answer yes\n" : "";
        return RunProgram(BinDir() / "Quorvin24ToQn57", home, user, work, {},
                          "set 1007 " + csv + "\nclick 1005\n" + answer, options);
    }
    // Options that call `atHold` once, at the first held commit whose temporary file lies in
    // `out`: the exchange file's, whatever the run commits before or after it elsewhere.
    static ChildOptions HoldingTheFileIn(const fs::path& out, const fs::path& hold,
                                         std::function<void(pid_t)> atHold) {
        auto done = std::make_shared<bool>(false);
        return HoldingCommits(hold, [out, atHold, done](pid_t pid, int) {
            if (*done || Hidden(out).empty()) return;
            *done = true;
            atHold(pid);
        });
    }
};

TEST_F(HeldCommit, TheProgressReachesItsEndOnlyOnceTheFileIsInPlace) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.exe);
        const fs::path work = m_work / p.exe;
        const fs::path out = work / "out";
        fs::create_directories(out);
        bool held = false;
        std::vector<std::string> shown;
        ChildOutcome run =
            RunOn(p, out / "file.xml", work, HoldingTheFileIn(out, work / "hold", [&](pid_t) {
                      held = true;
                      shown = ProgressCaptions(work / "transcript.txt");
                  }));
        ASSERT_TRUE(held) << "the run never held the commit of its file";
        EXPECT_FALSE(shown.empty()) << "no progress shown before the commit";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), PercentCaption(100)), 0)
            << "100 % shown before the file was in place";
        EXPECT_EQ(run.status, 0) << run.stderrText;
        ASSERT_FALSE(run.captions.empty());
        EXPECT_EQ(run.captions.back(), PercentCaption(100));
        EXPECT_EQ(XmlCheck(out / "file.xml"), "parsed");
    }
}

// The second run, started while the first holds its written file under the hidden name, sweeps
// the folder when it opens its own file there and commits it; the first run's file stays, is
// committed when let go, and neither run leaves a hidden file.
TEST_F(HeldCommit, ASecondRunSweepingTheFolderKeepsTheHeldTemporaryFile) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.exe);
        const fs::path work = m_work / p.exe;
        const fs::path out = work / "out";
        fs::create_directories(out);
        bool held = false;
        ChildOutcome second;
        std::set<std::string> pending, afterSweep;
        ChildOutcome first =
            RunOn(p, out / "file.xml", work, HoldingTheFileIn(out, work / "hold", [&](pid_t) {
                      held = true;
                      pending = Hidden(out);
                      second = RunOn(p, out / "file.xml", work / "second");
                      afterSweep = Hidden(out);
                  }));
        ASSERT_TRUE(held) << "the run never held the commit of its file";
        EXPECT_EQ(second.status, 0) << second.stderrText;
        EXPECT_EQ(afterSweep, pending) << "the sweep changed the held run's hidden file";
        EXPECT_EQ(first.status, 0) << first.stderrText;
        EXPECT_EQ(XmlCheck(out / "file.xml"), "parsed");
        EXPECT_EQ(Hidden(out), std::set<std::string>{});
    }
}

// The asset export's CSV about to replace the earlier one, every file of its set written under
// its hidden name and every earlier file kept under a backup name: a second run sweeps the
// folder (its own commit there waits for the set's and fails), then the rename of the kinds file
// is refused (its temporary file taken away). The earlier set is back byte for byte and the run
// ends with the failure.
TEST_F(HeldCommit, ARefusedLaterRenameAfterASweepBringsTheEarlierSetBack) {
    const fs::path home = HomeWithAnErrorList();
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    const char* const names[] = {"assets.csv", "syurui.SSC", "QuorvinQn57SysErr.txt"};
    auto exportAs = [&](const char* user, const fs::path& work, ChildOptions options) {
        return ExportInto(home, out, user, work, std::move(options));
    };
    ASSERT_EQ(exportAs("demo-blue", m_work / "earlier", {}).status, 3);
    std::map<std::string, std::string> earlier;
    for (const char* name : names) earlier[name] = ReadFile(out / name);
    ASSERT_FALSE(earlier["QuorvinQn57SysErr.txt"].empty());

    const Program& sweeper = ProgramNamed("Quorvin24ToQb52_G");
    ChildOutcome second;
    std::set<std::string> pending, afterSweep;
    bool refused = false;
    ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t, int held) {
        // The set is committed before anything else the run writes: the CSV, then the kinds file.
        if (held == 0) {
            pending = Hidden(out);
            second = RunOn(sweeper, out / "other.xml", m_work / "second");
            afterSweep = Hidden(out);
        } else if (held == 1) {
            for (const std::string& name : Hidden(out)) {
                if (!Holds(out / name, "HoujinKojinKubun=1")) continue;
                refused = fs::remove(out / name);
            }
        }
    });
    ChildOutcome run = exportAs("demo-corp", m_work / "held", options);

    EXPECT_EQ(second.status, 2) << second.stderrText;
    EXPECT_NE(second.stderrText.find("another run is writing into the folder"), std::string::npos)
        << second.stderrText;
    EXPECT_EQ(afterSweep, pending) << "the sweep changed the held set's hidden files";
    // Both new files under their hidden names, a backup of each earlier file and the record.
    EXPECT_EQ(pending.size(), 6u);
    ASSERT_TRUE(refused) << "the kinds file's temporary file was not found at its commit";
    EXPECT_EQ(run.status, 2) << run.stderrText;
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_NE(run.transcript.back().find(U8(u8"減価償却情報の出力に失敗しました。")),
              std::string::npos);
    EXPECT_NE(run.stderrText.find("the asset files cannot be stored"), std::string::npos)
        << run.stderrText;
    for (const char* name : names) {
        EXPECT_TRUE(ReadFile(out / name) == earlier[name]) << name << " is not the earlier file";
    }
    EXPECT_FALSE(fs::exists(out / "other.xml"));
    EXPECT_EQ(Hidden(out), std::set<std::string>{});
}

// An asset export stopped in the middle of its set's commit holds the folder: a corporate-tax
// run writing into it meanwhile waits, then fails and says another run is writing there, never
// putting its file where the export's set is landing; the export then ends with its set in place.
TEST_F(HeldCommit, AWriteIntoAFolderWhoseSetIsCommittingWaitsThenFailsCleanly) {
    const fs::path home = HomeWithAnErrorList();
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    ChildOutcome during;
    bool held = false;
    ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t, int commit) {
        if (held || commit != 0) return;
        held = true;
        during = RunOn(ProgramNamed("Quorvin24ToQf54"), out / "assets.csv", m_work / "during");
    });
    ChildOutcome run = ExportInto(home, out, "demo-corp", m_work / "export", options);
    ASSERT_TRUE(held) << "the export never held its commit";
    EXPECT_EQ(during.status, 2) << during.stderrText;
    EXPECT_NE(during.stderrText.find("another run is writing into the folder " +
                                     fs::canonical(out).string()),
              std::string::npos)
        << during.stderrText;
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadFile(out / "assets.csv").rfind("<?xml", 0), std::string::npos)
        << "the CSV is the corporate-tax file";
    EXPECT_TRUE(fs::exists(out / "syurui.SSC"));
    EXPECT_EQ(Hidden(out), std::set<std::string>{});
}

// An asset export killed between the renames of its set (its new CSV beside the earlier kinds
// file): the next run that writes into that folder puts the earlier set back whole, though it is
// a run of another program committing one file there, or an export that fails on a full disk
// before its own commit; it says so, and leaves no backup or record behind.
TEST_F(HeldCommit, ASetTornByAKillIsPutRightByTheNextRunWritingIntoTheFolder) {
    const fs::path home = HomeWithAnErrorList();
    const fs::path out = m_work / "out";
    const char* const names[] = {"assets.csv", "syurui.SSC", "QuorvinQn57SysErr.txt"};
    for (bool corporateTax : {true, false}) {
        SCOPED_TRACE(corporateTax ? "a corporate-tax run" : "an export on a full disk");
        fs::remove_all(out);
        fs::create_directories(out);
        ASSERT_EQ(ExportInto(home, out, "demo-blue", m_work / "earlier", {}).status, 3);
        std::map<std::string, std::string> earlier;
        for (const char* name : names) earlier[name] = ReadFile(out / name);
        bool killed = false;
        // The CSV's rename is held first, then the kinds file's.
        ChildOptions options = HoldingCommits(m_work / "hold", [&](pid_t pid, int held) {
            if (killed || held != 1) return;
            killed = true;
            kill(pid, SIGKILL);
        });
        options.timeoutSeconds = 60;
        ChildOutcome torn = ExportInto(home, out, "demo-corp", m_work / "killed", options);
        ASSERT_TRUE(killed);
        ASSERT_EQ(torn.signal, SIGKILL);
        ASSERT_NE(ReadFile(out / "assets.csv"), earlier["assets.csv"]) << "the CSV never landed";

        usleep(20000);
        ChildOutcome next;
        if (corporateTax) {
            next = RunOn(ProgramNamed("Quorvin24ToQf54"), out / "file.xml", m_work / "next");
            EXPECT_EQ(next.status, 0) << next.stderrText;
            EXPECT_EQ(XmlCheck(out / "file.xml"), "parsed");
            fs::remove(out / "file.xml");
        } else {
            ChildOptions full;
            full.fileSizeLimit = 2048;  // the CSV's title row alone is larger
            next = ExportInto(home, out, "demo-corp", m_work / "next", full);
            EXPECT_EQ(next.status, 2) << next.stderrText;
        }
        EXPECT_NE(next.stderrText.find("an interrupted commit of 3 files in " +
                                       fs::canonical(out).string() +
                                       " was undone: the earlier files are back"),
                  std::string::npos)
            << next.stderrText;
        for (const char* name : names) {
            EXPECT_TRUE(ReadFile(out / name) == earlier[name])
                << name << " is not the earlier file";
        }
        EXPECT_EQ(Hidden(out), std::set<std::string>{});
    }
}

}  // namespace
