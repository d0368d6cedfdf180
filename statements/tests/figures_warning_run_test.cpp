// What the statements' figures cannot show of the books, run through each statement program on
// small books: a balance left on the clearing account or a memo account at the year's end, and
// amounts with a part of a yen, are told in a warning naming the account and its balance, or the
// lines, before the file is written as it stands; books without either are told nothing. Each
// figure of the file is its own exact amount truncated to the yen, a total as much as an item.
#include "app_support.h"
#include "link_test/XmlTree.h"

namespace {

using namespace statements_test;

constexpr const char* kUser = "figures";
constexpr int kCash = 1110000, kClearing = 9900000, kMemo = 9980000, kSales = 4010000,
              kSupplies = 4310000, kPostage = 4320000;

// One yen is 10000 of the books' amounts.
struct Posting {
    int debit, credit;
    std::int64_t amount;
};

// A figure of the file: the Amount of the first element of that name, or its Item of that label.
struct Shown {
    const char* element;
    const char8_t* item;  // null: the element's own Amount
    const char* yen;
};

struct Case {
    const char* name;
    std::vector<Posting> postings;
    // Pieces of the warning box shown before the completion box, in order; none for no box.
    std::vector<std::vector<const char8_t*>> told;
    // Whether only a file with the general ledger, whose lines show the amounts, is told.
    bool byLedger = false;
    std::vector<Shown> figures = {};
};

const Case kCases[] = {
    {"clearing",
     {{kCash, kSales, 1000000}, {kClearing, kSales, 700000000}},
     {{u8"990", u8"諸口", u8"70,000円"}}},
    {"memo", {{kCash, kSales, 1000000}, {kMemo, kSales, 30000}}, {{u8"998", u8"備忘", u8"3円"}}},
    // Cleared within the year: nothing left to tell.
    {"cleared", {{kClearing, kSales, 50000}, {kCash, kClearing, 50000}}, {}},
    // Three expenses of half a yen: the operating income is 98.5 yen, a yen below its steps.
    {"halves",
     {{kCash, kSales, 1000000},
      {kSupplies, kCash, 5000},
      {kSupplies, kCash, 5000},
      {kSupplies, kCash, 5000}},
     {{u8"端数のある仕訳：3件", u8"取引番号 2", u8"取引番号 3", u8"取引番号 4"}},
     false,
     {{"SellingGeneralAndAdministrativeExpenses", nullptr, "1"},
      {"SellingGeneralAndAdministrativeExpenses", u8"消耗品費", "1"},
      {"GrossProfit", nullptr, "100"},
      {"OperatingIncome", nullptr, "98"},
      {"Assets", nullptr, "98"}}},
    // Two expenses with parts: the SGA total of 31.2 yen holds a yen its items (10 and 20) do
    // not, and every total below it is truncated from its own exact amount.
    {"parts",
     {{kCash, kSales, 1000000}, {kSupplies, kCash, 105000}, {kPostage, kCash, 207000}},
     {{u8"端数のある仕訳：2件", u8"取引番号 2", u8"取引番号 3"}},
     false,
     {{"SellingGeneralAndAdministrativeExpenses", nullptr, "31"},
      {"SellingGeneralAndAdministrativeExpenses", u8"消耗品費", "10"},
      {"SellingGeneralAndAdministrativeExpenses", u8"通信費", "20"},
      {"NetSales", nullptr, "100"},
      {"OperatingIncome", nullptr, "68"},
      {"NetIncome", nullptr, "68"},
      {"Assets", nullptr, "68"},
      {"CurrentAssets", u8"現金", "68"}}},
    // Two halves make whole balances: only the ledger's lines show a part of a yen.
    {"whole",
     {{kCash, kSales, 1000000}, {kSupplies, kCash, 5000}, {kSupplies, kCash, 5000}},
     {{u8"端数のある仕訳：2件"}},
     true},
};

std::string MakeBooks(const fs::path& home, const Case& c) {
    const std::vector<tools::ChartRow> chart = {
        {100, 0, nullptr, 1, books::cls::kAssets},
        {110, 0, nullptr, 1, books::cls::kCurrentAssets},
        {111, 0, u8"現金", 1, 0x80888010},
        {300, 0, nullptr, 2, books::cls::kNetAssets},
        {390, 0, nullptr, 2, books::cls::kLiabilitiesAndNetAssets},
        {400, 0, nullptr, 2, books::cls::kNetSales},
        {401, 0, u8"売上", 2, 0x40888100},
        {420, 0, nullptr, 2, books::cls::kGrossProfit},
        {430, 0, nullptr, 1, books::cls::kSellingAdmin},
        {431, 0, u8"消耗品費", 1, books::cls::kSellingAdmin},
        {432, 0, u8"通信費", 1, books::cls::kSellingAdmin},
        {490, 0, nullptr, 2, books::cls::kOperatingIncome},
        {590, 0, nullptr, 2, books::cls::kOrdinaryIncome},
        {690, 0, nullptr, 2, books::cls::kIncomeBeforeTaxes},
        {790, 0, nullptr, 2, books::cls::kNetIncome},
        {792, 0, nullptr, 2, books::cls::kUnappropriatedProfit},
        {990, 0, u8"諸口", 1, books::cls::kSpecialAccount},
        {998, 0, u8"備忘", 1, books::cls::kExcluded},
    };
    return WriteYearBooks(home, kUser, chart, [&](tools::BookWriter& w, int dataNo) {
        int txn = 0;
        for (const Posting& p : c.postings) {
            ++txn;
            w.Journal(dataNo, txn, 1, 20240110 + txn, 1, {.code = p.debit, .amount = p.amount},
                      {.code = p.credit, .amount = p.amount}, tools::U(u8"取引"));
        }
    });
}

class FiguresWarningRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "statements_figures_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        ASSERT_EQ(MakeBooks(m_dir / "home", GetParam()), "");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_P(FiguresWarningRun, EveryProgramTellsWhatItsFiguresCannotShow) {
    const Case& c = GetParam();
    const char* const kWholeYear = "set 1016 1\nset 1000 12\nclick 1019\n";
    const struct {
        const char* program;
        std::string settings;
        bool ledger;
    } programs[] = {
        {"Quorvin24ToQf54", std::string(kWholeYear) + "check 1021 1\n", true},
        {"Quorvin24ToQe53", std::string(kWholeYear) + "check 1021 0\n", false},
        {"Quorvin24ToQp58", kWholeYear, false},
    };
    const std::string done =
        Box("information", "ok",
            Cp(u8"決算書情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok");
    for (const auto& [program, settings, ledger] : programs) {
        SCOPED_TRACE(program);
        const std::size_t told = c.byLedger && !ledger ? 0 : c.told.size();
        const fs::path work = m_dir / program;
        fs::create_directories(work);
        const fs::path output = work / "out.xml";
        ChildOutcome run =
            RunProgram(BinDir() / program, m_dir / "home", kUser, work, {},
                       settings + "set 1015 " + cp932::ToUtf8(Drive(output)) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        ASSERT_EQ(run.transcript.size(), told + 1);
        for (std::size_t i = 0; i < told; ++i) {
            EXPECT_NE(run.transcript[i].find("icon=exclamation"), std::string::npos);
            for (const char8_t* piece : c.told[i]) {
                EXPECT_NE(run.transcript[i].find(U8(piece)), std::string::npos)
                    << U8(piece) << " in " << run.transcript[i];
            }
        }
        EXPECT_EQ(run.transcript.back(), done);
        EXPECT_EQ(XmlCheck(output), "parsed");
        if (c.figures.empty()) continue;
        const auto root = ParseXml(ReadUtf8(output));
        ASSERT_NE(root, nullptr);
        for (const Shown& f : c.figures) {
            const std::string label = f.item ? U8(f.item) : "";
            SCOPED_TRACE(std::string(f.element) + " " + label);
            const XmlNode* element = root->Find(f.element);
            ASSERT_NE(element, nullptr);
            const std::string* shown = f.item ? nullptr : element->Attribute("Amount");
            for (const XmlNode* item : element->Children("Item")) {
                const std::string* l = item->Attribute("Label");
                if (f.item && l && *l == label) shown = &item->text;
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(*shown, f.yen);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Books, FiguresWarningRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
