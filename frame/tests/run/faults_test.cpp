// The shared layer under careless or hostile input and under faults: output paths that are not
// absolute, that name the books, the settings or the programs, or hold control characters; a
// MerrowDef.ini that cannot be read; SUPPORT.INF values that are not CP932 text; and settings
// lines rewritten by many runs at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/conditions/PathHelpers.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/run/ProgramLevel.h"
#include "frame/settings/SettingsLine.h"
#include "link_test/AppSupport.h"
#include "win/profile.h"

namespace {

using frame_test::ScratchDrive;
using namespace link_test;

// The same QF54 row as the program-level tests: a default of "1", read from the current directory.
const frame::ProgramLevelRule kLevelQF54{"QF54", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};

// Only a drive letter followed by a backslash passes, or a server path with a server, a share and
// a name after the share. "Z:zz.xml", "\zz.xml", a bare share and an empty share name are refused.
TEST(OutputPathFaults, OnlyAbsoluteDrivePathsPass) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {"zz.xml", false},
        {"MerrowDef.ini", false},
        {"Quorvin24ToQf54", false},
        {"sub\\zz.xml", false},
        {"Z:zz.xml", false},
        {"\\zz.xml", false},
        {"\\\\srv\\share", false},
        {"\\\\srv\\\\a.xml", false},
        {"Z:\\zz.xml", true},
        {"z:\\a\\b.xml", true},
        {"\\\\srv\\share\\a.xml", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame::IsAbsoluteDrivePath(CString(c.path)), c.absolute) << c.path;
        // A relative path never passes the drive test, whatever the drive of the current folder.
        if (!c.absolute) {
            EXPECT_FALSE(frame::IsOutputDriveValid(CString(c.path), false)) << c.path;
        }
    }
}

// Tabs, line ends, 0x01 and DEL are refused anywhere in the path, a folder name included.
TEST(OutputPathFaults, ControlCharactersAreRefused) {
    for (const char* path :
         {"Z:\\a\tb.xml", "Z:\\a\nb.xml", "Z:\\\x01.xml", "Z:\\a\x7f.xml", "Z:\\dir\rx\\a.xml"}) {
        EXPECT_FALSE(frame::CheckPathChars(CString(path))) << path;
    }
    // A double-byte character whose second byte looks like a control-free ASCII byte is fine.
    EXPECT_TRUE(frame::CheckPathChars(CString(Cp(u8"Z:\\表\\ソ.xml"))));
}

// Opens the demo-corp home once for the whole suite, and SettingsFaults inherits it.
class ProtectedTargets : public ConnectedHome {
protected:
    static void SetUpTestSuite() { OpenHome("demo-corp"); }
    static void TearDownTestSuite() { CloseHome(); }
};

TEST_F(ProtectedTargets, TheBooksTheSettingsAndTheProgramsAreNeverTargets) {
    const fs::path home = s_home->home();
    const fs::path work = s_home->dir() / "work";
    fs::create_directories(work);
    // The two links make the check follow symbolic links. The alias to the books is refused, and
    // homelink/output/a.xml passes like the output folder it leads to.
    fs::create_symlink(home / "books.db", work / "alias.xml");
    fs::create_symlink(home, work / "homelink");
    // The folder of the running test executable, where the program files and MerrowDef.ini sit;
    // anything written there is refused.
    const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
    const struct {
        fs::path target;
        bool refused;
    } cases[] = {
        {home / "books.db", true},
        {home / "settings" / "Quorvin24ToQF54.env", true},
        {home / "other.xml", true},
        {home / "newfolder" / "a.xml", true},
        {home / "output", true},
        {work / "alias.xml", true},
        {work / "homelink" / "books.db", true},
        {programs / "MerrowDef.ini", true},
        {programs / "zz.xml", true},
        {home / "output" / "a.xml", false},
        {home / "output" / "sub" / "a.xml", false},
        {work / "homelink" / "output" / "a.xml", false},
        {work / "a.xml", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame::IsProtectedOutputTarget(CString(Drive(c.target))), c.refused) << c.target;
    }
}

TEST(ProgramLevelFaults, AnIniThatCannotBeReadIsNoIni) {
    ScratchDrive drive;
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    // A folder named MerrowDef.ini cannot be read as the file, so the code is -1, as with no file.
    fs::create_directories(drive.Linux("MerrowDef.ini"));
    EXPECT_EQ(frame::ProgramLevelCode(kLevelQF54), -1);
    fs::remove(drive.Linux("MerrowDef.ini"));
    // A FIFO must not block the check for ever.
    ASSERT_EQ(mkfifo(drive.Linux("MerrowDef.ini").c_str(), 0600), 0);
    EXPECT_EQ(frame::ProgramLevelCode(kLevelQF54), -1);
    char value[8] = {};
    // The profile reader on the FIFO also returns, and gives back its default "d" rather than
    // waiting for a writer.
    GetPrivateProfileStringA("ProgramLevel", "QF54", "d", value, sizeof value, "C:\\MerrowDef.ini");
    EXPECT_STREQ(value, "d");
    ASSERT_EQ(chdir("/"), 0);
}

// Writes the QF54 system block to C:\system.xml on a fresh scratch drive, with a SUPPORT.INF there
// only when one is given, and returns the file's bytes. It changes into the drive root before
// writing and back to "/" after.
std::string RenderSystemBlock(const std::string* supportInf) {
    ScratchDrive drive;
    if (supportInf) ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"), *supportInf);
    EXPECT_EQ(chdir(drive.root().c_str()), 0);
    CFile file;
    frame::ClXMLWriter writer;
    EXPECT_EQ(writer.Open(&file, "C:\\system.xml"), 0);
    EXPECT_TRUE(frame::OutputSystemBlock(&writer, "QF54", 1, {}));
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(chdir("/"), 0);
    return ScratchDrive::ReadFile(drive.Linux("system.xml"));
}

TEST(SupportInfFaults, ValuesThatAreNotCp932TextFallBackToTheDefaults) {
    const std::string name = Cp(u8"[=製品名=]");
    const std::string version = Cp(u8"[=製品ﾊﾞｰｼﾞｮﾝ=]");
    const std::string defaults = RenderSystemBlock(nullptr);
    ASSERT_TRUE(cp932::IsWholeText(defaults));
    // Each suffix ends the name and version lines with a lead byte lacking a valid trail byte, or
    // with a byte CP932 does not use. The whole output must then equal the output for no
    // SUPPORT.INF.
    for (const std::string bad : {"\x82", "ab\xff", "\x80x", "ok\x81\x20", "\xa0", "\xfd\xfe"}) {
        const std::string file = name + bad + "\r\n" + version + bad + "\r\n";
        const std::string text = RenderSystemBlock(&file);
        EXPECT_TRUE(cp932::IsWholeText(text));
        EXPECT_EQ(text, defaults);
    }
    // Whole text is kept as it is.
    const std::string good = name + Cp(u8"会計") + "\r\n";
    EXPECT_NE(RenderSystemBlock(&good).find(Cp(u8"<PROGRAMNAME>会計</PROGRAMNAME>")),
              std::string::npos);
}

class SettingsFaults : public ProtectedTargets {};

TEST_F(SettingsFaults, ConcurrentRewritesKeepEveryLine) {
    // Every rewrite waits for the others under the folder's lock, whose wait is the program's
    // own limit: few enough rewrites that a machine many times slower still gets through them.
    constexpr int kRuns = 8;
    // A line for another user, written before the children start, which no child's key matches.
    const std::string other = "other/1/{00}:1/1/1/1/Z:\\" + Cp(u8"表") + "\\keep.xml\r\n";
    std::ofstream(s_home->settings() / "Race.env", std::ios::binary) << other;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child drops its copy of the write end; otherwise its read could never see
            // end-of-file.
            close(go[1]);
            char byte;
            // Every child starts when the last one is ready, so their rewrites overlap.
            if (read(go[0], &byte, 1) != 0) _exit(3);
            frame::SettingsLineFile file("Race.env");
            std::string key =
                frame::MakeSettingsKey(("user" + std::to_string(i)).c_str(), 1, "{00}");
            bool ok = true;
            // Three rewrites per child, rounds 0 to 2, so each child's surviving line must carry
            // the round-2 value.
            for (int round = 0; round < 3; ++round) {
                ok = ok && file.Write(key, std::to_string(round) + "/1/1/1/Z:\\a.xml");
            }
            // _exit leaves the child without running the test framework's exit handlers, which
            // belong to the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Closing the parent's ends gives every waiting child end-of-file at once.
    close(go[0]);
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = ReadFile(s_home->settings() / "Race.env");
    EXPECT_EQ(text.rfind(other, 0), 0u) << "the other line is kept byte for byte first";
    std::vector<std::string> lines = ReadLines(s_home->settings() / "Race.env");
    // One line per child plus the other line: a lost rewrite gives fewer lines, and a duplicated
    // key gives more.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRuns + 1));
    std::set<std::string> users;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].ends_with(":2/1/1/1/Z:\\a.xml")) << lines[i];
        // The text before the first '/' is the user part of the key; eight distinct users show
        // that each child's line survived.
        users.insert(lines[i].substr(0, lines[i].find('/')));
    }
    EXPECT_EQ(users.size(), static_cast<std::size_t>(kRuns));
    fs::remove(s_home->settings() / "Race.env");
}

TEST_F(SettingsFaults, AFifoInPlaceOfTheSettingsFileNeverBlocks) {
    fs::path fifo = s_home->settings() / "Fifo.env";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    frame::SettingsLineFile file("Fifo.env");
    // Reading a FIFO gives no value, writing fails, and the FIFO stays in place rather than being
    // replaced by a regular file.
    EXPECT_EQ(file.Read("demo-corp/1/{00}:"), std::nullopt);
    EXPECT_FALSE(file.Write("demo-corp/1/{00}:", "1/1/1/1/Z:\\a.xml"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(fifo);
}

}  // namespace
