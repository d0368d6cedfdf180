// The invariants every file of a real book keeps, held against small files that keep them and
// the same files with one figure moved: each moved figure is found, by the invariant it breaks,
// so no check can compare a figure with itself. And every exchange file the program folders'
// tests expect keeps the invariants that need no books.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "link_test/AppSupport.h"
#include "link_test/OutputInvariants.h"
#include "link_test/XmlTree.h"

namespace {

namespace fs = std::filesystem;
using link_test::BookFacts;
using link_test::OutputChecks;
using link_test::ParseXml;

// A company's statements that keep every invariant: cash and a machine less its depreciation,
// payables, capital, a year's profit through the income statement with its manufacturing
// statement, and the general ledger of the cash account.
const char* kStatements = R"(<?xml version="1.0" encoding="Shift_JIS"?>
<REPORT><DATA>
<BalanceSheet>
 <Assets Label="assets" Amount="1300">
  <CurrentAssets Label="current" Amount="500"><Item Label="cash">500</Item></CurrentAssets>
  <NoncurrentAssets Label="noncurrent" Amount="800">
   <PropertyPlantAndEquipment Label="ppe" Amount="800">
    <Item Label="machine">1000</Item><Item Label="depreciation">200</Item>
   </PropertyPlantAndEquipment>
  </NoncurrentAssets>
 </Assets>
 <Liabilities Label="liabilities" Amount="300">
  <CurrentLiabilities Label="current" Amount="300"><Item Label="payables">300</Item></CurrentLiabilities>
 </Liabilities>
 <NetAssets Label="net" Amount="1000"><Item Label="capital">900</Item></NetAssets>
</BalanceSheet>
<IncomeStatement>
 <NetSales Label="sales" Amount="700"><Item Label="sales">700</Item></NetSales>
 <CostOfSales Label="cost" Amount="450"><Item Label="purchases">50</Item></CostOfSales>
 <GrossProfit Label="gross" Amount="250"></GrossProfit>
 <SellingGeneralAndAdministrativeExpenses Label="sga" Amount="120"><Item Label="rent">120</Item></SellingGeneralAndAdministrativeExpenses>
 <OperatingIncome Label="op" Amount="130"></OperatingIncome>
 <NonOperatingIncome Label="noi" Amount="10"><Item Label="interest">10</Item></NonOperatingIncome>
 <NonOperatingExpenses Label="noe" Amount=""></NonOperatingExpenses>
 <OrdinaryIncome Label="ord" Amount="140"></OrdinaryIncome>
 <ExtraordinaryIncome Label="ei" Amount=""></ExtraordinaryIncome>
 <ExtraordinaryLoss Label="el" Amount="20"><Item Label="loss">20</Item></ExtraordinaryLoss>
 <IncomeBeforeIncomeTaxes Label="ibt" Amount="120"></IncomeBeforeIncomeTaxes>
 <IncomeTaxes><Item Label="taxes">20</Item></IncomeTaxes>
 <NetIncome Label="ni" Amount="100"></NetIncome>
</IncomeStatement>
<ScheduleCostGoodsManufactured>
 <MaterialCost Label="m" Amount="300"><Item Label="material">300</Item></MaterialCost>
 <LaborCost Label="l" Amount="100"><Item Label="wages">100</Item></LaborCost>
 <TotalProductionCostUtilized Label="t" Amount="400"></TotalProductionCostUtilized>
 <WorkProcessBeginningInventories Label="b" Amount="50"><Item Label="wip start">50</Item></WorkProcessBeginningInventories>
 <SubtotalScheduleCostGoodsManufactured Label="s" Amount="450"></SubtotalScheduleCostGoodsManufactured>
 <WorkProcessClosingInventories Label="c" Amount="50"><Item Label="wip end">50</Item></WorkProcessClosingInventories>
 <CostFinishedGoods Label="f" Amount="400"></CostFinishedGoods>
</ScheduleCostGoodsManufactured>
<StatementChangesNetAssets><ChangesNetAssetsItem><AccountList>capital</AccountList>
 <BalanceEndPreviousPeriod>800</BalanceEndPreviousPeriod>
 <ChangesItemsDuringPeriod><TotalChangesItemsDuringPeriod>100</TotalChangesItemsDuringPeriod></ChangesItemsDuringPeriod>
 <BalanceEndCurrentPeriod>900</BalanceEndCurrentPeriod></ChangesNetAssetsItem></StatementChangesNetAssets>
<QF00780S><QF00780S01><QF00780S0010>cash</QF00780S0010><QF00780S0030>300</QF00780S0030><QF00780S0040>500</QF00780S0040>
 <QF00780S02><QF00780S0050>1</QF00780S0050><QF00780S0110>700</QF00780S0110><QF00780S0120>1000</QF00780S0120></QF00780S02>
 <QF00780S02><QF00780S0050>2</QF00780S0050><QF00780S0110>-500</QF00780S0110><QF00780S0120>500</QF00780S0120></QF00780S02>
</QF00780S01></QF00780S>
</DATA></REPORT>)";

// Builds the facts that kStatements agrees with. journalSides is 2, matching the two journal lines
// in the cash ledger. Each Item label of the fixture is given side 1 or 2. All fifteen labels are
// listed in exactly one of the two loops below.
BookFacts Facts() {
    BookFacts facts;
    facts.ok = true;
    facts.journalSides = 2;
    for (const char* debit : {"cash", "machine", "purchases", "rent", "loss", "taxes", "material",
                              "wages", "wip start"}) {
        facts.sideByName[debit] = 1;
    }
    // Depreciation sits on side 2 and is taken from the machine: 1000 - 200 gives the 800 of the
    // ppe group. That is why moving depreciation to 190 breaks only that group.
    for (const char* credit :
         {"depreciation", "payables", "capital", "sales", "interest", "wip end"}) {
        facts.sideByName[credit] = 2;
    }
    return facts;
}

// Runs only the statements checks, under the name "QF54", and returns the ids of the broken
// invariants in the order checks.broken() holds them. The cases compare whole vectors, so both
// order and repeats count. facts defaults to a fresh Facts() on each call.
std::vector<std::string> Broken(const std::string& xml, const BookFacts& facts = Facts()) {
    const auto root = ParseXml(xml);
    EXPECT_TRUE(root);
    // The EXPECT above already reports a parse failure. The sentinel keeps *root from being
    // dereferenced and makes the comparison with the expected ids fail as well.
    if (!root) return {"unparsed"};
    OutputChecks checks(facts);
    checks.Statements("QF54", *root);
    std::vector<std::string> ids;
    for (const auto& b : checks.broken()) ids.push_back(b.invariant);
    return ids;
}

// Replaces only the first occurrence of from, so each from string is written long enough to be
// unique in its text. A missing from is reported and the text comes back unchanged, which then
// also fails that case's expected breaks.
std::string Moved(std::string xml, const std::string& from, const std::string& to) {
    const auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

// The baseline: if the untouched fixture broke anything, every moved-figure case below would pass
// or fail for the wrong reason.
TEST(OutputInvariants, StatementsThatAddUpKeepEveryInvariant) {
    EXPECT_EQ(Broken(kStatements), std::vector<std::string>{});
}

TEST(OutputInvariants, OneFigureMovedBreaksTheInvariantThatHoldsIt) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> broken;
    };
    // Traced from the fixture. Cash 510 no longer sums to the current group's 500, nor to the
    // ledger's closing 500. Gross 260 breaks two steps: 700 - 450 = 250, and 260 - 120 = 140
    // against the operating 130. Net assets of 1000 are capital 900 plus the year's 100, so moving
    // capital or net income breaks that group. Wip end 40 breaks only its own group, because the
    // case expects the manufacturing steps (450 - 50 = 400) to read the group amounts, which stay
    // as they are.
    const Case cases[] = {
        // The balance sheet: a group against its items, the two sides against each other.
        {"<Item Label=\"cash\">500</Item>",
         "<Item Label=\"cash\">510</Item>",
         {"group-is-its-items", "ledger-closes-at-the-statements'"}},
        {"<Item Label=\"depreciation\">200</Item>",
         "<Item Label=\"depreciation\">190</Item>",
         {"group-is-its-items"}},
        {"Label=\"liabilities\" Amount=\"300\"",
         "Label=\"liabilities\" Amount=\"310\"",
         {"group-is-its-items", "balance-sheet-balances"}},
        {"<Item Label=\"capital\">900</Item>",
         "<Item Label=\"capital\">910</Item>",
         {"group-is-its-items"}},
        // The income statement's steps, and the manufacturing statement inside the cost of sales.
        {"Label=\"gross\" Amount=\"250\"",
         "Label=\"gross\" Amount=\"260\"",
         {"income-statement-steps", "income-statement-steps"}},
        {"Label=\"ni\" Amount=\"100\"",
         "Label=\"ni\" Amount=\"110\"",
         {"income-statement-steps", "group-is-its-items"}},
        {"<Item Label=\"taxes\">20</Item>",
         "<Item Label=\"taxes\">30</Item>",
         {"income-statement-steps"}},
        {"Label=\"f\" Amount=\"400\"",
         "Label=\"f\" Amount=\"390\"",
         {"manufacturing-steps", "group-is-its-items"}},
        {"Label=\"t\" Amount=\"400\"",
         "Label=\"t\" Amount=\"410\"",
         {"manufacturing-steps", "manufacturing-steps"}},
        {"<Item Label=\"wip end\">50</Item>",
         "<Item Label=\"wip end\">40</Item>",
         {"group-is-its-items"}},
        // The statement of changes rolls forward.
        {"<BalanceEndPreviousPeriod>800<",
         "<BalanceEndPreviousPeriod>790<",
         {"changes-roll-forward"}},
        // The ledger: each line's balance, the closing balance, the statements' figure.
        {"<QF00780S0120>1000<", "<QF00780S0120>990<", {"ledger-runs", "ledger-runs"}},
        {"<QF00780S0040>500<",
         "<QF00780S0040>490<",
         {"ledger-runs", "ledger-closes-at-the-statements'"}},
        {"<QF00780S0110>-500<", "<QF00780S0110>-490<", {"ledger-runs"}},
        // A figure that is no number.
        {"<Item Label=\"rent\">120</Item>",
         "<Item Label=\"rent\">1,20</Item>",
         {"figure-is-a-number", "group-is-its-items"}},
    };
    // Each case edits a fresh copy of kStatements, so no move carries into the next case. The
    // trace names the edit when a case fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(Broken(Moved(kStatements, c.from, c.to)), c.broken);
    }
    // The ledger holds every line of the journal's year: one line fewer than the journal's
    // sides is one lost.
    BookFacts more = Facts();
    // The cash ledger keeps two lines against journalSides of 3, so only ledger-holds-the-window
    // breaks; every figure still adds up.
    more.journalSides = 3;
    EXPECT_EQ(Broken(kStatements, more), std::vector<std::string>{"ledger-holds-the-window"});
}

TEST(OutputInvariants, TheOtherFilesAddUpAndAgreeWithTheStatements) {
    // Parsed once and fed to each case's checks, since the breakdown, overview and tax checks
    // compare their figures with the statements'.
    const auto statements = ParseXml(kStatements);
    ASSERT_TRUE(statements);
    struct Case {
        const char* what;
        std::string breakdown, overview, tax, reg;
        std::vector<std::string> broken;
    };
    // Cash of 500, whose two sub-account balances of 200 and 300 add back to it. The 500 is also
    // the statements' cash.
    const std::string breakdown =
        "<REPORT><DATA><KANJYOKAMOKU><KANJYOKAMOKU_NAME>cash</KANJYOKAMOKU_NAME>"
        "<KANJYOKAMOKU_ZANDAKA>500</KANJYOKAMOKU_ZANDAKA><HOJYOKAMOKU><HOJYOKAMOKU_ZANDAKA>200"
        "</HOJYOKAMOKU_ZANDAKA></HOJYOKAMOKU><HOJYOKAMOKU><HOJYOKAMOKU_ZANDAKA>300</"
        "HOJYOKAMOKU_ZANDAKA></HOJYOKAMOKU></KANJYOKAMOKU></DATA></REPORT>";
    // Figures taken from kStatements: 700 - 450 = 250 gross, operating 130, pre-tax 120, and
    // assets 1300 = liabilities 300 + net 1000. KENGYOURIAGE is left empty.
    const std::string overview =
        "<REPORT><DATA><SYUYOUKAMOKU><URIAGE>700</URIAGE><KENGYOURIAGE></KENGYOURIAGE>"
        "<URIAGEGENKA>450</URIAGEGENKA><URIAGESOURIEKI>250</URIAGESOURIEKI><EIGYOUSONEKI>130"
        "</EIGYOUSONEKI><ZEIBIKIMAE>120</ZEIBIKIMAE><SISANGOUKEI>1300</SISANGOUKEI>"
        "<FUSAIGOUKEI>300</FUSAIGOUKEI><SIHON>1000</SIHON></SYUYOUKAMOKU></DATA></REPORT>";
    // 1000 without tax plus 100 tax makes the 1100 with tax, which the facts below carry as the
    // journal's taxable sales at rate 10. The TSUMIAGE element is left empty.
    const std::string tax =
        "<REPORT><DATA><D1><KAZEIURIAGEZEINUKI10_WARIMODOSHI>1000</"
        "KAZEIURIAGEZEINUKI10_WARIMODOSHI><KAZEIURIAGEZEIGAKU10_WARIMODOSHI>100</"
        "KAZEIURIAGEZEIGAKU10_WARIMODOSHI><KAZEIURIAGEZEIKOMI10_WARIMODOSHI>1100</"
        "KAZEIURIAGEZEIKOMI10_WARIMODOSHI><KAZEIURIAGEZEIKOMI10_TSUMIAGE></"
        "KAZEIURIAGEZEIKOMI10_TSUMIAGE></D1></DATA></REPORT>";
    // Cost 1000, an opening book value of 800, a year's depreciation of 200 leaving 600, an
    // expense of 150 within that 200, and 12 months. Each case below lifts one of these past its
    // bound.
    const std::string reg =
        "<REPORT><DATA><SISAN><SISANMEI>van</SISANMEI><SYUTOKUKINGAKU>1000</SYUTOKUKINGAKU>"
        "<KISYUTYOUBOKAKAKU>800</KISYUTYOUBOKAKAKU><FUTUUSYOUKYAKUHI>200</FUTUUSYOUKYAKUHI>"
        "<WARIMASISYOUKYAKUHI></WARIMASISYOUKYAKUHI><HITUYOUKEIHISANNYUUGAKU>150</"
        "HITUYOUKEIHISANNYUUGAKU><MISYOUKYAKUZANDAKA>600</MISYOUKYAKUZANDAKA><SYOUKYAKUKIKAN>12"
        "</SYOUKYAKUKIKAN></SISAN></DATA></REPORT>";
    // Takes the text by value, so each case gets its own edited copy while the base strings stay
    // as they are.
    auto moved = [](std::string text, const std::string& from, const std::string& to) {
        return Moved(std::move(text), from, to);
    };
    // Each case moves one figure in one file. Assets of 1310 break two ids, being neither 300 +
    // 1000 nor the statements' 1300. Operating income of 131 breaks only the comparison with the
    // statements, as the overview carries no expense figure to step from.
    const Case cases[] = {
        {"as they are", breakdown, overview, tax, reg, {}},
        {"a sub-account",
         moved(breakdown, ">200<", ">210<"),
         overview,
         tax,
         reg,
         {"breakdown-sub-accounts"}},
        {"an account",
         moved(breakdown, ">500<", ">510<"),
         overview,
         tax,
         reg,
         {"breakdown-sub-accounts", "breakdown-is-the-statements'"}},
        {"the overview's gross profit",
         breakdown,
         moved(overview, ">250<", ">240<"),
         tax,
         reg,
         {"overview-steps"}},
        {"the overview's assets",
         breakdown,
         moved(overview, ">1300<", ">1310<"),
         tax,
         reg,
         {"overview-balances", "overview-is-the-statements'"}},
        {"the overview's operating income",
         breakdown,
         moved(overview, ">130<", ">131<"),
         tax,
         reg,
         {"overview-is-the-statements'"}},
        {"the sales' tax",
         breakdown,
         overview,
         moved(tax, ">100<", ">101<"),
         reg,
         {"tax-without-and-tax"}},
        {"the sales with tax",
         breakdown,
         overview,
         moved(tax, ">1100<", ">1000<"),
         reg,
         {"tax-without-and-tax", "tax-sales-are-the-journal's"}},
        {"a book value above the cost",
         breakdown,
         overview,
         tax,
         moved(reg, ">800<", ">1800<"),
         {"register-within-cost"}},
        {"a closing book value above the cost",
         breakdown,
         overview,
         tax,
         moved(reg, ">600<", ">1600<"),
         {"register-within-cost"}},
        {"a year's depreciation above the cost",
         breakdown,
         overview,
         tax,
         moved(reg, ">200<", ">1200<"),
         {"register-within-cost"}},
        {"an expense above the depreciation",
         breakdown,
         overview,
         tax,
         moved(reg, ">150<", ">250<"),
         {"register-expense-within-depreciation"}},
        {"thirteen months",
         breakdown,
         overview,
         tax,
         moved(reg, ">12<", ">13<"),
         {"register-months-of-a-year"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFacts facts = Facts();
        // The facts hold amounts at 10000 times the files' yen, so 1100 yen at rate 10 is stored
        // here. Moving the with-tax figure to 1000 breaks both its sum with the tax of 100 and
        // this journal figure.
        facts.taxableSalesByRate[10] = 1100 * 10000;
        OutputChecks checks(facts);
        // The statements go in first, so the file checks and Across have the statements' figures
        // to compare with.
        checks.Statements("QF54", *statements);
        // Pointer comparison sends each text only to its own check. The loop's order fixes the
        // order in which per-file ids are reported.
        for (const std::string* text : {&c.breakdown, &c.overview, &c.tax, &c.reg}) {
            const auto root = ParseXml(*text);
            ASSERT_TRUE(root);
            if (text == &c.breakdown) checks.Breakdown(*root);
            if (text == &c.overview) checks.Overview(*root);
            if (text == &c.tax) checks.ConsumptionTax(*root);
            if (text == &c.reg) checks.Register(*root);
        }
        // Runs last, after all four files and the statements are recorded.
        checks.Across();
        std::vector<std::string> ids;
        for (const auto& b : checks.broken()) ids.push_back(b.invariant);
        EXPECT_EQ(ids, c.broken);
    }
}

// The asset export's rows within each cost, and the statement links agreeing with each other.
TEST(OutputInvariants, AssetRowsStayWithinTheirCostAndTheStatementLinksAgree) {
    struct Case {
        const char* what;
        std::string row;
        std::vector<std::string> broken;
    };
    // Columns 1, 2 and 3 of these rows stand for the cost, the closing book value and the
    // accumulated depreciation.
    const Case cases[] = {
        {"within the cost", "van,1000,600,400", {}},
        {"a book value above the cost", "van,1000,1001,0", {"csv-within-cost"}},
        {"a negative depreciation", "van,1000,600,-1", {"csv-within-cost"}},
        {"a quoted name with a comma", "\"van, blue\",1000,600,400", {}},
    };
    // Each row gets its own checks, so a break in one row never shows in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputChecks checks(Facts());
        // The row, with its CRLF ending, names column 1 as the cost and columns 2 and 3 as values
        // that must lie between zero and that cost. The quoted-name case expects no break, so the
        // comma inside quotes must not shift the columns.
        checks.AssetCsv(c.row + "\r\n", 1, {2, 3});
        std::vector<std::string> ids;
        for (const auto& b : checks.broken()) ids.push_back(b.invariant);
        EXPECT_EQ(ids, c.broken);
    }
    const auto same = ParseXml(kStatements);
    // Sales are moved to 710 in both the group and its item, so the group still matches its items
    // within this file. Only this second program's figure disagrees with the first's.
    const auto other = ParseXml(Moved(
        Moved(kStatements, "Label=\"sales\" Amount=\"700\"", "Label=\"sales\" Amount=\"710\""),
        "<Item Label=\"sales\">700</Item>", "<Item Label=\"sales\">710</Item>"));
    ASSERT_TRUE(same && other);
    OutputChecks checks(Facts());
    checks.Statements("QF54", *same);
    checks.Statements("QP58", *other);
    checks.Across();
    std::vector<std::string> ids;
    for (const auto& b : checks.broken()) ids.push_back(b.invariant);
    // Searched for rather than compared whole, because 710 also breaks the second file's
    // income-statement steps: 710 - 450 is not the gross 250.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "statement-links-agree"), ids.end());
}

}  // namespace

// An individual's blue-form return ties its figures to the statements' income lines: the income
// before the deduction is its statement's line, the real-estate income the real-estate
// statement's (none without that income), and the deduction goes to the real-estate income
// first, then the business income, then the agricultural one, each at most its own income.
TEST(OutputInvariants, AnIndividualsReturnTiesItsStatementsIncomeLines) {
    // Builds one return file under the element named by statement. It holds the real-estate
    // income, the income before the deduction, the choice and the deduction as given, and leaves
    // the other-deduction figure empty.
    auto file = [](const char* statement, const char* realEstate, const char* income,
                   const char* choice, const char* deduction) {
        return std::string("<REPORT><DATA><") + statement +
               "><IPPAN><AOIROKOUJO><FUDOUSANSYOTOKU>" + realEstate +
               "</FUDOUSANSYOTOKU><AOIROKOUJOMAESYOTOKU>" + income +
               "</AOIROKOUJOMAESYOTOKU><AOIROKOUJO_SENTAKU>" + choice +
               "</AOIROKOUJO_SENTAKU><AOIROKOUJO_KOUJYOGAKU>" + deduction +
               "</AOIROKOUJO_KOUJYOGAKU><JOUKIIGAI_KOUJYOGAKU></JOUKIIGAI_KOUJYOGAKU>"
               "</AOIROKOUJO></IPPAN></" +
               statement + "></DATA></REPORT>";
    };
    struct Case {
        const char* what;
        int businessKind;
        // The income lines of the business, real-estate and agricultural statements, in yen.
        std::int64_t business, realEstate, agriculture;
        std::string file;
        std::vector<std::string> broken;
    };
    // The deduction before the real-estate share (650,000) is the real-estate 200,000 plus the
    // 450,000 the business file shows; that leaves 0 for the agricultural file. With the business
    // at a loss of 100,000, the agricultural file may take at most 400,000 - 100,000 = 300,000. An
    // income of 80,000 caps the 100,000 deduction at 80,000.
    const Case cases[] = {
        {"the business file of all three incomes",
         6,
         1220000,
         200000,
         400000,
         file("EIGYOUSYOTOKU", "200000", "1220000", "1", "450000"),
         {}},
        {"the agricultural file after the business income took the rest",
         6,
         1220000,
         200000,
         400000,
         file("NOUGYOUSYOTOKU", "200000", "400000", "1", "0"),
         {}},
        {"the agricultural file of a business at a loss, at most the two together",
         4,
         -100000,
         0,
         400000,
         file("NOUGYOUSYOTOKU", "0", "400000", "1", "300000"),
         {}},
        {"the business file beside an agricultural loss",
         4,
         500000,
         0,
         -100000,
         file("EIGYOUSYOTOKU", "0", "500000", "3", "400000"),
         {}},
        {"a business income of its own, the deduction of 100,000",
         1,
         80000,
         0,
         0,
         file("SONOTASYOTOKU", "", "80000", "2", "80000"),
         {}},
        {"the income is not the statement's line",
         6,
         1220000,
         200000,
         400000,
         file("EIGYOUSYOTOKU", "200000", "1000000", "1", "450000"),
         {"income-is-the-statement's"}},
        {"a real-estate income the books lack",
         1,
         1220000,
         0,
         0,
         file("EIGYOUSYOTOKU", "300000", "1220000", "1", "350000"),
         {"income-is-the-statement's"}},
        {"the real-estate income is not its statement's",
         3,
         1220000,
         200000,
         0,
         file("EIGYOUSYOTOKU", "250000", "1220000", "1", "400000"),
         {"income-is-the-statement's"}},
        {"the deduction before the real-estate income took its share",
         6,
         1220000,
         200000,
         400000,
         file("EIGYOUSYOTOKU", "200000", "1220000", "1", "650000"),
         {"deduction-follows-the-incomes"}},
        {"a deduction beyond the income",
         1,
         300000,
         0,
         0,
         file("EIGYOUSYOTOKU", "0", "300000", "1", "300001"),
         {"deduction-follows-the-incomes"}},
        {"the agricultural file before the business income",
         6,
         1220000,
         200000,
         400000,
         file("NOUGYOUSYOTOKU", "200000", "400000", "1", "400000"),
         {"deduction-follows-the-incomes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFacts facts = Facts();
        facts.businessKind = c.businessKind;
        facts.incomeLinesKnown = true;
        // Income lines are keyed 0 for business, 1 for real estate and 2 for agriculture, scaled
        // by 10000 like the other facts.
        facts.incomeLines = {{0, c.business * 10000}, {2, c.agriculture * 10000}};
        // The real-estate line is entered only when non-zero. A zero therefore stands for no
        // real-estate income, and a return that shows one breaks income-is-the-statement's.
        if (c.realEstate != 0) facts.incomeLines[1] = c.realEstate * 10000;
        const auto root = ParseXml(c.file);
        ASSERT_TRUE(root);
        OutputChecks checks(facts);
        // Only the return check runs. No statements are given, so the facts alone supply the
        // incomes it is held against.
        checks.IncomeReturn(*root);
        std::vector<std::string> ids;
        for (const auto& b : checks.broken()) ids.push_back(b.invariant);
        EXPECT_EQ(ids, c.broken);
    }
}
