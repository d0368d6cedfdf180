/*
 * Builds the demo home with the MakeDemoHome tool found through LINK_BIN_DIR, points QUORVIN_HOME
 * at it, and checks each demo user's books through the link layer. Each check sets LINK_USER,
 * calls Initiate, walks the year with WalkYear and calls Terminate; TearDown terminates once more,
 * so a connection left open by a failed assertion is also ended. WalkYear sums every record of the
 * account summary into a Closing. The tests then compare those sums: the balance sheet balances,
 * net income is not zero, cash and deposits end non-negative, and the corporation has each
 * statement line once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "books/SetAccess.h"

namespace fs = std::filesystem;

namespace {

// Closing balances of a whole-year walk, in each record's own sense, by code and kind.
struct Closing {
    // Filled with emplace, which leaves an existing key alone, so a later record of the same class
    // never replaces the first.
    std::map<std::uint32_t, std::int64_t> byClass;  // first record of each class
    // Counts only records whose totalLine is 1; the corporation test expects exactly one per
    // statement line.
    std::map<std::uint32_t, int> linesByClass;
    std::map<std::int32_t, std::int64_t> byCode;  // every account and sub-account
    // Every record MoveNext returned, whatever its class or code.
    std::size_t records = 0;
};

// A failed expectation plus an empty Closing when no ClSetData set is available, so callers then
// fail on missing classes rather than crash here.
Closing WalkYear() {
    Closing out;
    auto* sets = books::GetSet<ClSetData>();
    EXPECT_NE(sets, nullptr);
    if (sets == nullptr) return out;
    StFINDINFO window[4] = {};
    // Three conditions on item 17, against the values 1, 12 and 18 with the comparisons and
    // connectors paired by index; the fourth entry stays zeroed.
    const std::int16_t values[] = {1, 12, 18}, comparisons[] = {4, 6, 1}, connectors[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        window[i].item = 17;
        window[i].comparison = comparisons[i];
        window[i].valueType = 2;
        window[i].value16 = values[i];
        window[i].connector = connectors[i];
    }
    ClRuleKamoku rule;
    // Both the data set selection and MoveReady must succeed before MoveNext can be called.
    EXPECT_EQ(rule.SetCurDataID(sets->GetSelectedInfo()), 0);
    EXPECT_EQ(rule.MoveReady(1, 0, 0, window, nullptr, 0), 0);
    StKAMOKUSUMINFO r;
    // The record is cleared before each MoveNext so no field carries over from the previous
    // record; the walk ends at the first nonzero return.
    while (std::memset(&r, 0, sizeof r), rule.MoveNext(&r) == 0) {
        ++out.records;
        std::int64_t d[15], c[15], sum = 0;
        std::memcpy(d, r.debitExcl, sizeof d);
        std::memcpy(c, r.creditExcl, sizeof c);
        // Only the first 14 of the 15 copied columns are summed, in the record's own sense: with
        // side 1, debits of 500 and credits of 200 give 300, and with any other side they give
        // -300.
        for (int i = 0; i < 14; ++i) sum += r.side == 1 ? d[i] - c[i] : c[i] - d[i];
        out.byClass.emplace(r.classCode, sum);
        out.byCode.emplace(r.code, sum);
        if (r.totalLine == 1) ++out.linesByClass[r.classCode];
    }
    return out;
}

}  // namespace

class DemoHome : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps separate test processes from sharing a home, and remove_all clears
        // one left by an earlier run.
        m_home = fs::temp_directory_path() / ("demo-home-test-" + std::to_string(::getpid()));
        fs::remove_all(m_home);
        const char* bin = std::getenv("LINK_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::string command = std::string(bin) + "/MakeDemoHome " + m_home.string() + " >/dev/null";
        // Twice: building again over an existing home recreates its books.
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Overwrites any QUORVIN_HOME already set, so Initiate reads the home just built.
        setenv("QUORVIN_HOME", m_home.c_str(), 1);
    }
    void TearDown() override {
        ClBkrConnect::Inst()->Terminate();
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
        fs::remove_all(m_home);
    }
    fs::path m_home;
};

// Each of the three users must have more than 20 records, total assets equal to liabilities and
// net assets, and a nonzero net income; at() fails the test by throwing if a class has no record.
TEST_F(DemoHome, EveryDemoUserHasBooksThatBalance) {
    EXPECT_TRUE(fs::is_directory(m_home / "output"));
    EXPECT_TRUE(fs::is_directory(m_home / "settings"));
    for (const char* user : {"demo-corp", "demo-blue", "demo-white"}) {
        setenv("LINK_USER", user, 1);
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0) << user;
        Closing year = WalkYear();
        EXPECT_GT(year.records, 20u) << user;
        EXPECT_EQ(year.byClass.at(books::cls::kAssets),
                  year.byClass.at(books::cls::kLiabilitiesAndNetAssets))
            << user;
        EXPECT_NE(year.byClass.at(books::cls::kNetIncome), 0) << user;
        ClBkrConnect::Inst()->Terminate();
    }
}

// An accountant queries a cash or deposit account that ends the year below zero.
TEST_F(DemoHome, NoCashOrDepositEndsTheYearBelowZero) {
    // The consumption-tax demo data sets keep no cash or deposit accounts.
    for (const char* user : {"demo-corp", "demo-blue", "demo-white", "demo-corp-2017"}) {
        setenv("LINK_USER", user, 1);
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0) << user;
        Closing year = WalkYear();
        int seen = 0;
        for (const auto& [code, balance] : year.byCode) {
            // Dividing by 10000 drops the sub-account part of the code, so 1110002 and 1110000
            // both count as account 111.
            const std::int32_t account = code / 10000;
            if (account != 111 && account != 112) continue;
            ++seen;
            EXPECT_GE(balance, 0) << user << " " << code;
        }
        // Requires at least one cash or deposit account, so the balance check above cannot pass
        // with nothing checked.
        EXPECT_GT(seen, 0) << user;
        ClBkrConnect::Inst()->Terminate();
    }
}

TEST_F(DemoHome, CorporationHasEveryStatementLine) {
    setenv("LINK_USER", "demo-corp", 1);
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    const StDATAINFO* data = books::GetSet<ClSetData>()->GetSelectedInfo();
    EXPECT_EQ(data->periodStart, 20240401);
    EXPECT_EQ(data->interimClosing, 1);
    EXPECT_NE(data->manufacturingCost, 0);
    Closing year = WalkYear();
    const std::uint32_t lines[] = {books::cls::kAssets,
                                   books::cls::kCurrentAssets,
                                   books::cls::kNoncurrentAssets,
                                   books::cls::kTangibleAssets,
                                   books::cls::kIntangibleAssets,
                                   books::cls::kInvestments,
                                   books::cls::kDeferredAssets,
                                   books::cls::kLiabilities,
                                   books::cls::kCurrentLiabilities,
                                   books::cls::kNoncurrentLiabilities,
                                   books::cls::kNetAssets,
                                   books::cls::kLiabilitiesAndNetAssets,
                                   books::cls::kNetSales,
                                   books::cls::kCostOfSales,
                                   books::cls::kGrossProfit,
                                   books::cls::kSellingAdmin,
                                   books::cls::kOperatingIncome,
                                   books::cls::kNonOperatingIncome,
                                   books::cls::kNonOperatingExpenses,
                                   books::cls::kOrdinaryIncome,
                                   books::cls::kExtraordinaryIncome,
                                   books::cls::kExtraordinaryLoss,
                                   books::cls::kIncomeBeforeTaxes,
                                   books::cls::kNetIncome,
                                   books::cls::kProfitBroughtForward,
                                   books::cls::kUnappropriatedProfit,
                                   books::cls::kPurchases,
                                   books::cls::kCostFinishedGoods,
                                   books::cls::kMaterialCost,
                                   books::cls::kLaborCost,
                                   books::cls::kSubcontractCost,
                                   books::cls::kOverheadExpenses,
                                   books::cls::kProductionCostUtilized,
                                   books::cls::kWorkInProcessBeginning,
                                   books::cls::kManufacturingSubtotal,
                                   books::cls::kWorkInProcessClosing};
    // Operator[] reads a missing class as 0, so an absent line fails the expectation instead of
    // throwing.
    for (std::uint32_t code : lines) {
        EXPECT_EQ(year.linesByClass[code], 1) << std::hex << code;
    }
    // Cost of sales takes in the cost of finished goods from the manufacturing statement.
    EXPECT_EQ(year.byClass.at(books::cls::kCostFinishedGoods),
              year.byClass.at(books::cls::kManufacturingSubtotal) -
                  year.byClass.at(books::cls::kWorkInProcessClosing));
    // Gross profit must equal net sales less cost of sales; sales of 1000 and cost of sales of 600
    // must give 400.
    EXPECT_EQ(year.byClass.at(books::cls::kGrossProfit),
              year.byClass.at(books::cls::kNetSales) - year.byClass.at(books::cls::kCostOfSales));
}
