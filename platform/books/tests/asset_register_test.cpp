// The fixed-asset register as the product's walk hands it out: assets, years and months.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/mbcs.h"

// Fixture for the fixed-asset walk. SetUp connects the books and seeds the kinds table, and each
// test then fills fixed_assets for data_no 7 and drives m_rule. The three out-structures receive
// each record handed out.
class AssetRegister : public BooksHome {
protected:
    // The base SetUp runs before Connect, and the kinds are inserted after it. For data_no 7 the
    // codes are 1, 3, 4 and 10. Code 2 is left out so a rule case can name it as missing, and
    // data_no 8 gets only code 4.
    void SetUp() override {
        BooksHome::SetUp();
        Connect();
        // The kinds the assets below name, as the product's master holds them.
        Exec(
            "INSERT INTO asset_kinds(data_no, kind_code, name, method) VALUES (7, 1, 'k1', 2), "
            "(7, 3, 'k3', 1), (7, 4, 'k4', 1), (7, 10, 'k10', 2), (8, 4, 'k4', 1)");
    }

    // Opens the books as a run does, every rule to be held again.
    void Connect() {
        // An ASSERT inside this void helper returns from Connect only, not from the calling test.
        // A failure here is still recorded, but the test carries on.
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        ASSERT_NE(sets, nullptr);
        // The rule gets the set manager first, then the data id of the selected set. The option
        // link is attached last.
        m_rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        ASSERT_EQ(m_rule.SetCurDataID(sets->GetSelectedInfo()), 0);
        m_rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
    }

    // The columns every asset of the product has filled, before the test's own.
    static constexpr const char* kKept = "kind_code, method, useful_life, acquisition_date, ";
    // Pairs column by column with kKept: kind_code 1, method 6, useful_life 10, acquisition_date
    // 20240101. Both strings end in ", " so a test appends its own columns and values right after
    // them.
    static constexpr const char* kKeptValues = "1, 6, 10, 20240101, ";

    // The walker under test. MoveReady opens a walk, Move hands out records, and MoveFinish ends
    // it.
    ClRuleGenkashokyaku m_rule;
    // Value-initialised, so a field the walk leaves unwritten reads as zero rather than leftover
    // bytes.
    StKOTEISHISANINFO m_asset{};
    StKOTEINENINFO m_year{};
    StKOTEITSUKIINFO m_month{};
};

// The two rows go in with asset_no 2 first. Index 0 must still be A-1 (asset_no 1), so the
// hand-out follows asset_no and not insertion order.
TEST_F(AssetRegister, HandsOutTheRecordsInRegisterOrder) {
    // The u8 raw literal is cast to const char* because since C++20 u8 literals are char8_t. The
    // Japanese text reaches the table in UTF-8.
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
         (7, 1, 'A-1', 10, '営業用の軽自動車', '1台', '社用車', 3, 20220615, 20220701,
          15000000000, 1000000000, 9000000000, 8, 4, 500, 1, 950000, 8000, 8, 14000000000,
          6000000000, 20241130, 2, 1, 5000000000, 1, 7000000000, 3000000000, 100000000,
          20000000, 2400000000);
)SQL"));
    // Null and zeros ask for the whole register of the selected books. 0 means the walk is ready.
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    long count = 0;
    ASSERT_EQ(m_rule.GetCount(&count), 0);
    EXPECT_EQ(count, 2);

    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    // Money columns are stored in ten-thousandths of a yen: 15000000000 in the row is 1,500,000
    // yen. limitValue, rate and businessRatio come back exactly as stored.
    const StKOTEISHISANINFO a = m_asset;
    EXPECT_STREQ(a.code, "A-1");
    // Unary plus promotes a character-type field to int, so it compares and prints as a number
    // rather than a character.
    EXPECT_EQ(+a.kindCode, 10);
    // Text fields hold CP932, so they are converted back to UTF-8 before comparing with the
    // inserted text.
    EXPECT_EQ(cp932::ToUtf8(a.name), reinterpret_cast<const char*>(u8"営業用の軽自動車"));
    EXPECT_EQ(cp932::ToUtf8(a.quantity), reinterpret_cast<const char*>(u8"1台"));
    EXPECT_EQ(cp932::ToUtf8(a.memo), reinterpret_cast<const char*>(u8"社用車"));
    EXPECT_EQ(+a.retirementKind, 3);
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
    EXPECT_EQ(+a.months, 8);
    EXPECT_EQ(+a.baseAmount, Y(1400000));
    EXPECT_EQ(+a.closingBookValue, Y(600000));
    EXPECT_EQ(+a.retirementDate, 20241130);
    EXPECT_EQ(+a.incomeCategory, 2);
    EXPECT_EQ(+a.uniform, 1);
    EXPECT_EQ(+a.revisedCost, Y(500000));
    EXPECT_EQ(+a.inherited, 1);
    EXPECT_EQ(+a.inheritedBookValue, Y(700000));
    // The year's figures: year_depreciation 3000000000 is 300,000 yen and year_expense 2400000000
    // is 240,000 yen.
    const StKOTEINENINFO y = m_year;
    EXPECT_EQ(+y.depreciation, Y(300000));
    EXPECT_EQ(+y.specialDepreciation, Y(10000));
    EXPECT_EQ(+y.increasedDepreciation, Y(2000));
    EXPECT_EQ(+y.expenseAmount, Y(240000));

    ASSERT_EQ(m_rule.Move(1, &m_asset, &m_year, &m_month), 0);
    EXPECT_EQ(std::string(m_asset.code), "A-2");
    // One past the last index gives BKR_NO_RECORD rather than an error.
    EXPECT_EQ(m_rule.Move(2, &m_asset, &m_year, &m_month), BKR_NO_RECORD);
}

// After MoveFinish the walk is gone, so both Move and GetCount give BKR_ERR_NO_OBJECT.
TEST_F(AssetRegister, AnEndedWalkDeliversNothing) {
    Exec(std::string("INSERT INTO fixed_assets(") + kKept + "data_no, asset_no, name) VALUES (" +
         kKeptValues + "7, 1, 'x')");
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    ASSERT_EQ(m_rule.MoveFinish(), 0);
    EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT);
    // Seeded with 7 so the test shows that GetCount writes 0 even when it fails.
    long count = 7;
    EXPECT_EQ(m_rule.GetCount(&count), BKR_ERR_NO_OBJECT);
    EXPECT_EQ(count, 0);
}

// The only row belongs to data_no 8, so the selected books have none. A missing table must give
// the same BKR_NO_RECORD, not an error.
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
    // An exclusive transaction held through Exec's connection keeps the walk from reading the
    // table, so it must fail with BKR_ERR_IO.
    Exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_ERR_IO);
    Exec("COMMIT");
    // Once the lock is gone, the failed MoveReady must have left no walk behind.
    EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT);
}

TEST_F(AssetRegister, AValueItsFieldCannotHoldFailsTheWalk) {
    // Each pass puts 5000000000 into one column too narrow for it. The table is cleared first so
    // only that single row is walked.
    for (const char* column : {"useful_life", "business_ratio", "months", "rate", "uniform"}) {
        Exec("DELETE FROM fixed_assets");
        // A lump-sum asset, which keeps its rules whatever its life.
        const std::string sql = std::string(
                                    "INSERT INTO fixed_assets(kind_code, method, "
                                    "acquisition_date, data_no, asset_no, ") +
                                column + ") VALUES (4, 4, 20240101, 7, 1, 5000000000)";
        Exec(sql.c_str());
        // Streaming the column name makes a failing pass say which column it was. An overflow is
        // BKR_ERR_FAILED, unlike the BKR_ERR_IO of a broken rule.
        EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), BKR_ERR_FAILED) << column;
        EXPECT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), BKR_ERR_NO_OBJECT) << column;
    }
}

// In CP932 a kanji takes two bytes. The 100 kanji come to 200 bytes, and the cut at 192 leaves 96
// whole characters. "123456台" is six digits plus one two-byte character, exactly 8 bytes.
TEST_F(AssetRegister, LongTextIsCutOnACharacterBoundary) {
    // The name field holds 192 bytes of text; a quantity fills its 8 bytes whole (a longer one
    // is refused, as a cut would change its figure).
    std::string name;
    for (int i = 0; i < 100; ++i) name += reinterpret_cast<const char*>(u8"機");
    const std::string sql = std::string("INSERT INTO fixed_assets(") + kKept +
                            "data_no, asset_no, name, quantity) VALUES (" + kKeptValues +
                            "7, 1, '" + name + "', '" +
                            reinterpret_cast<const char*>(u8"123456台") + "')";
    Exec(sql.c_str());
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    // strlen being 192 also shows the cut text is NUL-terminated inside its field.
    EXPECT_EQ(std::strlen(m_asset.name), 192u);
    EXPECT_EQ(cp932::ToUtf8(m_asset.quantity), reinterpret_cast<const char*>(u8"123456台"));
}

// The register is read as it is walked: any index can be asked for in any order, and the
// breakdowns of any asset of the walk can be asked for, not only of the last one handed out.
TEST_F(AssetRegister, WalksInAnyOrderAndFindsBreakdownsOfAnyWalkedAsset) {
    // The rows are inserted as asset_no 30, 10, 20, so the walk's order A, B, C comes from
    // asset_no. The data_no 8 row and its breakdown must stay outside the walk. Exec runs several
    // statements in one call.
    Exec(
        "INSERT INTO fixed_assets(data_no, asset_no, code, method, kind_code, useful_life, "
        "acquisition_date) VALUES (7, 30, 'C', 6, 1, 10, 20240101),"
        " (7, 10, 'A', 4, 4, 3, 20240101), (7, 20, 'B', 6, 1, 10, 20240101),"
        " (8, 15, 'OTHER', 4, 4, 3, 20240101);"
        "INSERT INTO asset_breakdowns(data_no, asset_no, seq, number, name) VALUES"
        " (7, 10, 1, '01', 'first'), (7, 10, 2, '02', 'second'), (8, 15, 1, '01', 'x');");
    ASSERT_EQ(m_rule.MoveReady(nullptr, 0, 0), 0);
    // Index 2 is asked for first and again last, so records are not read one after another from
    // the front.
    for (const auto& [index, code] : {std::pair{2L, "C"}, {0L, "A"}, {1L, "B"}, {2L, "C"}}) {
        ASSERT_EQ(m_rule.Move(index, &m_asset, &m_year, &m_month), 0) << index;
        EXPECT_STREQ(m_asset.code, code);
    }
    ASSERT_EQ(m_rule.Move(0, &m_asset, &m_year, &m_month), 0);
    BYTE first[16];
    // A's 16-byte id is saved, then B is handed out. The breakdowns asked for are of an asset
    // other than the last one handed out.
    std::memcpy(first, m_asset.assetId, sizeof first);
    ASSERT_EQ(m_rule.Move(1, &m_asset, &m_year, &m_month), 0);
    ASSERT_EQ(m_rule.MoveReadyIkkatsu(first), 0);
    long count = 0;
    ASSERT_EQ(m_rule.GetIkkatsuCount(&count), 0);
    EXPECT_EQ(count, 2);
    StIKKATSUINFO line{};
    // Index 1 is the breakdown with seq 2, so breakdowns come in seq order.
    ASSERT_EQ(m_rule.MoveIkkatsu(1, &line), 0);
    EXPECT_STREQ(line.name, "second");
    // An asset of other books is not part of the walk.
    BYTE other[16];
    // The id is built for data_no 8, asset_no 15, a real row of other books that the walk never
    // took in.
    books::MakeAssetId(8, 15, other);
    EXPECT_EQ(m_rule.MoveReadyIkkatsu(other), BKR_ERR_NO_OBJECT);
}

// A lump-sum asset's breakdowns are held by the walk itself, before any breakdown is asked for:
// every program that walks the register refuses their cost above the asset's, as the one that
// lists them does.
TEST_F(AssetRegister, TheWalkHoldsTheBreakdownsToTheirAssetsCost) {
    // The asset of cost 300000 is A, and B is a second asset with no breakdowns. walk is what
    // MoveReady must return.
    const struct {
        const char* breakdowns;  // the costs of the two breakdowns of an asset of cost 300000
        long walk;
    } cases[] = {
        {"100000, 200000", 0},
        {"100000, 200001", BKR_ERR_IO},
        {"0, 0", 0},
        {"-1, 1", BKR_ERR_IO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breakdowns);
        // The connection is ended before the tables are rewritten, and Connect at the end of the
        // setup opens a fresh one. Each case is then read from its own rows.
        ClBkrConnect::Inst()->Terminate();
        const std::string costs = c.breakdowns;
        // Splits at the comma and skips ", " for the second cost: "100000, 200001" gives "100000"
        // and "200001".
        const std::string first = costs.substr(0, costs.find(','));
        const std::string second = costs.substr(costs.find(',') + 2);
        Exec(
            "DELETE FROM asset_breakdowns; DELETE FROM fixed_assets; INSERT INTO "
            "fixed_assets(data_no, asset_no, code, method, kind_code, useful_life, "
            "acquisition_date, acquisition_cost) VALUES (7, 10, 'A', 4, 4, 3, 20240101, 300000), "
            "(7, 20, 'B', 6, 1, 10, 20240101, 500000); INSERT INTO asset_breakdowns(data_no, "
            "asset_no, seq, number, name, acquisition_cost) VALUES (7, 10, 1, '01', 'first', " +
            first + "), (7, 10, 2, '02', 'second', " + second + ");");
        Connect();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(m_rule.MoveReady(nullptr, 0, 0), c.walk);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The message is looked for only when the walk is refused, and it must name A's keys
        // (data_no 7, asset_no 10).
        EXPECT_EQ(said.find("asset_breakdowns of the row data_no 7, asset_no 10 breaks a rule") !=
                      std::string::npos,
                  c.walk != 0)
            << said;
        // The result is ignored because a refused walk leaves nothing to finish.
        m_rule.MoveFinish();
    }
}

// An individual's necessary expenses take the year's depreciation by the business-use share, a
// yen of rounding aside; a corporation's register is not held to it.
TEST_F(AssetRegister, AnIndividualsExpenseIsTheBusinessShareOfTheDepreciation) {
    // The year's depreciation in every case is 10000000, i.e. 1,000 yen. ratio is in
    // ten-thousandths, so 5000 allows 500 yen, which is 5000000.
    const struct {
        const char* form;
        int ratio;
        long long expense;  // ten-thousandths, on a year's depreciation of 1,000 yen
        bool kept;
    } cases[] = {
        {"form = 3, business_kind = 1", 0, 0, true},
        {"form = 3, business_kind = 1", 0, 9999, true},
        {"form = 3, business_kind = 1", 0, 10000, false},
        {"form = 4, business_kind = 1", 5000, 5000000 + 9999, true},
        {"form = 4, business_kind = 1", 5000, 5010000, false},
        {"form = 0", 0, 10000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + ", ratio " + std::to_string(c.ratio) + ", expense " +
                     std::to_string(c.expense));
        // The data set's form and period are rewritten for data_no 7. The reconnect at the end of
        // the setup makes the walk read them.
        Exec(std::string("UPDATE data_sets SET ") + c.form +
             ", companies_act = 0, period_start = 20240101, period_end = 20241231, "
             "tax_paid_code = 0, tax_received_code = 0 WHERE data_no = 7");
        Exec("DELETE FROM fixed_assets");
        Exec(std::string("INSERT INTO fixed_assets(") + kKept +
             "data_no, asset_no, name, service_date, acquisition_cost, business_ratio, "
             "year_depreciation, year_expense) VALUES (" +
             kKeptValues + "7, 1, 'x', 20240101, 100000000, " + std::to_string(c.ratio) +
             ", 10000000, " + std::to_string(c.expense) + ")");
        ClBkrConnect::Inst()->Terminate();
        Connect();
        testing::internal::CaptureStderr();
        const long walked = m_rule.MoveReady(nullptr, 0, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        // A refusal must also print the expense rule's message, and a kept register must not print
        // it.
        EXPECT_EQ(walked, c.kept ? 0 : BKR_ERR_IO) << said;
        EXPECT_EQ(said.find("takes into necessary expenses at most its depreciation") ==
                      std::string::npos,
                  c.kept)
            << said;
    }
}

// Each rule of an asset on each side of its boundaries: the walk that meets a row breaking one
// refuses the register and names the row and the column; a row keeping them all is walked.
TEST_F(AssetRegister, AnAssetIsHeldToEachRuleOnEachSideOfItsBoundaries) {
    // Kind 11 joins the fixture's kinds for the cases that use it with a zero useful_life or
    // twelve months.
    Exec("INSERT INTO asset_kinds(data_no, kind_code, name, method) VALUES (7, 11, 'k11', 2)");
    const struct {
        const char* set;    // over an asset of kind 1, straight-line over 10 years, in use
        const char* named;  // what the refusal names; nullptr where the row keeps every rule
    } cases[] = {
        {"kind_code = 3", nullptr},
        {"kind_code = 2", "its kind_code 2 is no row of asset_kinds"},
        {"method = 1", nullptr},
        {"method = 8", nullptr},
        {"method = 0", "its method is 0"},
        {"method = 9", "its method is 9"},
        {"useful_life = 1", nullptr},
        {"useful_life = 0", "its useful_life is 0 (method 6)"},
        {"useful_life = 0, method = 2", "its useful_life is 0 (method 2)"},
        {"useful_life = 0, method = 1", nullptr},
        {"useful_life = 0, uniform = 1", nullptr},
        {"useful_life = 0, kind_code = 11", nullptr},
        {"acquisition_date = 20240229", nullptr},
        {"acquisition_date = 20230229", "its acquisition_date 20230229 is no calendar date"},
        {"acquisition_date = 0", "its acquisition_date 0 is no calendar date"},
        {"service_date = 20240430", nullptr},
        {"service_date = 20240431", "its service_date 20240431 is no calendar date"},
        {"retirement_date = 20241231", "its retirement_date is 20241231 (retirement_kind 0)"},
        {"retirement_kind = 4, retirement_date = 20241231", nullptr},
        {"retirement_kind = 4", "its retirement_date is 0 (retirement_kind 4)"},
        {"retirement_kind = 5, retirement_date = 20241231", nullptr},
        {"retirement_kind = 6, retirement_date = 20241231", "its retirement_kind is 6"},
        {"retirement_kind = -1, retirement_date = 20241231", "its retirement_kind is -1"},
        {"income_category = 3", nullptr},
        {"income_category = 0", "its income_category is 0"},
        {"income_category = 4", "its income_category is 4"},
        {"business_ratio = 0, sga_share = 100, months = 0, months_divisor = 1", nullptr},
        {"business_ratio = 10000, sga_share = 0, months = 12, months_divisor = 12", nullptr},
        {"business_ratio = -1", "its business_ratio is -1"},
        {"business_ratio = 10001", "its business_ratio is 10001"},
        {"sga_share = -1", "sga_share -1,"},
        {"sga_share = 101", "sga_share 101,"},
        {"months = -1", "months -1,"},
        {"months = 13", "months 13,"},
        {"months_divisor = 0", "months_divisor 0"},
        {"months_divisor = 13", "months_divisor 13"},
        {"limit_entered = 1, months_input = 1", nullptr},
        {"limit_entered = 2", "its limit_entered is 2, months_input 0"},
        {"months_input = 2", "its limit_entered is 0, months_input 2"},
        // The asset's values against its cost and its year (20240401 to 20250331).
        {"rate = 1000", nullptr},
        {"rate = 1001", "its rate is 1001"},
        {"rate = -1", "its rate is -1"},
        {"acquisition_cost = 100, base_amount = 100, revised_cost = 100, "
         "inherited_book_value = 100",
         nullptr},
        {"acquisition_cost = 100, base_amount = 101",
         "its base_amount 0.0101 yen, revised_cost 0 yen, inherited_book_value 0 yen, "
         "acquisition_cost 0.01 yen"},
        {"acquisition_cost = 100, revised_cost = 101", "revised_cost 0.0101 yen,"},
        {"acquisition_cost = 100, inherited_book_value = 101", "inherited_book_value 0.0101 yen,"},
        {"acquisition_cost = 100, base_amount = -1", "its base_amount -0.0001 yen,"},
        {"acquisition_date = 20240331, acquisition_cost = 100, opening_book_value = 100", nullptr},
        {"acquisition_date = 20240401, acquisition_cost = 100, opening_book_value = 100",
         "its opening_book_value is 0.01 yen, acquired on 20240401 in the data set's year "
         "(period_start 20240401)"},
        {"acquisition_cost = 100, service_date = 20240101, year_depreciation = 1", nullptr},
        {"acquisition_cost = 100, year_depreciation = 1",
         "its service_date is 0, yet its year_depreciation is 0.0001 yen"},
        {"acquisition_cost = 100, year_special = 1", "year_special 0.0001 yen,"},
        {"acquisition_cost = 100, service_date = 20240101, retirement_kind = 4, "
         "retirement_date = 20240401, months = 1, year_depreciation = 1",
         nullptr},
        {"acquisition_cost = 100, service_date = 20240101, retirement_kind = 4, "
         "retirement_date = 20240331, months = 0, year_depreciation = 1",
         "its retirement_date 20240331 lies before the data set's period_start 20240401, yet its "
         "year_depreciation is 0.0001 yen"},
        {"acquisition_cost = 100, retirement_kind = 5, retirement_date = 20240331, months = 0, "
         "opening_book_value = 1",
         "opening_book_value 0.0001 yen (retirement_kind 5)"},
        {"acquisition_cost = 100, retirement_kind = 1, retirement_date = 20240331, months = 0, "
         "opening_book_value = 1",
         nullptr},
        {"service_date = 20241001, months = 6", nullptr},
        {"service_date = 20241001, months = 7",
         "its months are 7, from its service_date 20241001 in the data set's year "
         "(period_start 20240401 to period_end 20250331)"},
        {"service_date = 20240101, retirement_kind = 4, retirement_date = 20240930, months = 6",
         nullptr},
        {"service_date = 20240101, retirement_kind = 4, retirement_date = 20240930, months = 7",
         "its months are 7, from its service_date 20240101 to its retirement_date 20240930"},
        {"service_date = 20250331, months = 12, method = 4", nullptr},
        {"service_date = 20250331, months = 12, method = 7", nullptr},
        {"service_date = 20250331, months = 12, kind_code = 11", nullptr},
        {"service_date = 20250331, months = 2", "its months are 2, from its service_date 20250331"},
    };
    // Each case starts again from the baseline row and changes only the columns it names. With a
    // single row, the UPDATE without WHERE touches just that row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Exec("DELETE FROM fixed_assets");
        Exec(std::string("INSERT INTO fixed_assets(") + kKept +
             "data_no, asset_no, name) VALUES (" + kKeptValues + "7, 1, 'x')");
        Exec(std::string("UPDATE fixed_assets SET ") + c.set);
        // Reconnecting means each case's walk starts with a fresh connection.
        ClBkrConnect::Inst()->Terminate();
        Connect();
        testing::internal::CaptureStderr();
        const long walked = m_rule.MoveReady(nullptr, 0, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.named == nullptr) {
            EXPECT_EQ(walked, 0) << said;
            // A row that keeps every rule must be walked silently, with nothing on stderr.
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(walked, BKR_ERR_IO);
            // A refusal must name the row by its keys and also the particular column. An example
            // is service_date 20241001, which leaves six months to period_end 20250331, so 7 is
            // refused.
            EXPECT_NE(said.find("fixed_assets of the row data_no 7, asset_no 1 breaks a rule of "
                                "the books"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
    }
}
