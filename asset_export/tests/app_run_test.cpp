/*
 * Runs the built export program as a child process on a demo home, drives its dialog with a script
 * of sets, clicks, keys and answers, and checks the exit status, message-box transcript, output
 * files, error list and stored settings line. The statuses checked are 0 for success, 1 for a
 * cancel or refusal, 2 for a failure and 3 for an export that finished with warnings. The
 * AssetExportRun fixture supplies Run, OwnHome (a separate home whose books are changed by SQL)
 * and Execute (a script that sets the path and runs the export). Expected outputs are read from
 * the test data folder, with the date put in.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

using namespace link_test;
namespace fs = std::filesystem;

namespace {

// Every message box checked in these tests carries this caption.
const std::string kCaption = U8(u8"減価償却");

// Builds the expected transcript line for one message box from its icon, buttons, text and answer.
std::string Msg(const char* icon, const char* buttons, const char8_t* text, const char* answer) {
    return MsgBoxLine(kCaption, icon, buttons, Cp(text), answer);
}

const std::string kFailed =
    Msg("exclamation", "ok",
        u8"減価償却情報の出力に失敗しました。\n\nアプリケーションを終了します。", "ok");
const std::string kWithErrors =
    Msg("information", "ok",
        u8"減価償却情報の出力が一応終了しました。\n\nアプリケーションを終了します。", "ok");
const std::string kCancelled = Msg("information", "ok", u8"｢減価償却｣の集計を中止します。", "ok");

// The success message names both files written: the asset CSV and the asset-kind file beside it.
std::string Done(const std::string& csv, const std::string& kinds) {
    return MsgBoxLine(kCaption, "information", "ok",
                      Cp(u8"減価償却情報の出力が正常に終了しました。\n\n償却資産データ ⇒ ") + csv +
                          Cp(u8"    \n資産種類データ ⇒ ") + kinds +
                          Cp(u8"    \n\nアプリケーションを終了します。"),
                      "ok");
}

// Formats the local date as year/month/day, with no zero padding on month or day.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_mday);
}

// Only the first {TODAY} is replaced; 7 is that placeholder's length.
std::string Expected(const char* name) {
    std::string text = ReadFile(fs::path(LINK_SOURCE_DIR) / "asset_export/tests/data" / name);
    if (auto at = text.find("{TODAY}"); at != std::string::npos) text.replace(at, 7, Today());
    return text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines of an asset CSV after the header and the title row.
std::vector<std::string> AssetLines(const fs::path& csv) {
    // Seven lines are skipped; a file of seven lines or fewer gives no asset lines.
    auto lines = ReadLines(csv);
    return lines.size() > 7 ? std::vector<std::string>(lines.begin() + 7, lines.end())
                            : std::vector<std::string>{};
}

class AssetExportRun : public DemoHomeRun {
protected:
    ChildOutcome Run(const std::string& script, ChildOptions options = {},
                     const std::string& user = "demo-corp") {
        // Pointing the text viewer at /bin/true makes opening the error list run a no-op process,
        // whose argv appears in the transcript.
        options.env.push_back("LINK_TEXT_VIEWER=/bin/true");
        return RunProgram(BinDir() / "Quorvin24ToQn57", s_home->home(), user, m_work, {}, script,
                          options);
    }
    // A home of its own with the demo books changed by `sql`.
    ChildOptions OwnHome(const std::string& sql) {
        // Each call replaces the previous separate home, which m_own keeps alive for the rest of
        // the test.
        m_own = std::make_unique<TempHome>();
        EXPECT_TRUE(m_own->ok());
        ExecSql(m_own->home(), sql);
        ChildOptions options;
        options.env = {"QUORVIN_HOME=" + m_own->home().string()};
        return options;
    }
    // Control 1007 is the path edit and 1005 the button that runs the export.
    std::string Execute(const std::string& path) { return "set 1007 " + path + "\nclick 1005\n"; }
    std::string Settings() const { return ReadFile(s_home->settings() / "Quorvin24ToQn57.env"); }

    std::unique_ptr<TempHome> m_own;
};

TEST_F(AssetExportRun, DemoCorporationExportsCleanly) {
    ChildOutcome run = Run(Execute(Path("assets.csv")));
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const std::string csv = Drive(m_work / "assets.csv");
    const std::string kinds = Drive(m_work / "syurui.SSC");
    EXPECT_EQ(run.transcript, std::vector<std::string>{Done(csv, kinds)});
    EXPECT_EQ(ReadUtf8(m_work / "assets.csv"), Expected("demo_corporation.csv"));
    EXPECT_EQ(ReadUtf8(m_work / "syurui.SSC"), Expected("demo_corporation.SSC"));
    EXPECT_FALSE(fs::exists(m_work / "QuorvinQn57SysErr.txt"));
    // The path is kept for the user and data set, a line feed ending the line.
    const std::string settings = Settings();
    // The settings line starts with the user and data-set number, "demo-corp/1/" (12 characters),
    // and the path follows a colon.
    EXPECT_EQ(settings.substr(0, 12), "demo-corp/1/");
    EXPECT_NE(settings.find(":" + csv + "\n"), std::string::npos);
}

TEST_F(AssetExportRun, WarningsOpenTheErrorListAndEndWithThree) {
    // The added asset has a code longer than the export allows and a name with a comma. The run
    // ends with 3, and the error list opens in the viewer. The CSV still gets the asset as its
    // seventh and last line, with the code cut to its last six characters ("GCODE1") and 156
    // columns.
    ChildOptions own = OwnHome(
        "INSERT INTO fixed_assets(data_no, asset_no, code, name, quantity, kind_code, method,"
        " useful_life, acquisition_date, service_date, acquisition_cost, months) VALUES (1, 50,"
        " 'LONGCODE1', 'Name, with a comma', '1', 4, 6, 6, 20240501, 20240501, 10000000, 11)");
    ChildOutcome run = Run(Execute(Path("assets.csv")), own);
    EXPECT_EQ(run.status, 3) << run.stderrText;
    const fs::path errors = m_work / "QuorvinQn57SysErr.txt";
    ASSERT_EQ(run.transcript.size(), 2u);
    EXPECT_EQ(run.transcript[0], "process argv=[" + ui::Transcript::Quote("/bin/true") + " " +
                                     ui::Transcript::Quote(errors.string()) + "]");
    EXPECT_EQ(run.transcript[1], kWithErrors);
    const std::string list = ReadUtf8(errors);
    EXPECT_NE(list.find(U8(u8"\n＜WARNING＞\n資産コード｢LONGCODE1｣は、連携可能最大桁数")),
              std::string::npos);
    EXPECT_NE(list.find(U8(u8"｢Name with a comma｣には、カンマまたは改行")), std::string::npos);
    auto lines = AssetLines(m_work / "assets.csv");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.back().substr(0, 7), "GCODE1,");
    EXPECT_EQ(std::count(lines.back().begin(), lines.back().end(), ','), 155);
    EXPECT_TRUE(fs::exists(m_work / "syurui.SSC"));
}

TEST_F(AssetExportRun, EmptyRegisterWritesHeaderAndKinds) {
    // With no assets, the CSV holds only its seven header and title lines, and the kinds file is
    // written in full.
    ChildOutcome run =
        Run(Execute(Path("assets.csv")), OwnHome("DELETE FROM fixed_assets WHERE data_no = 1"));
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadLines(m_work / "assets.csv").size(), 7u);
    EXPECT_EQ(ReadUtf8(m_work / "syurui.SSC"), Expected("demo_corporation.SSC"));
    EXPECT_FALSE(fs::exists(m_work / "QuorvinQn57SysErr.txt"));
}

TEST_F(AssetExportRun, LumpSumsOf99And101Breakdowns) {
    // Asset L99 has 99 breakdowns, M101 has 101 and EMPTY has none. The result is 99 + 99 = 198
    // lines, so M101's last two parts and EMPTY give no line. Each code is zero-padded to six
    // characters and followed by a two-digit part number: "L99" with part 1 gives "000L9901". One
    // warning reports the cut.
    std::string sql =
        "DELETE FROM fixed_assets WHERE data_no = 1;"
        "INSERT INTO fixed_assets(data_no, asset_no, code, method, kind_code, acquisition_date)"
        " VALUES (1, 1, 'L99', 4, 8, 20240401), (1, 2, 'M101', 4, 8, 20240401),"
        " (1, 3, 'EMPTY', 4, 8, 20240401);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101)"
        " INSERT INTO asset_breakdowns(data_no, asset_no, seq, number, name, quantity)"
        " SELECT 1, 1, i, i, 'part', 100 FROM n WHERE i <= 99"
        " UNION ALL SELECT 1, 2, i, i, 'part', 100 FROM n;";
    ChildOutcome run = Run(Execute(Path("assets.csv")), OwnHome(sql));
    EXPECT_EQ(run.status, 3) << run.stderrText;
    auto lines = AssetLines(m_work / "assets.csv");
    ASSERT_EQ(lines.size(), 198u);
    EXPECT_EQ(lines[0].substr(0, 9), "000L9901,");
    EXPECT_EQ(lines[98].substr(0, 9), "000L9999,");
    EXPECT_EQ(lines[197].substr(0, 9), "00M10199,");
    const std::string list = ReadUtf8(m_work / "QuorvinQn57SysErr.txt");
    EXPECT_EQ(list, U8(u8"\n＜WARNING＞\n連携可能な最大内訳件数は99件です。\n100件目から後の内訳は"
                       u8"出力されません。\r\n"));
}

TEST_F(AssetExportRun, CancelAndPastResultsStoreNothing) {
    // Cancel (1006) and ESC both end with 1 and store no settings. A data set marked as past
    // results is refused with a message before anything is stored.
    ChildOutcome cancelled = Run("click 1006\n");
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.transcript, std::vector<std::string>{kCancelled});
    ChildOutcome escaped = Run("key ESC\n");
    EXPECT_EQ(escaped.status, 1);
    EXPECT_FALSE(fs::exists(s_home->settings() / "Quorvin24ToQn57.env"));

    ChildOutcome past = Run("", OwnHome("UPDATE data_sets SET intro_month = 99 WHERE data_no = 1"));
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.transcript,
              std::vector<std::string>{Msg("exclamation", "ok",
                                           u8"過去実績データは、連携の対象として使用できません。"
                                           u8"\n\nアプリケーションを終了します。",
                                           "ok")});
    EXPECT_FALSE(fs::exists(m_own->settings() / "Quorvin24ToQn57.env"));
}

// A data list that cannot be read is the export's failure, never a missing data set.
TEST_F(AssetExportRun, UnreadableDataListEndsWithTwo) {
    // Renaming a column that the program reads makes the data list unreadable; ExpectRunStopped
    // checks status 2, the failure message and the reason on stderr.
    ChildOutcome run =
        Run("", OwnHome("ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved"));
    link_test::ExpectRunStopped(run, 2, std::vector<std::string>{kFailed},
                                "the data sets cannot be read");
}

// A dialog that cannot be created is an error, not a cancel.
TEST_F(AssetExportRun, DialogThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    // With this variable the conditions dialog cannot be created, as the stderr check shows: the
    // status is 2, no message box appears, and no settings are stored.
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run("", missing);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(run.transcript.empty());
    EXPECT_NE(run.stderrText.find("the conditions dialog cannot be created"), std::string::npos);
    EXPECT_FALSE(fs::exists(s_home->settings() / "Quorvin24ToQn57.env"));
}

TEST_F(AssetExportRun, ProgramLevelRefusesWithoutOwner) {
    // The program's folder is made current, so the MerrowDef.ini beside it counts.
    const fs::path folder = m_work / "bin";
    fs::create_directories(folder);
    fs::copy_file(BinDir() / "Quorvin24ToQn57", folder / "Quorvin24ToQn57");
    std::ofstream(folder / "MerrowDef.ini") << "[ProgramLevel]\r\nQN57=2\r\n";
    ChildOptions copied;
    copied.exe = folder / "Quorvin24ToQn57";
    ChildOutcome run = Run("", copied);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.transcript.size(), 1u);
    EXPECT_EQ(run.transcript[0].rfind("msgbox caption=\"" + kCaption + "\" icon=exclamation", 0),
              0u);
    EXPECT_NE(run.transcript[0].find(U8(u8"\\n連動コンポーネントの最新版を入手して")),
              std::string::npos);
}

TEST_F(AssetExportRun, FailuresKeepEarlierFiles) {
    // A folder no one can write in.
    ChildOutcome proc = Run(Execute(cp932::ToUtf8(Drive("/proc/assets.csv"))));
    EXPECT_EQ(proc.status, 2);
    EXPECT_EQ(proc.transcript, std::vector<std::string>{kFailed});
    // The reason names the file and the system's why, whichever the file system gives.
    const std::string procList =
        "the error list " + Drive("/proc/QuorvinQn57SysErr.txt") + " cannot be created: ";
    const auto procAt = proc.stderrText.find(procList);
    ASSERT_NE(procAt, std::string::npos) << proc.stderrText;
    EXPECT_NE(proc.stderrText[procAt + procList.size()], '\n') << proc.stderrText;

    // A folder named like a companion: nothing is replaced.
    fs::create_directories(m_work / "folder" / "syurui.SSC");
    ChildOutcome folder = Run(Execute(Path("folder\\assets.csv")));
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.stderrText.find("the asset-kind file " + Drive(m_work / "folder/syurui.SSC") +
                                     " cannot be created: Is a directory"),
              std::string::npos)
        << folder.stderrText;
    EXPECT_FALSE(fs::exists(m_work / "folder" / "assets.csv"));
    fs::remove_all(m_work / "folder");

    for (const char* name : {"assets.csv", "syurui.SSC", "QuorvinQn57SysErr.txt"}) {
        std::ofstream(m_work / name) << "earlier";
    }
    // The size limit makes the CSV write fail after the overwrite question is answered yes. All
    // three earlier files keep their contents, and only six regular files remain: the three files,
    // the script, the transcript and stderr.
    ChildOptions limited;
    limited.fileSizeLimit = 2048;  // the title row alone is larger
    ChildOutcome run = Run(Execute(Path("assets.csv")) + "answer yes\n", limited);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(Contains(run.transcript, kFailed));
    EXPECT_NE(run.stderrText.find("the asset file " + Drive(m_work / "assets.csv") +
                                  " cannot be written: File too large"),
              std::string::npos)
        << run.stderrText;
    for (const char* name : {"assets.csv", "syurui.SSC", "QuorvinQn57SysErr.txt"}) {
        EXPECT_EQ(ReadFile(m_work / name), "earlier") << name;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_work)) files += entry.is_regular_file();
    EXPECT_EQ(files, 6u) << "no temporary file is left (three files, script, transcript, stderr)";
    // The settings line is stored after the export whatever its outcome.
    EXPECT_NE(Settings().find(Drive(m_work / "assets.csv")), std::string::npos);
}

// A path without a drive would land beside the program or wherever the run started: it is
// refused with a message that says the drive is missing, and the user is asked again.
TEST_F(AssetExportRun, PathWithoutADriveIsRefused) {
    const fs::path folder = m_work / "bin";
    fs::create_directories(folder);
    fs::copy_file(BinDir() / "Quorvin24ToQn57", folder / "Quorvin24ToQn57");
    fs::copy_file(BinDir() / "MerrowDef.ini", folder / "MerrowDef.ini");
    ChildOptions copied;
    copied.exe = folder / "Quorvin24ToQn57";
    // The program runs from the copied folder. After the refusal, ESC ends the run with status 1,
    // and nothing is written beside the program.
    ChildOutcome run = Run(Execute("out.csv") + "key ESC\n", copied);
    EXPECT_EQ(run.status, 1) << run.stderrText;
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.front(),
              Msg("exclamation", "ok",
                  u8"出力先にドライブ名がありません。\n\nドライブ名から始まる出力先を指定してくだ"
                  u8"さい。",
                  "ok"));
    EXPECT_FALSE(fs::exists(folder / "out.csv"));
    EXPECT_FALSE(fs::exists(folder / "syurui.SSC"));
}

TEST_F(AssetExportRun, DialogRefusesAndAcceptsPaths) {
    const std::string refusedName = Msg(
        "exclamation", "ok",
        u8"資産種類データ・エラーリストと同じファイル名は指定できません。\n\n出力先を再入力してくだ"
        u8"さい。",
        "ok");
    const std::string badChars =
        Msg("exclamation", "ok",
            u8"データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。", "ok");
    // The default path ends in *.csv; Enter in the path edit moves to browse, whose save dialog
    // names a new file; Enter on the execute button runs the checks.
    const std::string script = "key F12\n" + std::string("set 1007 ") + Path("SYURUI.ssc") +
                               "\nkey F12\n" + "key ENTER 1007\nkey ENTER\nfile " +
                               Path("new.csv") + "\nkey ENTER\n";
    ChildOutcome run = Run(script);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    ASSERT_EQ(run.transcript.size(), 3u);
    EXPECT_EQ(run.transcript[0], badChars);
    EXPECT_EQ(run.transcript[1], refusedName);
    EXPECT_TRUE(fs::exists(m_work / "new.csv"));
}

TEST_F(AssetExportRun, SettingsLineAmongOtherUsers) {
    const fs::path file = s_home->settings() / "Quorvin24ToQn57.env";
    // The other lines include one whose user only ends in demo-corp and one ending in CRLF. Both
    // must be kept byte for byte, with our line added after them.
    const std::string others =
        "other/1/X:Z:\\a.csv\nxdemo-corp/1/Y:Z:\\b.csv\r\nsomeone/2/Z:Z:\\c.csv\n";
    std::ofstream(file, std::ios::binary) << others;
    ChildOutcome first = Run(Execute(Path("first.csv")));
    ASSERT_EQ(first.status, 0) << first.stderrText;
    std::string settings = Settings();
    ASSERT_EQ(settings.substr(0, others.size()), others);
    const std::string ours = settings.substr(others.size());
    EXPECT_EQ(ours.substr(0, 12), "demo-corp/1/");
    // The stored path comes back: executing it unchanged asks before overwriting.
    ChildOutcome second = Run("click 1005\nanswer yes\n");
    EXPECT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(Settings(), others + ours);
}

}  // namespace
