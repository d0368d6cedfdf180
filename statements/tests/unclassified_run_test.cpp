// Ordinary accounts on classes no statement group takes, run through each statement program on
// the smallest books that show them: every one is named in the unclassified-account warning
// before the file is written, and none is written as an item.
#include "app_support.h"

namespace {

using namespace statements_test;

constexpr const char* kUser = "total-lines";

struct Account {
    int account;
    const char8_t* name;
    std::uint32_t classCode;
};

// The income statement's three total lines below the income-tax group, and operating income.
constexpr Account kUnplaced[] = {
    {700, u8"税引前利益振替", books::cls::kIncomeBeforeTaxes},
    {710, u8"前期繰越利益振替", books::cls::kProfitBroughtForward},
    {720, u8"未処分利益振替", books::cls::kUnappropriatedProfit},
    {730, u8"営業利益振替", books::cls::kOperatingIncome},
};

constexpr Account kUngrouped[] = {
    {120, u8"仮置資産", 0x80808010},
    {740, u8"仮置収益", 0x40808100},
};

// A January to December year: cash and the accounts above, one 1-yen line each in month 1. Each
// account has the line of its class just before it, as the product's chart always holds it.
std::string MakeBooks(const fs::path& home) {
    // The lines above them all, each before the accounts under it.
    std::vector<tools::ChartRow> chart = {
        {100, 0, nullptr, 1, books::cls::kAssets},
        {110, 0, nullptr, 1, books::cls::kCurrentAssets},
        {111, 0, u8"現金", 1, 0x80888010},
        {300, 0, nullptr, 2, books::cls::kNetAssets},
        {390, 0, nullptr, 2, books::cls::kLiabilitiesAndNetAssets},
        {590, 0, nullptr, 2, books::cls::kOrdinaryIncome},
        {690, 0, nullptr, 2, books::cls::kNetIncome},
    };
    for (const Account& a : kUnplaced) {
        chart.push_back({a.account - 1, 0, nullptr, 1, a.classCode});
        chart.push_back({a.account, 0, a.name, 1, a.classCode});
    }
    // Accounts under a total line of their statement and under none of its groups below it: an
    // asset of no part of the assets, an income of no part of the ordinary income.
    for (const Account& a : kUngrouped) chart.push_back({a.account, 0, a.name, 1, a.classCode});
    return WriteYearBooks(home, kUser, chart, [](tools::BookWriter& w, int dataNo) {
        w.Journal(dataNo, 100, 1, 20240120, 1,
                  {.code = kUngrouped[0].account * 10000, .amount = tools::Yen(7)},
                  {.code = kUngrouped[1].account * 10000, .amount = tools::Yen(7)},
                  tools::U(u8"振替"));
        int txn = 0;
        for (const Account& a : kUnplaced) {
            ++txn;
            w.Journal(dataNo, txn, 1, 20240115, 1,
                      {.code = a.account * 10000, .amount = tools::Yen(1)},
                      {.code = 1110000, .amount = tools::Yen(1)}, tools::U(u8"振替"));
        }
    });
}

class UnclassifiedRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "statements_unclassified_XXXXXX").string();
        s_dir = mkdtemp(pattern.data());
        s_error = MakeBooks(s_dir / "home");
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override { ASSERT_EQ(s_error, ""); }

    static inline fs::path s_dir;
    static inline std::string s_error;
};

TEST_F(UnclassifiedRun, EveryProgramNamesEachAccountInTheWarning) {
    const char* const kWholeYear = "set 1016 1\nset 1000 12\nclick 1019\n";
    struct Case {
        const char* program;
        std::string settings;
    } cases[] = {
        {"Quorvin24ToQf54", std::string(kWholeYear) + "check 1021 0\n"},
        {"Quorvin24ToQe53", std::string(kWholeYear) + "check 1021 1\n"},
        {"Quorvin24ToQp58", kWholeYear},
    };
    std::vector<std::string> expected;
    // The balance sheet's first, then the income statement's in the chart's order.
    const Account& asset = kUngrouped[0];
    const Account& income = kUngrouped[1];
    expected.push_back(UnclassifiedWarning(asset.account, asset.name));
    for (const Account& a : kUnplaced) expected.push_back(UnclassifiedWarning(a.account, a.name));
    expected.push_back(UnclassifiedWarning(income.account, income.name));
    expected.push_back(
        Box("information", "ok",
            Cp(u8"決算書情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const fs::path work = s_dir / c.program;
        fs::create_directories(work);
        const fs::path output = work / "out.xml";
        ChildOutcome run =
            RunProgram(BinDir() / c.program, s_dir / "home", kUser, work, {},
                       c.settings + "set 1015 " + cp932::ToUtf8(Drive(output)) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.transcript, expected);
        ASSERT_EQ(XmlCheck(output), "parsed");
        const std::string xml = ReadUtf8(output);
        EXPECT_NE(xml.find("<Item Label=\"" + U8(u8"現金") + "\">-4</Item>"), std::string::npos);
        // The asset still counts in the total assets: cash -4 and the asset's 7.
        EXPECT_NE(xml.find("<Assets Label=\"" + U8(u8"資産の部") + "\" Amount=\"3\">"),
                  std::string::npos);
        for (const Account& a : kUngrouped) {
            EXPECT_EQ(xml.find("<Item Label=\"" + U8(a.name) + "\""), std::string::npos)
                << U8(a.name);
        }
        for (const Account& a : kUnplaced) {
            EXPECT_EQ(xml.find("<Item Label=\"" + U8(a.name) + "\""), std::string::npos)
                << U8(a.name);
        }
    }
}

}  // namespace
