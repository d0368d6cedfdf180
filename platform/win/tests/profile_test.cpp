/*
 * Checks this library's GetPrivateProfileStringA against the behaviour the test names call
 * Windows', over a CP932 INI file made fresh in a temporary folder. The fixture writes the file
 * and its drive-letter path before each test and removes the folder after. The first test runs a
 * case table through one buffer. The second covers files that cannot be read and a zero-size
 * buffer.
 */
#include "win/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/paths.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "win_profile_XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the pattern in place, so `pattern` becomes the created
        // folder's name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp_ = pattern;
        // Literals here are CP932, so the file holds CP932 bytes as the programs' INI files do.
        std::ofstream(tmp_ + "/MerrowDef.ini", std::ios::binary) << "; settings\r\n"
                                                                    "[ProgramLevel]\r\n"
                                                                    "QF54=1\r\n"
                                                                    " qe53 = \" 2 \" \t\r\n"
                                                                    "QA51=\r\n"
                                                                    "Single='x'\r\n"
                                                                    "Mixed=\"x'\r\n"
                                                                    "Eq=a=b\r\n"
                                                                    "Name=表表表\r\n"
                                                                    "; Hidden=1\r\n"
                                                                    "[ Other ]\n"
                                                                    "QF54=9\n"
                                                                    "[ProgramLevel]\n"
                                                                    "QF54=7\n"
                                                                    "Late=yes\n"
                                                                    "Last=end";
        // The profile call is given the drive-letter form of the file's path, not the host path.
        path_ = win::ToDrivePath(tmp_ + "/MerrowDef.ini");
    }
    void TearDown() override { std::filesystem::remove_all(tmp_); }

    std::string tmp_;
    std::string path_;
};

TEST_F(ProfileTest, ReadsValuesTheWindowsWay) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        const char* expected;
    };
    // Names and keys match whatever their case, and surrounding spaces, a trailing tab and a
    // matched pair of quotes are trimmed, but a mismatched pair is kept. Of the two [ProgramLevel]
    // sections, QF54 answers "1", not the later 7. Size 6 leaves room for five bytes, so a third
    // two-byte 表 would split and is dropped; size 4 keeps one.
    const Case cases[] = {
        {"ProgramLevel", "QF54", "d", 16, "1"},   {"programlevel", "QE53", "d", 16, " 2 "},
        {"ProgramLevel", "QA51", "4", 16, ""},    {"ProgramLevel", "Missing", "4  ", 16, "4"},
        {"ProgramLevel", "Hidden", "d", 16, "d"}, {"Missing", "QF54", nullptr, 16, ""},
        {"ProgramLevel", "Single", "", 16, "x"},  {"ProgramLevel", "Mixed", "", 16, "\"x'"},
        {"ProgramLevel", "Eq", "", 16, "a=b"},    {"ProgramLevel", "Name", "", 16, "表表表"},
        {"ProgramLevel", "Name", "", 6, "表表"},  {"ProgramLevel", "Name", "", 4, "表"},
        {"ProgramLevel", "Late", "", 16, "yes"},  {"OTHER", "qf54", "", 16, "9"},
        {"ProgramLevel", "Last", "", 16, "end"},  {"ProgramLevel", "Missing", "abcdef", 4, "abc"},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The 'X' fill makes a missing terminator or an overrun show in the string comparison.
        std::memset(buffer, 'X', sizeof buffer);
        DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buffer, c.size, path_.c_str());
        EXPECT_STREQ(buffer, c.expected) << c.section << "/" << c.key << " size " << c.size;
        // The count returned is the bytes copied, not counting the terminator.
        EXPECT_EQ(n, std::strlen(c.expected)) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileTest, MissingFileAnswersTheDefault) {
    char buffer[16] = {};
    // With no file behind the path, the default is used with its trailing space trimmed: "1 "
    // gives "1", a count of 1.
    EXPECT_EQ(GetPrivateProfileStringA("ProgramLevel", "QF54", "1 ", buffer, sizeof buffer,
                                       "Z:\\no\\such\\MerrowDef.ini"),
              1u);
    EXPECT_STREQ(buffer, "1");
    EXPECT_EQ(GetPrivateProfileStringA("ProgramLevel", "QF54", "1", buffer, sizeof buffer,
                                       "Q:\\MerrowDef.ini"),
              1u);
    // A zero-size buffer answers 0 even for a key the file holds.
    EXPECT_EQ(GetPrivateProfileStringA("ProgramLevel", "QF54", "1", buffer, 0, path_.c_str()), 0u);
}

}  // namespace
