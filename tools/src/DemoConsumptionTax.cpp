/*
 * Builds three consumption-tax demo data sets: a general-taxation individual (4), a
 * simplified-taxation individual (5) and a corporation whose year starts in April (6). Each writes
 * its data-set header, then the chart through Chart, then twelve months of journals whose lines
 * come from Side. It ends with a user bound to that data set. Fixed assets go in through Asset.
 * Two of the sets also store a saved return, which SavedReturn lays out as bytes and inserts as a
 * hex blob.
 */
#include "DemoConsumptionTax.h"

#include "books/Vocabulary.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tools {

namespace {

// Journal codes are the chart's account numbers times 10000, so 1110 in the chart is 11100000
// here.
constexpr int kBank = 1110 * 10000;
constexpr int kSales = 4010 * 10000;
constexpr int kPurchases = 5110 * 10000;
constexpr int kRent = 6110 * 10000;
constexpr int kRepairs = 6120 * 10000;
constexpr int kInterest = 7110 * 10000;
constexpr int kLoss = 8110 * 10000;

// The accounts the consumption-tax return and its refund statements read, and the lines of the
// classification hierarchy above them that the product's charts hold, each before the accounts
// under it (the class totals the refund statement takes come below).
const ChartRow kChart[] = {
    {1000, 0, nullptr, 1, books::cls::kAssets},
    {1100, 0, nullptr, 1, books::cls::kCurrentAssets},
    {1110, 0, u8"普通預金", 1, 0x80880010},
    {3000, 0, nullptr, 2, books::cls::kNetAssets},
    {3900, 0, nullptr, 2, books::cls::kLiabilitiesAndNetAssets},
    {4000, 0, nullptr, 2, books::cls::kNetSales},
    {4010, 0, u8"売上高", 2, books::cls::kNetSales},
    {5000, 0, nullptr, 1, books::cls::kCostOfSales},
    {5110, 0, u8"仕入高", 1, books::cls::kPurchases},
    {5900, 0, nullptr, 2, books::cls::kGrossProfit},
    {6110, 0, u8"地代家賃", 1, 0x40882040},
    {6120, 0, u8"修繕費", 1, 0x40882010},
    {6900, 0, nullptr, 2, books::cls::kOperatingIncome},
    {7110, 0, u8"支払利息", 1, books::cls::kNonOperatingExpenses},
    {7900, 0, nullptr, 2, books::cls::kOrdinaryIncome},
    {8110, 0, u8"固定資産除却損", 1, 0x40440080},
    {8900, 0, nullptr, 2, books::cls::kIncomeBeforeTaxes},
    {9000, 0, nullptr, 2, books::cls::kNetIncome},
};
constexpr int kTaxPaid = 1190 * 10000;
constexpr int kTaxReceived = 2140 * 10000;
// A corporation keeps its books tax-exclusive, its taxes collected by the provisional tax
// accounts, and closes its chart with the profit carried to the next year.
const ChartRow kCorporateClose[] = {
    {1190, 0, u8"仮払消費税", 1, books::cls::kTaxPaid},
    {2000, 0, nullptr, 2, books::cls::kLiabilities},
    {2100, 0, nullptr, 2, books::cls::kCurrentLiabilities},
    {2140, 0, u8"仮受消費税", 2, books::cls::kTaxReceived},
    {9100, 0, nullptr, 2, books::cls::kProfitBroughtForward},
    {9200, 0, nullptr, 2, books::cls::kUnappropriatedProfit},
};

// The chart, then the class totals the corporate refund statement takes as they are.
void Chart(BookWriter& w, int dataNo, bool corporation) {
    // A copy, so the corporate closing rows are appended after the shared rows and the shared
    // table stays unchanged.
    std::vector<ChartRow> rows(std::begin(kChart), std::end(kChart));
    if (corporation)
        rows.insert(rows.end(), std::begin(kCorporateClose), std::end(kCorporateClose));
    w.Chart(dataNo, rows);
    const struct {
        int account;
        std::uint32_t classCode;
        const char8_t* name;
    } totals[] = {{5100, books::cls::kPurchases, u8"仕入高計"},
                  {6100, books::cls::kSellingAdmin, u8"販売費及び一般管理費計"},
                  {7100, books::cls::kNonOperatingExpenses, u8"営業外費用計"},
                  {8100, books::cls::kExtraordinaryLoss, u8"特別損失計"}};
    // The total accounts take sequence values 101 to 104, written after the chart rows.
    int seq = 100;
    for (const auto& t : totals) {
        w.Account(dataNo, {t.account * 10000, ++seq, U(t.name), "", 2, 1, t.classCode});
    }
}

// Takes a tax-inclusive amount in yen; the trailing parameters default to zero, which leaves a
// line with no tax.
JournalSide Side(int code, std::int64_t yen, int taxClass = 0, int rate = 0, int type = 0,
                 int dept = 0) {
    JournalSide s;
    s.code = code;
    s.dept = dept;
    s.amount = Yen(yen);
    // Tax inside the inclusive amount, truncated: 330000 at 10 gives 3300000 / 110 = 30000, and
    // 54000 at 8 gives 4000; a rate of 0 gives no tax whatever the class.
    s.tax = rate != 0 ? Yen(yen * rate / (100 + rate)) : 0;
    s.taxClass = taxClass;
    s.rate = rate;
    s.businessType = type;
    return s;
}

// An asset put into service on the day it was acquired, which serves `months` of the year.
void Asset(BookWriter& w, int dataNo, int assetNo, int kind, int acquired, std::int64_t yen,
           int category, int months) {
    // Fields not named here keep the defaults of FixedAssetRow.
    w.FixedAsset(dataNo, {.assetNo = assetNo,
                          .name = "asset",
                          .kind = kind,
                          .cost = Yen(yen),
                          .acquired = acquired,
                          .service = acquired,
                          .months = months,
                          .category = category});
}

// A saved consumption-tax return: the header the link's fit test reads, then amounts (yen) at
// their offsets. Only the bytes up to the last one used are stored; the rest reads as zero.
struct SavedHeader {
    int kind;  // 1 general, 2 simplified
    int deductionMethod;
    int sales, purchase;
    long start, end;
    long rangeFirst, rangeLast;
    int niwari = 0;
};

void SavedReturn(BookWriter& w, int dataNo, const SavedHeader& h,
                 const std::vector<std::pair<int, std::int64_t>>& yen,
                 const std::vector<std::pair<int, int>>& codes = {}) {
    // Zero-filled and long enough for the header bytes up to 17344; unset fields read as zero.
    std::vector<unsigned char> bytes(17352, 0);
    // Writes the low `width` bytes of the value, lowest byte first; the unsigned cast gives
    // negative values their two's-complement bytes.
    auto put = [&](int offset, std::int64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[offset + i] =
                static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
    };
    bytes[3] = static_cast<unsigned char>(h.kind);
    // Stored one higher than the data set's method, so method 1 is written as 2.
    bytes[4] = static_cast<unsigned char>(h.deductionMethod + 1);
    bytes[6] = static_cast<unsigned char>(h.sales);
    bytes[7] = static_cast<unsigned char>(h.purchase);
    put(9, h.start, 4);
    put(13, h.end, 4);
    put(17, h.start, 4);
    put(21, h.end, 4);
    put(29, h.rangeFirst, 4);
    put(33, h.rangeLast, 4);
    bytes[39] = 1;  // no interim closing
    bytes[17344] = static_cast<unsigned char>(h.niwari);
    for (const auto& [offset, amount] : yen) {
        // Grows the buffer for an amount that would run past its end; the offsets used below all
        // fit.
        if (offset + 8 > static_cast<int>(bytes.size())) bytes.resize(offset + 8, 0);
        // Amounts are given in yen and stored as Yen values over eight bytes.
        put(offset, Yen(amount), 8);
    }
    // Single-byte codes are written last, so they win over any amount byte at the same offset.
    for (const auto& [offset, code] : codes) bytes[offset] = static_cast<unsigned char>(code);
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) {
        // Two uppercase hex digits per byte, for the X'...' blob literal; 17352 bytes become 34704
        // characters.
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    w.Exec(("INSERT INTO saved_tax_returns(data_no, content) VALUES (" + std::to_string(dataNo) +
            ", X'" + hex + "')")
               .c_str());
}

void GeneralIndividual(BookWriter& w) {
    const int no = 4;
    w.DataSet({.dataNo = no,
               .companyName = U(u8"佐藤 一郎（原則課税）"),
               .periodStart = 20240101,
               .periodEnd = 20241231,
               .form = 3,
               .businessKind = 3,
               .taxationType = 2,
               .deductionMethod = 0,
               .taxInclusive = 1});
    Chart(w, no, false);
    // Sales and purchases below carry department 1, rent and repairs department 2.
    w.Department(no, 1, U(u8"事業部"), 0, 0, 1);
    w.Department(no, 2, U(u8"不動産部"), 0, 0, 3);
    int txn = 0;
    for (int pos = 1; pos <= 12; ++pos) {
        // pos is the month, so March gives 20240300 and its sale is dated 20240305.
        const int day = 20240000 + pos * 100;
        w.Journal(no, ++txn, 1, day + 5, pos, Side(kBank, 330000, 0, 0, 0, 1),
                  Side(kSales, 330000, 10, 10, 5, 1), U(u8"売上"));
        w.Journal(no, ++txn, 1, day + 10, pos, Side(kPurchases, 110000, 21, 10, 0, 1),
                  Side(kBank, 110000, 0, 0, 0, 1), U(u8"仕入"));
        // Rate 0 leaves the rent line with no tax, though it has a tax class.
        w.Journal(no, ++txn, 1, day + 15, pos, Side(kRent, 60000, 24, 0, 0, 2),
                  Side(kBank, 60000, 0, 0, 0, 2), U(u8"地代"));
        w.Journal(no, ++txn, 1, day + 20, pos, Side(kRepairs, 22000, 22, 10, 0, 2),
                  Side(kBank, 22000, 0, 0, 0, 2), U(u8"修繕"));
    }
    // The months served match the months to the year's end: June to December is 7, September to
    // December is 4.
    Asset(w, no, 1, 1, 20240610, 880000, 1, 7);
    Asset(w, no, 2, 2, 20240901, 2200000, 2, 4);
    w.User("demo-general", U(u8"原則課税デモ"), no, no);
}

void SimplifiedIndividual(BookWriter& w) {
    const int no = 5;
    w.DataSet({.dataNo = no,
               .companyName = U(u8"高橋 花子（簡易課税）"),
               .periodStart = 20240101,
               .periodEnd = 20241231,
               .form = 3,
               .businessKind = 1,
               .taxationType = 1,
               .mainBusinessType = 2,
               .taxInclusive = 1});
    Chart(w, no, false);
    int txn = 0;
    for (int pos = 1; pos <= 12; ++pos) {
        const int day = 20240000 + pos * 100;
        w.Journal(no, ++txn, 1, day + 3, pos, Side(kBank, 110000), Side(kSales, 110000, 10, 10, 1),
                  U(u8"卸売"));
        w.Journal(no, ++txn, 1, day + 6, pos, Side(kBank, 220000), Side(kSales, 220000, 10, 10, 2),
                  U(u8"小売"));
        // Side has no parameter for the reduced rate, so it is set on the line afterwards; 54000
        // at 8 carries 4000 of tax.
        JournalSide food = Side(kSales, 54000, 10, 8, 2);
        food.reduced = 1;
        w.Journal(no, ++txn, 1, day + 9, pos, Side(kBank, 54000), food, U(u8"食料品小売"));
        w.Journal(no, ++txn, 1, day + 12, pos, Side(kBank, 33000), Side(kSales, 33000, 10, 10, 5),
                  U(u8"修理サービス"));
        w.Journal(no, ++txn, 1, day + 15, pos, Side(kPurchases, 77000, 21, 10), Side(kBank, 77000),
                  U(u8"仕入"));
    }
    // The return saved for the year: wholesale (type 1) and retail (type 2) at 10 %, food
    // retail at 8 % reduced, a bad debt at 10 %.
    SavedReturn(w, no, {2, 0, 0, 0, 20240101, 20241231, 20240101, 20241231},
                {{13515, 1200000},
                 {13523, 120000},
                 {13531, 1320000},
                 {13539, 2400000},
                 {13547, 240000},
                 {13555, 2640000},
                 {14844, 600000},
                 {14852, 48000},
                 {14860, 648000},
                 {13347, 10000},
                 {13355, 1000},
                 {13363, 11000}});
    w.User("demo-simple", U(u8"簡易課税デモ"), no, no);
}

void CorporationWithAssets(BookWriter& w) {
    const int no = 6;
    // taxPaidCode and taxReceivedCode point at the provisional tax accounts, which the chart holds
    // only because Chart is called with corporation set.
    w.DataSet({.dataNo = no,
               .companyName = U(u8"株式会社さくら商事"),
               .periodStart = 20240401,
               .periodEnd = 20250331,
               .taxationType = 2,
               .deductionMethod = 1,
               .taxPaidCode = kTaxPaid,
               .taxReceivedCode = kTaxReceived});
    Chart(w, no, true);
    int txn = 0;
    for (int pos = 1; pos <= 12; ++pos) {
        // Maps the year's positions to months: pos 1 gives April, pos 9 December, pos 10 January
        // and pos 12 March.
        const int month = (pos + 2) % 12 + 1;
        // April to December fall in 2024 and January to March in 2025, so pos 10 gives 20250100.
        const int day = (month >= 4 ? 20240000 : 20250000) + month * 100;
        w.Journal(no, ++txn, 1, day + 5, pos, Side(kBank, 1100000),
                  Side(kSales, 1100000, 10, 10, 1), U(u8"売上"));
        w.Journal(no, ++txn, 1, day + 8, pos, Side(kPurchases, 440000, 21, 10), Side(kBank, 440000),
                  U(u8"仕入"));
        w.Journal(no, ++txn, 1, day + 10, pos, Side(kRent, 150000, 24), Side(kBank, 150000),
                  U(u8"地代"));
        w.Journal(no, ++txn, 1, day + 12, pos, Side(kInterest, 12000), Side(kBank, 12000),
                  U(u8"支払利息"));
    }
    // One loss entry outside the monthly loop, on the year's last day and with no tax class.
    w.Journal(no, ++txn, 1, 20250331, 18, Side(kLoss, 90000), Side(kBank, 90000),
              U(u8"固定資産除却"));
    // Acquired on 20240701, the first asset serves 9 months to March; the second serves 6. The
    // third was acquired the day before the year starts and serves all 12.
    Asset(w, no, 1, 1, 20240701, 3300000, 1, 9);
    Asset(w, no, 2, 9, 20241001, 600000, 1, 6);
    Asset(w, no, 3, 1, 20240331, 1000000, 1, 12);
    // The return saved for the year, with its refund statement (tax-excluded bookkeeping).
    SavedReturn(w, no, {1, 1, 0, 0, 20240401, 20250331, 20240401, 20250331},
                {{12611, 12000000},
                 {12619, 1200000},
                 {12627, 13200000},
                 {14340, 500000},
                 {14348, 40000},
                 {14356, 540000},
                 {12643, 1500},
                 {9868, 4800000},
                 {9876, 4800000},
                 {9884, 1800000},
                 {9892, 1800000},
                 {9932, 3000000},
                 {9948, 600000}},
                {{9866, 2}, {9867, 2}});
    w.User("demo-corp2", U(u8"法人デモ（資産取得）"), no, no);
}

}  // namespace

// Writes data sets 4, 5 and 6 in that order.
void DemoConsumptionTax(BookWriter& w) {
    GeneralIndividual(w);
    SimplifiedIndividual(w);
    CorporationWithAssets(w);
}

}  // namespace tools
