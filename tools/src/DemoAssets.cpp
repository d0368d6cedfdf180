#include "DemoAssets.h"

#include <string>

namespace tools {

namespace {

// Amounts in yen; the register stores ten-thousandths.
struct DemoAsset {
    const char8_t* name;
    const char8_t* quantity;
    const char8_t* memo;
    int kind, method, life, rate;  // rate in thousandths
    long long cost, opening, base, depreciation, closing;
    int acquired, service;
    int category;  // 1 general business, 2 real estate, 3 agriculture
    int ratio = 10000;
    int months = 12;
    int retirementKind = 0, retired = 0;
    int uniform = 0;
    long long revisedCost = 0;
    int inherited = 0;
    long long inheritedValue = 0;
};

const DemoAsset kAssets[] = {
    {u8"駅前店舗", u8"1棟", u8"", 1, 6, 22, 46, 8800000, 5662800, 8800000, 404800, 5258000,
     20160401, 20160401, 1},
    // Acquired in June 2012: the transitional measure of the 250 % declining balance.
    {u8"配送用トラック", u8"1台", u8"", 3, 5, 5, 500, 3000000, 1, 1, 0, 1, 20120615, 20120615, 1},
    {u8"業務用冷蔵庫", u8"2台", u8"", 4, 8, 6, 333, 1200000, 578289, 578289, 192570, 385719,
     20220301, 20220301, 1, 8000},
    // Its depreciation before adjustment is below the guarantee amount: the revised rate.
    {u8"作業用ミシン", u8"1台",  u8"", 4,     8,  4, 500, 400000, 50000, 50000, 49999, 1,
     20210105,         20210105, 1,    10000, 12, 0, 0,   0,      50000},
    {u8"賃貸アパート", u8"1棟", u8"賃貸用（３階建て・全１２戸）家賃収入分", 2, 6, 47, 22, 30000000,
     26700000, 30000000, 660000, 26040000, 20190101, 20190101, 2},
    {u8"トラクター", u8"1台", u8"",     5,        2, 7,     142, 2500000, 75000, 2500000,
     25000,          50000,   20050401, 20050401, 3, 10000, 12,  0,       0,     1},
    {u8"旧型レジスター", u8"1台", u8"令和6年6月売却", 4, 1, 5, 369, 400000, 1, 1, 0, 0, 20060701,
     20060701, 1, 10000, 6, 4, 20240630},
    {u8"展示ケース", u8"3台", u8"", 4, 3, 3, 334, 180000, 120000, 180000, 60000, 60000, 20230510,
     20230510, 1},
    {u8"ノートパソコン", u8"1台", u8"", 4, 4, 3, 334, 190000, 0, 190000, 63333, 126667, 20240210,
     20240210, 1},
    {u8"事務用椅子", u8"4脚", u8"", 4, 7, 0, 0, 98000, 0, 98000, 98000, 0, 20240115, 20240115, 1},
    {u8"タブレット端末", u8"1台", u8"", 4, 7, 0, 0, 75000, 0, 75000, 45000, 0, 20240905, 20240905,
     1, 6000},
    // Leaves the export: a small-amount asset of the year before, an asset removed the year
    // before, construction in progress (kind 11).
    {u8"電子レンジ", u8"1台", u8"", 4, 7, 0, 0, 28000, 0, 0, 0, 0, 20231120, 20231120, 1},
    {u8"旧倉庫", u8"1棟", u8"", 1, 6, 15, 67, 1500000, 0, 1500000, 0, 0, 19990401, 19990401, 1,
     10000, 0, 5, 20231215},
    {u8"新店舗（建設中）", u8"", u8"", 11, 6, 0, 0, 2000000, 0, 0, 0, 2000000, 20240901, 20240901,
     1},
    {u8"農機具倉庫", u8"1棟",  u8"", 1,     6,  15, 67, 1800000, 0, 900000, 50250, 849750,
     19950401,       20240301, 3,    10000, 10, 0,  0,  0,       0, 1,      900000},
};

// Asset codes of letters and digits, as the export to the depreciation target needs them.
std::string Code(int no) {
    std::string digits = std::to_string(no);
    return "D" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

}  // namespace

void DemoAssets(BookWriter& w, int dataNo) {
    int no = 0;
    for (const DemoAsset& a : kAssets) {
        FixedAssetRow row = AssetInYen(++no, a);
        row.code = Code(no);
        row.memo = U(a.memo);
        row.retirementKind = a.retirementKind;
        row.retired = a.retired;
        row.ratio = a.ratio;
        row.months = a.months;
        row.category = a.category;
        row.uniform = a.uniform;
        row.inherited = a.inherited;
        row.inheritedValue = Yen(a.inheritedValue);
        // The year's depreciation reaches necessary expenses by the business-use share.
        row.expense = Yen(a.depreciation * a.ratio / 10000);
        w.FixedAsset(dataNo, row);
    }
}

}  // namespace tools
