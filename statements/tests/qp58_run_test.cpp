// The consolidated-tax program run as a caller runs it, on the demo books: the caller protocol
// and the progress captions in the transcript, the settings line of four values, the refusals
// before the dialog's checks, and failures made for real, each ending with no new file.
#include <algorithm>

#include "app_support.h"

namespace {

using namespace statements_test;

using Outcome = ChildOutcome;
using Options = ChildOptions;

constexpr const char* kSettingsFile = "Quorvin24ToQP58.env";

class ConsolidatedRun : public DemoHomeRun {
protected:
    Outcome Run(const std::vector<std::string>& args, const std::string& script,
                const Options& options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQp58", s_home->home(), "demo-corp", m_work, args,
                          script, options);
    }

    std::vector<std::string> SettingsLines() const {
        return ReadLines(s_home->settings() / kSettingsFile);
    }

    // A copy of the demo home changed by `sql`, as the run's home.
    Options ChangedBooks(const std::string& sql) const {
        Options options;
        options.env = {"QUORVIN_HOME=" + HomeWith(sql).string()};
        return options;
    }

    // The files of the test's folder apart from the run's own script, transcript and stderr.
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_work)) {
            std::string name = entry.path().filename().string();
            if (name != "script.txt" && name != "transcript.txt" && name != "stderr.txt" &&
                name != "home") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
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
const std::string kDisable = "caller disable hwnd=12345";
const std::string kSetParent = U8(u8"caller setparent hwnd=12345 child=\"集計中\"");

std::vector<std::string> CallerEnd(const std::string& functionId, int result) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=" + functionId +
                " lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

TEST_F(ConsolidatedRun, CallerProtocolWithItsFunctionIdAndTheProgressToTheEnd) {
    const std::vector<std::string> percents = PercentCaptions(0, 100);
    // The function id as given, or its low 16 bits; always signed.
    const std::pair<const char*, const char*> ids[] = {{"3", "3"}, {"-2", "-2"}, {"70000", "4464"}};
    for (const auto& [given, posted] : ids) {
        SCOPED_TRACE(given);
        const std::string name = std::string("id") + given + ".xml";
        Outcome run = Run({std::string("12345,1025,") + given + ","},
                          "set 1015 " + Path(name) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.transcript, Join({kDisable, kSetParent, kDone}, CallerEnd(posted, 0)));
        EXPECT_EQ(run.captions, percents);
        EXPECT_EQ(XmlCheck(m_work / name), "parsed");
        EXPECT_TRUE(Holds(m_work / name, std::string("<FUNCTIONID>") + posted + "</FUNCTIONID>"));
        EXPECT_TRUE(Holds(m_work / name, "<GYOUMUPREFIX>QP58</GYOUMUPREFIX>"));
        EXPECT_FALSE(Holds(m_work / name, "QF00780S"));
    }
    // Started by a caller: the line keeps the path read at start (none), not the one written.
    std::vector<std::string> lines = SettingsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("demo-corp/1/{", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("}:4/3/1/")) << lines[0];
}

TEST_F(ConsolidatedRun, SettingsLineOfFourValuesRoundTripsAndOtherLinesSurvive) {
    const std::string others =
        "xdemo-corp/1/{00}:5/6/1/Z:\\x.xml\n"
        "alice/1/{00}:4/3/2/1/Z:\\alice.xml\n";
    std::ofstream(s_home->settings() / kSettingsFile, std::ios::binary) << others;
    const std::string path = Path("alone.xml");
    Outcome first =
        Run({}, "set 1016 7\nset 1000 12\nclick 1020\nset 1015 " + path + "\nkey F12\n");
    EXPECT_EQ(first.status, 0) << first.stderrText;
    EXPECT_TRUE(Holds(m_work / "alone.xml", "<FUNCTIONID>3</FUNCTIONID>"));
    std::vector<std::string> lines = SettingsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\n" + lines[1] + "\n", others);
    EXPECT_EQ(lines[2].rfind("demo-corp/1/{", 0), 0u) << lines[2];
    EXPECT_TRUE(lines[2].ends_with("}:7/12/2/" + Drive(m_work / "alone.xml"))) << lines[2];

    // The next run opens with them: executing at once asks about the existing file and writes
    // the members' statement again; the line stays as it was.
    fs::remove(m_work / "alone.xml");
    std::ofstream(m_work / "alone.xml") << "old";
    Outcome second = Run({}, "key F12\nanswer yes\n");
    EXPECT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(second.transcript.front(),
              Box("question", "yesno",
                  Cp(u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？"), "yes"));
    EXPECT_TRUE(Holds(m_work / "alone.xml", "<Select>2</Select>"));
    EXPECT_EQ(SettingsLines(), lines);
}

TEST_F(ConsolidatedRun, DialogOffersNoLedgerDetail) {
    Outcome run = Run({}, "check 1021 1\nkey F12\n");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.transcript.size(), 1u);
    EXPECT_NE(run.transcript[0].find("reason=\"no control 1021\""), std::string::npos)
        << run.transcript[0];
}

TEST_F(ConsolidatedRun, CancelAndRefusedDataEndWithOneAndNoFile) {
    Outcome cancel = Run({"12345,1025,7,"}, "set 1015 " + Path("c.xml") + "\nkey ESC\n");
    EXPECT_EQ(cancel.status, 1);
    EXPECT_EQ(cancel.transcript, Join({kDisable, kCancelNotice}, CallerEnd("7", 1)));

    struct Case {
        const char* sql;
        const char8_t* message;
        bool missing;  // the connection's box, before all else, says the selection is not there
    };
    const Case cases[] = {
        {"UPDATE data_sets SET intro_month = 99 WHERE data_no = 1",
         u8"過去実績データは、連携の対象として使用できません。", false},
        {"UPDATE data_sets SET companies_act = 0 WHERE data_no = 1",
         u8"会社法(H18.5施行)に対応していない", false},
        // A selected data number that no data set carries.
        {"UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp'",
         u8"会社法(H18.5施行)に対応していない", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Outcome run = Run({"12345,1025,7,"}, "set 1015 " + Path("r.xml") + "\nkey F12\n",
                          ChangedBooks(c.sql));
        EXPECT_EQ(run.status, 1);
        const std::size_t at = c.missing ? 2 : 1;
        ASSERT_EQ(run.transcript.size(), 5u + at);
        if (c.missing) {
            EXPECT_EQ(run.transcript[0], MissingSelectionBoxLine(U8(u8"決算書"), 99, "demo-corp"));
        }
        EXPECT_NE(run.transcript[at].find(U8(c.message)), std::string::npos) << run.transcript[at];
        EXPECT_EQ(std::vector<std::string>(run.transcript.begin() + at + 1, run.transcript.end()),
                  CallerEnd("7", 1));
    }
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
    EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(ConsolidatedRun, FailuresEndWithTwoAndLeaveThePreviousFile) {
    struct Case {
        const char* what;
        std::string sql;
        rlim_t fileSizeLimit;
        const char* reason;  // what the run states on stderr
    };
    const Case cases[] = {
        {"damaged books", "DROP TABLE journal_lines", RLIM_INFINITY,
         "the account totals cannot be summed"},
        // Unlike a data number that no data set carries, which the dialog refuses with 1.
        // Books without a column are books of a tool that made them without its index of
        // mistyped rows, which holds every column.
        {"a data list that cannot be read",
         "DROP INDEX data_sets_mistyped; ALTER TABLE data_sets DROP COLUMN rounding", RLIM_INFINITY,
         "the data sets cannot be read"},
        {"a write past the file-size limit", "", 4 * 1024, "File too large"},
        // The capital takes the cash's rise on the credit side: the openings still balance.
        {"an amount past the limit",
         "UPDATE opening_balances SET debit_amount = 999999999999999999 "
         "WHERE data_no = 1 AND code = 1110000;"
         "UPDATE opening_balances SET credit_amount = credit_amount + 999999999999999999 - "
         "5000000000 WHERE data_no = 1 AND code = 3010000",
         RLIM_INFINITY, "leaves the amount range"},
        // Retained earnings with amounts and no net-income line to explain their change.
        {"no net-income line",
         "UPDATE accounts SET class_code = 0x80281048 WHERE data_no = 1 AND code = 3020000;"
         "DELETE FROM accounts WHERE data_no = 1 AND class_code = 0x40200040",
         RLIM_INFINITY, "the chart has no group or total line (kind 2) of class_code 0x40200040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(m_work / "prev.xml") << "previous";
        Options options = ChangedBooks(c.sql.empty() ? "SELECT 1" : c.sql);
        options.fileSizeLimit = c.fileSizeLimit;
        Outcome run = Run({"12345,1025,7,"},
                          "set 1015 " + Path("prev.xml") + "\nkey F12\nanswer yes\n", options);
        EXPECT_EQ(run.status, 2) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        // Books that break a rule add it under the same message.
        const std::string message = kFailed.substr(0, kFailed.rfind('"'));
        EXPECT_NE(std::find_if(run.transcript.begin(), run.transcript.end(),
                               [&](const std::string& line) {
                                   return line == kFailed || line.starts_with(message + "\\n\\n");
                               }),
                  run.transcript.end());
        EXPECT_TRUE(link_test::BoxesNameTheBrokenRule(run, "Quorvin24ToQp58"));
        ASSERT_GE(run.transcript.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(run.transcript.end() - 4, run.transcript.end()),
                  CallerEnd("7", 2));
        EXPECT_EQ(ReadFile(m_work / "prev.xml"), "previous");
        EXPECT_EQ(WorkFiles(), std::vector<std::string>{"prev.xml"});
        EXPECT_TRUE(ReadLines(m_work / "home" / "settings" / kSettingsFile).empty());
    }
}

}  // namespace
