#include <set>
#include <string>

#include "depreciation_link/ListofItems.h"
#include "link_test/AppSupport.h"

using namespace depreciation_link;

namespace {

class DemoRegister : public link_test::ConnectedHome {
protected:
    static void SetUpTestSuite() { OpenHome("demo-blue"); }
    static void TearDownTestSuite() { CloseHome(); }
};

}  // namespace

// The demo blue-form individual's register, through the load and the conversion.
TEST_F(DemoRegister, ExportsEveryMethodWithTheSmallAmountsMergedLast) {
    const StDATAINFO data = Selected();
    ClaListofItems items;
    FixedAssetList assets;
    SisanList records;
    items.LoadFixedAssets(assets, data, 7);
    items.ConvertToSisanRecords(assets, records, data);

    // Twelve assets kept: the small-amount asset of 2023, the asset removed in 2023 and the
    // construction in progress leave; the two small-amount assets of 2024 become one record.
    ASSERT_EQ(assets.size(), 12u);
    ASSERT_EQ(records.size(), 11u);
    std::set<std::string> methods, remarks;
    int transitional = 0;
    for (const SisanRecord& r : records) {
        methods.insert(r[SYOUKYAKUHOUHOU]);
        remarks.insert(r[TEKIYOU_JYOUDAN]);
        if (r[KEIKASOTI] == "1") ++transitional;
        for (int f = 0; f < kSisanFieldCount; ++f) {
            EXPECT_LT(r.fields[f].size(), kSisanFields[f].width);
        }
    }
    EXPECT_EQ(methods, (std::set<std::string>{"1", "2", "3", "4", "6"}));
    EXPECT_EQ(transitional, 1);
    for (const char* remark : {"改定償却", "均等償却", "相続により取得", "令和6年6月売却",
                               "賃貸用（３階建て・全", "措法28の2"}) {
        EXPECT_EQ(remarks.count(remark), 1u) << remark;
    }
    const SisanRecord& small = records.back();
    EXPECT_EQ(small[SISANMEI], "少額減価償却資産");
    EXPECT_EQ(small[SYUTOKUKINGAKU], "143000");  // 98,000 + 60 % of 75,000
    EXPECT_EQ(small[HITUYOUKEIHISANNYUUGAKU], "143000");
}
