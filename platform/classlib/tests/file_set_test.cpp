// Files committed as one set: a rename that fails puts back every earlier target, an ending
// signal that arrives after the first rename waits for the last, two sets committed into one
// folder at once never mix, a folder swapped for a link during the commit leads the undo nowhere,
// every file is durable before the first rename, a folder lock kept by another process ends the
// commit after the wait, and another run's sweep between the naming of a file and its rename
// leaves the file alone. The renames and the syncs are watched (and made to fail or pause) by
// replacing the C library's calls in this test program.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "books/WriteGuards.h"
#include "classlib/CFileSet.h"
#include "classlib/FolderLock.h"
#include "classlib/WriteGuard.h"
#include "commit_record.h"
#include "folder_files.h"
#include "win/paths.h"

namespace {

// A monotonic clock in seconds.
double Seconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::atomic<int> g_renames{0};
std::atomic<int> g_failAt{0};    // the rename (from 1) that fails with EIO; 0: none
std::atomic<int> g_failAlso{0};  // a second rename that fails so, counted as g_failAt is
// Where a child process kills itself during a commit: before its first rename, after the
// rename of that number, or at the first sync once every rename and removal is done.
// AfterBackups: at the first sync once the backups are removed too, the record still there.
// AfterFirstBackupMade, AfterFirstBackupRemoved: once the first backup has its name, or has lost
// it; BeforeFirstBackupRemoved: just before. AfterRecord: once the record has its name, before any
// backup. AfterFirstStepMarked: once a put-right has written that it finished its first step.
enum class KillAt {
    Never,
    BeforeFirstRename,
    AfterRename1,
    AfterRename2,
    AfterEveryStep,
    AfterBackups,
    AfterFirstBackupMade,
    AfterFirstBackupRemoved,
    BeforeFirstBackupRemoved,
    AfterRecord,
    AfterFirstStepMarked
};
std::atomic<int> g_syncsAfterRenames{0};
KillAt g_killAt = KillAt::Never;
std::atomic<bool> g_raiseAfterFirst{false};
thread_local std::function<void()> t_afterFirstRename;
thread_local std::function<void()> t_beforeRename;

// What each sync found: a regular file (its inode) or a folder, and the renames made by then.
struct Sync {
    bool folder = false;
    ino_t inode = 0;
    int renamesBefore = 0;
};
std::mutex g_syncsMutex;
std::vector<Sync> g_syncs;

// The sweep's kill points: the process kills itself once it has made this many changes to files
// (a name given, changed or removed, or bytes written at a place in a file); 0: never.
std::atomic<int> g_killAfterChanges{0};
std::atomic<int> g_changes{0};
std::atomic<bool> g_noSyncs{false};
void Changed() {
    if (g_killAfterChanges != 0 && ++g_changes == g_killAfterChanges) kill(getpid(), SIGKILL);
}

// A user saving the file the sweep watches, by rename, just before or just after the put-right's
// call of this number (from 1) among those that name that file; 0: never.
std::atomic<int> g_saveAtCall{0};
bool g_saveAfterCall = false;
std::string g_watchedName;
std::atomic<int> g_namingCalls{0};
std::function<void()> g_save;
void AroundCallNaming(const char* name, bool after) {
    if (g_watchedName.empty() || name == nullptr || g_watchedName != name) return;
    if (!after) ++g_namingCalls;
    if (g_saveAtCall != 0 && g_namingCalls == g_saveAtCall && after == g_saveAfterCall) {
        g_saveAtCall = 0;
        g_save();
    }
}

int Watched(int result) {
    if (result != 0) return result;
    Changed();
    const int n = ++g_renames;
    if (n == 1 && g_killAt == KillAt::AfterRename1) kill(getpid(), SIGKILL);
    if (n == 2 && g_killAt == KillAt::AfterRename2) kill(getpid(), SIGKILL);
    if (n == 1 && g_raiseAfterFirst.exchange(false)) std::raise(SIGTERM);
    if (n == 1 && t_afterFirstRename) t_afterFirstRename();
    return 0;
}

bool FailsNow() {
    if (g_failAlso != 0 && g_renames + 1 == g_failAlso) {
        g_failAlso = 0;
        errno = EIO;
        return true;
    }
    if (g_failAt == 0 || g_renames + 1 != g_failAt) return false;
    g_failAt = 0;
    errno = EIO;
    return true;
}

}  // namespace

void BeforeRename() {
    if (g_renames == 0 && g_killAt == KillAt::BeforeFirstRename) kill(getpid(), SIGKILL);
    if (t_beforeRename) t_beforeRename();
}

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (g_killAt == KillAt::AfterEveryStep && g_renames == 3) kill(getpid(), SIGKILL);
    // The folder is synced once per step (four) after the renames, then again after the backups go.
    if (g_killAt == KillAt::AfterBackups && g_renames == 3 && ++g_syncsAfterRenames == 5) {
        kill(getpid(), SIGKILL);
    }
    if (::fstat(fd, &st) == 0) {
        std::lock_guard<std::mutex> guard(g_syncsMutex);
        g_syncs.push_back({S_ISDIR(st.st_mode), st.st_ino, g_renames.load()});
    }
    // A kill of the process loses nothing a sync would keep, so the sweep spares the disk.
    return g_noSyncs ? 0 : real(fd);
}

thread_local std::function<void()> t_onBusyFolder;

// A folder's lock found held by another: the test's hook is told, then the lock is tried again.
extern "C" int flock(int fd, int operation) {
    using Fn = int (*)(int, int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "flock"));
    const int result = real(fd, operation);
    struct stat st {};
    if (result != 0 && errno == EWOULDBLOCK && t_onBusyFolder && ::fstat(fd, &st) == 0 &&
        S_ISDIR(st.st_mode)) {
        t_onBusyFolder();
        errno = EWOULDBLOCK;
    }
    return result;
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
    using Fn = ssize_t (*)(int, const void*, size_t, off_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pwrite"));
    const ssize_t result = real(fd, bytes, count, at);
    if (result > 0) Changed();
    if (result > 0 && g_killAt == KillAt::AfterFirstStepMarked) kill(getpid(), SIGKILL);
    return result;
}

// Told of every read of a file's bytes at a place (a digest's), before it is made.
thread_local std::function<void(int fd)> t_onRead;

extern "C" ssize_t pread(int fd, void* bytes, size_t count, off_t at) {
    using Fn = ssize_t (*)(int, void*, size_t, off_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pread"));
    if (t_onRead) t_onRead(fd);
    return real(fd, bytes, count, at);
}

extern "C" int openat(int dir, const char* name, int flags, ...) {
    using Fn = int (*)(int, const char*, int, ...);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    AroundCallNaming(name, false);
    const int result = real(dir, name, flags, mode);
    const int err = errno;
    AroundCallNaming(name, true);
    errno = err;
    return result;
}

extern "C" int fstatat(int dir, const char* name, struct stat* st, int flags) {
    using Fn = int (*)(int, const char*, struct stat*, int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fstatat"));
    AroundCallNaming(name, false);
    const int result = real(dir, name, st, flags);
    const int err = errno;
    AroundCallNaming(name, true);
    errno = err;
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    BeforeRename();
    if (FailsNow()) return -1;
    return Watched(real(from, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    using Fn = int (*)(int, const char*, int, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "renameat"));
    BeforeRename();
    if (FailsNow()) return -1;
    return Watched(real(fromDir, from, toDir, to));
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    using Fn = int (*)(int, const char*, int, const char*, unsigned);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "renameat2"));
    BeforeRename();
    if (FailsNow()) return -1;
    AroundCallNaming(from, false);
    AroundCallNaming(to, false);
    const int result = Watched(real(fromDir, from, toDir, to, flags));
    const int err = errno;
    AroundCallNaming(from, true);
    AroundCallNaming(to, true);
    errno = err;
    return result;
}

static bool IsBackupName(const char* name) {
    return std::strncmp(name, ".~link-backup-", std::strlen(".~link-backup-")) == 0;
}

// Told of every new name about to be given to a file.
thread_local std::function<void(const char* to)> t_beforeLink;

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    using Fn = int (*)(int, const char*, int, const char*, int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "linkat"));
    if (t_beforeLink) t_beforeLink(to);
    AroundCallNaming(to, false);
    const int result = real(fromDir, from, toDir, to, flags);
    const int err = errno;
    AroundCallNaming(to, true);
    if (result == 0) Changed();
    if (result == 0 && g_killAt == KillAt::AfterFirstBackupMade && IsBackupName(to)) {
        kill(getpid(), SIGKILL);
    }
    if (result == 0 && g_killAt == KillAt::AfterRecord &&
        std::strncmp(to, ".~link-set-", std::strlen(".~link-set-")) == 0) {
        kill(getpid(), SIGKILL);
    }
    errno = err;
    return result;
}

extern "C" int unlinkat(int dir, const char* name, int flags) {
    using Fn = int (*)(int, const char*, int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "unlinkat"));
    if (g_killAt == KillAt::BeforeFirstBackupRemoved && IsBackupName(name)) {
        kill(getpid(), SIGKILL);
    }
    AroundCallNaming(name, false);
    const int result = real(dir, name, flags);
    const int err = errno;
    AroundCallNaming(name, true);
    if (result == 0) Changed();
    if (result == 0 && g_killAt == KillAt::AfterFirstBackupRemoved && IsBackupName(name)) {
        kill(getpid(), SIGKILL);
    }
    errno = err;
    return result;
}

namespace {

namespace fs = std::filesystem;

using classlib_test::Digest;
using classlib_test::Hex;
using classlib_test::LockHolder;
using classlib_test::Names;
using classlib_test::PlantRecord;
using classlib_test::Slurp;

class FileSetCommit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "file_set_test_XXXXXX").string();
        m_top = mkdtemp(pattern.data());
        m_dir = m_top / "out";
        fs::create_directories(m_dir);
        g_renames = 0;
        g_failAt = 0;
        g_failAlso = 0;
    }
    void TearDown() override {
        t_beforeRename = nullptr;
        t_afterFirstRename = nullptr;
        t_onBusyFolder = nullptr;
        fs::remove_all(m_top);
    }

    std::string Drive(const std::string& name) const {
        return win::ToDrivePath((m_dir / name).string());
    }
    void Open(CFile& file, const std::string& name, const std::string& text) const {
        ASSERT_TRUE(file.Open(Drive(name).c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write(text.data(), static_cast<UINT>(text.size()));
    }
    // Writes the set a.csv, b.ssc, c.txt with `tag` in each, removing d.txt.
    bool CommitSet(const std::string& tag) const {
        CFile a, b, c;
        Open(a, "a.csv", tag + " a");
        Open(b, "b.ssc", tag + " b");
        Open(c, "c.txt", tag + " c");
        CFileSet set;
        set.Replace(a);
        set.Replace(b);
        set.Replace(c);
        set.Remove(Drive("d.txt").c_str());
        try {
            set.Commit(win::ToDrivePath(m_dir.string()).c_str());
        } catch (const CFileException&) {
            return false;
        }
        return true;
    }

    // Writes the asset export's set with `tag` in each file: o.csv and syurui.SSC, removing
    // err.txt.
    bool CommitAssetSet(const std::string& tag, std::string* why = nullptr) const {
        CFile o, s;
        Open(o, "o.csv", tag + " o.csv");
        Open(s, "syurui.SSC", tag + " syurui.SSC");
        CFileSet set;
        set.Replace(o);
        set.Replace(s);
        set.Remove(Drive("err.txt").c_str());
        try {
            set.Commit(win::ToDrivePath(m_dir.string()).c_str());
        } catch (const CFileException& e) {
            if (why != nullptr) *why = std::strerror(e.m_lOsError) + std::string(" ") + e.m_reason;
            return false;
        }
        return true;
    }

    fs::path m_top;  // holds the output folder and whatever a test puts beside it
    fs::path m_dir;  // the output folder
};

TEST_F(FileSetCommit, AFailedRenamePutsBackEveryEarlierTarget) {
    // b.ssc is new to the folder; a.csv, c.txt and d.txt were there before.
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        for (const char* name : {"a.csv", "c.txt", "d.txt"}) {
            std::ofstream(m_dir / name) << "earlier " << name;
        }
        g_renames = 0;
        g_failAt = failAt;
        EXPECT_FALSE(CommitSet("new"));
        EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
        EXPECT_EQ(Slurp(m_dir / "c.txt"), "earlier c.txt");
        EXPECT_EQ(Slurp(m_dir / "d.txt"), "earlier d.txt");
        // Neither the new files nor the second names of the earlier ones stay behind.
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "c.txt", "d.txt"}));
    }
    g_renames = 0;
    EXPECT_TRUE(CommitSet("new"));
    EXPECT_EQ(g_renames, 3);
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "b.ssc", "c.txt"}));
    EXPECT_EQ(Slurp(m_dir / "a.csv") + Slurp(m_dir / "b.ssc") + Slurp(m_dir / "c.txt"),
              "new anew bnew c");
}

int g_renamesAtSignal = -1;
void Record(int) {
    g_renamesAtSignal = g_renames;
}

TEST_F(FileSetCommit, AnEndingSignalWaitsForTheLastRename) {
    struct sigaction record {
    }, previous{};
    record.sa_handler = Record;
    sigemptyset(&record.sa_mask);
    ASSERT_EQ(sigaction(SIGTERM, &record, &previous), 0);
    g_renamesAtSignal = -1;
    g_raiseAfterFirst = true;
    const bool committed = CommitSet("new");
    sigaction(SIGTERM, &previous, nullptr);
    EXPECT_TRUE(committed);
    EXPECT_EQ(g_renamesAtSignal, 3) << "the signal arrived between the renames";
}

TEST_F(FileSetCommit, TwoSetsIntoOneFolderDoNotMix) {
    std::promise<void> firstRenamed;
    std::thread first([&] {
        bool told = false;
        t_afterFirstRename = [&] {
            firstRenamed.set_value();
            told = true;
            // Long enough for the second set to commit whole if nothing held it back.
            usleep(300 * 1000);
        };
        EXPECT_TRUE(CommitSet("first"));
        if (!told) firstRenamed.set_value();
    });
    firstRenamed.get_future().wait();
    EXPECT_TRUE(CommitSet("second"));
    first.join();
    const std::string a = Slurp(m_dir / "a.csv");
    const std::string tag = a.substr(0, a.find(' '));
    EXPECT_EQ(Slurp(m_dir / "b.ssc"), tag + " b");
    EXPECT_EQ(Slurp(m_dir / "c.txt"), tag + " c");
}

// Renames a folder past the watched calls, so that the test's own renames are not counted.
void RenameFolder(const fs::path& from, const fs::path& to) {
    ASSERT_EQ(syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0), 0);
}

struct stat Lstat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The output folder swapped for a link to another folder once the first file has its place, and
// the next rename failing: the undo works in the folder that was opened, and the folder the link
// leads to, holding files of the set's names, stays as it was.
TEST_F(FileSetCommit, AFolderSwappedForALinkDuringTheCommitLeadsTheUndoNowhere) {
    const std::vector<std::string> names = {"a.csv", "b.ssc", "c.txt", "d.txt"};
    const fs::path elsewhere = m_top / "elsewhere";
    fs::create_directories(elsewhere);
    for (const auto& name : names) std::ofstream(elsewhere / name) << "elsewhere " << name;
    for (const char* name : {"c.txt", "d.txt"}) std::ofstream(m_dir / name) << "earlier " << name;
    const fs::path opened = m_top / "opened";
    t_afterFirstRename = [&] {
        RenameFolder(m_dir, opened);
        fs::create_directory_symlink(elsewhere, m_dir);
    };
    g_failAt = 2;
    EXPECT_FALSE(CommitSet("new"));
    EXPECT_EQ(Names(elsewhere), names);
    for (const auto& name : names) EXPECT_EQ(Slurp(elsewhere / name), "elsewhere " + name);
    EXPECT_EQ(Names(opened), (std::vector<std::string>{"c.txt", "d.txt"}));
    EXPECT_EQ(Slurp(opened / "c.txt") + Slurp(opened / "d.txt"), "earlier c.txtearlier d.txt");
}

// Before the first rename every new file has been made durable, and its folder after it, so that
// a crash between the renames finds whole files and the backups under their names.
TEST_F(FileSetCommit, EveryFileAndItsFolderAreDurableBeforeTheFirstRename) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    {
        std::lock_guard<std::mutex> guard(g_syncsMutex);
        g_syncs.clear();
    }
    ASSERT_TRUE(CommitSet("new"));
    std::set<ino_t> files;
    for (const char* name : {"a.csv", "b.ssc", "c.txt"}) {
        struct stat st {};
        ASSERT_EQ(stat((m_dir / name).c_str(), &st), 0);
        files.insert(st.st_ino);
    }
    std::set<ino_t> synced;
    bool folderAfterTheFiles = false;
    std::lock_guard<std::mutex> guard(g_syncsMutex);
    for (const Sync& sync : g_syncs) {
        if (sync.renamesBefore != 0) continue;
        if (!sync.folder && files.count(sync.inode) != 0) {
            synced.insert(sync.inode);
            folderAfterTheFiles = false;
        } else if (sync.folder && synced == files) {
            folderAfterTheFiles = true;
        }
    }
    EXPECT_EQ(synced, files);
    EXPECT_TRUE(folderAfterTheFiles);
}

// Another process keeping the folder locked: the commit waits for it a limited time, then fails
// with every target as it was.
TEST_F(FileSetCommit, AFolderLockKeptByAnotherProcessEndsTheCommitAfterTheWait) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    LockHolder holder(m_dir);
    ASSERT_TRUE(holder.Held());
    // How long the lock is waited for is the lock's own (FolderLock's test): the commit ends
    // without a word of the set while the other process still holds it.
    const bool committed = CommitSet("new");
    EXPECT_TRUE(holder.Running());
    holder.End();
    EXPECT_FALSE(committed);
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
}

// A target saved in place while the set is written, after its backup was made and before the new
// file takes its name: the save lands in the file the backup names, which then stays, and the
// run says where.
TEST_F(FileSetCommit, ATargetSavedInPlaceAsTheSetLandsIsKeptUnderItsBackupsName) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    std::ofstream(m_dir / "c.txt") << "earlier c.txt";
    bool saved = false;
    t_beforeRename = [&] {
        if (saved) return;
        saved = true;
        std::ofstream(m_dir / "a.csv", std::ios::app) << ", saved by its user";
    };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CommitSet("new"));
    const std::string said = testing::internal::GetCapturedStderr();
    t_beforeRename = nullptr;
    std::vector<std::string> names = Names(m_dir);
    ASSERT_EQ(names.size(), 4u) << said;
    const std::string backup = names[0];
    EXPECT_EQ(backup.rfind(".~link-backup-", 0), 0u) << backup;
    EXPECT_EQ(Slurp(m_dir / backup), "earlier a.csv, saved by its user");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
              (std::vector<std::string>{"a.csv", "b.ssc", "c.txt"}));
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
    EXPECT_EQ(Slurp(m_dir / "c.txt"), "new c");
    const std::string folder = fs::canonical(m_dir).string();
    EXPECT_EQ(said, "\"" + folder +
                        "/a.csv\" was written to while the new one took its place; "
                        "what it held then is kept as \"" +
                        folder + "/" + backup +
                        "\": look at it, and remove it once it is not wanted\n");
}

// Another run starting just before a file of the set is renamed into place (a second process,
// whose run began after the file got its name) sweeps the folder: the file is still locked, so it
// stays, and the set is committed.
TEST_F(FileSetCommit, AnotherRunsSweepBeforeARenameLeavesTheFileAlone) {
    bool swept = false;
    t_beforeRename = [&] {
        if (swept) return;
        swept = true;
        const pid_t sweeper = fork();
        if (sweeper == 0) {
            setenv("FILE_SET_SWEEP", m_dir.c_str(), 1);
            execl("/proc/self/exe", "classlib_tests",
                  "--gtest_filter=FileSetSweep.DISABLED_SweepsTheFolderAsARunWould",
                  "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        waitpid(sweeper, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };
    EXPECT_TRUE(CommitSet("new"));
    t_beforeRename = nullptr;
    EXPECT_TRUE(swept);
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "b.ssc", "c.txt"}));
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
}

// Runs `body` in a process of its own, which ends when it returns, its standard error kept in
// `said` meanwhile: how the process ended (as waitpid tells it), and what it said.
std::pair<int, std::string> InAChild(const fs::path& said, const std::function<void()>& body) {
    const pid_t run = fork();
    if (run == 0) {
        const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err < 0 || dup2(err, 2) != 2) _exit(126);
        body();
        _exit(0);
    }
    int status = -1;
    waitpid(run, &status, 0);
    const std::string text = Slurp(said);
    fs::remove(said);
    return {status, text};
}

bool ExitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A run started now, in a process of its own, that begins a write of one file in `folder`: what it
// says on standard error (kept in `said` meanwhile).
std::string NextRunLocks(const fs::path& folder, const fs::path& said) {
    const auto [status, text] = InAChild(said, [&] {
        setenv("FILE_SET_SWEEP", folder.c_str(), 1);
        execl("/proc/self/exe", "classlib_tests",
              "--gtest_filter=FileSetSweep.DISABLED_SweepsTheFolderAsARunWould",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    });
    EXPECT_TRUE(ExitedWell(status)) << status;
    return text;
}

// Commits killed in a child process at each point that matters: the next holder of the folder's
// lock puts the earlier set back whole (or keeps the new one when every step of it was done),
// removes every backup and the record, and says on standard error what it put right and where. A
// record that does not read whole (cut short here by hand) was damaged after it was written: it is
// set aside, and the backups, which may be the only copies of earlier files, stay. A file
// someone saved under a target's name after the kill is theirs: it is neither removed nor
// replaced, and an earlier file that therefore cannot be put back keeps its backup and the record.
TEST_F(FileSetCommit, ACommitKilledMidwayIsPutRightByTheNextHolderOfTheLock) {
    using Files = std::map<std::string, std::string>;
    const Files earlier = {
        {"a.csv", "earlier a.csv"}, {"c.txt", "earlier c.txt"}, {"d.txt", "earlier d.txt"}};
    // Every target of a new file there before, and nothing to remove.
    const Files everyTarget = {
        {"a.csv", "earlier a.csv"}, {"b.ssc", "earlier b.ssc"}, {"c.txt", "earlier c.txt"}};
    // How the file saved after the kill came there: written elsewhere and moved under the name,
    // written in place over the set's own (its inode kept), or made anew once the set's own was
    // removed (often given the inode just freed); SameSizeAndTime: its bytes changed in place to
    // as many others and its time of the last write set back, as a copy that keeps times does,
    // so that only its bytes tell it from the set's own.
    enum class Save { Moved, InPlace, Anew, SameSizeAndTime };
    const Files savedA = {
        {"a.csv", "saved a.csv"}, {"c.txt", "earlier c.txt"}, {"d.txt", "earlier d.txt"}};
    const Files savedB = {{"a.csv", "earlier a.csv"},
                          {"b.ssc", "saved b.ssc"},
                          {"c.txt", "earlier c.txt"},
                          {"d.txt", "earlier d.txt"}};
    const char* const keptA =
        "\"a.csv\" was saved since the commit began and is kept; its earlier file is kept as";
    const char* const keptB =
        "was undone: the earlier files are back; \"b.ssc\" was saved since the commit began and "
        "is kept";
    const struct {
        KillAt at;
        bool damaged;           // the record cut short after the kill
        bool everyTarget;       // the earlier files are those of everyTarget
        const char* savedThen;  // a file saved under this name after the kill; NULL: none
        const char* said;
        Files after;  // the folder's files once put right, hidden ones aside
        bool recordStays;
        Save save = Save::Moved;
    } cases[] = {
        {KillAt::BeforeFirstRename, false, false, nullptr, "was undone: the earlier files are back",
         earlier, false},
        {KillAt::AfterRename1, false, false, nullptr, "was undone: the earlier files are back",
         earlier, false},
        {KillAt::AfterEveryStep,
         false,
         false,
         nullptr,
         "was completed: the new files stay",
         {{"a.csv", "new a"}, {"b.ssc", "new b"}, {"c.txt", "new c"}},
         false},
        // A record damaged since it was written: set aside, and its backups kept with it.
        {KillAt::BeforeFirstRename, true, false, nullptr,
         "it does not read as a whole record; nothing it names is touched", earlier, true},
        // A file in place under every target's name, only the first of them new.
        {KillAt::AfterRename1, false, true, nullptr, "was undone: the earlier files are back",
         everyTarget, false},
        {KillAt::AfterRename1,
         false,
         false,
         "a.csv",
         "\"a.csv\" was saved since the commit began and is kept; its earlier file is kept as",
         {{"a.csv", "saved a.csv"}, {"c.txt", "earlier c.txt"}, {"d.txt", "earlier d.txt"}},
         true},
        {KillAt::AfterRename2,
         false,
         false,
         "b.ssc",
         "was undone: the earlier files are back",
         {{"a.csv", "earlier a.csv"},
          {"b.ssc", "saved b.ssc"},
          {"c.txt", "earlier c.txt"},
          {"d.txt", "earlier d.txt"}},
         false},
        // The set's own new files saved over in place, or removed and made anew: the user's.
        {KillAt::AfterRename1, false, false, "a.csv", keptA, savedA, true, Save::InPlace},
        {KillAt::AfterRename1, false, false, "a.csv", keptA, savedA, true, Save::Anew},
        {KillAt::AfterRename1,
         false,
         false,
         "a.csv",
         keptA,
         {{"a.csv", "NEW A"}, {"c.txt", "earlier c.txt"}, {"d.txt", "earlier d.txt"}},
         true,
         Save::SameSizeAndTime},
        {KillAt::AfterRename2, false, false, "b.ssc", keptB, savedB, false, Save::InPlace},
        {KillAt::AfterRename2, false, false, "b.ssc", keptB, savedB, false, Save::Anew},
        // Past its renames and its backups' removal: complete, the saved file kept.
        {KillAt::AfterBackups,
         false,
         false,
         "a.csv",
         "was completed: the new files stay and their backups are removed; \"a.csv\" was saved "
         "since the commit began and is kept",
         {{"a.csv", "saved a.csv"}, {"b.ssc", "new b"}, {"c.txt", "new c"}},
         false,
         Save::InPlace},
        {KillAt::AfterEveryStep,
         false,
         false,
         "c.txt",
         "\"c.txt\" was saved since the commit began and is kept; its earlier file is kept as",
         {{"a.csv", "earlier a.csv"}, {"c.txt", "saved c.txt"}, {"d.txt", "earlier d.txt"}},
         true,
         Save::InPlace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.said) + (c.damaged ? ", damaged" : "") +
                     (c.savedThen ? std::string(", ") + c.savedThen + " saved" : ""));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const auto& [name, text] : c.everyTarget ? everyTarget : earlier) {
            std::ofstream(m_dir / name) << text;
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killAt = c.at;
            g_renames = 0;
            CommitSet("new");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::vector<fs::path> records;
        for (const auto& name : Names(m_dir)) {
            if (name.rfind(".~link-set-", 0) == 0) records.push_back(m_dir / name);
        }
        ASSERT_EQ(records.size(), 1u) << "the killed commit left no record";
        if (c.damaged) fs::resize_file(records[0], fs::file_size(records[0]) / 2);
        if (c.save == Save::SameSizeAndTime) {
            const fs::path saved = m_dir / c.savedThen;
            const struct stat landed = Lstat(saved);
            std::string bytes = Slurp(saved);
            for (char& ch : bytes) ch = static_cast<char>(std::toupper(ch));
            std::ofstream(saved) << bytes;
            const struct timespec times[2] = {landed.st_atim, landed.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, saved.c_str(), times, 0), 0);
        } else if (c.savedThen != nullptr && c.save == Save::Moved) {
            std::ofstream(m_top / "saved") << "saved " << c.savedThen;
            RenameFolder(m_top / "saved", m_dir / c.savedThen);
        } else if (c.savedThen != nullptr) {
            if (c.save == Save::Anew) fs::remove(m_dir / c.savedThen);
            std::ofstream(m_dir / c.savedThen) << "saved " << c.savedThen;
        }

        usleep(20000);
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find(fs::canonical(m_dir).string()), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        Files now;
        std::vector<std::string> hidden;
        for (const auto& name : Names(m_dir)) {
            if (name.rfind(".~", 0) == 0) {
                hidden.push_back(Slurp(m_dir / name));
            } else {
                now[name] = Slurp(m_dir / name);
            }
        }
        EXPECT_EQ(now, c.after);
        if (c.damaged) {
            // The record under its name aside, and a backup of each earlier file.
            const std::string number = records[0].filename().string().substr(11);
            EXPECT_TRUE(fs::exists(m_dir / (".~link-aside-" + number)));
            ASSERT_EQ(hidden.size(), 1 + earlier.size());
            for (const auto& [name, text] : earlier) {
                EXPECT_EQ(std::count(hidden.begin(), hidden.end(), text), 1) << name;
            }
        } else if (c.recordStays) {
            // The record, the course its put-right took, and the earlier file of the saved one
            // under its backup name.
            ASSERT_EQ(hidden.size(), 3u);
            EXPECT_EQ(
                std::count(hidden.begin(), hidden.end(), "earlier " + std::string(c.savedThen)), 1);
            EXPECT_TRUE(fs::exists(records[0]));
        } else {
            EXPECT_EQ(hidden.size(), 0u);
        }
    }
}

// The undo puts back what it can and takes away only what is its own: a backup whose put-back
// fails is the only copy of the earlier file and stays, with the record, until the next holder of
// the lock puts it back; a file that took a new target's place after its rename is not the set's.
TEST_F(FileSetCommit, TheUndoKeepsAnEarlierFileItCannotPutBackAndRemovesOnlyItsOwn) {
    // The second rename fails, and so does the first put-back: a.csv stays the new one.
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    g_failAt = 2;
    g_failAlso = 2;
    EXPECT_FALSE(CommitSet("new"));
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
    std::vector<std::string> kept;
    for (const auto& name : Names(m_dir)) {
        if (name.rfind(".~", 0) == 0 && Slurp(m_dir / name) == "earlier a.csv") {
            kept.push_back(name);
        }
    }
    EXPECT_EQ(kept.size(), 1u) << "the earlier a.csv is gone";
    ::testing::internal::CaptureStderr();
    { FolderLock lock(m_dir.string(), 5000, 60000); }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the earlier files are back"), std::string::npos) << said;
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");

    // a.csv new to the folder, and another file put in its place once it landed.
    fs::remove(m_dir / "a.csv");
    std::ofstream(m_top / "stranger") << "stranger";
    t_afterFirstRename = [&] { RenameFolder(m_top / "stranger", m_dir / "a.csv"); };
    g_renames = 0;
    g_failAt = 2;
    EXPECT_FALSE(CommitSet("new"));
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "stranger");
}

// A commit killed after its first rename, in a child process; the record it left.
fs::path KillCommitIn(const fs::path& folder, KillAt at, const std::function<bool()>& commit) {
    const int status = InAChild(folder.parent_path() / "said", [&] {
                           g_killAt = at;
                           g_renames = 0;
                           commit();
                       }).first;
    EXPECT_TRUE(Killed(status)) << status;
    for (const auto& name : Names(folder)) {
        if (name.rfind(".~link-set-", 0) == 0) return folder / name;
    }
    ADD_FAILURE() << "the killed commit left no record";
    return {};
}

// A later run, in a process of its own, committing the set tagged `tag`: whether it committed,
// and what it said on standard error (kept in `said` meanwhile).
std::pair<bool, std::string> LaterRun(const std::function<bool()>& commit, const fs::path& said) {
    const auto [status, text] = InAChild(said, [&] {
        g_killAt = KillAt::Never;
        _exit(commit() ? 0 : 1);
    });
    return {ExitedWell(status), text};
}

// A commit killed while it makes its backups, or while it removes them once every new file is in
// place, and a file of the set changed before the next run: that run undoes the first and
// completes the second, keeps every file changed since as it is, and says so in one line that
// names each of them and never calls an earlier file back unless it is the very one the commit set
// aside. The earlier a.csv has a second name outside the folder where a case needs its inode kept
// from reuse, so that a file the user makes under a.csv can be given it.
TEST_F(FileSetCommit, ACommitKilledAtItsBackupsSaysTrulyWhatEachFileIs) {
    using Files = std::map<std::string, std::string>;
    const Files earlier = {
        {"a.csv", "earlier a.csv"}, {"c.txt", "earlier c.txt"}, {"d.txt", "earlier d.txt"}};
    const Files landed = {{"a.csv", "new a"}, {"b.ssc", "new b"}, {"c.txt", "new c"}};
    auto with = [](Files files, const std::string& name, const char* text) {
        if (text == nullptr) {
            files.erase(name);
        } else {
            files[name] = text;
        }
        return files;
    };
    // How the file was changed after the kill: saved over in place, removed and made anew,
    // removed, or (EarlierInode) written through the earlier file's second name and moved under
    // its own, so that it has the earlier file's inode but not its bytes.
    enum class Change { None, InPlace, Anew, Removed, EarlierInode };
    const std::string undone = " was undone: the earlier files are back";
    const std::string completed =
        " was completed: the new files stay and their backups are removed";
    const std::string partly =
        " was put right as far as it can be: every earlier file of it not named here is back";
    auto savedSince = [&](const std::string& name) {
        return completed + "; \"" + name + "\" was saved since the commit began and is kept";
    };
    const std::string neither =
        " is neither its earlier file nor the new one and is kept as it is, no copy of its "
        "earlier file being left";
    const struct {
        KillAt at;
        const char* name;  // the file changed
        Change change;
        std::string said;  // after the folder's path
        Files after;
    } cases[] = {
        // The backups being made: a.csv's made, c.txt's and d.txt's not yet.
        {KillAt::AfterFirstBackupMade, "", Change::None, undone, earlier},
        {KillAt::AfterFirstBackupMade, "a.csv", Change::InPlace, partly + "; \"a.csv\"" + neither,
         with(earlier, "a.csv", "saved a.csv")},
        {KillAt::AfterFirstBackupMade, "c.txt", Change::InPlace, partly + "; \"c.txt\"" + neither,
         with(earlier, "c.txt", "saved c.txt")},
        {KillAt::AfterFirstBackupMade, "c.txt", Change::Removed,
         partly + "; \"c.txt\" is gone, and no copy of its earlier file is left",
         with(earlier, "c.txt", nullptr)},
        // The backups being removed: a.csv's gone, c.txt's and d.txt's still there.
        {KillAt::AfterFirstBackupRemoved, "", Change::None, completed, landed},
        {KillAt::AfterFirstBackupRemoved, "a.csv", Change::InPlace, savedSince("a.csv"),
         with(landed, "a.csv", "saved a.csv")},
        {KillAt::AfterFirstBackupRemoved, "a.csv", Change::Anew, savedSince("a.csv"),
         with(landed, "a.csv", "saved a.csv")},
        {KillAt::AfterFirstBackupRemoved, "a.csv", Change::Removed,
         completed + "; \"a.csv\" was removed since the commit began",
         with(landed, "a.csv", nullptr)},
        {KillAt::AfterFirstBackupRemoved, "a.csv", Change::EarlierInode, savedSince("a.csv"),
         with(landed, "a.csv", "saved a.csv")},
        {KillAt::AfterFirstBackupRemoved, "c.txt", Change::InPlace, savedSince("c.txt"),
         with(landed, "c.txt", "saved c.txt")},
        {KillAt::AfterFirstBackupRemoved, "d.txt", Change::Anew, savedSince("d.txt"),
         with(landed, "d.txt", "saved d.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(m_top);
        fs::create_directories(m_dir);
        for (const auto& [name, text] : earlier) std::ofstream(m_dir / name) << text;
        const fs::path second = m_top / "second name";
        if (c.change == Change::EarlierInode) fs::create_hard_link(m_dir / c.name, second);
        ASSERT_FALSE(KillCommitIn(m_dir, c.at, [&] { return CommitSet("new"); }).empty());
        const std::string saved = "saved " + std::string(c.name);
        switch (c.change) {
            case Change::None:
                break;
            case Change::InPlace:
                std::ofstream(m_dir / c.name) << saved;
                break;
            case Change::Anew:
                fs::remove(m_dir / c.name);
                std::ofstream(m_dir / c.name) << saved;
                break;
            case Change::Removed:
                fs::remove(m_dir / c.name);
                break;
            case Change::EarlierInode:
                std::ofstream(second) << saved;
                RenameFolder(second, m_dir / c.name);
                break;
        }
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        EXPECT_EQ(said, "an interrupted commit of 4 files in " + fs::canonical(m_dir).string() +
                            c.said + "\n");
        Files now;
        for (const auto& name : Names(m_dir)) now[name] = Slurp(m_dir / name);
        EXPECT_EQ(now, c.after);
    }
}

// A record that cannot be put right (a file the user saved over the set's own in place) beside
// later runs into the folder: each commits its own set whole, though its new files may be given
// the inodes, and so the temporary names, of the killed run's; each says once that the record
// stays, and the record keeps the earlier file's backup.
TEST_F(FileSetCommit, ARecordThatStaysNeverTakesALaterRunsFiles) {
    for (const char* name : {"a.csv", "c.txt", "d.txt"}) {
        std::ofstream(m_dir / name) << "earlier " << name;
    }
    const fs::path record =
        KillCommitIn(m_dir, KillAt::AfterRename1, [&] { return CommitSet("new"); });
    ASSERT_FALSE(record.empty());
    std::ofstream(m_dir / "a.csv") << "saved a.csv";
    // A temporary file of the killed run's that a living run holds locked (as a run holds its own
    // until it is in place) is not the record's to remove.
    std::string heldName;
    int heldFile = -1;
    for (const auto& name : Names(m_dir)) {
        if (name.size() == 7 + 16 && name.rfind(".~link-", 0) == 0) heldName = name;
    }
    ASSERT_FALSE(heldName.empty());
    heldFile = open((m_dir / heldName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(heldFile, LOCK_EX), 0);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const std::string tag = "later" + std::to_string(run);
        const auto [committed, said] = LaterRun([&] { return CommitSet(tag); }, m_top / "said");
        EXPECT_TRUE(committed) << said;
        EXPECT_EQ(Slurp(m_dir / "a.csv") + Slurp(m_dir / "b.ssc") + Slurp(m_dir / "c.txt"),
                  tag + " a" + tag + " b" + tag + " c");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("its record " + record.filename().string() + " stays"),
                  std::string::npos)
            << said;
        if (run == 1) {
            EXPECT_TRUE(fs::exists(m_dir / heldName)) << "a held file was removed";
            close(heldFile);
        }
    }
    std::vector<std::string> hidden;
    for (const auto& name : Names(m_dir)) {
        if (name.rfind(".~", 0) == 0) hidden.push_back(Slurp(m_dir / name));
    }
    // The record, the course its put-right took and the backup.
    EXPECT_EQ(hidden.size(), 3u) << testing::PrintToString(Names(m_dir));
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "earlier a.csv"), 1);
}

// Backups a record no longer names (the record removed by hand) never stand in a later commit's
// way, however often the record's number comes round again, and are never touched. A backup that
// cannot be removed keeps its record: the put-right says so and does not call the set complete,
// and a later run completes it.
TEST_F(FileSetCommit, BackupsOutlivingTheirRecordNeitherBlockNorAreTaken) {
    for (const char* name : {"a.csv", "c.txt", "d.txt"}) {
        std::ofstream(m_dir / name) << "earlier " << name;
    }
    const fs::path record =
        KillCommitIn(m_dir, KillAt::BeforeFirstRename, [&] { return CommitSet("new"); });
    ASSERT_FALSE(record.empty());
    fs::remove(record);
    std::map<std::string, std::string> left;
    for (const auto& name : Names(m_dir)) {
        if (name.rfind(".~link-backup-", 0) == 0) left[name] = Slurp(m_dir / name);
    }
    ASSERT_EQ(left.size(), 3u);
    // Each run names the folder and every such backup once, and leaves them.
    const std::string folder = fs::canonical(m_dir).string();
    auto told = [&](const std::string& said) {
        EXPECT_EQ(said.rfind(folder + " holds backups of earlier files that an interrupted commit "
                                      "kept, whose record is not beside them: ",
                             0),
                  0u)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        for (const auto& [name, text] : left) {
            EXPECT_NE(said.find("\"" + folder + "/" + name + "\""), std::string::npos) << said;
        }
    };
    for (int run = 0; run < 2; ++run) told(NextRunLocks(m_dir, m_top / "said"));
    ::testing::internal::CaptureStderr();
    { FolderLock lock(m_dir.string(), 5000, 60000); }
    { FolderLock again(m_dir.string(), 5000, 60000); }
    told(::testing::internal::GetCapturedStderr());
    for (const auto& [name, text] : left) EXPECT_EQ(Slurp(m_dir / name), text) << name;
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        // Backups of dead records under the numbers the next commit's files and record will
        // likely be given, as inodes just freed are given again.
        for (int probe = 0; probe < 4; ++probe) {
            std::ofstream(m_top / "probe") << "";
            struct stat st {};
            ::stat((m_top / "probe").c_str(), &st);
            fs::rename(m_top / "probe", m_dir / "probe");
            fs::remove(m_dir / "probe");
            const std::string name = ".~link-backup-" + Hex(st.st_ino) + "-0-a.csv";
            if (!fs::exists(m_dir / name)) std::ofstream(m_dir / name) << "left " << name;
            left.emplace(name, "left " + name);
        }
        EXPECT_TRUE(CommitSet("later" + std::to_string(run)));
    }
    for (const auto& [name, text] : left) EXPECT_EQ(Slurp(m_dir / name), text) << name;
    // The killed run's temporary files are for a later run's sweep; nothing else is left.
    auto ofKind = [&](const std::string& head) {
        std::vector<std::string> names;
        for (const auto& name : Names(m_dir)) {
            if (name.rfind(head, 0) == 0) names.push_back(name);
        }
        return names;
    };
    EXPECT_EQ(ofKind(".~link-backup-").size(), left.size());
    EXPECT_EQ(ofKind(".~link-set-").size(), 0u);
    for (const auto& name : ofKind(".~")) fs::remove(m_dir / name);

    // Killed once every rename was done, its backups refused removal by the guard.
    std::ofstream(m_dir / "d.txt") << "earlier d.txt";
    const fs::path landed =
        KillCommitIn(m_dir, KillAt::AfterEveryStep, [&] { return CommitSet("new"); });
    ASSERT_FALSE(landed.empty());
    classlib::SetWriteGuard([](const std::string& linuxPath) {
        return linuxPath.find("/.~link-backup-") == std::string::npos;
    });
    ::testing::internal::CaptureStderr();
    { FolderLock lock(m_dir.string(), 5000, 60000); }
    const std::string said = ::testing::internal::GetCapturedStderr();
    classlib::SetWriteGuard({});
    EXPECT_NE(said.find("cannot be put right whole; the backup \"" + fs::canonical(m_dir).string() +
                        "/.~link-backup-"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("cannot be removed: Operation not permitted"), std::string::npos) << said;
    EXPECT_EQ(said.find("was completed"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(landed));
    EXPECT_EQ(ofKind(".~link-backup-").size(), 4u) << "a backup went";
    const std::string next = NextRunLocks(m_dir, m_top / "said");
    EXPECT_NE(next.find("was completed: the new files stay"), std::string::npos) << next;
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "b.ssc", "c.txt"}));
}

// A set one of whose files is written through a link into another folder, killed before its
// first rename: its record names a folder besides its own and is set aside, and the line that
// says so tells where the earlier file of each target is kept.
TEST_F(FileSetCommit, ASetTornAcrossFoldersTellsWhereEachEarlierFileIsKept) {
    const fs::path other = m_top / "other";
    fs::create_directories(other);
    std::ofstream(other / "a.csv") << "earlier a.csv";
    fs::create_symlink(other / "a.csv", m_dir / "a.csv");
    std::ofstream(m_dir / "c.txt") << "earlier c.txt";
    ASSERT_FALSE(
        KillCommitIn(m_dir, KillAt::BeforeFirstRename, [&] { return CommitSet("new"); }).empty());
    const std::string said = NextRunLocks(m_dir, m_top / "said");
    EXPECT_NE(said.find("it names a folder besides its own"), std::string::npos) << said;
    for (const auto& [folder, name] : {std::pair{other, "a.csv"}, std::pair{m_dir, "c.txt"}}) {
        const std::string at = fs::canonical(folder).string() + "/";
        const std::size_t told = said.find("the earlier file of \"" + at + name +
                                           "\" is kept as \"" + at + ".~link-backup-");
        ASSERT_NE(told, std::string::npos) << said;
        const std::size_t start = said.find("as \"", told) + 4;
        const fs::path backup = said.substr(start, said.find('"', start) - start);
        EXPECT_EQ(Slurp(backup), std::string("earlier ") + name);
        fs::remove(backup);
    }
}

// A set one of whose files is written through a link into another folder commits under that
// folder's lock too, so that no run writing there meanwhile finds its backups without their
// record: another process keeping it locked for the whole wait ends the commit, naming that
// folder, with every file as it was.
TEST_F(FileSetCommit, ASetWrittenAcrossFoldersWaitsForTheOtherFoldersLock) {
    const fs::path other = m_top / "other";
    fs::create_directories(other);
    std::ofstream(other / "a.csv") << "earlier a.csv";
    fs::create_symlink(other / "a.csv", m_dir / "a.csv");
    LockHolder holder(other);
    ASSERT_TRUE(holder.Held());
    CFile a;
    Open(a, "a.csv", "new a");
    CFileSet set;
    set.Replace(a);
    std::string reason;
    try {
        set.Commit(win::ToDrivePath(m_dir.string()).c_str());
    } catch (const CFileException& e) {
        reason = e.m_reason;
    }
    holder.End();
    EXPECT_NE(
        reason.find("another run is writing into the folder " + fs::canonical(other).string()),
        std::string::npos)
        << reason;
    EXPECT_EQ(Names(other), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(Slurp(other / "a.csv"), "earlier a.csv");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
}

// A record of the first version, which holds no more than the inode of each new file: the file
// with that inode last written before the record is the killed run's own and the set is undone
// (a run later says so too, the record gone); one written since is someone's and stays, with the
// record and the backup; an earlier file whose name stands empty is put back.
TEST_F(FileSetCommit, ARecordOfTheFirstVersionTellsItsOwnFileByItsTime) {
    enum class Target { Own, SavedSince, None };
    for (Target target : {Target::Own, Target::SavedSince, Target::None}) {
        SCOPED_TRACE(static_cast<int>(target));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (target != Target::None) {
            std::ofstream(m_dir / "a.csv") << "new a";
            fs::last_write_time(m_dir / "a.csv",
                                fs::last_write_time(m_dir / "a.csv") - std::chrono::hours(1));
        }
        std::string backup;
        const std::string record = PlantRecord(m_dir, [&](unsigned long long number) {
            backup = ".~link-backup-" + Hex(number) + "-0-a.csv";
            std::ofstream(m_dir / backup) << "earlier a.csv";
            struct stat dir {
            }, b{}, a{};
            ::stat(m_dir.c_str(), &dir);
            ::stat((m_dir / backup).c_str(), &b);
            if (target != Target::None) ::stat((m_dir / "a.csv").c_str(), &a);
            auto n = [](unsigned long long v) { return std::to_string(v); };
            // a.csv, and b.csv new to the folder, which never landed.
            return std::vector<std::string>{"1",
                                            n(dir.st_dev),
                                            n(dir.st_ino),
                                            "",
                                            "2",
                                            "0",
                                            "1",
                                            "a.csv",
                                            backup,
                                            n(b.st_dev),
                                            n(b.st_ino),
                                            ".~link-" + Hex(a.st_ino),
                                            n(a.st_dev),
                                            n(a.st_ino),
                                            "0",
                                            "1",
                                            "b.csv",
                                            "",
                                            "0",
                                            "0",
                                            ".~link-" + Hex(1),
                                            n(dir.st_dev),
                                            "1"};
        });
        if (target == Target::SavedSince) {
            // Saved in place, an hour after the record: its inode kept, its time not.
            std::ofstream(m_dir / "a.csv") << "a.csv saved";
            fs::last_write_time(m_dir / "a.csv",
                                fs::last_write_time(m_dir / record) + std::chrono::hours(1));
        }
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        if (target == Target::SavedSince) {
            EXPECT_NE(said.find("\"a.csv\" was saved since the commit began and is kept"),
                      std::string::npos)
                << said;
            EXPECT_EQ(Slurp(m_dir / "a.csv"), "a.csv saved");
            EXPECT_EQ(Slurp(m_dir / backup), "earlier a.csv");
            EXPECT_TRUE(fs::exists(m_dir / record));
            continue;
        }
        EXPECT_EQ(said, "an interrupted commit of 2 files in " + fs::canonical(m_dir).string() +
                            " was undone: the earlier files are back\n");
        EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
        EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
        EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "");
    }
}

// Records of version 2, as the build before wrote them, which know each earlier file by its inode
// alone: one whose commit was killed while it removed its backups is completed, a file saved since
// kept; an earlier file under its name is taken for the one set aside only when it was last
// written before the record, and one with its inode written since is kept without being called
// back.
TEST_F(FileSetCommit, ARecordOfVersionTwoNeverCallsAFileWrittenSinceTheEarlierOne) {
    using Files = std::map<std::string, std::string>;
    auto n = [](unsigned long long v) { return std::to_string(v); };
    const unsigned long long nonce = 0x0123456789abcdefull;
    // A step of the record: its earlier file under its backup's name when `backupStands`, else
    // the file under the target's name when `earlierUnderName`, else one that is gone; its new
    // file the one under the target's name when `newInPlace`, else one that is gone.
    struct Step {
        const char* name;
        bool backupStands;
        bool earlierUnderName;
        bool newInPlace;
    };
    auto body = [&](unsigned long long number, const std::vector<Step>& steps) {
        const struct stat dir = Lstat(m_dir);
        std::vector<std::string> fields = {"1", n(dir.st_dev), n(dir.st_ino),
                                           "",  n(nonce),      n(steps.size())};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const std::string backup = ".~link-backup-" + Hex(number) + "-" + Hex(nonce) + "-" +
                                       std::to_string(i) + "-" + step.name;
            struct stat earlier {};
            earlier.st_dev = dir.st_dev;
            earlier.st_ino = 1;
            if (step.earlierUnderName) earlier = Lstat(m_dir / step.name);
            if (step.backupStands) {
                std::ofstream(m_dir / backup) << "earlier " << step.name;
                earlier = Lstat(m_dir / backup);
            }
            struct stat written {};
            written.st_dev = dir.st_dev;
            written.st_ino = 1;
            std::string bytes;
            if (step.newInPlace) {
                written = Lstat(m_dir / step.name);
                bytes = Slurp(m_dir / step.name);
            }
            for (const std::string& field :
                 {std::string("0"), std::string("1"), std::string(step.name), backup,
                  n(earlier.st_dev), n(earlier.st_ino), ".~link-" + Hex(written.st_ino),
                  n(written.st_dev), n(written.st_ino), n(bytes.size()), n(written.st_mtim.tv_sec),
                  n(written.st_mtim.tv_nsec), n(Digest(bytes))}) {
                fields.push_back(field);
            }
        }
        return fields;
    };
    const std::string folder = fs::canonical(m_dir).string();
    const struct {
        const char* what;
        Files before;              // the folder's files as the record is written
        std::vector<Step> steps;   // as the record names them
        const char* writtenSince;  // a file written over in place once the record is there
        std::string said;          // after the folder's path
        Files after;
    } cases[] = {
        // The backup left is known by its inode alone, which cannot prove it unchanged: it is
        // not removed, but named with where it is.
        {"killed while removing its backups, a.csv saved since",
         {{"a.csv", "saved a.csv"}, {"c.txt", "the new c.txt, of more than a word"}},
         {{"a.csv", false, false, false}, {"c.txt", true, false, true}},
         nullptr,
         " was completed: the new files stay; \"" + folder +
             "/BACKUP1\" is kept: the record cannot tell whether it is still the earlier file of "
             "\"c.txt\"; look at it, and remove it once it is not wanted; \"a.csv\" was saved "
             "since the commit began and is kept",
         {{"a.csv", "saved a.csv"},
          {"c.txt", "the new c.txt, of more than a word"},
          {"BACKUP1", "earlier c.txt"}}},
        {"no backup left, a.csv on the earlier file's inode written since",
         {{"a.csv", "earlier a.csv"}, {"c.txt", "saved c.txt"}},
         {{"a.csv", false, true, false}, {"c.txt", false, false, false}},
         "a.csv",
         " was put right as far as it can be: every earlier file of it not named here is back; "
         "\"c.txt\" is neither its earlier file nor the new one and is kept as it is, no copy of "
         "its earlier file being left; \"a.csv\" is kept as it is: a record of an earlier version "
         "cannot tell whether it is still its earlier file",
         {{"a.csv", "written since"}, {"c.txt", "saved c.txt"}}},
        {"killed before a.csv was backed up, a.csv last written long before",
         {{"a.csv", "earlier a.csv"}},
         {{"a.csv", false, true, false}},
         nullptr,
         " was undone: the earlier files are back",
         {{"a.csv", "earlier a.csv"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const auto& [name, text] : c.before) {
            std::ofstream(m_dir / name) << text;
            fs::last_write_time(m_dir / name,
                                fs::last_write_time(m_dir / name) - std::chrono::hours(1));
        }
        const std::string record = PlantRecord(
            m_dir, [&](unsigned long long number) { return body(number, c.steps); }, 0, 2);
        // BACKUP1 stands for the name of the second step's backup.
        const std::string backup1 = ".~link-backup-" + record.substr(std::strlen(".~link-set-")) +
                                    "-" + Hex(nonce) + "-1-c.txt";
        auto named = [&](std::string text) {
            if (const std::size_t at = text.find("BACKUP1"); at != std::string::npos) {
                text.replace(at, std::strlen("BACKUP1"), backup1);
            }
            return text;
        };
        if (c.writtenSince != nullptr) std::ofstream(m_dir / c.writtenSince) << "written since";
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        EXPECT_EQ(said, "an interrupted commit of " + std::to_string(c.steps.size()) +
                            " files in " + folder + named(c.said) + "\n");
        Files now, after;
        for (const auto& name : Names(m_dir)) now[name] = Slurp(m_dir / name);
        for (const auto& [name, text] : c.after) after[named(name)] = text;
        EXPECT_EQ(now, after);
    }
}

// The folder swapped for a link to a guarded place (the books' home) between the files' opening
// and the commit: the commit's lock would land in the home, so its record is refused there and
// the commit fails, leaving nothing in the home and every earlier file as it was.
TEST_F(FileSetCommit, NoRecordIsWrittenWhereTheGuardForbids) {
    const fs::path home = m_top / "home";
    fs::create_directories(home);
    books::ClearWriteGuards();
    books::GuardFromWrites(home.string(), books::GuardedPlace::Home);
    classlib::SetWriteGuard([](const std::string& linuxPath) {
        return books::GuardedPlaceOf(linuxPath) == books::GuardedPlace::None;
    });
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    CFile a, b;
    Open(a, "a.csv", "new a");
    Open(b, "b.ssc", "new b");
    const fs::path opened = m_top / "opened";
    RenameFolder(m_dir, opened);
    fs::create_directory_symlink(home, m_dir);
    CFileSet set;
    set.Replace(a);
    set.Replace(b);
    EXPECT_THROW(set.Commit(win::ToDrivePath(m_dir.string()).c_str()), CFileException);
    classlib::SetWriteGuard({});
    books::ClearWriteGuards();
    EXPECT_EQ(Names(home), std::vector<std::string>{});
    EXPECT_EQ(Names(opened), std::vector<std::string>{"a.csv"});
    EXPECT_EQ(Slurp(opened / "a.csv"), "earlier a.csv");
    fs::remove(m_dir);
    RenameFolder(opened, m_dir);
}

// Records left in a folder the users share by someone else, each whole and named for its own
// inode as a commit's are: the next holder of the folder's lock touches nothing they name, the
// books beside the folder least of all, sets each aside under a name no run reads and names it
// with the folder on standard error.
TEST_F(FileSetCommit, ARecordPlantedInTheFolderTouchesNothingItNames) {
    const fs::path books = m_top / "books.db";
    books::ClearWriteGuards();
    books::GuardFromWrites(books.string(), books::GuardedPlace::Books);
    classlib::SetWriteGuard([](const std::string& linuxPath) {
        return books::GuardedPlaceOf(linuxPath) == books::GuardedPlace::None;
    });
    auto n = [](unsigned long long v) { return std::to_string(v); };
    // The body of a record over the folders and steps given, each step its nine fields.
    using Body = std::function<std::vector<std::string>(unsigned long long number)>;
    // A record of this folder whose set is undone: `name` written as `written`, and a new file
    // that never landed.
    auto UndoneWith = [&](const std::string& name, const struct stat& written) {
        const struct stat dir = Lstat(m_dir);
        // clang-format off
        return std::vector<std::string>{
            "1", n(dir.st_dev), n(dir.st_ino), "", "2",
            "0", "1", name, "", "0", "0",
            ".~link-" + Hex(written.st_ino), n(written.st_dev), n(written.st_ino),
            "0", "1", "x.csv", "", "0", "0", ".~link-" + Hex(1), n(dir.st_dev), "1"};
        // clang-format on
    };
    const struct {
        const char* what;
        Body body;   // NULL: the record is no file of its own
        bool large;  // the record a sparse file larger than any record
    } cases[] = {
        {"a backup named ../books.db, the new file in place",
         [&](unsigned long long) {
             const struct stat dir = Lstat(m_dir), a = Lstat(m_dir / "a.csv"), db = Lstat(books);
             return std::vector<std::string>{"1",          n(dir.st_dev), n(dir.st_ino),
                                             "",           "1",           "0",
                                             "1",          "a.csv",       "../books.db",
                                             n(db.st_dev), n(db.st_ino),  ".~link-" + Hex(a.st_ino),
                                             n(a.st_dev),  n(a.st_ino)};
         },
         false},
        {"the books' folder named by path, the books as a new file",
         [&](unsigned long long number) {
             const fs::path planted = m_top / (".~link-backup-" + Hex(number) + "-0-books.db");
             std::ofstream(planted) << "planted";
             const struct stat dir = Lstat(m_dir), top = Lstat(m_top), db = Lstat(books),
                               p = Lstat(planted);
             return std::vector<std::string>{
                 "2", n(dir.st_dev), n(dir.st_ino), "", n(top.st_dev), n(top.st_ino),
                 m_top.string(), "2",
                 // The books "replaced" by the killed commit, the earlier file the planted one.
                 "1", "1", "books.db", planted.filename().string(), n(p.st_dev), n(p.st_ino),
                 ".~link-" + Hex(db.st_ino), n(db.st_dev), n(db.st_ino),
                 // A new file that never landed, so the set is undone.
                 "0", "1", "x.csv", "", "0", "0", ".~link-" + Hex(1), n(dir.st_dev), "1"};
         },
         false},
        {"a target that is a link to the books",
         [&](unsigned long long) { return UndoneWith("report.csv", Lstat(m_dir / "report.csv")); },
         false},
        {"a new file named ../books.db",
         [&](unsigned long long) {
             const struct stat dir = Lstat(m_dir), db = Lstat(books);
             return std::vector<std::string>{"1", n(dir.st_dev), n(dir.st_ino), "",          "1",
                                             "0", "1",           "a.csv",       "",          "0",
                                             "0", "../books.db", n(db.st_dev),  n(db.st_ino)};
         },
         false},
        {"a target named ../notes.txt, beside a new file that never landed",
         [&](unsigned long long) { return UndoneWith("../notes.txt", Lstat(m_top / "notes.txt")); },
         false},
        {"a record written for another folder",
         [&](unsigned long long) {
             const struct stat top = Lstat(m_top), a = Lstat(m_dir / "a.csv");
             return std::vector<std::string>{"1",         n(top.st_dev), n(top.st_ino),
                                             "",          "1",           "0",
                                             "1",         "a.csv",       "",
                                             "0",         "0",           ".~link-" + Hex(a.st_ino),
                                             n(a.st_dev), n(a.st_ino)};
         },
         false},
        {"a record larger than any", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_top);
        fs::create_directories(m_dir);
        std::ofstream(books) << "books";
        std::ofstream(m_dir / "a.csv") << "a";
        std::ofstream(m_top / "notes.txt") << "notes";
        fs::create_symlink("../books.db", m_dir / "report.csv");
        const std::string record = PlantRecord(m_dir, c.body, c.large ? 1ull << 30 : 0);
        std::map<std::string, std::string> before;
        for (const fs::path& folder : {m_top, m_dir}) {
            for (const auto& name : Names(folder)) {
                const fs::path path = folder / name;
                if (name == record || fs::is_directory(fs::symlink_status(path))) continue;
                before[path.string()] = fs::is_symlink(path)
                                            ? "-> " + fs::read_symlink(path).string()
                                        : c.large && name == record ? ""
                                                                    : Slurp(path);
            }
        }

        ::testing::internal::CaptureStderr();
        { FolderLock lock(m_dir.string(), 5000, 60000); }
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(Slurp(books), "books");
        const std::string aside = ".~link-aside-" + record.substr(std::strlen(".~link-set-"));
        std::map<std::string, std::string> after;
        for (const fs::path& folder : {m_top, m_dir}) {
            for (const auto& name : Names(folder)) {
                const fs::path path = folder / name;
                if (name == aside || fs::is_directory(fs::symlink_status(path))) continue;
                after[path.string()] =
                    fs::is_symlink(path) ? "-> " + fs::read_symlink(path).string() : Slurp(path);
            }
        }
        EXPECT_TRUE(after == before) << "a file changed";
        EXPECT_TRUE(fs::exists(fs::symlink_status(m_dir / aside))) << "not set aside";
        EXPECT_NE(said.find("the commit record " + record + " in " + fs::canonical(m_dir).string()),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("nothing it names is touched, and it is set aside as " + aside),
                  std::string::npos)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

        // Set aside, it is read by no later holder of the lock.
        ::testing::internal::CaptureStderr();
        { FolderLock lock(m_dir.string(), 5000, 60000); }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    classlib::SetWriteGuard({});
    books::ClearWriteGuards();
}

// A target the set removes that is a symbolic link (the asset export's error list may be one) is
// backed up and put back as the link itself: a link with nothing behind it or one into another
// file system is no failure, and the undo brings back the link, not a copy of what it names.
TEST_F(FileSetCommit, ALinkTheSetRemovesIsKeptAndPutBackAsTheLink) {
    for (const char* to : {"nowhere", "/proc/version", "a.csv"}) {
        SCOPED_TRACE(to);
        for (bool fails : {true, false}) {
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            std::ofstream(m_dir / "a.csv") << "earlier a.csv";
            fs::create_symlink(to, m_dir / "d.txt");
            CFile a, b;
            Open(a, "a.csv", "new a");
            Open(b, "b.ssc", "new b");
            CFileSet set;
            set.Remove(Drive("d.txt").c_str());
            set.Replace(a);
            set.Replace(b);
            g_renames = 0;
            g_failAt = fails ? 2 : 0;
            bool committed = true;
            try {
                set.Commit(win::ToDrivePath(m_dir.string()).c_str());
            } catch (const CFileException&) {
                committed = false;
            }
            EXPECT_EQ(committed, !fails);
            if (fails) {
                EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "d.txt"}));
                EXPECT_TRUE(fs::is_symlink(m_dir / "d.txt"));
                EXPECT_EQ(fs::read_symlink(m_dir / "d.txt"), to);
                EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
            } else {
                EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "b.ssc"}));
                EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
            }
        }
    }
}

// Two steps of one set on one file (a link's name and the file it names) would leave the file to
// whichever came last: the set is refused and every target stays as it was.
TEST_F(FileSetCommit, TwoStepsOnOneFileAreRefused) {
    for (bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "a removal" : "a second file");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "a.csv") << "earlier a.csv";
        fs::create_symlink("a.csv", m_dir / "x.csv");
        CFile a, x;
        Open(a, "x.csv", "new x");
        CFileSet set;
        set.Replace(a);
        if (removal) {
            set.Remove(Drive("a.csv").c_str());
        } else {
            Open(x, "a.csv", "new a");
            set.Replace(x);
        }
        EXPECT_THROW(set.Commit(win::ToDrivePath(m_dir.string()).c_str()), CFileException);
        EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"a.csv", "x.csv"}));
        EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
    }
}

// The lock's wait: a holder that changes nothing in the folder is waited for the short limit
// only; one that keeps changing it is getting on and is waited for past that limit, but never
// past the longest; a holder that lets go is followed. The holder is another open of the folder.
TEST_F(FileSetCommit, TheFolderLockWaitsForABusyHolderUpToTheLongestWait) {
    const struct {
        bool changes;  // the holder keeps changing the folder
        int waitMs;
        int longestMs;
        int releaseMs;  // when the holder lets go by itself
        bool held;
    } cases[] = {
        {false, 300, 120000, 120000, false},
        {false, 120000, 120000, 300, true},
        {true, 300, 120000, 1500, true},
        {true, 120000, 1000, 120000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.changes) + " " + std::to_string(c.waitMs) + " " +
                     std::to_string(c.longestMs));
        std::atomic<bool> stop{false};
        std::atomic<bool> holding{false};
        std::promise<void> locked;
        std::thread holder([&] {
            const int fd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            holding = true;
            locked.set_value();
            const double start = Seconds();
            while (!stop && (Seconds() - start) * 1000 < c.releaseMs) {
                if (c.changes) {
                    std::ofstream(m_dir / "busy") << "x";
                    fs::remove(m_dir / "busy");
                } else {
                    usleep(1000);
                }
            }
            holding = false;
            close(fd);
        });
        locked.get_future().wait();
        bool held = false;
        bool holderStillThere = false;
        {
            FolderLock lock(m_dir.string(), c.waitMs, c.longestMs);
            held = lock.Held();
            holderStillThere = holding;
            if (!held) {
                EXPECT_EQ(lock.Error(), EWOULDBLOCK);
            }
        }
        stop = true;
        holder.join();
        EXPECT_EQ(held, c.held);
        // A wait given up is given up on a holder that is still there.
        if (!c.held) {
            EXPECT_TRUE(holderStillThere);
        }
    }
}

// A killed run's names of passage (the way to a temporary file where the file system has no
// unnamed files, left empty by a run killed before it wrote) are swept by the rule of the
// temporary files; a user's files of like names, a file with bytes under such a name, a set's
// record and its backups stay.
TEST_F(FileSetCommit, TheSweepTakesAKilledRunsNamesOfPassageAndNothingElse) {
    const std::vector<std::string> swept = {".~link-new-0123456789abcdef",
                                            ".~link-new-ffffffffffffffff"};
    const std::vector<std::string> kept = {".~link-new-0123456789ABCDEF",
                                           ".~link-new-0123456789abcde",
                                           ".~link-new-0123456789abcdef0",
                                           ".~link-new-",
                                           "x.~link-new-0123456789abcdef",
                                           ".~link-set-0123456789abcdef",
                                           ".~link-backup-0123456789abcdef-0-a.csv",
                                           ".~link-new-00000000000000aa"};
    for (const auto& name : swept) std::ofstream(m_dir / name) << "";
    for (const auto& name : kept) std::ofstream(m_dir / name) << "other";
    usleep(20000);
    const pid_t sweeper = fork();
    ASSERT_GE(sweeper, 0);
    if (sweeper == 0) {
        setenv("FILE_SET_SWEEP", m_dir.c_str(), 1);
        execl("/proc/self/exe", "classlib_tests",
              "--gtest_filter=FileSetSweep.DISABLED_SweepsTheFolderAsARunWould",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    waitpid(sweeper, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(m_dir), expected);
}

// The asset export's earlier set, its error list a file or a link.
void PlaceEarlierSet(const fs::path& folder, bool linkedErrors) {
    std::ofstream(folder / "o.csv") << "earlier o.csv";
    std::ofstream(folder / "syurui.SSC") << "earlier syurui.SSC";
    if (linkedErrors) {
        fs::create_symlink("elsewhere", folder / "err.txt");
    } else {
        std::ofstream(folder / "err.txt") << "earlier err.txt";
    }
}

// What a file is, to compare: a regular file's bytes, a link's "-> " and the path it holds.
std::string Content(const fs::path& path) {
    if (fs::is_symlink(fs::symlink_status(path))) return "-> " + fs::read_symlink(path).string();
    return Slurp(path);
}

// Every name in the folder and what it holds.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& name : Names(folder)) contents[name] = Content(folder / name);
    return contents;
}

// A run in a process of its own that takes the folder's lock (and so puts it right) and lets it
// go, killed once it has made `killAfter` changes to files (0: never): whether it was killed, and
// what it said on standard error.
std::pair<bool, std::string> LockInAChild(const fs::path& folder, const fs::path& said,
                                          int killAfter) {
    const auto [status, text] = InAChild(said, [&] {
        g_changes = 0;
        g_killAfterChanges = killAfter;
        FolderLock lock(folder.string(), 5000, 60000);
    });
    return {Killed(status), text};
}

// The backup of the target `name` in `folder` that stands; empty when none does.
std::string BackupOf(const fs::path& folder, const std::string& name) {
    for (const auto& held : Names(folder)) {
        if (held.rfind(".~link-backup-", 0) == 0 && held.size() > name.size() &&
            held.compare(held.size() - name.size() - 1, std::string::npos, "-" + name) == 0) {
            return held;
        }
    }
    return {};
}

// The set of the sweep, as the asset export writes one: two files replaced and a third (an error
// list, here a regular file or a link) removed.
struct SweepSet {
    std::map<std::string, std::string> earlier, written;
    std::string removed = "err.txt";
    std::string saved = "syurui.SSC";  // the file a user saves between the kill and the next run
    std::string savedText = "saved syurui.SSC";
    bool savedHadTheNewFile = false;  // the new kinds file is known to have taken its name
};

// A run in a process of its own whose put-right a user's save by rename of the set's kinds file
// comes at: just before (with `after`, just after) its call of number `call` among those that name
// that file, the put-right then going on to its end. What it said; `beforeSave` what the file held
// just before the save ("" when none stood there), and `late` whether the put-right named the file
// no more after the save. The file "saved" beside the folder tells that the save was made.
std::string SavedDuringThePutRight(const fs::path& folder, const fs::path& top, const SweepSet& set,
                                   int call, bool after, std::string& beforeSave, bool& late) {
    const fs::path saved = top / "saved", lateFile = top / "late";
    const auto [status, text] = InAChild(top / "said", [&] {
        int atSave = 0;
        g_watchedName = set.saved;
        g_namingCalls = 0;
        g_saveAfterCall = after;
        g_save = [&] {
            atSave = g_namingCalls;
            const fs::path target = folder / set.saved;
            const std::string held =
                fs::exists(fs::symlink_status(target)) ? Content(target) : std::string();
            std::ofstream(top / "saving") << set.savedText;
            syscall(SYS_renameat2, AT_FDCWD, (top / "saving").c_str(), AT_FDCWD, target.c_str(), 0);
            std::ofstream(saved, std::ios::binary) << held;
        };
        g_saveAtCall = call;
        { FolderLock lock(folder.string(), 5000, 60000); }
        g_saveAtCall = 0;
        if (fs::exists(saved)) std::ofstream(lateFile) << (after && g_namingCalls == atSave);
    });
    EXPECT_TRUE(ExitedWell(status)) << status;
    beforeSave = fs::exists(saved) ? Slurp(saved) : std::string();
    late = fs::exists(lateFile) && Slurp(lateFile) == "1";
    fs::remove(lateFile);
    return text;
}

// Whether `line`, said by a run, is true of the folder as it holds `now` (names in `folder`) after
// that run; `why` says where not.
bool TrueOf(const std::string& line, const std::map<std::string, std::string>& now,
            const std::string& folder, const SweepSet& set, std::string& why) {
    auto has = [&](const std::string& name) { return now.count(name) != 0; };
    auto holds = [&](const std::string& name, const std::string& text) {
        return has(name) && now.at(name) == text;
    };
    auto anywhere = [&](const std::string& text) {
        for (const auto& [name, held] : now) {
            if (held == text) return true;
        }
        return false;
    };
    auto wrong = [&](const std::string& what) {
        why = what + " in: " + line;
        return false;
    };
    // A name as the line quotes it: a target alone or a path in the folder.
    auto unquote = [&](std::string text) {
        if (text.size() >= 2 && text.front() == '"') text = text.substr(1, text.find('"', 1) - 1);
        if (text.rfind(folder + "/", 0) == 0) text = text.substr(folder.size() + 1);
        return text;
    };
    const std::string head = "an interrupted commit of 3 files in " + folder + " ";
    if (line.rfind(folder + " holds backups of earlier files", 0) == 0) {
        const std::size_t from = line.find("them: ") + 6;
        const std::string list = line.substr(from, line.find("; nothing removes them") - from);
        for (std::size_t at = list.find('"'); at != std::string::npos;
             at = list.find('"', list.find('"', at + 1) + 1)) {
            const std::string name = unquote(list.substr(at));
            if (!has(name)) return wrong(name + " is not there");
        }
        return true;
    }
    if (line.rfind(head, 0) != 0) return wrong("a line of another kind");
    std::vector<std::string> clauses;
    const std::string rest = line.substr(head.size());
    for (std::size_t from = 0;;) {
        const std::size_t to = rest.find("; ", from);
        clauses.push_back(rest.substr(from, to - from));
        if (to == std::string::npos) break;
        from = to + 2;
    }
    std::set<std::string> named;   // the targets a clause speaks of
    std::set<std::string> keptAs;  // hidden names a clause says an earlier file is kept under
    for (std::size_t i = 1; i < clauses.size(); ++i) {
        const std::string& c = clauses[i];
        const std::string name = unquote(c);
        auto says = [&](const char* text) { return c.find(text) != std::string::npos; };
        if (c.rfind("its earlier file is kept as ", 0) == 0) {
            const std::string kept = unquote(c.substr(std::strlen("its earlier file is kept as ")));
            bool earlier = false;
            for (const auto& [target, text] : set.earlier) earlier |= holds(kept, text);
            if (!earlier) return wrong(kept + " is no earlier file");
            keptAs.insert(kept);
        } else if (c.rfind("its record ", 0) == 0) {
            const std::string record = c.substr(11, c.find(' ', 11) - 11);
            if (!has(record)) return wrong("the record is gone");
        } else if (says(" was saved since the commit began and is kept")) {
            named.insert(name);
            if (!has(name) || holds(name, set.earlier.at(name)) ||
                (set.written.count(name) && holds(name, set.written.at(name)))) {
                return wrong(name + " was not saved since");
            }
        } else if (says(" was removed since the commit began")) {
            named.insert(name);
            if (has(name)) return wrong(name + " is there");
        } else if (says(" is gone, and no copy of its earlier file is left")) {
            named.insert(name);
            if (has(name) || anywhere(set.earlier.at(name))) return wrong(name + " is not lost");
        } else if (says(" is neither its earlier file nor the new one")) {
            named.insert(name);
            if (!has(name) || holds(name, set.earlier.at(name)) ||
                (set.written.count(name) && holds(name, set.written.at(name))) ||
                anywhere(set.earlier.at(name))) {
                return wrong(name + " is one of them, or its earlier file is left");
            }
        } else if (says(" keeps its earlier file, the new one never having") ||
                   says(" holds its earlier file again, put back since")) {
            named.insert(name);
            if (!holds(name, set.earlier.at(name))) return wrong(name + " is not its earlier file");
            if (says(" never having") && name == set.saved && set.savedHadTheNewFile) {
                return wrong(name + " had the new file");
            }
        } else if (says(" holds what stood under ")) {
            const std::size_t under = c.find(" holds what stood under ") + 24;
            named.insert(unquote(c.substr(under)));
            if (!has(name)) return wrong(name + " is not there");
        } else if (says(" keeps the new file, its backup ")) {
            named.insert(name);
            if (!set.written.count(name) || !holds(name, set.written.at(name))) {
                return wrong(name + " is not the new file");
            }
        } else if (says(" is not the earlier file of ")) {
            const std::size_t of = c.find(" is not the earlier file of ") + 28;
            const std::string target = unquote(c.substr(of));
            named.insert(target);
            if (!has(name) || holds(name, set.earlier.at(target))) {
                return wrong(name + " is the earlier file");
            }
        } else {
            return wrong("a clause the sweep does not expect: " + c);
        }
    }
    const std::string& way = clauses[0];
    const bool undone = way == "was undone: the earlier files are back" ||
                        way ==
                            "was put right as far as it can be: every earlier file of it not "
                            "named here is back";
    const bool completed = way.rfind("was completed: the new files stay", 0) == 0;
    if (!undone && !completed && way != "cannot be put right whole") {
        return wrong("a way the sweep does not expect");
    }
    for (const auto& [name, text] : set.earlier) {
        if (named.count(name)) continue;
        if (undone && !holds(name, text)) return wrong(name + " is not back");
        if (completed && name == set.removed && has(name)) return wrong(name + " is there");
        if (completed && name != set.removed && !holds(name, set.written.at(name))) {
            return wrong(name + " is not the new file");
        }
    }
    if (undone || way == "was completed: the new files stay and their backups are removed") {
        for (const auto& [name, text] : now) {
            if (name.rfind(".~link-", 0) == 0 && !keptAs.count(name)) {
                return wrong(name + " is left");
            }
        }
    }
    return true;
}

// How a user or a person comes between a killed commit and the runs after it in the sweep.
enum class Between {
    Nothing,
    SavedInPlace,          // the kinds file saved in place after the kill
    SavedByRename,         // the kinds file saved as editors save (a new file renamed over it)
    SavedDuringPutRight,   // the same, just before a call of the next run's put-right
    SavedAfterACall,       // the same, just after one
    BackupMovedBackByHand  // the kinds file's backup moved back under its name by a person
};
struct SweepCase {
    const char* name;
    bool linkedErrors;  // the earlier error list a link
    Between between;
};

class FileSetSweepKills : public FileSetCommit, public ::testing::WithParamInterface<SweepCase> {};

// Every kill point of a commit of an asset export's set against every kill point of the put-right
// the next run makes, with what a user or a person does between them (one kind of it per case),
// and two more runs after: no earlier file is lost unless the set was completed, no save is lost,
// every line a run says is true of the folder as that run leaves it, and a folder whose record is
// gone holds one set or the other, a file the user saved or a person put back aside. A save made
// during the put-right lands before or after each of its calls that names the kinds file (a save
// between two calls that do not is the same as one just before the next that does); the put-right
// then runs to its end. A person's hand restore moves the kinds file's backup back where the
// commit had renamed every new file in, before it removed its backups or between their removals.
TEST_P(FileSetSweepKills, EveryKillOfACommitAndOfItsPutRightLeavesEveryFileAndSaysTrue) {
    const SweepCase mode = GetParam();
    const bool link = mode.linkedErrors;
    const bool duringPutRight =
        mode.between == Between::SavedDuringPutRight || mode.between == Between::SavedAfterACall;
    constexpr int kWorkers = 4;
    int pairs = 0, lost = 0, falseLines = 0, torn = 0;
    std::vector<std::string> faults;
    g_noSyncs = true;
    SweepSet set;
    set.earlier = {{"o.csv", "earlier o.csv"},
                   {"syurui.SSC", "earlier syurui.SSC"},
                   {"err.txt", link ? "-> elsewhere" : "earlier err.txt"}};
    set.written = {{"o.csv", "new o.csv"}, {"syurui.SSC", "new syurui.SSC"}};
    auto commit = [&] { CommitAssetSet("new"); };
    // Each kill point of the commit is swept by a process of its own in a folder of its own, a
    // few at a time, which leaves its tally in a file there.
    bool commitKilled = true;
    for (int first = 1; commitKilled; first += kWorkers) {
        std::vector<std::pair<pid_t, fs::path>> workers;
        for (int c = first; c < first + kWorkers; ++c) {
            const fs::path top = m_top / ("sweep" + std::to_string(c));
            const pid_t worker = fork();
            if (worker == 0) {
                m_dir = top / "out";
                fs::create_directories(m_dir);
                const std::string folder = fs::canonical(m_dir).string();
                std::vector<std::string> faults;
                int pairs = 0, lost = 0, falseLines = 0, torn = 0;
                bool commitKilled = true;
                // p: where the put-right is killed, or (a save during it) the call the save comes
                // at.
                bool more = true;
                for (int p = 1; more; ++p) {
                    const std::string pair =
                        std::string(mode.name) + ", commit killed at " + std::to_string(c) +
                        ", put-right " + (duringPutRight ? "saved over at call " : "killed at ") +
                        std::to_string(p);
                    fs::remove_all(m_dir);
                    fs::create_directories(m_dir);
                    fs::remove(top / "saved");
                    PlaceEarlierSet(m_dir, link);
                    commitKilled = Killed(InAChild(top / "said", [&] {
                                              g_killAfterChanges = c;
                                              g_changes = 0;
                                              commit();
                                          }).first);
                    if (!commitKilled) break;
                    const fs::path saved = m_dir / set.saved;
                    // A hand restore needs the kinds file renamed in and its backup still there.
                    bool restored = false;
                    // No backup removed yet: the earlier set could be put back whole.
                    bool everyBackupStood = false;
                    if (mode.between == Between::BackupMovedBackByHand) {
                        const std::string backup = BackupOf(m_dir, set.saved);
                        if (backup.empty() || Content(saved) != set.written.at(set.saved)) break;
                        std::size_t backups = 0;
                        for (const auto& name : Names(m_dir)) {
                            backups += name.rfind(".~link-backup-", 0) == 0;
                        }
                        everyBackupStood = backups == set.earlier.size();
                        RenameFolder(m_dir / backup, saved);
                        restored = true;
                        set.savedHadTheNewFile = true;
                    }
                    // Whether the earlier file to be saved over is kept apart from the file the
                    // save lands in.
                    bool earlierApart =
                        mode.between == Between::Nothing || duringPutRight || restored;
                    {
                        struct stat target {};
                        const bool stands = lstat(saved.c_str(), &target) == 0;
                        for (const auto& name : Names(m_dir)) {
                            struct stat st {};
                            lstat((m_dir / name).c_str(), &st);
                            if (Content(m_dir / name) == set.earlier.at(set.saved) &&
                                (mode.between != Between::SavedInPlace || !stands ||
                                 st.st_ino != target.st_ino) &&
                                (mode.between != Between::SavedByRename || name != set.saved)) {
                                earlierApart = true;
                            }
                        }
                    }
                    if (mode.between == Between::SavedInPlace) {
                        std::ofstream(saved) << set.savedText;
                    } else if (mode.between == Between::SavedByRename) {
                        std::ofstream(top / "saving") << set.savedText;
                        RenameFolder(top / "saving", saved);
                    }
                    // What the kinds file held just before a save during the put-right, and
                    // whether the put-right looked at it after.
                    std::string beforeSave;
                    bool saveCameLate = false;
                    for (int run = 1; run <= 3; ++run) {
                        // Where no hidden file is left a later run has nothing to read.
                        bool hidden = false;
                        for (const auto& name : Names(m_dir)) hidden |= name.rfind(".~", 0) == 0;
                        if (run == 3 && !hidden) break;
                        bool killed = false;
                        std::string said;
                        if (run == 1 && duringPutRight) {
                            said = SavedDuringThePutRight(m_dir, top, set, p,
                                                          mode.between == Between::SavedAfterACall,
                                                          beforeSave, saveCameLate);
                            if (!fs::exists(top / "saved")) {
                                more = false;
                                break;
                            }
                        } else {
                            std::tie(killed, said) =
                                LockInAChild(m_dir, top / "said", run == 1 ? p : 0);
                            if (run == 1) more = killed;
                        }
                        if (run == 1) ++pairs;
                        auto now = Contents(m_dir);
                        // A save after the put-right's last look is judged as if not yet made.
                        if (run == 1 && saveCameLate) {
                            if (beforeSave.empty()) {
                                now.erase(set.saved);
                            } else {
                                now[set.saved] = beforeSave;
                            }
                        }
                        std::istringstream lines(said);
                        for (std::string line, why; std::getline(lines, line);) {
                            if (!TrueOf(line, now, folder, set, why)) {
                                ++falseLines;
                                faults.push_back(pair + ", run " + std::to_string(run) + ": " +
                                                 why);
                            }
                        }
                    }
                    if (!more && duringPutRight) break;
                    const auto now = Contents(m_dir);
                    auto holds = [&](const std::string& name, const std::string& text) {
                        return now.count(name) != 0 && now.at(name) == text;
                    };
                    const bool saves = mode.between != Between::Nothing && !restored;
                    // The kinds file as a user or a person left it: their own, never the run's.
                    const bool theirs = (saves && holds(set.saved, set.savedText)) ||
                                        (restored && holds(set.saved, set.earlier.at(set.saved)));
                    const bool completed = holds("o.csv", "new o.csv") && !now.count("err.txt") &&
                                           (holds("syurui.SSC", "new syurui.SSC") || theirs);
                    bool undone = true;
                    for (const auto& [name, text] : set.earlier) {
                        if (!holds(name, text) && !(name == set.saved && theirs)) undone = false;
                    }
                    // A save by rename during the put-right over the earlier file back under its
                    // name is the user's own replacing it.
                    if (duringPutRight && beforeSave == set.earlier.at(set.saved)) {
                        earlierApart = false;
                    }
                    if (restored && everyBackupStood && completed) {
                        ++lost;
                        faults.push_back(pair +
                                         ": the set is completed around the file put back "
                                         "by hand, its other earlier files dropped");
                    }
                    for (const auto& [name, text] : set.earlier) {
                        bool somewhere = false;
                        for (const auto& [held, bytes] : now) somewhere |= bytes == text;
                        if (!completed && !somewhere && (name != set.saved || earlierApart)) {
                            ++lost;
                            faults.push_back(pair + ": the earlier " + name + " is lost");
                        }
                    }
                    bool saveKept = !saves;
                    for (const auto& [held, bytes] : now) saveKept |= bytes == set.savedText;
                    if (!saveKept) {
                        ++lost;
                        faults.push_back(pair + ": the save is lost");
                    }
                    bool recordStands = false;
                    for (const auto& [name, bytes] : now) {
                        recordStands |= name.rfind(".~link-set-", 0) == 0;
                    }
                    if (!recordStands && !completed && !undone) {
                        ++torn;
                        faults.push_back(pair + ": the set is torn, with no record");
                    }
                }
                std::ofstream tally(top / "tally");
                tally << commitKilled << ' ' << pairs << ' ' << lost << ' ' << falseLines << ' '
                      << torn << '\n';
                for (const std::string& fault : faults) tally << fault << '\n';
                tally.close();
                _exit(0);
            }
            workers.emplace_back(worker, top);
        }
        for (const auto& [worker, top] : workers) {
            int status = -1;
            waitpid(worker, &status, 0);
            std::ifstream tally(top / "tally");
            int killed = 0, n[4] = {};
            if (!(tally >> killed >> n[0] >> n[1] >> n[2] >> n[3])) {
                ADD_FAILURE() << "no tally from " << top << ": " << status;
            }
            pairs += n[0];
            lost += n[1];
            falseLines += n[2];
            torn += n[3];
            commitKilled = commitKilled && killed != 0;
            std::string line;
            std::getline(tally, line);
            while (std::getline(tally, line)) faults.push_back(line);
            fs::remove_all(top);
        }
    }
    g_noSyncs = false;
    std::printf(
        "put-right sweep, %s: %d cases tried, %d files lost, %d false lines, %d torn sets\n",
        mode.name, pairs, lost, falseLines, torn);
    EXPECT_GT(pairs, 10);
    EXPECT_EQ(lost + falseLines + torn, 0);
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i) ADD_FAILURE() << faults[i];
}

INSTANTIATE_TEST_SUITE_P(
    , FileSetSweepKills,
    ::testing::Values(SweepCase{"Untouched", false, Between::Nothing},
                      SweepCase{"LinkedErrorList", true, Between::Nothing},
                      SweepCase{"SavedInPlace", false, Between::SavedInPlace},
                      SweepCase{"SavedByRename", false, Between::SavedByRename},
                      SweepCase{"SavedBeforeAPutRightCall", false, Between::SavedDuringPutRight},
                      SweepCase{"SavedAfterAPutRightCall", false, Between::SavedAfterACall},
                      SweepCase{"BackupMovedBackByHand", false, Between::BackupMovedBackByHand}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// A record as the build before wrote it for an earlier file too large for its digest (its status
// alone recorded), killed after every rename: its backup cannot be proved the earlier file, so it
// is not removed but named with where it is, and the set is completed.
TEST_F(FileSetCommit, ABackupItsRecordHoldsNoDigestOfIsKeptAndNamed) {
    for (const char* name : {"a.csv", "c.txt", "d.txt"}) {
        std::ofstream(m_dir / name) << "earlier " << name;
    }
    const fs::path record =
        KillCommitIn(m_dir, KillAt::AfterEveryStep, [&] { return CommitSet("new"); });
    ASSERT_FALSE(record.empty());
    // The record's fields, each its length, ':', its bytes and ','; a.csv's earlier file then
    // marked as not digested, the record written again in place (its inode, and so its name,
    // kept).
    const std::string bytes = Slurp(record);
    std::vector<std::string> fields;
    for (std::size_t at = bytes.find('\n') + 1; at < bytes.size();) {
        const std::size_t colon = bytes.find(':', at);
        const std::size_t length = std::stoul(bytes.substr(at, colon - at));
        fields.push_back(bytes.substr(colon + 1, length));
        at = colon + 1 + length + 1;
    }
    // Six fields of the folder and the set, then eighteen of each step; the earlier file's
    // digest is the last two of a step's.
    ASSERT_EQ(fields.size(), 6u + 4 * 18);
    ASSERT_EQ(fields[6 + 2], "a.csv");
    const std::string backup = fields[6 + 3];
    fields[6 + 16] = "0";
    fields[6 + 17] = "0";
    std::ofstream(record, std::ios::binary | std::ios::in | std::ios::trunc)
        << classlib_test::RecordBytes(fields, 3);
    const std::string folder = fs::canonical(m_dir).string();
    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"),
              "an interrupted commit of 4 files in " + folder +
                  " was completed: the new files stay; \"" + folder + "/" + backup +
                  "\" is kept: the record cannot tell whether it is still the earlier file of "
                  "\"a.csv\"; look at it, and remove it once it is not wanted\n");
    EXPECT_EQ(Contents(m_dir), (std::map<std::string, std::string>{{"a.csv", "new a"},
                                                                   {"b.ssc", "new b"},
                                                                   {"c.txt", "new c"},
                                                                   {backup, "earlier a.csv"}}));
}

// An export killed once its CSV had landed, whose next run is ended just before it gives the CSV
// its earlier file back (the kinds file and the error list put back already): by SIGKILL, and the
// runs after go on undoing the set, never completing it; or by SIGTERM, which waits for the end of
// the put-right as it waits for the end of a commit. Either way the earlier set is back whole, its
// error list a file or a link.
TEST_F(FileSetCommit, APutRightEndedMidwayIsCarriedOnTheWayItBegan) {
    for (bool linkedErrors : {false, true}) {
        for (int sig : {SIGKILL, SIGTERM}) {
            SCOPED_TRACE(std::string(linkedErrors ? "a linked error list, " : "") + strsignal(sig));
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            PlaceEarlierSet(m_dir, linkedErrors);
            const auto earlier = Contents(m_dir);
            ASSERT_FALSE(KillCommitIn(m_dir, KillAt::AfterRename1, [&] {
                             return CommitAssetSet("new");
                         }).empty());
            const pid_t run = fork();
            if (run == 0) {
                const int err = open((m_top / "said").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err < 0 || dup2(err, 2) != 2) _exit(126);
                g_killAt = KillAt::Never;
                t_beforeRename = [&] {
                    if (Content(m_dir / "syurui.SSC") == "earlier syurui.SSC") raise(sig);
                };
                { FolderLock lock(m_dir.string(), 5000, 60000); }
                _exit(0);
            }
            int status = 0;
            waitpid(run, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            const std::string first = Slurp(m_top / "said");
            fs::remove(m_top / "said");
            const std::string undone = "an interrupted commit of 3 files in " +
                                       fs::canonical(m_dir).string() +
                                       " was undone: the earlier files are back\n";
            if (sig == SIGTERM) {
                EXPECT_EQ(first, undone);
                EXPECT_EQ(Contents(m_dir), earlier);
            }
            const std::string second = NextRunLocks(m_dir, m_top / "said");
            EXPECT_EQ(second, sig == SIGKILL ? undone : "");
            EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "");
            EXPECT_EQ(Contents(m_dir), earlier);
        }
    }
}

// An export killed once its CSV had landed, and the kinds file then saved by its user as editors
// save (a new file renamed over it): every run after puts back what it can, keeps the save and
// the earlier kinds file's backup, and says so; none takes the set for completed.
TEST_F(FileSetCommit, AKindsFileSavedByRenameAfterAKillKeepsItsEarlierFileThroughEveryRun) {
    PlaceEarlierSet(m_dir, false);
    const fs::path record =
        KillCommitIn(m_dir, KillAt::AfterRename1, [&] { return CommitAssetSet("new"); });
    ASSERT_FALSE(record.empty());
    std::ofstream(m_top / "saving") << "saved syurui.SSC";
    RenameFolder(m_top / "saving", m_dir / "syurui.SSC");
    const std::string folder = fs::canonical(m_dir).string();
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        EXPECT_EQ(said.rfind("an interrupted commit of 3 files in " + folder +
                                 " cannot be put right whole; \"syurui.SSC\" was saved since the "
                                 "commit began and is kept; its earlier file is kept as \"" +
                                 folder + "/.~link-backup-",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find("its record " + record.filename().string() + " stays"),
                  std::string::npos)
            << said;
        const auto now = Contents(m_dir);
        EXPECT_EQ(Slurp(m_dir / "o.csv"), "earlier o.csv");
        EXPECT_EQ(Slurp(m_dir / "err.txt"), "earlier err.txt");
        EXPECT_EQ(Slurp(m_dir / "syurui.SSC"), "saved syurui.SSC");
        int backups = 0;
        for (const auto& [name, text] : now) {
            backups += name.rfind(".~link-backup-", 0) == 0 && text == "earlier syurui.SSC";
        }
        EXPECT_EQ(backups, 1) << "the earlier syurui.SSC is gone";
    }
}

// A record of version 2 whose set removes a file (an export with no errors removes its error
// list), killed before its first rename: it is read as written, a removal step and all, and the
// set is undone.
TEST_F(FileSetCommit, ARecordOfVersionTwoThatRemovesAFileIsPutRight) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    std::ofstream(m_dir / "err.txt") << "earlier err.txt";
    std::ofstream(m_dir / "new a") << "new a.csv";
    const struct stat made = Lstat(m_dir / "new a");
    const std::string temp = ".~link-" + Hex(made.st_ino);
    fs::rename(m_dir / "new a", m_dir / temp);
    auto n = [](unsigned long long v) { return std::to_string(v); };
    const unsigned long long nonce = 0x0123456789abcdefull;
    PlantRecord(
        m_dir,
        [&](unsigned long long number) {
            const struct stat dir = Lstat(m_dir), a = Lstat(m_dir / "a.csv"),
                              err = Lstat(m_dir / "err.txt"), written = Lstat(m_dir / temp);
            const std::string head = ".~link-backup-" + Hex(number) + "-" + Hex(nonce) + "-";
            fs::create_hard_link(m_dir / "a.csv", m_dir / (head + "0-a.csv"));
            fs::create_hard_link(m_dir / "err.txt", m_dir / (head + "1-err.txt"));
            // clang-format off
            return std::vector<std::string>{
                "1", n(dir.st_dev), n(dir.st_ino), "", n(nonce), "2",
                "0", "1", "a.csv", head + "0-a.csv", n(a.st_dev), n(a.st_ino), temp,
                n(written.st_dev), n(written.st_ino), n(written.st_size),
                n(written.st_mtim.tv_sec), n(written.st_mtim.tv_nsec), n(Digest("new a.csv")),
                "0", "0", "err.txt", head + "1-err.txt", n(err.st_dev), n(err.st_ino), "",
                "0", "0", "0", "0", "0", "0"};
            // clang-format on
        },
        0, 2);
    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "an interrupted commit of 2 files in " +
                                                       fs::canonical(m_dir).string() +
                                                       " was undone: the earlier files are back\n");
    EXPECT_EQ(Contents(m_dir), (std::map<std::string, std::string>{
                                   {"a.csv", "earlier a.csv"}, {"err.txt", "earlier err.txt"}}));
}

// A file of the set saved in place while the set lands (after its backup was made, before the new
// file took its name), to as many bytes with its time of the last write set back, whatever its
// size and wherever in it the save changes its bytes (at its start, or past its first 64 KiB at
// its end): the save, under the backup's name alone, is told by its bytes and kept, whether the
// commit ends (and says so) or is killed after its renames (and the next run keeps the record for
// it).
TEST_F(FileSetCommit, ASaveThatKeepsSizeAndTimeAsTheSetLandsIsKeptWhateverItsSize) {
    const struct {
        unsigned long long size;
        unsigned long long at;  // where the save's bytes go
    } saves[] = {{20ull << 10, 0}, {(16ull << 20) + 8, 0}, {(16ull << 20) + 8, (16ull << 20) + 1}};
    for (const auto& [size, at] : saves) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(at) +
                         (killed ? ", killed after its renames" : ""));
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            {
                std::ofstream(m_dir / "a.csv") << "earlier";
                fs::resize_file(m_dir / "a.csv", size);
            }
            bool saved = false;
            t_beforeRename = [&] {
                if (saved) return;
                saved = true;
                const fs::path a = m_dir / "a.csv";
                const struct stat before = Lstat(a);
                {
                    std::fstream file(a, std::ios::in | std::ios::out | std::ios::binary);
                    file.seekp(static_cast<std::streamoff>(at));
                    file << "SAVED!!";
                }
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                utimensat(AT_FDCWD, a.c_str(), times, 0);
            };
            std::string said;
            if (killed) {
                ASSERT_FALSE(KillCommitIn(m_dir, KillAt::AfterEveryStep, [&] {
                                 return CommitSet("new");
                             }).empty());
                said = NextRunLocks(m_dir, m_top / "said");
                EXPECT_NE(said.find("is not the earlier file of \"a.csv\" the record names"),
                          std::string::npos)
                    << said;
            } else {
                testing::internal::CaptureStderr();
                EXPECT_TRUE(CommitSet("new"));
                said = testing::internal::GetCapturedStderr();
                EXPECT_NE(said.find("/a.csv\" was written to while the new one took its place"),
                          std::string::npos)
                    << said;
            }
            t_beforeRename = nullptr;
            int kept = 0;
            for (const auto& name : Names(m_dir)) {
                if (name.rfind(".~link-backup-", 0) == 0) {
                    kept += Slurp(m_dir / name).substr(at, 7) == "SAVED!!";
                }
            }
            EXPECT_EQ(kept, 1) << "the save is gone: " << said;
            EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
        }
    }
}

// A folder copied (or restored from a copy) with a killed commit's record and backups in it: in
// the copy every inode is new, so the record is not the file it was written as. The next run
// sets it aside and names it once, with where each earlier file is kept; no later run names it
// again, and later commits there land, though a user's folder stands under the name their record
// is likely to get.
TEST_F(FileSetCommit, ARecordInACopiedFolderIsNamedOnceAndStandsInNoCommitsWay) {
    PlaceEarlierSet(m_dir, false);
    ASSERT_FALSE(
        KillCommitIn(m_dir, KillAt::AfterRename1, [&] { return CommitAssetSet("new"); }).empty());
    const fs::path copy = m_top / "copy";
    fs::copy(m_dir, copy, fs::copy_options::recursive);
    fs::remove_all(m_dir);
    RenameFolder(copy, m_dir);
    std::string record;
    for (const auto& name : Names(m_dir)) {
        if (name.rfind(".~link-set-", 0) == 0) record = name;
    }
    ASSERT_FALSE(record.empty());
    const std::string folder = fs::canonical(m_dir).string();
    const std::string said = NextRunLocks(m_dir, m_top / "said");
    EXPECT_EQ(said.rfind("the commit record " + record + " in " + folder +
                             " is not one a commit of this folder writes: it is a copy of a "
                             "record, the folder having been copied or restored since it was "
                             "written; the earlier file of \"" +
                             folder + "/o.csv\" is kept as \"" + folder + "/.~link-backup-",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("; look at each, and remove it once it is not wanted; nothing it names is "
                        "touched, and it is set aside as .~link-aside-" +
                        record.substr(std::strlen(".~link-set-")) + "\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "");
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        // Folders of a user's under the names the next inodes would give a record: files made
        // and removed once the folders stand, so that their inodes are free.
        for (int probe = 0; probe < 4; ++probe) {
            const fs::path path = m_top / ("probe" + std::to_string(probe));
            std::ofstream(path) << "";
            fs::create_directory(m_dir / (".~link-set-" + Hex(Lstat(path).st_ino)));
        }
        for (int probe = 0; probe < 4; ++probe)
            fs::remove(m_top / ("probe" + std::to_string(probe)));
        std::string why;
        EXPECT_TRUE(CommitAssetSet("later" + std::to_string(run), &why)) << why;
        EXPECT_EQ(Slurp(m_dir / "o.csv"), "later" + std::to_string(run) + " o.csv");
    }
}

// Names of the file layer's own on what is not its own: a user's folder, link or file of another
// layout under a record's name, a folder or a file of another layout under a backup's: the runs
// move none of them and name none.
TEST_F(FileSetCommit, AUsersFilesNamedLikeOursAreNeitherMovedNorNamed) {
    const std::string number = Hex(0x1234), other = Hex(0x5678);
    fs::create_directory(m_dir / (".~link-set-" + number));
    fs::create_symlink("a.csv", m_dir / (".~link-set-" + other));
    std::ofstream(m_dir / "a.csv") << "a";
    // A file of the user's under a record's name, named for its own inode as a record is.
    std::ofstream(m_dir / "notes") << "notes of a user's";
    fs::rename(m_dir / "notes", m_dir / (".~link-set-" + Hex(Lstat(m_dir / "notes").st_ino)));
    // Under backups' names of numbers no record here has.
    fs::create_directory(m_dir / (".~link-backup-" + Hex(0x9abc) + "-0-a.csv"));
    std::ofstream(m_dir / (".~link-backup-" + Hex(0xdef0) + "-notes")) << "a user's";
    const auto before = Contents(m_dir);
    for (int run = 0; run < 2; ++run) EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "");
    EXPECT_TRUE(CommitSet("new"));
    auto after = Contents(m_dir);
    for (const char* name : {"a.csv", "b.ssc", "c.txt"}) after.erase(name);
    auto expected = before;
    expected.erase("a.csv");
    EXPECT_EQ(after, expected);
}

// A run in a process of its own that may not read or write every file, as a user other than their
// owner, taking the folder's lock twice: what it said on standard error.
std::string LocksAsAnotherUser(const fs::path& folder, const fs::path& said) {
    const auto [status, text] = InAChild(said, [&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        if (syscall(SYS_capget, &header, caps) != 0) _exit(125);
        caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (syscall(SYS_capset, &header, caps) != 0) _exit(125);
        { FolderLock lock(folder.string(), 5000, 60000); }
        { FolderLock again(folder.string(), 5000, 60000); }
    });
    EXPECT_TRUE(ExitedWell(status)) << status;
    return text;
}

// A record this run cannot read (another user's, kept from this one): nothing it names is touched,
// and it is named once per run, with its owner, for whoever may read it.
TEST_F(FileSetCommit, ARecordThisRunCannotReadIsNamedOncePerRun) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    const fs::path record =
        KillCommitIn(m_dir, KillAt::BeforeFirstRename, [&] { return CommitSet("new"); });
    ASSERT_FALSE(record.empty());
    fs::permissions(record, fs::perms::none);
    const auto before = Contents(m_dir);
    const std::string said = LocksAsAnotherUser(m_dir, m_top / "said");
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(said, "the commit record " + record.filename().string() + " in " +
                        fs::canonical(m_dir).string() +
                        " cannot be read by this run: Permission denied; nothing it names is "
                        "touched, and it stays for a run of its owner's (user " +
                        std::to_string(geteuid()) + ") writing into the folder to put right\n");
    fs::permissions(record, fs::perms::none);
    EXPECT_EQ(Contents(m_dir).size(), before.size());
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write);
}

// A single file committed while another run holds its folder's lock waits for it, as a set's
// commit waits, and lands once the holder lets go.
TEST_F(FileSetCommit, ASingleFileWaitsForTheLockAnotherRunLetsGo) {
    std::ofstream(m_dir / "a.csv") << "earlier a.csv";
    LockHolder holder(m_dir);
    ASSERT_TRUE(holder.Held());
    CFile file;
    Open(file, "a.csv", "new a");
    // The holder ends once the commit has found the lock held.
    bool waited = false;
    t_onBusyFolder = [&] {
        waited = true;
        holder.End();
    };
    bool committed = true;
    try {
        file.Commit();
    } catch (const CFileException&) {
        committed = false;
    }
    t_onBusyFolder = nullptr;
    EXPECT_TRUE(waited);
    EXPECT_TRUE(committed);
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "new a");
}

// A run in a process of its own that takes the folder's lock, and is killed once its put-right
// has written that it finished its first step (what it said kept in `said` meanwhile).
void PutRightKilledAfterItsFirstStep(const fs::path& folder, const fs::path& said) {
    const int status = InAChild(said, [&] {
                           g_killAt = KillAt::AfterFirstStepMarked;
                           FolderLock lock(folder.string(), 5000, 60000);
                       }).first;
    EXPECT_TRUE(Killed(status)) << status;
}

// A user's save by rename that lands while the put-right reads the set's own new file through to
// prove it, at each of its reads in turn: the save is never replaced or removed, whether the
// target had an earlier file or was new to the folder, and the run says it was saved since.
TEST_F(FileSetCommit, ASaveByRenameWhileThePutRightReadsTheSetsFileIsKept) {
    for (bool newToFolder : {false, true}) {
        int raced = 0;
        for (int read = 1;; ++read) {
            SCOPED_TRACE(std::string(newToFolder ? "new to the folder" : "an earlier file") +
                         ", saved at read " + std::to_string(read));
            fs::remove_all(m_top);
            fs::create_directories(m_dir);
            PlaceEarlierSet(m_dir, false);
            if (newToFolder) fs::remove(m_dir / "syurui.SSC");
            ASSERT_FALSE(KillCommitIn(m_dir, KillAt::AfterRename2, [&] {
                             return CommitAssetSet("new");
                         }).empty());
            const ino_t own = Lstat(m_dir / "syurui.SSC").st_ino;
            const auto [status, said] = InAChild(m_top / "said", [&] {
                int reads = 0;
                t_onRead = [&](int fd) {
                    struct stat st {};
                    if (fstat(fd, &st) != 0 || st.st_ino != own || ++reads != read) return;
                    std::ofstream(m_top / "saving") << "saved syurui.SSC";
                    syscall(SYS_renameat2, AT_FDCWD, (m_top / "saving").c_str(), AT_FDCWD,
                            (m_dir / "syurui.SSC").c_str(), 0);
                    std::ofstream(m_top / "saved") << "";
                };
                FolderLock lock(m_dir.string(), 5000, 60000);
            });
            EXPECT_TRUE(ExitedWell(status)) << status;
            if (!fs::exists(m_top / "saved")) break;
            ++raced;
            EXPECT_EQ(Slurp(m_dir / "syurui.SSC"), "saved syurui.SSC") << said;
            EXPECT_NE(said.find("\"syurui.SSC\" was saved since the commit began and is kept"),
                      std::string::npos)
                << said;
            EXPECT_EQ(Slurp(m_dir / "o.csv"), "earlier o.csv") << said;
            EXPECT_EQ(Slurp(m_dir / "err.txt"), "earlier err.txt") << said;
            if (!newToFolder) {
                EXPECT_EQ(Slurp(m_dir / BackupOf(m_dir, "syurui.SSC")), "earlier syurui.SSC")
                    << said;
            }
        }
        EXPECT_GT(raced, 1);
    }
}

// A user's save of a file of an interrupted set, in place (the same file, new bytes) or by rename,
// made just before each call of the next run's put-right that names the file (a save between two
// calls that do not is the same as one just before the next that does): the kinds file the set
// replaces, the CSV new to the folder, the error list it removes, with the commit killed before
// its first rename, after each rename, or once it began to remove its backups, and the error list
// also under a course that completes the set, written by a put-right that ended before it came to
// the list. The put-right removes or replaces only a file it proves again once it has taken it
// out from under its name, so the save stands under its name or where the run says, and the next
// run leaves it there.
struct PutRightState {
    const char* name;
    const char* what;
    KillAt kill;
    bool completing;  // a course that completes the set written beside the record
};
class FileSetSaveDuringPutRight : public FileSetCommit,
                                  public ::testing::WithParamInterface<PutRightState> {};

TEST_P(FileSetSaveDuringPutRight, ASaveAtAnyStepOfThePutRightIsKept) {
    struct Target {
        const char* name;
        bool newToFolder;
    };
    const Target targets[] = {{"syurui.SSC", false}, {"o.csv", true}, {"err.txt", false}};
    const PutRightState states[] = {GetParam()};
    const std::string savedText = "the user's own save";
    const fs::path marker = m_top / "saved";
    int saves = 0;
    // A kill of the process loses nothing a sync would keep, so the test spares the disk.
    g_noSyncs = true;
    for (const PutRightState& state : states) {
        for (const Target& target : targets) {
            if (state.completing && std::string(target.name) != "err.txt") continue;
            for (const bool inPlace : {true, false}) {
                for (int call = 1;; ++call) {
                    SCOPED_TRACE(std::string(target.name) +
                                 (inPlace ? " saved in place" : " saved by rename") +
                                 " before call " + std::to_string(call) + ", the commit " +
                                 state.what);
                    fs::remove_all(m_dir);
                    fs::create_directories(m_dir);
                    fs::remove(marker);
                    PlaceEarlierSet(m_dir, false);
                    if (target.newToFolder) fs::remove(m_dir / target.name);
                    const fs::path record =
                        KillCommitIn(m_dir, state.kill, [&] { return CommitAssetSet("new"); });
                    ASSERT_FALSE(record.empty());
                    if (state.completing) {
                        const std::string head =
                            "link-set-right 1 " + Hex(Digest(Slurp(record))) + " 2";
                        std::ofstream(m_dir / (".~link-right-" + record.filename().string().substr(
                                                                     std::strlen(".~link-set-"))))
                            << head << ' ' << Hex(Digest(head)) << '\n';
                    }
                    const fs::path file = m_dir / target.name;
                    const auto [run, said] = InAChild(m_top / "said", [&] {
                        g_watchedName = target.name;
                        g_namingCalls = 0;
                        g_saveAfterCall = false;
                        g_save = [&] {
                            if (inPlace) {
                                std::ofstream(file, std::ios::binary) << savedText;
                            } else {
                                std::ofstream(m_top / "saving") << savedText;
                                syscall(SYS_renameat2, AT_FDCWD, (m_top / "saving").c_str(),
                                        AT_FDCWD, file.c_str(), 0);
                            }
                            std::ofstream(marker) << "";
                        };
                        g_saveAtCall = call;
                        { FolderLock lock(m_dir.string(), 5000, 60000); }
                    });
                    EXPECT_TRUE(ExitedWell(run)) << run;
                    if (!fs::exists(marker)) break;
                    ++saves;
                    // The save under its name, or where the run says it is.
                    auto kept = [&](const std::string& told) {
                        for (const auto& [name, held] : Contents(m_dir)) {
                            if (held == savedText &&
                                (name == target.name || told.find(name) != std::string::npos)) {
                                return true;
                            }
                        }
                        return false;
                    };
                    EXPECT_TRUE(kept(said)) << said;
                    const std::string next = LockInAChild(m_dir, m_top / "said", 0).second;
                    EXPECT_TRUE(kept(said + next)) << said << next;
                    if (HasFailure()) break;
                }
            }
        }
    }
    g_noSyncs = false;
    std::printf("saves during a put-right: %d\n", saves);
    EXPECT_GT(saves, 0);
}

// One state a case, so that each runs as a test of its own beside the others.
INSTANTIATE_TEST_SUITE_P(
    , FileSetSaveDuringPutRight,
    ::testing::Values(PutRightState{"KilledBeforeItsFirstRename", "killed before its first rename",
                                    KillAt::BeforeFirstRename, false},
                      PutRightState{"KilledAfterItsFirstRename", "killed after its first rename",
                                    KillAt::AfterRename1, false},
                      PutRightState{"KilledAfterItsSecondRename", "killed after its second rename",
                                    KillAt::AfterRename2, false},
                      PutRightState{"KilledRemovingItsBackups", "killed removing its backups",
                                    KillAt::AfterFirstBackupRemoved, false},
                      PutRightState{"CompletedByACourse", "completed by a course",
                                    KillAt::BeforeFirstRename, true}),
    [](const ::testing::TestParamInfo<PutRightState>& info) {
        return std::string(info.param.name);
    });

// A put-right ended after its first step by another user's run (an administrator's, in a user's
// folder), whose course this run cannot open to write on: the run names the course, whose it is
// and why, and leaves the set as it is; once the user removes the course, the next run goes on
// the way the set was being taken, and never removes an earlier file.
TEST_F(FileSetCommit, ACourseTheRunCannotOpenIsNamedAndNoLaterRunTakesTheSetTheOtherWay) {
    PlaceEarlierSet(m_dir, false);
    const auto earlier = Contents(m_dir);
    const fs::path record =
        KillCommitIn(m_dir, KillAt::AfterRename2, [&] { return CommitAssetSet("new"); });
    ASSERT_FALSE(record.empty());
    PutRightKilledAfterItsFirstStep(m_dir, m_top / "said");
    const std::string number = record.filename().string().substr(std::strlen(".~link-set-"));
    const fs::path course = m_dir / (".~link-right-" + number);
    ASSERT_TRUE(fs::exists(course));
    ASSERT_EQ(chown(course.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(course.c_str(), 0600), 0);
    const auto before = Contents(m_dir);
    const std::string folder = fs::canonical(m_dir).string();
    EXPECT_EQ(LocksAsAnotherUser(m_dir, m_top / "said"),
              "an interrupted commit of 3 files in " + folder + " cannot be put right whole; \"" +
                  folder + "/.~link-right-" + number +
                  "\" holds its put-right's course, which this run cannot open to write on (the "
                  "file is user 65534's): Permission denied; its record .~link-set-" +
                  number +
                  " stays for the next run writing into the folder, with every backup of it that "
                  "still stands\n");
    EXPECT_EQ(Contents(m_dir), before);
    fs::remove(course);
    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "an interrupted commit of 3 files in " + folder +
                                                       " was undone: the earlier files are back\n");
    EXPECT_EQ(Contents(m_dir), earlier);
}

// A run with few file descriptors left (a small RLIMIT_NOFILE, as `ulimit -n` sets) that finds a
// commit killed before its first rename, after each rename or as it removed its backups, with or
// without a put-right ended after its first step: at every limit, either it puts the set right
// as a run with descriptors enough does, or it says that it has too many open files and leaves
// the set, its record and any course as they are; it never takes its own course for one that is
// not its, nor a file it cannot open for one that is not the set's. A run with descriptors enough
// then puts the set right.
struct DescriptorsCase {
    const char* name;
    KillAt kill;
};
class FileSetFewDescriptors : public FileSetCommit,
                              public ::testing::WithParamInterface<DescriptorsCase> {};

TEST_P(FileSetFewDescriptors, ARunOutOfDescriptorsSaysSoAndLeavesTheSet) {
    const std::string folder = fs::canonical(m_dir).string();
    const KillAt kills[] = {GetParam().kill};
    bool refused = false;
    for (const KillAt kill : kills) {
        for (const bool courseBegun : {false, true}) {
            auto interrupted = [&] {
                fs::remove_all(m_dir);
                fs::create_directories(m_dir);
                PlaceEarlierSet(m_dir, false);
                ASSERT_FALSE(
                    KillCommitIn(m_dir, kill, [&] { return CommitAssetSet("new"); }).empty());
                if (courseBegun) PutRightKilledAfterItsFirstStep(m_dir, m_top / "said");
            };
            interrupted();
            const std::string whole = NextRunLocks(m_dir, m_top / "said");
            const auto right = Contents(m_dir);
            for (rlim_t limit = 4;; ++limit) {
                SCOPED_TRACE("commit killed at " + std::to_string(static_cast<int>(kill)) +
                             (courseBegun ? ", a course begun" : "") + ", at most " +
                             std::to_string(limit) + " descriptors");
                interrupted();
                const auto before = Contents(m_dir);
                const auto [status, said] = InAChild(m_top / "said", [&] {
                    const struct rlimit few = {limit, limit};
                    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(125);
                    FolderLock lock(folder, 5000, 60000);
                });
                EXPECT_TRUE(ExitedWell(status)) << status;
                if (said == whole) {
                    EXPECT_EQ(Contents(m_dir), right);
                    break;
                }
                // Below that the lock itself, or the put-right, could not be had: nothing changed.
                EXPECT_EQ(Contents(m_dir), before) << said;
                EXPECT_EQ(said.find("is not"), std::string::npos) << said;
                if (said.find("cannot be put right whole") != std::string::npos) {
                    refused = true;
                    EXPECT_NE(said.find(std::strerror(EMFILE)), std::string::npos) << said;
                    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), whole);
                    EXPECT_EQ(Contents(m_dir), right);
                }
                if (HasFailure() || limit > 64) return;
            }
        }
    }
    EXPECT_TRUE(refused);
}

// One kill a case, so that each runs as a test of its own beside the others.
INSTANTIATE_TEST_SUITE_P(
    , FileSetFewDescriptors,
    ::testing::Values(DescriptorsCase{"KilledBeforeItsFirstRename", KillAt::BeforeFirstRename},
                      DescriptorsCase{"KilledAfterItsFirstRename", KillAt::AfterRename1},
                      DescriptorsCase{"KilledAfterItsSecondRename", KillAt::AfterRename2},
                      DescriptorsCase{"KilledRemovingItsBackups", KillAt::AfterFirstBackupRemoved}),
    [](const ::testing::TestParamInfo<DescriptorsCase>& info) {
        return std::string(info.param.name);
    });

// A course of ours left for a record since removed, under the number a new record has: it is no
// course of the new record's, goes, and the new record is put right as if none stood there.
TEST_F(FileSetCommit, ACourseLeftForARemovedRecordIsNoneOfTheNewRecords) {
    PlaceEarlierSet(m_dir, false);
    const auto earlier = Contents(m_dir);
    const fs::path record =
        KillCommitIn(m_dir, KillAt::AfterRename1, [&] { return CommitAssetSet("new"); });
    ASSERT_FALSE(record.empty());
    const std::string number = record.filename().string().substr(std::strlen(".~link-set-"));
    std::ofstream(m_dir / (".~link-right-" + number))
        << "link-set-right 1 0123456789abcdef 1 0000000000000000\n";
    EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"), "an interrupted commit of 3 files in " +
                                                       fs::canonical(m_dir).string() +
                                                       " was undone: the earlier files are back\n");
    EXPECT_EQ(Contents(m_dir), earlier);
}

// Records set aside, whose line tells where each earlier file of their set is kept: it names a
// backup only where one stands. A set across folders killed before its first backup; a folder
// copied after a commit killed between its backups, or after a put-right ended midway.
TEST_F(FileSetCommit, ARecordSetAsideNamesOnlyTheBackupsThatStand) {
    enum class Then { Nothing, Copied, PutRightEndedThenCopied };
    const struct {
        const char* what;
        bool acrossFolders;
        KillAt at;
        Then then;
        std::set<std::string> kept;  // the targets whose backups are named
    } cases[] = {
        {"across folders, killed before its first backup",
         true,
         KillAt::AfterRecord,
         Then::Nothing,
         {}},
        {"copied, killed after its first backup",
         false,
         KillAt::AfterFirstBackupMade,
         Then::Copied,
         {"o.csv"}},
        {"copied after its put-right's first step",
         false,
         KillAt::AfterRename2,
         Then::PutRightEndedThenCopied,
         {"o.csv", "syurui.SSC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_top);
        fs::create_directories(m_dir);
        PlaceEarlierSet(m_dir, false);
        if (c.acrossFolders) {
            fs::create_directories(m_top / "other");
            fs::rename(m_dir / "o.csv", m_top / "other" / "o.csv");
            fs::create_symlink(m_top / "other" / "o.csv", m_dir / "o.csv");
        }
        ASSERT_FALSE(KillCommitIn(m_dir, c.at, [&] { return CommitAssetSet("new"); }).empty());
        if (c.then == Then::PutRightEndedThenCopied)
            PutRightKilledAfterItsFirstStep(m_dir, m_top / "said");
        if (c.then != Then::Nothing) {
            fs::copy(m_dir, m_top / "copy", fs::copy_options::recursive);
            fs::remove_all(m_dir);
            RenameFolder(m_top / "copy", m_dir);
        }
        const std::string said = NextRunLocks(m_dir, m_top / "said");
        EXPECT_NE(said.find("nothing it names is touched, and it is set aside as"),
                  std::string::npos)
            << said;
        std::set<std::string> named;
        const std::string clause = "the earlier file of \"";
        for (std::size_t at = said.find(clause); at != std::string::npos;
             at = said.find(clause, at + 1)) {
            const std::size_t from = at + clause.size();
            const fs::path target = said.substr(from, said.find('"', from) - from);
            const std::size_t kept = said.find("is kept as \"", from) + 12;
            const fs::path backup = said.substr(kept, said.find('"', kept) - kept);
            EXPECT_TRUE(fs::exists(fs::symlink_status(backup))) << backup << ": " << said;
            named.insert(target.filename().string());
        }
        EXPECT_EQ(named, c.kept) << said;
    }
}

// A commit killed as it removes its backups, and the kinds file's backup moved back under its name
// by a person: where the commit had removed no backup yet, the set is undone around it; where it
// had, the set is completed and the file is told as put back, never as one the new file never
// replaced.
TEST_F(FileSetCommit, AFilePutBackByHandIsToldAsItIsAndNoSetIsCompletedAroundItUnproved) {
    const std::string folder = fs::canonical(m_dir).string();
    const struct {
        KillAt at;
        std::string said;  // after the folder's path
        std::map<std::string, std::string> after;
    } cases[] = {
        {KillAt::BeforeFirstBackupRemoved,
         " was undone: the earlier files are back",
         {{"o.csv", "earlier o.csv"},
          {"syurui.SSC", "earlier syurui.SSC"},
          {"err.txt", "earlier err.txt"}}},
        {KillAt::AfterFirstBackupRemoved,
         " was completed: the new files stay and their backups are removed; \"syurui.SSC\" holds "
         "its earlier file again, put back since the commit gave it the new one, and is "
         "kept",
         {{"o.csv", "new o.csv"}, {"syurui.SSC", "earlier syurui.SSC"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        PlaceEarlierSet(m_dir, false);
        ASSERT_FALSE(KillCommitIn(m_dir, c.at, [&] { return CommitAssetSet("new"); }).empty());
        const std::string backup = BackupOf(m_dir, "syurui.SSC");
        ASSERT_FALSE(backup.empty());
        RenameFolder(m_dir / backup, m_dir / "syurui.SSC");
        EXPECT_EQ(NextRunLocks(m_dir, m_top / "said"),
                  "an interrupted commit of 3 files in " + folder + c.said + "\n");
        EXPECT_EQ(Contents(m_dir), c.after);
    }
}

// A record that describes no steps, planted where the write guard refuses every write of this
// program (the settings) and where it does not: it is no record of a commit; nothing is written
// where the guard refuses, and no run speaks of an interrupted commit.
TEST_F(FileSetCommit, ARecordOfNoStepsIsNoRecord) {
    for (bool guarded : {true, false}) {
        SCOPED_TRACE(guarded ? "guarded" : "open");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        books::ClearWriteGuards();
        if (guarded) books::GuardFromWrites(m_dir.string(), books::GuardedPlace::Settings);
        classlib::SetWriteGuard([](const std::string& linuxPath) {
            return books::GuardedPlaceOf(linuxPath) == books::GuardedPlace::None;
        });
        const std::string record = PlantRecord(
            m_dir,
            [&](unsigned long long) {
                const struct stat dir = Lstat(m_dir);
                return std::vector<std::string>{
                    "1", std::to_string(dir.st_dev), std::to_string(dir.st_ino), "", "12345", "0"};
            },
            0, 3);
        const std::string number = record.substr(std::strlen(".~link-set-"));
        ::testing::internal::CaptureStderr();
        { FolderLock lock(m_dir.string(), 5000, 60000); }
        { FolderLock again(m_dir.string(), 5000, 60000); }
        const std::string said = ::testing::internal::GetCapturedStderr();
        classlib::SetWriteGuard({});
        books::ClearWriteGuards();
        EXPECT_EQ(said,
                  "the commit record " + record + " in " + fs::canonical(m_dir).string() +
                      " is not one a commit of this folder writes: it describes no steps; "
                      "nothing it names is touched, and it " +
                      (guarded ? "stays where it is" : "is set aside as .~link-aside-" + number) +
                      "\n");
        EXPECT_EQ(Names(m_dir),
                  std::vector<std::string>{guarded ? record : ".~link-aside-" + number});
    }
}

// A regular file under the name a new file's temporary file is given (a copy of a killed run's,
// in a folder copied or restored since, named for an inode it no longer has), planted just before
// the name is given: the file takes the name all the same, and the copy keeps its bytes under the
// name of its own inode, where the sweep takes it.
TEST_F(FileSetCommit, AStrayTemporaryFileOfACopiedFolderStandsInNoExportsWay) {
    PlaceEarlierSet(m_dir, false);
    std::vector<std::string> planted;
    t_beforeLink = [&](const char* to) {
        if (std::strlen(to) != std::strlen(".~link-") + 16 || std::strncmp(to, ".~link-", 7) != 0 ||
            std::strchr(to + 7, '-') != nullptr ||
            std::find(planted.begin(), planted.end(), to) != planted.end()) {
            return;
        }
        std::ofstream(m_dir / to) << "a copied run's file";
        planted.push_back(to);
    };
    std::string why;
    EXPECT_TRUE(CommitAssetSet("new", &why)) << why;
    t_beforeLink = nullptr;
    EXPECT_EQ(planted.size(), 2u);
    EXPECT_EQ(Slurp(m_dir / "o.csv") + Slurp(m_dir / "syurui.SSC"), "new o.csvnew syurui.SSC");
    int strays = 0;
    for (const auto& name : Names(m_dir)) {
        if (name.rfind(".~link-", 0) != 0) continue;
        EXPECT_EQ(name, ".~link-" + Hex(Lstat(m_dir / name).st_ino));
        strays += Slurp(m_dir / name) == "a copied run's file";
    }
    EXPECT_EQ(strays, 2);
}

// Run only by the tests above, in a process of its own: a write begun in the folder, which puts it
// right and sweeps it as every run does, and dropped.
TEST(FileSetSweep, DISABLED_SweepsTheFolderAsARunWould) {
    const char* folder = std::getenv("FILE_SET_SWEEP");
    ASSERT_NE(folder, nullptr);
    CFile file;
    const std::string drive = win::ToDrivePath(std::string(folder) + "/sweeper.txt");
    ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
}

}  // namespace
