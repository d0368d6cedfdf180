/*
 * Tests the drive table read from LINK_DRIVES and the Win32- and CRT-style file functions built on
 * it. Checked are the mapping of Windows paths to Linux, the reverse mapping by the longest drive
 * root, drive types, folder creation and removal, _access, the current folder, and the temp and
 * module paths. Other tests check pure path splitting and root handling, with no table. The
 * fixture builds a fresh folder and a table over it and reloads it. TearDown restores the starting
 * folder, clears the variable and reloads, so every test starts from a known table.
 */
#include "win/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "win/mbcs.h"

namespace {

namespace fs = std::filesystem;

std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// A drive table over a fresh folder under /tmp: T is the folder itself, the other letters its
// subfolders with each drive type, \\srv\share its folder s.
class DriveTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so tmp_ receives the name actually created.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "win_paths_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp_ = pattern;
        for (const char* sub : {"r", "n", "c", "m", "e", "s", "sub"})
            fs::create_directory(tmp_ + "/" + sub);
        // Entries have the form letter=path[:type] and are separated by ';'. "Y=/odd:path" keeps
        // ":path" as part of the path, and W's last field is its type. The empty entry and "bogus"
        // check that the other entries still load.
        std::string drives = "T=" + tmp_ + ";r=" + tmp_ + "/r:removable;N=" + tmp_ +
                             "/n:remote;C=" + tmp_ + "/c:cdrom;M=" + tmp_ + "/m:ramdisk;E=" + tmp_ +
                             "/e:fixed;\\\\srv\\share=" + tmp_ + "/s;Y=/odd:path;W=" + tmp_ +
                             "/w:removable:cdrom;;bogus";
        setenv("LINK_DRIVES", drives.c_str(), 1);
        // The table is read only on reload, so each change to LINK_DRIVES is followed by
        // ReloadDriveTable.
        win::ReloadDriveTable();
        // The starting folder is kept because several tests call _chdir; the buffer getcwd
        // allocates is freed with free.
        char* cwd = getcwd(nullptr, 0);
        cwd_ = cwd;
        std::free(cwd);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(cwd_.c_str()), 0);
        unsetenv("LINK_DRIVES");
        win::ReloadDriveTable();
        std::error_code ec;
        // Owner rights are added back so remove_all can clear the folder; failures go into ec and
        // do not fail the test.
        fs::permissions(tmp_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(tmp_, ec);
    }

    std::string tmp_;
    std::string cwd_;
};

TEST_F(DriveTableTest, MapsWindowsPathsToLinux) {
    struct Case {
        std::string win;
        std::optional<std::string> linux;
    };
    // Letters and UNC names match without regard to case, both separators are accepted, and
    // repeated or trailing separators disappear. ".." stops at the drive root, CP932 names become
    // UTF-8, unknown shares and letters give nullopt, and Z maps to / unless mapped elsewhere.
    const Case cases[] = {
        {"T:\\a\\b.xml", tmp_ + "/a/b.xml"},
        {"t:/a//b\\", tmp_ + "/a/b"},
        {"T:\\", tmp_},
        {"T:\\..\\..\\x", tmp_ + "/x"},
        {"T:\\a\\.\\..\\b", tmp_ + "/b"},
        {"T:\\データ表\\a", tmp_ + U8(u8"/データ表/a")},
        {"R:\\f", tmp_ + "/r/f"},
        {"\\\\SRV\\Share\\x", tmp_ + "/s/x"},
        {"\\\\srv\\share", tmp_ + "/s"},
        {"\\\\srv\\other\\x", std::nullopt},
        {"Q:\\a", std::nullopt},
        {"Z:\\etc", "/etc"},
        {"Y:\\q", "/odd:path/q"},
        {"W:\\q", tmp_ + "/w:removable/q"},
        {"a\\表", U8(u8"a/表")},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::ToLinuxPath(c.win), c.linux) << cp932::ToUtf8(c.win);
    }
}

TEST_F(DriveTableTest, TurnsLinuxPathsIntoTheLongestMatchingDrive) {
    struct Case {
        std::string linux;
        std::string win;
    };
    // tmp_/rx stays on T because R's root must match whole components; each case also maps back to
    // the same Linux path.
    const Case cases[] = {
        {tmp_ + "/a/b", "T:\\a\\b"},
        {tmp_, "T:\\"},
        {tmp_ + "/r/x", "R:\\x"},
        {tmp_ + "/rx", "T:\\rx"},
        {tmp_ + "/s/x", "\\\\srv\\share\\x"},
        {tmp_ + U8(u8"/データ表"), "T:\\データ表"},
        {"/etc/passwd", "Z:\\etc\\passwd"},
        {"/", "Z:\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::ToDrivePath(c.linux), c.win) << c.linux;
        EXPECT_EQ(win::ToLinuxPath(c.win), c.linux) << c.linux;
    }
    // The Linux path is normalized before matching, and a relative path is resolved against the
    // current folder.
    EXPECT_EQ(win::ToDrivePath(tmp_ + "//r/./x/"), "R:\\x");
    EXPECT_EQ(win::ToDrivePath("relative"), win::ToDrivePath(cwd_ + "/relative"));
}

TEST_F(DriveTableTest, ZStaysUnlessMappedElsewhere) {
    setenv("LINK_DRIVES", ("Z=" + tmp_).c_str(), 1);
    win::ReloadDriveTable();
    EXPECT_EQ(win::ToLinuxPath("z:\\a"), tmp_ + "/a");
    // Once Z maps elsewhere, / has no drive, so "/etc" gives an empty string.
    EXPECT_EQ(win::ToDrivePath("/etc"), "");
    unsetenv("LINK_DRIVES");
    win::ReloadDriveTable();
    EXPECT_EQ(win::ToLinuxPath("Z:\\tmp"), "/tmp");
    // With LINK_DRIVES unset only Z remains, so T no longer maps.
    EXPECT_EQ(win::ToLinuxPath("T:\\"), std::nullopt);
}

TEST_F(DriveTableTest, ReportsDriveTypes) {
    struct Case {
        const char* root;
        UINT type;
    };
    // A drive with no type is fixed, W takes its last field, and a UNC share is remote. A folder
    // below a drive root is not a root, and a malformed root gives DRIVE_UNKNOWN.
    const Case cases[] = {
        {"T:\\", DRIVE_FIXED},
        {"e:\\", DRIVE_FIXED},
        {"R:\\", DRIVE_REMOVABLE},
        {"N:\\", DRIVE_REMOTE},
        {"C:\\", DRIVE_CDROM},
        {"M:\\", DRIVE_RAMDISK},
        {"W:\\", DRIVE_CDROM},
        {"Z:\\", DRIVE_FIXED},
        {"Q:\\", DRIVE_NO_ROOT_DIR},
        {"\\\\srv\\share\\", DRIVE_REMOTE},
        {"\\\\srv\\none\\", DRIVE_NO_ROOT_DIR},
        {"T:\\sub\\", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_UNKNOWN},
        {"1:\\", DRIVE_UNKNOWN},
        {"\\\\srv", DRIVE_UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << c.root;
    }
}

// 表's trail byte 0x5C is never taken as a separator, dots in folder names never start an
// extension, and a UNC path has no drive part.
TEST(SplitPathTest, SplitsOnRealSeparatorsOnly) {
    struct Case {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    };
    const Case cases[] = {
        {"C:\\データ表\\a.xml", "C:", "\\データ表\\", "a", ".xml"},
        {"C:\\データ表", "C:", "\\", "データ表", ""},
        {"a.b.c", "", "", "a.b", ".c"},
        {"C:\\dir.x\\file", "C:", "\\dir.x\\", "file", ""},
        {"\\\\srv\\sh\\f.txt", "", "\\\\srv\\sh\\", "f", ".txt"},
        {"C:/a/b", "C:", "/a/", "b", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        SCOPED_TRACE(cp932::ToUtf8(c.path));
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(fname, c.fname);
        EXPECT_STREQ(ext, c.ext);
    }
    char dir[_MAX_DIR];
    // Null output buffers are skipped, so only the parts asked for are written.
    _splitpath("C:\\a\\b", nullptr, dir, nullptr, nullptr);
    EXPECT_STREQ(dir, "\\a\\");
}

TEST(RootTest, SkipsAndStripsRoots) {
    struct Case {
        const char* path;
        int skip;  // offset of the part after the root, -1 for none
        const char* root;
        BOOL stripped;
    };
    // A UNC root keeps its share but no trailing backslash; 表 counts two bytes in the offset 9.
    // "C:a" has no root, so nothing is skipped and the buffer is left unchanged.
    const Case cases[] = {
        {"C:\\a\\b", 3, "C:\\", TRUE},
        {"C:\\", 3, "C:\\", TRUE},
        {"\\\\server\\share\\a", 15, "\\\\server\\share", TRUE},
        {"\\\\server\\share", 14, "\\\\server\\share", TRUE},
        {"\\\\srv\\表\\a", 9, "\\\\srv\\表", TRUE},
        {"a\\b", -1, "a\\b", FALSE},
        {"C:a", -1, "C:a", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(cp932::ToUtf8(c.path));
        LPSTR after = PathSkipRootA(c.path);
        EXPECT_EQ(after ? after - c.path : -1, c.skip);
        char buffer[MAX_PATH];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(PathStripToRootA(buffer), c.stripped);
        EXPECT_STREQ(buffer, c.root);
    }
}

TEST_F(DriveTableTest, CreatesAndRemovesFolders) {
    EXPECT_TRUE(CreateDirectoryA("T:\\データ表", nullptr));
    EXPECT_TRUE(fs::is_directory(tmp_ + U8(u8"/データ表")));
    // Creating a folder that exists, one whose parent is missing, or one on an unmapped drive
    // fails.
    EXPECT_FALSE(CreateDirectoryA("T:\\データ表", nullptr));
    EXPECT_TRUE(PathIsDirectoryA("T:\\データ表\\"));
    EXPECT_TRUE(PathFileExistsA("t:\\データ表"));
    EXPECT_FALSE(CreateDirectoryA("T:\\missing\\x", nullptr));
    EXPECT_FALSE(CreateDirectoryA("Q:\\x", nullptr));

    std::ofstream(tmp_ + U8(u8"/データ表/f.txt")) << "x";
    EXPECT_TRUE(PathFileExistsA("T:\\データ表\\f.txt"));
    EXPECT_FALSE(PathIsDirectoryA("T:\\データ表\\f.txt"));
    // A folder that still holds a file is not removed.
    EXPECT_FALSE(RemoveDirectoryA("T:\\データ表"));
    fs::remove(tmp_ + U8(u8"/データ表/f.txt"));
    EXPECT_TRUE(RemoveDirectoryA("T:\\データ表"));
    EXPECT_FALSE(PathFileExistsA("T:\\データ表"));

    // E maps to an empty folder; a drive's root is never removed.
    EXPECT_FALSE(RemoveDirectoryA("E:\\"));
    EXPECT_TRUE(fs::is_directory(tmp_ + "/e"));
}

TEST_F(DriveTableTest, AccessHasItsWindowsMeaning) {
    std::ofstream(tmp_ + "/rw.txt") << "x";
    std::ofstream(tmp_ + "/ro.txt") << "x";
    fs::create_directory(tmp_ + "/rodir");
    chmod((tmp_ + "/ro.txt").c_str(), 0444);
    chmod((tmp_ + "/rodir").c_str(), 0555);
    const bool root = geteuid() == 0;
    struct Case {
        const char* path;
        int mode;
        int expected;
    };
    // Mode 0 tests existence, 2 write, 4 read and 6 both. A folder counts as writable whatever its
    // mode bits are, and mode 1 is refused.
    const Case cases[] = {
        {"T:\\rw.txt", 0, 0},  {"T:\\rw.txt", 2, 0},     {"T:\\rw.txt", 4, 0},
        {"T:\\rw.txt", 6, 0},  {"T:\\ro.txt", 0, 0},     {"T:\\ro.txt", 4, 0},
        {"T:\\ro.txt", 2, -1}, {"T:\\ro.txt", 6, -1},    {"T:\\rodir", 6, 0},
        {"T:\\rodir\\", 2, 0}, {"\\\\srv\\share", 6, 0}, {"T:\\none", 0, -1},
        {"Q:\\", 0, -1},       {"T:\\rw.txt", 1, -1},
    };
    for (const auto& c : cases) {
        // Root may write anything, so the read-only file only refuses others.
        if (root && std::strcmp(c.path, "T:\\ro.txt") == 0 && (c.mode & 2)) continue;
        EXPECT_EQ(_access(c.path, c.mode), c.expected) << c.path << " mode " << c.mode;
    }
}

TEST_F(DriveTableTest, CurrentFolderAndRelativePaths) {
    // _chdir takes a drive path, and _getcwd returns the current folder in drive form.
    EXPECT_EQ(_chdir("T:\\sub"), 0);
    char buffer[MAX_PATH + 1] = {};
    ASSERT_EQ(_getcwd(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "T:\\sub");
    // A buffer of 4 cannot hold "T:\sub" and its NUL, so the call returns nullptr.
    EXPECT_EQ(_getcwd(buffer, 4), nullptr);
    char* allocated = _getcwd(nullptr, 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, "T:\\sub");
    std::free(allocated);

    // "\x" is rooted on the current drive, "t:x" resolves against the current folder on T, and
    // "R:x" resolves against R's root; a null root gives the current drive's type.
    EXPECT_EQ(win::ToLinuxPath("\\x"), tmp_ + "/x");
    EXPECT_EQ(win::ToLinuxPath("t:x"), tmp_ + "/sub/x");
    EXPECT_EQ(win::ToLinuxPath("R:x"), tmp_ + "/r/x");
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);
    ASSERT_EQ(_chdir("\\\\srv\\share"), 0);
    EXPECT_EQ(win::ToLinuxPath("\\x"), tmp_ + "/s/x");
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_REMOTE);
    EXPECT_EQ(_chdir("Q:\\"), -1);
    EXPECT_EQ(_chdir("T:\\missing"), -1);
}

TEST_F(DriveTableTest, TempAndModulePathsComeInDriveForm) {
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", (tmp_ + "/sub").c_str(), 1);
    char buffer[MAX_PATH + 1] = {};
    // The result is the length without the NUL, and the path ends in a backslash; a buffer of 7 is
    // too small, so the call returns the 8 bytes needed.
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 7u);
    EXPECT_STREQ(buffer, "T:\\sub\\");
    EXPECT_EQ(GetTempPathA(7, buffer), 8u);
    if (old) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }

    char module[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof module);
    // The drive-form module path must map back to the target of /proc/self/exe.
    EXPECT_EQ(win::ToLinuxPath(module), fs::read_symlink("/proc/self/exe").string());
    char small[5];
    // A short buffer is filled with size − 1 bytes and a NUL, and the call returns the buffer
    // size.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::strlen(small), 4u);
}

}  // namespace
