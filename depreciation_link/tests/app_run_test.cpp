// The program run as a caller runs it, on demo books made for the test: the caller protocol in
// the transcript, the result codes as exit status, the exchange file compared and parsed by a real
// XML parser, the settings line stored only after a written file, the folder rules, and runs that
// fail on the register, on the write or before the dialog.
#include <sqlite3.h>

#include "app_support_dep.h"
#include "link_test/RunEnd.h"

namespace {

using namespace depreciation_test;

class DepreciationRun : public DemoHomeRun {
protected:
    ChildOutcome Run(const std::vector<std::string>& args, const std::string& script,
                     const ChildOptions& options = {}) {
        return RunProgram(s_home->home(), m_work, args, script, options);
    }

    std::vector<std::string> SettingsLines(const fs::path& home) const {
        return ReadLines(home / "settings" / "Quorvin24ToQb52_G.env");
    }
};

const std::string kDone =
    DepBox("information", "ok", Cp(u8"減価償却の集計結果を正常に出力しました。"), "ok");
const std::string kFailed =
    DepBox("exclamation", "ok",
           Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。"), "ok");
const std::string kCancelNotice =
    DepBox("information", "ok", Cp(u8"｢所得税(減価償却)｣の集計を中止します。"), "ok");
const std::string kStarted = "caller disable hwnd=12345";
const std::string kProgressShown = U8(u8"caller setparent hwnd=12345 child=\"集計中\"");

// The caller's window is enabled once, before the post.
std::vector<std::string> CallerEnd(int result) {
    return {"caller foreground hwnd=12345", "caller enable hwnd=12345",
            "caller post hwnd=12345 msg=1025 wparam=7 lparam=" + std::to_string(result)};
}

// One straight-line asset in place of the demo register (the breakdowns of its lump sum go with
// it), and every business category offered.
const std::string kOneAsset =
    U8(u8R"SQL(
UPDATE data_sets SET business_kind = 6 WHERE data_no = 2;
DELETE FROM fixed_assets WHERE data_no = 2;
DELETE FROM asset_breakdowns WHERE data_no = 2;
INSERT INTO fixed_assets(data_no, asset_no, name, quantity, memo, kind_code, method, useful_life,
    rate, acquisition_cost, compression_amount, opening_book_value, base_amount,
    closing_book_value, acquisition_date, service_date, retirement_kind, retirement_date,
    business_ratio, months, income_category, year_depreciation, year_expense)
  VALUES (2, 1, 'ノートパソコン', '2台', '営業用 & 事務用', 1, 6, 4, 250, 3000000000,
    0, 1500000000, 3000000000, 750000000, 20220401, 20220401, 0, 0, 8000, 12, 2,
    750000000, 600000000);
)SQL");

// The file of that register from its BASIC block to the end, UTF-8.
std::string OneAssetFile() {
    const std::pair<const char*, const char8_t*> fields[] = {
        {"SISANMEI", u8"ノートパソコン"},
        {"SUURYO", u8"2.00"},
        {"SUURYOTANI", u8"台"},
        {"SYUTOKUNENGETU_GENGO", u8"令和"},
        {"SYUTOKUNENGETU_NEN", u8"04"},
        {"SYUTOKUNENGETU_TUKI", u8"04"},
        {"SYUTOKUKINGAKU", u8"300000"},
        {"SYOUKYAKUHOSYOUGAKU", u8""},
        {"KISYUTYOUBOKAKAKU", u8"150000"},
        {"SYOUKYAKUKISOKINGAKU", u8"300000"},
        {"SYOUKYAKUHOUHOU", u8"2"},
        {"SYOUKYAKUMEI", u8""},
        {"KEIKASOTI", u8""},
        {"TAIYOUNENSU", u8"4"},
        {"SYOUKYAKURITU", u8"0.250"},
        {"KAITEISYOUKYAKURITU", u8""},
        {"KAITEISYUTOKUKAGAKU", u8""},
        {"SYOUKYAKUKIKAN", u8"12"},
        {"CHOUSEIMAESYOUKYAKUGAKU", u8""},
        {"FUTUUSYOUKYAKUHI", u8"75000"},
        {"WARIMASISYOUKYAKUHI", u8"0"},
        {"JIGYOUSENYUWARIAI", u8"80.0"},
        {"HITUYOUKEIHISANNYUUGAKU", u8"60000"},
        {"MISYOUKYAKUZANDAKA", u8"75000"},
        {"TEKIYOU_JYOUDAN", u8"営業用 &amp; 事務用"},
        {"TEKIYOU_GEDAN", u8""},
    };
    std::string text =
        U8(u8"\t<BASIC>\r\n"
           u8"\t\t<KOMONSAKINAME>山田　太郎（青色申告）</KOMONSAKINAME>\r\n"
           u8"\t\t<JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM>\r\n"
           u8"\t\t<JIGYOUNENDOTO>20241231</JIGYOUNENDOTO>\r\n"
           u8"\t\t<HASUU_SYOUKYAKU>3</HASUU_SYOUKYAKU>\r\n"
           u8"\t\t<HASUU_ZANZON>1</HASUU_ZANZON>\r\n"
           u8"\t</BASIC>\r\n"
           u8"\t<DATA>\r\n"
           u8"\t\t<SISAN Count=\"1\">\r\n");
    for (const auto& [element, value] : fields) {
        text += std::string("\t\t\t<") + element + ">" + U8(value) + "</" + element + ">\r\n";
    }
    return text + "\t\t</SISAN>\r\n\t</DATA>\r\n</REPORT>\r\n";
}

TEST_F(DepreciationRun, CallerRunWritesTheFileAndPostsZero) {
    fs::path home = HomeWith(kOneAsset);
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome run =
        Run({"12345,1025,7,"}, "set 1014 " + Path("out.xml") + "\nclick 1011\nkey F12\n", options);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({kStarted, kProgressShown, kDone}, CallerEnd(0)));
    EXPECT_TRUE(MovesForwardToTheEnd(run.captions));

    std::string text = cp932::ToUtf8(ReadFile(m_work / "out.xml"));
    EXPECT_NE(text.find("\t\t<GYOUMUPREFIX>QB52</GYOUMUPREFIX>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<FUNCTIONID>7</FUNCTIONID>\r\n"), std::string::npos);
    std::size_t basic = text.find("\t<BASIC>");
    ASSERT_NE(basic, std::string::npos);
    EXPECT_EQ(text.substr(basic), OneAssetFile());
    EXPECT_EQ(XmlCheck(m_work / "out.xml"), "parsed");

    // Started by a caller: the line keeps the path read at start (none), not the one written.
    std::vector<std::string> lines = SettingsLines(home);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("demo-blue/2/{", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("}:0/0/2/")) << lines[0];
}

TEST_F(DepreciationRun, StandAloneRunStoresItsChoiceAndOffersItNextTime) {
    fs::path home = HomeWith(kOneAsset);
    ChildOptions options;
    options.env = {"QUORVIN_HOME=" + home.string()};
    ChildOutcome first =
        Run({}, "set 1014 " + Path("alone.xml") + "\nclick 1022\nkey F12\n", options);
    EXPECT_EQ(first.status, 0) << first.stderrText;
    EXPECT_EQ(first.transcript, std::vector<std::string>{kDone});
    EXPECT_NE(ReadFile(m_work / "alone.xml").find("<FUNCTIONID>2</FUNCTIONID>"), std::string::npos);
    std::vector<std::string> lines = SettingsLines(home);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(":0/0/6/" + Drive(m_work / "alone.xml"))) << lines[0];

    // The next run opens with them: executing at once asks about the existing file.
    ChildOutcome second = Run({}, "key F12\nanswer yes\n", options);
    EXPECT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(
        second.transcript,
        (std::vector<std::string>{
            DepBox("question", "yesno",
                   Cp(u8"同名のファイルが存在します。\n\n上書きしてもよろしいですか？"), "yes"),
            kDone}));
    EXPECT_EQ(SettingsLines(home), lines);
}

TEST_F(DepreciationRun, CancelPostsOneAndStoresNothing) {
    for (const char* script : {"key ESC\n", "close\n", "click 2\n"}) {
        ChildOutcome run = Run({"12345,1025,7,"}, script);
        EXPECT_EQ(run.status, 1) << script;
        EXPECT_EQ(run.transcript, Join({kStarted, kCancelNotice}, CallerEnd(1))) << script;
        EXPECT_TRUE(SettingsLines(s_home->home()).empty());
    }
}

// A data list that cannot be read ends the run as silently as a data set that is not found.
TEST_F(DepreciationRun, UnreadableDataListEndsWithTwoAndNoMessage) {
    ChildOptions options;
    options.env = {
        "QUORVIN_HOME=" +
        HomeWith("ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved")
            .string()};
    ChildOutcome run = Run({"12345,1025,7,"}, "", options);
    link_test::ExpectRunStopped(run, 2, Join({kStarted}, CallerEnd(2)),
                                "the data sets cannot be read");
}

TEST_F(DepreciationRun, DialogThatCannotBeCreatedEndsWithTwo) {
    ChildOptions missing;
    missing.env = {"LINK_MISSING_DIALOGS=130"};
    ChildOutcome run = Run({"12345,1025,7,"}, "", missing);
    link_test::ExpectRunStopped(run, 2, Join({kStarted}, CallerEnd(2)),
                                "the conditions dialog cannot be created");
}

TEST_F(DepreciationRun, FailedWritePostsTwoAndLeavesNoFile) {
    ChildOptions limited;
    limited.fileSizeLimit = 4096;  // the demo register's file is several times larger
    ChildOutcome run =
        Run({"12345,1025,7,"}, "set 1014 " + Path("big.xml") + "\nkey F12\n", limited);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript, Join({kStarted, kProgressShown, kFailed}, CallerEnd(2)));
    // Neither the file nor its temporary file is left, and no settings line was stored.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_work), fs::directory_iterator()), 3);
    EXPECT_FALSE(fs::exists(m_work / "big.xml"));
    EXPECT_TRUE(SettingsLines(s_home->home()).empty());
}

TEST_F(DepreciationRun, RegisterValuesThatCannotBeWrittenFailTheRun) {
    struct Case {
        std::string sql;
        std::string reason;  // on standard error, with the asset
        std::string asset;   // what the failure message adds (UTF-8)
    };
    const Case cases[] = {
        {U8(u8"UPDATE fixed_assets SET quantity = '1e20台' WHERE data_no = 2 AND asset_no = 1"),
         "SUURYO", U8(u8"資産コード：D001\n資産名：駅前店舗\n項目：SUURYO")},
        {"UPDATE fixed_assets SET acquisition_cost = 900000000000000000 WHERE data_no = 2 AND "
         "asset_no = 1",
         "SYUTOKUKINGAKU", U8(u8"資産コード：D001\n資産名：駅前店舗\n項目：SYUTOKUKINGAKU")},
        {"UPDATE fixed_assets SET useful_life = 200 WHERE data_no = 2 AND method IN (5, 8)",
         "guarantee-rate tables",
         U8(u8"資産コード：D002\n資産名：配送用トラック\n項目：SYOUKYAKUHOSYOUGAKU")},
        // A guarantee amount beyond the fixed-point range: the overflow, not a wrapped figure.
        {"UPDATE fixed_assets SET acquisition_cost = 92233720368547758 WHERE data_no = 2 AND "
         "method IN (5, 8)",
         U8(u8"a figure overflows: asset 2 \"配送用トラック\", SYOUKYAKUHOSYOUGAKU"),
         U8(u8"資産コード：D002\n資産名：配送用トラック\n項目：SYOUKYAKUHOSYOUGAKU")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ChildOptions options;
        options.env = {"QUORVIN_HOME=" + HomeWith(c.sql).string()};
        ChildOutcome run =
            Run({"12345,1025,7,"}, "set 1014 " + Path("x.xml") + "\nkey F12\n", options);
        EXPECT_EQ(run.status, 2);
        // The box keeps the system's text and names the asset after a blank line.
        const std::string failed =
            DepBox("exclamation", "ok",
                   Cp(u8"XMLファイルの出力に失敗しました。\n\nアプリケーションを終了します。\n\n") +
                       cp932::FromUtf8(c.asset),
                   "ok");
        EXPECT_EQ(run.transcript, Join({kStarted, kProgressShown, failed}, CallerEnd(2)));
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        EXPECT_FALSE(fs::exists(m_work / "x.xml"));
        EXPECT_TRUE(SettingsLines(m_work / "home").empty());
        fs::remove_all(m_work / "home");
    }
}

TEST_F(DepreciationRun, StopsBeforeTheDialog) {
    // No books: nothing disabled, nothing posted, exit 2 with the reason.
    ChildOptions noHome;
    noHome.env = {"QUORVIN_HOME=" + (m_work / "none").string()};
    ChildOutcome missing = Run({"12345,1025,7,"}, "", noHome);
    EXPECT_EQ(missing.status, 2);
    // Only the books library's own box, nothing of the program's.
    ASSERT_EQ(missing.transcript.size(), 1u);
    EXPECT_EQ(missing.transcript[0].rfind(
                  U8(u8"msgbox caption=\"所得税(減価償却)\" icon=exclamation "), 0),
              0u)
        << missing.transcript[0];
    EXPECT_NE(missing.stderrText.find("cannot start the link connection"), std::string::npos);

    // A selected data number that names no data set ends the run without a dialog, the
    // connection's box saying why.
    ChildOptions unknown;
    unknown.env = {
        "QUORVIN_HOME=" +
        HomeWith("UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-blue'").string()};
    ChildOutcome run = Run({"12345,1025,7,"}, "", unknown);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript,
              Join({MissingSelectionBoxLine(U8(u8"所得税(減価償却)"), 99, "demo-blue"), kStarted},
                   CallerEnd(2)));
}

TEST_F(DepreciationRun, FolderRulesMerrowDefAndSupportInfBesideTheProgram) {
    // The started-in folder holds a refusing MerrowDef.ini and product information of another
    // version, neither of them the program's.
    fs::path started = m_work / "started";
    fs::create_directories(started);
    std::ofstream(started / "MerrowDef.ini") << "[ProgramLevel]\r\nQB52_G=2\r\n";
    std::ofstream(started / "SUPPORT.INF")
        << Cp(u8"[製品情報]\r\n[=製品名=]Ledomar２４ VUD\r\n[=製品ﾊﾞｰｼﾞｮﾝ=]24.00.07\r\n");
    ChildOptions here;
    here.cwd = started;
    ChildOutcome run = Run({}, "set 1014 " + Path("here.xml") + "\nkey F12\n", here);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(ReadFile(m_work / "here.xml").find("<PROGRAMVER>24.00.01</PROGRAMVER>"),
              std::string::npos);

    // Beside the program it counts, whatever the folder the run was started in.
    ChildOptions copied;
    copied.exe =
        OwnProgramFolder(m_work / "bin", "Quorvin24ToQb52_G", "[ProgramLevel]\r\nQB52_G=2\r\n");
    ChildOutcome refused = Run({"12345,1025,7,"}, "", copied);
    EXPECT_EQ(refused.status, 2);
    ASSERT_EQ(refused.transcript.size(), 5u);
    EXPECT_NE(refused.transcript[1].find(U8(u8"連動コンポーネントの最新版")), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(refused.transcript.begin() + 2, refused.transcript.end()),
              CallerEnd(2));
}

}  // namespace
