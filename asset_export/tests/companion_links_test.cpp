// The files the asset export writes beside the chosen CSV pass the same checks as the CSV: links
// of their names planted in the output folder never carry them onto the settings or the program.
#include <gtest/gtest.h>

#include <filesystem>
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
