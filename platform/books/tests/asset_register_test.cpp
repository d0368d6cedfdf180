#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/mbcs.h"

class AssetRegister : public BooksHome {
protected:
    void SetUp() override {
        BooksHome::SetUp();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        ASSERT_NE(sets, nullptr);
        m_rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        ASSERT_EQ(m_rule.SetCurDataID(sets->GetSelectedInfo()), 0);
        m_rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        // The kinds the assets below name, as the product's master holds them.
        Exec("INSERT INTO asset_kinds(data_no, kind_code, name, method) VALUES (7, 1, 'k1', 2), "
             "(7, 3, 'k3', 1), (7, 4, 'k4', 1), (7, 10, 'k10', 2), (8, 4, 'k4', 1)");
    }

    // The columns every asset of the product has filled, before the test's own.
    static constexpr const char* kKept = "kind_code, method, useful_life, acquisition_date, ";
    static constexpr const char* kKeptValues = "1, 6, 10, 20240101, ";

    ClRuleGenkashokyaku m_rule;
    StKOTEISHISANINFO m_asset{};
    StKOTEINENINFO m_year{};
    StKOTEITSUKIINFO m_month{};
};

TEST_F(AssetRegister, HandsOutTheRecordsInRegisterOrder) {
    Exec(
        reinterpret_cast<const char*>(u8R"SQL(
INSERT INTO fixed_assets(data_no, asset_no, code, kind_code, name, quantity, memo,
    retirement_kind, acquisition_date, service_date, acquisition_cost, compression_amount,
    opening_book_value, method, useful_life, rate, limit_entered, limit_value, business_ratio,
    months, base_amount, closing_book_value, retirement_date, income_category, uniform,
    revised_cost, inherited, inherited_book_value, year_depreciation, year_special,
    year_increased, year_expense)
  VALUES (7, 2, 'A-2', 3, '二番目', '', '', 0, 20240101, 20240101, 10000, 0, 0, 6, 4, 250, 0, 0,
          10000, 12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0),
         (7, 1, 'A-1', 10, '営業用の軽自動車', '1台', '社用車', 4, 20220615, 20220701,
          15000000000, 1000000000, 9000000000, 8, 4, 500, 1, 950000, 8000, 9, 14000000000,
          6000000000, 20241130, 2, 1, 5000000000, 1, 7000000000, 3000000000, 100000000,
          20000000, 2400000000);
)SQL"));
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    long count = 0;
    ASSERT_EQ(m_rule.GetCount(&count), 0);
    EXPECT_EQ(count, 2);

    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    const StKOTEISHISANINFO a = m_asset;
    EXPECT_STREQ(a.code, "A-1");
    EXPECT_EQ(+a.kindCode, 10);
    EXPECT_EQ(cp932::ToUtf8(a.name), reinterpret_cast<const char*>(u8"営業用の軽自動車"));
    EXPECT_EQ(cp932::ToUtf8(a.quantity), reinterpret_cast<const char*>(u8"1台"));
    EXPECT_EQ(cp932::ToUtf8(a.memo), reinterpret_cast<const char*>(u8"社用車"));
    EXPECT_EQ(+a.retirementKind, 4);
    EXPECT_EQ(+a.acquisitionDate, 20220615);
    EXPECT_EQ(+a.serviceDate, 20220701);
    EXPECT_EQ(+a.acquisitionCost, Y(1500000));
    EXPECT_EQ(+a.compressionAmount, Y(100000));
    EXPECT_EQ(+a.openingBookValue, Y(900000));
    EXPECT_EQ(+a.method, 8);
    EXPECT_EQ(+a.usefulLife, 4);
    EXPECT_EQ(+a.rate, 500);
    EXPECT_EQ(+a.limitEntered, 1);
    EXPECT_EQ(+a.limitValue, 950000);
    EXPECT_EQ(+a.businessRatio, 8000);
    EXPECT_EQ(+a.months, 9);
    EXPECT_EQ(+a.baseAmount, Y(1400000));
    EXPECT_EQ(+a.closingBookValue, Y(600000));
    EXPECT_EQ(+a.retirementDate, 20241130);
    EXPECT_EQ(+a.incomeCategory, 2);
    EXPECT_EQ(+a.uniform, 1);
    EXPECT_EQ(+a.revisedCost, Y(500000));
    EXPECT_EQ(+a.inherited, 1);
    EXPECT_EQ(+a.inheritedBookValue, Y(700000));
    const StKOTEINENINFO y = m_year;
    EXPECT_EQ(+y.depreciation, Y(300000));
    EXPECT_EQ(+y.specialDepreciation, Y(10000));
    EXPECT_EQ(+y.increasedDepreciation, Y(2000));
    EXPECT_EQ(+y.expenseAmount, Y(240000));

    ASSERT_EQ(m_rule.Move(1, &m_asset, &m_year, &m_month), 0);
    EXPECT_EQ(std::string(m_asset.code), "A-2");
    EXPECT_EQ(m_rule.Move(2, &m_asset, &m_year, &m_month), BKR_NO_RECORD);
}

TEST_F(AssetRegister, AnEndedWalkDeliversNothing) {
    Exec(std::string("INSERT INTO fixed_assets(") + kKept + "data_no, asset_no, name) VALUES (" +
         kKeptValues + "7, 1, 'x')");
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    ASSERT_EQ(m_rule.MoveFinish(), 0);
    EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT);
    long count = 7;
    EXPECT_EQ(m_rule.GetCount(&count), BKR_ERR_NO_OBJECT);
    EXPECT_EQ(count, 0);
}

TEST_F(AssetRegister, AnEmptyRegisterAndBooksWithoutOneHaveNoAsset) {
    Exec(std::string("INSERT INTO fixed_assets(") + kKept + "data_no, asset_no, name) VALUES (" +
         kKeptValues + "8, 1, 'other books')");
    EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_NO_RECORD);
    Exec("DROP TABLE fixed_assets");
    EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_NO_RECORD);
}

// Books another program keeps locked cannot tell whether they hold a register: that is a
// failure, never an empty register.
TEST_F(AssetRegister, BooksThatCannotBeReadFailTheWalk) {
    Exec(std::string("INSERT INTO fixed_assets(") + kKept + "data_no, asset_no, name) VALUES (" +
         kKeptValues + "7, 1, 'x')");
    Exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_ERR_IO);
    Exec("COMMIT");
    EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT);
}

TEST_F(AssetRegister, AValueItsFieldCannotHoldFailsTheWalk) {
    for (const char* column : {"useful_life", "business_ratio", "months", "rate", "uniform"}) {
        Exec("DELETE FROM fixed_assets");
        // A lump-sum asset, which keeps its rules whatever its life.
        const std::string sql = std::string("INSERT INTO fixed_assets(kind_code, method, "
                                            "acquisition_date, data_no, asset_no, ") +
                                column + ") VALUES (4, 4, 20240101, 7, 1, 5000000000)";
        Exec(sql.c_str());
        EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_ERR_FAILED) << column;
        EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT) << column;
    }
}

TEST_F(AssetRegister, LongTextIsCutOnACharacterBoundary) {
    // The name field holds 192 bytes of text, the quantity field 8.
    std::string name;
    for (int i = 0; i < 100; ++i) name += reinterpret_cast<const char*>(u8"機");
    const std::string sql =
        std::string("INSERT INTO fixed_assets(") + kKept + "data_no, asset_no, name, quantity) VALUES (" +
        kKeptValues + "7, 1, '" +
        name + "', '" + reinterpret_cast<const char*>(u8"12345台数") + "')";
    Exec(sql.c_str());
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    EXPECT_EQ(std::strlen(m_asset.name), 192u);
    EXPECT_EQ(cp932::ToUtf8(m_asset.quantity), reinterpret_cast<const char*>(u8"12345台"));
}

// The register is read as it is walked: any index can be asked for in any order, and the
// breakdowns of any asset of the walk can be asked for, not only of the last one handed out.
TEST_F(AssetRegister, WalksInAnyOrderAndFindsBreakdownsOfAnyWalkedAsset) {
    Exec(
        "INSERT INTO fixed_assets(data_no, asset_no, code, method, kind_code, useful_life, "
        "acquisition_date) VALUES (7, 30, 'C', 6, 1, 10, 20240101),"
        " (7, 10, 'A', 4, 4, 3, 20240101), (7, 20, 'B', 6, 1, 10, 20240101),"
        " (8, 15, 'OTHER', 4, 4, 3, 20240101);"
        "INSERT INTO asset_breakdowns(data_no, asset_no, seq, number, name) VALUES"
        " (7, 10, 1, '01', 'first'), (7, 10, 2, '02', 'second'), (8, 15, 1, '01', 'x');");
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    for (const auto& [index, code] : {std::pair{2L, "C"}, {0L, "A"}, {1L, "B"}, {2L, "C"}}) {
        ASSERT_EQ(m_rule.Move(index, &m_asset, &m_year, &m_month), 0) << index;
        EXPECT_STREQ(m_asset.code, code);
    }
    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    BYTE first[16];
    std::memcpy(first, m_asset.assetId, sizeof first);
    ASSERT_EQ(m_rule.Move(1, &m_asset, &m_year, &m_month), 0);
    ASSERT_EQ(m_rule.MoveReadyIkkatsu(first), 0);
    long count = 0;
    ASSERT_EQ(m_rule.GetIkkatsuCount(&count), 0);
    EXPECT_EQ(count, 2);
    StIKKATSUINFO line{};
    ASSERT_EQ(m_rule.MoveIkkatsu(1, &line), 0);
    EXPECT_STREQ(line.name, "second");
    // An asset of other books is not part of the walk.
    BYTE other[16];
    books::MakeAssetId(8, 15, other);
    EXPECT_EQ(m_rule.MoveReadyIkkatsu(other), BKR_ERR_NO_OBJECT);
}
