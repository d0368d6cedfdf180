// The settings-line file: created with its folder, rewritten atomically with the key's line moved
// to the end and every other line kept byte for byte, keys matched only at the start of a line,
// values of any length, and the older four-value form.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "books/BkrLink.h"
#include "frame/SettingsLine.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using frame::SettingsLineFile;

// Each test here starts with no settings folder, so that the first Write must create it.
// Afterwards, an empty folder is put back for whatever runs next on the shared home.
class SettingsLine : public ConnectedHome {
protected:
    // The books are opened once for the whole suite, as the user whose name begins the keys below.
    static void SetUpTestSuite() { OpenHome("demo-corp"); }
    static void TearDownTestSuite() { CloseHome(); }
    void SetUp() override {
        ConnectedHome::SetUp();
        fs::remove_all(s_home->settings());
    }
    void TearDown() override {
        fs::remove_all(s_home->settings());
        // Some cases leave a file, a FIFO or a read-only file where the folder or Test.env
        // belongs. remove_all clears these, and the folder is then made again empty.
        fs::create_directories(s_home->settings());
        ConnectedHome::TearDown();
    }
    // This is the path that SettingsLineFile("Test.env") reads and writes, inside the home's
    // settings folder.
    fs::path File() const { return s_home->settings() / "Test.env"; }
};

TEST_F(SettingsLine, FirstSaveCreatesTheFolderAndOneLine) {
    frame::SettingsLineFile file("Test.env");
    // The key is the user, the number and the id, joined by slashes and ended by a colon. The
    // value follows straight after the colon on the same line.
    std::string key = frame::MakeSettingsKey("demo-corp", 1, "{00}");
    EXPECT_EQ(key, "demo-corp/1/{00}:");
    // With no folder and no file, this Write creates both and leaves a single line ended by a line
    // feed.
    ASSERT_TRUE(file.Write(key, "4/3/1/1/Z:\\out.xml"));
    EXPECT_EQ(ReadFile(File()), "demo-corp/1/{00}:4/3/1/1/Z:\\out.xml\n");
    EXPECT_EQ(file.Read(key), std::optional<std::string>("4/3/1/1/Z:\\out.xml"));
    EXPECT_EQ(file.Read("other/1/{00}:"), std::nullopt);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(s_home->settings()), fs::directory_iterator()),
              1);
}

TEST_F(SettingsLine, RewriteMovesTheLineToTheEndAndKeepsOtherLinesByteForByte) {
    fs::create_directories(s_home->settings());
    // The 3000-byte line checks that lines are kept whole, whatever their length.
    const std::string longLine = "long/1/{00}:" + std::string(3000, 'x') + "/Z:\\a.xml\n";
    // The file holds two lines for the key (the first and a duplicate), a CRLF line with CP932
    // bytes, a line where the key follows an 'x', and a last line with no line feed.
    const std::string before =
        "a/1/{00}:1/2/1/1/Z:\\a.xml\n"
        "demo-corp/1/{00}:4/3/1/1/Z:\\old.xml\n" +
        longLine + "crlf/1/{00}:1/1/1/1/Z:\\" + Cp(u8"表\\b.xml") +
        "\r\n"
        "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\n"
        "demo-corp/1/{00}:5/5/5/5/Z:\\duplicate.xml\n"
        "last/1/{00}:no line feed";
    std::ofstream(File(), std::ios::binary) << before;
    frame::SettingsLineFile file("Test.env");
    std::string key = "demo-corp/1/{00}:";
    std::string value = "10/3/2/0/Z:\\" + std::string(600, 'p') + ".xml";
    ASSERT_TRUE(file.Write(key, value));
    // Both lines for the key are gone. The others keep their order and their own endings; only the
    // last gains a line feed. The new key line comes at the end.
    EXPECT_EQ(ReadFile(File()), "a/1/{00}:1/2/1/1/Z:\\a.xml\n" + longLine +
                                    "crlf/1/{00}:1/1/1/1/Z:\\" + Cp(u8"表\\b.xml") +
                                    "\r\n"
                                    "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\n"
                                    "last/1/{00}:no line feed\n" +
                                    key + value + "\n");
    EXPECT_EQ(file.Read(key), value);
    // Read returns the value without the carriage return that ends its line.
    EXPECT_EQ(file.Read("crlf/1/{00}:"), "1/1/1/1/Z:\\" + Cp(u8"表\\b.xml"));
    EXPECT_EQ(file.Read("last/1/{00}:"), "no line feed");
}

TEST_F(SettingsLine, KeyCountsOnlyAtTheStartOfALine) {
    fs::create_directories(s_home->settings());
    // The only line has the key after a leading 'x', so it is no match.
    std::ofstream(File(), std::ios::binary) << "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\n";
    frame::SettingsLineFile file("Test.env");
    EXPECT_EQ(file.Read("demo-corp/1/{00}:"), std::nullopt);
    // The key is not found, so its line is added after the existing one, which stays untouched.
    ASSERT_TRUE(file.Write("demo-corp/1/{00}:", "4/3/1/1/"));
    EXPECT_EQ(ReadFile(File()), "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\ndemo-corp/1/{00}:4/3/1/1/\n");
}

TEST_F(SettingsLine, ALineThatCannotBeSavedIsShownAndLeavesEverythingAsItWas) {
    // The message box names this caption, and the transcript line below expects it. It is cleared
    // at the end so that later tests see no caption.
    ClBkrConnect::Inst()->SetCaption(Cp(u8"テスト").c_str());
    const std::string key = "demo-corp/1/{00}:";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    const fs::path settings = s_home->settings();
    // In each case, make puts something at the settings path that Write cannot use, and unchanged
    // checks that it survives the failed Write.
    const Case cases[] = {
        {"the settings folder is a file",
         [&] { std::ofstream(settings) << "a file where the folder belongs"; },
         [&] { return ReadFile(settings) == "a file where the folder belongs"; }},
        {"the settings file is a folder", [&] { fs::create_directories(File() / "inside"); },
         [&] { return fs::is_directory(File() / "inside"); }},
        {"the settings file is a FIFO",
         [&] {
             fs::create_directories(settings);
             ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
         },
         [&] { return fs::is_fifo(File()); }},
        {"the settings file is read-only",
         [&] {
             fs::create_directories(settings);
             std::ofstream(File()) << "other/1/{00}:1/1/1/1/\n";
             fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
         },
         [&] { return ReadFile(File()) == "other/1/{00}:1/1/1/1/\n"; }},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty settings path.
        fs::remove_all(settings);
        c.make();
        const fs::path transcript = s_home->dir() / "transcript.txt";
        fs::remove(transcript);
        BOOL written = TRUE;
        // The script answers ok to the one box that the failed Write shows, and the box is
        // recorded in the transcript.
        Play("answer ok\n", transcript,
             [&] { written = frame::SettingsLineFile("Test.env").Write(key, "4/3/1/1/"); });
        EXPECT_FALSE(written) << c.what;
        EXPECT_TRUE(c.unchanged()) << c.what;
        // The box shows the not-saved message, a blank line, then the drive form of the file's
        // path.
        const std::string path = Drive(settings) + "\\Test.env";
        EXPECT_EQ(ReadLines(transcript),
                  std::vector<std::string>{MsgBoxLine(
                      U8(u8"テスト"), "exclamation", "ok",
                      std::string(frame::kSettingsNotSavedMessage) + "\n\n" + path, "ok")})
            << c.what;
        if (fs::is_regular_file(settings)) fs::remove(settings);
    }
    ClBkrConnect::Inst()->SetCaption("");
}

// A file this user may not read may hold other users' lines: it is never replaced, even where
// the folder would let the user replace it.
TEST_F(SettingsLine, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(s_home->settings());
    const std::string before = "other/1/{00}:1/1/1/1/Z:\\o.xml\n";
    std::ofstream(File()) << before;
    // The file may be written but not read by anyone, so only the missing read permission blocks
    // the rewrite.
    fs::permissions(File(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    // The superuser overrides file permissions, so as root the Write runs in a forked child as an
    // unprivileged user.
    const bool root = ::geteuid() == 0;
    fs::perms home = fs::status(s_home->dir()).permissions();
    if (root) {
        // The unprivileged user must reach the folder, which it may write.
        fs::permissions(s_home->dir(), home | fs::perms::others_exec);
        fs::permissions(s_home->home(), fs::perms::all);
        fs::permissions(s_home->settings(), fs::perms::all);
    }
    auto write = [&] {
        return frame::SettingsLineFile("Test.env").Write("demo-corp/1/{00}:", "4/3/1/1/");
    };
    int outcome = 0;
    if (!root) {
        outcome = write() ? 1 : 0;
    } else {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const uid_t nobody = 65534;
            // The groups and group id are dropped before the user id, since after setuid the child
            // may no longer change them. Exit code 77 marks a child that could not drop its
            // privileges.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(77);
            }
            ::_exit(write() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // The child's exit code is 1 if Write succeeded and 0 if it failed, as in the unprivileged
        // branch.
        outcome = WEXITSTATUS(status);
        // The home folder's permissions are restored for the tests that follow.
        fs::permissions(s_home->dir(), home);
    }
    if (outcome == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(outcome, 0);
    // Read permission is given back so that the test itself can compare the file.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(s_home->settings()), fs::directory_iterator()),
              1);
}

// Cases: a non-number ("x") counts as 0, and "07" and " 5" are read as 7 and 5. With no slash at
// all, the whole text is the path and there are no numbers.
TEST(SettingsValues, NumbersBeforeTheLastSlashAndThePathAfterIt) {
    struct Case {
        const char* text;
        std::vector<long> numbers;
        const char* path;
    };
    const Case cases[] = {
        {"4/3/2/0/Z:\\out\\a.xml", {4, 3, 2, 0}, "Z:\\out\\a.xml"},
        {"4/3/2/Z:\\a.xml", {4, 3, 2}, "Z:\\a.xml"},
        {"4/3/1/1/", {4, 3, 1, 1}, ""},
        {"x/07/ 5/1/p", {0, 7, 5, 1}, "p"},
        {"nopath", {}, "nopath"},
    };
    for (const Case& c : cases) {
        frame::SettingsValues v = frame::SplitSettingsValues(c.text);
        EXPECT_EQ(v.numbers, c.numbers) << c.text;
        EXPECT_EQ(v.path, c.path) << c.text;
    }
}

TEST(SettingsValues, SixteenBitValuesNeverWrap) {
    // The numbers are 65537, -4 and 99999999999; the text after the last slash, "p", is the path.
    // Index 3 is therefore past the numbers, so SettingsShort returns the default of 7. The two
    // values outside 16 bits return 0.
    frame::SettingsValues v = frame::SplitSettingsValues("65537/-4/99999999999/p");
    EXPECT_EQ(frame::SettingsShort(v, 0, 7), 0);  // would wrap to 1 and pick a choice
    EXPECT_EQ(frame::SettingsShort(v, 1, 7), -4);
    EXPECT_EQ(frame::SettingsShort(v, 2, 7), 0);
    EXPECT_EQ(frame::SettingsShort(v, 3, 7), 7);  // no such value
}

}  // namespace
