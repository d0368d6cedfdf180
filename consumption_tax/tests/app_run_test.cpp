// The program run as a user or a caller runs it, on the demo books: the whole file compared and
// parsed, the dialog's refusals, choices and checks, the pre-output checks, a failed write and the
// caller protocol.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "books/BkrTax.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

namespace {

using namespace link_test;

std::string Box(const char* icon, const char* buttons, const char8_t* text, const char* answer) {
    return MsgBoxLine(U8(u8"消費税"), icon, buttons, Cp(text), answer);
}

const std::string kDone =
    Box("information", "ok", u8"消費税情報の出力が終了しました。\n\nアプリケーションを終了します。",
        "ok");

// What a caller (window 12345, message 1025, function 7) sees of a run that wrote its file.
std::vector<std::string> CallerWritten() {
    return {"caller disable hwnd=12345",
            kDone,
            "caller foreground hwnd=12345",
            "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=7 lparam=0",
            "caller enable hwnd=12345"};
}

const std::string kFailed =
    Box("exclamation", "ok",
        u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。", "ok");
const std::string kOverwrite = Box(
    "question", "yesno", u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？", "yes");
const std::string kCancelNotice = Box("information", "ok", u8"｢消費税｣の集計を中止します。", "ok");
const std::string kMonthError =
    Box("exclamation", "ok", u8"集計期間に誤りがあります。\n\n集計期間を設定しなおしてください。",
        "ok");

// The lines the program wrote on standard error: a run that fails says why once.
int ReasonLines(const ChildOutcome& run) {
    int lines = 0;
    for (std::size_t at = 0;
         (at = run.stderrText.find("Quorvin24ToQa51: ", at)) != std::string::npos; ++at) {
        ++lines;
    }
    return lines;
}

// A saved return of data set 4 (佐藤 一郎, general taxation, individual correspondence) for the
// calendar year 2024, with its sales method `sales` and purchase method `purchase`.
std::string SavedReturnSql(int dataNo, long start, long end, int kind, int sales, int purchase) {
    std::vector<unsigned char> bytes(64, 0);
    auto put32 = [&](int offset, long value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    bytes[3] = static_cast<unsigned char>(kind);
    bytes[4] = 1;
    bytes[6] = static_cast<unsigned char>(sales);
    bytes[7] = static_cast<unsigned char>(purchase);
    put32(9, start);
    put32(13, end);
    put32(17, start);
    put32(21, end);
    put32(29, 20240401);
    put32(33, 20240930);
    bytes[39] = 1;
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return "INSERT INTO saved_tax_returns VALUES (" + std::to_string(dataNo) + ", X'" + hex + "');";
}

class ConsumptionTaxRun : public DemoHomeRun {
protected:
    ChildOutcome Run(const std::string& user, const std::vector<std::string>& args,
                     const std::string& script, ChildOptions options = {}) {
        if (options.cwd.empty()) options.cwd = m_work;
        return RunProgram(BinDir() / "Quorvin24ToQa51", m_home.empty() ? s_home->home() : m_home,
                          user, m_work, args, script, options);
    }
    // A copy of the demo home for this test, changed by `sql`.
    void HomeWith(const std::string& sql) { m_home = DemoHomeRun::HomeWith(sql); }
    fs::path Home() const { return m_home.empty() ? s_home->home() : m_home; }
    std::vector<std::string> SettingsLines() const {
        return ReadLines(Home() / "settings" / "Quorvin24ToQa51.env");
    }
    // The values of the one settings line after its key.
    std::string SettingsValues() const {
        std::vector<std::string> lines = SettingsLines();
        if (lines.size() != 1) return "lines: " + std::to_string(lines.size());
        return lines[0].substr(lines[0].find(':') + 1);
    }
    std::string Expected(const char* name) const {
        return ReadFile(fs::path(LINK_SOURCE_DIR) / "consumption_tax" / "tests" / "data" / name);
    }
    std::string Execute(const std::string& extra = "") const {
        return "set 1008 " + Path("out.xml") + "\n" + extra + "key F12\n";
    }
    fs::path m_home;
};

TEST_F(ConsumptionTaxRun, CorporationAggregationWritesTheWholeFile) {
    ChildOutcome run = Run("demo-corp2", {}, Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
    EXPECT_EQ(ReadUtf8(m_work / "out.xml"), Expected("corp_aggregation.xml"));
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
    EXPECT_EQ(SettingsValues(), "0/4/3/0/0/0/" + Drive(m_work / "out.xml"));
    EXPECT_EQ(run.captions.front(), U8(u8"\"集計中 0％\""));
    EXPECT_TRUE(MovesForwardToTheEnd(run.captions));
}

TEST_F(ConsumptionTaxRun, IndividualAggregationWritesTheWholeFile) {
    ChildOutcome run = Run("demo-general", {}, Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // Every line at a department: nothing left out, nothing told.
    EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
    EXPECT_EQ(ReadUtf8(m_work / "out.xml"), Expected("individual_aggregation.xml"));
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
}

// Books kept tax-exclusive whose taxed lines have no provisional account to take their tax are
// refused alike for an individual and for a corporation: the refund statement would take the
// amounts with their tax as without it.
TEST_F(ConsumptionTaxRun, TaxExclusiveBooksWithoutProvisionalAccountsAreRefusedForEveryForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"demo-general", "UPDATE data_sets SET tax_inclusive = 0 WHERE data_no = 4;"},
        {"demo-corp2",
         "UPDATE data_sets SET tax_paid_code = 0, tax_received_code = 0 WHERE data_no = 6;"},
    };
    for (const auto& [user, sql] : cases) {
        SCOPED_TRACE(user);
        HomeWith(sql);
        ChildOutcome run = Run(user, {}, Execute());
        EXPECT_EQ(run.status, 2) << run.stderrText;
        EXPECT_NE(run.stderrText.find("breaks a rule of the books: books kept tax-exclusive"),
                  std::string::npos)
            << run.stderrText;
    }
}

// Two rent lines of the rented flat posted with no department, in books whose refund statement
// sums by department: the book column of every department leaves them out while the
// non-purchase column counts them as business, and the run tells the user so, before the file
// is written with the figures as they are.
TEST_F(ConsumptionTaxRun, LinesOfNoDepartmentAreToldWithTheFiguresUnchanged) {
    HomeWith(
        "UPDATE journal_lines SET debit_dept = 0, credit_dept = 0 "
        "WHERE data_no = 4 AND txn_no IN (3, 7);");
    ChildOutcome run = Run("demo-general", {}, Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const char8_t kTold[] =
        u8"部門が設定されていない仕訳(部門コード0)が2件あります。\n還付申告に関する明細書の決算額は"
        u8"部門ごとに集計するため、次の金額は決算額に含まれていません。\n\n　事業所得の必要経費："
        u8"120,"
        u8"000円\n\nこれらの仕訳のうち課税仕入れにならない金額は、「うち課税仕入れにならないもの」"
        u8"に含まれています。\n仕訳に部門を設定して、もう一度出力してください。";
    EXPECT_EQ(run.transcript,
              (std::vector<std::string>{Box("exclamation", "ok", kTold, "ok"), kDone}));
    EXPECT_NE(
        run.stderrText.find(U8(u8"Quorvin24ToQa51: 部門が設定されていない仕訳(部門コード0)が2件")),
        std::string::npos)
        << run.stderrText;
    // 2 × 60,000 yen of rent leave the real-estate rows; only the non-purchase column takes them
    // in again, as business.
    std::string expected = Expected("individual_aggregation.xml");
    for (const auto& [from, to] : {std::pair{"<JIGYOHITSUYOU2>0<", "<JIGYOHITSUYOU2>120000<"},
                                   {"<FUDOUSANHITSUYOU1>984000<", "<FUDOUSANHITSUYOU1>864000<"},
                                   {"<FUDOUSANHITSUYOU2>720000<", "<FUDOUSANHITSUYOU2>600000<"}}) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, std::strlen(from), to);
    }
    EXPECT_EQ(ReadUtf8(m_work / "out.xml"), expected);
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
}

TEST_F(ConsumptionTaxRun, CallerProtocolAndFixedPath) {
    const std::string out = cp932::ToUtf8(Drive(m_work / "fixed.xml"));
    ChildOutcome run = Run("demo-corp", {"12345,1025,7," + out}, "key F12\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, CallerWritten());
    const std::string file = ReadUtf8(m_work / "fixed.xml");
    EXPECT_NE(file.find("<FUNCTIONID>7</FUNCTIONID>"), std::string::npos);
    EXPECT_EQ(XmlCheck(m_work / "fixed.xml"), "parsed");
    // The caller's path is never stored.
    EXPECT_EQ(SettingsValues(), "0/4/3/0/0/0/");
}

TEST_F(ConsumptionTaxRun, CancelEndsWithOne) {
    ChildOutcome run = Run("demo-corp", {"12345,1025,7,"}, "key ESC\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript[1], kCancelNotice);
    EXPECT_EQ(run.transcript[4], "caller post hwnd=12345 msg=1025 wparam=7 lparam=1");
    // Enter on the cancel button cancels too.
    run = Run("demo-corp", {}, "key ENTER 1006\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
    EXPECT_TRUE(SettingsLines().empty());
}

// A data list that cannot be read ends the run with 2 and no message of its own.
TEST_F(ConsumptionTaxRun, UnreadableDataListEndsWithTwo) {
    HomeWith("ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved");
    ChildOutcome run = Run("demo-corp", {"12345,1025,7,"}, "");
    std::vector<std::string> expected = {"caller disable hwnd=12345"};
    for (const std::string& line : link_test::CallerEndLines(2)) expected.push_back(line);
    link_test::ExpectRunStopped(run, 2, expected, "the data sets cannot be read");
}

// A dialog that cannot be created is an error, not a cancel.
TEST_F(ConsumptionTaxRun, DialogThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run("demo-corp", {"12345,1025,7,"}, "", missing);
    std::vector<std::string> expected = {"caller disable hwnd=12345"};
    for (const std::string& line : link_test::CallerEndLines(2)) expected.push_back(line);
    link_test::ExpectRunStopped(run, 2, expected, "the conditions dialog cannot be created");
    EXPECT_TRUE(SettingsLines().empty());
}

// The picture beside the saved-return method explains it under general taxation, the only
// taxation that offers the method; a hover elsewhere shows nothing.
TEST_F(ConsumptionTaxRun, TheSavedReturnPictureExplainsTheMethod) {
    const std::string tip = U8(
        u8"tooltip id=1032 text=\"連動元製品にて入力・保存した消費税申告書の情報を使用します。"
        u8"\\n仕訳から集計できない以下の金額を連動元製品にて入力済みの場合、\\nこちらを選択すること"
        u8"で連動できます。\\n\\n・特定課税仕入れ\\n・納税義務の免除を受けない(受ける)こととなった"
        u8"場合における消費税の調整額\\n・課税売上割合変動時調整対象固定資産に係る消費税額の調整額"
        u8"\\n・調整対象固定資産を課税業務用に転用した場合の調整額\\n\\n※選択データにて[消費税"
        u8"申告書作成]を起動したことがない場合は選択できません。\"");
    const struct {
        const char* user;
        const char* control;
        std::string shown;
    } cases[] = {
        {"demo-corp", "1032", tip},
        {"demo-corp", "1031", "tooltip id=1031 text=\"\""},
        {"demo-simple", "1032", "tooltip id=1032 text=\"\""},
    };
    for (const auto& c : cases) {
        ChildOutcome run = Run(c.user, {}, std::string("hover ") + c.control + "\nkey ESC\n");
        EXPECT_EQ(run.status, 1) << c.user << " " << run.stderrText;
        ASSERT_FALSE(run.transcript.empty()) << c.user;
        EXPECT_EQ(run.transcript.front(), c.shown) << c.user << " " << c.control;
    }
}

TEST_F(ConsumptionTaxRun, RefusedDataSets) {
    HomeWith("UPDATE data_sets SET intro_month = 99, taxation_type = 0 WHERE data_no = 6;");
    ChildOutcome run = Run("demo-corp2", {}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript,
              std::vector<std::string>{Box("exclamation", "ok",
                                           u8"過去実績データは、連携の対象として使用できません。\n"
                                           u8"\nアプリケーションを終了します。",
                                           "ok")});
    run = Run("demo-white", {}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, std::vector<std::string>{
                                  Box("exclamation", "ok",
                                      u8"消費税申告区分が免税のデータは、連携の対象として使用で"
                                      u8"きません。\n\nアプリケーションを終了します。",
                                      "ok")});
}

TEST_F(ConsumptionTaxRun, FailedWriteAnsweredNoOrYesLeavesTheEarlierFile) {
    const std::string earlier = "earlier\n";
    std::ofstream(m_work / "out.xml") << earlier;
    ChildOptions small;
    // Above the transcript's size, below the file's: the write fails inside DATA.
    small.fileSizeLimit = 8000;
    const std::string data =
        Box("exclamation", "yesno", u8"連動情報の出力に失敗しました。\n\n出力を続けますか？", "no");
    // No at the question stops the run as a failure; the question was its box.
    ChildOutcome run = Run("demo-corp2", {}, Execute() + "answer yes\nanswer no\n", small);
    link_test::ExpectRunStopped(run, 2, {kOverwrite, data},
                                "out.xml cannot be written: File too large");
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
    EXPECT_TRUE(SettingsLines().empty());

    // Yes to every question: the failure message, result 2, nothing replaced.
    run = Run("demo-corp2", {}, Execute() + "answer yes\nanswer yes\n", small);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript.back(), kFailed);
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
    EXPECT_TRUE(SettingsLines().empty());
    for (const fs::directory_entry& e : fs::directory_iterator(m_work)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(ConsumptionTaxRun, AFileThatCannotBeOpenedIsTheFailureWithoutAQuestion) {
    // A read-only file passes the dialog's overwrite question but cannot be replaced.
    const std::string earlier = "earlier\n";
    std::ofstream(m_work / "out.xml") << earlier;
    fs::permissions(m_work / "out.xml", fs::perms::owner_read);
    for (const char* method : {"", "click 1031\n"}) {
        ChildOutcome run = Run("demo-corp2", {}, method + Execute() + "answer yes\n");
        EXPECT_EQ(run.status, 2) << method << run.stderrText;
        EXPECT_EQ(run.transcript, (std::vector<std::string>{kOverwrite, kFailed})) << method;
        EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
        EXPECT_TRUE(SettingsLines().empty());
    }
}

TEST_F(ConsumptionTaxRun, BusinessTypeSixUnderSimplifiedTaxation) {
    // The simplified individual's books moved, lines and all, to a year that began before
    // 20150401, taxed at the rates of their days (5 % until 20140331, then 8 %) and with no
    // reduced rate beside them.
    HomeWith(
        "UPDATE data_sets SET period_start = 20140101, period_end = 20141231 WHERE data_no = 5;"
        "UPDATE journal_lines SET entry_date = entry_date - 100000, debit_tax_rate = CASE WHEN "
        "debit_tax_rate = 0 THEN 0 WHEN entry_date < 20240401 THEN 5 ELSE 8 END, credit_tax_rate "
        "= CASE WHEN credit_tax_rate = 0 THEN 0 WHEN entry_date < 20240401 THEN 5 ELSE 8 END "
        "WHERE data_no = 5;"
        "DELETE FROM journal_tax_marks WHERE data_no = 5;"
        "UPDATE journal_lines SET credit_business_type = 6 WHERE data_no = 5 AND txn_no = 4;");
    ChildOutcome run = Run("demo-simple", {}, Execute());
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.transcript.size(), 1u);
    EXPECT_NE(run.transcript[0].find(U8(u8"第六種事業")), std::string::npos);
    // The check that stopped the run says so on standard error, in one line.
    const std::vector<std::string> reasons = link_test::ReasonLines(run, "Quorvin24ToQa51");
    ASSERT_EQ(reasons.size(), 1u) << run.stderrText;
    EXPECT_NE(reasons[0].find(U8(u8"第六種事業")), std::string::npos) << reasons[0];
    EXPECT_EQ(reasons[0].find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
    EXPECT_TRUE(SettingsLines().empty());

    // A year from 20150401 on (an individual's is a calendar year): no warning, and no
    // import-class message either.
    ExecSql(Home(),
            "UPDATE data_sets SET period_start = 20160101, period_end = 20161231 WHERE data_no = 5;"
            "UPDATE journal_lines SET debit_tax_class = 31, entry_date = entry_date + 20000 "
            "WHERE data_no = 5;");
    run = Run("demo-simple", {}, "set 1014 1\nset 1016 12\n" + Execute());
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, std::vector<std::string>{kDone});
}

TEST_F(ConsumptionTaxRun, UndecidedImportsAreReportedUnderGeneralTaxation) {
    HomeWith("UPDATE journal_lines SET debit_tax_class = 34 WHERE data_no = 4 AND txn_no = 2;");
    ChildOutcome run = Run("demo-general", {}, Execute());
    EXPECT_EQ(run.status, 0) << run.stderrText;
    ASSERT_EQ(run.transcript.size(), 2u);
    EXPECT_NE(run.transcript[0].find(U8(u8"未確定の税区分")), std::string::npos);
    EXPECT_EQ(run.transcript[1], kDone);
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");
}

// A check whose query fails stops the run before the progress dialog, with no file and no
// settings line: a failed count is never taken for "nothing found".
TEST_F(ConsumptionTaxRun, AFailedCheckQueryEndsWithTwo) {
    struct Case {
        const char* column;  // a wrong-typed value here fails the query that reads it
        const char* extra;   // the dialog input that makes the run ask that query
        std::vector<std::string> boxes;
        const char* reason;
        bool named = false;  // the value is named as one the books cannot hold
    } const cases[] = {
        // The value is held to its column's type before any check reads the journal: the first
        // reason names it, whichever check would meet it.
        {"debit_business_type",
         "",
         {kFailed},
         "journal_lines.debit_business_type of the row data_no 4, txn_no 2",
         true},
        {"debit_tax_class",
         "",
         {kFailed},
         "journal_lines.debit_tax_class of the row data_no 4, txn_no 2",
         true},
        {"debit_tax_rate",
         "click 1039\n",
         {kFailed},
         "journal_lines.debit_tax_rate of the row data_no 4, txn_no 2",
         true},
    };
    for (const Case& c : cases) {
        HomeWith(std::string("UPDATE journal_lines SET ") + c.column +
                 " = 'x' WHERE data_no = 4 AND txn_no = 2;");
        ChildOutcome run = Run("demo-general", {}, Execute(c.extra));
        if (c.named) {
            // A value the books cannot hold is named under the failure's heading, as every
            // program heads it, the list of such rows handed to the viewer first.
            EXPECT_EQ(run.status, 2) << run.stderrText;
            ASSERT_EQ(run.transcript.size(), 2u) << c.column;
            EXPECT_EQ(run.transcript[0].rfind("process argv=", 0), 0u) << run.transcript[0];
            const std::string head =
                kFailed.substr(0, kFailed.size() - std::string("\" answer=ok").size());
            EXPECT_EQ(run.transcript[1].rfind(head, 0), 0u) << run.transcript[1];
            EXPECT_NE(
                run.transcript[1].find(std::string("journal_lines ") + "\xE3\x81\xAE " + c.column),
                std::string::npos)
                << run.transcript[1];
            EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        } else {
            link_test::ExpectRunStopped(run, 2, c.boxes, c.reason);
        }
        EXPECT_EQ(ReasonLines(run), 1) << run.stderrText;
        EXPECT_TRUE(run.captions.empty()) << c.column;
        EXPECT_FALSE(fs::exists(m_work / "out.xml")) << c.column;
        EXPECT_TRUE(SettingsLines().empty()) << c.column;
    }
}

TEST_F(ConsumptionTaxRun, OldRatesWithNiwariTokurei) {
    HomeWith("UPDATE journal_lines SET credit_tax_rate = 8 WHERE data_no = 4 AND txn_no = 1;");
    const std::string question = Box(
        "information", "okcancel",
        u8"指定された集計期間内に旧税率(3%・5%・8%)のいずれかが指定された仕訳が存在しています。\n"
        u8"旧税率を伴う「2割特例」の集計に対応していないため、「2割特例」を適用せずに集計を続行しま"
        u8"す。\n\nよろしいですか？",
        "cancel");
    ChildOutcome run = Run("demo-general", {}, Execute("click 1039\n") + "answer cancel\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, std::vector<std::string>{question});
    run = Run("demo-general", {}, Execute("click 1039\n") + "answer ok\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(ReadUtf8(m_work / "out.xml").find("<NIWARITOKUREI>2</NIWARITOKUREI>"),
              std::string::npos);
    // The line stores the 2割特例 as cleared; purchases were not chosen under it.
    EXPECT_EQ(SettingsValues(), "0/1/12/0/2/0/" + Drive(m_work / "out.xml"));
    // Without old rates the 2割特例 stays.
    ExecSql(Home(), "UPDATE journal_lines SET credit_tax_rate = 10 WHERE data_no = 4;");
    run = Run("demo-general", {}, Execute("click 1039\n") + "answer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(ReadUtf8(m_work / "out.xml").find("<NIWARITOKUREI>1</NIWARITOKUREI>"),
              std::string::npos);
}

TEST_F(ConsumptionTaxRun, NiwariTokureiFollowsThePeriodEnd) {
    // A fiscal year ending before 20231001 offers no 2割特例 (the books moved, lines and all).
    HomeWith(
        "UPDATE data_sets SET period_start = 20220101, period_end = 20221231 WHERE data_no = 4;"
        "UPDATE journal_lines SET entry_date = entry_date - 20000 WHERE data_no = 4;"
        "UPDATE fixed_assets SET acquisition_date = acquisition_date - 20000, service_date = "
        "service_date - 20000 WHERE data_no = 4;");
    ChildOutcome run = Run("demo-general", {}, Execute("click 1039\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.transcript.back().find("1039"), std::string::npos) << run.transcript.back();
    // A year ending on 20231001 or later, with an end month that lies before it: refused.
    ExecSql(Home(),
            "UPDATE data_sets SET period_start = 20230101, period_end = 20231231 WHERE data_no = 4;"
            "UPDATE journal_lines SET entry_date = entry_date + 10000 WHERE data_no = 4;"
            "UPDATE fixed_assets SET acquisition_date = acquisition_date + 10000, service_date = "
            "service_date + 10000 WHERE data_no = 4;");
    run = Run("demo-general", {},
              "set 1016 9\n" + Execute("click 1039\n") + "set 1016 12\nkey F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(
        run.transcript[0],
        Box("exclamation", "ok",
            u8"指定された集計期間は「2割特例」の対象期間外です。\n集計条件を見直してください。",
            "ok"));
}

TEST_F(ConsumptionTaxRun, CalculationRadiosAndTheirCoupling) {
    struct Case {
        const char* script;
        const char* values;  // method/start/end/sales/purchase/niwari
    };
    const Case cases[] = {
        {"click 1034\n", "0/1/12/1/1/0/"},  // sales 積み上げ checks purchases 積み上げ
        {"click 1034\nclick 1038\n", "0/1/12/0/0/0/"},  // purchases 割り戻し checks sales 割り戻し
        {"key NUMPAD2 alt\n", "0/1/12/1/0/0/"},         // Alt+2 leaves the purchases
        {"click 1037\n", "0/1/12/0/1/0/"},
        {"key NUMPAD4 alt\nkey NUMPAD1 alt\n", "0/1/12/0/1/0/"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Home() / "settings");
        std::ofstream(m_work / "out.xml") << "earlier";
        ChildOutcome run = Run("demo-general", {}, Execute(c.script) + "answer yes\n");
        EXPECT_EQ(run.status, 0) << c.script << run.stderrText;
        EXPECT_EQ(SettingsValues(), c.values + Drive(m_work / "out.xml")) << c.script;
    }
    // Simplified taxation: the purchase group is disabled and the run receives method 2.
    ChildOutcome run = Run("demo-simple", {}, Execute("click 1037\n"));
    EXPECT_EQ(run.status, 2);
    fs::remove_all(Home() / "settings");
    run = Run("demo-simple", {}, Execute() + "answer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(SettingsValues(), "0/1/12/0/2/0/" + Drive(m_work / "out.xml"));
}

TEST_F(ConsumptionTaxRun, MethodRadiosFollowTheSavedReturn) {
    // Without a saved return both method radios are grey, and a click on either is told why by
    // the line the dialog shows beside them.
    for (const char* radio : {"1029", "1031"}) {
        ChildOutcome run = Run("demo-general", {}, std::string("click ") + radio + "\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.transcript.back().find("control " + std::string(radio) + " is disabled: " +
                                             U8(u8"※保存された申告書がないため選択できません。") +
                                             " (the saved-return method cannot be chosen: "),
                  std::string::npos)
            << run.transcript.back();
    }
    ChildOutcome run;
    // A saved return of another year does not fit either.
    HomeWith(SavedReturnSql(4, 20230101, 20231231, 1, 1, 1));
    run = Run("demo-general", {}, "click 1029\n");
    EXPECT_EQ(run.status, 2);
    // One that fits: a stored line with method 1 opens on the saved months, and switching back to
    // the journal takes the line's months.
    ExecSql(Home(),
            "DELETE FROM saved_tax_returns;" + SavedReturnSql(4, 20240101, 20241231, 1, 1, 1));
    run = Run("demo-general", {}, "click 1029\nset 1014 2\nset 1016 5\n" + Execute());
    EXPECT_EQ(run.status, 0) << run.stderrText;
    // The saved return's calculation methods are the dialog's defaults.
    EXPECT_EQ(SettingsValues(), "0/2/5/1/1/0/" + Drive(m_work / "out.xml"));
    // A line of method 1 opens on the saved return (its months and choices), so a run executed as
    // it opens stores method 1 again.
    const std::string line = SettingsLines().at(0);
    std::ofstream(Home() / "settings" / "Quorvin24ToQa51.env")
        << line.substr(0, line.find(':') + 1) << "1/6/9/0/0/0/" << Drive(m_work / "out.xml")
        << "\n";
    run = Run("demo-general", {}, Execute() + "answer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(SettingsValues(), "1/4/9/1/1/0/" + Drive(m_work / "out.xml"));
    // It keeps only its method: back on the journal the months are the year's and the choices
    // the saved return's, not the line's.
    std::ofstream(Home() / "settings" / "Quorvin24ToQa51.env")
        << line.substr(0, line.find(':') + 1) << "1/6/9/0/0/0/" << Drive(m_work / "out.xml")
        << "\n";
    run = Run("demo-general", {}, "click 1029\n" + Execute() + "answer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(SettingsValues(), "0/1/12/1/1/0/" + Drive(m_work / "out.xml"));
}

// The file with every value and the declaration's line taken out: the two methods write the same
// tags in the same order.
std::string Shape(std::string text) {
    std::string shape;
    bool inValue = false;
    for (char c : text) {
        if (c == '<') inValue = false;
        if (!inValue) shape += c;
        if (c == '>') inValue = true;
    }
    return shape;
}

TEST_F(ConsumptionTaxRun, SavedReturnMethodWritesTheSavedReturn) {
    struct Case {
        const char* user;
        const char* expected;
        const char* aggregated;
        const char* settings;
    };
    const Case cases[] = {
        {"demo-corp2", "corp_saved.xml", "corp_aggregation.xml", "1/4/3/0/0/0/"},
        {"demo-simple", "simple_saved.xml", nullptr, "1/1/12/0/0/0/"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Home() / "settings");
        fs::remove(m_work / "out.xml");
        ChildOutcome run = Run(c.user, {}, "click 1031\n" + Execute());
        ASSERT_EQ(run.status, 0) << c.user << run.stderrText;
        EXPECT_EQ(run.transcript, std::vector<std::string>{kDone}) << c.user;
        const std::string written = ReadUtf8(m_work / "out.xml");
        EXPECT_EQ(written, Expected(c.expected)) << c.user;
        EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed") << c.user;
        EXPECT_EQ(SettingsValues(), c.settings + Drive(m_work / "out.xml")) << c.user;
        if (c.aggregated) {
            EXPECT_EQ(Shape(written), Shape(Expected(c.aggregated))) << c.user;
        }
    }
    // The run hands on the saved return's own sales method (byte 6) and BASIC reads its
    // transitional-rate answer (byte 8).
    HomeWith(
        "UPDATE saved_tax_returns SET content = CAST(substr(content, 1, 6) || X'01' || "
        "substr(content, 8, 1) || X'01' || substr(content, 10) AS BLOB) WHERE data_no = 6;");
    fs::remove(m_work / "out.xml");
    ChildOutcome run = Run("demo-corp2", {}, "click 1031\n" + Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string written = ReadUtf8(m_work / "out.xml");
    EXPECT_NE(written.find("<KAZEIURIAGEZEINUKI10_TSUMIAGE>12000000<"), std::string::npos);
    EXPECT_NE(written.find("<KEIKASHOCHIKAZEISHISAN>1<"), std::string::npos);
}

TEST_F(ConsumptionTaxRun, SavedReturnMethodForACaller) {
    const std::string out = cp932::ToUtf8(Drive(m_work / "fixed.xml"));
    ChildOutcome run = Run("demo-corp2", {"12345,1025,7," + out}, "click 1031\nkey F12\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, CallerWritten());
    const std::string written = ReadUtf8(m_work / "fixed.xml");
    EXPECT_NE(written.find("<FUNCTIONID>7</FUNCTIONID>"), std::string::npos);
    EXPECT_NE(written.find("<SHOHINSHIIRE1>4800000<"), std::string::npos);
    EXPECT_EQ(XmlCheck(m_work / "fixed.xml"), "parsed");
}

TEST_F(ConsumptionTaxRun, SavedReturnThatDoesNotFitOrIsDamaged) {
    // Another period: the saved-return radio stays disabled.
    HomeWith(
        "UPDATE saved_tax_returns SET content = CAST(X'00' || substr(content, 2, 8) || "
        "X'01010101' || substr(content, 14) AS BLOB) WHERE data_no = 6;");
    ChildOutcome run = Run("demo-corp2", {}, "click 1031\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.transcript.back().find("1031"), std::string::npos);
    // The script is told which value of the saved return does not fit.
    EXPECT_NE(run.stderrText.find(
                  "control 1031 is disabled: " +
                  U8(u8"※保存された申告書の課税期間が会計期間と異なるため選択できません。") +
                  " (the saved-return method cannot be chosen: "
                  "saved_tax_returns of the row data_no 6 holds the period 16843009 to 20250331 "
                  "(bytes 9 and 13), not the data set's 20240401 to 20250331)"),
              std::string::npos)
        << run.stderrText;
    // Longer than its record: refused before the dialog, no file.
    ExecSql(Home(), "UPDATE saved_tax_returns SET content = zeroblob(24577) WHERE data_no = 6;");
    run = Run("demo-corp2", {}, Execute());
    EXPECT_EQ(run.status, 2);
    // Refused before the dialog opens; the box carries the form's name as every box does.
    EXPECT_EQ(
        run.transcript,
        std::vector<std::string>{MsgBoxLine(
            U8(u8"消費税"), "exclamation", "ok",
            Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok")});
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

// The settings keep the saved-return method, and the return saved since fits the data set no more:
// the user is told which value does not fit, in a box and on standard error, before the dialog
// opens on the journal; only what the run then did is stored.
TEST_F(ConsumptionTaxRun, AKeptSavedReturnMethodThatNoLongerFitsIsToldNotSwitchedSilently) {
    HomeWith("");
    ChildOutcome run = Run("demo-corp2", {}, "click 1031\n" + Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    ASSERT_EQ(SettingsValues(), "1/4/3/0/0/0/" + Drive(m_work / "out.xml"));
    // The period's last day, 20250331, saved as 20250330.
    ExecSql(Home(),
            "UPDATE saved_tax_returns SET content = CAST(substr(content, 1, 13) || X'dafe3401' "
            "|| substr(content, 18) AS BLOB) WHERE data_no = 6;");
    run = Run("demo-corp2", {}, Execute() + "answer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    const std::string why =
        "saved_tax_returns of the row data_no 6 holds the period 20240401 to 20250330 (bytes 9 "
        "and 13), not the data set's 20240401 to 20250331";
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript[0],
              Box("exclamation", "ok",
                  (u8"前回選択された「連動元製品の[消費税申告書作成]で入力した値を使用する」は使用"
                   u8"できません。\n保存された申告書の課税期間が会計期間と異なるため選択できませ"
                   u8"ん。\n（" +
                   std::u8string(why.begin(), why.end()) +
                   u8"）\n\n集計期間を指定して仕訳を集計します。集計条件を確認してください。")
                      .c_str(),
                  "ok"));
    EXPECT_NE(run.stderrText.find("Quorvin24ToQa51: the saved-return method kept in the settings "
                                  "cannot be used: " +
                                  why + "; the journal entries of the months are summed instead"),
              std::string::npos)
        << run.stderrText;
    EXPECT_EQ(SettingsValues(), "0/4/3/0/0/0/" + Drive(m_work / "out.xml"));
}

// A selected data set the books do not hold has no saved return to read: the connection says
// so in its box, and the run goes on to the dialog, which refuses the zeroed record as
// tax-exempt.
TEST_F(ConsumptionTaxRun, ASelectedDataSetThatIsGoneReachesTheDialog) {
    HomeWith("UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp2'");
    ChildOutcome run = Run("demo-corp2", {}, Execute());
    EXPECT_EQ(run.status, 1) << run.stderrText;
    EXPECT_EQ(run.transcript, (std::vector<std::string>{
                                  MissingSelectionBoxLine(U8(u8"消費税"), 99, "demo-corp2"),
                                  Box("exclamation", "ok",
                                      u8"消費税申告区分が免税のデータは、連携の対象として使用で"
                                      u8"きません。\n\nアプリケーションを終了します。",
                                      "ok")}));
}

// Books that cannot answer whether a return is saved (busy, locked or failing) end the run
// before the dialog, as a damaged return does; they are never taken for "nothing saved".
TEST_F(ConsumptionTaxRun, ASavedReturnThatCannotBeReadEndsWithTwo) {
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"ALTER TABLE saved_tax_returns RENAME COLUMN content TO moved",
         "the saved return cannot be read"},
        {"UPDATE saved_tax_returns SET content = zeroblob(24577) WHERE data_no = 6",
         "the saved return is damaged"},
    };
    for (const auto& c : cases) {
        HomeWith(c.sql);
        ChildOutcome run = Run("demo-corp2", {}, Execute());
        link_test::ExpectRunStopped(run, 2, {kFailed}, c.reason);
        EXPECT_EQ(ReasonLines(run), 1) << run.stderrText;
        EXPECT_FALSE(fs::exists(m_work / "out.xml")) << c.sql;
        EXPECT_TRUE(SettingsLines().empty()) << c.sql;
    }
}

// Rewrites data set 6's saved return of the books at `home`, zero-filled to its full size first.
void PatchSavedReturn(const fs::path& home, const std::function<void(std::vector<BYTE>&)>& patch) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home / "books.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT content FROM saved_tax_returns WHERE data_no = 6", -1, &read,
                       nullptr);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    const auto* blob = static_cast<const BYTE*>(sqlite3_column_blob(read, 0));
    std::vector<BYTE> bytes(blob, blob + sqlite3_column_bytes(read, 0));
    sqlite3_finalize(read);
    bytes.resize(kSaveTaxInfoSize, 0);
    patch(bytes);
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "UPDATE saved_tax_returns SET content = ? WHERE data_no = 6", -1, &write,
                       nullptr);
    sqlite3_bind_blob(write, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
    sqlite3_finalize(write);
    sqlite3_close(db);
}

TEST_F(ConsumptionTaxRun, SavedReturnSumOutOfRangeFailsEvenWhenSuppressed) {
    // The purchase method 2 suppresses the _KANBEN leaves whose four amounts add up beyond the
    // fixed-point range; the sum fails the DATA block all the same.
    HomeWith("");
    PatchSavedReturn(Home(), [](std::vector<BYTE>& bytes) {
        bytes[7] = 2;
        const std::int64_t amount = 400000000000000000LL;
        for (int offset : {17933, 17941, 18653, 18661}) std::memcpy(&bytes[offset], &amount, 8);
    });
    const std::string earlier = "earlier\n";
    std::ofstream(m_work / "out.xml") << earlier;
    const std::string data = Box("exclamation", "yesno",
                                 u8"連動情報の出力に失敗しました。\n\n出力を続けますか？", "yes");
    ChildOutcome run =
        Run("demo-corp2", {}, "click 1031\n" + Execute() + "answer yes\nanswer yes\n");
    EXPECT_EQ(run.status, 2) << run.stderrText;
    ASSERT_EQ(run.transcript.size(), 3u) << run.transcript[0];
    EXPECT_EQ(run.transcript[1], data);
    EXPECT_EQ(run.transcript[2], kFailed);
    EXPECT_NE(run.stderrText.find("the DATA block of the exchange file"), std::string::npos)
        << run.stderrText;
    EXPECT_NE(
        run.stderrText.find("out.xml cannot be written: a figure overflows the fixed-point amount"),
        std::string::npos)
        << run.stderrText;
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
    EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(ConsumptionTaxRun, SavedReturnFailedWriteAnsweredNoOrYes) {
    const std::string earlier = "earlier\n";
    std::ofstream(m_work / "out.xml") << earlier;
    ChildOptions small;
    small.fileSizeLimit = 8000;
    const std::string data =
        Box("exclamation", "yesno", u8"連動情報の出力に失敗しました。\n\n出力を続けますか？", "no");
    ChildOutcome run =
        Run("demo-corp2", {}, "click 1031\n" + Execute() + "answer yes\nanswer no\n", small);
    link_test::ExpectRunStopped(run, 2, {kOverwrite, data},
                                "out.xml cannot be written: File too large");
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
    EXPECT_TRUE(SettingsLines().empty());

    run = Run("demo-corp2", {}, "click 1031\n" + Execute() + "answer yes\nanswer yes\n", small);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript.back(), kFailed);
    EXPECT_EQ(ReadFile(m_work / "out.xml"), earlier);
    EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(ConsumptionTaxRun, MonthAndPathChecks) {
    struct Case {
        std::string script;
        std::string box;
    };
    const std::string out = Path("out.xml");
    const Case cases[] = {
        {"set 1014 13\n", kMonthError},
        {"set 1014 4\nset 1016 3\n", kMonthError},
        {"set 1016 \n", kMonthError},
        {"set 1008 \n",
         Box("exclamation", "ok",
             u8"データ出力先が指定されていません。\n\n出力先を指定してください。", "ok")},
        {"",  // the default path ends in the wildcard
         Box("exclamation", "ok",
             u8"データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。",
             "ok")},
        {"set 1008 " + Path("") + "\n",
         Box("exclamation", "ok", u8"ファイル名が指定されていません。", "ok")},
    };
    for (const Case& c : cases) {
        ChildOutcome run = Run("demo-general", {}, c.script + "key F12\nkey ESC\n");
        EXPECT_EQ(run.status, 1) << c.script;
        ASSERT_EQ(run.transcript.size(), 2u) << c.script;
        EXPECT_EQ(run.transcript[0], c.box) << c.script;
    }
    // A missing folder is offered for creation; an existing file asks before it is replaced.
    const std::string nested = Path("new/out.xml");
    ChildOutcome run = Run("demo-general", {}, "set 1008 " + nested + "\nkey F12\nanswer yes\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(m_work / "new" / "out.xml"));
    run = Run("demo-general", {}, "set 1008 " + nested + "\nkey F12\nanswer no\nkey ESC\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript[0],
              Box("question", "yesno",
                  u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？", "no"));
    // Enter in the month edits walks on to the path; Enter with a modifier executes.
    run = Run("demo-general", {},
              "set 1008 " + out + "\nkey ENTER 1014\nkey ENTER\nkey ENTER 1034 shift\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
}

}  // namespace
