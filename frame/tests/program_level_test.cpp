/*
 * Tests how a program's level rule is turned into a code, a message text and a refusal. Each rule
 * names a key in the [ProgramLevel] section of MerrowDef.ini, a default used when the key is
 * absent, a folder to read the file from, an owner for the refusal and a caption. Each case writes
 * the ini into a fresh scratch drive and changes into it, so a current-directory rule finds it. It
 * then compares ProgramLevelCode, CheckProgramLevel's result and the one message CheckProgramLevel
 * hands to the injected sink. Tests that change directory return to "/" before they end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "frame/ProgramLevel.h"

using frame_test::ScratchDrive;

namespace {

// Rows as the programs give them: a key whose absent value passes, one whose absent value is
// level 4, one without an owner for its refusal, and one read beside the executable.
const frame::ProgramLevelRule kLevelQF54{"QF54", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};
// The absent key falls back to "4", which fails with code 2, as the OTHER=1 case shows.
const frame::ProgramLevelRule kLevelQA51{"QA51", "4", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "消費税"};
// Its owner is None, so its refusal is shown with a null owner whatever caller handle is passed.
const frame::ProgramLevelRule kLevelQN57{"QN57", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::None, "減価償却"};
// Reads beside the executable, so ProgramLevelIniPath does not point into the current directory.
const frame::ProgramLevelRule kLevelQB52_G{"QB52_G", "1", frame::LevelFolder::ExecutableFolder,
                                           frame::LevelOwner::None, "所得税(減価償却)"};

// One call to the sink, kept whole so that owner, text, caption and style can each be compared.
struct Shown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

}  // namespace

TEST(ProgramLevel, CodesAndTexts) {
    // The codes as the cases give them: 0 passes ("1", "01", "1.5", or a default of "1"). 2 is a
    // level above 1, the default "4" included. 1 is zero, negative or not a number. -1 is an empty
    // value or no file. Section and key match regardless of case.
    struct Case {
        const char* ini;  // nullptr: no file
        const frame::ProgramLevelRule* rule;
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
        // A fresh drive per case, so an ini from an earlier case cannot be read by a later one.
        ScratchDrive drive;
        if (c.ini) ScratchDrive::WriteFile(drive.Linux("MerrowDef.ini"), c.ini);
        ASSERT_EQ(chdir(drive.root().c_str()), 0);
        EXPECT_EQ(frame::ProgramLevelCode(*c.rule), c.code) << (c.ini ? c.ini : "(no file)");

        std::vector<Shown> shown;
        auto sink = [&](HWND owner, const char* text, const char* caption, UINT type) {
            shown.push_back({owner, text, caption, type});
        };
        HWND caller = HwndFromId(77);
        // With TRUE, a failing code shows exactly one message, with the code's text, the rule's
        // caption and the caller as owner.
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
        // With FALSE nothing is shown, even for a failing code.
        frame::CheckProgramLevel(*c.rule, FALSE, caller, sink);
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(chdir("/"), 0);
    }
}

TEST(ProgramLevel, TextsKeepThePackageToken) {
    EXPECT_NE(std::string(frame::ProgramLevelText(-1)).find("ES_KOVPACKAGENAME"),
              std::string::npos);
    EXPECT_NE(std::string(frame::ProgramLevelText(2)).find("\n連動コンポーネントの最新版"),
              std::string::npos);
    EXPECT_EQ(frame::ProgramLevelText(0), nullptr);
}

TEST(ProgramLevel, MessageOwnerFollowsTheRule) {
    ScratchDrive drive;
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    // Starts non-null, so only the sink's write can make it null.
    HWND seen = HwndFromId(1);
    auto sink = [&](HWND owner, const char*, const char*, UINT) { seen = owner; };
    frame::ProgramLevelRule standalone = kLevelQN57;
    // The drive has no ini, so the code is -1 and the check fails; the rule's None owner replaces
    // the caller handle 5.
    EXPECT_FALSE(frame::CheckProgramLevel(standalone, TRUE, HwndFromId(5), sink));
    EXPECT_EQ(seen, nullptr);
    ASSERT_EQ(chdir("/"), 0);
}

TEST(ProgramLevel, IniPathInADriveRootHasOneBackslash) {
    // Maps drive Z to "/", and the reload makes the mapping take effect, so "/" becomes the root
    // of Z.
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
