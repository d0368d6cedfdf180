// The settings-line file: created with its folder, rewritten atomically with the key's line moved
// to the end and every other line kept byte for byte, keys matched only at the start of a line,
// values of any length, and the older four-value form.
#include <cstdlib>

#include "frame/SettingsLine.h"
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

TEST_F(SettingsLine, FolderThatCannotBeMadeStoresNothing) {
    std::ofstream(s_home->settings()) << "a file where the folder belongs";
    frame::SettingsLineFile file("Test.env");
    EXPECT_FALSE(file.Write("demo-corp/1/{00}:", "4/3/1/1/"));
    EXPECT_EQ(ReadFile(s_home->settings()), "a file where the folder belongs");
    fs::remove(s_home->settings());
}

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
    frame::SettingsValues v = frame::SplitSettingsValues("65537/-4/99999999999/p");
    EXPECT_EQ(frame::SettingsShort(v, 0, 7), 0);  // would wrap to 1 and pick a choice
    EXPECT_EQ(frame::SettingsShort(v, 1, 7), -4);
    EXPECT_EQ(frame::SettingsShort(v, 2, 7), 0);
    EXPECT_EQ(frame::SettingsShort(v, 3, 7), 7);  // no such value
}

}  // namespace
