// The statement collector on the demo books: the saved parts read for every kind, the lines of
// the chosen statement with their item-code rewrites, the monthly amounts and the other incomes
// by business kind, and the reads that fail.
#include <cstring>

#include "books/BkrAoSiro.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "frame/run/LinkRun.h"
#include "income_tax/ControlZVQB52.h"
#include "income_tax/ListofItems.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using namespace income_tax;

constexpr long long Yen(long long yen) {
    return yen * 10000;
}

class IncomeCollector : public ConnectedHome {
protected:
    static void SetUpTestSuite() { OpenHome("demo-blue"); }
    static void TearDownTestSuite() { CloseHome(); }
    void SetUp() override {
        ConnectedHome::SetUp();
        if (HasFatalFailure()) return;
        ClSetData* sets = nullptr;
        ASSERT_TRUE(frame::ReadSelectedDataSet(&m_data, sets));
    }
    void TearDown() override {
        FreeSavedBlocks(m_blocks);
        ConnectedHome::TearDown();
    }

    int Collect(short kind, int businessKind) {
        FreeSavedBlocks(m_blocks);
        m_items.clear();
        m_monthly = {};
        m_figures = {};
        m_data.businessKind = static_cast<BYTE>(businessKind);
        ClaListofItems collector;
        collector.SetItemList(&m_items);
        collector.SetMonthly(&m_monthly);
        collector.SetBlocks(&m_blocks);
        collector.SetIncomeFigures(&m_figures);
        m_fault.clear();
        try {
            collector.CollectAoSiroData(&m_data, kind);
        } catch (const frame::Fault& fault) {
            m_fault = fault.reason;
            return 0;
        }
        return 1;
    }
    long long RealEstateIncome() const {
        long long v = 0;
        std::memcpy(&v, m_blocks.general.records[0] + 534, sizeof v);
        return v;
    }
    bool AllSavedRead() const {
        for (BYTE* r : m_blocks.general.records) {
            if (!r) return false;
        }
        for (BYTE* r : m_blocks.realEstate.records) {
            if (!r) return false;
        }
        for (BYTE* r : m_blocks.agriculture.records) {
            if (!r) return false;
        }
        return true;
    }

    StDATAINFO m_data{};
    ItemList m_items;
    StAOSUMINFO_TSUKIBETSU m_monthly{};
    SavedBlocks m_blocks{};
    IncomeFigures m_figures{};
    std::string m_fault;
};

TEST_F(IncomeCollector, StatementsAndOtherIncomesByKind) {
    // Business income of business kind 6: every part, both other incomes.
    ASSERT_EQ(Collect(1, 6), 1) << m_fault;
    EXPECT_TRUE(AllSavedRead());
    ASSERT_GE(m_items.size(), 45u);
    EXPECT_EQ(m_items[0].line.itemCode, 101);  // line 1 rewritten
    EXPECT_EQ(m_items[42].line.lineNo, 43);
    EXPECT_EQ(m_items[42].line.amount, Yen(1220000));
    int parts[4] = {};
    for (const ItemRecord& item : m_items) ++parts[item.part];
    EXPECT_EQ(parts[0], 45);
    EXPECT_EQ(parts[1], 5);
    EXPECT_EQ(parts[2], 3);
    EXPECT_EQ(parts[3], 2);
    EXPECT_EQ(m_items[45 + 5 + 2].line.itemCode, 999);  // liabilities line 24
    EXPECT_EQ(m_monthly.amounts[0], Yen(550000));
    EXPECT_EQ(m_monthly.amounts[15], Yen(220000));
    EXPECT_EQ(RealEstateIncome(), Yen(200000));
    EXPECT_EQ(m_figures[4], Yen(400000));
    EXPECT_EQ(m_figures[1], 0);

    // Business kind 1: neither other income.
    ASSERT_EQ(Collect(1, 1), 1) << m_fault;
    EXPECT_EQ(RealEstateIncome(), 0);
    EXPECT_EQ(m_figures[4], 0);

    // Real estate: only its statement; line 1 keeps its code; nothing else filled.
    ASSERT_EQ(Collect(3, 6), 1) << m_fault;
    EXPECT_TRUE(AllSavedRead());
    EXPECT_EQ(m_items.size(), 22u + 1 + 2);
    EXPECT_EQ(m_items[0].line.itemCode, 101);
    EXPECT_EQ(m_monthly.amounts[0], 0);
    EXPECT_EQ(m_figures, IncomeFigures{});

    // Agriculture of business kind 4: the business income, no real-estate income.
    ASSERT_EQ(Collect(4, 4), 1) << m_fault;
    EXPECT_EQ(m_items[45].line.lineNo, 46);
    EXPECT_EQ(m_figures[1], Yen(1220000));
    EXPECT_EQ(RealEstateIncome(), 0);
}

TEST_F(IncomeCollector, OtherIncomesOfEachBusinessKind) {
    // Which other statements the blue-form deduction reads, by income kind and business kind.
    struct Case {
        short incomeKind;
        int businessKind;
        long long realEstate, general, agriculture;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0},           {1, 2, 0, 0, 0},
        {1, 3, Yen(200000), 0, 0}, {1, 4, 0, 0, Yen(400000)},
        {1, 5, 0, 0, 0},           {1, 6, Yen(200000), 0, Yen(400000)},
        {4, 3, 0, 0, 0},           {4, 4, 0, Yen(1220000), 0},
        {4, 5, Yen(200000), 0, 0}, {4, 6, Yen(200000), Yen(1220000), 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Collect(c.incomeKind, c.businessKind), 1) << m_fault;
        EXPECT_EQ(RealEstateIncome(), c.realEstate) << c.incomeKind << "/" << c.businessKind;
        EXPECT_EQ(m_figures[1], c.general) << c.incomeKind << "/" << c.businessKind;
        EXPECT_EQ(m_figures[4], c.agriculture) << c.incomeKind << "/" << c.businessKind;
    }
}

TEST_F(IncomeCollector, LoadersReadOnePartEachOnAFreshCollector) {
    ClaListofItems collector;
    EXPECT_EQ(collector.LoadSavedIppan(&m_data, nullptr), 0);
    EXPECT_EQ(collector.LoadMonthlySales(&m_data), 0);  // no monthly block given
    ASSERT_EQ(collector.LoadSavedFudousan(&m_data, &m_blocks.realEstate), 1);
    EXPECT_NE(m_blocks.realEstate.records[0], nullptr);
    EXPECT_EQ(m_blocks.general.records[0], nullptr);
    ASSERT_EQ(collector.LoadSavedNougyou(&m_data, &m_blocks.agriculture), 1);
    EXPECT_NE(m_blocks.agriculture.records[3], nullptr);
    ASSERT_EQ(collector.LoadSavedIppan(&m_data, &m_blocks.general), 1);
    EXPECT_NE(m_blocks.general.records[0], nullptr);
    collector.SetMonthly(&m_monthly);
    ASSERT_EQ(collector.LoadMonthlySales(&m_data), 1);
    EXPECT_EQ(m_monthly.amounts[0], Yen(550000));
    EXPECT_EQ(m_monthly.amounts[15], Yen(220000));
}

TEST_F(IncomeCollector, SelectedDataInfoIsTheSelectedSet) {
    ClControlZVQB52 app;
    EXPECT_EQ(app.GetSelectedDataInfo(nullptr), 0);
    StDATAINFO data;
    std::memset(&data, 0x5A, sizeof data);
    bool walkFailed = true;
    ASSERT_EQ(app.GetSelectedDataInfo(&data, &walkFailed), 1);
    EXPECT_FALSE(walkFailed);
    EXPECT_EQ(std::memcmp(&data, &m_data, sizeof data), 0);
}

// The return takes a profit-and-loss line by its number: books whose lines skip a number (the
// other income moved to the head of its statement) are refused, never searched for the line.
TEST_F(IncomeCollector, ProfitAndLossLinesWithAGapAreRefused) {
    const char* where = " WHERE data_no = 2 AND form = 3 AND statement = 1 AND part = 0";
    ExecSql(s_home->home(), std::string("UPDATE individual_statement_lines SET line_no = line_no"
                                        " + 100") +
                                where + " AND line_no <> 21;");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Collect(1, 3), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("books: individual_statement_lines of the row data_no 2, form 3, "
                        "statement 1, part 0, line_no 21 breaks a rule of the books"),
              std::string::npos)
        << said;
    ExecSql(s_home->home(), std::string("UPDATE individual_statement_lines SET line_no = line_no"
                                        " - 100") +
                                where + " AND line_no > 100;");
}

TEST_F(IncomeCollector, FailuresAreReported) {
    // A walk error in the assets: the lines read so far stay, the rest is not read.
    ExecSql(s_home->home(),
            "UPDATE individual_statement_lines SET amount = 1.5 WHERE data_no = 2 AND form = 3 AND"
            " statement = 0 AND part = 1 AND line_no = 3;");
    EXPECT_EQ(Collect(1, 6), 0);
    EXPECT_FALSE(m_fault.empty());
    EXPECT_EQ(m_items.size(), 45u + 2);
    EXPECT_EQ(m_monthly.amounts[0], 0);
    EXPECT_EQ(RealEstateIncome(), 0);
    ExecSql(s_home->home(),
            "UPDATE individual_statement_lines SET amount = 2500000000 WHERE data_no = 2 AND"
            " form = 3 AND statement = 0 AND part = 1 AND line_no = 3;");
    EXPECT_EQ(Collect(1, 6), 1) << m_fault;

    // White form: no agricultural statement to collect.
    m_data.form = 4;
    EXPECT_EQ(Collect(4, 6), 0);
    m_data.form = 0;
    EXPECT_EQ(Collect(1, 6), 0);
    m_data.form = 3;

    // A saved record larger than its layout.
    ExecSql(s_home->home(),
            "UPDATE individual_saved_returns SET bytes = zeroblob(1282) WHERE data_no = 2 AND"
            " part = 2 AND record = 3;");
    EXPECT_EQ(Collect(3, 6), 0);
    EXPECT_EQ(m_blocks.agriculture.records[3], nullptr);
    ExecSql(s_home->home(),
            "UPDATE individual_saved_returns SET bytes = zeroblob(61) WHERE data_no = 2 AND"
            " part = 2 AND record = 3;");
}

TEST_F(IncomeCollector, SavedRecordsEndTheirListsWhereTheBlobEnds) {
    ExecSql(s_home->home(),
            "UPDATE individual_saved_returns SET bytes = zeroblob(61) WHERE data_no = 2 AND"
            " part = 2 AND record = 3;");
    ASSERT_EQ(Collect(3, 6), 1) << m_fault;
    auto id = [](const BYTE* record, std::size_t off) {
        std::int32_t v = 0;
        std::memcpy(&v, record + off, sizeof v);
        return v;
    };
    // Inventory: one stored row of zeros (identifier 0), every later row ended.
    EXPECT_EQ(id(m_blocks.agriculture.records[3], 4), 0);
    EXPECT_EQ(id(m_blocks.agriculture.records[3], 61 + 4), -1);
    EXPECT_EQ(id(m_blocks.agriculture.records[3], 20 * 61 + 4), -1);
    // A record never stored: zeros, its list ended at once.
    ExecSql(s_home->home(),
            "DELETE FROM individual_saved_returns WHERE data_no = 2 AND part = 1 AND record = 1;");
    ASSERT_EQ(Collect(3, 6), 1) << m_fault;
    EXPECT_EQ(id(m_blocks.realEstate.records[1], 4), -1);
    EXPECT_EQ(id(m_blocks.realEstate.records[1], 9999 * 236 + 4), -1);
}

// A saved record that cannot be read, in every part and at every place the collector reads:
// each fails the collection of every statement with its reason, and the same books read again
// once the record is whole.
TEST_F(IncomeCollector, EveryRecordOfEveryPartFailsTheCollection) {
    const std::string where = " WHERE data_no = 2 AND part = ";
    // What a record cannot be read as: longer than its layout, or not bytes at all.
    struct Damage {
        const char* what;
        std::string value;  // SQL for the stored value, given the layout's size
    };
    const short kinds[] = {1, 3, 4};
    for (const books::SavedRecordLayout& layout : books::kSavedRecordLayouts) {
        const std::string key =
            std::to_string(layout.part) + " AND record = " + std::to_string(layout.record);
        const Damage damages[] = {
            {"one byte too long", "zeroblob(" + std::to_string(layout.size + 1) + ")"},
            {"text", "'x'"},
        };
        for (const Damage& d : damages) {
            const std::string what = std::string(d.what) + " in part " + key;
            ExecSql(s_home->home(), "CREATE TABLE kept AS SELECT * FROM individual_saved_returns" +
                                        where + key + "; DELETE FROM individual_saved_returns" +
                                        where + key +
                                        "; INSERT INTO individual_saved_returns VALUES (2, " +
                                        std::to_string(layout.part) + ", " +
                                        std::to_string(layout.record) + ", " + d.value + ");");
            // The parts are read before the statement is chosen: one kind a record is enough,
            // each kind taking its turn.
            const short kind = kinds[(&layout - books::kSavedRecordLayouts) % 3];
            EXPECT_EQ(Collect(kind, 6), 0) << what << ", income kind " << kind;
            EXPECT_EQ(m_fault, "a saved part of the return cannot be read") << what;
            ExecSql(s_home->home(), "DELETE FROM individual_saved_returns" + where + key +
                                        "; INSERT INTO individual_saved_returns SELECT * FROM kept;"
                                        " DROP TABLE kept;");
        }
    }
    // The books as they were collect again.
    for (short kind : kinds) EXPECT_EQ(Collect(kind, 6), 1) << m_fault;
}

}  // namespace
