/*
 * Builds a small fixed-asset register row by row through the RegisterHome fixture, then checks
 * what ClaListofItems::LoadFixedAssets keeps from it. The tests cover which rows survive and in
 * what order, how the category code filters them, and that a failed register call leaves the list
 * empty. Rows are always added before Connect is called. CategoryCodeKeeps is checked on its own
 * against a full table of codes and income categories.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "depreciation_link/ListofItems.h"
#include "register_home.h"

using namespace depreciation_link;

namespace {

// Keeps list order, so comparing against a vector checks both which assets were kept and their
// register order.
std::vector<std::string> Names(const FixedAssetList& list) {
    std::vector<std::string> names;
    for (const FixedAssetEntry& e : list) names.emplace_back(e.asset.name);
    return names;
}

}  // namespace

class AssetLoad : public RegisterHome {};

// Each case is added as one register row named after the case, and kept cases are expected in the
// order they were added. The boundaries this walks: an expense exactly at the upper bound stays,
// and one above it goes. Retirement kinds 4 and 5 dated before the year go, but one dated on its
// first day stays. Method 7 stays only when acquired within the year.
TEST_F(AssetLoad, KeepsTheAssetsOfTheExportInRegisterOrder) {
    struct Case {
        const char* name;
        AssetRow row;
        bool kept;
    };
    const long long upper = Y(99999999999);
    const Case cases[] = {
        // An expense below 0 never reaches the link: the books refuse the asset.
        {"expense 0", {.expense = 0}, true},
        {"expense at the upper bound",
         {.cost = upper, .depreciation = upper, .expense = upper},
         true},
        {"expense above the upper bound",
         {.cost = upper + 1, .depreciation = upper + 1, .expense = upper + 1},
         false},
        {"kind 11", {.kind = 11, .depreciation = 0, .expense = 0}, false},
        {"retired before the year",
         {.closing = 0, .retirementKind = 4, .retired = 20231231},
         false},
        {"removed before the year",
         {.closing = 0, .retirementKind = 5, .retired = 20230101},
         false},
        {"retired on the first day",
         {.closing = 0, .retirementKind = 4, .retired = 20240101},
         true},
        {"other retirement kind", {.retirementKind = 3, .retired = 20230101}, true},
        {"small amount of the year", {.method = 7, .acquired = 20240101}, true},
        {"small amount of an earlier year", {.method = 7, .acquired = 20231231}, false},
        {"other method of an earlier year", {.method = 5, .acquired = 20231231}, true},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        AssetRow row = c.row;
        row.name = c.name;
        Add(row);
        if (c.kept) expected.push_back(c.name);
    }
    const StDATAINFO data = Connect();
    ClaListofItems items;
    // The three default entries must be cleared by the load; if they were not, Names would start
    // with three empty names.
    FixedAssetList assets(3);  // a load starts from an empty list
    // Code 7 keeps every income category (see the table below), so no case here is dropped by
    // category.
    items.LoadFixedAssets(assets, data, 7);
    EXPECT_EQ(Names(assets), expected);
    // The year record travels with the asset.
    const long long expense = assets[1].year.expenseAmount;
    EXPECT_EQ(expense, upper);
}

// Reading the table: codes 1, 2 and 4 each keep a single category (1, 2 and 3). Codes 3, 5, 6 and
// 7 keep category 0 together with the union of their single-category parts; for example, 5 keeps
// 0, 1 and 3.
TEST(CategoryCode, TakesTheChosenBusinessCategories) {
    // Rows: codes 1..7; columns: income categories 0..3.
    const bool expected[7][4] = {
        {false, true, false, false}, {false, false, true, false}, {true, true, true, false},
        {false, false, false, true}, {true, true, false, true},   {true, false, true, true},
        {true, true, true, true},
    };
    for (short code = 1; code <= 7; ++code) {
        for (int category = 0; category <= 3; ++category) {
            EXPECT_EQ(CategoryCodeKeeps(code, category), expected[code - 1][category])
                << "code " << code << " category " << category;
        }
    }
    // Code 0 lies outside the table and still keeps category 3.
    EXPECT_TRUE(CategoryCodeKeeps(0, 3));
}

TEST_F(AssetLoad, FiltersByCategoryUnlessTheBusinessKindHasOne) {
    for (int category = 1; category <= 3; ++category) {
        Add({.name = "category " + std::to_string(category), .category = category});
    }
    {
        const StDATAINFO data = Connect();
        ClaListofItems items;
        FixedAssetList assets;
        items.LoadFixedAssets(assets, data, 5);
        // Code 5 keeps categories 1 and 3, matching the table row {true, true, false, true}.
        EXPECT_EQ(Names(assets), (std::vector<std::string>{"category 1", "category 3"}));
        // The connection is ended here so that the second Connect, made after the business kind
        // changes, starts a new one.
        ClBkrConnect::Inst()->Terminate();
    }
    Exec("UPDATE data_sets SET business_kind = 2");
    const StDATAINFO data = Connect();
    ClaListofItems items;
    FixedAssetList assets;
    items.LoadFixedAssets(assets, data, 1);
    // Code 1 would keep only category 1, yet all three rows load: with business kind 2 the
    // category filter is not applied.
    EXPECT_EQ(assets.size(), 3u);
}

TEST_F(AssetLoad, AnEmptyRegisterLoadsNothing) {
    const StDATAINFO data = Connect();
    ClaListofItems items;
    // Two preset entries show that the load empties the list even when the register has no rows.
    FixedAssetList assets(2);
    items.LoadFixedAssets(assets, data, 7);
    EXPECT_TRUE(assets.empty());
}

TEST_F(AssetLoad, AFailedRegisterFailsTheLoadAndAnotherLoadStartsAfresh) {
    Add({.name = "good"});
    // A months value of 40000 makes the register call fail, and the "good" row read before it must
    // not survive.
    Add({.name = "bad", .months = 40000});
    const StDATAINFO data = Connect();
    ClaListofItems items;
    FixedAssetList assets;
    try {
        items.LoadFixedAssets(assets, data, 7);
        ADD_FAILURE() << "the load did not fail";
    } catch (const frame::Fault& fault) {
        EXPECT_EQ(fault.reason, "a call of the fixed-asset register failed (" +
                                    std::to_string(BKR_ERR_FAILED) + ")");
    }
    // The list is empty after the fault, so a failed load never hands on a partial register.
    EXPECT_TRUE(assets.empty());

    Exec("UPDATE fixed_assets SET months = 12");
    // The same items object and data are reused after the fault, and the reload yields both rows
    // with nothing left over from the failed attempt.
    items.LoadFixedAssets(assets, data, 7);
    EXPECT_EQ(assets.size(), 2u);
}
