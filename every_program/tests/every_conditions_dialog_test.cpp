// Every conditions dialog opens, reads and stores its conditions and answers its keys through the
// one conditions engine, so each behaves alike: past-results data refused alone, a stored number
// out of its field's range read as the field's default, a caller's fixed path never stored, a
// settings folder that cannot be written warned of without failing the run, F12 and Enter
// executing, and each stored field taken back.
#include <fnmatch.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "frame/run/RunTexts.h"
#include "frame/settings/SettingsLine.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

namespace {

using namespace link_test;

using every_program::Program;

std::string Escaped(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

class EveryConditionsDialog : public DemoHomeRun, public ::testing::WithParamInterface<Program> {
protected:
    // Executes the dialog with `key` on its execute button (F12 anywhere) on the output path.
    ChildOutcome Execute(const std::string& key = "key F12\n", ChildOptions options = {}) {
        const Program& d = GetParam();
        options.env.push_back("LINK_TEXT_VIEWER=/bin/true");
        std::vector<std::string> args;
        std::string script;
        if (!d.caller) {
            script = "set " + std::to_string(d.pathId) + " " + Path(OutputName()) + "\n";
        } else {
            args = {"12345,1025,7," + Path(OutputName())};
        }
        return RunProgram(BinDir() / d.exe, s_home->home(), d.user, m_work, args, script + key,
                          options);
    }
    std::string OutputName() const { return GetParam().caller ? "out.xml" : "out.csv"; }
    fs::path Output() const { return m_work / OutputName(); }

    // The settings file the program keeps for the user.
    fs::path SettingsFile() const {
        std::string pattern = GetParam().settings;
        if (const auto at = pattern.find("%u"); at != std::string::npos) {
            pattern.replace(at, 2, GetParam().user);
        }
        for (const auto& entry : fs::directory_iterator(s_home->settings())) {
            const std::string name = entry.path().filename().string();
            if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return entry.path();
        }
        return s_home->settings() / pattern;
    }
    // Whether the file holds one line per user (a key, a colon, the values); else the values
    // stand alone on a line of the user's own file (the overview's, under its "[P1]").
    bool KeyedLines() const { return std::string(GetParam().line) == "last"; }
    // The key and the values of the user's line.
    std::pair<std::string, std::string> Line() const {
        const std::vector<std::string> lines = ReadLines(SettingsFile());
        if (!KeyedLines()) {
            const std::size_t at = std::stoul(GetParam().line) - 1;
            return {"", lines.size() > at ? lines[at] : ""};
        }
        if (lines.size() != 1) return {};
        const std::size_t colon = lines[0].find(':');
        return {lines[0].substr(0, colon + 1), lines[0].substr(colon + 1)};
    }
    void StoreLine(const std::string& key, const std::string& values) const {
        std::vector<std::string> lines = ReadLines(SettingsFile());
        if (KeyedLines()) {
            lines = {key + values};
        } else {
            lines[std::stoul(GetParam().line) - 1] = values;
        }
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }
    static std::string WithNumber(const std::string& values, int index, const std::string& value) {
        std::size_t begin = 0;
        for (int i = 0; i < index; ++i) begin = values.find('/', begin) + 1;
        const std::size_t end = values.find('/', begin);
        return values.substr(0, begin) + value + values.substr(end);
    }
    static std::string WithPath(const std::string& values, const std::string& path) {
        const std::size_t slash = values.rfind('/');
        return (slash == std::string::npos ? "" : values.substr(0, slash + 1)) + path;
    }
    static std::vector<std::string> Boxes(const ChildOutcome& run) {
        std::vector<std::string> boxes;
        for (const std::string& line : run.transcript) {
            if (line.rfind("msgbox ", 0) == 0) boxes.push_back(line);
        }
        return boxes;
    }
};

TEST_P(EveryConditionsDialog, PastResultsAreRefusedWithOneBoxAndResultOne) {
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + HomeWith("UPDATE data_sets SET intro_month = 99").string()};
    const ChildOutcome run = Execute("key F12\n", options);
    EXPECT_EQ(run.status, 1) << run.stderrText;
    const std::vector<std::string> boxes = Boxes(run);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("icon=exclamation buttons=ok text=\"" +
                            Escaped(cp932::ToUtf8(frame::kPastResultsMessage)) + "\""),
              std::string::npos)
        << boxes[0];
    // The refusal's text stands on standard error as one line.
    EXPECT_EQ(ReasonLines(run, GetParam().exe),
              std::vector<std::string>{U8(u8"過去実績データは、連携の対象として使用できません。 "
                                          u8"アプリケーションを終了します。")})
        << run.stderrText;
    EXPECT_FALSE(fs::exists(Output()));
    EXPECT_TRUE(fs::is_empty(m_work / "home" / "settings"));
}

TEST_P(EveryConditionsDialog, AStoredNumberOutOfItsRangeReadsAsTheFieldsDefault) {
    const Program& d = GetParam();
    if (d.damagedNumber < 0) GTEST_SKIP() << "the line holds the path alone";
    // The first run stores the defaults.
    ASSERT_EQ(Execute().status, 0);
    const auto [key, defaults] = Line();
    ASSERT_FALSE(defaults.empty());
    for (const char* value : {d.aboveRange, d.belowRange}) {
        StoreLine(key, WithNumber(defaults, d.damagedNumber, value));
        ASSERT_EQ(Execute().status, 0) << value;
        EXPECT_EQ(Line().second, defaults) << value;
    }
}

// Each field the dialog stores comes back: a line of values of their own, read at the opening,
// shown, executed as it opens and stored again unchanged.
TEST_P(EveryConditionsDialog, EachStoredNumberComesBack) {
    const Program& d = GetParam();
    if (!d.stored) GTEST_SKIP() << "the line holds the path alone";
    ASSERT_EQ(Execute().status, 0);
    const auto [key, defaults] = Line();
    // The path stays the one the first run stored.
    const std::string stored = std::string(d.stored) + defaults.substr(defaults.rfind('/'));
    ASSERT_NE(stored, defaults) << "the row's line is the defaults";
    StoreLine(key, stored);
    const ChildOutcome run = Execute();
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(Line().second, stored) << "defaults: " << defaults;
}

TEST_P(EveryConditionsDialog, APathTheCallerFixedIsNeverStored) {
    const Program& d = GetParam();
    if (!d.caller) GTEST_SKIP() << "no caller starts the asset export";
    ASSERT_EQ(Execute().status, 0);
    const auto [key, first] = Line();
    // The caller's path is not the one kept: the line read at the opening keeps its own.
    EXPECT_EQ(WithPath(first, ""), first);
    const std::string earlier = WithPath(first, "C:\\earlier\\kept.xml");
    StoreLine(key, earlier);
    const ChildOutcome run = Execute();
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(Output()));
    EXPECT_EQ(Line().second, earlier);
}

TEST_P(EveryConditionsDialog, ASettingsFolderThatCannotBeWrittenIsAWarningOnly) {
    fs::remove_all(s_home->settings());
    std::ofstream(s_home->settings()) << "not a folder\n";
    const ChildOutcome run = Execute();
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(Output()));
    const std::string warning = "icon=exclamation buttons=ok text=\"" +
                                Escaped(cp932::ToUtf8(frame::kSettingsNotSavedMessage)) + "\\n\\n";
    const std::vector<std::string> boxes = Boxes(run);
    EXPECT_EQ(std::count_if(
                  boxes.begin(), boxes.end(),
                  [&](const std::string& box) { return box.find(warning) != std::string::npos; }),
              1)
        << ::testing::PrintToString(boxes);
    fs::remove(s_home->settings());
}

TEST_P(EveryConditionsDialog, F12AndEnterOnExecuteRunTheExecuteAction) {
    const ChildOutcome f12 = Execute("key F12\n");
    EXPECT_EQ(f12.status, 0) << f12.stderrText;
    EXPECT_TRUE(fs::exists(Output()));
    fs::remove(Output());
    const ChildOutcome enter = Execute("key ENTER " + std::to_string(GetParam().executeId) + "\n");
    EXPECT_EQ(enter.status, 0) << enter.stderrText;
    EXPECT_TRUE(fs::exists(Output()));
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryConditionsDialog,
                         ::testing::ValuesIn(every_program::kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.exe);
                         });

}  // namespace
