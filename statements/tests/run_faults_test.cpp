// The corporate-tax program run as a careless or hostile caller or user would, and under faults:
// output paths that name the books, the programs or nothing absolute; a write past the
// file-size limit; an ending signal during the write; a FIFO for the settings file; an
// unreadable MerrowDef.ini; a broken SUPPORT.INF; a text amount in the books; a relative home.
#include <dirent.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "app_support.h"
#include "classlib/FolderLock.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/run/ProgramLevel.h"
#include "frame/settings/SettingsLine.h"

namespace {

using namespace statements_test;
using Outcome = ChildOutcome;

const std::string kFailed =
    Box("exclamation", "ok",
        Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok");
// The refusals that keep a path off the books, the settings and the programs say why.
std::string Refused(const char8_t* text) {
    return Box("exclamation", "ok", Cp(text), "ok");
}
const std::string kNoDrive =
    Refused(u8"出力先にドライブ名がありません。\n\nドライブ名から始まる出力先を指定してください。");
const std::string kBooksRefused =
    Refused(u8"会計データのファイルには出力できません。\n\n出力先を再入力してください。");
const std::string kHomeRefused =
    Refused(u8"会計データのフォルダには出力できません。\n\n出力先を再入力してください。");
const std::string kSettingsRefused =
    Refused(u8"設定ファイルのフォルダには出力できません。\n\n出力先を再入力してください。");
const std::string kProgramsRefused =
    Refused(u8"プログラムのフォルダには出力できません。\n\n出力先を再入力してください。");
const std::string kCharsRefused = Box("exclamation", "ok", frame::kPathCharsMessage, "ok");
const std::string kCallerPost = "caller post hwnd=12345 msg=1025 wparam=7 lparam=";

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether a box of the transcript is `box` with more text under it that holds `named`: the
// failure's box of books that break a rule names the value at fault.
bool BoxNaming(const std::vector<std::string>& lines, const std::string& box,
               const std::string& named) {
    const std::string head = box.substr(0, box.size() - std::string("\" answer=ok").size());
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(head, 0) == 0 && line.find(named, head.size()) != std::string::npos;
    });
}

class RunFaults : public DemoHomeRun {
protected:
    Outcome Run(const std::vector<std::string>& args, const std::string& script,
                const ChildOptions& options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQf54", s_home->home(), "demo-corp", m_work, args,
                          script, options);
    }
    // A caller's run with `path` (UTF-8) as its output path; the fixed path refused leaves the
    // cancel only.
    Outcome CallerRun(const std::string& path, const ChildOptions& options = {}) {
        return Run({"12345,1025,7," + path}, "key F12\nclose\n", options);
    }
    std::string BooksBytes() const { return ReadFile(s_home->home() / "books.db"); }
};

TEST_F(RunFaults, TheBooksAndTheSettingsAreNeverAnOutputPath) {
    const std::string books = BooksBytes();
    std::ofstream(s_home->settings() / "Quorvin24ToQF54.env") << "other/1/{0}:4/3/1/1/\n";
    const struct {
        fs::path target;
        const std::string& refusal;
    } cases[] = {
        {s_home->home() / "books.db", kBooksRefused},
        {s_home->settings() / "Quorvin24ToQF54.env", kSettingsRefused},
        {s_home->home() / "beside.xml", kHomeRefused},
    };
    for (const auto& [target, refusal] : cases) {
        Outcome run = CallerRun(cp932::ToUtf8(Drive(target)));
        EXPECT_NE(run.status, 0) << target;
        ASSERT_FALSE(run.transcript.empty()) << target;
        EXPECT_TRUE(Contains(run.transcript, refusal)) << target;
        EXPECT_FALSE(Contains(run.transcript, kCallerPost + "0")) << target;
    }
    EXPECT_EQ(BooksBytes(), books);
    EXPECT_EQ(ReadFile(s_home->settings() / "Quorvin24ToQF54.env"), "other/1/{0}:4/3/1/1/\n");
    EXPECT_FALSE(fs::exists(s_home->home() / "beside.xml"));
}

TEST_F(RunFaults, RelativePathsAndTheProgramsFolderAreRefused) {
    const fs::path exe = OwnProgramFolder(m_work / "programs", "Quorvin24ToQf54");
    const auto before = ReadFile(exe);
    const std::vector<std::string> delivered = NamesIn(m_work / "programs");
    fs::create_directories(m_work / "start");
    ChildOptions options;
    options.exe = exe;
    options.cwd = m_work / "start";
    const struct {
        std::string path;
        const std::string& refusal;
    } cases[] = {
        {"Quorvin24ToQf54", kNoDrive},
        {"MerrowDef.ini", kNoDrive},
        {"zz.xml", kNoDrive},
        {"Z:zz.xml", kNoDrive},
        {"\\zz.xml", kNoDrive},
        {cp932::ToUtf8(Drive(exe)), kProgramsRefused},
        {cp932::ToUtf8(Drive(m_work / "programs" / "zz.xml")), kProgramsRefused},
    };
    for (const auto& [path, refusal] : cases) {
        Outcome run = CallerRun(path, options);
        EXPECT_NE(run.status, 0) << path;
        EXPECT_TRUE(Contains(run.transcript, refusal)) << path;
    }
    EXPECT_EQ(ReadFile(exe), before);
    EXPECT_EQ(NamesIn(m_work / "programs"), delivered);
    EXPECT_TRUE(NamesIn(m_work / "start").empty());
}

TEST_F(RunFaults, ControlCharactersInTheOutputPathAreRefused) {
    Outcome run = Run({}, "set 1015 " + Path("a\tb.xml") + "\nkey F12\nclose\n");
    EXPECT_TRUE(Contains(run.transcript, kCharsRefused));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(NamesIn(m_work).size() == 3);  // the script, transcript and stderr only
}

TEST_F(RunFaults, AWritePastTheFileSizeLimitFailsLikeAFullDisk) {
    std::ofstream(m_work / "out.xml") << "earlier";
    ChildOptions options;
    options.fileSizeLimit = 64 * 1024;
    options.programHandlesFileSizeSignal = true;
    Outcome run = Run({"12345,1025,7," + Path("out.xml")}, "key F12\n", options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(Contains(run.transcript, kFailed));
    EXPECT_TRUE(Contains(run.transcript, kCallerPost + "2"));
    EXPECT_EQ(run.transcript.back(), "caller enable hwnd=12345");
    EXPECT_EQ(ReadFile(m_work / "out.xml"), "earlier");
    EXPECT_EQ(NamesIn(m_work),
              (std::vector<std::string>{"out.xml", "script.txt", "stderr.txt", "transcript.txt"}));
}

// Books whose ledger is most of the run: every demo journal line sixty times over.
void SixtyfoldJournal(const fs::path& home) {
    ExecSql(home,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO journal_lines SELECT data_no, txn_no + 1000000 * i, line_no, "
            "entry_date, month_pos, debit_code, debit_dept, debit_amount, debit_tax, "
            "debit_tax_class, debit_tax_rate, debit_business_type, credit_code, credit_dept, "
            "credit_amount, credit_tax, credit_tax_class, credit_tax_rate, "
            "credit_business_type, compound_code, description FROM journal_lines, n "
            "WHERE data_no = 1");
}

// Whether the child has ended, without reaping it: kill(pid, 0) still reaches a child that has
// ended and is not yet waited for.
bool Exited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

// Whether the process has a file open in `folder` (a pending write).
bool WritesInto(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = fs::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(folder.string() + "/", 0) == 0 &&
            target.find("transcript") == std::string::npos &&
            target.find("stderr") == std::string::npos &&
            target.find("script") == std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(RunFaults, AnEndingSignalDuringTheWriteLeavesNoTemporaryFile) {
    // The signal comes while the exchange file is written whole but not yet in place: its
    // commit held (LINK_HOLD_COMMIT) with the file open in the output folder. Commits of other
    // files (the settings) go on.
    const fs::path out = m_work / "out";
    const fs::path hold = m_work / "hold";
    for (int sig : kEndingSignals) {
        fs::remove_all(out);
        fs::remove(hold);
        fs::create_directories(out);
        std::ofstream(out / "big.xml") << "earlier";
        bool seen = false;
        ChildOptions options;
        options.env = {"LINK_HOLD_COMMIT=" + hold.string()};
        options.timeoutSeconds = 120;
        options.whileRunning = [&](pid_t pid) {
            while (!seen && !Exited(pid)) {
                if (fs::exists(hold)) {
                    if (WritesInto(pid, out)) {
                        seen = true;
                        kill(pid, sig);
                        break;
                    }
                    fs::remove(hold);
                }
                usleep(5000);
            }
        };
        std::string path = cp932::ToUtf8(Drive(out / "big.xml"));
        Outcome run =
            RunProgram(BinDir() / "Quorvin24ToQf54", s_home->home(), "demo-corp", m_work, {},
                       "check 1021 1\nset 1015 " + path + "\nkey F12\nanswer yes\n", options);
        ASSERT_TRUE(seen) << "the run never held the commit of its file";
        EXPECT_EQ(run.signal, sig);
        EXPECT_EQ(NamesIn(out), std::vector<std::string>{"big.xml"});
        EXPECT_EQ(ReadFile(out / "big.xml"), "earlier");
    }
}

TEST_F(RunFaults, AFifoInPlaceOfTheSettingsFileDoesNotHoldTheRun) {
    ASSERT_EQ(mkfifo((s_home->settings() / "Quorvin24ToQF54.env").c_str(), 0600), 0);
    ChildOptions options;
    options.timeoutSeconds = 60;
    Outcome run = Run({}, "set 1015 " + Path("out.xml") + "\nkey F12\n", options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    EXPECT_TRUE(fs::is_fifo(s_home->settings() / "Quorvin24ToQF54.env"));
    // The line that could not be saved is shown before the run ends as written.
    ASSERT_GE(run.transcript.size(), 2u);
    EXPECT_EQ(run.transcript[run.transcript.size() - 2],
              Box("exclamation", "ok",
                  std::string(frame::kSettingsNotSavedMessage) + "\n\n" +
                      Drive(s_home->settings() / "Quorvin24ToQF54.env"),
                  "ok"));
}

TEST_F(RunFaults, AMerrowDefIniThatCannotBeReadGivesTheProgramLevelMessage) {
    const fs::path exe = OwnProgramFolder(m_work / "programs", "Quorvin24ToQf54");
    fs::remove(m_work / "programs" / "MerrowDef.ini");
    fs::create_directories(m_work / "programs" / "MerrowDef.ini");
    ChildOptions options;
    options.exe = exe;
    options.timeoutSeconds = 60;
    Outcome run = Run({"12345,1025,7," + Path("out.xml")}, "key F12\n", options);
    EXPECT_EQ(run.status, 2);
    ASSERT_GE(run.transcript.size(), 2u);
    // The product's name stands in the text where the message names the package.
    EXPECT_EQ(run.transcript[1].rfind(U8(u8"msgbox caption=\"決算書\" icon=exclamation buttons=ok "
                                         u8"text=\"動作環境が不正です。"),
                                      0),
              0u)
        << run.transcript[1];
    EXPECT_FALSE(Contains(run.transcript, kFailed));
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

TEST_F(RunFaults, ABrokenSupportInfStillGivesAFileEveryParserReads) {
    const fs::path exe = OwnProgramFolder(m_work / "programs", "Quorvin24ToQf54");
    std::ofstream(m_work / "programs" / "SUPPORT.INF", std::ios::binary)
        << Cp(u8"[=製品名=]") << "Books\x82\r\n"
        << Cp(u8"[=製品ﾊﾞｰｼﾞｮﾝ=]") << "1.\xff\r\n";
    ChildOptions options;
    options.exe = exe;
    Outcome run = Run({}, "set 1015 " + Path("out.xml") + "\nkey F12\n", options);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    EXPECT_TRUE(cp932::IsWholeText(ReadFile(m_work / "out.xml")));
}

TEST_F(RunFaults, ATextAmountInTheBooksFailsTheRun) {
    TempHome spoiled;
    ASSERT_TRUE(spoiled.ok());
    ExecSql(spoiled.home(),
            "UPDATE journal_lines SET debit_amount = '1,000' WHERE rowid = (SELECT min(rowid) "
            "FROM journal_lines WHERE data_no = 1)");
    Outcome run = RunProgram(BinDir() / "Quorvin24ToQf54", spoiled.home(), "demo-corp", m_work,
                             {"12345,1025,7," + Path("out.xml")}, "key F12\n");
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(BoxNaming(run.transcript, kFailed, "debit_amount"));
    EXPECT_TRUE(Contains(run.transcript, kCallerPost + "2"));
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

TEST_F(RunFaults, ALedgerWalkFailingAfterTheFirstAccountsLeavesTheEarlierFile) {
    // The account totals read no department: only the ledger of the last account fails, when
    // the ledgers of the accounts before it are already in the file being written (a department
    // past 32 bits, which the ledger's record cannot carry, is an integer the books hold).
    TempHome spoiled;
    ASSERT_TRUE(spoiled.ok());
    ExecSql(spoiled.home(),
            "UPDATE journal_lines SET debit_dept = 4294967296 WHERE rowid = (SELECT max(rowid) "
            "FROM journal_lines WHERE data_no = 1 AND debit_code = (SELECT max(debit_code) "
            "FROM journal_lines WHERE data_no = 1))");
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    std::ofstream(out / "ledger.xml") << "earlier";
    const std::string path = cp932::ToUtf8(Drive(out / "ledger.xml"));
    for (const char* ledger : {"1", "0"}) {
        Outcome run = RunProgram(BinDir() / "Quorvin24ToQf54", spoiled.home(), "demo-corp", m_work,
                                 {"12345,1025,7," + path},
                                 std::string("check 1021 ") + ledger + "\nkey F12\n");
        if (ledger[0] == '1') {
            EXPECT_EQ(run.status, 2) << run.stderrText;
            EXPECT_TRUE(BoxNaming(run.transcript, kFailed, "debit_dept"));
            EXPECT_TRUE(Contains(run.transcript, kCallerPost + "2"));
            EXPECT_EQ(NamesIn(out), std::vector<std::string>{"ledger.xml"});
            EXPECT_EQ(ReadFile(out / "ledger.xml"), "earlier");
        } else {
            // Without the ledger the same books give their file.
            EXPECT_EQ(run.status, 0) << run.stderrText;
            EXPECT_NE(ReadFile(out / "ledger.xml"), "earlier");
        }
    }
}

TEST_F(RunFaults, BooksLockedWhileTheLedgerIsWrittenFailTheRun) {
    // Enough ledger lines that the write lasts while the test takes the books away.
    TempHome big;
    ASSERT_TRUE(big.ok());
    SixtyfoldJournal(big.home());
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    std::ofstream(out / "big.xml") << "earlier";
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open((big.home() / "books.db").c_str(), &lock), SQLITE_OK);
    sqlite3_busy_timeout(lock, 60000);
    bool locked = false;
    ChildOptions options;
    options.timeoutSeconds = 240;
    options.whileRunning = [&](pid_t pid) {
        while (!locked && !Exited(pid)) {
            if (WritesInto(pid, out)) {
                locked =
                    sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
                break;
            }
            usleep(200);
        }
    };
    std::string path = cp932::ToUtf8(Drive(out / "big.xml"));
    Outcome run = RunProgram(BinDir() / "Quorvin24ToQf54", big.home(), "demo-corp", m_work,
                             {"12345,1025,7," + path}, "check 1021 1\nkey F12\n", options);
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    ASSERT_TRUE(locked) << "the write ended before the test locked the books";
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(Contains(run.transcript, kFailed));
    EXPECT_EQ(NamesIn(out), std::vector<std::string>{"big.xml"});
    EXPECT_EQ(ReadFile(out / "big.xml"), "earlier");
}

// The percentage of each progress caption the transcript holds so far; a line still being
// written is left for the next look.
std::vector<int> PercentsSoFar(const fs::path& transcript) {
    std::ifstream in(transcript);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> percents;
    const std::string head = "progress caption=\"" + U8(u8"集計中 ");
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        if (text.compare(at, head.size(), head) == 0)
            percents.push_back(std::atoi(text.c_str() + at + head.size()));
    }
    return percents;
}

TEST_F(RunFaults, TheProgressFollowsTheLedgerToTheEndOfTheFile) {
    TempHome big;
    ASSERT_TRUE(big.ok());
    SixtyfoldJournal(big.home());
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    // What the user saw while the file was being written: how far the file had grown, and the
    // last caption shown by then.
    struct Look {
        std::uintmax_t written;
        int percent;
    };
    std::vector<Look> looks;
    ChildOptions options;
    options.timeoutSeconds = 240;
    options.whileRunning = [&](pid_t pid) {
        auto running = [pid] {
            siginfo_t info{};
            return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == 0;
        };
        for (; running(); usleep(2000)) {
            // The caption is read before the size: a caption read after it could already show
            // the end of a file whose size was taken a moment before.
            std::vector<int> percents = PercentsSoFar(m_work / "transcript.txt");
            // The file being written is open in the process, before it has a name of its own.
            std::optional<std::uintmax_t> written;
            std::error_code error;
            for (const auto& fd :
                 fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
                std::string target = fs::read_symlink(fd.path(), error).string();
                struct stat info {};
                if (!error && target.rfind(out.string() + "/", 0) == 0 &&
                    stat(fd.path().c_str(), &info) == 0) {
                    written = static_cast<std::uintmax_t>(info.st_size);
                }
            }
            if (written && !percents.empty()) looks.push_back({*written, percents.back()});
        }
    };
    std::string path = cp932::ToUtf8(Drive(out / "big.xml"));
    Outcome run = RunProgram(BinDir() / "Quorvin24ToQf54", big.home(), "demo-corp", m_work,
                             {"12345,1025,7," + path}, "check 1021 1\nkey F12\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::uintmax_t size = fs::file_size(out / "big.xml");

    // Every percent once, in order, 100 last.
    std::vector<int> percents = PercentsSoFar(m_work / "transcript.txt");
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    EXPECT_EQ(percents.back(), 100);

    // While the second half of the file (the ledger) was written the caption moved on, and it
    // never read 100 before the file was complete.
    std::set<int> duringLedger;
    std::size_t fullBeforeTheEnd = 0;
    for (const Look& look : looks) {
        if (look.written < size && look.percent >= 100) ++fullBeforeTheEnd;
        if (look.written > size / 2 && look.written < size) duringLedger.insert(look.percent);
    }
    EXPECT_EQ(fullBeforeTheEnd, 0u) << "looks at 100 % while the file was incomplete";
    EXPECT_GE(duringLedger.size(), 5u)
        << "captions seen while the ledger was written: " << ::testing::PrintToString(duringLedger);
}

TEST_F(RunFaults, ARelativeHomeKeepsTheSettingsBesideTheBooks) {
    const fs::path exe = OwnProgramFolder(m_work / "programs", "Quorvin24ToQf54");
    ChildOptions options;
    options.exe = exe;
    options.cwd = s_home->dir();
    options.env = {"QUORVIN_HOME=home"};
    Outcome run = Run({}, "set 1015 " + Path("out.xml") + "\nkey F12\n", options);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(s_home->settings() / "Quorvin24ToQF54.env"));
    EXPECT_FALSE(fs::exists(m_work / "programs" / "home"));
}

}  // namespace
