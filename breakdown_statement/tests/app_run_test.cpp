// The program run as a caller and a user run it, on books made for the test: whole exchange files
// compared with the files under expected/ (LINK_E2E_WRITE_EXPECTED=1 rewrites them from the
// program; read every changed line before keeping them) and parsed by a real XML parser, the
// caller protocol, the settings line, and real failures: damaged books, a write under a small
// file-size limit and a balance beyond the amount limit.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

#include "books/BookWriter.h"
#include "books/Vocabulary.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

namespace {

using namespace link_test;
using tools::ChartRow;
using tools::JournalSide;
using tools::U;
using tools::Yen;

const fs::path kExpectedDir = fs::path(__FILE__).parent_path() / "expected";

constexpr int D = 1, C = 2;

std::string Box(const char* icon, const char* buttons, const std::string& cp932Text,
                const char* answer) {
    return MsgBoxLine(U8(u8"科目内訳書"), icon, buttons, cp932Text, answer);
}

// The books of bd-corp hold parts of a yen on two lines of the year, which the file shows
// truncated.
const std::string kPartsOfYen =
    Box("exclamation", "ok",
        Cp(u8"1円未満の端数がある金額があります。\r\n"
           u8"出力する金額は1円未満の端数を金額ごとに処理するため、"
           u8"内訳の合計と合計額が一致しないことがあります。\r\n\r\n"
           u8"端数のある仕訳：2件\r\n"
           u8"　20240620　取引番号 3　行 1\r\n"
           u8"　20240701　取引番号 4　行 1\r\n\r\n"
           u8"金額を1円単位に直してから、もう一度処理を行ってください。\r\n"),
        "ok");
const std::string kDone =
    Box("information", "ok",
        Cp(u8"科目内訳書情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kFailed =
    Box("exclamation", "ok",
        Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kCancelNotice =
    Box("information", "ok", Cp(u8"｢科目内訳書｣の集計を中止します。"), "ok");
const std::string kPastResults = Box(
    "exclamation", "ok",
    Cp(u8"過去実績データは、連携の対象として使用できません。\n\nアプリケーションを終了します。"),
    "ok");

std::vector<std::string> CallerEnd(int result) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=7 lparam=" + std::to_string(result),
            "caller enable hwnd=12345"};
}

// Data set 1: a corporation, April to March with interim closing, tax-exclusive bookkeeping with
// provisional tax accounts; every kind of account the statement keeps or leaves out. Data set 2:
// a six-month year with interim closing, tax-inclusive bookkeeping. Data set 3: a blue-form
// individual. Data set 4: past results.
std::string MakeBooks(const fs::path& home) {
    tools::BookWriter w;
    std::string error;
    if (!w.Create(home.string(), &error)) return error;
    w.DataSet({.dataNo = 1,
               .companyName = U(u8"株式会社テスト商事ホールディングス東日本"),
               .periodStart = 20240401,
               .periodEnd = 20250331,
               .interimClosing = 1,
               .form = 1,
               .companiesAct = 1,
               .taxPaidCode = 1190000,
               .taxReceivedCode = 2140000});
    w.DataSet({.dataNo = 2,
               .companyName = U(u8"半期商店"),
               .periodStart = 20240401,
               .periodEnd = 20240930,
               .interimClosing = 1,
               .form = 1,
               .companiesAct = 1,
               .taxInclusive = 1});
    w.DataSet({.dataNo = 3,
               .companyName = U(u8"山田 太郎"),
               .periodStart = 20240101,
               .periodEnd = 20241231,
               .form = 3,
               .businessKind = 1});
    w.DataSet({.dataNo = 4,
               .companyName = U(u8"過去実績"),
               .periodStart = 20230401,
               .periodEnd = 20240331,
               .form = 1,
               .companiesAct = 1});
    w.Exec("UPDATE data_sets SET intro_month = 99 WHERE data_no = 4");
    w.User("bd-corp", "", 1, 1);
    w.User("bd-half", "", 2, 2);
    w.User("bd-indiv", "", 3, 3);
    w.User("bd-past", "", 4, 4);

    // The lines a corporation's chart holds above the accounts of both charts below, merged in
    // by code.
    const std::vector<ChartRow> lines = {
        {100, 0, nullptr, D, books::cls::kAssets},
        {110, 0, nullptr, D, books::cls::kCurrentAssets},
        {300, 0, nullptr, C, books::cls::kNetAssets},
        {390, 0, nullptr, C, books::cls::kLiabilitiesAndNetAssets},
        {400, 0, nullptr, C, books::cls::kNetSales},
        {420, 0, nullptr, C, books::cls::kGrossProfit},
        {430, 0, nullptr, D, books::cls::kSellingAdmin},
        {490, 0, nullptr, C, books::cls::kOperatingIncome},
        {590, 0, nullptr, C, books::cls::kOrdinaryIncome},
        {690, 0, nullptr, C, books::cls::kIncomeBeforeTaxes},
        {790, 0, nullptr, C, books::cls::kNetIncome},
        {792, 0, nullptr, C, books::cls::kUnappropriatedProfit},
    };
    auto withLines = [&](std::vector<ChartRow> rows) {
        rows.insert(rows.end(), lines.begin(), lines.end());
        std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) {
            return a.account * 10000 + a.sub < b.account * 10000 + b.sub;
        });
        return rows;
    };
    const std::vector<ChartRow> chart = withLines({
        {111, 0, u8"現金", D, 0x80888010},
        {112, 0, u8"普通預金", D, 0x80888020},
        {112, 1, u8"さくら銀行", D, 0},
        {112, 2, u8"みなと信用金庫", D, 0},
        {113, 0, u8"売掛金", D, 0x80884010},
        {113, 1, u8"北星商事", D, 0},
        {114, 0, u8"預け金", D, 0x80888030},
        {114, 1, u8"旧口座Ａ", D, 0},
        {114, 2, u8"旧口座Ｂ", D, 0},
        {115, 0, u8"長い名前の勘定科目", D, 0x80888040},
        {116, 0, u8"R&D<試作>品", D, 0x80888050},
        {117, 0, u8"仮勘定", D, 0x80884010},
        {119, 0, u8"仮払消費税", D, books::cls::kTaxPaid},
        {200, 0, nullptr, C, books::cls::kLiabilities},
        {210, 0, nullptr, C, books::cls::kCurrentLiabilities},
        {211, 0, u8"未払金", C, 0x80480020},
        {214, 0, u8"仮受消費税", C, books::cls::kTaxReceived},
        {220, 0, nullptr, C, books::cls::kNoncurrentLiabilities},
        {221, 0, u8"長期借入金", C, 0x80440010},
        {401, 0, u8"売上高", C, 0x40888100},
        {431, 0, u8"旅費交通費", D, 0x40882010},
        {998, 0, u8"集計対象外", D, 0x08000000},
        {999, 0, u8"諸口", D, 0x10000000},
    });
    w.Chart(1, chart);
    w.Hide(1, 1130000);
    w.Hide(1, 1140001);
    w.Hide(1, 1140002);
    // 15 single-byte characters, then a double-byte one across the 16-byte cut.
    w.ShortName(1, 1150000, U(u8"ABCDEFGHIJKLMNOあいう"));
    w.Opening(1, 1110000, 10005000, 0);
    w.Opening(1, 1120001, Yen(500000), 0);
    w.Opening(1, 1120002, Yen(200000), 0);
    // A suspense account balances the openings against the loan; both amounts are beyond what
    // the file can hold.
    w.Opening(1, 1170000, Yen(1000000000000) - 10005000 - Yen(500000) - Yen(200000), 0);
    w.Opening(1, 2210000, 0, Yen(1000000000000));
    // A taxed side at 10 %: sales (tax class 10) or purchases (21).
    auto side = [](int code, std::int64_t amount, std::int64_t tax = 0, int taxClass = 0) {
        JournalSide s;
        s.code = code;
        s.amount = amount;
        s.tax = tax;
        s.rate = tax != 0 ? 10 : 0;
        s.taxClass = taxClass;
        return s;
    };
    const std::vector<std::tuple<int, int, JournalSide, JournalSide>> journal = {
        {20240410, 1, side(1120001, Yen(110000)), side(4010000, Yen(110000), Yen(10000), 10)},
        {20240515, 2, side(4310000, Yen(3300), Yen(300), 21), side(1110000, Yen(3300))},
        {20240620, 3, side(2110000, 500002500), side(1120002, 500002500)},
        {20240701, 4, side(1160000, 123456789), side(1110000, 123456789)},
        {20240930, 15, side(4310000, Yen(1000)), side(1110000, Yen(1000))},
        {20241005, 7, side(9980000, Yen(5000)), side(1110000, Yen(5000))},
        {20241006, 7, side(9990000, Yen(7000)), side(1120001, Yen(7000))},
        {20241201, 9, side(1170000, Yen(20000)), side(4010000, Yen(20000))},
        {20250331, 18, side(4310000, Yen(2000)), side(1110000, Yen(2000))},
    };
    int txn = 0;
    for (const auto& [date, pos, debit, credit] : journal) {
        w.Journal(1, ++txn, 1, date, pos, debit, credit, "");
    }

    const std::vector<ChartRow> small = {
        {111, 0, u8"現金", D, 0x80888010},
        {401, 0, u8"売上高", C, 0x40888100},
        {431, 0, u8"旅費交通費", D, 0x40882010},
    };
    // The corporations' small chart, with the lines above its accounts.
    const std::vector<ChartRow> smallCorporate = withLines(small);
    w.Chart(2, smallCorporate);
    w.Journal(2, 1, 1, 20240410, 1, side(1110000, Yen(11000)),
              side(4010000, Yen(11000), Yen(1000), 10), "");
    w.Journal(2, 2, 1, 20240930, 15, side(4310000, Yen(500)), side(1110000, Yen(500)), "");
    w.Journal(2, 3, 1, 20240930, 18, side(4310000, Yen(700)), side(1110000, Yen(700)), "");
    // The individual's small chart, with the owner's capital the cash is brought in against.
    w.Chart(3, std::vector<ChartRow>{
                   small[0], {301, 0, u8"元入金", C, 0x80280100}, small[1], small[2]});
    w.Opening(3, 1110000, Yen(100), 0);
    w.Opening(3, 3010000, 0, Yen(100));
    w.Chart(4, smallCorporate);
    // Data set 5: enough accounts for a file well beyond the transcript of its run.
    w.DataSet({.dataNo = 5,
               .companyName = U(u8"多数科目"),
               .periodStart = 20240401,
               .periodEnd = 20250331,
               .form = 1,
               .companiesAct = 1});
    w.User("bd-many", "", 5, 5);
    for (int account = 1; account <= 400; ++account) {
        w.Account(5, {account * 10000, account, U(u8"勘定科目"), "", 0, D, 0x80888010});
        w.Opening(5, account * 10000, Yen(account), 0);
    }
    // The capital the accounts are brought in against (1 + 2 + ... + 400), and the lines after
    // the accounts: the numbers before them are taken.
    w.Account(5, {4030000, 403, U(u8"資本金"), "", 0, C, 0x80288000});
    w.Opening(5, 4030000, 0, Yen(400 * 401 / 2));
    w.Line(5, 4010000, 401, books::cls::kAssets);
    w.Line(5, 4020000, 402, books::cls::kCurrentAssets);
    w.Line(5, 4040000, 404, books::cls::kNetAssets);
    w.Line(5, 4050000, 405, books::cls::kLiabilitiesAndNetAssets);
    if (!w.Commit(&error)) return error;
    return "";
}

class ProgramRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "breakdown_run_XXXXXX").string();
        s_dir = mkdtemp(pattern.data());
        s_error = MakeBooks(s_dir / "home");
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override {
        ASSERT_EQ(s_error, "");
        m_work = s_dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_work);
        fs::remove_all(Home() / "settings");
        fs::create_directories(Home() / "settings");
    }
    void TearDown() override { fs::remove_all(m_work); }

    static fs::path Home() { return s_dir / "home"; }

    ChildOutcome Run(const std::string& user, const std::vector<std::string>& args,
                     const std::string& script, const ChildOptions& options = {}) {
        return RunProgram(BinDir() / "Quorvin24ToQm56_U", Home(), user, m_work, args, script,
                          options);
    }

    std::string Path(const std::string& name) const { return cp932::ToUtf8(Drive(m_work / name)); }

    static std::vector<std::string> SettingsLines() {
        return ReadLines(Home() / "settings" / "Quorvin24ToQm56_U.env");
    }

    // Compares the written file (as UTF-8) with the expected one, or rewrites that when asked.
    void ExpectFile(const std::string& name, const std::string& expectedName) {
        fs::path file = m_work / name;
        EXPECT_EQ(XmlCheck(file), "parsed");
        std::string text = ReadUtf8(file);
        if (std::getenv("LINK_E2E_WRITE_EXPECTED")) {
            std::ofstream(kExpectedDir / expectedName, std::ios::binary) << text;
        }
        EXPECT_EQ(text, ReadFile(kExpectedDir / expectedName)) << expectedName;
    }

    static inline fs::path s_dir;
    static inline std::string s_error;
    fs::path m_work;
};

TEST_F(ProgramRun, WholeFilesForEveryWindowAndBothTaxKinds) {
    struct Case {
        const char* user;
        std::string script;
        const char* expected;
        const char* line;  // the settings line's values before the path
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"bd-corp", "set 1000 9\n", "interim_month.xml", ":0/9/", {kPartsOfYen, kDone}},
        {"bd-corp", "", "year_end.xml", ":0/3/", {kPartsOfYen, kDone}},
        {"bd-corp", "check 1004 1\n", "year_end_tax_included.xml", ":1/3/", {kPartsOfYen, kDone}},
        // Tax-inclusive books check the box by default; the year ends at its interim month.
        {"bd-half", "", "six_month_year.xml", ":1/9/", {kDone}},
    };
    for (const Case& c : cases) {
        fs::remove_all(Home() / "settings" / "Quorvin24ToQm56_U.env");
        ChildOutcome run =
            Run(c.user, {}, c.script + "set 1015 " + Path(c.expected) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << c.expected << run.stderrText;
        EXPECT_EQ(run.transcript, c.told) << c.expected;
        ExpectFile(c.expected, c.expected);
        std::vector<std::string> lines = SettingsLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].ends_with(c.line + Drive(m_work / c.expected))) << lines[0];
        EXPECT_EQ(lines[0].rfind(std::string(c.user) + "/", 0), 0u) << lines[0];
    }
}

TEST_F(ProgramRun, CallerProtocolAndTheStoredPath) {
    // A stand-alone run stores its path; a caller's run writes to the caller's path, posts the
    // function id and leaves the stored path as it was.
    ChildOutcome first = Run("bd-corp", {}, "set 1015 " + Path("mine.xml") + "\nkey F12\n");
    ASSERT_EQ(first.status, 0) << first.stderrText;
    std::vector<std::string> lines = SettingsLines();
    ChildOutcome run = Run("bd-corp", {"12345,1025,7," + Path("caller.xml")}, "key F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript,
              Join({"caller disable hwnd=12345",
                    U8(u8"caller setparent hwnd=12345 child=\"集計中\""), kPartsOfYen, kDone},
                   CallerEnd(0)));
    EXPECT_NE(ReadFile(m_work / "caller.xml").find("<FUNCTIONID>7</FUNCTIONID>"),
              std::string::npos);
    EXPECT_EQ(SettingsLines(), lines);

    // Without the third comma the run is stand-alone with the default function id 1.
    ChildOutcome two =
        Run("bd-corp", {"12345,1025,7"}, "set 1015 " + Path("two.xml") + "\nkey F12\n");
    EXPECT_EQ(two.status, 0) << two.stderrText;
    EXPECT_EQ(two.transcript, (std::vector<std::string>{kPartsOfYen, kDone}));
    EXPECT_NE(ReadFile(m_work / "two.xml").find("<FUNCTIONID>1</FUNCTIONID>"), std::string::npos);

    // Cancel posts 1 and stores nothing new.
    ChildOutcome cancel = Run("bd-corp", {"12345,1025,7,"}, "key ESC\n");
    EXPECT_EQ(cancel.status, 1);
    EXPECT_EQ(cancel.transcript, Join({"caller disable hwnd=12345", kCancelNotice}, CallerEnd(1)));

    // Past-results data ends with 1 before the dialog shows.
    ChildOutcome past = Run("bd-past", {"12345,1025,7,"}, "");
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.transcript, Join({"caller disable hwnd=12345", kPastResults}, CallerEnd(1)));

    // An individual's data runs like a corporation's.
    ChildOutcome individual = Run("bd-indiv", {}, "set 1015 " + Path("ind.xml") + "\nkey F12\n");
    EXPECT_EQ(individual.status, 0) << individual.stderrText;
    EXPECT_EQ(XmlCheck(m_work / "ind.xml"), "parsed");
    EXPECT_NE(ReadUtf8(m_work / "ind.xml")
                  .find(U8(u8"<KANJYOKAMOKU_NAME>現金</KANJYOKAMOKU_NAME>\r\n\t\t\t"
                           u8"<KANJYOKAMOKU_ZANDAKA>100</KANJYOKAMOKU_ZANDAKA>")),
              std::string::npos);
}

// A data list that cannot be read is a failure, never a missing data set.
TEST_F(ProgramRun, UnreadableDataListEndsWithTwo) {
    const fs::path home = m_work / "home";
    fs::copy(Home(), home, fs::copy_options::recursive);
    ExecSql(home, "ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved");
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome run = Run("bd-corp", {"12345,1025,7,"}, "", options);
    link_test::ExpectRunStopped(run, 2, Join({"caller disable hwnd=12345", kFailed}, CallerEnd(2)),
                                "the data sets cannot be read");
}

// A dialog that cannot be created is an error, not a cancel.
TEST_F(ProgramRun, DialogThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run("bd-corp", {"12345,1025,7,"}, "", missing);
    link_test::ExpectRunStopped(run, 2, Join({"caller disable hwnd=12345"}, CallerEnd(2)),
                                "the conditions dialog cannot be created");
    EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(ProgramRun, FailuresEndWithTwoAndKeepWhatWasThere) {
    auto copyHome = [&](const char* name, const char* sql) {
        fs::path copy = m_work / name;
        fs::copy(Home(), copy, fs::copy_options::recursive);
        ExecSql(copy, sql);
        return copy;
    };
    struct Case {
        const char* what;
        fs::path home;
        rlim_t limit;
        const char* reason;  // what the run states on stderr
    };
    const Case cases[] = {
        {"damaged books", copyHome("damaged", "DROP TABLE journal_lines"), RLIM_INFINITY,
         "the account totals cannot be read"},
        {"a write under a small file-size limit", Home(), 32 * 1024, "File too large"},
        // The limit holds also for accounts the statement leaves out: one kept out of the
        // totals against the sundries.
        {"a balance beyond the amount limit",
         copyHome("overflow",
                  "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, "
                  "debit_code, debit_amount, credit_code, credit_amount) VALUES (1, 10, 1, "
                  "20241007, 7, 9980000, 1000000000000000000, 9990000, 1000000000000000000)"),
         RLIM_INFINITY, "the balance of account 9980000 reaches the amount limit"},
    };
    for (const Case& c : cases) {
        const char* user = c.limit == RLIM_INFINITY ? "bd-corp" : "bd-many";
        fs::path target = m_work / "keep.xml";
        std::ofstream(target) << "previous";
        ChildOptions options;
        options.env = {"QUORVIN_HOME=" + c.home.string()};
        options.fileSizeLimit = c.limit;
        ChildOutcome run = Run(user, {"12345,1025,7," + Path("keep.xml")}, "key F12\n", options);
        EXPECT_EQ(run.status, 2) << c.what << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << c.what << run.stderrText;
        EXPECT_EQ(run.transcript,
                  Join({"caller disable hwnd=12345",
                        U8(u8"caller setparent hwnd=12345 child=\"集計中\""), kFailed},
                       CallerEnd(2)))
            << c.what;
        EXPECT_EQ(ReadFile(target), "previous") << c.what;
        EXPECT_TRUE(ReadLines(c.home / "settings" / "Quorvin24ToQm56_U.env").empty()) << c.what;
        // No temporary file is left beside the target.
        for (const auto& entry : fs::directory_iterator(m_work)) {
            const std::string leaf = entry.path().filename().string();
            EXPECT_TRUE(leaf == "keep.xml" || entry.is_directory() || leaf.ends_with(".txt"))
                << c.what << ": " << leaf;
        }
    }
}

}  // namespace
