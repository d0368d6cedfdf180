// The overview settings file: its exact text, the round trip and damaged files.
#include "overview_statement/OverviewSettings.h"
#include "overview_support.h"

namespace overview_statement {
namespace {

using namespace overview_test;

// The key is 34 bytes, "0x" and 32 letters. The round trip keeps it, while the damaged-file case
// shows that a 35-byte key is dropped.
const std::string kKey = "0x" + std::string(32, 'a');

TEST(OverviewSettingsFile, WritesTheExactLinesAndReadsThemBack) {
    // Each record is written as its item code, a slash and its key, closed by [END]. The
    // conditions line goes under [P1] and the records under [P2/P3], and each section is closed by
    // the end-marker line.
    const AssignmentList assignments{{1, kKey}, {4, "SISAN"}};
    const std::string text = FormatSettings("3/1/0/C:\\out\\a.xml", assignments);
    EXPECT_EQ(text, Cp(u8"[P1]\n3/1/0/C:\\out\\a.xml\n[終了]\n[P2/P3]\n1/") + kKey +
                        Cp(u8"[END]\n4/SISAN[END]\n[終了]\n"));
    // Reading back gives the same conditions line and the records in the order they were written.
    const ParsedSettings read = ParseSettings(text);
    EXPECT_EQ(read.conditions, "3/1/0/C:\\out\\a.xml");
    EXPECT_TRUE(read.assignmentsFound);
    ASSERT_EQ(read.assignments.size(), 2u);
    EXPECT_EQ(read.assignments[0].itemCode, 1);
    EXPECT_EQ(read.assignments[0].key, kKey);
    EXPECT_EQ(read.assignments[1].itemCode, 4);
    EXPECT_EQ(read.assignments[1].key, "SISAN");
}

TEST(OverviewSettingsFile, EmptyAssignmentsAndPathsWithSlashes) {
    // An empty list still writes the [P2/P3] header and its end line, so reading reports the
    // section found with no records. The slashes inside the path stay in the conditions line.
    const std::string text = FormatSettings("12/0/0/Z:\\a/b\\c.xml", {});
    EXPECT_EQ(text, Cp(u8"[P1]\n12/0/0/Z:\\a/b\\c.xml\n[終了]\n[P2/P3]\n[終了]\n"));
    const ParsedSettings read = ParseSettings(text);
    EXPECT_TRUE(read.assignmentsFound);
    EXPECT_TRUE(read.assignments.empty());
    EXPECT_EQ(read.conditions, "12/0/0/Z:\\a/b\\c.xml");
}

TEST(OverviewSettingsFile, DamagedFilesReadAsFarAsTheyGo) {
    const std::string end = Cp(u8"[終了]");
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> conditions;
        bool assignments;
        std::vector<std::string> keys;
    };
    // Conditions come back only when [P1] stands at a line start, its values line is long enough
    // and its end line follows. assignmentsFound also needs a closed [P2/P3], and a record without
    // [END] stops the records, keeping those before it.
    const Case cases[] = {
        {"empty", "", std::nullopt, false, {}},
        {"no [P1]", "3/1/0/p\n" + end + "\n", std::nullopt, false, {}},
        {"[P1] without end", "[P1]\n3/1/0/p\n", std::nullopt, false, {}},
        {"values line short", "[P1]\n3/1\n" + end + "\n", std::nullopt, false, {}},
        {"no [P2/P3]", "[P1]\n3/1/0/p\n" + end + "\n", "3/1/0/p", false, {}},
        {"[P2/P3] without end",
         "[P1]\n3/1/0/p\n" + end + "\n[P2/P3]\n1/SISAN[END]\n",
         "3/1/0/p",
         false,
         {}},
        {"record without [END] stops",
         "[P1]\n4/0/0/p\n" + end + "\n[P2/P3]\n1/SISAN[END]\n2/FUSAI\n3/SIHON[END]\n" + end + "\n",
         "4/0/0/p",
         true,
         {"SISAN"}},
        {"key over 34 bytes dropped",
         "[P1]\n4/0/0/p\n" + end + "\n[P2/P3]\n1/" + std::string(35, 'k') +
             "[END]\n2/FUSAI[END]\n" + end + "\n",
         "4/0/0/p",
         true,
         {"FUSAI"}},
        {"CR LF lines",
         "[P1]\r\n5/1/0/p\r\n" + end + "\r\n[P2/P3]\r\n1/SISAN[END]\r\n" + end + "\r\n",
         "5/1/0/p",
         true,
         {"SISAN"}},
        {"CR lines",
         "[P1]\r6/0/0/p\r" + end + "\r[P2/P3]\r2/FUSAI[END]\r" + end + "\r",
         "6/0/0/p",
         true,
         {"FUSAI"}},
        {"marker inside a line is no marker",
         "x[P1]\n3/1/0/p\n" + end + "\n",
         std::nullopt,
         false,
         {}},
        {"huge month", "[P1]\n999999999999/1/0/p\n" + end + "\n", "999999999999/1/0/p", false, {}},
        {"binary noise", std::string("\0\xff\n[P2/P3]\n\x81", 9), std::nullopt, false, {}},
    };
    // Each case is parsed on its own, and the case name tags any failure.
    for (const Case& c : cases) {
        const ParsedSettings read = ParseSettings(c.text);
        EXPECT_EQ(read.conditions, c.conditions) << c.name;
        EXPECT_EQ(read.assignmentsFound, c.assignments) << c.name;
        std::vector<std::string> keys;
        for (const AssignmentRecord& r : read.assignments) keys.push_back(r.key);
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST(OverviewSettingsFile, NameCarriesTheEdition) {
    // The name joins the edition, "G", the user, the number and the braced identifier with
    // underscores and ends in ".env".
    EXPECT_EQ(SettingsFileName(kEditionQM59, "u", 1, "{AB}"), "QM59_G_u_1_{AB}.env");
    EXPECT_EQ(SettingsFileName(kEditionQM55, "u", 1, "{AB}"), "QM55_G_u_1_{AB}.env");
}

}  // namespace
}  // namespace overview_statement
