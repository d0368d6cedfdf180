// The program run as a caller or a user runs it, on demo books made for the test: whole exchange
// files of every income kind compared and parsed, the warnings before the completion message,
// the caller protocol, the settings line, and the runs that stop without a file: cancel, past
// results, a data set that is no individual's, a walk error, an unreadable saved record and a
// write that fails.
#include <sqlite3.h>

#include "books/BkrAoSiro.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

namespace {

using namespace link_test;

std::string Box(const char* icon, const std::string& utf8Text) {
    return MsgBoxLine(U8(u8"所得税"), icon, "ok", cp932::FromUtf8(utf8Text), "ok");
}

const std::string kDone =
    Box("information", U8(u8"所得税情報の出力が終了しました。\n\nアプリケーションを終了します。"));
const std::string kFailed =
    Box("exclamation", U8(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"));
const std::string kCancelNotice = Box("information", U8(u8"｢所得税｣の集計を中止します。"));

class IncomeRun : public DemoHomeRun {
protected:
    ChildOutcome Run(const std::string& user, const std::vector<std::string>& args,
                     const std::string& script, ChildOptions options = {},
                     const fs::path& home = {}) {
        if (options.cwd.empty()) options.cwd = m_work;
        return RunProgram(BinDir() / "Quorvin24ToQb52", home.empty() ? s_home->home() : home, user,
                          m_work, args, script, options);
    }

    // Overwrites bytes of a saved record of a home.
    static void Patch(const fs::path& home, int dataNo, int part, int record, std::size_t offset,
                      const std::string& bytes) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((home / "books.db").c_str(), &db), SQLITE_OK);
        std::string blob;
        {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT bytes FROM individual_saved_returns WHERE data_no = ?1 AND"
                               " part = ?2 AND record = ?3",
                               -1, &s, nullptr);
            sqlite3_bind_int(s, 1, dataNo);
            sqlite3_bind_int(s, 2, part);
            sqlite3_bind_int(s, 3, record);
            if (sqlite3_step(s) == SQLITE_ROW) {
                blob.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            }
            sqlite3_finalize(s);
        }
        if (blob.size() < offset + bytes.size()) blob.resize(offset + bytes.size(), '\0');
        blob.replace(offset, bytes.size(), bytes);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO individual_saved_returns(data_no, part, record,"
                           " bytes) VALUES (?1, ?2, ?3, ?4)",
                           -1, &s, nullptr);
        sqlite3_bind_int(s, 1, dataNo);
        sqlite3_bind_int(s, 2, part);
        sqlite3_bind_int(s, 3, record);
        sqlite3_bind_blob(s, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }

    std::string Script(const char* radio = nullptr) const {
        std::string script = "set 1016 " + Path("out.xml") + "\n";
        if (radio) script += std::string("click ") + radio + "\n";
        return script + "key F12\n";
    }

    std::vector<std::string> SettingsLines(const fs::path& home) const {
        return ReadLines(home / "settings" / "Quorvin24ToQb52.env");
    }
};

TEST_F(IncomeRun, WholeFilesOfEveryKind) {
    struct Case {
        const char* user;
        const char* radio;
        const char* expected;
    } cases[] = {
        {"demo-blue", "1010", "blue_business.xml"},
        {"demo-blue", "1012", "blue_other.xml"},
        {"demo-blue", "1011", "blue_real_estate.xml"},
        {"demo-blue", "1021", "blue_agriculture.xml"},
        {"demo-white", "1010", "white_business.xml"},
        {"demo-white", "1011", "white_real_estate.xml"},
    };
    const fs::path expected = fs::path(LINK_SOURCE_DIR) / "income_tax" / "tests" / "expected";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove(m_work / "out.xml");
        ChildOutcome run = Run(c.user, {}, Script(c.radio));
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
        EXPECT_TRUE(MovesForwardToTheEnd(run.captions));
        EXPECT_EQ(ReadUtf8(m_work / "out.xml"), ReadFile(expected / c.expected));
        EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    }
    // A stand-alone run keeps the kind and the path it wrote.
    std::vector<std::string> lines = SettingsLines(s_home->home());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].rfind("demo-white/3/{", 0) == 0) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("}:0/0/3/" + Drive(m_work / "out.xml"))) << lines[1];
}

TEST_F(IncomeRun, CallerProtocolAndItsFixedPath) {
    const std::string path = Path("fixed.xml");
    ChildOutcome run = Run("demo-blue", {"12345,1025,7," + path}, "key F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(
        run.transcript,
        (std::vector<std::string>{
            "caller disable hwnd=12345", U8(u8"caller setparent hwnd=12345 child=\"集計中\""),
            kDone, "caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=7 lparam=0", "caller enable hwnd=12345"}));
    EXPECT_NE(ReadUtf8(m_work / "fixed.xml").find("<FUNCTIONID>7</FUNCTIONID>"), std::string::npos);
    // The caller's path is never stored: the line keeps the one read at start (none).
    std::vector<std::string> lines = SettingsLines(s_home->home());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("}:0/0/1/")) << lines[0];

    // One or two commas: a stand-alone run, its path stored, nothing posted.
    fs::remove_all(s_home->settings());
    run = Run("demo-blue", {"12345,1025"}, Script());
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
    lines = SettingsLines(s_home->home());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("}:0/0/1/" + Drive(m_work / "out.xml"))) << lines[0];
}

TEST_F(IncomeRun, SavedTextsEndingInHalfACharacterStillMakeAFileThatParses) {
    fs::path home = HomeWith("");
    // The association name and the special-circumstances text, each ending in a lead byte whose
    // second byte is missing; the text also holds a character the code page does not define.
    Patch(home, 2, books::kSavedGeneral, 0, 349, Cp(u8"組合") + "\x91" + std::string(1, '\0'));
    Patch(home, 2, books::kSavedGeneral, 5, 0,
          std::string("Spe\x85\x40") + "cial\x88" + std::string(1, '\0'));
    ChildOutcome run = Run("demo-blue", {}, Script(), {}, home);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    const std::string written = ReadUtf8(m_work / "out.xml");
    EXPECT_NE(written.find(U8(u8"<KANYUUDANTAIMEI>組合</KANYUUDANTAIMEI>")), std::string::npos);
    EXPECT_NE(written.find(">Special</"), std::string::npos);
}

TEST_F(IncomeRun, WarningsBeforeTheCompletionMessage) {
    fs::path home = HomeWith("");
    // An agricultural harvest of eight digits and one with a letter; a white-form text of 14
    // lines.
    Patch(home, 2, books::kSavedAgriculture, 1, 31, std::string("12345678\0", 9));
    Patch(home, 2, books::kSavedAgriculture, 1, 90 + 31, std::string("12a\0", 4));
    std::string lines;
    for (int i = 1; i <= 14; ++i) lines += "L" + std::to_string(i) + "\r\n";
    lines.resize(lines.size() - 2);
    Patch(home, 3, books::kSavedGeneral, 5, 0, lines + std::string(1, '\0'));

    ChildOutcome run = Run("demo-blue", {}, Script("1021"), {}, home);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const std::string limit =
        U8(u8"以下について、「所得税のMerrow」の制限を超えるデータが登録されています。\n\n");
    const std::string limitEnd =
        U8(u8"\n制限を超えた分のデータは取り込まれません。\nインポート完了後、「所得税のMerrow」に"
           u8"て該当の項目を見直してください。");
    const std::string character =
        U8(u8"以下について、「所得税のMerrow」にてインポート不可能な文字が利用されています。\n\n");
    const std::string characterEnd =
        U8(u8"\nインポート不可能な文字が利用されたデータは出力されません。\nインポート完了後、「所"
           u8"得税のMerrow」にて該当の項目を見直してください。");
    EXPECT_EQ(
        run.transcript,
        (std::vector<std::string>{
            Box("exclamation",
                limit + U8(u8"・収入金額の内訳-田畑・果樹・特殊施設「本年収穫量」　※最大7桁\n") +
                    limitEnd),
            Box("exclamation",
                character +
                    U8(u8"・収入金額の内訳-田畑・果樹・特殊施設「本年収穫量」　※半角数字のみ\n") +
                    characterEnd),
            kDone}));

    fs::remove(m_work / "out.xml");
    run = Run("demo-white", {}, Script("1010"), {}, home);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(
        run.transcript,
        (std::vector<std::string>{
            Box("exclamation", limit + U8(u8"・本年中における特殊事情　※最大13行\n") + limitEnd),
            kDone}));
    EXPECT_NE(ReadUtf8(m_work / "out.xml").find("<TOKUSYUJIJOU13>L13</TOKUSYUJIJOU13>"),
              std::string::npos);
}

TEST_F(IncomeRun, CancelAndPastResultsStoreNothing) {
    ChildOutcome run = Run("demo-blue", {"12345,1025,7,"}, "key ESC\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript,
              (std::vector<std::string>{"caller disable hwnd=12345", kCancelNotice,
                                        "caller foreground hwnd=12345", "caller enable hwnd=12345",
                                        "caller post hwnd=12345 msg=1025 wparam=7 lparam=1",
                                        "caller enable hwnd=12345"}));
    fs::path home = HomeWith("UPDATE data_sets SET intro_month = 99 WHERE data_no = 2;");
    run = Run("demo-blue", {}, "", {}, home);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript,
              std::vector<std::string>{
                  Box("exclamation", U8(u8"過去実績データは、連携の対象として使用できません。\n\nア"
                                        u8"プリケーションを終了します。"))});
    EXPECT_FALSE(fs::exists(s_home->settings() / "Quorvin24ToQb52.env"));
    EXPECT_FALSE(fs::exists(home / "settings" / "Quorvin24ToQb52.env"));
}

// A data list that cannot be read is a failure, not a data set that is not an individual's.
TEST_F(IncomeRun, UnreadableDataListEndsWithTwo) {
    ChildOutcome run =
        Run("demo-blue", {"12345,1025,7,"}, "", {},
            HomeWith("ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved"));
    std::vector<std::string> expected = {"caller disable hwnd=12345", kFailed};
    for (const std::string& line : link_test::CallerEndLines(2)) expected.push_back(line);
    link_test::ExpectRunStopped(run, 2, expected, "the data sets cannot be read");
}

// A dialog that cannot be created is an error, not a cancel.
TEST_F(IncomeRun, DialogThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run("demo-blue", {"12345,1025,7,"}, "", missing);
    std::vector<std::string> expected = {"caller disable hwnd=12345"};
    for (const std::string& line : link_test::CallerEndLines(2)) expected.push_back(line);
    link_test::ExpectRunStopped(run, 2, expected, "the conditions dialog cannot be created");
    EXPECT_FALSE(fs::exists(s_home->settings() / "Quorvin24ToQb52.env"));
}

// The saved return's deduction choice (+521 of part 0, record 0) at 7, which names no deduction.
const std::string kUnknownDeduction =
    "UPDATE individual_saved_returns SET bytes = CAST(substr(bytes, 1, 521) || X'07' || "
    "substr(bytes, 523) AS BLOB) WHERE data_no = 2 AND part = 0 AND record = 0;";

TEST_F(IncomeRun, RefusedOrFailedRunsWriteNothing) {
    struct Case {
        const char* name;
        const char* user;
        std::string sql;
        int status;
        std::string box;
    } cases[] = {
        {"a corporation's data", "demo-corp", "", 1,
         Box("exclamation", U8(u8"選択されたデータは、青色申告または白色申告の個人データではありま"
                               u8"せん。\n\nアプリケーションを終了します。"))},
        {"a walk error", "demo-blue",
         "UPDATE individual_statement_lines SET amount = 'x' WHERE data_no = 2 AND form = 3"
         " AND statement = 0 AND part = 1 AND line_no = 2;",
         2, kFailed},
        {"an other-income walk error", "demo-blue",
         "UPDATE individual_statement_lines SET amount = 'x' WHERE data_no = 2 AND form = 3"
         " AND statement = 1 AND part = 0 AND line_no = 5;",
         2, kFailed},
        {"an unreadable saved record", "demo-blue",
         "UPDATE individual_saved_returns SET bytes = zeroblob(543) WHERE data_no = 2 AND"
         " part = 0 AND record = 0;",
         2, kFailed},
        // The record as stored, its choice alone changed: the books hold it, the writer
        // knows no such deduction.
        {"an unknown deduction choice", "demo-blue", kUnknownDeduction, 2, kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_work / "home");
        fs::path home = HomeWith(c.sql);
        ChildOutcome run = Run(c.user, {}, Script(), {}, home);
        EXPECT_EQ(run.status, c.status) << run.stderrText;
        EXPECT_EQ(link_test::WithoutRuleDetail(run.transcript), std::vector<std::string>{c.box});
        // A refusal leaves its text on standard error as one line, as a failure leaves its
        // reason.
        const std::vector<std::string> reasons = link_test::ReasonLines(run, "Quorvin24ToQb52");
        EXPECT_EQ(reasons.size(), 1u) << run.stderrText;
        if (c.status == 1 && !reasons.empty()) {
            EXPECT_EQ(reasons[0], U8(u8"選択されたデータは、青色申告または白色申告の個人データでは"
                                     u8"ありません。 アプリケーションを終了します。"));
        }
        EXPECT_FALSE(fs::exists(m_work / "out.xml"));
        EXPECT_FALSE(fs::exists(home / "settings" / "Quorvin24ToQb52.env"));
    }
}

TEST_F(IncomeRun, FailedWriteKeepsTheEarlierFile) {
    std::ofstream(m_work / "out.xml") << "earlier";
    ChildOptions options;
    options.fileSizeLimit = 4096;
    ChildOutcome run = Run("demo-blue", {}, Script() + "answer yes\n", options);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript.back(), kFailed);
    EXPECT_EQ(ReadFile(m_work / "out.xml"), "earlier");
    EXPECT_FALSE(fs::exists(s_home->settings() / "Quorvin24ToQb52.env"));
}

// A section the writer cannot finish fails the whole document: the file the user had stays as
// it was, byte for byte, never replaced by one cut short at that section. A journal keeper's
// books, with no statement lines, keep the books' rules and reach the writer, whose deduction
// section finds no line of the income the deduction is taken from.
TEST_F(IncomeRun, ASectionThatFailsKeepsTheEarlierFile) {
    ChildOutcome good = Run("demo-blue", {}, Script());
    ASSERT_EQ(good.status, 0) << good.stderrText;
    const std::string earlier = ReadFile(m_work / "out.xml");
    ASSERT_NE(earlier.find("<AOIROKOUJO>"), std::string::npos);
    const fs::path home = HomeWith("DELETE FROM individual_statement_lines WHERE data_no = 2;");
    ChildOutcome run = Run("demo-blue", {}, Script() + "answer yes\n", {}, home);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_NE(run.stderrText.find("the profit-and-loss statement line 43, the base of the "
                                  "blue-return deduction, is missing"),
              std::string::npos)
        << run.stderrText;
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
}

}  // namespace
