// What every program's tests share: a books home made with the demo builder, the script host
// around an in-process dialog, child runs of the programs, the transcript line of a message box,
// and the check and UTF-8 reading of their exchange files.
#pragma once

#include <sqlite3.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "books/SetAccess.h"
#include "link_test/TempDir.h"
#include "ui/ScriptHost.h"
#include "ui/Session.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace link_test {

namespace fs = std::filesystem;

// A UTF-8 text in a test, whatever the execution character set of the literals.
inline std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}
// CP932 bytes of a UTF-8 text.
inline std::string Cp(const char8_t* text) {
    return cp932::FromUtf8(U8(text));
}

inline fs::path BinDir() {
    if (const char* bin = std::getenv("LINK_BIN_DIR")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An exchange file (CP932) as UTF-8 text.
inline std::string ReadUtf8(const fs::path& path) {
    return cp932::ToUtf8(ReadFile(path));
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The drive form (CP932) of a Linux path.
inline std::string Drive(const fs::path& path) {
    return win::ToDrivePath(path.string());
}

// A temporary folder holding a demo home (books.db, settings/, output/), removed at the end.
class TempHome {
public:
    TempHome() {
        m_dir = MakeTempDir("link_test_");
        m_home = m_dir / "home";
        std::string command =
            (BinDir() / "MakeDemoHome").string() + " " + m_home.string() + " >/dev/null";
        m_ok = std::system(command.c_str()) == 0;
    }
    ~TempHome() { fs::remove_all(m_dir); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    bool ok() const { return m_ok; }
    const fs::path& dir() const { return m_dir; }
    const fs::path& home() const { return m_home; }
    fs::path settings() const { return m_home / "settings"; }
    fs::path output() const { return m_home / "output"; }

private:
    fs::path m_dir;
    fs::path m_home;
    bool m_ok = false;
};

// Runs `sql` on the books of a home.
inline void ExecSql(const fs::path& home, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home / "books.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Runs `body` under the script host playing `script` (UTF-8), recording into `transcript`.
inline void Play(const std::string& script, const fs::path& transcript,
                 const std::function<void()>& body) {
    ui::Transcript record(transcript.string());
    ui::ScriptHost host(script, record);
    ui::Session session(host, record);
    body();
}

// Tests on one demo home shared by the suite, each in a work folder of its own.
class SuiteHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_home && s_home->ok());
        m_work = s_home->dir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
    }
    void TearDown() override { fs::remove_all(m_work); }

    // The path of a file of this test, in drive form as UTF-8 (for scripts and command lines).
    std::string Path(const std::string& name) const { return cp932::ToUtf8(Drive(m_work / name)); }

    // Runs `body` in this process under the script host playing `script`; answers the lines of
    // its transcript.
    std::vector<std::string> PlayHere(const std::string& script,
                                      const std::function<void()>& body) const {
        const fs::path transcript = m_work / "transcript.txt";
        fs::remove(transcript);
        Play(script, transcript, body);
        return ReadLines(transcript);
    }

    static inline TempHome* s_home = nullptr;
    fs::path m_work;
};

// Tests that run a program on the suite's demo home, with the settings folder emptied before
// every test.
class DemoHomeRun : public SuiteHome {
protected:
    static void SetUpTestSuite() { s_home = new TempHome; }
    static void TearDownTestSuite() {
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override {
        SuiteHome::SetUp();
        if (HasFatalFailure()) return;
        fs::remove_all(s_home->settings());
        fs::create_directories(s_home->settings());
    }

    // A copy of the demo home for this test, changed by `sql` (unchanged when it is empty).
    fs::path HomeWith(const std::string& sql) const {
        const fs::path copy = m_work / "home";
        fs::remove_all(copy);
        fs::copy(s_home->home(), copy, fs::copy_options::recursive);
        if (!sql.empty()) ExecSql(copy, sql);
        return copy;
    }
};

// Tests that work in this process on the suite's demo home, its books opened as one user for the
// whole suite (an in-process dialog, collector or writer).
class ConnectedHome : public SuiteHome {
protected:
    static void OpenHome(const char* user) {
        s_home = new TempHome;
        setenv("QUORVIN_HOME", s_home->home().c_str(), 1);
        setenv("LINK_USER", user, 1);
        ClBkrConnect::Inst()->Initiate();
    }
    static void CloseHome() {
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        delete s_home;
        s_home = nullptr;
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }
    void SetUp() override {
        SuiteHome::SetUp();
        ASSERT_TRUE(ClBkrConnect::Inst()->IsConnected());
    }

    // The data set the user works on.
    static StDATAINFO Selected() {
        auto* sets = books::GetSet<ClSetData>();
        return sets ? *sets->GetSelectedInfo() : StDATAINFO{};
    }
};

// The lines of `a` followed by those of `b`.
inline std::vector<std::string> Join(std::vector<std::string> a,
                                     const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whether a file holds the (CP932) text.
inline bool Holds(const fs::path& file, const std::string& cp932Text) {
    return ReadFile(file).find(cp932Text) != std::string::npos;
}

// The progress captions (UTF-8, quoted as the transcript writes them) in a transcript, in order.
inline std::vector<std::string> ProgressCaptions(const fs::path& transcript) {
    std::vector<std::string> captions;
    for (const std::string& line : ReadLines(transcript)) {
        if (line.rfind("progress caption=", 0) == 0) captions.push_back(line.substr(17));
    }
    return captions;
}

// The progress caption at `percent`, as the transcript writes it.
inline std::string PercentCaption(int percent) {
    return "\"" + U8(u8"集計中 ") + std::to_string(percent) + U8(u8"％") + "\"";
}

// The captions of every percent from `first` to `last`, each once and in order: the bar moving
// only forward, passing every percent on its way.
inline std::vector<std::string> PercentCaptions(int first, int last) {
    std::vector<std::string> captions;
    for (int p = first; p <= last; ++p) captions.push_back(PercentCaption(p));
    return captions;
}

// The captions of a whole run as the user saw them: every percent once, in order, up to 100.
inline ::testing::AssertionResult MovesForwardToTheEnd(const std::vector<std::string>& captions) {
    if (captions.empty()) return ::testing::AssertionFailure() << "no progress shown";
    std::vector<std::string> forward = PercentCaptions(0, 100);
    auto first = std::find(forward.begin(), forward.end(), captions.front());
    if (first == forward.end() ||
        !std::equal(captions.begin(), captions.end(), first, forward.end())) {
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        for (const std::string& caption : captions) failure << caption << " ";
        return failure;
    }
    return ::testing::AssertionSuccess();
}

// The transcript line of a message box captioned `captionUtf8`.
inline std::string MsgBoxLine(const std::string& captionUtf8, const char* icon, const char* buttons,
                              const std::string& cp932Text, const char* answer) {
    return "msgbox caption=\"" + captionUtf8 + "\" icon=" + icon + " buttons=" + buttons +
           " text=" + ui::Transcript::Quote(cp932::ToUtf8(cp932Text)) + " answer=" + answer;
}

// The transcript line of the box the connection shows, captioned `captionUtf8`, when the
// selected data set `dataNo` of `user` is not in the books.
inline std::string MissingSelectionBoxLine(const std::string& captionUtf8, long dataNo,
                                           const std::string& user) {
    return MsgBoxLine(captionUtf8, "exclamation", "ok",
                      "選択されている会計データ（データ番号 " + std::to_string(dataNo) +
                          "）が会計データ（books.db）にありません。\nユーザーの選択しているデータ"
                          "（users の selected_data_no）を、data_sets "
                          "にあるデータ番号にしてください。\n\nユーザー: " +
                          user,
                      "ok");
}

struct ChildOutcome {
    int status = -1;                      // the exit status; -1 when the program did not exit
    int signal = 0;                       // the signal that ended the program, if any
    std::vector<std::string> transcript;  // without the progress captions
    std::vector<std::string> captions;    // the progress captions, UTF-8
    std::string stderrText;
};

// Whether a run that stopped on books breaking a rule (its own line on standard error says
// "PROGRAM: the books break a rule of the product: TABLE of the row KEY breaks ...") told it in a
// box: every failure box it showed, and one at least, names the rule in the accountant's words
// with its table and row as the books name them, and that the list of every row was opened in the
// text viewer, which the run started on the list. A run that stopped on no rule passes.
inline ::testing::AssertionResult BoxesNameTheBrokenRule(const ChildOutcome& run,
                                                         const std::string& program) {
    const std::string own = program + ": the books break a rule of the product: ";
    const std::size_t at = run.stderrText.find(own);
    if (at == std::string::npos) return ::testing::AssertionSuccess();
    const std::size_t from = at + own.size();
    const std::string rule = run.stderrText.substr(from, run.stderrText.find('\n', from) - from);
    const std::string table = rule.substr(0, rule.find(' '));
    const std::size_t keyAt = rule.find(" of the row ");
    const std::size_t keyEnd = rule.find(" breaks a rule of the books");
    const std::string key = keyAt != std::string::npos && keyAt < keyEnd
                                ? rule.substr(keyAt + 12, keyEnd - keyAt - 12)
                                : std::string();
    const std::string said[] = {
        ui::Transcript::Quote(U8(u8"帳簿に、会計データの規則に反する行があります")),
        ui::Transcript::Quote(U8(u8"\n規則：")),
        ui::Transcript::Quote(U8(u8"\n直し方：")),
        ui::Transcript::Quote(U8(u8"表と列：") + table + U8(u8" の ")),
        key.empty() ? std::string() : ui::Transcript::Quote(U8(u8"（") + key + U8(u8"）")),
        ui::Transcript::Quote(U8(u8"規則に反する行の一覧を、テキストビューアで開きました：")),
    };
    std::size_t boxes = 0;
    for (const std::string& line : run.transcript) {
        if (!line.starts_with("msgbox ") || line.find(" icon=exclamation ") == std::string::npos) {
            continue;
        }
        ++boxes;
        for (const std::string& words : said) {
            if (words.empty()) continue;
            // Quoted on its own, a piece keeps its quotes: what stands between them is sought.
            const std::string inner = words.substr(1, words.size() - 2);
            if (line.find(inner) == std::string::npos) {
                return ::testing::AssertionFailure() << "a box lacks " << inner << ": " << line;
            }
        }
    }
    if (boxes == 0) return ::testing::AssertionFailure() << "no box tells the rule: " << rule;
    bool viewer = false;
    for (const std::string& line : run.transcript) {
        viewer = viewer || (line.starts_with("process argv=[") &&
                            line.find(std::string("broken_rows.txt")) != std::string::npos);
    }
    if (!viewer) return ::testing::AssertionFailure() << "the list was not opened: " << rule;
    return ::testing::AssertionSuccess();
}

struct ChildOptions {
    std::vector<std::string> env;  // NAME=VALUE, replacing the defaults of that name
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // The program meets file permissions as any user does, also when the test runs as the
    // superuser (whose override of them it loses).
    bool permissionsHold = false;
    // Standard error is a pipe whose reader has gone: every write to it fails (EPIPE).
    bool stderrReaderGone = false;
    fs::path exe;  // default: the program the caller names
    fs::path cwd;  // default: the folder the test binary runs in
    // The program meets the file-size limit with SIGXFSZ at its default action unless it
    // handles the signal itself.
    bool programHandlesFileSizeSignal = false;
    // The run is ended by SIGALRM after this many seconds (0: never), so a hang fails the test.
    unsigned timeoutSeconds = 0;
    // Called with the child's process id while it runs, before it is waited for.
    std::function<void(pid_t)> whileRunning;
};

// A copy of `program` in `folder`, a folder of its own, and beside it either a MerrowDef.ini of
// `merrowDef` (CP932 text) or, when that is empty, the delivered files the programs read there
// (every file of the programs' folder that is not itself a program or module).
inline fs::path OwnProgramFolder(const fs::path& folder, const std::string& program,
                                 const std::string& merrowDef = {}) {
    fs::create_directories(folder);
    fs::copy_file(BinDir() / program, folder / program, fs::copy_options::overwrite_existing);
    if (!merrowDef.empty()) {
        std::ofstream(folder / "MerrowDef.ini", std::ios::binary) << merrowDef;
    } else {
        for (const fs::directory_entry& file : fs::directory_iterator(BinDir())) {
            if (!file.is_regular_file() ||
                (file.status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
                continue;
            }
            fs::copy_file(file.path(), folder / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    return folder / program;
}

// Runs `body` in a child process whose writes fail past `limit` bytes of a file (with EFBIG, the
// signal ignored) and answers the child's exit status, the value `body` returned; -1 when it did
// not exit.
inline int ExitStatusUnderFileLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        _exit(body());
    }
    if (child < 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A descriptor of the process `pid`, readable once it has ended; -1 where the kernel gives none.
// (The C library's own declaration of the call cannot be linked from C++ in its version here.)
inline int ProcessDescriptor(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Whether the kernel gives a descriptor of a process, on which a wait with a time limit polls.
inline bool ChildDescriptorsGiven() {
    static const bool given = [] {
        const int fd = ProcessDescriptor(getpid());
        if (fd >= 0) close(fd);
        return fd >= 0;
    }();
    return given;
}

// Starts `argv` with `env` by posix_spawn, its standard error into `errPath`; answers the
// child's id, or -1 when it could not be started.
inline pid_t SpawnWithStderrInto(char* const argv[], char* const env[], const fs::path& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, env);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits until the child `pid` has ended, ending it with SIGALRM, as an alarm set in it would,
// once `seconds` have passed. The child is left to be reaped.
inline void EndWithin(pid_t pid, unsigned seconds) {
    const int fd = ProcessDescriptor(pid);
    if (fd < 0) return;
    // Milliseconds on the monotonic clock (<chrono> does not build with the CP932 literals).
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
    };
    const std::int64_t deadline = now() + std::int64_t{seconds} * 1000;
    pollfd ended{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&ended, 1, static_cast<int>(std::max<std::int64_t>(deadline - now(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) kill(pid, SIGALRM);
    close(fd);
}

// What a run that ended with `wstatus` left: its transcript and its standard error.
inline ChildOutcome OutcomeOf(int wstatus, const fs::path& transcriptPath,
                              const fs::path& errPath) {
    ChildOutcome out;
    out.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    out.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    for (const std::string& line : ReadLines(transcriptPath)) {
        if (line.rfind("progress caption=", 0) != 0) out.transcript.push_back(line);
    }
    out.captions = ProgressCaptions(transcriptPath);
    out.stderrText = ReadFile(errPath);
    return out;
}

// Runs `exe` as `user` on the books of `home` with `args`, playing `script` (UTF-8); the script,
// transcript and stderr of the run go to `work`.
inline ChildOutcome RunProgram(const fs::path& exe, const fs::path& home, const std::string& user,
                               const fs::path& work, const std::vector<std::string>& args,
                               const std::string& script, const ChildOptions& options = {}) {
    fs::path scriptPath = work / "script.txt";
    fs::path transcriptPath = work / "transcript.txt";
    fs::path errPath = work / "stderr.txt";
    // A run whose standard error goes elsewhere leaves no file, not the file of the run before.
    fs::remove(transcriptPath);
    fs::remove(errPath);
    std::ofstream(scriptPath) << script;
    // A run that opens a list opens it in a viewer that only ends: no test starts the desktop's.
    std::vector<std::string> env = {"QUORVIN_HOME=" + home.string(), "LINK_USER=" + user,
                                    "LINK_UI=script:" + scriptPath.string(),
                                    "LINK_TRANSCRIPT=" + transcriptPath.string(),
                                    "LINK_TEXT_VIEWER=/bin/true"};
    for (const std::string& e : options.env) {
        std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "HOME"}) {
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    }
    std::vector<std::string> argv{(options.exe.empty() ? exe : options.exe).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // A run that needs nothing set up in the child before its exec is spawned: the child shares
    // the test's memory until the exec, where a fork copies the page tables of a sanitized test
    // of hundreds of megabytes and leaves every page the test writes afterwards to fault once
    // more, a tenth of a short run's time. Whatever else a run asks is set up in a forked child.
    if (!options.stderrReaderGone && !options.permissionsHold && options.cwd.empty() &&
        options.fileSizeLimit == RLIM_INFINITY && !options.whileRunning &&
        (options.timeoutSeconds == 0 || ChildDescriptorsGiven())) {
        const pid_t pid = SpawnWithStderrInto(cargv.data(), cenv.data(), errPath);
        // A program that could not be started ends as a forked child whose exec failed.
        int wstatus = W_EXITCODE(127, 0);
        if (pid > 0 && options.timeoutSeconds != 0) EndWithin(pid, options.timeoutSeconds);
        if (pid > 0) waitpid(pid, &wstatus, 0);
        return OutcomeOf(wstatus, transcriptPath, errPath);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (options.stderrReaderGone) {
            int ends[2];
            if (pipe(ends) != 0) _exit(126);
            close(ends[0]);
            dup2(ends[1], 2);
            close(ends[1]);
        } else {
            int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            if (fd != 2) close(fd);
        }
        if (options.permissionsHold) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) prctl(PR_CAPBSET_DROP, cap);
        }

        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            // A write past the limit then fails with EFBIG instead of killing the program.
            signal(SIGXFSZ, options.programHandlesFileSizeSignal ? SIG_DFL : SIG_IGN);
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.timeoutSeconds != 0) alarm(options.timeoutSeconds);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    if (options.whileRunning) options.whileRunning(pid);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return OutcomeOf(wstatus, transcriptPath, errPath);
}

// Whether the child `pid` has ended (it is not reaped).
inline bool ChildExited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

// Options under which the child holds each commit of a written file (LINK_HOLD_COMMIT naming
// `hold`): while it runs, `atHold` is called with the commit's count from 0, then the commit
// goes on.
inline ChildOptions HoldingCommits(const fs::path& hold, std::function<void(pid_t, int)> atHold) {
    ChildOptions options;
    options.env = {"LINK_HOLD_COMMIT=" + hold.string()};
    options.timeoutSeconds = 120;
    options.whileRunning = [hold, atHold](pid_t pid) {
        int held = 0;
        while (!ChildExited(pid)) {
            if (fs::exists(hold)) {
                atHold(pid, held++);
                fs::remove(hold);
            }
            usleep(5000);
        }
        fs::remove(hold);
    };
    return options;
}

// Parses an exchange file with the project's check (CP932 to UTF-8, xmllint); the parser's
// complaints go to the test's log.
inline std::string XmlCheck(const fs::path& file) {
    fs::path script = fs::path(LINK_SOURCE_DIR) / "tools" / "sh" / "xmlcheck.sh";
    return std::system((script.string() + " '" + file.string() + "'").c_str()) == 0 ? "parsed"
                                                                                    : "not parsed";
}

}  // namespace link_test
