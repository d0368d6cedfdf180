// Files committed as one set: a rename that fails puts back every earlier target, an ending
// signal that arrives after the first rename waits for the last, and two sets committed into one
// folder at once never mix. The renames are watched (and made to fail or pause) by replacing the
// C library's rename calls in this test program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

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

std::atomic<int> g_renames{0};
std::atomic<int> g_failAt{0};  // the rename (from 1) that fails with EIO; 0: none
std::atomic<bool> g_raiseAfterFirst{false};
thread_local std::function<void()> t_afterFirstRename;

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

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    if (FailsNow()) return -1;
    return Watched(real(from, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    using Fn = int (*)(int, const char*, int, const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "renameat"));
    if (FailsNow()) return -1;
    return Watched(real(fromDir, from, toDir, to));
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    using Fn = int (*)(int, const char*, int, const char*, unsigned);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "renameat2"));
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
        m_dir = mkdtemp(pattern);
        g_renames = 0;
        g_failAt = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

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

    fs::path m_dir;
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

}  // namespace
