/*
 * Writes the corporation's fixed-asset register into data set 1, the asset-kind masters of data
 * sets 1 and 2, and three breakdown rows for asset 9 of data set 2. Each register row starts from
 * AssetInYen over the table entry. It then gets its code, its accumulated amount and the year's
 * depreciation split between the selling and administrative share and the rest. The breakdowns go
 * in as one raw SQL insert built from quoted literals.
 */
#include "DemoAssetExport.h"

#include <string>

namespace tools {

namespace {

// Amounts in yen; the register stores ten-thousandths.
struct CorporateAsset {
    const char8_t* code;
    const char8_t* name;
    const char8_t* quantity;
    int kind, method, life, rate;  // rate in thousandths
    long long cost, opening, base, depreciation, closing, accumulated;
    int acquired, service;
    // Percent of the year's depreciation that goes to the selling and administrative amount;
    // entries that omit it take all of it there.
    int sgaShare = 100;
    long long revisedCost = 0;
};

// The corporation's register for its year from April 2024: every asset exports without an
// entry in the error list.
const CorporateAsset kCorporateAssets[] = {
    {u8"A00101", u8"本社社屋", u8"1棟", 1, 6, 38, 27, 60000000, 48660000, 60000000, 1620000,
     47040000, 12960000, 20120410, 20120501, 100},
    {u8"A00201", u8"駐車場舗装", u8"1式", 2, 6, 10, 100, 3000000, 1500000, 3000000, 300000, 1200000,
     1800000, 20190601, 20190601, 100},
    {u8"A00301", u8"NC旋盤", u8"2台", 3, 8, 10, 200, 12000000, 7680000, 7680000, 1536000, 6144000,
     5856000, 20220701, 20220701, 0, 12000000},
    {u8"A00401", u8"営業用車両", u8"1台", 4, 8, 6, 333, 3600000, 2400800, 2400800, 799466, 1601334,
     1998666, 20230401, 20230401, 100, 3600000},
    {u8"A00501", u8"応接セット", u8"1組", 5, 6, 8, 125, 800000, 600000, 800000, 100000, 500000,
     300000, 20220401, 20220401, 100},
    {u8"A00601", u8"販売管理ソフト", u8"1式", 6, 6, 5, 200, 1500000, 900000, 1500000, 300000,
     600000, 900000, 20220401, 20220401, 70},
};

struct Breakdown {
    const char8_t* number;
    const char8_t* name;
    int acquired;
    long long cost;
    // So 200 stands for two units, as in the keyboard set.
    int quantity;  // hundredths
};

// The lump-sum asset of the blue-form individual (asset 9).
const Breakdown kBreakdowns[] = {
    {u8"1", u8"ノートパソコン本体", 20240210, 150000, 100},
    {u8"2", u8"液晶モニター", 20240210, 30000, 100},
    {u8"3", u8"マウス・キーボード", 20240210, 10000, 200},
};

// Makes an SQL string literal by wrapping in single quotes and doubling each quote inside, so it's
// becomes 'it''s'; multi-byte UTF-8 characters pass through unchanged, since none of their bytes
// equals the quote byte.
std::string Q(const char8_t* text) {
    std::string out = "'";
    for (char c : std::string(reinterpret_cast<const char*>(text))) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string N(long long v) {
    return std::to_string(v);
}

}  // namespace

void DemoAssetExport(BookWriter& w) {
    int no = 0;
    for (const CorporateAsset& a : kCorporateAssets) {
        // Integer division truncates; for the software, 300000 * 70 / 100 = 210000, leaving 90000
        // for manufacturing, and the lathe's share of 0 sends all 1536000 there.
        const long long sga = a.depreciation * a.sgaShare / 100;
        // Asset numbers run 1 to 6 in table order.
        FixedAssetRow row = AssetInYen(++no, a);
        row.code = U(a.code);
        row.accumulated = Yen(a.accumulated);
        row.sgaShare = a.sgaShare;
        row.sgaAmount = Yen(sga);
        row.manufacturingAmount = Yen(a.depreciation - sga);
        w.FixedAsset(1, row);
    }

    for (int dataNo : {1, 2}) w.AssetKinds(dataNo);

    std::string lines =
        "INSERT INTO asset_breakdowns(data_no, asset_no, seq, number, name, acquisition_date,"
        " acquisition_cost, quantity) VALUES ";
    int seq = 0;
    for (const Breakdown& b : kBreakdowns) {
        ++seq;
        // The comma goes only before the second and later tuples; the first becomes (2, 9, 1, '1',
        // ..., 20240210, Yen(150000), 100).
        lines += std::string(seq > 1 ? ", " : "") + "(2, 9, " + N(seq) + ", " + Q(b.number) + ", " +
                 Q(b.name) + ", " + N(b.acquired) + ", " + N(Yen(b.cost)) + ", " + N(b.quantity) +
                 ")";
    }
    w.Exec(lines.c_str());
}

}  // namespace tools
