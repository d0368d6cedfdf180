// Whole exchange files of both statement programs on books made for the test, compared byte for
// byte (as UTF-8, CR LF kept) with the files under e2e/expected, and their amounts checked
// against sums this test works out from the fixture's own journal lines.
//
// LINK_E2E_WRITE_EXPECTED=1 rewrites the expected files from the program instead; read every
// changed line before keeping them.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <tuple>

#include "app_support.h"
#include "books/Vocabulary.h"
#include "e2e/books_fixture.h"

namespace {

using namespace statements_test;
using namespace statements_e2e;

const fs::path kSourceDir = fs::path(__FILE__).parent_path();

// ---------------------------------------------------------------------------------------------
// What the statements must say, worked out from the fixture's tables.

struct Window {
    int from, to;  // month positions
    bool yearEnd;  // the window takes the year-end closing entries
};
constexpr Window kWholeYear{1, 12, true};
constexpr Window kJulyToDecember{4, 9, false};
constexpr Window kAprilToSeptember{1, 6, false};

// Interim closing entries belong to the sixth month; year-end entries after the twelfth.
int Slot(int pos) {
    return pos == 15 ? 6 : pos == 18 ? 13 : pos;
}
bool InWindow(int slot, const Window& w) {
    return slot == 13 ? w.yearEnd : slot >= w.from && slot <= w.to;
}

const ChartRow& AccountRow(int account) {
    for (const ChartRow& r : Chart()) {
        if (r.account == account && r.sub == 0) return r;
    }
    throw std::logic_error("no account " + std::to_string(account));
}

// The posting accounts (sub-accounts count in their account).
std::vector<const ChartRow*> Accounts() {
    std::vector<const ChartRow*> accounts;
    for (const ChartRow& r : Chart()) {
        if (r.name != nullptr && r.sub == 0) accounts.push_back(&r);
    }
    return accounts;
}

bool IsBalanceSheet(std::uint32_t classCode) {
    return (classCode & books::cls::kBalanceSheet) != 0;
}

struct Amounts {
    long long opening = 0, closing = 0;
};

// Debit minus credit of the selected accounts at the window's start and end. The balance sheet
// carries everything before the window; the income statement shows the window alone (the books
// bring nothing forward into it).
Amounts Raw(const std::function<bool(const ChartRow&)>& member, bool balanceSheet,
            const Window& w) {
    Amounts a;
    long long period = 0;
    auto add = [&](int code, long long signedYen, int slot) {
        const ChartRow& row = AccountRow(code / 10000);
        if (!member(row)) return;
        if (slot == 0 || (slot != 13 && slot < w.from)) {
            if (balanceSheet || w.from == 1) a.opening += signedYen;
        } else if (InWindow(slot, w)) {
            period += signedYen;
        }
    };
    for (const Opening& o : Openings()) add(o.code, o.debit - o.credit, 0);
    for (const Line& l : Journal()) {
        if (l.debit != 0) add(l.debit, l.debitYen, Slot(l.pos));
        if (l.credit != 0) add(l.credit, -l.creditYen, Slot(l.pos));
    }
    a.closing = a.opening + period;
    return a;
}

// One account in its own sense.
Amounts OfAccount(const ChartRow& account, const Window& w) {
    Amounts a = Raw([&](const ChartRow& r) { return &r == &account; },
                    IsBalanceSheet(account.classCode), w);
    if (account.side == C) a = {-a.opening, -a.closing};
    return a;
}

bool Contains(std::uint32_t classCode, std::uint32_t mask) {
    return (classCode & mask) == mask;
}

// The closing amount of every account of a class group, in the group's sense.
long long Group(std::uint32_t mask, int side, const Window& w) {
    Amounts a = Raw([&](const ChartRow& r) { return Contains(r.classCode, mask); },
                    IsBalanceSheet(mask), w);
    return side == D ? a.closing : -a.closing;
}

std::string Label(const char8_t* name) {
    std::string label = U8(name);
    const std::string marker = U8(u8"(製)");
    if (std::size_t at = label.find(marker); at != std::string::npos)
        label.erase(at, marker.size());
    return label;
}

// The items of a group: every account of the class with a closing amount.
std::map<std::string, long long> ItemsOf(std::uint32_t mask, const Window& w) {
    std::map<std::string, long long> items;
    for (const ChartRow* r : Accounts()) {
        if (!Contains(r->classCode, mask)) continue;
        long long closing = OfAccount(*r, w).closing;
        if (closing != 0) items[Label(r->name)] = closing;
    }
    return items;
}

struct GroupDef {
    const char* element;
    std::uint32_t mask;
    int side;
};

// Groups whose items are the accounts of their class.
constexpr GroupDef kItemGroups[] = {
    {"CurrentAssets", books::cls::kCurrentAssets, D},
    {"PropertyPlantAndEquipment", books::cls::kTangibleAssets, D},
    {"IntangibleAssets", books::cls::kIntangibleAssets, D},
    {"InvestmentsAndOtherAssets", books::cls::kInvestments, D},
    {"DeferredAssets", books::cls::kDeferredAssets, D},
    {"CurrentLiabilities", books::cls::kCurrentLiabilities, C},
    {"NoncurrentLiabilities", books::cls::kNoncurrentLiabilities, C},
    {"NetAssets", books::cls::kNetAssets, C},
    {"NetSales", books::cls::kNetSales, C},
    {"CostOfSales", books::cls::kCostOfSales, D},
    {"SellingGeneralAndAdministrativeExpenses", books::cls::kSellingAdmin, D},
    {"NonOperatingIncome", books::cls::kNonOperatingIncome, C},
    {"NonOperatingExpenses", books::cls::kNonOperatingExpenses, D},
    {"ExtraordinaryIncome", books::cls::kExtraordinaryIncome, C},
    {"ExtraordinaryLoss", books::cls::kExtraordinaryLoss, D},
    {"IncomeTaxes", books::cls::kIncomeTaxesGroup, D},
    {"MaterialCost", books::cls::kMaterialCost, D},
    {"LaborCost", books::cls::kLaborCost, D},
    {"SubcontractCost", books::cls::kSubcontractCost, D},
    {"OverheadExpenses", books::cls::kOverheadExpenses, D},
    {"WorkProcessBeginningInventories", books::cls::kWorkInProcessBeginning, D},
    {"WorkProcessClosingInventories", books::cls::kWorkInProcessClosing, C},
};

// Every amount a statement element carries, derived the way the statements define them.
std::map<std::string, long long> StatementAmounts(const Window& w) {
    std::map<std::string, long long> s;
    for (const GroupDef& g : kItemGroups) s[g.element] = Group(g.mask, g.side, w);
    s["NoncurrentAssets"] =
        s["PropertyPlantAndEquipment"] + s["IntangibleAssets"] + s["InvestmentsAndOtherAssets"];
    s["Assets"] = s["CurrentAssets"] + s["NoncurrentAssets"] + s["DeferredAssets"];
    s["Liabilities"] = s["CurrentLiabilities"] + s["NoncurrentLiabilities"];
    s["TotalProductionCostUtilized"] =
        s["MaterialCost"] + s["LaborCost"] + s["SubcontractCost"] + s["OverheadExpenses"];
    s["SubtotalScheduleCostGoodsManufactured"] =
        s["TotalProductionCostUtilized"] + s["WorkProcessBeginningInventories"];
    s["CostFinishedGoods"] =
        s["SubtotalScheduleCostGoodsManufactured"] - s["WorkProcessClosingInventories"];
    s["CostOfSales"] += s["CostFinishedGoods"];
    s["GrossProfit"] = s["NetSales"] - s["CostOfSales"];
    s["OperatingIncome"] = s["GrossProfit"] - s["SellingGeneralAndAdministrativeExpenses"];
    s["OrdinaryIncome"] =
        s["OperatingIncome"] + s["NonOperatingIncome"] - s["NonOperatingExpenses"];
    s["IncomeBeforeIncomeTaxes"] =
        s["OrdinaryIncome"] + s["ExtraordinaryIncome"] - s["ExtraordinaryLoss"];
    s["NetIncome"] = s["IncomeBeforeIncomeTaxes"] - s["IncomeTaxes"];
    // Until the books are closed the profit of the year so far stands in net assets.
    s["NetAssets"] +=
        w.from == 1 ? s["NetIncome"] : StatementAmounts({1, w.to, w.yearEnd})["NetIncome"];
    s.erase("IncomeTaxes");  // a plain element without an amount
    return s;
}

// ---------------------------------------------------------------------------------------------
// Reading the exchange file (UTF-8 text).

// The Amount attribute of the element's opening line ("" when written empty); "missing" when
// the element or its attribute is absent.
std::string AmountOf(const std::string& xml, const std::string& element) {
    std::smatch m;
    std::regex pattern("<" + element + " Label=\"[^\"]*\" Amount=\"(-?[0-9]*)\"");
    return std::regex_search(xml, m, pattern) ? m[1].str() : "missing";
}

std::string Body(const std::string& xml, const std::string& element) {
    std::size_t open = xml.find("<" + element);
    std::size_t close = xml.find("</" + element + ">", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return xml.substr(open, close - open);
}

std::map<std::string, long long> ItemLines(const std::string& body) {
    std::map<std::string, long long> items;
    std::regex item("<Item Label=\"([^\"]*)\">(-?[0-9]+)</Item>");
    for (std::sregex_iterator it(body.begin(), body.end(), item), end; it != end; ++it) {
        items[(*it)[1].str()] += std::stoll((*it)[2].str());
    }
    return items;
}

// The values of the first `tag` elements inside `body`, in order.
std::vector<std::string> Values(const std::string& body, const std::string& tag) {
    std::vector<std::string> values;
    std::regex pattern("<" + tag + ">([^<]*)</" + tag + ">");
    for (std::sregex_iterator it(body.begin(), body.end(), pattern), end; it != end; ++it) {
        values.push_back((*it)[1].str());
    }
    return values;
}

std::string Value(const std::string& body, const std::string& tag) {
    std::vector<std::string> values = Values(body, tag);
    return values.empty() ? "missing" : values.front();
}

std::string AmountText(long long yen) {
    return yen == 0 ? "" : std::to_string(yen);
}

// The statements, the changes in net assets and their balance, against the journal.
void CheckStatements(const std::string& xml, const Window& w, int statementKind) {
    std::map<std::string, long long> expected = StatementAmounts(w);
    EXPECT_EQ(expected["Assets"], expected["Liabilities"] + expected["NetAssets"]);
    for (const auto& [element, amount] : expected) {
        EXPECT_EQ(AmountOf(xml, element), AmountText(amount)) << element;
    }
    for (const GroupDef& g : kItemGroups) {
        EXPECT_EQ(ItemLines(Body(xml, g.element)), ItemsOf(g.mask, w)) << g.element;
    }

    const std::string changes = Body(xml, "StatementChangesNetAssets");
    EXPECT_EQ(Value(changes, "Select"), std::to_string(statementKind));
    std::vector<std::string> rows;
    for (const ChartRow* r : Accounts()) {
        if (!Contains(r->classCode, books::cls::kShareholdersEquity)) continue;
        SCOPED_TRACE(U8(r->name));
        rows.push_back(U8(r->name));
        const std::string anchor = "<AccountList>" + U8(r->name) + "</AccountList>";
        std::size_t at = changes.find(anchor);
        ASSERT_NE(at, std::string::npos);
        const std::string row =
            changes.substr(at, changes.find("</ChangesNetAssetsItem>", at) - at);
        Amounts a = OfAccount(*r, w);
        EXPECT_EQ(Value(row, "BalanceEndPreviousPeriod"), std::to_string(a.opening));
        EXPECT_EQ(Value(row, "BalanceEndCurrentPeriod"), std::to_string(a.closing));
        // Nothing is booked to net assets during the year; retained earnings show the
        // period's profit as their one change item.
        const bool retained = r->classCode == 0x80281048;
        EXPECT_EQ(Value(row, "TotalChangesItemsDuringPeriod"), retained ? "0" : "missing");
        EXPECT_EQ(Value(row, "Amount"),
                  retained ? std::to_string(expected["NetIncome"]) : "missing");
    }
    EXPECT_EQ(Values(changes, "AccountList"), rows);
}

// The ledger of every account: one record per journal side in the window, the running balance
// from the window's opening, and the closing amount reached.
void CheckLedger(const std::string& xml, const Window& w) {
    std::vector<std::string> blocks;
    for (std::size_t at = xml.find("<QF00780S01>"); at != std::string::npos;
         at = xml.find("<QF00780S01>", at + 1)) {
        blocks.push_back(xml.substr(at, xml.find("</QF00780S01>", at) - at));
    }
    std::size_t next = 0;
    for (const ChartRow* r : Accounts()) {
        struct Posting {
            int date, txn, line;
            long long amount;
        };
        std::vector<Posting> postings;
        for (const Line& l : Journal()) {
            if (!InWindow(Slot(l.pos), w)) continue;
            long long signedYen = 0;
            if (l.debit / 10000 == r->account) signedYen += l.debitYen;
            if (l.credit / 10000 == r->account) signedYen -= l.creditYen;
            if (signedYen != 0) postings.push_back({l.date, l.txn, l.line, signedYen});
        }
        if (postings.empty()) continue;
        std::sort(postings.begin(), postings.end(), [](const Posting& a, const Posting& b) {
            return std::tie(a.date, a.txn, a.line) < std::tie(b.date, b.txn, b.line);
        });
        SCOPED_TRACE(U8(r->name));
        ASSERT_LT(next, blocks.size());
        const std::string& block = blocks[next++];
        const Amounts a = OfAccount(*r, w);
        EXPECT_EQ(Value(block, "QF00780S0010"), Label(r->name));
        EXPECT_EQ(Value(block, "QF00780S0030"), std::to_string(a.opening));
        EXPECT_EQ(Value(block, "QF00780S0040"), std::to_string(a.closing));
        std::vector<std::string> numbers, amounts, balances;
        long long balance = a.opening;
        for (const Posting& p : postings) {
            long long amount = r->side == D ? p.amount : -p.amount;
            balance += amount;
            numbers.push_back(std::to_string(p.txn));
            amounts.push_back(std::to_string(amount));
            balances.push_back(std::to_string(balance));
        }
        EXPECT_EQ(balance, a.closing);
        EXPECT_EQ(Values(block, "QF00780S0050"), numbers);
        EXPECT_EQ(Values(block, "QF00780S0110"), amounts);
        EXPECT_EQ(Values(block, "QF00780S0120"), balances);
    }
    EXPECT_EQ(next, blocks.size());
}

// ---------------------------------------------------------------------------------------------
// Running the programs.

class StatementFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "statements_e2e_XXXXXX").string();
        s_dir = mkdtemp(pattern.data());
        s_error = MakeBooks(s_dir / "home");
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override { ASSERT_EQ(s_error, ""); }

    // Runs the program stand-alone with the dialog `settings` (script lines before the output
    // path), expects a written file and returns it as UTF-8.
    std::string Produce(const char* program, const std::string& settings,
                        const fs::path& home = {}) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const fs::path work = s_dir / name;
        fs::create_directories(work);
        const fs::path output = work / "out.xml";
        ChildOutcome run =
            RunProgram(BinDir() / program, home.empty() ? s_dir / "home" : home, kUser, work, {},
                       settings + "set 1015 " + cp932::ToUtf8(Drive(output)) + "\nkey F12\n");
        EXPECT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(
            run.transcript,
            std::vector<std::string>{Box(
                "information", "ok",
                Cp(u8"決算書情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok")});
        EXPECT_EQ(XmlCheck(output), "parsed");

        std::string utf8;
        std::string command = "iconv -f CP932 -t UTF-8 '" + output.string() + "'";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                utf8.append(buffer, n);
            }
            EXPECT_EQ(pclose(pipe), 0);
        }
        return utf8;
    }

    // The whole file against its expected file.
    static void Compare(const std::string& utf8, const char* expectedName) {
        const fs::path expected = kSourceDir / "e2e" / "expected" / expectedName;
        if (const char* write = std::getenv("LINK_E2E_WRITE_EXPECTED"); write && *write == '1') {
            std::ofstream(expected, std::ios::binary) << utf8;
            return;
        }
        EXPECT_EQ(utf8, ReadFile(expected)) << "differs from " << expected;
    }

    static fs::path s_dir;
    static std::string s_error;
};

fs::path StatementFiles::s_dir;
std::string StatementFiles::s_error;

TEST_F(StatementFiles, WholeYearWithLedgerAndShareholdersStatement) {
    std::string xml =
        Produce("Quorvin24ToQf54", "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 1\n");
    Compare(xml, "qf54_year_ledger.xml");
    CheckStatements(xml, kWholeYear, 1);
    CheckLedger(xml, kWholeYear);
}

TEST_F(StatementFiles, WholeYearMembersStatementWithoutLedger) {
    std::string xml =
        Produce("Quorvin24ToQf54", "set 1016 4\nset 1000 3\nclick 1020\ncheck 1021 0\n");
    Compare(xml, "qf54_year_members.xml");
    CheckStatements(xml, kWholeYear, 2);
    EXPECT_EQ(xml.find("QF00780S"), std::string::npos);
}

TEST_F(StatementFiles, MidYearWindowTakesTheInterimClosingInsideTheSixthMonth) {
    std::string xml =
        Produce("Quorvin24ToQf54", "set 1016 7\nset 1000 12\nclick 1019\ncheck 1021 0\n");
    Compare(xml, "qf54_july_december.xml");
    CheckStatements(xml, kJulyToDecember, 1);
}

TEST_F(StatementFiles, GroupAggregationBuild) {
    std::string xml =
        Produce("Quorvin24ToQe53", "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 0\n");
    Compare(xml, "qe53_year.xml");
    CheckStatements(xml, kWholeYear, 1);
    EXPECT_TRUE(fs::exists(s_dir / "home" / "settings" / "Quorvin24ToQE53.env"));
}

// The consolidated-tax program writes the group-aggregation build's file without the ledger.
TEST_F(StatementFiles, ConsolidatedTaxProgramWholeYear) {
    std::string xml = Produce("Quorvin24ToQp58", "set 1016 4\nset 1000 3\nclick 1019\n");
    Compare(xml, "qe53_year.xml");
    CheckStatements(xml, kWholeYear, 1);
    EXPECT_EQ(xml.find("QF00780S"), std::string::npos);
    EXPECT_TRUE(fs::exists(s_dir / "home" / "settings" / "Quorvin24ToQP58.env"));
}

TEST_F(StatementFiles, ConsolidatedTaxProgramFirstHalfTakesTheInterimClosing) {
    std::string xml = Produce("Quorvin24ToQp58", "set 1016 4\nset 1000 9\nclick 1020\n");
    Compare(xml, "qp58_april_september_members.xml");
    CheckStatements(xml, kAprilToSeptember, 2);
}

// ---------------------------------------------------------------------------------------------
// Tax-inclusive books: the amounts as booked, tax included, and nothing on the provisional tax
// accounts, which only tax-exclusive totals feed.

struct TaxLine {
    int txn, date, pos;
    int debit;
    int credit;
    std::int64_t yen, tax;  // as booked; the tax sits on the side that is not a balance account
    bool taxOnDebit;
};

const TaxLine kTaxJournal[] = {
    {1, 20240410, 1, 1130001, 4010000, 1100000, 100000, false},
    {2, 20240520, 2, 4130000, 1110000, 550000, 50000, true},
    {3, 20240620, 3, 4360000, 1120000, 330000, 30000, true},
    {4, 20241015, 7, 1120000, 1130001, 770000, 0, false},
};

std::string MakeTaxInclusiveBooks(const fs::path& home) {
    tools::BookWriter w;
    std::string error;
    if (!w.Create(home.string(), &error)) return error;
    tools::DataSetRow data{.dataNo = kDataNo,
                           .companyName = tools::U(u8"株式会社うちわけ商会"),
                           .periodStart = 20240401,
                           .periodEnd = 20250331};
    data.companiesAct = 1;
    // Books kept tax-inclusive name no provisional tax account, though the chart holds them.
    data.taxInclusive = 1;
    w.DataSet(data);
    w.User(kUser, "", kDataNo, kDataNo);
    std::vector<ChartRow> chart = Chart();
    chart.push_back({118, 0, u8"仮払消費税", D, 0x80888090});
    chart.push_back({214, 0, u8"仮受消費税", C, 0x80480040});
    std::sort(chart.begin(), chart.end(), [](const ChartRow& a, const ChartRow& b) {
        return std::tie(a.account, a.sub) < std::tie(b.account, b.sub);
    });
    w.Chart(kDataNo, chart);
    w.Opening(kDataNo, 1110000, 1000000 * kUnit, 0);
    w.Opening(kDataNo, 1120000, 2000000 * kUnit, 0);
    w.Opening(kDataNo, 3010000, 0, 3000000 * kUnit);
    for (const TaxLine& l : kTaxJournal) {
        tools::JournalSide debit{.code = l.debit, .amount = l.yen * kUnit};
        tools::JournalSide credit{.code = l.credit, .amount = l.yen * kUnit};
        tools::JournalSide& taxed = l.taxOnDebit ? debit : credit;
        taxed.tax = l.tax * kUnit;
        // Taxable purchases (21) on the debit side, taxable sales (10) on the credit side.
        taxed.taxClass = l.tax == 0 ? 0 : l.taxOnDebit ? 21 : 10;
        taxed.rate = l.tax != 0 ? 10 : 0;
        w.Journal(kDataNo, l.txn, 1, l.date, l.pos, debit, credit, tools::U(u8"取引"));
    }
    if (!w.Commit(&error)) return error.empty() ? "cannot write the books" : error;
    return "";
}

// What the journal above books to an account, signed by the account's side.
long long TaxBooked(int code, int side) {
    long long sum = 0;
    for (const TaxLine& l : kTaxJournal) {
        if (l.debit == code) sum += side == D ? l.yen : -l.yen;
        if (l.credit == code) sum += side == C ? l.yen : -l.yen;
    }
    return sum;
}

TEST_F(StatementFiles, TaxInclusiveBooksShowTheAmountsAsBooked) {
    const fs::path home = s_dir / "tax_home";
    ASSERT_EQ(MakeTaxInclusiveBooks(home), "");
    std::string xml =
        Produce("Quorvin24ToQf54", "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 0\n", home);
    Compare(xml, "qf54_tax_inclusive.xml");

    const long long sales = TaxBooked(4010000, C);
    const long long purchases = TaxBooked(4130000, D);
    const long long rent = TaxBooked(4360000, D);
    const long long cash = 1000000 + TaxBooked(1110000, D);
    const long long deposits = 2000000 + TaxBooked(1120000, D);
    const long long receivables = TaxBooked(1130001, D);
    const long long profit = sales - purchases - rent;
    EXPECT_EQ(sales, 1100000);
    EXPECT_EQ(AmountOf(xml, "NetSales"), AmountText(sales));
    EXPECT_EQ(AmountOf(xml, "CostOfSales"), AmountText(purchases));
    EXPECT_EQ(AmountOf(xml, "SellingGeneralAndAdministrativeExpenses"), AmountText(rent));
    EXPECT_EQ(AmountOf(xml, "Assets"), AmountText(cash + deposits + receivables));
    EXPECT_EQ(AmountOf(xml, "NetAssets"), AmountText(3000000 + profit));
    EXPECT_EQ(ItemLines(Body(xml, "NetSales")),
              (std::map<std::string, long long>{{Label(u8"製品売上高"), sales}}));
    EXPECT_EQ(ItemLines(Body(xml, "CurrentAssets")),
              (std::map<std::string, long long>{{Label(u8"現金"), cash},
                                                {Label(u8"普通預金"), deposits},
                                                {Label(u8"売掛金"), receivables}}));
    // The provisional tax accounts stay empty, so the liabilities hold no line.
    EXPECT_EQ(ItemLines(Body(xml, "CurrentLiabilities")), (std::map<std::string, long long>{}));
}

}  // namespace
