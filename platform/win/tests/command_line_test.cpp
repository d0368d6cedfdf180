// A command line split into its arguments where double-byte characters end in 0x5C, the byte
// of the backslash: beside quotes, beside backslashes, at the end of an argument and of the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/mbcs.h"
#include "win/winsys.h"

namespace {

// "表" is 0x95 0x5C and "ソ" 0x83 0x5C in CP932; "あ" 0x82 0xA0 has no such byte.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";
const std::string kA = "\x82\xA0";

std::string U(const std::string& cp932) {
    return cp932::ToUtf8(cp932);
}

TEST(CommandLineArgv, ATrailByteOfBackslashNeverEscapesOrEndsAnything) {
    struct Case {
        const char* what;
        std::string line;               // CP932; the program name first
        std::vector<std::string> args;  // UTF-8, after the program
    };
    const Case cases[] = {
        {"trail byte before a closing quote", "p \"" + kHyo + "\" x", {U(kHyo), "x"}},
        {"trail byte before an opening quote", "p " + kSo + "\"a b\"", {U(kSo + "a b")}},
        {"trail byte then a backslash and a quote",
         "p \"" + kHyo + "\\\"\" z",
         {U(kHyo + "\""), "z"}},
        {"trail byte then two backslashes and a quote",
         "p \"" + kHyo + "\\\\\" z",
         {U(kHyo + "\\"), "z"}},
        {"trail byte then a backslash and a letter", "p " + kHyo + "\\a", {U(kHyo + "\\a")}},
        {"trail byte at the end of the line", "p a" + kSo, {U("a" + kSo)}},
        {"trail byte before a blank", "p " + kSo + " " + kHyo, {U(kSo), U(kHyo)}},
        {"a quoted path of such characters",
         "p \"C:\\" + kHyo + "\\" + kSo + ".xml\"",
         {U("C:\\" + kHyo + "\\" + kSo + ".xml")}},
        {"an odd backslash before a quote escapes it", "p a\\\"" + kA, {U("a\"" + kA)}},
        {"an even run before a quote halves and quotes", "p \"a\\\\\" b", {"a\\", "b"}},
        {"backslashes not before a quote stay", "p a\\\\b\\", {"a\\\\b\\"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> argv = win::CommandLineArgv(c.line);
        ASSERT_FALSE(argv.empty()) << c.what;
        EXPECT_EQ(argv[0], "p") << c.what;
        EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), c.args) << c.what;
    }
}

TEST(CommandLineArgv, AProgramPathEndingInATrailByteIsMappedWhole) {
    // The program's own path passes the drive mapping as one argument, its characters whole.
    const std::vector<std::string> argv =
        win::CommandLineArgv("\"Z:\\tmp\\" + kHyo + "\\" + kSo + "\" \"" + kHyo + "\"");
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], "/tmp/" + U(kHyo) + "/" + U(kSo));
    EXPECT_EQ(argv[1], U(kHyo));
}

}  // namespace
