// The two programs run as a caller runs them, on demo books made for the test: the caller
// protocol in the transcript, the result codes as exit status, the exchange file parsed by a
// real XML parser, and the settings line stored only after a written file.
#include <sqlite3.h>

#include <algorithm>

#include "app_support.h"
#include "link_test/RunEnd.h"

namespace {

using namespace statements_test;

using Outcome = ChildOutcome;
using Options = ChildOptions;

class ProgramRun : public DemoHomeRun {
protected:
    // Runs the corporate-tax program as its demo user, in the folder the test binary runs in.
    Outcome Run(const std::vector<std::string>& args, const std::string& script,
                const Options& options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQf54", s_home->home(), "demo-corp", m_work, args,
                          script, options);
    }

    // Runs SQL on the test's books.
    static void Books(const std::string& sql) { ExecSql(s_home->home(), sql); }

    // Options that run on a copy of the books changed by `sql`.
    Options CopyWith(const std::string& sql) const {
        Options options;
        options.env = {"QUORVIN_HOME=" + HomeWith(sql).string()};
        return options;
    }

    // The lines of the settings file (empty when there is none).
    std::vector<std::string> SettingsLines(const char* name = "Quorvin24ToQF54.env") const {
        return ReadLines(s_home->settings() / name);
    }
};

const std::string kDone =
    Box("information", "ok",
        Cp(u8"決算書情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kFailed =
    Box("exclamation", "ok",
        Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kCancelNotice =
    Box("information", "ok", Cp(u8"｢決算書｣の集計を中止します。"), "ok");

std::vector<std::string> CallerEnd(int result) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=7 lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

TEST_F(ProgramRun, CallerRunWritesTheFileAndPostsZero) {
    Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("out.xml") + "\nkey F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345",
                                    U8(u8"caller setparent hwnd=12345 child=\"集計中\""), kDone},
                                   CallerEnd(0)));
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    EXPECT_TRUE(Holds(m_work / "out.xml", "<FUNCTIONID>7</FUNCTIONID>"));
    EXPECT_TRUE(Holds(m_work / "out.xml", "<GYOUMUPREFIX>QF54</GYOUMUPREFIX>"));
    // Started by a caller: the line keeps the path read at start (none), not the one written.
    std::vector<std::string> lines = SettingsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("demo-corp/1/{", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("}:4/3/1/1/")) << lines[0];
}

TEST_F(ProgramRun, StandAloneRunStoresItsConditionsAndOffersThemNextTime) {
    std::string path = Path("alone.xml");
    Outcome first = Run(
        {}, "set 1016 4\nset 1000 9\nclick 1020\ncheck 1021 0\nset 1015 " + path + "\nkey F12\n");
    EXPECT_EQ(first.status, 0) << first.stderrText;
    EXPECT_EQ(first.transcript, std::vector<std::string>{kDone});
    EXPECT_TRUE(Holds(m_work / "alone.xml", "<FUNCTIONID>3</FUNCTIONID>"));
    std::vector<std::string> lines = SettingsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(":4/9/2/0/" + Drive(m_work / "alone.xml"))) << lines[0];

    // The next run opens with them: executing at once asks about the existing file.
    Outcome second = Run({}, "key F12\nanswer yes\n");
    EXPECT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(second.transcript.front(),
              Box("question", "yesno",
                  Cp(u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？"), "yes"));
    EXPECT_EQ(SettingsLines(), lines);
}

TEST_F(ProgramRun, CallersPathIsWrittenButNeverStored) {
    Outcome first = Run({}, "set 1015 " + Path("kept.xml") + "\nkey F12\n");
    ASSERT_EQ(first.status, 0) << first.stderrText;
    std::vector<std::string> lines = SettingsLines();
    Outcome run = Run({"12345,1025,7," + Path("fixed.xml")}, "key F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "fixed.xml"), "parsed");
    EXPECT_EQ(SettingsLines(), lines);

    // A comma after the third belongs to the path, which the dialog then refuses.
    Outcome comma = Run({"12345,1025,7," + Path("a,b.xml")}, "key F12\nclose\n");
    EXPECT_EQ(comma.status, 1);
    EXPECT_EQ(
        comma.transcript[1],
        Box("exclamation", "ok",
            Cp(u8"データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。"),
            "ok"));
}

TEST_F(ProgramRun, CancelPostsOneAndStoresNothing) {
    for (const char* script : {"key ESC\n", "close\n", "click 1003\n"}) {
        Outcome run = Run({"12345,1025,7,"}, script);
        EXPECT_EQ(run.status, 1) << script;
        EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345", kCancelNotice}, CallerEnd(1)))
            << script;
        EXPECT_TRUE(SettingsLines().empty());
    }
}

TEST_F(ProgramRun, FailedWritePostsTwoAndLeavesNoFile) {
    Options limited;
    limited.fileSizeLimit = 64 * 1024;
    Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("big.xml") + "\nkey F12\n", limited);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345",
                                    U8(u8"caller setparent hwnd=12345 child=\"集計中\""), kFailed},
                                   CallerEnd(2)));
    // Neither the file nor its temporary file is left, and no settings line was stored.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_work), fs::directory_iterator()), 3);
    EXPECT_FALSE(fs::exists(m_work / "big.xml"));
    EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(ProgramRun, BrokenBooksEndTheRunWithTwo) {
    const fs::path copy = HomeWith("DROP TABLE journal_lines");
    Options broken;
    broken.env = {"QUORVIN_HOME=" + copy.string()};
    Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("x.xml") + "\nkey F12\n", broken);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_NE(std::find(run.transcript.begin(), run.transcript.end(), kFailed),
              run.transcript.end());
    EXPECT_EQ(std::vector<std::string>(run.transcript.end() - 4, run.transcript.end()),
              CallerEnd(2));
    EXPECT_FALSE(fs::exists(m_work / "x.xml"));
}

TEST_F(ProgramRun, CommandLineDecidesWhetherACallerStartedTheRun) {
    // Two commas: stand-alone, nothing disabled or posted, the default function id.
    Outcome two = Run({"12345,1025,7"}, "set 1015 " + Path("two.xml") + "\nkey F12\n");
    EXPECT_EQ(two.status, 0) << two.stderrText;
    EXPECT_EQ(two.transcript, std::vector<std::string>{kDone});
    EXPECT_TRUE(Holds(m_work / "two.xml", "<FUNCTIONID>3</FUNCTIONID>"));

    // A command line of any length: the path is checked like any other and refused.
    std::string longPath = "Z:\\" + std::string(2000, 'a') + "\\*.xml";
    Outcome longLine = Run({"12345,1025,-1," + longPath}, "key F12\nclose\n");
    EXPECT_EQ(longLine.status, 1);
    EXPECT_EQ(longLine.transcript.back(), "caller enable hwnd=12345");
    EXPECT_NE(std::find(longLine.transcript.begin(), longLine.transcript.end(),
                        "caller post hwnd=12345 msg=1025 wparam=-1 lparam=1"),
              longLine.transcript.end());
}

TEST_F(ProgramRun, StopsBeforeTheDialog) {
    // No books: nothing disabled, nothing posted, exit 2 with the reason.
    Options noHome;
    noHome.env = {"QUORVIN_HOME=" + (m_work / "none").string()};
    Outcome missing = Run({"12345,1025,7,"}, "", noHome);
    EXPECT_EQ(missing.status, 2);
    // Only the books library's own box, nothing of the program's.
    ASSERT_EQ(missing.transcript.size(), 1u);
    EXPECT_EQ(missing.transcript[0].rfind(U8(u8"msgbox caption=\"決算書\" icon=exclamation "), 0),
              0u)
        << missing.transcript[0];
    EXPECT_NE(missing.stderrText.find("cannot start the link connection"), std::string::npos);

    // The product declines the link (1) or fails it (other answers).
    for (auto [answer, result] : {std::pair{1, 1}, std::pair{7, 2}}) {
        Books("INSERT OR REPLACE INTO product_settings(key, value) VALUES('exp_sys_link', '" +
              std::to_string(answer) + "')");
        Outcome run = Run({"12345,1025,7,"}, "");
        EXPECT_EQ(run.status, result);
        EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345"}, CallerEnd(result)));
        EXPECT_EQ(run.stderrText.find("the system link failed: the books answered 7 (the "
                                      "product refused the link)") != std::string::npos,
                  result == 2)
            << run.stderrText;
    }
    Books("DELETE FROM product_settings WHERE key = 'exp_sys_link'");

    // A selected data number that names no data set is told by the connection's box, and
    // refused by the dialog.
    Books("UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp'");
    Outcome unknown = Run({"12345,1025,7,"}, "");
    Books("UPDATE users SET selected_data_no = 1 WHERE user_id = 'demo-corp'");
    EXPECT_EQ(unknown.status, 1);
    ASSERT_EQ(unknown.transcript.size(), 7u);
    EXPECT_EQ(unknown.transcript[0], MissingSelectionBoxLine(U8(u8"決算書"), 99, "demo-corp"));
    EXPECT_NE(unknown.transcript[2].find(U8(u8"会社法(H18.5施行)に対応していない")),
              std::string::npos);
}

TEST_F(ProgramRun, ProgramLevelFromMerrowDefBesideTheProgram) {
    Options copied;
    copied.exe =
        OwnProgramFolder(m_work / "bin", "Quorvin24ToQf54", "[ProgramLevel]\r\nQF54=2\r\n");
    Outcome run = Run({"12345,1025,7,"}, "", copied);
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.transcript.size(), 6u);
    EXPECT_NE(run.transcript[1].find(U8(u8"連動コンポーネントの最新版")), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(run.transcript.begin() + 2, run.transcript.end()),
              CallerEnd(2));
}

TEST_F(ProgramRun, GroupAggregationBuildHasItsOwnPrefixAndSettingsFile) {
    Options qe53;
    qe53.exe = BinDir() / "Quorvin24ToQe53";
    Outcome run = Run({}, "set 1015 " + Path("qe53.xml") + "\nkey F12\n", qe53);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "qe53.xml"), "parsed");
    EXPECT_TRUE(Holds(m_work / "qe53.xml", "<GYOUMUPREFIX>QP58</GYOUMUPREFIX>"));
    EXPECT_EQ(SettingsLines("Quorvin24ToQE53.env").size(), 1u);
    EXPECT_TRUE(SettingsLines().empty());
}

// Settings that cannot be read would silently drop the tax amounts of a tax-inclusive company.
TEST_F(ProgramRun, UnreadableConsumptionTaxSettingsEndTheRunWithTwo) {
    Options broken =
        CopyWith("ALTER TABLE data_sets RENAME COLUMN main_business_type TO business_type_moved");
    Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("tax.xml") + "\nkey F12\n", broken);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345", kFailed}, CallerEnd(2)));
    EXPECT_FALSE(fs::exists(m_work / "tax.xml"));
}

// A data list that cannot be read is a failure, never a missing data set.
TEST_F(ProgramRun, UnreadableDataListEndsWithTwo) {
    Outcome run =
        Run({"12345,1025,7,"}, "",
            CopyWith("ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved"));
    link_test::ExpectRunStopped(run, 2, Join({"caller disable hwnd=12345", kFailed}, CallerEnd(2)),
                                "the data sets cannot be read");
}

TEST_F(ProgramRun, DialogThatCannotBeCreatedEndsWithTwo) {
    for (const char* program : {"Quorvin24ToQf54", "Quorvin24ToQp58"}) {
        Options missing;
        missing.exe = BinDir() / program;
        missing.env = {"LINK_MISSING_DIALOGS=130"};
        Outcome run = Run({"12345,1025,7,"}, "", missing);
        EXPECT_EQ(run.status, 2) << program << run.stderrText;
        EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345"}, CallerEnd(2))) << program;
        EXPECT_TRUE(SettingsLines().empty());
    }
}

// An account whose class no group of the statement takes still counts in the assets total.
TEST_F(ProgramRun, AccountNoGroupTakesIsNamedInTheWarning) {
    Options moved = CopyWith(
        "UPDATE accounts SET class_code = 2155872264 WHERE data_no = 1 AND code = 1140000");
    Outcome run = Run({}, "set 1015 " + Path("moved.xml") + "\ncheck 1021 0\nkey F12\n", moved);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const std::string warning = UnclassifiedWarning(114, u8"商品");
    EXPECT_EQ(run.transcript, (std::vector<std::string>{warning, kDone}));
}

// Blocks 16 to 33 displayed: the six the file cannot carry are listed, and the run goes on.
TEST_F(ProgramRun, DisplayedNotesTheFileCannotCarryAreListed) {
    std::string settings = "[General]\r\nInputMode=1\r\n";
    for (int block = 0; block < 50; ++block) {
        char line[40];
        std::snprintf(line, sizeof line, "[Note_%03d]\r\nDisp=%d\r\n", block,
                      block >= 16 && block <= 33 ? 1 : 0);
        settings += line;
    }
    Options notes = CopyWith("UPDATE saved_statements SET content = '" + settings +
                             "' WHERE data_no = 1 AND kind = 100");
    Outcome run = Run({}, "set 1015 " + Path("notes.xml") + "\ncheck 1021 0\nkey F12\n", notes);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const std::string warning = Box(
        "exclamation", "ok",
        Cp(u8"以下の注記は連動に対応していません。\nこれらの注記はMerrow上で手入力してください。"
           u8"\n\n・会計上の見積もりに関する注記\n・会計上の見積もりの変更に関する注記\n"
           u8"・誤謬の訂正に関する注記\n・金融商品に関する注記\n・賃貸等不動産に関する注記\n"
           u8"・収益認識に関する注記\n\nこれらの注記を除いて処理を続行します。"),
        "ok");
    EXPECT_EQ(run.transcript, (std::vector<std::string>{warning, kDone}));
    EXPECT_EQ(XmlCheck(m_work / "notes.xml"), "parsed");
}

TEST_F(ProgramRun, NotesThatCannotBeReadEndTheRunWithTwo) {
    Options broken =
        CopyWith("ALTER TABLE saved_statements RENAME COLUMN content TO content_moved");
    Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("n.xml") + "\nkey F12\n", broken);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({"caller disable hwnd=12345",
                                    U8(u8"caller setparent hwnd=12345 child=\"集計中\""), kFailed},
                                   CallerEnd(2)));
    EXPECT_FALSE(fs::exists(m_work / "n.xml"));
}

// With the ledger detail the caption still passes every percent once, in order, up to 100.
TEST_F(ProgramRun, ProgressCaptionsWithTheLedgerDetail) {
    Outcome run = Run({}, "set 1015 " + Path("ledger.xml") + "\ncheck 1021 1\nkey F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.captions, PercentCaptions(0, 100));
    EXPECT_TRUE(Holds(m_work / "ledger.xml", "<QF00780S01>"));
}

}  // namespace
