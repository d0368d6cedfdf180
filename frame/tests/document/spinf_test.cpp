/*
 * Tests CSpInfRead, which reads SUPPORT.INF from the current directory and answers with the text
 * that follows each of two marker strings. Each case writes the file into a fresh scratch drive,
 * changes into that drive before constructing the reader, and returns to "/" afterwards. A value
 * ends at CR LF, at a 0x1A byte or at the end of the data. Only the first 30000 bytes are searched
 * for a marker, and a missing file leaves both answers empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "frame/document/SpInfRead.h"

using frame::CSpInfRead;
using frame_test::ScratchDrive;

namespace {

// One file's bytes and the values expected from it; an empty expected value means the marker is
// not found.
struct InfCase {
    const char* what;
    std::string file;  // CP932 bytes
    std::string name;
    std::string version;
};

}  // namespace

TEST(SpInfRead, ReadsTheMarkedValues) {
    const std::string kName = "[=製品名=]";
    const std::string kVersion = "[=製品ﾊﾞｰｼﾞｮﾝ=]";
    // The markers must have these CP932 byte lengths, 10 and 15, so that their bytes match the
    // file. A build whose literals are UTF-8 would give other sizes and stop here.
    ASSERT_EQ(kName.size(), 10u);
    ASSERT_EQ(kVersion.size(), 15u);
    const InfCase cases[] = {
        {"CR LF lines", "[info]\r\n" + kName + "会計２４\r\n" + kVersion + "24.00.01\r\n",
         "会計２４", "24.00.01"},
        {"marker followed by the line end", kName + "\r\n" + kVersion + "1\r\n", "", "1"},
        {"last line without a line end", kVersion + "9\r\n" + kName + "末尾", "末尾", "9"},
        {"LF alone runs on to the next CR LF", kName + "a\nb\r\nc", "a\nb", ""},
        {"first occurrence counts", kName + "first\r\n" + kName + "second\r\n", "first", ""},
        {"marker inside a line", "x=" + kName + "mid\r\n", "mid", ""},
        {"0x1A ends the data", kName + "eof\x1a" + "junk", "eof", ""},
        {"no markers", "nothing here\r\n", "", ""},
    };
    for (const auto& c : cases) {
        ScratchDrive drive;
        ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"), c.file);
        // The reader is given no path, so the working directory decides which SUPPORT.INF it
        // opens.
        ASSERT_EQ(chdir(drive.root().c_str()), 0);
        CSpInfRead reader;
        EXPECT_EQ(std::string(reader.GetProductName()), c.name) << c.what;
        EXPECT_EQ(std::string(reader.GetProductVersion()), c.version) << c.what;
        // The drive goes away at the end of each pass, so the directory is left before that
        // happens.
        ASSERT_EQ(chdir("/"), 0);
    }
}

// 29990 filler bytes plus the 10-byte marker end the marker exactly at byte 30000, so it is found.
// The 40 bytes after it are still read whole, up to the end of the data.
TEST(SpInfRead, ValueNearTheEndOfALargeFileEndsAtTheData) {
    ScratchDrive drive;
    std::string file(29990, 'x');
    file += "[=製品名=]" + std::string(40, 'N');  // runs past the first 30000 bytes, no line end
    ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"), file);
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    CSpInfRead reader;
    EXPECT_EQ(std::string(reader.GetProductName()), std::string(40, 'N'));
    ASSERT_EQ(chdir("/"), 0);
}

// Here the marker starts at byte 30000, just outside the searched part.
TEST(SpInfRead, MarkerBeyondTheSearchedPartIsNotFound) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"),
                            std::string(30000, 'x') + "[=製品名=]late\r\n");
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    CSpInfRead reader;
    EXPECT_STREQ(reader.GetProductName(), "");
    ASSERT_EQ(chdir("/"), 0);
}

// The reader does not retry after a failed Load, so both getters stay empty once the file was
// missing.
TEST(SpInfRead, MissingFileAnswersEmptyForTheReadersLife) {
    ScratchDrive drive;
    ASSERT_EQ(chdir(drive.root().c_str()), 0);
    CSpInfRead reader;
    EXPECT_FALSE(reader.Load());
    EXPECT_STREQ(reader.GetProductName(), "");
    // The file appearing later does not change what this reader answers.
    ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"), "[=製品名=]late\r\n");
    EXPECT_STREQ(reader.GetProductName(), "");
    EXPECT_STREQ(reader.GetProductVersion(), "");
    ASSERT_EQ(chdir("/"), 0);
}
