// The whole program on small books of a company that closes an interim period: its interim-
// closing entries count in every window that holds the sixth month or the closing itself, and
// a value of another type in the books fails the run without a file.
#include <sqlite3.h>

#include <map>
#include <regex>
#include <string>

#include "books/Vocabulary.h"
#include "books/home.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

constexpr long long Y(long long yen) {
    return yen * 10000;
}

// The yen of every leaf element of an exchange file that holds a number.
std::map<std::string, long long> Leaves(const fs::path& file) {
    std::map<std::string, long long> leaves;
    const std::string text = ReadFile(file);
    static const std::regex leaf("<([A-Z0-9_]+)>(-?[0-9]+)</\\1>");
    for (std::sregex_iterator it(text.begin(), text.end(), leaf), end; it != end; ++it) {
        leaves[(*it)[1]] = std::stoll((*it)[2]);
    }
    return leaves;
}

class InterimClosingRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ctax_interim_XXXXXX").string();
        m_work = mkdtemp(pattern.data());
        m_home = m_work / "home";
        fs::create_directories(m_home / "settings");
        fs::create_directories(m_home / "output");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_home / "books.db").c_str(), &db), SQLITE_OK);
        std::string error;
        ASSERT_TRUE(books::CreateSchema(db, &error)) << error;
        sqlite3_close(db);
        // A corporation under general taxation, April to March, closing an interim period, its
        // books kept tax-exclusive with the provisional tax accounts that collect the tax.
        const std::string lines =
            "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, "
            "debit_code, debit_amount, debit_tax, debit_tax_class, debit_tax_rate, credit_code, "
            "credit_amount, credit_tax, credit_tax_class, credit_tax_rate) VALUES "
            "(1, 1, 1, 20240920, 6, 1110000, " +
            std::to_string(Y(1100)) + ", 0, 0, 0, 4010000, " + std::to_string(Y(1100)) + ", " +
            std::to_string(Y(100)) +
            ", 10, 10),"
            "(1, 2, 1, 20240930, 15, 1110000, " +
            std::to_string(Y(2200)) + ", 0, 0, 0, 4010000, " + std::to_string(Y(2200)) + ", " +
            std::to_string(Y(200)) +
            ", 10, 10),"
            "(1, 3, 1, 20240930, 15, 4320000, " +
            std::to_string(Y(500)) + ", 0, 0, 0, 1110000, " + std::to_string(Y(500)) +
            ", 0, 0, 0);";
        ExecSql(m_home,
                "INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, "
                "interim_closing, form, taxation_type, main_business_type, deduction_method, "
                "tax_inclusive, tax_paid_code, tax_received_code) VALUES (1, "
                "x'0102030405060708090A0B0C0D0E0F10', 'interim', 20240401, 20250331, 1, 0, 1, 1, "
                "1, 0, 1190000, 2140000);"
                "INSERT INTO users VALUES ('tester', '', 1, 1);"
                "INSERT INTO accounts(data_no, code, formal_name, kind, side, class_code) VALUES "
                "(1, 1110000, 'cash', 0, 1, " +
                    std::to_string(0x80888010u) +
                    "),"
                    "(1, 1190000, 'tax paid', 0, 1, " +
                    std::to_string(books::cls::kTaxPaid) +
                    "),"
                    "(1, 2140000, 'tax received', 0, 2, " +
                    std::to_string(books::cls::kTaxReceived) +
                    "),"
                    "(1, 4010000, 'sales', 0, 2, " +
                    std::to_string(0x40888100u) +
                    "),"
                    // The selling and administrative class total, and a salaries account in it.
                    "(1, 4300000, 'selling', 2, 1, " +
                    std::to_string(0x40882000u) +
                    "),"
                    "(1, 4320000, 'salaries', 0, 1, " +
                    std::to_string(0x40882040u) + ");" + lines);
        // The lines above them that a corporation's chart holds.
        const struct {
            int code;
            std::uint32_t classCode;
        } kLines[] = {{1000000, books::cls::kAssets},
                      {1100000, books::cls::kCurrentAssets},
                      {2000000, books::cls::kLiabilities},
                      {2100000, books::cls::kCurrentLiabilities},
                      {3000000, books::cls::kNetAssets},
                      {3900000, books::cls::kLiabilitiesAndNetAssets},
                      {4000000, books::cls::kNetSales},
                      {4200000, books::cls::kGrossProfit},
                      {4900000, books::cls::kOperatingIncome},
                      {5900000, books::cls::kOrdinaryIncome},
                      {6900000, books::cls::kIncomeBeforeTaxes},
                      {7900000, books::cls::kNetIncome},
                      {7920000, books::cls::kUnappropriatedProfit}};
        for (const auto& line : kLines) {
            const books::TotalLineDef* def = books::FindTotalLine(line.classCode);
            ASSERT_NE(def, nullptr);
            ExecSql(m_home,
                    "INSERT INTO accounts(data_no, code, formal_name, kind, side, "
                    "class_code) VALUES (1, " +
                        std::to_string(line.code) + ", '" + cp932::ToUtf8(def->formalName) +
                        "', 2, " + std::to_string(def->side) + ", " +
                        std::to_string(line.classCode) + ");");
        }
    }
    void TearDown() override { fs::remove_all(m_work); }

    // Runs the program over the calendar months from..to, sales and purchases 積み上げ.
    ChildOutcome Run(int from, int to) {
        fs::remove(m_work / "out.xml");
        const std::string script = "set 1014 " + std::to_string(from) + "\nset 1016 " +
                                   std::to_string(to) + "\nclick 1034\nset 1008 " +
                                   cp932::ToUtf8(Drive(m_work / "out.xml")) + "\nkey F12\n";
        ChildOptions options;
        options.cwd = m_work;
        options.timeoutSeconds = 120;
        return RunProgram(BinDir() / "Quorvin24ToQa51", m_home, "tester", m_work, {}, script,
                          options);
    }

    fs::path m_work, m_home;
};

TEST_F(InterimClosingRun, InterimEntriesCountInTheYearAndInTheHalfYearThatCloses) {
    struct Case {
        const char* window;
        int from, to;
        long long sales, tax, salaries;  // yen the window holds
    };
    // The whole year takes the sixth month and the first half its closing, so both hold the
    // interim sale and salary; the second half holds neither.
    const Case cases[] = {
        {"whole year", 4, 3, 1000 + 2000, 100 + 200, 500},
        {"first half", 4, 9, 1000 + 2000, 100 + 200, 500},
        {"second half", 10, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ChildOutcome run = Run(c.from, c.to);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        std::map<std::string, long long> leaves = Leaves(m_work / "out.xml");
        // An element left empty holds no number: count it as 0.
        auto leaf = [&](const char* name) {
            auto it = leaves.find(name);
            return it == leaves.end() ? 0 : it->second;
        };
        EXPECT_EQ(leaf("KAZEIURIAGEZEINUKI10_TSUMIAGE"), c.sales);
        EXPECT_EQ(leaf("KAZEIURIAGEZEIGAKU10_TSUMIAGE"), c.tax);
        EXPECT_EQ(leaf("KAZEIURIAGEZEIKOMI10_TSUMIAGE"), c.sales + c.tax);
        // No line names a business type: the remainders are the whole.
        EXPECT_EQ(leaf("KAZEIURIAGEZEROZEINUKI10_TSUMIAGE"), c.sales);
        EXPECT_EQ(leaf("KAZEIURIAGEZEROZEIGAKU10_TSUMIAGE"), c.tax);
        EXPECT_EQ(leaf("KAZEIURIAGEZEROZEIKOMI10_TSUMIAGE"), c.sales + c.tax);
        // The refund statement's book and journal columns agree.
        EXPECT_EQ(leaf("HANBAIIPPAN1"), c.salaries);
        EXPECT_EQ(leaf("HANBAIIPPAN2"), c.salaries);
    }
}

// A value of another type in the last line the journal read meets fails the run with result 2
// and leaves no file.
TEST_F(InterimClosingRun, AWrongTypedValueInTheLastLineFailsTheRun) {
    ExecSql(m_home,
            "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, "
            "debit_code, debit_amount, credit_code, credit_amount, credit_tax_class, "
            "credit_tax_rate) VALUES (1, 4, 1, 20250331, 12, 1110000, 10000, 4010000, '1,000', "
            "10, 10);");
    ChildOutcome run = Run(4, 3);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

}  // namespace
