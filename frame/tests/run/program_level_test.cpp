/*
 * Tests how a program's level is read from MerrowDef.ini: the code it yields, the one message
 * CheckProgramLevel hands its sink, the reason given for a refusal, the message texts and the
 * file's path. Each case builds a ScratchDrive, writes or withholds the file, changes into the
 * drive's root so the current-directory rules find it, and changes back to "/" before the drive
 * goes away. Refusal reasons are taken in a forked child, so that lowering its descriptor limit
 * leaves the test process untouched.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "frame/run/ProgramLevel.h"

using frame_test::ScratchDrive;

namespace {

// Rows as the programs give them: a key whose absent value passes, one whose absent value is
// level 4, one without an owner for its refusal, and one read beside the executable.
const frame::ProgramLevelRule kLevelQF54{"QF54", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};
// With no QA51 key, its default "4" is read and refused with code 2, where QF54's default "1"
// passes.
const frame::ProgramLevelRule kLevelQA51{"QA51", "4", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "消費税"};
// Owner None: the refusal message gets a null owner rather than the caller's window, as
// MessageOwnerFollowsTheRule checks.
const frame::ProgramLevelRule kLevelQN57{"QN57", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::None, "減価償却"};
const frame::ProgramLevelRule kLevelQB52_G{"QB52_G", "1", frame::LevelFolder::ExecutableFolder,
                                           frame::LevelOwner::None, "所得税(減価償却)"};

// One call of the message sink, kept so the test can check owner, text, caption and type.
struct Shown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

}  // namespace

TEST(ProgramLevel, CodesAndTexts) {
    struct Case {
        const char* ini;  // nullptr: no file
        const frame::ProgramLevelRule* rule;
        // As the cases show, 0 passes, -1 means no file or an empty value, 1 a level below 1 (0,
        // negative or not a number) and 2 a level above it.
        int code;
    } cases[] = {
        {"[ProgramLevel]\r\nQF54=1\r\n", &kLevelQF54, 0},
        {"[programlevel]\r\nqf54 = 01\r\n", &kLevelQF54, 0},
        {"[ProgramLevel]\r\nQF54=1.5\r\n", &kLevelQF54, 0},
        {"[ProgramLevel]\r\nQF54=2\r\n", &kLevelQF54, 2},
        {"[ProgramLevel]\r\nQF54=0\r\n", &kLevelQF54, 1},
        {"[ProgramLevel]\r\nQF54=-3\r\n", &kLevelQF54, 1},
        {"[ProgramLevel]\r\nQF54=abc\r\n", &kLevelQF54, 1},
        // Levels beyond the int range stay beyond 1; they must not wrap round to it.
        {"[ProgramLevel]\r\nQF54=4294967297\r\n", &kLevelQF54, 2},
        {"[ProgramLevel]\r\nQF54=-4294967295\r\n", &kLevelQF54, 1},
        {"[ProgramLevel]\r\nQF54=\r\n", &kLevelQF54, -1},
        {nullptr, &kLevelQF54, -1},
        {"[ProgramLevel]\r\nOTHER=1\r\n", &kLevelQF54, 0},  // default "1" passes
        {"[ProgramLevel]\r\nOTHER=1\r\n", &kLevelQA51, 2},  // default "4" fails
        {"[ProgramLevel]\r\nQA51=1\r\n", &kLevelQA51, 0},
    };
    for (const auto& c : cases) {
        ScratchDrive drive;
        if (c.ini) ScratchDrive::WriteFile(drive.Linux("MerrowDef.ini"), c.ini);
        // The CurrentDirectory rules read MerrowDef.ini from here, so this drive's file is the one
        // found.
        ASSERT_EQ(chdir(drive.root().c_str()), 0);
        EXPECT_EQ(frame::ProgramLevelCode(*c.rule), c.code) << (c.ini ? c.ini : "(no file)");

        std::vector<Shown> shown;
        auto sink = [&](HWND owner, const char* text, const char* caption, UINT type) {
            shown.push_back({owner, text, caption, type});
        };
        HWND caller = HwndFromId(77);
        // When asked to show (TRUE), the check passes only on code 0 and otherwise hands the sink
        // exactly one message with the code's text and the rule's caption.
        EXPECT_EQ(frame::CheckProgramLevel(*c.rule, TRUE, caller, sink), c.code == 0);
        if (c.code == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, frame::ProgramLevelText(c.code));
            EXPECT_EQ(shown[0].caption, c.rule->caption);
            EXPECT_EQ(shown[0].owner, caller);
            EXPECT_EQ(shown[0].type, 0x30u);
        }
        shown.clear();
        // With FALSE no message is shown, whatever the code.
        frame::CheckProgramLevel(*c.rule, FALSE, caller, sink);
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(chdir("/"), 0);
    }
}

// The reason of a refusal, taken in a child process whose lowest free descriptor is its last
// when `noDescriptorLeft`.
std::string RefusalReason(const frame::ProgramLevelRule& rule, bool noDescriptorLeft, int* code) {
    // The child writes one byte of code followed by the reason text.
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // dup(0) returns the lowest free descriptor. Closing it and capping RLIMIT_NOFILE at that
        // number makes the next open fail: if the lowest free one is 5, only 0..4 are allowed, so
        // the ini open gets "Too many open files".
        if (noDescriptorLeft) {
            const int lowest = dup(0);
            close(lowest);
            rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        std::string why;
        // The code travels as a char and is read back as signed char, so -1 survives the round
        // trip.
        const char answer = static_cast<char>(frame::ProgramLevelCode(rule, &why));
        const std::string message = answer + why;
        // _exit keeps the child from running the test framework's exit handlers.
        _exit(write(ends[1], message.data(), message.size()) == static_cast<ssize_t>(message.size())
                  ? 0
                  : 1);
    }
    // Closing the parent's write end lets read return 0 once the child exits, ending the loop
    // below.
    close(ends[1]);
    std::string message;
    char chunk[256];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) message.append(chunk, n);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    // An empty message means the child wrote nothing, for example because it crashed.
    if (message.empty()) return "no answer";
    *code = static_cast<signed char>(message[0]);
    return message.substr(1);
}

TEST(ProgramLevel, ARefusalTellsAFileItCannotReadFromALevelThatRefuses) {
    struct Case {
        const char* what;
        // An empty string puts a directory where the file belongs, so the path exists but is no
        // regular file.
        const char* ini;  // nullptr: no file; "": a folder in its place
        bool noDescriptorLeft;
        int code;
        const char* reason;  // after the file's path
    } cases[] = {
        {"no file", nullptr, false, -1, " cannot be read: No such file or directory"},
        {"a folder in its place", "", false, -1, " cannot be read: it is no regular file"},
        {"no descriptor left", "[ProgramLevel]\r\nQF54=1\r\n", true, -1,
         " cannot be read: Too many open files"},
        {"an empty level", "[ProgramLevel]\r\nQF54=\r\n", false, -1, " is empty"},
        {"a level below", "[ProgramLevel]\r\nQF54=0\r\n", false, 1, " is 0, not 1"},
        {"a level above", "[ProgramLevel]\r\nQF54=2\r\n", false, 2, " is 2, not 1"},
        {"level 1", "[ProgramLevel]\r\nQF54=1\r\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        ScratchDrive drive;
        if (c.ini && *c.ini) ScratchDrive::WriteFile(drive.Linux("MerrowDef.ini"), c.ini);
        if (c.ini && !*c.ini) std::filesystem::create_directory(drive.Linux("MerrowDef.ini"));
        ASSERT_EQ(chdir(drive.root().c_str()), 0);
        // The path is taken in the parent, after the chdir, to build the expected reason.
        const std::string path = frame::ProgramLevelIniPath(kLevelQF54);
        int code = 99;
        const std::string why = RefusalReason(kLevelQF54, c.noDescriptorLeft, &code);
        EXPECT_EQ(code, c.code) << c.what;
        // A file that cannot be read is named alone; a level, with its key.
        const std::string named = std::string(c.reason).starts_with(" cannot be read")
                                      ? path
                                      : "the program level QF54 in " + path;
        EXPECT_EQ(why, c.code == 0 ? "" : named + c.reason) << c.what;
        ASSERT_EQ(chdir("/"), 0);
    }
}

TEST(ProgramLevel, TextsKeepThePackageToken) {
    EXPECT_NE(std::string(frame::ProgramLevelText(-1)).find("ES_KOVPACKAGENAME"),
              std::string::npos);
    EXPECT_NE(std::string(frame::ProgramLevelText(2)).find("\n連動コンポーネントの最新版"),
              std::string::npos);
    // Code 0 has no text, since nothing is shown for it.
    EXPECT_EQ(frame::ProgramLevelText(0), nullptr);
}

TEST(ProgramLevel, MessageOwnerFollowsTheRule) {
    ScratchDrive drive;
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    // A non-null start value proves the sink really set the owner to null.
    HWND seen = HwndFromId(1);
    auto sink = [&](HWND owner, const char*, const char*, UINT) { seen = owner; };
    frame::ProgramLevelRule standalone = kLevelQN57;
    EXPECT_FALSE(frame::CheckProgramLevel(standalone, TRUE, HwndFromId(5), sink));
    EXPECT_EQ(seen, nullptr);
    ASSERT_EQ(chdir("/"), 0);
}

TEST(ProgramLevel, IniPathInADriveRootHasOneBackslash) {
    // Maps drive Z to "/"; the reload makes the table pick up the variable before the path is
    // built.
    setenv("LINK_DRIVES", "Z=/", 1);
    win::ReloadDriveTable();
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(frame::ProgramLevelIniPath(kLevelQF54), "Z:\\MerrowDef.ini");
}

TEST(ProgramLevel, DepreciationLinkReadsBesideItsExecutable) {
    ScratchDrive drive;
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    std::string path = frame::ProgramLevelIniPath(kLevelQB52_G);
    EXPECT_EQ(path.find("C:\\"), std::string::npos) << path;  // not the current directory
    EXPECT_NE(path.find("MerrowDef.ini"), std::string::npos);
    ASSERT_EQ(chdir("/"), 0);
}
