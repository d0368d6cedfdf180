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
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CFileSet.h"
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
std::atomic<int> g_failAt{0};  // the rename (from 1) that fails with EIO; 0: none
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

int Watched(int result) {
    if (result != 0) return result;
    const int n = ++g_renames;
    if (n == 1 && g_raiseAfterFirst.exchange(false)) std::raise(SIGTERM);
    if (n == 1 && t_afterFirstRename) t_afterFirstRename();
    return 0;
}

bool FailsNow() {
    if (g_failAt == 0 || g_renames + 1 != g_failAt) return false;
    g_failAt = 0;
    errno = EIO;
    return true;
}

}  // namespace

void BeforeRename() {
    if (t_beforeRename) t_beforeRename();
}

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        std::lock_guard<std::mutex> guard(g_syncsMutex);
        g_syncs.push_back({S_ISDIR(st.st_mode), st.st_ino, g_renames.load()});
    }
    return real(fd);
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
    return Watched(real(fromDir, from, toDir, to, flags));
}

namespace {

namespace fs = std::filesystem;

using classlib_test::Names;
using classlib_test::Slurp;

class FileSetCommit : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/file_set_test_XXXXXX";
        m_top = mkdtemp(pattern);
        m_dir = m_top / "out";
        fs::create_directories(m_dir);
        g_renames = 0;
        g_failAt = 0;
    }
    void TearDown() override {
        t_beforeRename = nullptr;
        t_afterFirstRename = nullptr;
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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
        sleep(20);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const double start = Seconds();
    const bool committed = CommitSet("new");
    const double seconds = Seconds() - start;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(committed);
    EXPECT_GE(seconds, 4.5);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(Slurp(m_dir / "a.csv"), "earlier a.csv");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"a.csv"});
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

// Run only by the test above, in a process of its own: a write begun in the folder, which sweeps
// it as every run does, and dropped.
TEST(FileSetSweep, DISABLED_SweepsTheFolderAsARunWould) {
    const char* folder = std::getenv("FILE_SET_SWEEP");
    ASSERT_NE(folder, nullptr);
    CFile file;
    const std::string drive = win::ToDrivePath(std::string(folder) + "/sweeper.txt");
    ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
}

}  // namespace
