// The atomic write of CFile against the targets a user may have: a file that keeps its mode, a
// symbolic link, a read-only file, a name at the file-name limit, a protected file (neither
// written nor removed), and a FIFO where a file to read belongs. A pending write shows no file
// beside the target.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "books/WriteGuards.h"
#include "classlib/CFile.h"
#include "classlib/CFileSet.h"
#include "classlib/FolderLock.h"
#include "classlib/WriteGuard.h"
#include "folder_files.h"
#include "win/paths.h"

// What happens just before a write checks that it may write its target, another run's doing.
thread_local std::function<void()> t_beforeAccessCheck;

extern "C" int faccessat(int dir, const char* name, int mode, int flags) {
    using Fn = int (*)(int, const char*, int, int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "faccessat"));
    if (t_beforeAccessCheck) t_beforeAccessCheck();
    return real(dir, name, mode, flags);
}

namespace {

namespace fs = std::filesystem;

using classlib_test::Names;
using classlib_test::Slurp;

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cfile_test_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        // The guard the books register when they are opened.
        classlib::SetWriteGuard([](const std::string& linuxPath) {
            return books::GuardedPlaceOf(linuxPath) == books::GuardedPlace::None;
        });
    }
    void TearDown() override {
        classlib::SetWriteGuard({});
        chmod((m_dir / "ro.xml").c_str(), 0644);
        fs::remove_all(m_dir);
    }

    // Writes `text` to `path` through CFile; false when the open, write or commit fails.
    static bool Write(const fs::path& path, const std::string& text) {
        CFile file;
        std::string drive = win::ToDrivePath(path.string());
        if (!file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
        try {
            file.Write(text.data(), static_cast<UINT>(text.size()));
            file.Commit();
        } catch (const CFileException&) {
            return false;
        }
        return true;
    }

    fs::path m_dir;
};

TEST_F(AtomicWrite, RewriteKeepsTheModeOfTheTarget) {
    for (mode_t mode : {0600, 0640, 0755}) {
        fs::path target = m_dir / "keep.xml";
        std::ofstream(target) << "old";
        chmod(target.c_str(), mode);
        ASSERT_TRUE(Write(target, "new"));
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Slurp(target), "new");
    }
}

TEST_F(AtomicWrite, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    fs::create_directories(m_dir / "real");
    std::ofstream(m_dir / "real" / "target.xml") << "old";
    fs::create_symlink("real/target.xml", m_dir / "link.xml");
    ASSERT_TRUE(Write(m_dir / "link.xml", "new"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.xml"));
    EXPECT_EQ(Slurp(m_dir / "real" / "target.xml"), "new");
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"link.xml", "real"}));
    EXPECT_EQ(Names(m_dir / "real"), std::vector<std::string>{"target.xml"});
}

TEST_F(AtomicWrite, AReadOnlyTargetIsAFailureAndStaysAsItWas) {
    fs::path target = m_dir / "ro.xml";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0444);
    EXPECT_FALSE(Write(target, "new"));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"ro.xml"});
}

// Another run's set commit removes the target (a companion file it no longer writes) just as this
// write looks at it: the write goes on as one of a new file, never refused as one it may not write.
TEST_F(AtomicWrite, ATargetRemovedAsItIsLookedAtIsWrittenAsANewFile) {
    const fs::path target = m_dir / "errors.txt";
    std::ofstream(target) << "earlier";
    t_beforeAccessCheck = [&] { fs::remove(target); };
    const bool written = Write(target, "new");
    t_beforeAccessCheck = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"errors.txt"});
}

TEST_F(AtomicWrite, NamesUpToTheFileNameLimitAreWritten) {
    for (std::size_t length : {248u, 250u, 255u}) {
        std::string name = std::string(length - 4, 'n') + ".xml";
        ASSERT_TRUE(Write(m_dir / name, "text")) << length;
        EXPECT_EQ(Slurp(m_dir / name), "text");
        fs::remove(m_dir / name);
    }
    EXPECT_TRUE(Names(m_dir).empty());
}

TEST_F(AtomicWrite, APendingWriteShowsNothingBesideTheTargetAndLeavesNothingWhenDropped) {
    std::ofstream(m_dir / "out.xml") << "old";
    {
        CFile file;
        std::string drive = win::ToDrivePath((m_dir / "out.xml").string());
        ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("new", 3);
        // A run killed now would leave no file of its own to clean up.
        EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
    }
    EXPECT_EQ(Slurp(m_dir / "out.xml"), "old");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
}

TEST_F(AtomicWrite, AProtectedFileIsNeverReplacedNorThroughALink) {
    fs::path books = m_dir / "books.db";
    std::ofstream(books) << "books";
    fs::create_symlink(books, m_dir / "alias.xml");
    books::GuardFromWrites(books.string(), books::GuardedPlace::Books);
    EXPECT_FALSE(Write(books, "xml"));
    EXPECT_FALSE(Write(m_dir / "alias.xml", "xml"));
    EXPECT_EQ(Slurp(books), "books");
    EXPECT_TRUE(Write(m_dir / "other.xml", "xml"));
    // Nor written in place, nor through the link, nor created in a guarded folder; reading
    // stays open.
    fs::create_directories(m_dir / "settings");
    books::GuardFromWrites((m_dir / "settings").string(), books::GuardedPlace::Settings);
    const struct {
        fs::path path;
        UINT flags;
        bool opened;
    } inPlace[] = {
        {books, CFile::modeWrite, false},
        {books, CFile::modeReadWrite, false},
        {m_dir / "alias.xml", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, false},
        {m_dir / "settings" / "new.env",
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, false},
        {books, CFile::modeRead, true},
        {m_dir / "other.xml", CFile::modeReadWrite, true},
    };
    for (const auto& c : inPlace) {
        CFile file;
        const std::string drive = win::ToDrivePath(c.path.string());
        EXPECT_EQ(file.Open(drive.c_str(), c.flags) != FALSE, c.opened) << c.path << " " << c.flags;
        if (file.IsOpen() && c.flags != CFile::modeRead) {
            EXPECT_NO_THROW(file.Write("in place", 8));
        }
    }
    EXPECT_EQ(Slurp(books), "books");
    EXPECT_FALSE(fs::exists(m_dir / "settings" / "new.env"));

    // Nor removed, by name, through a link or as a set's removal; a file beside it is.
    std::ofstream(m_dir / "settings" / "other.env") << "other";
    const struct {
        fs::path path;
        bool removed;
    } removals[] = {
        {books, false},
        {m_dir / "settings" / "other.env", false},
        {m_dir / "alias.xml", false},
        {m_dir / "other.xml", true},
    };
    for (const auto& c : removals) {
        SCOPED_TRACE(c.path);
        const std::string drive = win::ToDrivePath(c.path.string());
        bool removed = true;
        try {
            CFile::Remove(drive.c_str());
        } catch (const CFileException& e) {
            removed = false;
            EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        }
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), !c.removed);
    }
    CFileSet set;
    set.Remove(win::ToDrivePath(books.string()).c_str());
    EXPECT_THROW(set.Commit(win::ToDrivePath(m_dir.string()).c_str()), CFileException);
    EXPECT_EQ(Slurp(books), "books");
    EXPECT_EQ(Slurp(m_dir / "settings" / "other.env"), "other");

    // Nor renamed into place: the rename asks again, so a place guarded after the open is kept.
    fs::create_directories(m_dir / "later");
    std::ofstream(m_dir / "later" / "late.env") << "earlier";
    CFile late;
    const std::string lateDrive = win::ToDrivePath((m_dir / "later" / "late.env").string());
    ASSERT_TRUE(late.Open(lateDrive.c_str(), CFile::modeCreate | CFile::modeWrite));
    late.Write("late", 4);
    books::GuardFromWrites((m_dir / "later").string(), books::GuardedPlace::Settings);
    try {
        late.Commit();
        ADD_FAILURE() << "the commit into a guarded place succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    EXPECT_EQ(Slurp(m_dir / "later" / "late.env"), "earlier");
    EXPECT_EQ(Names(m_dir / "later"), std::vector<std::string>{"late.env"});
    books::ClearWriteGuards();
}

// A folder of the home reached by a second name (a bind mount here; a file system that ignores
// case gives the same) is still the folder it is.
TEST_F(AtomicWrite, TheHomeReachedByAnotherNameStaysGuarded) {
    const fs::path home = m_dir / "home";
    fs::create_directories(home / "settings");
    fs::create_directories(home / "output");
    fs::create_directories(m_dir / "alias");
    std::ofstream(home / "books.db") << "books";
    std::ofstream(home / "settings" / "a.env") << "settings";
    books::ClearWriteGuards();
    books::GuardFromWrites((home / "books.db").string(), books::GuardedPlace::Books);
    books::GuardFromWrites(home.string(), books::GuardedPlace::Home);
    books::GuardFromWrites((home / "settings").string(), books::GuardedPlace::Settings);
    books::OpenToWrites((home / "output").string());
    const fs::path alias = m_dir / "alias";
    const struct {
        fs::path path;
        bool written;
    } cases[] = {
        {alias / "books.db", false},
        {alias / "settings" / "a.env", false},
        {alias / "new.xml", false},
        {alias / "output" / "a.xml", true},
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
            std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(home.c_str(), alias.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(77);
        }
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (Write(cases[i].path, "xml") != cases[i].written) _exit(static_cast<int>(i) + 1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    books::ClearWriteGuards();
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace to bind the home in";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "case " << WEXITSTATUS(status) << " went the wrong way";
    EXPECT_EQ(Slurp(home / "books.db"), "books");
    EXPECT_EQ(Slurp(home / "settings" / "a.env"), "settings");
    EXPECT_FALSE(fs::exists(home / "new.xml"));
    EXPECT_EQ(Slurp(home / "output" / "a.xml"), "xml");
}

TEST_F(AtomicWrite, OnlyRegularFilesAreOpenedToRead) {
    ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder");
    for (const char* name : {"fifo", "folder"}) {
        CFile file;
        std::string drive = win::ToDrivePath((m_dir / name).string());
        // Would block for ever on the FIFO if it were opened as a file.
        EXPECT_FALSE(file.Open(drive.c_str(), CFile::modeRead)) << name;
    }
    std::ofstream(m_dir / "plain") << "x";
    CFile file;
    std::string drive = win::ToDrivePath((m_dir / "plain").string());
    ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeRead));
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'x');
}

// A run ended by a signal a user's session sends it (hang-up, interrupt, terminate) while its
// written file waits for its rename under its temporary name leaves only the earlier file, be the
// file unnamed until then or, where the file system has none, named from the start.
TEST_F(AtomicWrite, AnEndingSignalAtTheCommitLeavesOnlyTheEarlierFile) {
    const fs::path out = m_dir / "out";
    const fs::path hold = m_dir / "hold";
    fs::create_directories(out);
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(sig) + (unnamed ? " unnamed" : " named"));
            std::ofstream(out / "out.xml") << "earlier";
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                setenv("LINK_HOLD_COMMIT", hold.c_str(), 1);
                if (!unnamed) setenv("LINK_NO_UNNAMED_FILES", "1", 1);
                CFile::DiscardPendingFilesOnSignals();
                Write(out / "out.xml", "new");
                _exit(0);
            }
            for (int tick = 0; tick < 60000 && !fs::exists(hold); ++tick) usleep(1000);
            const bool held = fs::exists(hold);
            const std::vector<std::string> pending = Names(out);
            kill(child, sig);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            fs::remove(hold);
            ASSERT_TRUE(held) << "the commit was never held";
            EXPECT_EQ(pending.size(), 2u) << "no temporary file stood beside the target";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(Names(out), std::vector<std::string>{"out.xml"});
            EXPECT_EQ(Slurp(out / "out.xml"), "earlier");
        }
    }
}

// Another run holding the folder's lock (a set's commit there, stopped): a single file's commit
// waits for it as a set's does, then fails with a reason that names the folder and the other run,
// the earlier file as it was and nothing left beside it. A write under the lock this thread holds
// (the settings file's) commits under that lock, and once the holder has gone the write lands.
TEST_F(AtomicWrite, ACommitNeverLandsPastAFolderLockAnotherRunHolds) {
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    std::ofstream(out / "out.xml") << "earlier";
    classlib_test::LockHolder holder(out);
    ASSERT_TRUE(holder.Held());
    std::string reason;
    {
        CFile file;
        const std::string drive = win::ToDrivePath((out / "out.xml").string());
        ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("new", 3);
        try {
            file.Commit();
        } catch (const CFileException& e) {
            reason = e.m_reason;
        }
    }
    EXPECT_EQ(reason, "another run is writing into the folder " + fs::canonical(out).string() +
                          " and kept it locked past the wait; try again once it has ended");
    EXPECT_EQ(Slurp(out / "out.xml"), "earlier");
    EXPECT_EQ(Names(out), std::vector<std::string>{"out.xml"});
    holder.End();
    {
        FolderLock held(out.string());
        ASSERT_TRUE(held.Held());
        EXPECT_TRUE(Write(out / "out.xml", "under the lock"));
    }
    EXPECT_EQ(Slurp(out / "out.xml"), "under the lock");
    EXPECT_TRUE(Write(out / "out.xml", "new"));
    EXPECT_EQ(Slurp(out / "out.xml"), "new");
}

// Where the file system has no unnamed files, a pending write stands under its temporary name
// only, which goes when the write is dropped and becomes the target's at the commit.
TEST_F(AtomicWrite, WithoutUnnamedFilesAPendingWriteHasOnlyItsTemporaryName) {
    setenv("LINK_NO_UNNAMED_FILES", "1", 1);
    std::ofstream(m_dir / "out.xml") << "old";
    {
        CFile file;
        const std::string drive = win::ToDrivePath((m_dir / "out.xml").string());
        ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
        const std::vector<std::string> names = Names(m_dir);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".~link-", 0), 0u);
        EXPECT_EQ(names[0].size(), 7u + 16u) << names[0];
    }
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
    EXPECT_TRUE(Write(m_dir / "out.xml", "new"));
    unsetenv("LINK_NO_UNNAMED_FILES");
    EXPECT_EQ(Slurp(m_dir / "out.xml"), "new");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
}

}  // namespace
