/*
 * Exercises ClStatementWriter and its free helpers on hand-built item lists, rendering each
 * statement alone and comparing the text line by line. A group element takes its Label and Amount
 * from a total item (kind 2). Ordinary accounts (kind 0) become Item lines. Amounts are cut to
 * whole yen, a zero total is written as an empty Amount, and accounts under one yen are dropped.
 * BoxRecorder replaces the message box while it lives, so the warning about accounts that fit no
 * group can be checked. A writer built without an owner must write the same text and raise no box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "books/Vocabulary.h"
#include "outputxml_support.h"
#include "statements/StatementTree.h"
#include "win/mbcs.h"
#include "win/window.h"

using namespace outputxml_test;
using statements::ClStatementWriter;
using statements::ItemList;

namespace {

// One captured message-box call, holding the owner, text, caption and style exactly as passed.
struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// Records the message boxes of one test and answers OK.
class BoxRecorder {
public:
    // Each call is recorded and answered with IDOK. The latest constructor replaces the handler
    // and any destructor clears it, so only one recorder should live at a time; the loop in the
    // last test scopes one per iteration for this reason.
    BoxRecorder() {
        win::SetMessageBoxHandler([this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
            boxes.push_back({owner, text, caption, type});
            return IDOK;
        });
    }
    ~BoxRecorder() { win::SetMessageBoxHandler(nullptr); }
    std::vector<Box> boxes;
};

// Owner handle that the warning box must carry when a writer is built with it.
const HWND kOwner = HwndFromId(77);

}  // namespace

// RemoveNameTokens, driven by kNameMarkers, drops blanks of either width and full-width brackets
// but keeps the text inside them, so 【流動資産】 becomes 流動資産. It removes marker tokens such as (製) and
// [完] outright. A half-width (材料) is kept whole, and an unclosed (製 is not a marker, so that name
// passes through unchanged.
TEST(OutputXmlTree, CleanAccountNameMatchesWholeCharacters) {
    struct Case {
        const char* name;
        const char* cleaned;
    } cases[] = {
        {"　現金 預金　", "現金預金"},
        {"【流動資産】《A》［注］", "流動資産A注"},
        {"（株）商事", "株商事"},
        {"製品(製)[製](完)[完](未)[未]", "製品"},
        {"(材料)(製", "(材料)(製"},
        // The second byte of "メ" followed by a single byte would read as "（" or as a
        // full-width blank if the name were walked byte by byte.
        {"メiタ", "メiタ"},
        {"メ@", "メ@"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::RemoveNameTokens(c.name, statements::kNameMarkers), c.cleaned)
            << cp932::ToUtf8(c.name);
    }
}

// The ToYen cases match division by 10000 truncated toward zero: 123456789 gives 12345, -5000
// gives 0 and -12345 gives -1. The lowest int64 gives -922337203685477 without overflowing.
TEST(OutputXmlTree, YenAndClassNames) {
    EXPECT_EQ(statements::ToYen(123456789), 12345);
    EXPECT_EQ(statements::ToYen(-5000), 0);
    EXPECT_EQ(statements::ToYen(-12345), -1);
    EXPECT_EQ(statements::ToYen(-9223372036854775807LL - 1), -922337203685477LL);
    struct Case {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0x80880010, "流動資産"},
        {0x80800008, "流動資産"},
        {0x80800004, "資産の部"},
        {0x80000001, "貸借対照表"},
        {books::cls::kCostFinishedGoods, "売上原価"},
        {0x40840001, "営業外損益"},
        {0x08000080, "集計対象外"},
        {0x00000000, ""},
    };
    // Distinct codes can share a name; 0x80880010 and 0x80800008 both give 流動資産. Code 0 yields an
    // empty string, not null, since EXPECT_STREQ would fail on null.
    for (const Case& c : cases) {
        EXPECT_STREQ(statements::GetAccountClassName(c.code), c.name) << std::hex << c.code;
    }
}

// Traced cases: the Assets total 1234560000 becomes Amount 123456, and the CurrentAssets total 0
// gives an empty Amount. Cash 123456789 becomes 12345, 小口 at -5000 cuts to 0 and writes no line,
// and 仮勘定 (kind 1) is skipped. 建物(製) loses its marker. 0x80840008 has no non-current sub-group, so
// その他固定 is written under all three sub-groups and named once in the warning, where code 1290001 is
// cut to 129.
TEST(OutputXmlTree, BalanceSheetGroupsItemsAndUnclassifiedAssets) {
    ScratchDrive drive;
    BoxRecorder boxes;
    ItemList items = {
        Item(0, "資産の部", books::cls::kAssets, 1234560000, 0, 2),
        Item(0, "【流動資産】", books::cls::kCurrentAssets, 0, 0, 2),
        Item(1110000, "現　金", 0x80880010, 123456789),
        Item(1120000, "小口（本社）", 0x80880010, -5000),  // under one yen: no line
        Item(1130000, "仮勘定", 0x80880010, 50000, 0, 1),  // kind 1 is no account
        Item(1210000, "建物(製)", 0x80848010, 2000000),
        Item(1290001, "その他固定", 0x80840008, 2000000),
        Item(1300000, "ソフト", 0x80844010, 30000),
        Item(2110000, "買掛金", 0x80480010, 500000),
        Item(3110000, "資本金", 0x80288000, 10000000),
    };
    // Given kOwner, the writer raises its warning box with that owner.
    ClStatementWriter tree(items, kOwner);
    std::string out =
        Render(drive, [&](frame::ClXMLWriter* w) { return tree.OutputBalanceSheet(w); });
    EXPECT_EQ(out, Lines({
                       {2, "<BalanceSheet>"},
                       {3, "<Assets Label=\"資産の部\" Amount=\"123456\">"},
                       {4, "<CurrentAssets Label=\"流動資産\" Amount=\"\">"},
                       {5, "<Item Label=\"現金\">12345</Item>"},
                       {4, "</CurrentAssets>"},
                       {4, "<NoncurrentAssets>"},
                       {5, "<PropertyPlantAndEquipment>"},
                       {6, "<Item Label=\"建物\">200</Item>"},
                       {6, "<Item Label=\"その他固定\">200</Item>"},
                       {5, "</PropertyPlantAndEquipment>"},
                       {5, "<IntangibleAssets>"},
                       {6, "<Item Label=\"ソフト\">3</Item>"},
                       {6, "<Item Label=\"その他固定\">200</Item>"},
                       {5, "</IntangibleAssets>"},
                       {5, "<InvestmentsAndOtherAssets>"},
                       {6, "<Item Label=\"その他固定\">200</Item>"},
                       {5, "</InvestmentsAndOtherAssets>"},
                       {4, "</NoncurrentAssets>"},
                       {4, "<DeferredAssets>"},
                       {4, "</DeferredAssets>"},
                       {3, "</Assets>"},
                       {3, "<Liabilities>"},
                       {4, "<CurrentLiabilities>"},
                       {5, "<Item Label=\"買掛金\">50</Item>"},
                       {4, "</CurrentLiabilities>"},
                       {4, "<NoncurrentLiabilities>"},
                       {4, "</NoncurrentLiabilities>"},
                       {3, "</Liabilities>"},
                       {3, "<NetAssets>"},
                       {4, "<Item Label=\"資本金\">1000</Item>"},
                       {3, "</NetAssets>"},
                       {2, "</BalanceSheet>"},
                   }));
    // Exactly one box for the one account with no sub-group; its caption, style and text are fixed
    // to the byte.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].owner, kOwner);
    EXPECT_EQ(boxes.boxes[0].caption, "決算書");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(boxes.boxes[0].text,
              "以下の科目は、正しい分類に出力することができません。\r\n"
              "科目性格を見直す必要があります。\r\n\r\n科目コード\t： 129\r\n"
              "正式名称\t： その他固定\r\n\r\nLedomarの勘定科目設定画面にて、科目性格を\r\n"
              " [有形固定資産] [無形固定資産] [投資その他の資産]\r\n"
              "のいずれかに設定し、もう一度処理を行ってください。\r\n");

    // Without an owner window the accounts are still written, silently.
    ClStatementWriter silent(items);
    std::string again =
        Render(drive, [&](frame::ClXMLWriter* w) { return silent.OutputBalanceSheet(w); });
    EXPECT_EQ(again, out);
    // The count is still 1, so the writer without an owner raised no box of its own.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// Total labels: 売上総利益 has the second name 売上総利益金額, which is written. 営業利益's second name is a
// single full-width blank, so its own name is used and its zero total leaves Amount empty. The
// four summary totals are written as one-line elements without Item children. 前期繰越 and 別勘定 land in
// no group, so IncomeTaxes holds only 法人税等, 120000000 / 10000 = 12000.
TEST(OutputXmlTree, IncomeStatementTotalsPreferTheSecondName) {
    ScratchDrive drive;
    ItemList items = {
        Item(0, "売上高合計", books::cls::kNetSales, 1000000000, 0, 2),
        Item(4110000, "売上高", 0x40888010, 1000000000),
        Item(0, "売上総利益", books::cls::kGrossProfit, 600000000, 0, 2, "売上総利益金額"),
        Item(0, "営業利益", books::cls::kOperatingIncome, 0, 0, 2,
             "　"),  // a blank second name counts as none
        Item(0, "税引前当期純利益", books::cls::kIncomeBeforeTaxes, 400000000, 0, 2),
        Item(7110000, "法人税等", 0x40200100, 120000000),
        Item(7120000, "前期繰越", books::cls::kProfitBroughtForward,
             90000000),  // totals are not tax lines
        Item(7130000, "別勘定", books::cls::kUnappropriatedProfit, 90000000),
        Item(0, "当期純利益", books::cls::kNetIncome, 280000000, 0, 2),
    };
    ClStatementWriter tree(items);
    std::string out =
        Render(drive, [&](frame::ClXMLWriter* w) { return tree.OutputIncomeStatement(w); });
    EXPECT_EQ(out, Lines({
                       {2, "<IncomeStatement>"},
                       {3, "<NetSales Label=\"売上高合計\" Amount=\"100000\">"},
                       {4, "<Item Label=\"売上高\">100000</Item>"},
                       {3, "</NetSales>"},
                       {3, "<CostOfSales>"},
                       {3, "</CostOfSales>"},
                       {3, "<GrossProfit Label=\"売上総利益金額\" Amount=\"60000\"></GrossProfit>"},
                       {3, "<SellingGeneralAndAdministrativeExpenses>"},
                       {3, "</SellingGeneralAndAdministrativeExpenses>"},
                       {3, "<OperatingIncome Label=\"営業利益\" Amount=\"\"></OperatingIncome>"},
                       {3, "<NonOperatingIncome>"},
                       {3, "</NonOperatingIncome>"},
                       {3, "<NonOperatingExpenses>"},
                       {3, "</NonOperatingExpenses>"},
                       {3, "<ExtraordinaryIncome>"},
                       {3, "</ExtraordinaryIncome>"},
                       {3, "<ExtraordinaryLoss>"},
                       {3, "</ExtraordinaryLoss>"},
                       {3,
                        "<IncomeBeforeIncomeTaxes Label=\"税引前当期純利益\" "
                        "Amount=\"40000\"></IncomeBeforeIncomeTaxes>"},
                       {3, "<IncomeTaxes>"},
                       {4, "<Item Label=\"法人税等\">12000</Item>"},
                       {3, "</IncomeTaxes>"},
                       {3, "<NetIncome Label=\"当期純利益\" Amount=\"28000\"></NetIncome>"},
                       {2, "</IncomeStatement>"},
                   }));
}

// Without a subcontract-class item, LaborCost is followed directly by OverheadExpenses. Once 外注費
// is added at 0, SubcontractCost is written between them with its label, an empty Amount and no
// Item line, since a zero account cuts to no line.
TEST(OutputXmlTree, ScheduleWritesSubcontractCostOnlyWhenItsLineExists) {
    ScratchDrive drive;
    ItemList items = {
        Item(0, "材料費計", books::cls::kMaterialCost, 500000, 0, 2),
        Item(5110000, "材料仕入", 0x20800010, 500000),
        Item(0, "当期製品製造原価", books::cls::kCostFinishedGoods, 500000, 0, 2),
    };
    // A new writer is built on every call, so the second render sees the pushed item whatever the
    // writer keeps of the list.
    auto render = [&] {
        ClStatementWriter tree(items);
        return Render(drive, [&](frame::ClXMLWriter* w) {
            return tree.OutputScheduleCostGoodsManufactured(w);
        });
    };
    EXPECT_EQ(render(), Lines({
                            {2, "<ScheduleCostGoodsManufactured>"},
                            {3, "<MaterialCost Label=\"材料費計\" Amount=\"50\">"},
                            {4, "<Item Label=\"材料仕入\">50</Item>"},
                            {3, "</MaterialCost>"},
                            {3, "<LaborCost>"},
                            {3, "</LaborCost>"},
                            {3, "<OverheadExpenses>"},
                            {3, "</OverheadExpenses>"},
                            {3, "<WorkProcessBeginningInventories>"},
                            {3, "</WorkProcessBeginningInventories>"},
                            {3, "<WorkProcessClosingInventories>"},
                            {3, "</WorkProcessClosingInventories>"},
                            {3,
                             "<CostFinishedGoods Label=\"当期製品製造原価\" "
                             "Amount=\"50\"></CostFinishedGoods>"},
                            {2, "</ScheduleCostGoodsManufactured>"},
                        }));
    items.push_back(Item(5300000, "外注費", books::cls::kSubcontractCost, 0));
    std::string withSubcontract = render();
    EXPECT_NE(withSubcontract.find(Lines({
                  {3, "<SubcontractCost Label=\"外注費\" Amount=\"\">"},
                  {3, "</SubcontractCost>"},
                  {3, "<OverheadExpenses>"},
              })),
              std::string::npos);
}

// Each case renders the statement of changes for its items and type, and Select echoes the type. A
// row with no change omits ChangesItemsDuringPeriod, and a zero balance omits its Balance element.
// The 任意積立金 row and the first-year rows show this.
TEST(OutputXmlTree, ChangesInNetAssetsOfBothStatementKinds) {
    ScratchDrive drive;
    // First case, traced: three capital accounts of different classes fold into one 資本金 row.
    // 10000000 + 5000000 + 0 gives 1500 at both ends and no change block. 別途 積立金 is cleaned and
    // moves from 2000 to 3000, a change of 1000. ヵﾊ途積立金 forms the 任意積立金 row at 10000 / 10000 = 1
    // with no opening balance. Retained earnings stay at 500 with a total change of 0, yet list
    // net income 2800000 as 280.
    struct Case {
        const char* what;
        short type;
        ItemList items;
        std::string expected;
    } cases[] = {
        {"shareholders' equity",
         1,
         {
             Item(3110000, "資本金", 0x80288000, 10000000, 10000000),
             Item(3111000, "資本金２", 0x80288040, 5000000, 5000000),
             Item(3112000, "資本金３", 0x80288020, 0, 0),
             Item(3210000, "別途 積立金", 0x80281040, 30000000, 20000000),
             // The bytes of "別途積立金" run across "ヵ" and a half-width kana: no general
             // reserve.
             Item(3220000, "ヵﾊ途積立金", 0x80281040, 10000, 0),
             Item(3300000, "繰越利益剰余金", 0x80281048, 5000000, 5000000),
             Item(0, "当期純利益", books::cls::kNetIncome, 2800000, 0, 2),
             // Each record is cut to whole yen before it is added: three times 0.6 yen is 0.
             Item(3400000, "自己株式A", 0x80280800, 6000),
             Item(3400001, "自己株式B", 0x80280800, 6000),
             Item(3400002, "自己株式C", 0x80280800, 6000),
         },
         Lines({
             {2, "<StatementChangesNetAssets>"},
             {3, "<Select>1</Select>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>資本金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>1500</BalanceEndPreviousPeriod>"},
             {4, "<BalanceEndCurrentPeriod>1500</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>別途積立金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>2000</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>1000</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>3000</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>任意積立金</AccountList>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>1</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>1</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>繰越利益剰余金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>500</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>0</TotalChangesItemsDuringPeriod>"},
             {5, "<ChangesItem>"},
             {6, "<Reason>当期純利益</Reason>"},
             {6, "<Amount>280</Amount>"},
             {5, "</ChangesItem>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>500</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {2, "</StatementChangesNetAssets>"},
         })},
        // Each remaining row from its own class, every figure distinct from its neighbours'.
        {"the other rows",
         1,
         {
             Item(3600000, "資本準備金", books::cls::kCapitalReserve, 1230000, 1110000),
             Item(3600001, "その他資本剰余金", books::cls::kOtherCapitalSurplus, 2340000, 2000000),
             Item(3600002, "利益準備金", books::cls::kEarnedReserve, 3450000, 3000000),
             Item(3600003, "自己株式", books::cls::kTreasuryStock, 560000, 500000),
             Item(3600004, "その他有価証券評価差額金", books::cls::kSecuritiesValuation, 670000,
                  600000),
             Item(3600005, "繰延ヘッジ損益", books::cls::kDeferredHedges, 780000, 700000),
             Item(3600006, "土地再評価差額金", books::cls::kLandRevaluation, 890000, 800000),
         },
         Lines({
             {2, "<StatementChangesNetAssets>"},
             {3, "<Select>1</Select>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>資本準備金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>111</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>12</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>123</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>その他資本剰余金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>200</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>34</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>234</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>利益準備金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>300</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>45</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>345</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>自己株式</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>50</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>6</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>56</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>その他有価証券評価差額金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>60</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>7</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>67</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>繰延ヘッジ損益</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>70</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>8</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>78</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>土地再評価差額金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>80</BalanceEndPreviousPeriod>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>9</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>89</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {2, "</StatementChangesNetAssets>"},
         })},
        // A first year: retained earnings hold no balance and no posting, and the row still
        // carries the year's net income, as a row with no change would.
        {"a first year",
         1,
         {
             Item(3110000, "資本金", 0x80288000, 61992000000, 61992000000),
             Item(3300000, "繰越利益剰余金", 0x80281048, 0, 0),
             Item(0, "当期純利益", books::cls::kNetIncome, 6906000000, 0, 2),
         },
         Lines({
             {2, "<StatementChangesNetAssets>"},
             {3, "<Select>1</Select>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>資本金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>6199200</BalanceEndPreviousPeriod>"},
             {4, "<BalanceEndCurrentPeriod>6199200</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>繰越利益剰余金</AccountList>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>0</TotalChangesItemsDuringPeriod>"},
             {5, "<ChangesItem>"},
             {6, "<Reason>当期純利益</Reason>"},
             {6, "<Amount>690600</Amount>"},
             {5, "</ChangesItem>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {2, "</StatementChangesNetAssets>"},
         })},
        // A first year's loss as well, with no account of retained earnings in the chart.
        {"a first year's loss",
         1,
         {
             Item(3110000, "資本金", 0x80288000, 10000000000, 10000000000),
             Item(0, "当期純利益", books::cls::kNetIncome, -3000000000, 0, 2),
         },
         Lines({
             {2, "<StatementChangesNetAssets>"},
             {3, "<Select>1</Select>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>資本金</AccountList>"},
             {4, "<BalanceEndPreviousPeriod>1000000</BalanceEndPreviousPeriod>"},
             {4, "<BalanceEndCurrentPeriod>1000000</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>繰越利益剰余金</AccountList>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>0</TotalChangesItemsDuringPeriod>"},
             {5, "<ChangesItem>"},
             {6, "<Reason>当期純利益</Reason>"},
             {6, "<Amount>-300000</Amount>"},
             {5, "</ChangesItem>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {2, "</StatementChangesNetAssets>"},
         })},
        {"members' equity",
         2,
         {
             Item(3500000, "新株予約権", books::cls::kStockAcquisitionRights, 70000),
             Item(3500001, "新株予約権計", books::cls::kStockAcquisitionRights, 90000, 0,
                  1),  // kind 1 is no account
         },
         Lines({
             {2, "<StatementChangesNetAssets>"},
             {3, "<Select>2</Select>"},
             {3, "<ChangesNetAssetsItem>"},
             {4, "<AccountList>新株予約権</AccountList>"},
             {4, "<ChangesItemsDuringPeriod>"},
             {5, "<TotalChangesItemsDuringPeriod>7</TotalChangesItemsDuringPeriod>"},
             {4, "</ChangesItemsDuringPeriod>"},
             {4, "<BalanceEndCurrentPeriod>7</BalanceEndCurrentPeriod>"},
             {3, "</ChangesNetAssetsItem>"},
             {2, "</StatementChangesNetAssets>"},
         })},
    };
    // In the second case each class gets its own row in class order; 資本準備金 going from 1110000 to
    // 1230000 gives 111, 123 and a change of 12. Both first-year cases write a 繰越利益剰余金 row with no
    // balances that carries net income (690600, or -300000 for the loss), even with no such
    // account in the list. With type 2, 新株予約権 has no previous balance and its kind-1 total is
    // skipped.
    for (const Case& c : cases) {
        ClStatementWriter tree(c.items);
        std::string out = Render(drive, [&](frame::ClXMLWriter* w) {
            return tree.OutputStatementChangesNetAssets(w, c.type);
        });
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// CollectItemsByCode replaces the old copy and keeps exact class matches that are not totals: c
// (kind 3) and d. a has another class and b is kind 2. FindItemByCode, in contrast, returns b, the
// first exact match, even though it is a total. A null destination makes CollectItemsByMask return
// false.
TEST(OutputXmlTree, CollectionsAndNullWriters) {
    ItemList items = {
        Item(1, "a", 0x80880010, 1),
        Item(2, "b", books::cls::kCurrentAssets, 1, 0, 2),
        Item(3, "c", books::cls::kCurrentAssets, 1, 0, 3),
        Item(4, "d", books::cls::kCurrentAssets, 1),
    };
    statements::ItemCopies copies = {Item(9, "old", 0, 0)};
    ASSERT_TRUE(statements::CollectItemsByCode(items, books::cls::kCurrentAssets, &copies));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].code, 3);
    EXPECT_EQ(copies[1].code, 4);
    ASSERT_TRUE(statements::CollectItemsByMask(items, books::cls::kCurrentAssets, &copies));
    EXPECT_EQ(copies.size(), 3u);
    EXPECT_FALSE(statements::CollectItemsByMask(items, books::cls::kCurrentAssets, nullptr));
    EXPECT_EQ(statements::FindItemByCode(items, books::cls::kCurrentAssets)->code, 2);

    // With no items reached and a null writer, each Output method returns false.
    ClStatementWriter tree(items);
    EXPECT_FALSE(tree.OutputBalanceSheet(nullptr));
    EXPECT_FALSE(tree.OutputIncomeStatement(nullptr));
    EXPECT_FALSE(tree.OutputScheduleCostGoodsManufactured(nullptr));
    EXPECT_FALSE(tree.OutputStatementChangesNetAssets(nullptr, 1));
}

// An ordinary account of each class the statement tables name, and of a few classes below no
// group: either a group writes it as an item or the warning names it, never neither and never
// both (the non-current accounts without a sub-group excepted: written under every sub-group
// and named once).
TEST(OutputXmlTree, WarningAndFileAgreeOnEveryClassCode) {
    ScratchDrive drive;
    // The groups' codes as docs/books.md lists them: their accounts are written.
    const std::vector<std::uint32_t> taken = {
        books::cls::kCurrentAssets,
        books::cls::kTangibleAssets,
        books::cls::kIntangibleAssets,
        books::cls::kInvestments,
        books::cls::kNoncurrentAssets,
        0x80840008,
        0x80840004,
        books::cls::kDeferredAssets,
        books::cls::kCurrentLiabilities,
        books::cls::kNoncurrentLiabilities,
        books::cls::kNetAssets,
        books::cls::kNetSales,
        books::cls::kCostOfSales,
        books::cls::kSellingAdmin,
        books::cls::kNonOperatingIncome,
        books::cls::kNonOperatingExpenses,
        books::cls::kExtraordinaryIncome,
        books::cls::kExtraordinaryLoss,
        books::cls::kIncomeTaxesGroup,
        books::cls::kNetIncome,
        books::cls::kMaterialCost,
        books::cls::kLaborCost,
        books::cls::kSubcontractCost,
        books::cls::kOverheadExpenses,
        books::cls::kWorkInProcessBeginning,
        books::cls::kWorkInProcessClosing,
    };
    // Classes that lie under no group: an account of one of these must appear only in the warning.
    const std::vector<std::uint32_t> belowNoGroup = {
        books::cls::kIncomeBeforeTaxes,
        books::cls::kProfitBroughtForward,
        books::cls::kUnappropriatedProfit,
        books::cls::kOperatingIncome,
        0x80800008,
        books::cls::kLiabilitiesAndNetAssets,
        books::cls::kWorkInProcess,
        books::cls::kNonOperating,
    };
    const std::vector<std::uint32_t> writtenAndNamed = {books::cls::kNoncurrentAssets, 0x80840008,
                                                        0x80840004};
    auto in = [](const std::vector<std::uint32_t>& list, std::uint32_t code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };

    // Every taken code must be among the table codes. Codes below no group that the tables lack
    // are appended, so they are checked as well.
    std::vector<std::uint32_t> codes = statements::StatementTableCodes();
    for (std::uint32_t code : taken) EXPECT_TRUE(in(codes, code)) << std::hex << code;
    for (std::uint32_t code : belowNoGroup) {
        if (!in(codes, code)) codes.push_back(code);
    }
    // A new recorder and writer for each code, so boxes from one code never count toward the next.
    for (std::uint32_t code : codes) {
        SCOPED_TRACE(::testing::Message() << std::hex << code);
        BoxRecorder boxes;
        // The amount 120000 prints as 12, and code 7000000 shows as 700 in a warning; these are
        // the two markers counted below.
        ItemList items = {Item(7000000, "検査科目", code, 120000)};
        ClStatementWriter tree(items, kOwner);
        std::string out = Render(drive, [&](frame::ClXMLWriter* w) {
            // All three statements are rendered inside one DATA element, so a single pass covers
            // every group an account could reach.
            return w->OpenTag("DATA", 1) && tree.OutputBalanceSheet(w) &&
                   tree.OutputIncomeStatement(w) && tree.OutputScheduleCostGoodsManufactured(w) &&
                   w->CloseTag("DATA", 1);
        });
        std::size_t written = 0;
        const std::string line = "<Item Label=\"検査科目\">12</Item>";
        // Counts each occurrence of the Item line, resuming the search one character past each
        // hit.
        for (std::size_t at = out.find(line); at != std::string::npos;
             at = out.find(line, at + 1)) {
            ++written;
        }
        std::size_t named = 0;
        for (const Box& box : boxes.boxes) {
            if (box.text.find("科目コード\t： 700\r\n") != std::string::npos) ++named;
        }
        if (in(writtenAndNamed, code)) {
            EXPECT_EQ(written, 3u);
            EXPECT_EQ(named, 1u);
            continue;
        }
        // Outside the non-current exception, each account is either written once or named once,
        // never both and never neither.
        EXPECT_EQ(written + named, 1u) << "written " << written << ", named " << named;
        if (in(taken, code)) {
            EXPECT_EQ(written, 1u);
        }
        if (in(belowNoGroup, code)) {
            EXPECT_EQ(named, 1u);
        }
    }
}
