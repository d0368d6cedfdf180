/*
 * Tests of converting the register's fixed assets into Sisan records. Each test adds rows through
 * RegisterHome's Add, runs the fixture's Convert, and compares record fields, addressed by the
 * field constants, with expected CP932 text. Convert loads the assets, hands them to
 * ConvertToSisanRecords, and keeps any frame::Fault thrown in m_fault, so failure tests read its
 * reason and detail after the call. Tests that convert in a loop call
 * ClBkrConnect::Inst()->Terminate() after each conversion, before the next Convert calls Connect
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "depreciation_link/ListofItems.h"
#include "register_home.h"

using namespace depreciation_link;

// Fixture adding to RegisterHome a conversion helper and the last fault that helper caught.
class Sisan : public RegisterHome {
protected:
    // Loads every asset of the register and converts them with the rounding mode given.
    // The fault's reason and detail are kept in m_fault; a conversion that should fail must.
    SisanList Convert(int rounding = 0, int expectedResult = 1) {
        // The rounding mode is written into the data info before loading, so both LoadFixedAssets
        // and the conversion receive the same info with that mode.
        StDATAINFO data = Connect();
        data.rounding = static_cast<BYTE>(rounding);
        ClaListofItems items;
        FixedAssetList assets;
        items.LoadFixedAssets(assets, data, 7);
        // Seeding one record lets NoAssetNoRecord and the failure cases, which expect an empty
        // result, show that the conversion leaves nothing of what the list held, even when it
        // throws.
        SisanList records(1);  // a conversion starts from an empty list
        // Cleared on every call so a fault from an earlier Convert in the same test cannot satisfy
        // a later check.
        m_fault = {};
        int result = 1;
        try {
            items.ConvertToSisanRecords(assets, records, data);
        } catch (const frame::Fault& fault) {
            m_fault = fault;
            result = 0;
        }
        // expectedResult 1 means the conversion must finish, 0 that it must throw; on a mismatch
        // the fault's reason is printed.
        EXPECT_EQ(result, expectedResult) << m_fault.reason;
        return records;
    }

    frame::Fault m_fault;
};

// Worked values: acquired 20210710 gives 令和 year 03 (2021 - 2018) and month 07; ratio 8000 shows
// as "80.0"; rate 500 as "0.500"; special 1000 plus increased 234 gives "1234"; quantity "1台"
// splits into "1.00" and "台".
TEST_F(Sisan, FillsEveryFieldOfARevisedDecliningBalanceAsset) {
    Add({.name = U8(u8"営業用の軽自動車"),
         .quantity = U8(u8"1台"),
         .method = 8,
         .life = 4,
         .rate = 500,
         .cost = Y(1500000),
         .opening = Y(300000),
         .base = Y(300000),
         .closing = Y(1),
         .acquired = 20210710,
         .ratio = 8000,
         .revisedCost = Y(375000),
         .depreciation = Y(299999),
         .special = Y(1000),
         .increased = Y(234),
         .expense = Y(239999)});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), 1u);
    // One expected text per field, in the order of kSisanFields; empty strings are fields that
    // must stay blank.
    const char* expected[kSisanFieldCount] = {
        "営業用の軽自動車", "1.00",   "台",     "令和",   "03",   "07",   "1500000", "187485",
        "300000",           "375000", "1",      "",       "",     "4",    "0.500",   "",
        "375000",           "12",     "150000", "299999", "1234", "80.0", "239999",  "1",
        "改定償却",         ""};
    for (int f = 0; f < kSisanFieldCount; ++f) {
        EXPECT_EQ(records[0].fields[f], expected[f]) << kSisanFields[f].element;
    }
}

// The method code written is not the method number: 3 writes "4" and 4 writes "3", with the rate
// "1/3". Only methods 5 and 8 fill the guarantee amount and the depreciation before adjustment.
TEST_F(Sisan, EachMethodHasItsCodeRateAndFigures) {
    struct Case {
        int method;
        const char* code;
        const char* rate;
        bool figures;  // guarantee amount and depreciation before adjustment
    };
    const Case cases[] = {
        {1, "1", "0.100", false}, {2, "2", "0.100", false}, {3, "4", "0.100", false},
        {4, "3", "1/3", false},   {5, "1", "0.100", true},  {6, "2", "0.100", false},
        {8, "1", "0.100", true},
    };
    // A method the product has not (0, 9) never reaches the link: the books refuse the asset.
    for (const Case& c : cases) Add({.method = c.method});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SisanRecord& r = records[i];
        const Case& c = cases[i];
        EXPECT_EQ(r[SYOUKYAKUHOUHOU], c.code) << c.method;
        EXPECT_EQ(r[SYOUKYAKURITU], c.rate) << c.method;
        EXPECT_EQ(r[SYOUKYAKUMEI], "") << c.method;
        EXPECT_EQ(r[TAIYOUNENSU], "10") << c.method;
        EXPECT_EQ(r[SYOUKYAKUHOSYOUGAKU].empty(), !c.figures) << c.method;
        EXPECT_EQ(r[CHOUSEIMAESYOUKYAKUGAKU].empty(), !c.figures) << c.method;
        EXPECT_EQ(r[SYOUKYAKUKISOKINGAKU], "1000000") << c.method;
        EXPECT_EQ(r[KAITEISYUTOKUKAGAKU], "") << c.method;
        EXPECT_EQ(r[KAITEISYOUKYAKURITU], "") << c.method;
    }
}

// Method 7 assets leave their place in the order: the ordinary asset comes first, and the two
// small ones merge into one record after it. Cost 99,999 at share 3333 gives 33,329.67, and small
// 2 adds 1 x 100 %.
TEST_F(Sisan, SmallAmountAssetsMergeIntoOneLastRecordWithRunningSums) {
    Add({.name = "small 1", .method = 7, .cost = Y(99999), .acquired = 20240301, .ratio = 3333});
    Add({.name = "ordinary"});
    Add({.name = "small 2", .method = 7, .cost = Y(1), .acquired = 20240515, .ratio = 10000});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][SISANMEI], "ordinary");
    const SisanRecord& s = records[1];
    // A default record has every field empty, so only the fields set below may hold text.
    SisanRecord expected;
    expected[SISANMEI] = "少額減価償却資産";
    expected[SYUTOKUNENGETU_GENGO] = "令和";
    expected[SYUTOKUNENGETU_NEN] = "06";
    expected[SYUTOKUKINGAKU] = "33331";  // 33,330 (rounded up) + 1
    expected[HITUYOUKEIHISANNYUUGAKU] = "33331";
    expected[SYOUKYAKUHOUHOU] = "6";
    expected[SYOUKYAKUMEI] = "少額";
    expected[TEKIYOU_JYOUDAN] = "措法28の2";
    expected[TEKIYOU_GEDAN] = "(明細は別途保管)";
    for (int f = 0; f < kSisanFieldCount; ++f) {
        EXPECT_EQ(s.fields[f], expected.fields[f]) << kSisanFields[f].element;
    }
}

TEST_F(Sisan, NoAssetNoRecord) {
    EXPECT_TRUE(Convert().empty());
}

// Names and both memo lines are cut by CP932 bytes, where each kana or kanji takes two bytes, and
// a character is dropped whole rather than split.
TEST_F(Sisan, NamesAndMemosAreCutOnACharacterBoundary) {
    const std::string a30(30, 'a'), a31(31, 'a'), a18(18, 'm'), a19(19, 'm');
    const std::string a25 = "abcdefghijklmnopqrstuvwxy";
    struct Case {
        std::string name, memo;
        const char *cutName, *upper, *lower;
    };
    // Built from UTF-8; the expectations are CP932 literals.
    const Case cases[] = {
        {a31 + U8(u8"機"), "", nullptr, nullptr, nullptr},  // byte 31 begins 機: 31 bytes
        {a30 + U8(u8"機"), a18 + U8(u8"あ"), nullptr, nullptr, nullptr},
        {"short", a19, "short", nullptr, ""},
        {"x", a25, "x", "abcdefghijklmnopqrst", "uvwxy"},
        {"y", a19 + U8(u8"あいう"), "y", nullptr, "あいう"},
        {"z", U8(u8"一二三四五六七八九十壱弐参四五六七八九十"), "z", "一二三四五六七八九十",
         "壱弐参四五六七八九十"},
        {"w", U8(u8"一二三四五六七八九十壱弐参四五六七八九十伍"), "w", "一二三四五六七八九十",
         "壱弐参四五六七八九十"},
    };
    for (const Case& c : cases) Add({.name = c.name, .memo = c.memo});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), std::size(cases));
    // Thirty a plus the two-byte 機 fits the name field at 32 bytes; thirty-one a plus 機 would need
    // 33, so 機 is dropped whole.
    EXPECT_EQ(records[0][SISANMEI], a31);
    EXPECT_EQ(records[1][SISANMEI], a30 + "機");
    EXPECT_EQ(records[1][TEKIYOU_JYOUDAN], a18 + "あ");
    EXPECT_EQ(records[1][TEKIYOU_GEDAN], "");
    // A memo that fits the upper line leaves the lower line empty; twenty-five letters put the
    // first 20 on the upper line and the last 5 on the lower.
    EXPECT_EQ(records[2][TEKIYOU_JYOUDAN], a19);
    EXPECT_EQ(records[3][TEKIYOU_JYOUDAN], "abcdefghijklmnopqrst");
    EXPECT_EQ(records[3][TEKIYOU_GEDAN], "uvwxy");
    // Byte 19 begins あ: the upper line holds 19 bytes.
    EXPECT_EQ(records[4][TEKIYOU_JYOUDAN], a19);
    EXPECT_EQ(records[4][TEKIYOU_GEDAN], "あいう");
    for (int i : {5, 6}) {
        EXPECT_EQ(records[i][TEKIYOU_JYOUDAN], "一二三四五六七八九十") << i;
        // The lower line holds 21 bytes: ten characters, never half of the eleventh.
        EXPECT_EQ(records[i][TEKIYOU_GEDAN], "壱弐参四五六七八九十") << i;
    }
}

// The number is the leading figure, with commas dropped and two decimals rounded (2.345 to
// "2.35"). The unit is the rest as keyed, leading space included. Text without a leading figure
// gives "0.00" and becomes the unit whole.
TEST_F(Sisan, QuantitySplitsIntoNumberAndUnit) {
    struct Case {
        std::string quantity;
        const char *number, *unit;
    };
    const Case cases[] = {
        {U8(u8"5台"), "5.00", "台"},
        {U8(u8"1,200 個"), "1200.00", " 個"},
        {"", "0.00", ""},
        {U8(u8"一式"), "0.00", "一式"},
        {"2.345", "2.35", ""},
        {"12kg", "12.00", "kg"},
        // The unit never starts on the second byte of a character.
        {U8(u8"1台abc"), "1.00", "abc"},
        {"99999999", "99999999.00", ""},
        // Keyed in full width: the figure as meant, the unit as keyed.
        {U8(u8"１棟"), "1.00", "棟"},
        {U8(u8"２．５個"), "2.50", "個"},
    };
    for (const Case& c : cases) Add({.quantity = c.quantity});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records[i][SUURYO], cases[i].number) << i;
        EXPECT_EQ(records[i][SUURYOTANI], cases[i].unit) << i;
    }
}

// The flag is set only for method 5 acquired from 20120401 to 20121231, both ends included. The
// era year is the Gregorian year minus 1988, e.g. 2012 gives 24.
TEST_F(Sisan, TransitionalFlagForTheDecliningBalanceOf2012) {
    struct Case {
        int method;
        long acquired;
        const char* flag;
    };
    const Case cases[] = {
        {5, 20120401, "1"}, {5, 20121231, "1"}, {5, 20120331, ""},
        {5, 20130101, ""},  {8, 20120601, ""},  {1, 20120601, ""},
    };
    for (const Case& c : cases) Add({.method = c.method, .acquired = c.acquired});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records[i][KEIKASOTI], cases[i].flag) << cases[i].acquired;
        EXPECT_EQ(records[i][SYUTOKUNENGETU_GENGO], "平成") << cases[i].acquired;
        EXPECT_EQ(records[i][SYUTOKUNENGETU_NEN], std::to_string(cases[i].acquired / 10000 - 1988))
            << cases[i].acquired;
    }
}

TEST_F(Sisan, AnInheritedValueCountsOnlyWhenServiceBeganInThePeriod) {
    // Revised: the depreciation before adjustment (100,000 x 0.5) is below the guarantee. The
    // revised base and its remark need a book value above one yen, which an asset inherited
    // outside the period (opening 0) does not have.
    struct Case {
        long service;
        const char* base;
        const char* remark;
    };
    // Service on 20240101 and 20241231, both ends, counts as in the period and gives the revised
    // base 375000. Service on 20231231 does not, so the row keeps its own base 250000 and the
    // inheritance remark.
    const Case cases[] = {
        {20231231, "250000", "相続により取得"},
        {20240101, "375000", "改定償却"},
        {20241231, "375000", "改定償却"},
    };
    for (const Case& c : cases) {
        Add({.method = 8,
             .life = 4,
             .rate = 500,
             .opening = 0,
             .base = Y(250000),
             .acquired = 19990101,
             .service = c.service,
             .revisedCost = Y(375000),
             .inherited = 1,
             .inheritedValue = Y(100000)});
    }
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records[i][SYOUKYAKUKISOKINGAKU], cases[i].base) << cases[i].service;
        EXPECT_EQ(records[i][TEKIYOU_JYOUDAN], cases[i].remark) << cases[i].service;
    }
}

TEST_F(Sisan, RatesLivesAndRemarksByKindOfAsset) {
    // A uniformly depreciated asset shows neither life nor rate and has the uniform base.
    Add({.rate = 334, .cost = Y(200000), .opening = Y(40000), .uniform = 1});
    // Inherited during the year: the taken-over value and the acquisition date of service.
    Add({.method = 5,
         .life = 10,
         .rate = 1000,
         .opening = 0,
         .acquired = 19990101,
         .service = 20240301,
         .inherited = 1,
         .inheritedValue = Y(500000)});
    // An asset whose value has come down to 1 yen keeps its own base and no remark.
    Add({.method = 8,
         .life = 4,
         .rate = 500,
         .opening = Y(1),
         .base = Y(1),
         .revisedCost = Y(1000)});
    Add({.ratio = 3333, .months = 7});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0][TAIYOUNENSU], "");
    EXPECT_EQ(records[0][SYOUKYAKURITU], "");
    EXPECT_EQ(records[0][SYOUKYAKUKISOKINGAKU], "10000");
    EXPECT_EQ(records[0][TEKIYOU_JYOUDAN], "均等償却");

    // For the inherited asset, the acquisition year and month come from service 20240301 (06, 03),
    // not from 19990101. The depreciation before adjustment is the taken-over 500,000 at rate
    // 1.000.
    EXPECT_EQ(records[1][SYOUKYAKURITU], "1.000");
    EXPECT_EQ(records[1][SYUTOKUNENGETU_NEN], "06");
    EXPECT_EQ(records[1][SYUTOKUNENGETU_TUKI], "03");
    EXPECT_EQ(records[1][CHOUSEIMAESYOUKYAKUGAKU], "500000");
    EXPECT_EQ(records[1][TEKIYOU_JYOUDAN], "相続により取得");

    EXPECT_EQ(records[2][KAITEISYUTOKUKAGAKU], "1000");
    EXPECT_EQ(records[2][SYOUKYAKUKISOKINGAKU], "1");
    EXPECT_EQ(records[2][TEKIYOU_JYOUDAN], "");

    // Share 3333 shows as one decimal of a percent, "33.3"; months 7 fill the period of
    // depreciation.
    EXPECT_EQ(records[3][JIGYOUSENYUWARIAI], "33.3");
    EXPECT_EQ(records[3][SYOUKYAKUKIKAN], "7");
}

TEST_F(Sisan, FiguresFollowTheRoundingModeOfTheDataSet) {
    // Guarantee 1,000,008 x 0.06552 = 65,520.52; before adjustment 1,001 x 0.333 = 333.333.
    Add({.method = 8, .life = 10, .rate = 333, .cost = Y(1000008), .opening = Y(1001)});
    // Mode 0 rounds half up (65,520.52 up, 333.333 down), mode 1 rounds any fraction up, and mode
    // 2 drops it.
    const char* guarantee[] = {"65521", "65521", "65520"};
    const char* unadjusted[] = {"333", "334", "333"};
    for (int mode = 0; mode < 3; ++mode) {
        const SisanList records = Convert(mode);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0][SYOUKYAKUHOSYOUGAKU], guarantee[mode]) << mode;
        EXPECT_EQ(records[0][CHOUSEIMAESYOUKYAKUGAKU], unadjusted[mode]) << mode;
        ClBkrConnect::Inst()->Terminate();
    }
}

// Each case puts a fine asset first and the bad one second. The fault must name asset index 1, the
// case's name, the kind and the field, and its detail must end with that field's element.
TEST_F(Sisan, AValueThatCannotBeWrittenFailsTheConversion) {
    struct Case {
        const char* what;
        AssetRow row;
        SisanFault::Kind kind;
        SisanField field;
    };
    const Case cases[] = {
        {"quantity 1e9", {.quantity = "1e9"}, SisanFault::kTooWide, SUURYO},
        {"quantity 1e20", {.quantity = "1e20"}, SisanFault::kOverflow, SUURYO},
        {"life 1000", {.life = 1000}, SisanFault::kTooWide, TAIYOUNENSU},
        {"life beyond the tables",
         {.method = 8, .life = 102},
         SisanFault::kLifeOutOfTable,
         SYOUKYAKUHOSYOUGAKU},
        {"negative life",
         {.method = 5, .life = -3},
         SisanFault::kLifeOutOfTable,
         SYOUKYAKUHOSYOUGAKU},
        // Months past 12, a share below 0, a rate above 1 (10.000 would not fit its field), and
        // special and increased depreciation beyond the cost never reach the link: the books
        // refuse the asset.
        {"cost of a trillion yen",
         {.cost = Y(1000000000000)},
         SisanFault::kTooWide,
         SYUTOKUKINGAKU},
        {"era year 100", {.acquired = 19680101}, SisanFault::kTooWide, SYUTOKUNENGETU_NEN},
        {"small-amount share",
         {.method = 7, .cost = Y(1000000000000), .acquired = 20240101},
         SisanFault::kOverflow,
         SYUTOKUKINGAKU},
    };
    for (const Case& c : cases) {
        // Emptying the table each time keeps the fine row at index 0 and the case's row at index
        // 1.
        Exec("DELETE FROM fixed_assets");
        Add({.name = "fine"});
        AssetRow row = c.row;
        row.name = c.what;
        Add(row);
        const SisanList records = Convert(0, 0);
        EXPECT_TRUE(records.empty()) << c.what;
        // The second asset, by its name and the field; the value that did not fit may follow.
        SisanFault expected;
        expected.kind = c.kind;
        expected.assetIndex = 1;
        expected.assetName = c.what;
        expected.field = c.field;
        // rfind at position 0 returning 0 means the reason begins with the expected description;
        // the text that follows may carry the value.
        EXPECT_EQ(m_fault.reason.rfind(expected.Describe(), 0), 0u) << m_fault.reason;
        EXPECT_TRUE(m_fault.detail.ends_with(std::string("項目：") + kSisanFields[c.field].element))
            << m_fault.detail;
        ClBkrConnect::Inst()->Terminate();
    }
}

// Only modes 0, 1 and 2 are accepted; 3 makes the conversion throw with this reason.
TEST_F(Sisan, ARoundingModeOutsideTheThreeFailsTheConversion) {
    Add({});
    Convert(3, 0);
    EXPECT_EQ(m_fault.reason, "the data set's rounding mode is not 0, 1 or 2");
}

// A date before every era in the books leaves the era name empty and writes the year as "00".
TEST_F(Sisan, ADateBeforeTheFirstEraHasYearZero) {
    Add({.acquired = 18000101});
    const SisanList records = Convert();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][SYUTOKUNENGETU_GENGO], "");
    EXPECT_EQ(records[0][SYUTOKUNENGETU_NEN], "00");
}
