// The files the asset export writes beside the chosen CSV pass the same checks as the CSV: links
// of their names planted in the output folder never carry them onto the settings or the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

class CompanionLinks : public DemoHomeRun {};

TEST_F(CompanionLinks, LinksOfTheCompanionNamesNeverReachTheSettingsOrTheProgram) {
    const fs::path programs = m_work / "bin";
    fs::create_directories(programs);
    for (const char* name : {"Quorvin24ToQn57", "MerrowDef.ini"}) {
        fs::copy_file(BinDir() / name, programs / name);
    }
    const fs::path settings = s_home->settings() / "Quorvin24ToQn57.env";
    const std::string settingsText = "other/1/{0}:Z:\\a.csv\n";
    std::ofstream(settings) << settingsText;
    const std::string program = ReadFile(programs / "Quorvin24ToQn57");
    const fs::path out = m_work / "out";
    fs::create_directories(out);
    fs::create_symlink(settings, out / "syurui.SSC");
    fs::create_symlink(programs / "Quorvin24ToQn57", out / "QuorvinQn57SysErr.txt");

    ChildOptions options;
    options.exe = programs / "Quorvin24ToQn57";
    options.env = {"LINK_TEXT_VIEWER=/bin/true"};
    const std::string csv = cp932::ToUtf8(Drive(out / "assets.csv"));
    ChildOutcome run = RunProgram(options.exe, s_home->home(), "demo-corp", m_work, {},
                                  "set 1007 " + csv + "\nclick 1005\n", options);

    EXPECT_EQ(ReadFile(settings).rfind(settingsText, 0), 0u);
    EXPECT_EQ(ReadFile(programs / "Quorvin24ToQn57"), program);
    // Success only with the kinds file written in the folder itself.
    if (run.status == 0) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "syurui.SSC")));
    }
}

}  // namespace

namespace {

// A CSV path that leads, through links at any level, to the file of a companion is refused as the
// companions' names are: the dialog says so and nothing is written through the link. A link to a
// file of a companion's name in another folder is no companion.
TEST_F(CompanionLinks, ACsvLeadingToACompanionIsRefusedAsItsNameIs) {
    const std::string refusal = U8(
        u8"msgbox caption=\"減価償却\" icon=exclamation buttons=ok text=\"資産種類データ・エラー"
        u8"リストと同じファイル名は指定できません。\\n\\n出力先を再入力してください。\" answer=ok");
    const struct {
        const char* csvTo;    // where the CSV path's link points
        const char* kindsTo;  // where syurui.SSC points; NULL: a plain file
        bool refused;
    } cases[] = {
        {"syurui.SSC", nullptr, true},
        {"QuorvinQn57SysErr.txt", nullptr, true},
        {"chain", nullptr, true},  // chain -> syurui.SSC
        {"here/QuorvinQn57SysErr.txt", nullptr, true},
        {"real.csv", "real.csv", true},
        {"../elsewhere/syurui.SSC", nullptr, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csvTo);
        const fs::path work = m_work / ("case" + std::to_string(round++));
        const fs::path out = work / "out";
        fs::create_directories(out);
        fs::create_directories(work / "elsewhere");
        std::ofstream(work / "elsewhere" / "syurui.SSC") << "elsewhere";
        std::ofstream(out / "real.csv") << "real";
        std::ofstream(out / "QuorvinQn57SysErr.txt") << "errors";
        if (c.kindsTo) {
            fs::create_symlink(c.kindsTo, out / "syurui.SSC");
        } else {
            std::ofstream(out / "syurui.SSC") << "kinds";
        }
        fs::create_symlink("syurui.SSC", out / "chain");
        fs::create_directory_symlink(".", out / "here");
        fs::create_symlink(c.csvTo, out / "a.csv");
        auto state = [&] {
            std::map<std::string, std::string> files;
            for (const auto& dir : {out, work / "elsewhere"}) {
                for (const auto& entry : fs::directory_iterator(dir)) {
                    files[entry.path().string()] =
                        entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                           : ReadFile(entry.path());
                }
            }
            return files;
        };
        const auto before = state();

        ChildOptions options;
        options.env = {"LINK_TEXT_VIEWER=/bin/true"};
        const std::string csv = cp932::ToUtf8(Drive(out / "a.csv"));
        ChildOutcome run = RunProgram(
            BinDir() / "Quorvin24ToQn57", s_home->home(), "demo-corp", work, {},
            "set 1007 " + csv + "\nclick 1005\n" + (c.refused ? "key ESC\n" : "answer yes\n"),
            options);
        ASSERT_FALSE(run.transcript.empty());
        if (c.refused) {
            EXPECT_EQ(run.status, 1) << run.stderrText;
            EXPECT_EQ(run.transcript.front(), refusal);
            EXPECT_TRUE(state() == before) << "a file changed";
        } else {
            EXPECT_EQ(run.status, 0) << run.stderrText;
            EXPECT_NE(run.transcript.front(), refusal);
            EXPECT_EQ(ReadFile(work / "elsewhere" / "syurui.SSC").rfind(Cp(u8"バージョン="), 0),
                      0u);
            EXPECT_NE(ReadFile(out / "syurui.SSC").find("[SisanSyurui]"), std::string::npos);
        }
    }
}

}  // namespace
