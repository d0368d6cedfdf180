// The output-path checks on paths whose double-byte characters end in 0x5C, the byte of the
// backslash: beside a real backslash, at the end of a folder, server or share name, and before
// the characters the checks refuse.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/conditions/PathHelpers.h"

using frame_test::ScratchDrive;

namespace {

// "表" is 0x95 0x5C and "ソ" 0x83 0x5C in CP932.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

TEST(TrailBytePaths, CharactersAndSeparatorsAreTakenWhole) {
    struct Case {
        std::string path;
        BOOL chars;        // CheckPathChars
        bool absolute;     // IsAbsoluteDrivePath
        std::string file;  // GetFilePart
    };
    const Case cases[] = {
        {"C:\\" + kHyo + "\\a.xml", TRUE, true, "a.xml"},
        {"C:\\" + kHyo + "\\\\a.xml", FALSE, true, "a.xml"},  // a real double backslash
        {"C:\\a" + kSo, TRUE, true, "a" + kSo},
        {"C:\\" + kSo + kHyo + ".xml", TRUE, true, kSo + kHyo + ".xml"},
        {"C:\\" + kHyo + "*.xml", FALSE, true, kHyo + "*.xml"},
        {"C:\\" + kHyo + "\".xml", FALSE, true, kHyo + "\".xml"},
        {"C:\\" + kHyo + ":b.xml", FALSE, true, kHyo + ":b.xml"},
        {"C:" + kHyo + "a.xml", TRUE, false, "C:" + kHyo + "a.xml"},
        {"\\\\srv\\" + kHyo + "\\a.xml", TRUE, true, "a.xml"},
        {"\\\\" + kSo + "\\share\\a.xml", TRUE, true, "a.xml"},
        // The share name ends in the trail byte: no backslash follows the share.
        {"\\\\srv\\" + kHyo, TRUE, false, kHyo},
        {"\\\\" + kSo, TRUE, false, kSo},
    };
    for (const Case& c : cases) {
        const std::string shown = cp932::ToUtf8(c.path);
        EXPECT_EQ(frame::CheckPathChars(CString(c.path)), c.chars) << shown;
        EXPECT_EQ(frame::IsAbsoluteDrivePath(CString(c.path)), c.absolute) << shown;
        EXPECT_EQ(std::string(frame::GetFilePart(CString(c.path))), c.file) << shown;
    }
}

TEST(TrailBytePaths, AFolderNamedWithTrailBytesIsFoundAndMade) {
    ScratchDrive drive;
    const std::string folder = "C:\\" + kHyo + "\\" + kSo;
    EXPECT_FALSE(frame::IsOutputDriveValid(CString("\\\\srv\\" + kHyo), false));
    EXPECT_TRUE(frame::IsOutputDriveValid(CString(folder + "\\a.xml"), false));
    EXPECT_EQ(std::string(frame::GetFolderPart(CString(folder + "\\a.xml"))), folder + "\\");
    EXPECT_EQ(std::string(frame::GetFolderPart(CString(folder))), "C:\\" + kHyo + "\\");
    ASSERT_TRUE(frame::CreateFolderPath((folder + "\\a.xml").c_str()));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.root() + "/" + cp932::ToUtf8(kHyo + "/" + kSo)));
    EXPECT_FALSE(ScratchDrive::IsDir(drive.root() + "/" + cp932::ToUtf8(kHyo + kSo)));
}

}  // namespace
