/*
 * Tests the CP932 path helpers against a scratch folder that stands in as drive C:. Folder chains
 * are created and removed, and paths are split into folder and file parts and checked character by
 * character. Drives and shares are judged through a drive table taken from LINK_DRIVES. Many cases
 * put a double-byte character whose trail byte is 0x5C into a name, to show that no helper takes
 * that byte for a separator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/conditions/PathHelpers.h"

using frame_test::ScratchDrive;
namespace fs = std::filesystem;

namespace {
// "表" is 0x95 0x5C in CP932: its second byte is a backslash.
const std::string kHyou = "表";
}  // namespace

// Only the folders of the path are made; the last component is a file name and never created, and
// a second call over existing folders still succeeds.
TEST(PathHelpers, CreatesMissingFoldersAndIgnoresTheFileName) {
    ScratchDrive drive;
    fs::create_directory(drive.Linux("a"));
    EXPECT_TRUE(frame::CreateFolderPath("C:\\a\\b\\c\\out.xml"));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a\\b\\c")));
    EXPECT_FALSE(fs::exists(drive.Linux("a\\b\\c\\out.xml")));
    EXPECT_TRUE(frame::CreateFolderPath("C:\\a\\b\\c\\out.xml"));  // all there already
    // A root alone is there only when its drive is.
    EXPECT_TRUE(frame::CreateFolderPath("C:\\out.xml"));
    EXPECT_FALSE(frame::CreateFolderPath("Q:\\out.xml"));
    EXPECT_FALSE(frame::CreateFolderPath("\\\\nobody\\share\\out.xml"));
}

// The failing component comes after b, so b is made and then removed, while a and a\keep, which
// were there before, stay.
TEST(PathHelpers, FailedCreationRemovesOnlyWhatItCreated) {
    ScratchDrive drive;
    fs::create_directory(drive.Linux("a"));
    fs::create_directory(drive.Linux("a\\keep"));  // existed before, must survive
    // A component of 90 kana is 180 bytes here but 270 in UTF-8 on Linux: it cannot be made.
    std::string longName;
    for (int i = 0; i < 90; ++i) longName += "ア";
    std::string path = "C:\\a\\b\\" + longName + "\\out.xml";
    // Keeps the whole path within 260 bytes, so the one long component is what makes creation
    // fail.
    ASSERT_LE(path.size(), 260u);
    EXPECT_FALSE(frame::CreateFolderPath(path.c_str()));
    EXPECT_FALSE(fs::exists(drive.Linux("a\\b")));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a")));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a\\keep")));
}

// The folder name ends in the 0x5C trail byte of 表, yet AddBackslash appends a real backslash
// instead of taking the name as already ending in one.
TEST(PathHelpers, FolderEndingInATrailBackslashGetsItsOwnBackslash) {
    ScratchDrive drive;
    std::string folder = "C:\\データ" + kHyou;
    char buffer[64] = {};
    std::strcpy(buffer, folder.c_str());
    EXPECT_TRUE(frame::AddBackslash(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), folder + "\\");

    EXPECT_TRUE(frame::CreateFolderPath((folder + "\\out.xml").c_str()));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.root() + "/" + cp932::ToUtf8("データ" + kHyou)));

    // The folder part keeps the whole name; the trail byte is no separator.
    std::strcpy(buffer, (folder + "\\a.xml").c_str());
    EXPECT_TRUE(frame::StripFileName(buffer));
    EXPECT_EQ(std::string(buffer), folder + "\\");
    EXPECT_EQ(std::string(frame::GetFilePart((folder + "\\a.xml").c_str())), "a.xml");
    EXPECT_EQ(std::string(frame::GetFilePart(("C:\\" + kHyou).c_str())), kHyou);
    // The last byte of the folder is inside a double-byte character; byte 2 is the backslash after
    // the drive.
    EXPECT_TRUE(frame::IsInDbcsChar(folder.c_str(), static_cast<int>(folder.size()) - 1));
    EXPECT_FALSE(frame::IsInDbcsChar(folder.c_str(), 2));
}

TEST(PathHelpers, AddBackslashAndStripFileName) {
    char small[4] = "abc";
    EXPECT_FALSE(frame::AddBackslash(small, sizeof small));  // no room
    char ends[8] = "C:\\";
    EXPECT_TRUE(frame::AddBackslash(ends, sizeof ends));
    EXPECT_STREQ(ends, "C:\\");
    EXPECT_FALSE(frame::AddBackslash(nullptr, 8));

    char bare[16] = "a.xml";
    // With no backslash there is no folder part, so the call fails and leaves the text as it was.
    EXPECT_FALSE(frame::StripFileName(bare));
    EXPECT_STREQ(bare, "a.xml");
    char folder[16] = "C:\\out\\";
    EXPECT_TRUE(frame::StripFileName(folder));
    EXPECT_STREQ(folder, "C:\\out\\");
    char out[8];
    EXPECT_FALSE(frame::CopyFolderPath("C:\\long\\a.xml", out, sizeof out));
}

// Refused are *, a doubled backslash after a leading UNC pair, a colon past the drive, a comma, a
// bar and a forward slash.
TEST(PathHelpers, CheckPathChars) {
    struct Case {
        const char* path;
        BOOL ok;
    } cases[] = {
        {"C:\\out\\a.xml", TRUE},
        {"\\\\server\\share\\a.xml", TRUE},
        {"C:\\out\\a*b.xml", FALSE},
        {"C:\\out\\\\a.xml", FALSE},
        {"C:*a.xml", FALSE},
        {"C:\\a\\b:c.xml", FALSE},
        {"C:\\a,b.xml", FALSE},
        {"C:\\a|b.xml", FALSE},
        {"\\\\server\\\\share", FALSE},
        {"C:\\a/b.xml", FALSE},
        {"C:\\ポ\\a.xml", TRUE},  // ポ is 0x83 0x7C: its trail byte is no '|'
    };
    for (const auto& c : cases) EXPECT_EQ(frame::CheckPathChars(c.path), c.ok) << c.path;
}

// The folder part keeps its closing backslash; a bare name has an empty folder part, and a path
// ending in a backslash an empty file part.
TEST(PathHelpers, FolderAndFileParts) {
    EXPECT_EQ(std::string(frame::GetFolderPart("C:\\out\\a.xml")), "C:\\out\\");
    EXPECT_EQ(std::string(frame::GetFilePart("C:\\out\\a.xml")), "a.xml");
    EXPECT_EQ(std::string(frame::GetFolderPart("a.xml")), "");
    EXPECT_EQ(std::string(frame::GetFilePart("a.xml")), "a.xml");
    EXPECT_EQ(std::string(frame::GetFilePart("C:\\out\\")), "");
}

TEST(PathHelpers, FileStatusNameIsNeverCutInsideACharacter) {
    ScratchDrive drive;
    // The full name holds 259 bytes; "表" starts at the last of them.
    const std::string first(200, 'a'), second(54, 'b');
    const std::string hyouUtf8 = reinterpret_cast<const char*>(u8"表");
    fs::create_directories(drive.Linux(first + "/" + second + hyouUtf8));
    ScratchDrive::WriteFile(drive.Linux(first + "/" + second + hyouUtf8 + "/f"), "x");
    const std::string path = "C:\\" + first + "\\" + second + kHyou + "\\f";
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(std::string(status.m_szFullName), "C:\\" + first + "\\" + second);
}

// Empty folders go from the deepest up to just below the kept folder, matched without regard to
// case; a kept folder on another drive makes the call fail and leaves c standing.
TEST(PathHelpers, RemoveFolderPathStopsAtTheKeptFolder) {
    ScratchDrive drive;
    fs::create_directories(drive.Linux("a\\b\\c"));
    EXPECT_TRUE(frame::RemoveFolderPath("C:\\a\\b\\c\\", "C:\\A\\"));
    EXPECT_FALSE(fs::exists(drive.Linux("a\\b")));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a")));

    fs::create_directories(drive.Linux("a\\b\\c"));
    EXPECT_FALSE(frame::RemoveFolderPath("C:\\a\\b\\c\\", "D:\\a\\"));  // another drive
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a\\b\\c")));
    EXPECT_FALSE(frame::RemoveFolderPath("C:\\a\\b\\c\\", "C:\\x\\"));  // not below it

    // Without a kept folder only the deepest goes.
    EXPECT_TRUE(frame::RemoveFolderPath("C:\\a\\b\\c\\", nullptr));
    EXPECT_FALSE(fs::exists(drive.Linux("a\\b\\c")));
    EXPECT_TRUE(ScratchDrive::IsDir(drive.Linux("a\\b")));

    // A folder that is not empty is never removed.
    ScratchDrive::WriteFile(drive.Linux("a\\b\\file"), "x");
    EXPECT_FALSE(frame::RemoveFolderPath("C:\\a\\b\\", "C:\\a\\"));
    EXPECT_TRUE(fs::exists(drive.Linux("a\\b\\file")));
}

// The table maps each letter to a folder with an optional type, and a share name to a folder;
// ReloadDriveTable rereads it after setenv.
TEST(PathHelpers, DrivesAndSharesOverTheDriveTable) {
    ScratchDrive scratch;
    fs::create_directories(scratch.Linux("fixed"));
    fs::create_directories(scratch.Linux("cd"));
    fs::create_directories(scratch.Linux("share"));
    fs::create_directories(scratch.Linux("usb"));
    std::string table =
        "C=" + scratch.Linux("fixed") + ";D=" + scratch.Linux("cd") +
        ":cdrom;E=" + scratch.Linux("usb") + ":removable;R=" + scratch.Linux("fixed") +
        ":ramdisk;F=" + scratch.Linux("gone") + ";\\\\srv\\data=" + scratch.Linux("share");
    setenv("LINK_DRIVES", table.c_str(), 1);
    win::ReloadDriveTable();

    struct Case {
        char letter;
        BOOL usable;
    } drives[] = {{'C', TRUE},
                  {'c', TRUE},
                  {'D', FALSE},
                  {'E', TRUE},
                  {'R', FALSE},
                  {'F', FALSE} /* mapped to a folder that is missing */,
                  {'Q', TRUE} /* no root */,
                  {'1', FALSE}};
    // cdrom, ramdisk, a missing folder and a non-letter are refused; removable and fixed drives
    // are usable, and so is Q, which the table leaves out.
    for (const auto& d : drives) EXPECT_EQ(frame::IsDriveUsable(d.letter, 6), d.usable) << d.letter;

    struct PathCase {
        const char* path;
        BOOL accessible;
    } paths[] = {
        {"C:\\out\\a.xml", TRUE},       {"D:\\a.xml", FALSE},
        {"1:\\a.xml", FALSE},           {"C:\\out\\\\a.xml", FALSE},
        {"\\\\srv\\data\\a.xml", TRUE}, {"\\\\srv\\other\\a.xml", FALSE},
    };
    // A path is accessible only on a usable drive or a share listed in the table, and only without
    // a doubled backslash.
    for (const auto& p : paths) EXPECT_EQ(frame::IsPathAccessible(p.path), p.accessible) << p.path;
}
