// The settings-line file: created with its folder, rewritten atomically with the key's line moved
// to the end and every other line kept byte for byte whatever its line end, keys matched only at
// the start of a line, values of any length, the older four-value form, a file above the size
// limit and a folder lock another process keeps.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "books/BkrLink.h"
#include "frame/settings/SettingsLine.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using frame::SettingsLineFile;

class SettingsLine : public ConnectedHome {
protected:
    static void SetUpTestSuite() { OpenHome("demo-corp"); }
    static void TearDownTestSuite() { CloseHome(); }
    void SetUp() override {
        ConnectedHome::SetUp();
        fs::remove_all(s_home->settings());
    }
    void TearDown() override {
        fs::remove_all(s_home->settings());
        fs::create_directories(s_home->settings());
        ConnectedHome::TearDown();
    }
    fs::path File() const { return s_home->settings() / "Test.env"; }
};

TEST_F(SettingsLine, FirstSaveCreatesTheFolderAndOneLine) {
    frame::SettingsLineFile file("Test.env");
    std::string key = frame::MakeSettingsKey("demo-corp", 1, "{00}");
    EXPECT_EQ(key, "demo-corp/1/{00}:");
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
    const std::string longLine = "long/1/{00}:" + std::string(3000, 'x') + "/Z:\\a.xml\n";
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
    EXPECT_EQ(ReadFile(File()), "a/1/{00}:1/2/1/1/Z:\\a.xml\n" + longLine +
                                    "crlf/1/{00}:1/1/1/1/Z:\\" + Cp(u8"表\\b.xml") +
                                    "\r\n"
                                    "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\n"
                                    "last/1/{00}:no line feed\n" +
                                    key + value + "\n");
    EXPECT_EQ(file.Read(key), value);
    EXPECT_EQ(file.Read("crlf/1/{00}:"), "1/1/1/1/Z:\\" + Cp(u8"表\\b.xml"));
    EXPECT_EQ(file.Read("last/1/{00}:"), "no line feed");
}

TEST_F(SettingsLine, KeyCountsOnlyAtTheStartOfALine) {
    fs::create_directories(s_home->settings());
    std::ofstream(File(), std::ios::binary) << "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\n";
    frame::SettingsLineFile file("Test.env");
    EXPECT_EQ(file.Read("demo-corp/1/{00}:"), std::nullopt);
    ASSERT_TRUE(file.Write("demo-corp/1/{00}:", "4/3/1/1/"));
    EXPECT_EQ(ReadFile(File()), "xdemo-corp/1/{00}:9/9/9/9/Z:\\x.xml\ndemo-corp/1/{00}:4/3/1/1/\n");
}

TEST_F(SettingsLine, ALineThatCannotBeSavedIsShownAndLeavesEverythingAsItWas) {
    ClBkrConnect::Inst()->SetCaption(Cp(u8"テスト").c_str());
    const std::string key = "demo-corp/1/{00}:";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
        const char* why;  // after the file's path on standard error
    };
    const fs::path settings = s_home->settings();
    const Case cases[] = {
        {"the settings folder is a file",
         [&] { std::ofstream(settings) << "a file where the folder belongs"; },
         [&] { return ReadFile(settings) == "a file where the folder belongs"; },
         "the settings folder cannot be made"},
        {"the settings file is a folder", [&] { fs::create_directories(File() / "inside"); },
         [&] { return fs::is_directory(File() / "inside"); },
         "the settings file cannot be read: Is a directory"},
        {"the settings file is a FIFO",
         [&] {
             fs::create_directories(settings);
             ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
         },
         [&] { return fs::is_fifo(File()); },
         "the settings file cannot be read: "},
        {"the settings file is read-only",
         [&] {
             fs::create_directories(settings);
             std::ofstream(File()) << "other/1/{00}:1/1/1/1/\n";
             fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
         },
         [&] { return ReadFile(File()) == "other/1/{00}:1/1/1/1/\n"; },
         "the settings file cannot be written: Permission denied"},
    };
    for (const Case& c : cases) {
        fs::remove_all(settings);
        c.make();
        const fs::path transcript = s_home->dir() / "transcript.txt";
        fs::remove(transcript);
        BOOL written = TRUE;
        ::testing::internal::CaptureStderr();
        Play("answer ok\n", transcript,
             [&] { written = frame::SettingsLineFile("Test.env").Write(key, "4/3/1/1/"); });
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written) << c.what;
        EXPECT_TRUE(c.unchanged()) << c.what;
        const std::string path = Drive(settings) + "\\Test.env";
        EXPECT_NE(said.find("the settings line cannot be saved in " + path + ": " + c.why),
                  std::string::npos)
            << c.what << ": " << said;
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
    fs::permissions(File(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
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
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(77);
            }
            ::_exit(write() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
        fs::permissions(s_home->dir(), home);
    }
    if (outcome == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(outcome, 0);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(s_home->settings()), fs::directory_iterator()),
              1);
}

// Lines ended by line feeds, by carriage returns and line feeds, or by carriage returns alone,
// the running user's line first: each other line survives byte for byte and the user's line
// goes to the end.
TEST_F(SettingsLine, EveryLineEndKeepsTheOtherUsersLines) {
    fs::create_directories(s_home->settings());
    const std::string key = "demo-corp/1/{00}:";
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        const std::string other = std::string("other/1/{00}:1/2/1/1/Z:\\o.xml") + end;
        const std::string third = std::string("third/2/{01}:3/3/1/0/Z:\\t.xml") + end;
        std::ofstream(File(), std::ios::binary)
            << key << "4/3/1/1/Z:\\old.xml" << end << other << third;
        frame::SettingsLineFile file("Test.env");
        EXPECT_EQ(file.Read(key), "4/3/1/1/Z:\\old.xml");
        EXPECT_EQ(file.Read("third/2/{01}:"), "3/3/1/0/Z:\\t.xml");
        ASSERT_TRUE(file.Write(key, "5/3/1/1/Z:\\new.xml"));
        EXPECT_EQ(ReadFile(File()), other + third + key + "5/3/1/1/Z:\\new.xml\n");
        EXPECT_EQ(file.Read("other/1/{00}:"), "1/2/1/1/Z:\\o.xml");
    }
}

// A settings file is read whole or left alone: up to the size limit it is rewritten with every
// other line kept, above it (a sparse file of more than 4 GiB among them) it is never rewritten,
// no line is read from it, and the warning says the line was not saved.
TEST_F(SettingsLine, AFileAboveTheSizeLimitIsLeftAloneWithTheWarning) {
    ClBkrConnect::Inst()->SetCaption(Cp(u8"テスト").c_str());
    fs::create_directories(s_home->settings());
    const std::string key = "demo-corp/1/{00}:";
    const std::string userLine = key + "4/3/1/1/Z:\\old.xml\r";
    const std::string head = userLine + "other/1/{00}:1/1/1/1/\r";
    const struct {
        unsigned long long size;
        bool written;
    } cases[] = {
        {frame::kSettingsFileLimit, true},
        {frame::kSettingsFileLimit + 1, false},
        {(1ull << 32) + head.size(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fs::remove(File());
        std::ofstream(File(), std::ios::binary) << head;
        ASSERT_EQ(truncate(File().c_str(), static_cast<off_t>(c.size)), 0);
        struct stat before {};
        ASSERT_EQ(stat(File().c_str(), &before), 0);
        frame::SettingsLineFile file("Test.env");
        EXPECT_EQ(file.Read("other/1/{00}:").has_value(), c.written);
        BOOL written = FALSE;
        const auto transcript = PlayHere("answer ok\n", [&] { written = file.Write(key, "5/"); });
        EXPECT_EQ(written != FALSE, c.written);
        struct stat after {};
        ASSERT_EQ(stat(File().c_str(), &after), 0);
        if (c.written) {
            // The zeros up to the limit are the last other line, which gains a line feed.
            EXPECT_EQ(static_cast<unsigned long long>(after.st_size),
                      c.size - userLine.size() + 1 + (key + "5/\n").size());
            EXPECT_EQ(file.Read("other/1/{00}:"), "1/1/1/1/");
            EXPECT_TRUE(transcript.empty());
        } else {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            const std::string path = Drive(s_home->settings()) + "\\Test.env";
            EXPECT_EQ(transcript,
                      std::vector<std::string>{MsgBoxLine(
                          U8(u8"テスト"), "exclamation", "ok",
                          std::string(frame::kSettingsNotSavedMessage) + "\n\n" + path, "ok")});
        }
    }
    fs::remove(File());
    ClBkrConnect::Inst()->SetCaption("");
}

// Another run keeping the settings folder locked: the save waits for it a limited time, then
// the warning says the line was not saved, and the file stays as it was.
TEST_F(SettingsLine, AFolderLockKeptByAnotherProcessEndsInTheWarning) {
    ClBkrConnect::Inst()->SetCaption(Cp(u8"テスト").c_str());
    fs::create_directories(s_home->settings());
    const std::string before = "other/1/{00}:1/1/1/1/Z:\\o.xml\n";
    std::ofstream(File(), std::ios::binary) << before;
    // Another open of the folder locks it as another process would, until the save has given
    // up; a save that never gives up gets it after two minutes and is caught saving.
    const int lock = open(s_home->settings().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread holder([&] {
        for (int tick = 0; tick < 12000 && !done; ++tick) usleep(10000);
        close(lock);
    });
    BOOL written = TRUE;
    const auto transcript = PlayHere("answer ok\n", [&] {
        written = frame::SettingsLineFile("Test.env").Write("demo-corp/1/{00}:", "4/3/1/1/");
    });
    done = true;
    holder.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(File()), before);
    const std::string path = Drive(s_home->settings()) + "\\Test.env";
    EXPECT_EQ(transcript, std::vector<std::string>{MsgBoxLine(
                              U8(u8"テスト"), "exclamation", "ok",
                              std::string(frame::kSettingsNotSavedMessage) + "\n\n" + path, "ok")});
    ClBkrConnect::Inst()->SetCaption("");
}

}  // namespace
