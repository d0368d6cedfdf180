// The program run as a caller or a user runs it on the demo books: both editions' whole files,
// an assignment changed in the selection dialog and restored on the next run, cancels, refused
// data, a missing item file, a failed write and the caller protocol.
#include "link_test/RunEnd.h"
#include "overview_support.h"

namespace {

using namespace overview_test;

const fs::path kSourceDir = fs::path(__FILE__).parent_path();

const std::string kDone =
    Box("information", "ok",
        Cp(u8"事業概況情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kFailed =
    Box("exclamation", "ok",
        Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kCancelNotice =
    Box("information", "ok", Cp(u8"｢事業概況書｣の集計を中止します。"), "ok");
std::string SaveQuestion(const char* answer) {
    return Box("question", "yesno", Cp(u8"入力した情報を保存して終了しますか？"), answer);
}
const std::string kStarted = "caller disable hwnd=12345";
const std::string kProgressShown = U8(u8"caller setparent hwnd=12345 child=\"集計中\"");

std::vector<std::string> CallerEnd(int result) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=2 lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

class OverviewRun : public DemoHomeRun {
protected:
    ChildOutcome Run(const std::string& user, const std::vector<std::string>& args,
                     const std::string& script, ChildOptions options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQm55_G", s_home->home(), user, m_work, args,
                          script, options);
    }

    // The settings file of the demo corporation's user in the newer edition.
    fs::path SettingsFile(const char* prefix = "QM59_G_demo-corp_1_") const {
        for (const auto& entry : fs::directory_iterator(s_home->settings())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
        }
        return {};
    }

    // A copy of the program in a folder of this test with the files delivered beside it;
    // answers the copied program.
    fs::path CopiedProgram(const std::string& folder) const {
        const fs::path bin = m_work / folder;
        fs::create_directories(bin);
        for (const auto& entry : fs::directory_iterator(BinDir())) {
            const std::string name = entry.path().filename().string();
            if (name == "Quorvin24ToQm55_G" || name.ends_with(".dat") || name.ends_with(".ini") ||
                name.ends_with(".INF")) {
                fs::copy(entry.path(), bin / name);
            }
        }
        return bin / "Quorvin24ToQm55_G";
    }
};

TEST_F(OverviewRun, BothEditionsWriteTheirWholeFiles) {
    struct Case {
        const char* user;
        const char* expected;
    };
    for (const Case& c : {Case{"demo-corp", "qm59_demo_corp.xml"},
                          Case{"demo-corp-2017", "qm55_demo_corp_2017.xml"}}) {
        const fs::path out = m_work / c.expected;
        ChildOutcome run = Run(c.user, {}, "set 1008 " + Path(c.expected) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
        EXPECT_TRUE(MovesForwardToTheEnd(run.captions));
        EXPECT_EQ(XmlCheck(out), "parsed");
        EXPECT_EQ(ReadUtf8(out), ReadFile(kSourceDir / "e2e" / c.expected)) << c.expected;
    }
}

// A balance left on the clearing account, and a line with a part of a yen, are told before the
// file is written as it stands; the demo books themselves tell nothing (above).
TEST_F(OverviewRun, ABalanceOutsideTheStatementsAndPartsOfAYenAreTold) {
    struct Case {
        const char* file;
        const char* sql;
        std::vector<const char8_t*> told;
    } cases[] = {
        {"clearing.xml",
         "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount) VALUES (1, 9100, 1, 20240410, 1, 9990000, "
         "700000000, 4010000, 700000000)",
         {u8"999", u8"諸口", u8"70,000円"}},
        {"half.xml",
         "UPDATE journal_lines SET debit_amount = debit_amount + 5000, credit_amount = "
         "credit_amount + 5000 WHERE data_no = 1 AND txn_no = 2",
         {u8"端数のある仕訳：1件", u8"取引番号 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const fs::path home = HomeWith(c.sql);
        const fs::path out = m_work / c.file;
        ChildOutcome run = RunProgram(BinDir() / "Quorvin24ToQm55_G", home, "demo-corp", m_work, {},
                                      "set 1008 " + Path(c.file) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        ASSERT_EQ(run.transcript.size(), 2u);
        EXPECT_NE(run.transcript[0].find("icon=exclamation"), std::string::npos);
        for (const char8_t* piece : c.told) {
            EXPECT_NE(run.transcript[0].find(U8(piece)), std::string::npos)
                << U8(piece) << " in " << run.transcript[0];
        }
        EXPECT_EQ(run.transcript[1], kDone);
        EXPECT_EQ(XmlCheck(out), "parsed");
    }
}

TEST_F(OverviewRun, ChangedAssignmentReachesFileAndSettingsAndIsRestored) {
    // Item 22 (cash and deposits, button 1048) loses cash: row 0 of the item's accounts.
    const std::string script =
        "set 1008 " + Path("a.xml") + "\nkey F6\nclick 1048\ncheckrow 1030 0 0\nkey F12\nkey F12\n";
    ChildOutcome first = Run("demo-corp", {}, script);
    EXPECT_EQ(first.status, 0) << first.stderrText;
    const std::string text = ReadUtf8(m_work / "a.xml");
    EXPECT_NE(text.find("<GENKINYOKIN>16927740</GENKINYOKIN>"), std::string::npos);
    const std::string settings = ReadFile(SettingsFile());
    EXPECT_EQ(settings.find("\n22/"), settings.rfind("\n22/")) << "one record for item 22";
    EXPECT_NE(settings.find("3/0/0/" + Drive(m_work / "a.xml") + "\n"), std::string::npos);

    // The next run reads it back: the path offered is the last one, the assignment the changed one.
    ChildOutcome second = Run("demo-corp", {}, "key F12\nanswer yes\n");
    EXPECT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(ReadUtf8(m_work / "a.xml"), text);
    EXPECT_EQ(ReadFile(SettingsFile()), settings);
}

// A settings file whose lines end otherwise than the program writes them (edited on another
// system) still gives the user's assignments, and the save keeps them.
TEST_F(OverviewRun, AssignmentsOfAFileWithOtherLineEndsAreKept) {
    const std::string script =
        "set 1008 " + Path("a.xml") + "\nkey F6\nclick 1048\ncheckrow 1030 0 0\nkey F12\nkey F12\n";
    ASSERT_EQ(Run("demo-corp", {}, script).status, 0);
    const std::string text = ReadUtf8(m_work / "a.xml");
    const std::string settings = ReadFile(SettingsFile());
    for (const char* lineEnd : {"\r", "\r\n"}) {
        std::string edited;
        for (char c : settings) edited += c == '\n' ? std::string(lineEnd) : std::string(1, c);
        std::ofstream(SettingsFile(), std::ios::binary) << edited;
        fs::remove(m_work / "a.xml");
        ChildOutcome run = Run("demo-corp", {}, "key F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(ReadUtf8(m_work / "a.xml"), text) << "line end " << int(lineEnd[1]);
        EXPECT_EQ(ReadFile(SettingsFile()), settings) << "line end " << int(lineEnd[1]);
    }
}

TEST_F(OverviewRun, CancelPostsOneAndSavesOnlyWhenAsked) {
    ChildOutcome without = Run("demo-corp", {"12345,1025,2,"}, "key ESC\nanswer no\n");
    EXPECT_EQ(without.status, 1);
    EXPECT_EQ(without.transcript,
              Join({kStarted, SaveQuestion("no"), kCancelNotice}, CallerEnd(1)));
    EXPECT_TRUE(SettingsFile().empty());

    // With Yes the entered to month is stored though it is invalid; the caller's path is not.
    ChildOutcome with = Run("demo-corp", {"12345,1025,2," + cp932::FromUtf8(Path("c.xml"))},
                            "set 1002 13\nclick 2001\nanswer yes\n");
    EXPECT_EQ(with.status, 1);
    EXPECT_EQ(with.transcript, Join({kStarted, SaveQuestion("yes"), kCancelNotice}, CallerEnd(1)));
    ASSERT_FALSE(SettingsFile().empty());
    EXPECT_EQ(ReadLines(SettingsFile())[1], "13/0/0/");
    EXPECT_FALSE(fs::exists(m_work / "c.xml"));

    // Without settings the tax-inclusive choice follows the books: the 2017 year keeps them
    // tax-inclusive, and its settings file is the older edition's.
    ChildOutcome older = Run("demo-corp-2017", {"12345,1025,2,"}, "key ESC\nanswer yes\n");
    EXPECT_EQ(older.status, 1);
    const fs::path olderFile = SettingsFile("QM55_G_demo-corp-2017_7_");
    ASSERT_FALSE(olderFile.empty());
    EXPECT_EQ(ReadLines(olderFile)[1].rfind("3/1/0/", 0), 0u);
}

// A data list that cannot be read is reported on standard error and the run goes on with a
// zeroed data set, as the older edition does.
TEST_F(OverviewRun, UnreadableDataListGoesOnToTheSheet) {
    const fs::path home = m_work / "home";
    fs::copy(s_home->home(), home, fs::copy_options::recursive);
    ExecSql(home, "ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved");
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome run = Run("demo-corp", {"12345,1025,2,"}, "key ESC\nanswer no\n", options);
    link_test::ExpectRunStopped(run, 1,
                                Join({kStarted, SaveQuestion("no"), kCancelNotice}, CallerEnd(1)),
                                "the data sets cannot be read");
}

// A sheet whose first page cannot be created is an error, not a cancel.
TEST_F(OverviewRun, SheetThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run("demo-corp", {"12345,1025,2,"}, "", missing);
    link_test::ExpectRunStopped(run, 2, Join({kStarted}, CallerEnd(2)),
                                "the conditions dialog cannot be created");
    EXPECT_TRUE(SettingsFile().empty());
}

TEST_F(OverviewRun, CallerRunWritesFunctionIdTwoToTheCallersPath) {
    ChildOutcome run =
        Run("demo-corp", {"12345,1025,2," + cp932::FromUtf8(Path("caller.xml"))}, "key F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({kStarted, kProgressShown, kDone}, CallerEnd(0)));
    EXPECT_NE(ReadUtf8(m_work / "caller.xml").find("<FUNCTIONID>2</FUNCTIONID>"),
              std::string::npos);
    // The caller's path is never stored.
    EXPECT_EQ(ReadLines(SettingsFile())[1], "3/0/0/");
}

TEST_F(OverviewRun, PastResultsAreRefusedBeforeTheSheet) {
    const fs::path home = HomeWith("UPDATE data_sets SET intro_month = 99 WHERE data_no = 1");
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome run = Run("demo-corp", {"12345,1025,2,"}, "", options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript,
              Join({kStarted, Box("exclamation", "ok",
                                  Cp(u8"過去実績データは、連携の対象として使用できません。\n\n"
                                     u8"アプリケーションを終了します。"),
                                  "ok")},
                   CallerEnd(1)));
}

TEST_F(OverviewRun, MissingOrBrokenItemFileEndsTheRunWithTwo) {
    for (const char* damage : {"missing", "broken"}) {
        const fs::path exe = CopiedProgram(damage);
        const fs::path items = exe.parent_path() / "Quorvin24ToQm59_G_GaiKmk.dat";
        if (std::string(damage) == "missing") {
            fs::remove(items);
        } else {
            std::string text = ReadFile(items);
            text.erase(text.find(Cp(u8"[終了]")));
            std::ofstream(items, std::ios::binary) << text;
        }
        ChildOptions options;
        options.exe = exe;
        ChildOutcome run = Run("demo-corp", {"12345,1025,2,"},
                               "set 1008 " + Path("x.xml") + "\nkey F12\n", options);
        EXPECT_EQ(run.status, 2) << damage;
        EXPECT_EQ(
            run.transcript,
            Join({kStarted, Box("exclamation", "ok",
                                Cp(u8"「Quorvin24ToQm59_G_GaiKmk.dat」を読み込めませんでした。\n\n"
                                   u8"アプリケーションを終了します。"),
                                "ok")},
                 CallerEnd(2)))
            << damage;
        // The reason names the file and what is wrong with it.
        EXPECT_NE(run.stderrText.find(std::string("Quorvin24ToQm59_G_GaiKmk.dat: ") +
                                      (std::string(damage) == "missing" ? "missing" : "line 0: ")),
                  std::string::npos)
            << run.stderrText;
        // The reason reaches the console in its own encoding, not as Shift_JIS bytes.
        if (std::string(damage) == "broken") {
            EXPECT_NE(run.stderrText.find(U8(u8"no section [共通様式] ending in [終了]")),
                      std::string::npos)
                << run.stderrText;
        }
        EXPECT_FALSE(fs::exists(m_work / "x.xml"));
        EXPECT_TRUE(SettingsFile().empty());
    }
}

// An element name in kanji is an XML name: the item file is read and the item written under it.
TEST_F(OverviewRun, KanjiElementNameIsWritten) {
    const fs::path exe = CopiedProgram("kanji");
    const fs::path items = exe.parent_path() / "Quorvin24ToQm59_G_GaiKmk.dat";
    std::string text = ReadFile(items);
    const std::string delivered =
        "\r\n" + Cp(u8"2/2/40888100+40888200/うち兼業売上高/KENGYOURIAGE;") + "\r\n";
    const std::size_t at = text.find(delivered);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, delivered.size(),
                 "\r\n" + Cp(u8"2/2/40888100+40888200/うち兼業売上高/兼業売上;") + "\r\n");
    std::ofstream(items, std::ios::binary) << text;

    ChildOptions options;
    options.exe = exe;
    ChildOutcome run =
        Run("demo-corp", {}, "set 1008 " + Path("kanji.xml") + "\nkey F12\n", options);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
    EXPECT_EQ(XmlCheck(m_work / "kanji.xml"), "parsed");
    std::string expected = ReadFile(kSourceDir / "e2e" / "qm59_demo_corp.xml");
    const std::string element = "<KENGYOURIAGE></KENGYOURIAGE>";
    ASSERT_NE(expected.find(element), std::string::npos);
    expected.replace(expected.find(element), element.size(), U8(u8"<兼業売上></兼業売上>"));
    EXPECT_EQ(ReadUtf8(m_work / "kanji.xml"), expected);
}

TEST_F(OverviewRun, AggregationFailureWritesNoFile) {
    // Cash and deposits, both on item 22, add up beyond the amount range. The loan and the
    // capital take the same rises on the credit side, so the openings still balance; each of
    // them stays within the range.
    const fs::path home = HomeWith(
        "UPDATE opening_balances SET debit_amount = 900000000000000000 WHERE data_no = 1 "
        "AND code IN (1110000, 1120001);"
        "UPDATE opening_balances SET credit_amount = credit_amount + 900000000000000000 - "
        "5000000000 WHERE data_no = 1 AND code = 2210000;"
        "UPDATE opening_balances SET credit_amount = credit_amount + 900000000000000000 - "
        "80000000000 WHERE data_no = 1 AND code = 3010000");
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome run =
        Run("demo-corp", {"12345,1025,2,"}, "set 1008 " + Path("sum.xml") + "\nkey F12\n", options);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({kStarted, kProgressShown, kFailed}, CallerEnd(2)));
    EXPECT_NE(run.stderrText.find("amount range"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(fs::exists(m_work / "sum.xml"));
}

TEST_F(OverviewRun, FailedWriteLeavesTheOldFileAndPostsTwo) {
    std::ofstream(m_work / "big.xml") << "old";
    ChildOptions limited;
    limited.fileSizeLimit = 5000;  // the file is larger, the transcript smaller
    ChildOutcome run = Run("demo-corp", {"12345,1025,2,"},
                           "set 1008 " + Path("big.xml") + "\nkey F12\nanswer yes\n", limited);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    const std::string overwrite =
        Box("question", "yesno",
            Cp(u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？"), "yes");
    EXPECT_EQ(run.transcript, Join({kStarted, overwrite, kProgressShown, kFailed}, CallerEnd(2)));
    EXPECT_EQ(ReadFile(m_work / "big.xml"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_work), fs::directory_iterator()), 4);
}

}  // namespace
