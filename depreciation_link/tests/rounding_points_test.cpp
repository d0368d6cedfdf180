// Each rounding a register figure passes through, with a case on each side of its rounding
// point: the business share of a small-amount asset (rounded up to whole yen), the guarantee
// amount and the depreciation before adjustment (the data set's mode), the uniform base (cut
// to whole yen, its limit rate cut to two places) and the quantity (half up at two places).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "depreciation_link/ListofItems.h"
#include "register_home.h"

using namespace depreciation_link;

namespace {

class RoundingPoints : public RegisterHome {
protected:
    // The record of the one asset `row`, converted with the rounding mode given.
    SisanRecord Converted(const AssetRow& row, int rounding = 0) {
        Exec("DELETE FROM fixed_assets");
        Add(row);
        StDATAINFO data = Connect();
        data.rounding = static_cast<BYTE>(rounding);
        ClaListofItems items;
        FixedAssetList assets;
        items.LoadFixedAssets(assets, data, 7);
        SisanList records(1);
        items.ConvertToSisanRecords(assets, records, data);
        ClBkrConnect::Inst()->Terminate();
        return records.size() == 1 ? records[0] : SisanRecord{};
    }
};

TEST_F(RoundingPoints, TheBusinessShareOfASmallAmountAssetIsRoundedUp) {
    struct Case {
        const char* what;
        long long cost;
        int ratio;
        const char* share;
    };
    const Case cases[] = {
        {"whole yen stays", Y(10000), 5000, "5000"},
        {"a ten-thousandth above", Y(10000) + 2, 5000, "5001"},
        {"0.3 above", Y(10003), 1000, "1001"},
        {"half", Y(10005), 1000, "1001"},
        {"0.9 above", Y(10009), 1000, "1001"},
        {"all of it", Y(10009), 10000, "10009"},
    };
    for (const Case& c : cases) {
        const SisanRecord r =
            Converted({.method = 7, .cost = c.cost, .acquired = 20240301, .ratio = c.ratio});
        EXPECT_EQ(r[SYUTOKUKINGAKU], c.share) << c.what;
        EXPECT_EQ(r[HITUYOUKEIHISANNYUUGAKU], c.share) << c.what;
    }
}

TEST_F(RoundingPoints, GuaranteeAndUnadjustedFollowTheModeOnBothSidesOfHalf) {
    // Guarantee: the cost times 0.06552; before adjustment: the opening value times the rate.
    struct Case {
        const char* what;
        long long cost, opening;
        int rate;
        const char* guarantee[3];  // modes 0 (half up), 1 (up), 2 (down)
        const char* unadjusted[3];
    };
    const Case cases[] = {
        {"exact", Y(1000000), Y(1000), 333, {"65520", "65520", "65520"}, {"333", "333", "333"}},
        {"below half",
         Y(1000001),
         Y(1001),
         333,
         {"65520", "65521", "65520"},
         {"333", "334", "333"}},
        {"above half",
         Y(1000008),
         Y(1003),
         500,
         {"65521", "65521", "65520"},
         {"502", "502", "501"}},
    };
    for (const Case& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            const SisanRecord r = Converted(
                {.method = 8, .life = 10, .rate = c.rate, .cost = c.cost, .opening = c.opening},
                mode);
            EXPECT_EQ(r[SYOUKYAKUHOSYOUGAKU], c.guarantee[mode]) << c.what << " mode " << mode;
            EXPECT_EQ(r[CHOUSEIMAESYOUKYAKUGAKU], c.unadjusted[mode]) << c.what << " mode " << mode;
        }
    }
}

TEST_F(RoundingPoints, UniformBaseAndQuantityRoundWhereTheyShould) {
    struct Case {
        const char* what;
        AssetRow row;
        SisanField field;
        const char* text;
    };
    const Case cases[] = {
        {"five percent, 0.45 cut",
         {.cost = Y(1000009), .uniform = 1},
         SYOUKYAKUKISOKINGAKU,
         "50000"},
        {"five percent, 0.95 cut",
         {.cost = Y(1000019), .uniform = 1},
         SYOUKYAKUKISOKINGAKU,
         "50000"},
        {"limit rate 33.6 % cut to 33 %",
         {.kind = 10, .method = 2, .cost = Y(100000), .uniform = 1, .limitValue = 336000},
         SYOUKYAKUKISOKINGAKU,
         "33000"},
        {"limit rate 33.4 % cut to 33 %",
         {.kind = 10, .method = 2, .cost = Y(100000), .uniform = 1, .limitValue = 334000},
         SYOUKYAKUKISOKINGAKU,
         "33000"},
        {"quantity below half", {.quantity = "2.3449"}, SUURYO, "2.34"},
        {"quantity at half", {.quantity = "2.3450"}, SUURYO, "2.35"},
        {"quantity above half", {.quantity = "2.3451"}, SUURYO, "2.35"},
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(c.row)[c.field], c.text) << c.what;
}

}  // namespace
