// The journal read once for the pre-output checks and for the refund statements' walk over the
// lines that are no taxable purchase: on books that reach every branch of that walk, each window
// writes the same file and tells the same as a run that walks the journal itself, and the
// progress bar steps as often.
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "link_test/AppSupport.h"
#include "tax_books.h"

namespace consumption_tax::test {
namespace {

constexpr int kBank = 1110;

// A side on the account of `number`, in ten-thousandths of a yen.
Side S(int number, long long amount, int taxClass = 0, long long tax = 0, int rate = 0,
       int dept = 0) {
    Side s;
    s.code = number * 10000;
    s.amount = amount;
    s.tax = tax;
    s.taxClass = taxClass;
    s.rate = rate;
    s.dept = dept;
    return s;
}

// What a run left the user: its result, its file, its boxes and captions, its standard error.
struct Told {
    int status = -1;
    std::string file;
    std::vector<std::string> transcript, captions;
    std::string stderrText;
};

// Windows of each kind, in calendar months of an April year: the whole year (with the year-end
// closing), the first half (with an interim closing where the books close one), the second half
// (with the year-end closing), one month, a stretch inside the year, the last month alone.
const std::pair<int, int> kWindows[] = {{4, 3}, {4, 9}, {10, 3}, {6, 6}, {5, 8}, {3, 3}};

class OneRead : public TaxBooks {
protected:
    void TearDown() override {
        fs::remove_all(m_work);
        TaxBooks::TearDown();
    }

    Told Run(int from, int to, bool walked) {
        // Outside the books' folder, where the link writes nothing.
        const fs::path work = m_work;
        fs::create_directories(work);
        fs::remove(work / "out.xml");
        fs::remove_all(m_dir / "settings");
        fs::create_directories(m_dir / "settings");
        const std::string script = "set 1014 " + std::to_string(from) + "\nset 1016 " +
                                   std::to_string(to) + "\nclick 1034\nset 1008 " +
                                   cp932::ToUtf8(link_test::Drive(work / "out.xml")) +
                                   "\nkey F12\n";
        link_test::ChildOptions options;
        options.cwd = work;
        options.timeoutSeconds = 120;
        if (walked) options.env.push_back("LINK_JOURNAL_WALKED=1");
        const link_test::ChildOutcome run = link_test::RunProgram(
            link_test::BinDir() / "Quorvin24ToQa51", m_dir, "tester", work, {}, script, options);
        Told told{run.status, "", run.transcript, run.captions, run.stderrText};
        if (fs::exists(work / "out.xml")) told.file = link_test::ReadFile(work / "out.xml");
        return told;
    }

    // Every window run both ways tells the same; `status` is what each run of `windows` ends
    // with, so that the books reach the branch the case is about.
    void ExpectSameAsWalked(const std::vector<std::pair<int, int>>& windows, int status) {
        ProductLines();
        for (const auto& [from, to] : windows) {
            SCOPED_TRACE("window " + std::to_string(from) + " to " + std::to_string(to));
            const Told walked = Run(from, to, true);
            const Told read = Run(from, to, false);
            EXPECT_EQ(walked.status, status) << walked.stderrText;
            EXPECT_EQ(read.status, walked.status);
            EXPECT_EQ(read.file, walked.file);
            EXPECT_EQ(read.transcript, walked.transcript);
            EXPECT_EQ(read.captions, walked.captions);
            EXPECT_EQ(read.stderrText, walked.stderrText);
            if (status == 0) {
                EXPECT_FALSE(walked.file.empty());
            }
        }
    }

    const fs::path m_work = link_test::TestFolder("run");

    // A corporation's accounts of every refund row, their class totals, a bank and sales.
    void CorporateChart() {
        Account(kBank, 0x80880010);
        Account(4110, books::cls::kNetSales, 0, 2);
        Account(5100, books::cls::kPurchases, 2);
        Account(5110, books::cls::kPurchases);
        Account(6100, books::cls::kSellingAdmin, 2);
        Account(6110, 0x40882040);
        Account(7100, books::cls::kNonOperatingExpenses, 2);
        Account(7110, books::cls::kNonOperatingExpenses);
        Account(8100, books::cls::kExtraordinaryLoss, 2);
        Account(8110, 0x40440080);
    }

    // Lines of every month position, each tax class on each side of the boundaries of no taxable
    // purchase (20 | 21, 24, 29 | 30), every mark, on each listed account, debited and credited;
    // and an entry of three lines.
    void EveryBranch(int dept = 0) {
        struct Class {
            int taxClass, rate;
            bool taxed;
        };
        const Class classes[] = {{0, 0, false},  {10, 10, true}, {20, 10, true}, {21, 10, true},
                                 {24, 0, false}, {29, 10, true}, {30, 0, false}, {31, 10, true}};
        const int accounts[] = {5110, 6110, 7110, 8110};
        // Position 15 stands only in books that close an interim.
        const int positions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 15};
        long long n = 0;
        for (int pos : positions) {
            if (pos == 15 && m_data.interim == 0) continue;
            for (const Class& c : classes) {
                ++n;
                const int account = accounts[n % 4];
                const long long amount = Y(1000 + n * 37);
                const long long tax = c.taxed ? Y(n) : 0;
                Side listed = S(account, amount, c.taxClass, tax, c.rate, dept + n % 3);
                // The marks stand on taxable purchases only, as the books keep them.
                if (c.taxClass == 21) {
                    listed.reduced = n % 2;
                    listed.noInvoice = static_cast<int>(n % 3);
                    if (listed.reduced == 1) listed.rate = 8;
                }
                const Side bank = S(kBank, amount, 0, 0, 0, dept);
                if (n % 2 == 0) {
                    Line(pos, FirstDayOf(pos), listed, bank);
                } else {
                    Line(pos, FirstDayOf(pos), bank, listed);
                }
            }
        }
        // An entry over three lines: two debits of no taxable purchase against one credit.
        const int txn = static_cast<int>(++m_txn);
        const int date = static_cast<int>(FirstDayOf(5));
        m_books.Journal(1, txn, 1, date, 5, S(6110, Y(300), 24, 0, 0, dept), Side{}, "");
        m_books.Journal(1, txn, 2, date, 5, S(7110, Y(200), 0, 0, 0, dept), Side{}, "");
        m_books.Journal(1, txn, 3, date, 5, Side{}, S(kBank, Y(500), 0, 0, 0, dept), "");
        m_books.Compound(1, txn, 0x21);
        ExpectWritten();
    }
};

TEST_F(OneRead, CorporationEveryWindowAsWalked) {
    for (int inclusive = 0; inclusive < 2; ++inclusive) {
        SCOPED_TRACE(inclusive ? "tax included" : "tax excluded");
        TearDown();
        SetUp();
        DataSetRow d;
        d.inclusive = inclusive;
        DataSet(d);
        CorporateChart();
        EveryBranch();
        ExpectSameAsWalked({std::begin(kWindows), std::end(kWindows)}, 0);
    }
}

TEST_F(OneRead, InterimClosingWindowsAsWalked) {
    DataSetRow d;
    d.interim = 1;
    DataSet(d);
    CorporateChart();
    EveryBranch();
    ExpectSameAsWalked({std::begin(kWindows), std::end(kWindows)}, 0);
}

// An individual's lines go by the department of each side: departments of every mark and income
// category, and lines on none.
TEST_F(OneRead, IndividualDepartmentsAsWalked) {
    DataSetRow d;
    d.start = 20240101;
    d.end = 20241231;
    d.form = 3;
    d.businessKind = 4;
    DataSet(d);
    Account(kBank, 0x80880010);
    TotalLine(5100, books::cls::kPurchases);
    Account(5110, books::cls::kPurchases);
    Account(6110, 0x40882040);
    Account(7110, 0x40844080);
    Account(8110, 0x40882010);
    Department(1, 0, 1);  // business
    Department(2, 0, 3);  // real estate
    Department(3, 0, 2);  // other income
    Department(4, 1, 8);  // stands for others: mark B
    Department(5, 2, 1);  // calculation department: mark C
    EveryBranch(0);
    EveryBranch(3);
    ExpectSameAsWalked({{1, 12}, {3, 3}, {7, 12}}, 0);
}

// Where a part of the sums could reach the amount's limit, the walk adds line by line and stops
// where today's run stops: here the first two lines pass the limit that the month's sums, with
// the third line's negative amount, never reach.
TEST_F(OneRead, SumsThatCouldReachTheLimitAreWalked) {
    DataSet({});
    CorporateChart();
    constexpr long long kBig = 600000000000000000LL;  // 0.6 of the amount's limit
    Line(1, FirstDayOf(1), S(7110, kBig), S(kBank, kBig));
    Line(2, FirstDayOf(2), S(7110, kBig * 2 / 3), S(kBank, kBig * 2 / 3));
    Line(1, FirstDayOf(1), S(7110, -kBig / 2), S(kBank, -kBig / 2));
    ExpectSameAsWalked({{4, 3}}, 2);
}

// What only the walk finds (a transaction number or a department its record cannot carry) is
// told where the walk is made, and not at all where a check refuses the run first; a value just
// within the record's width is no finding.
TEST_F(OneRead, AFindingOfTheWalkIsToldAtItsPlace) {
    struct Case {
        const char* name;
        int taxation;
        const char* column;
        long long value;
        int status;
    };
    // Simplified taxation of a year before business type 6 began refuses the run at its check.
    const Case cases[] = {
        {"the widest transaction number", 2, "txn_no", 2147483647LL, 0},
        {"a transaction number one wider: the walk fails", 2, "txn_no", 2147483648LL, 2},
        {"a transaction number too wide, the check refuses first", 1, "txn_no", 3000000000LL, 1},
        {"the widest department", 2, "debit_dept", 2147483647LL, 0},
        {"a department one wider: the walk fails", 2, "debit_dept", 2147483648LL, 2},
        {"a department too wide, the check refuses first", 1, "debit_dept", 3000000000LL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        DataSetRow d;
        d.start = 20140401;
        d.end = 20150331;
        d.taxation = c.taxation;
        DataSet(d);
        Exec("UPDATE data_sets SET main_business_type = 1");
        CorporateChart();
        Side sale = S(4110, Y(1080), 10, Y(80), 8);
        // Business type 6 refuses simplified taxation only; general taxation sums it.
        sale.businessType = c.taxation == 1 ? 6 : 1;
        Line(1, FirstDayOf(1), S(kBank, Y(1080)), sale);
        Line(2, FirstDayOf(2), S(7110, Y(500)), S(kBank, Y(500)));
        Exec(std::string("UPDATE journal_lines SET ") + c.column + " = " + std::to_string(c.value) +
             " WHERE debit_code = 71100000");
        ExpectSameAsWalked({{4, 3}}, c.status);
    }
}

// The activity bar steps once for every line of the walk, read or walked.
TEST_F(OneRead, ProgressStepsAsOftenAsTheWalk) {
    DataSet({});
    CorporateChart();
    for (int i = 0; i < 23; ++i)
        Line(i % 12 + 1, FirstDayOf(i % 12 + 1), S(7110, Y(3)), S(kBank, Y(3)));
    auto run = [&](bool announced) {
        int position = -1;
        KanpuRow rows[kHojinRows];
        WithEngine(4, 3, [&](ClAddTax& engine, StDATAINFO& data, frame::ClIndicator& indicator) {
            if (announced) engine.AnnounceNonPurchaseWalk(false);
            long count = 0;
            EXPECT_EQ(engine.CheckJigyoBunrui(6, &count), 0);
            std::int64_t fixed = 0, deferred = 0;
            const StSHOHIZEIINFO settings = Settings();
            EXPECT_EQ(engine.SumKanpuHojin(rows, &fixed, &deferred, &data, &settings), 1);
            auto* bar =
                static_cast<CProgressCtrl*>(indicator.GetDlgItem(kAddTaxLayout.activityBarId));
            if (bar != nullptr) position = bar->GetPos();
        });
        ClBkrConnect::Inst()->Terminate();
        EXPECT_EQ(rows[kEigyogaiHiyou].nonPurchase, Y(3) * 23);
        return position;
    };
    const int walked = run(false);
    EXPECT_EQ(run(true), walked);
    EXPECT_NE(walked, -1);
}

}  // namespace
}  // namespace consumption_tax::test
