// Builds the demo home: a manufacturing corporation (April to March, interim closing), a blue-form
// individual and a white-form individual (January to December), the data sets of the
// consumption-tax and overview demos, one user for each of them and the builder's own login as
// the default user. Running it again makes books.db anew; settings/ and output/ stay.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DemoAssetExport.h"
#include "DemoAssets.h"
#include "DemoBreakdown.h"
#include "DemoConsumptionTax.h"
#include "DemoIncomeTax.h"
#include "DemoOverview.h"
#include "DemoQp58.h"
#include "books/BookWriter.h"
#include "books/Vocabulary.h"
#include "books/home.h"

using namespace tools;

namespace {

// Side values for the fourth ChartRow field: asset, cost and expense rows carry D, while
// liability, net-asset and sales rows carry C.
constexpr int D = 1, C = 2;

// The corporation's chart: every group and total line the statements use, posting accounts of
// the classes the statement, consumption-tax and overview tables expect, sub-accounts.
const std::vector<ChartRow> kCorporateChart = {
    {100, 0, nullptr, D, books::cls::kAssets},
    {110, 0, nullptr, D, books::cls::kCurrentAssets},
    {111, 0, u8"現金", D, 0x80888010},
    {112, 0, u8"普通預金", D, 0x80888020},
    {112, 1, u8"さくら通り銀行", D, 0},
    {112, 2, u8"青葉信用金庫", D, 0},
    {113, 0, u8"売掛金", D, 0x80884010},
    {113, 1, u8"株式会社北星工業", D, 0},
    {113, 2, u8"有限会社南風商店", D, 0},
    {114, 0, u8"商品", D, 0x80881080},
    {115, 0, u8"製品", D, 0x80881040},
    {116, 0, u8"原材料", D, 0x80881020},
    {117, 0, u8"仕掛品", D, 0x80881010},
    {119, 0, u8"仮払消費税", D, books::cls::kTaxPaid},
    {120, 0, nullptr, D, books::cls::kNoncurrentAssets},
    {121, 0, nullptr, D, books::cls::kTangibleAssets},
    {122, 0, u8"建物", D, 0x80848010},
    {123, 0, u8"機械装置", D, 0x80848020},
    {124, 0, u8"車両運搬具", D, 0x80848030},
    {125, 0, u8"減価償却累計額", C, 0x80848040},
    {130, 0, nullptr, D, books::cls::kIntangibleAssets},
    {131, 0, u8"ソフトウェア", D, 0x80844010},
    {140, 0, nullptr, D, books::cls::kInvestments},
    {141, 0, u8"差入保証金", D, 0x80842010},
    {150, 0, nullptr, D, books::cls::kDeferredAssets},
    {151, 0, u8"開業費", D, 0x80820010},
    {200, 0, nullptr, C, books::cls::kLiabilities},
    {210, 0, nullptr, C, books::cls::kCurrentLiabilities},
    {211, 0, u8"買掛金", C, 0x80480010},
    {211, 1, u8"東邦資材株式会社", C, 0},
    {211, 2, u8"丸三加工所", C, 0},
    {212, 0, u8"未払金", C, 0x80480020},
    {213, 0, u8"預り金", C, 0x80480030},
    {214, 0, u8"仮受消費税", C, books::cls::kTaxReceived},
    {215, 0, u8"未払法人税等", C, 0x80480050},
    {216, 0, u8"未払消費税", C, 0x80480060},
    {220, 0, nullptr, C, books::cls::kNoncurrentLiabilities},
    {221, 0, u8"長期借入金", C, 0x80440010},
    {300, 0, nullptr, C, books::cls::kNetAssets},
    {301, 0, u8"資本金", C, 0x80288000},
    {302, 0, u8"繰越利益剰余金", C, 0x80281048},
    {390, 0, nullptr, C, books::cls::kLiabilitiesAndNetAssets},
    {400, 0, nullptr, C, books::cls::kNetSales},
    {401, 0, u8"製品売上高", C, 0x40888100},
    {402, 0, u8"商品売上高", C, 0x40888200},
    {410, 0, nullptr, D, books::cls::kCostOfSales},
    {411, 0, u8"期首商品棚卸高", D, 0x40884100},
    {412, 0, nullptr, D, books::cls::kPurchases},
    {413, 0, u8"仕入高", D, books::cls::kPurchases},
    {414, 0, nullptr, D, books::cls::kCostFinishedGoods},
    {415, 0, u8"期末商品棚卸高", C, 0x40884800},
    {420, 0, nullptr, C, books::cls::kGrossProfit},
    {430, 0, nullptr, D, books::cls::kSellingAdmin},
    {431, 0, u8"役員報酬", D, 0x40882040},
    {432, 0, u8"給料手当", D, 0x40882040},
    {433, 0, u8"法定福利費", D, 0x40882020},
    {434, 0, u8"旅費交通費", D, 0x40882010},
    {435, 0, u8"通信費", D, 0x40882008},
    {436, 0, u8"地代家賃", D, 0x40882004},
    {437, 0, u8"減価償却費", D, books::cls::kSellingAdmin},
    {438, 0, u8"消耗品費", D, books::cls::kSellingAdmin},
    {490, 0, nullptr, C, books::cls::kOperatingIncome},
    {500, 0, nullptr, C, books::cls::kNonOperatingIncome},
    {501, 0, u8"受取利息", C, 0x40848010},
    {510, 0, nullptr, D, books::cls::kNonOperatingExpenses},
    {511, 0, u8"支払利息", D, books::cls::kNonOperatingExpenses},
    {590, 0, nullptr, C, books::cls::kOrdinaryIncome},
    {600, 0, nullptr, C, books::cls::kExtraordinaryIncome},
    {601, 0, u8"固定資産売却益", C, 0x40480010},
    {610, 0, nullptr, D, books::cls::kExtraordinaryLoss},
    {611, 0, u8"固定資産除却損", D, 0x40440040},
    {690, 0, nullptr, C, books::cls::kIncomeBeforeTaxes},
    {700, 0, u8"法人税、住民税及び事業税", D, 0x40200100},
    {790, 0, nullptr, C, books::cls::kNetIncome},
    {791, 0, nullptr, C, books::cls::kProfitBroughtForward},
    {792, 0, nullptr, C, books::cls::kUnappropriatedProfit},
    {800, 0, nullptr, D, books::cls::kMaterialCost},
    {801, 0, u8"材料仕入高", D, 0x20804000},
    {810, 0, nullptr, D, books::cls::kLaborCost},
    {811, 0, u8"賃金", D, 0x20400008},
    {812, 0, u8"雑給", D, 0x20400004},
    {820, 0, nullptr, D, books::cls::kSubcontractCost},
    {821, 0, u8"外注加工費", D, books::cls::kSubcontractCost},
    {830, 0, nullptr, D, books::cls::kOverheadExpenses},
    {831, 0, u8"電力費", D, 0x20200040},
    {832, 0, u8"工場消耗品費", D, books::cls::kOverheadExpenses},
    {840, 0, nullptr, D, books::cls::kProductionCostUtilized},
    {850, 0, nullptr, D, books::cls::kWorkInProcessBeginning},
    {851, 0, u8"期首仕掛品棚卸高", D, 0x20108010},
    {860, 0, nullptr, D, books::cls::kManufacturingSubtotal},
    {870, 0, nullptr, C, books::cls::kWorkInProcessClosing},
    {871, 0, u8"期末仕掛品棚卸高", C, 0x20102010},
};

// An individual's chart: no manufacturing, owner's drawings and contributions.
const std::vector<ChartRow> kIndividualChart = {
    {100, 0, nullptr, D, books::cls::kAssets},
    {110, 0, nullptr, D, books::cls::kCurrentAssets},
    {111, 0, u8"現金", D, 0x80888010},
    {112, 0, u8"普通預金", D, 0x80888020},
    {113, 0, u8"売掛金", D, 0x80884010},
    {114, 0, u8"商品", D, 0x80881080},
    {118, 0, u8"事業主貸", D, 0x80880820},
    {120, 0, nullptr, D, books::cls::kNoncurrentAssets},
    {121, 0, nullptr, D, books::cls::kTangibleAssets},
    {122, 0, u8"車両運搬具", D, 0x80848030},
    {200, 0, nullptr, C, books::cls::kLiabilities},
    {210, 0, nullptr, C, books::cls::kCurrentLiabilities},
    {211, 0, u8"買掛金", C, 0x80480010},
    {217, 0, u8"事業主借", C, 0x80480070},
    {300, 0, nullptr, C, books::cls::kNetAssets},
    {301, 0, u8"元入金", C, 0x80280100},
    {390, 0, nullptr, C, books::cls::kLiabilitiesAndNetAssets},
    {400, 0, nullptr, C, books::cls::kNetSales},
    {401, 0, u8"売上高", C, 0x40888100},
    {410, 0, nullptr, D, books::cls::kCostOfSales},
    {412, 0, nullptr, D, books::cls::kPurchases},
    {413, 0, u8"仕入高", D, books::cls::kPurchases},
    {420, 0, nullptr, C, books::cls::kGrossProfit},
    {430, 0, nullptr, D, books::cls::kSellingAdmin},
    {433, 0, u8"水道光熱費", D, 0x40882020},
    {434, 0, u8"旅費交通費", D, 0x40882010},
    {435, 0, u8"通信費", D, 0x40882008},
    {436, 0, u8"地代家賃", D, 0x40882004},
    {437, 0, u8"減価償却費", D, books::cls::kSellingAdmin},
    {490, 0, nullptr, C, books::cls::kOperatingIncome},
    {590, 0, nullptr, C, books::cls::kOrdinaryIncome},
    {690, 0, nullptr, C, books::cls::kIncomeBeforeTaxes},
    {790, 0, nullptr, C, books::cls::kNetIncome},
};

// Same packing as in the older-year demo: Code(211, 2) is 2110002.
int Code(int account, int sub = 0) {
    return account * 10000 + sub;
}

// Posts one two-sided line. `taxSide` 'd' or 'c' puts the consumption tax included in the amount
// on that side at `rate` percent (8 for the reduced rate).
struct Poster {
    // txn counts the transactions already posted to `dataNo`. The compound entries in
    // CorporateBooks draw their numbers from it too, so no number repeats.
    BookWriter& w;
    int dataNo;
    int txn = 0;
    // Each call posts one transaction with a single line, numbered txn + 1, with the same amount
    // and department on both sides. When taxSide is 0, every tax field keeps JournalSide's
    // default.
    void operator()(int date, int pos, int debit, int credit, std::int64_t yen, char taxSide,
                    int rate, const char8_t* text, int dept = 0) {
        JournalSide d, c;
        d.code = debit;
        c.code = credit;
        d.dept = c.dept = dept;
        d.amount = c.amount = Yen(yen);
        if (taxSide != 0) {
            JournalSide& t = taxSide == 'd' ? d : c;
            // The tax inside a tax-inclusive amount is truncated by integer division before Yen.
            // For example, 5665000 at 10% gives 5665000 * 10 / 110 = 515000, and 32400 at 8% gives
            // 2400.
            t.tax = Yen(yen * rate / (100 + rate));
            t.rate = rate;
            // Taxable sales (10) and taxable purchases for taxable sales (21).
            t.taxClass = taxSide == 'c' ? 10 : 21;
            t.reduced = rate == 8 ? 1 : 0;
            // Only the sales side gets business type 3; purchases keep 0.
            t.businessType = taxSide == 'c' ? 3 : 0;
        }
        w.Journal(dataNo, ++txn, 1, date, pos, d, c, U(text));
    }
};

// Builds data set 1: a header naming 119 and 214 as the tax accounts, the chart, three
// departments, opening balances, twenty entries in each month, one-off entries, interim and
// year-end closings, and two kinds of multi-line entries.
void CorporateBooks(BookWriter& w) {
    const int no = 1;
    w.DataSet({.dataNo = no,
               .companyName = U(u8"株式会社みなと精機"),
               .periodStart = 20240401,
               .periodEnd = 20250331,
               .manufacturingCost = 1,
               .interimClosing = 1,
               .form = 0,
               .companiesAct = 1,
               .taxationType = 2,
               .mainBusinessType = 3,
               .taxInclusive = 0,
               .taxPaidCode = Code(119),
               .taxReceivedCode = Code(214)});
    w.Chart(no, kCorporateChart);
    w.Department(no, 1, U(u8"本社"), 0, 0, 1);
    w.Department(no, 2, U(u8"営業部"), 1, 0, 1);
    w.Department(no, 3, U(u8"製造部"), 1, 0, 1);

    struct Open {
        int code;
        std::int64_t debit, credit;
    };
    // Debits total 27500000 yen (500000 + 8000000 + 2000000 + 1100000 + 600000 + 300000 + 10000000
    // + 5000000), and so do credits (3000000 + 900000 + 8000000 + 10000000 + 5600000).
    const Open opening[] = {
        {Code(111), 500000, 0},     {Code(112, 1), 8000000, 0}, {Code(112, 2), 2000000, 0},
        {Code(113, 1), 1100000, 0}, {Code(114), 600000, 0},     {Code(117), 300000, 0},
        {Code(122), 10000000, 0},   {Code(123), 5000000, 0},    {Code(125), 0, 3000000},
        {Code(211, 1), 0, 900000},  {Code(221), 0, 8000000},    {Code(301), 0, 10000000},
        {Code(302), 0, 5600000},
    };
    for (const Open& o : opening) w.Opening(no, o.code, Yen(o.debit), Yen(o.credit));

    Poster post{w, no};
    // Same month mapping as the 2017 year: pos 1 is 2024-04, pos 9 is 2024-12 and pos 10 is
    // 2025-01. f = 100 + 3 * pos, so April's product sales are 55000 * 103 = 5665000 yen.
    for (int pos = 1; pos <= 12; ++pos) {
        int month = (pos + 2) % 12 + 1;
        int year = pos <= 9 ? 2024 : 2025;
        int day = year * 10000 + month * 100;
        std::int64_t f = 100 + pos * 3;  // business grows through the year
        // The customer sub-account 1 + pos % 2 alternates, giving 2 in odd months and 1 in even
        // months. The month's collection uses the same sub-account but only 52000 * f of the 55000
        // * f billed.
        post(day + 5, pos, Code(113, 1 + pos % 2), Code(401), 55000 * f, 'c', 10, u8"製品売上", 2);
        post(day + 6, pos, Code(111), Code(402), 2200 * f, 'c', 10, u8"店頭販売", 2);
        // Supplier 1 is billed 11000 * f and paid 10000 * f. Supplier 2 is billed 1100 * f + 3300
        // * f = 4400 * f and paid 4200 * f, so both payables grow through the year.
        post(day + 8, pos, Code(801), Code(211, 1), 11000 * f, 'd', 10, u8"材料仕入", 3);
        post(day + 9, pos, Code(413), Code(211, 2), 1100 * f, 'd', 10, u8"商品仕入", 2);
        post(day + 10, pos, Code(821), Code(211, 2), 3300 * f, 'd', 10, u8"外注加工", 3);
        post(day + 12, pos, Code(831), Code(112, 1), 220000, 'd', 10, u8"工場電気代", 3);
        // This is the only line at the reduced 8% rate, so the only one with `reduced` set.
        post(day + 12, pos, Code(832), Code(111), 32400, 'd', 8, u8"作業用飲料", 3);
        post(day + 15, pos, Code(436), Code(112, 1), 330000, 'd', 10, u8"事務所家賃", 1);
        post(day + 15, pos, Code(435), Code(112, 1), 44000, 'd', 10, u8"電話代", 1);
        post(day + 18, pos, Code(434), Code(111), 27500, 'd', 10, u8"出張旅費", 2);
        // Lines from here on pass taxSide 0 and carry no consumption tax.
        post(day + 25, pos, Code(431), Code(112, 1), 600000, 0, 0, u8"役員報酬", 1);
        post(day + 25, pos, Code(432), Code(112, 1), 900000, 0, 0, u8"給料", 2);
        post(day + 25, pos, Code(811), Code(112, 1), 1200000, 0, 0, u8"工場賃金", 3);
        post(day + 25, pos, Code(812), Code(111), 80000, 0, 0, u8"パート賃金", 3);
        post(day + 26, pos, Code(433), Code(112, 1), 330000, 0, 0, u8"社会保険料", 1);
        post(day + 27, pos, Code(112, 1), Code(113, 1 + pos % 2), 52000 * f, 0, 0, u8"売掛金回収");
        // Suppliers are paid from the account the customers pay into, so that no deposit runs
        // below zero.
        post(day + 28, pos, Code(211, 1), Code(112, 1), 10000 * f, 0, 0, u8"買掛金支払");
        post(day + 28, pos, Code(211, 2), Code(112, 1), 4200 * f, 0, 0, u8"買掛金支払");
        post(day + 28, pos, Code(511), Code(112, 1), 20000, 0, 0, u8"借入金利息");
        post(day + 28, pos, Code(221), Code(112, 1), 150000, 0, 0, u8"借入金返済");
    }
    // One-off entries carry their month's pos: September is 6, December 9 and January 10.
    post(20240920, 6, Code(112, 2), Code(501), 1200, 0, 0, u8"預金利息");
    post(20241210, 9, Code(611), Code(123), 150000, 0, 0, u8"旧型機械の除却");
    post(20250115, 10, Code(112, 1), Code(601), 80000, 0, 0, u8"車両売却益");

    // Interim closing: the first half's depreciation.
    post(20240930, 15, Code(437), Code(125), 400000, 0, 0, u8"中間減価償却");
    // Year-end closing: depreciation, inventories, taxes.
    post(20250331, 18, Code(437), Code(125), 400000, 0, 0, u8"期末減価償却");
    // The opening stock of 600000 moves to cost of sales and the closing stock of 750000 comes
    // back; work in process does the same with 300000 and 420000 through 851 and 871.
    post(20250331, 18, Code(411), Code(114), 600000, 0, 0, u8"期首商品振替");
    post(20250331, 18, Code(114), Code(415), 750000, 0, 0, u8"期末商品棚卸");
    post(20250331, 18, Code(851), Code(117), 300000, 0, 0, u8"期首仕掛品振替");
    post(20250331, 18, Code(117), Code(871), 420000, 0, 0, u8"期末仕掛品棚卸");
    post(20250331, 18, Code(700), Code(215), 1800000, 0, 0, u8"法人税等");

    // Entries of several lines, which the general ledger shows against "諸口": bonuses paid
    // net of withholding, and a customer settling by transfer less the bank charge.
    const int bonus[][2] = {{20240710, 4}, {20241210, 9}};
    for (const auto& [date, pos] : bonus) {
        JournalSide gross, net, withheld;
        gross.code = Code(432);
        gross.dept = 2;
        gross.amount = Yen(1200000);
        net.code = Code(112, 1);
        net.amount = Yen(1080000);
        withheld.code = Code(213);
        withheld.amount = Yen(120000);
        // Taking the number from post.txn keeps any later Poster call from reusing it.
        const int txn = ++post.txn;
        w.Journal(no, txn, 1, date, pos, gross, net, U(u8"賞与支給"));
        w.Journal(no, txn, 2, date, pos, {}, withheld, U(u8"賞与源泉所得税"));
        w.Compound(no, txn, 0x12);
    }
    {
        // 329340 received plus the 660 charge equals the 330000 receivable, and the charge's 60
        // yen tax is 660 * 10 / 110.
        JournalSide bank, charge, receivable;
        bank.code = Code(112, 2);
        bank.amount = Yen(329340);
        charge.code = Code(435);
        charge.amount = Yen(660);
        charge.tax = Yen(60);
        charge.rate = 10;
        charge.taxClass = 21;
        receivable.code = Code(113, 2);
        receivable.amount = Yen(330000);
        const int txn = ++post.txn;
        w.Journal(no, txn, 1, 20241120, 8, bank, receivable, U(u8"売掛金回収（振込）"));
        w.Journal(no, txn, 2, 20241120, 8, charge, {}, U(u8"振込手数料"));
        w.Compound(no, txn, 0x21);
    }
}

// The corporation's saved financial statements: notes entered in input mode, with the
// accounting policies (group 1) and the balance-sheet notes (group 2) displayed.
void CorporateNotes(BookWriter& w) {
    // Writes three saved-statement texts under the ids 0, 100 and 1000: a title header, the
    // settings with InputMode and one Disp flag per note group, and the notes themselves.
    const int no = 1;
    w.SavedStatement(no, 0, U(u8"Title=決算報告書\r\nNote=1\r\n"));
    std::string settings = U(u8"[General]\r\nInputMode=1\r\n");
    // Eleven blocks, such as "[Note_001]\r\nDisp=1\r\n" for group 1 and "[Note_010]\r\nDisp=0\r\n"
    // for group 10; each is about 20 bytes, within the 64-byte buffer.
    for (int group = 0; group <= 10; ++group) {
        char block[64];
        std::snprintf(block, sizeof block, "[Note_%03d]\r\nDisp=%d\r\n", group,
                      group == 1 || group == 2 ? 1 : 0);
        settings += block;
    }
    w.SavedStatement(no, 100, settings);
    struct Note {
        int id;
        const char8_t* name;
        std::vector<const char8_t*> lines;
    };
    const Note notes[] = {
        {1010040,
         u8"棚卸資産の評価基準及び評価方法",
         {u8"商品・製品・原材料・仕掛品：総平均法による原価法",
          u8"（貸借対照表価額は収益性の低下に基づく簿価切下げの方法）"}},
        {1010050,
         u8"固定資産の減価償却の方法",
         {u8"有形固定資産：定率法（平成28年4月1日以降取得の建物は定額法）",
          u8"無形固定資産：定額法"}},
        {1060020,
         u8"担保に供している資産",
         {u8"建物 10,000,000円（長期借入金 8,000,000円の担保）"}},
    };
    std::string text;
    // Each note becomes ID, Name, Kind and Disp elements plus a Value element holding one Line
    // element per text line, every element on its own CRLF-ended line.
    for (const Note& n : notes) {
        text += "<ID>" + std::to_string(n.id) + "</ID>\r\n";
        text += std::string("<Name>") + U(n.name) + "</Name>\r\n";
        text += "<Kind>0</Kind>\r\n";
        text += "<Disp>1</Disp>\r\n";
        text += "<Value>\r\n";
        for (const char8_t* line : n.lines) text += std::string("<Line>") + U(line) + "</Line>\r\n";
        text += "</Value>\r\n";
    }
    w.SavedStatement(no, 1000, text);
}

void IndividualBooks(BookWriter& w, int no, const char8_t* name, int form, int businessKind,
                     int taxInclusive, std::int64_t scale) {
    // Form 3 gets taxation type 1 and main business type 2; any other form gets 0 for both.
    w.DataSet({.dataNo = no,
               .companyName = U(name),
               .periodStart = 20240101,
               .periodEnd = 20241231,
               .form = form,
               .businessKind = businessKind,
               .taxationType = form == 3 ? 1 : 0,
               .mainBusinessType = form == 3 ? 2 : 0,
               .taxInclusive = taxInclusive});
    w.Chart(no, kIndividualChart);
    // The 300000 + 1500000 + 200000 of debits balance the 2000000 credit.
    w.Opening(no, Code(111), Yen(300000), 0);
    w.Opening(no, Code(112), Yen(1500000), 0);
    w.Opening(no, Code(114), Yen(200000), 0);
    w.Opening(no, Code(301), 0, Yen(2000000));
    Poster post{w, no};
    for (int pos = 1; pos <= 12; ++pos) {
        // pos is the month itself, so day is 2024mm00 and pos 3 posts in March.
        int day = 20240000 + pos * 100;
        post(day + 3, pos, Code(113), Code(401), 55000 * scale, 'c', 10, u8"売上");
        post(day + 7, pos, Code(413), Code(211), 22000 * scale, 'd', 10, u8"仕入");
        post(day + 10, pos, Code(436), Code(112), 88000, 'd', 10, u8"店舗家賃");
        post(day + 12, pos, Code(433), Code(112), 16500, 'd', 10, u8"電気代");
        // Each month the deposit gains 50000 * scale and loses 88000 + 16500 + 20000 * scale +
        // 20000 * scale. At scale 1 that is a 94500 fall, leaving 1500000 - 12 * 94500 = 366000;
        // at scale 3 it is a 74500 fall, leaving 606000.
        post(day + 20, pos, Code(112), Code(113), 50000 * scale, 0, 0, u8"売掛金回収");
        post(day + 25, pos, Code(211), Code(112), 20000 * scale, 0, 0, u8"買掛金支払");
        // The household draws in step with the business, so that the deposit stays above zero.
        post(day + 27, pos, Code(118), Code(112), 20000 * scale, 0, 0, u8"生活費");
    }
    // Depreciation credits the vehicle account 122 directly, since this chart has no
    // accumulated-depreciation row.
    post(20241231, 18, Code(437), Code(122), 120000, 0, 0, u8"減価償却");
}

}  // namespace

int main(int argc, char** argv) {
    // An option is never taken for the folder.
    const bool help =
        argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    // Exactly one argument is accepted. --help or -h prints the usage to stdout and exits 0; any
    // other wrong call prints it to stderr and exits 2.
    if (argc != 2 || help || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr,
                     "usage: MakeDemoHome HOME\n"
                     "  makes HOME (books.db, settings/, output/) with the demo books: seven\n"
                     "  data sets, one user for each\n"
                     "    demo-corp       1  a corporation, 2024-04 to 2025-03\n"
                     "    demo-blue       2  a blue-form individual, 2024\n"
                     "    demo-white      3  a white-form individual, 2024\n"
                     "    demo-general    4  an individual under general taxation, with departments\n"
                     "    demo-simple     5  an individual under simplified taxation\n"
                     "    demo-corp2      6  a corporation with asset acquisitions\n"
                     "    demo-corp-2017  7  the corporation's year 2017-04 to 2018-03\n"
                     "  and the builder's login name, working data set 1. Run again on the same\n"
                     "  HOME, it makes books.db anew and keeps settings/ and output/.\n");
        return help ? 0 : 2;
    }
    BookWriter w;
    std::string error;
    // When Create fails, its message is printed and the program exits with 2.
    if (!w.Create(argv[1], &error)) {
        std::fprintf(stderr, "MakeDemoHome: %s\n", error.c_str());
        return 2;
    }
    w.Setting("exp_sys_link", "0");
    w.Setting("package_name", "Ledomar");
    // Order matters. DemoEquity debits 3020000, which is Code(302) of this chart, so data set 1
    // must exist first. DemoAssets follows data set 2, and DemoIncomeTax follows both
    // IndividualBooks calls because it updates data set 3's row.
    CorporateBooks(w);
    CorporateNotes(w);
    DemoEquity(w, 1);
    DemoBreakdown(w, 1);
    IndividualBooks(w, 2, u8"山田 太郎（青色申告）", 3, 6, 1, 3);
    DemoAssets(w, 2);
    DemoAssetExport(w);
    IndividualBooks(w, 3, u8"鈴木 花子（白色申告）", 4, 1, 1, 1);
    DemoConsumptionTax(w);
    DemoIncomeTax(w, 2, 3);
    w.User("demo-corp", U(u8"法人デモ"), 1, 1);
    w.User("demo-blue", U(u8"青色申告デモ"), 2, 2);
    w.User("demo-white", U(u8"白色申告デモ"), 3, 3);
    // The older year reuses the corporation's chart under data set 7.
    DemoOverviewOlderYear(w, 7, kCorporateChart);
    w.User("demo-corp-2017", U(u8"法人デモ（2017年度）"), 7, 7);
    // The builder's own login works the corporation, so a run without LINK_USER finds a user.
    std::string reason;
    // LINK_USER is removed from this process's environment before the login is looked up.
    unsetenv("LINK_USER");
    std::string login = books::CurrentUserName(&reason);
    // rfind from position 0 returns 0 only for a "demo-" prefix, so a login that is empty or
    // starts with "demo-" is skipped. Any other login is added with the same two numbers as
    // demo-corp.
    if (!login.empty() && login.rfind("demo-", 0) != 0) w.User(login, "", 1, 1);
    // A failed commit is reported like a failed Create, with exit code 2.
    if (!w.Commit(&error)) {
        std::fprintf(stderr, "MakeDemoHome: %s\n", error.c_str());
        return 2;
    }
    std::printf("demo home: %s\n", argv[1]);
    return 0;
}
