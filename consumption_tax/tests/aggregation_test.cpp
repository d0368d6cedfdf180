// The aggregation on small books made for each test: the totals per rate, group and business
// type, the corporate refund statement and the individual one by department, with expectations
// computed from the test's own lines.
#include <map>
#include <vector>

#include "books/Vocabulary.h"
#include "consumption_tax/ControlZVA51.h"
#include "consumption_tax/TaxAmounts.h"
#include "frame/figures/TaxSettings.h"
#include "tax_books.h"

namespace consumption_tax::test {
namespace {

constexpr int kBank = 1110;
constexpr int kTaxPaid = 1190;

// A line as the test posts it, with what the refund statements should make of it.
struct Posted {
    int monthPos;
    Side d, c;
};

class Aggregation : public TaxBooks {
protected:
    void Post(const Posted& p) {
        Line(p.monthPos, FirstDayOf(p.monthPos), p.d, p.c);
        m_posted.push_back(p);
    }
    // Debits less credits of an account over the posted lines, tax included or not.
    long long Book(int number, bool inclusive) const {
        const int code = number * 10000;
        long long sum = 0;
        for (const Posted& p : m_posted) {
            if (p.d.code == code) sum += inclusive ? p.d.amount : p.d.amount - p.d.tax;
            if (p.c.code == code) sum -= inclusive ? p.c.amount : p.c.amount - p.c.tax;
        }
        return sum;
    }
    // The part of an account's lines whose tax class marks no taxable purchase.
    long long NonPurchase(int number, bool inclusive) const {
        const int code = number * 10000;
        auto counts = [](int c) { return c < 21 || c == 24 || c >= 30; };
        long long sum = 0;
        for (const Posted& p : m_posted) {
            if (p.d.code == code && counts(p.d.taxClass)) {
                sum += inclusive ? p.d.amount : p.d.amount - p.d.tax;
            }
            if (p.c.code == code && counts(p.c.taxClass)) {
                sum -= inclusive ? p.c.amount : p.c.amount - p.c.tax;
            }
        }
        return sum;
    }
    std::vector<Posted> m_posted;
};

// A side on the account of `number`.
Side S(int number, long long yen, int taxClass = 0, long long taxYen = 0, int rate = 0) {
    Side s;
    s.code = number * 10000;
    s.amount = Y(yen);
    s.tax = Y(taxYen);
    s.taxClass = taxClass;
    s.rate = rate;
    return s;
}

TEST_F(Aggregation, RatesGroupsAndBusinessTypes) {
    DataSet({});
    Exec("UPDATE data_sets SET tax_paid_code = 11900000, tax_received_code = 21900000");
    Account(kBank, 0x80880010);
    TotalLine(4100, books::cls::kNetSales);
    Account(4110, books::cls::kNetSales, 0, 2);
    TotalLine(5100, books::cls::kPurchases);
    Account(5110, books::cls::kPurchases);
    struct Sale {
        int rate, reduced, type;
        long long yen, tax;
        int pos;
    };
    // Sales at 10 % by business types 1 and 3 and without one, at 8 % reduced and at the old 8 %.
    const Sale sales[] = {{10, 0, 1, 1100, 100, 1}, {10, 0, 3, 2200, 200, 2},
                          {10, 0, 0, 550, 50, 3},   {8, 1, 2, 1080, 80, 4},
                          {8, 0, 0, 540, 40, 5},    {10, 0, 1, 9900, 900, 18}};
    for (const Sale& s : sales) {
        Side c = S(4110, s.yen, 10, s.tax, s.rate);
        c.reduced = s.reduced;
        c.businessType = s.type;
        Post({s.pos, S(kBank, s.yen), c});
    }
    // A return of taxable sales of type 1, booked on its normal (debit) side.
    {
        Side d = S(4110, 330, 16, 30, 10);
        d.businessType = 1;
        Post({6, d, S(kBank, 330)});
    }
    // Purchases: with an invoice, without one at 80 % and at 50 %, an undecided import (never
    // summed), and a taxable purchase booked on its credit side (counts negative).
    Post({1, S(5110, 2200, 21, 200, 10), S(kBank, 2200)});
    {
        Side d = S(5110, 1100, 21, 100, 10);
        d.noInvoice = 1;
        Post({2, d, S(kBank, 1100)});
        d.noInvoice = 2;
        Post({3, d, S(kBank, 1100)});
    }
    Post({4, S(5110, 5500, 31, 500, 10), S(kBank, 5500)});
    Post({5, S(kBank, 440), S(5110, 440, 23, 40, 10)});
    // Securities sold: multiplied by 20 in group 0.
    Post({7, S(kBank, 1000), S(4110, 1000, 12, 0, 10)});

    WithEngine(4, 3, [&](ClAddTax& engine, StDATAINFO&) {
        std::vector<StTAXREPORTRATEINFO> rates(15);
        std::vector<StTAXREPORTBUSINESSTYPEINFO> types(30);
        ASSERT_EQ(engine.SumShohizei(rates.data(), types.data(), 1000), 1);
        auto at = [&](int record, int offset) { return AmountAt(&rates[record], offset); };
        // 10 %, group 0: sales of every business type, tax excluded, tax and included.
        EXPECT_EQ(at(0, 13), Y(1000 + 2000 + 500 + 9000));
        EXPECT_EQ(at(0, 21), Y(100 + 200 + 50 + 900));
        EXPECT_EQ(at(0, 29), Y(1100 + 2200 + 550 + 9900));
        EXPECT_EQ(at(0, 69), Y(300));
        EXPECT_EQ(at(0, 77), Y(30));
        EXPECT_EQ(at(1, 13), Y(1000));  // 8 % reduced
        EXPECT_EQ(at(2, 13), Y(500));   // the old 8 %
        EXPECT_EQ(at(0, 37), Y(1000) * 20);
        // Purchases for taxable sales: group 0 with the invoice, groups 1 and 2 without it; the
        // common purchase on the credit side is negative; the undecided import nowhere.
        EXPECT_EQ(at(0, 109), Y(2000));
        EXPECT_EQ(at(0, 117), Y(200));
        EXPECT_EQ(at(5, 109), Y(1000));
        EXPECT_EQ(at(10, 117), Y(100));
        EXPECT_EQ(at(0, 157), Y(-400));
        EXPECT_EQ(at(0, 165), Y(-40));
        for (int group = 0; group < 3; ++group) {
            EXPECT_EQ(at(group * 5, 181), 0);
            EXPECT_EQ(at(group * 5, 189), 0);
        }
        // Rate descriptors and business types.
        EXPECT_EQ(std::int32_t{rates[6].rate}, 800);
        EXPECT_EQ(BYTE{rates[6].reduced}, 1);
        EXPECT_EQ(std::int64_t{types[0].salesExcl}, Y(1000 + 9000));
        EXPECT_EQ(std::int64_t{types[0].salesTax}, Y(100 + 900));
        EXPECT_EQ(std::int64_t{types[0].salesIncl}, Y(1100 + 9900));
        EXPECT_EQ(std::int64_t{types[0].returnExcl}, Y(300));
        EXPECT_EQ(std::int64_t{types[2].salesExcl}, Y(2000));
        EXPECT_EQ(std::int64_t{types[6 + 1].salesExcl}, Y(1000));  // 8 % reduced, type 2
        for (int r = 0; r < 5; ++r) {
            for (int t = 0; t < 6; ++t) EXPECT_EQ(int{types[r * 6 + t].businessType}, t + 1);
        }
    });
    // A window of the first month only.
    WithEngine(4, 4, [&](ClAddTax& engine, StDATAINFO&) {
        std::vector<StTAXREPORTRATEINFO> rates(15);
        std::vector<StTAXREPORTBUSINESSTYPEINFO> types(30);
        ASSERT_EQ(engine.SumShohizei(rates.data(), types.data(), 1000), 1);
        EXPECT_EQ(AmountAt(&rates[0], 13), Y(1000));
        EXPECT_EQ(AmountAt(&rates[0], 109), Y(2000));
    });
}

struct HojinCase {
    bool inclusive;
};

class KanpuHojin : public Aggregation, public ::testing::WithParamInterface<HojinCase> {};

TEST_P(KanpuHojin, ClassTotalsOrdinaryRecordsJournalAndAssets) {
    const bool inclusive = GetParam().inclusive;
    DataSetRow d;
    d.inclusive = inclusive ? 1 : 0;
    DataSet(d);
    // Only books kept tax-exclusive collect their tax in the provisional tax accounts.
    if (!inclusive) {
        Exec("UPDATE data_sets SET tax_paid_code = 11900000, tax_received_code = 21900000");
    }
    Account(kBank, 0x80880010);
    Account(kTaxPaid, books::cls::kTaxPaid);
    Account(2190, books::cls::kTaxReceived, 0, 2);
    Account(5100, books::cls::kPurchases, 2);  // the class total of goods purchases
    Account(5110,
            books::cls::kPurchases);  // an ordinary record of that class: only through the total
    Account(5200, books::cls::kLaborCost);     // labour cost: ordinary records count
    Account(5190, books::cls::kLaborCost, 2);  // its summary record does not
    Account(6100, books::cls::kSellingAdmin, 2);
    Account(6110, 0x40882040);
    Account(6120, books::cls::kSellingAdmin);
    Account(7100, books::cls::kNonOperatingExpenses, 2);
    Account(7110, books::cls::kNonOperatingExpenses);
    Account(8100, books::cls::kExtraordinaryLoss, 2);
    Account(8110, 0x40440080);
    Account(9110, 0x80881040);  // a purchase class among the current assets
    Post({1, S(5110, 110000, 21, 10000, 10), S(kBank, 110000)});
    Post({2, S(5110, 50000, 24), S(kBank, 50000)});
    Post({3, S(5200, 300000), S(kBank, 300000)});
    Post({4, S(6110, 7000, 22, 0, 10), S(6120, 7000, 22, 0, 10)});
    Post({5, S(6120, 9900, 24, 0, 10), S(kBank, 9900)});  // non-taxable: no tax in it
    Post({6, S(kBank, 2000), S(6110, 2000, 24)});
    Post({7, S(7110, 5000), S(kBank, 5000)});
    Post({8, S(8110, 4400, 30, 400, 10), S(kBank, 4400)});
    Post({9, S(9110, 3300, 21, 300, 10), S(6110, 3300, 24, 0, 10)});  // both sides listed
    Post({18, S(5200, 1000), S(kBank, 1000)});                        // year-end closing
    Post({2, S(kBank, 8000), S(6120, 8000)});  // a credit movement of the selling class
    Asset(1, 20240401, Y(500000));
    Asset(9, 20250331, Y(120000));
    Asset(1, 20240331, Y(777000));        // the day before the start
    Asset(1, 20240601, Y(999000), 1, 1);  // inherited
    WithEngine(4, 3, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kHojinRows];
        std::int64_t fixed = 0, deferred = 0;
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuHojin(rows, &fixed, &deferred, &data, &settings), 1);
        EXPECT_EQ(rows[kShohinShiire].book,
                  Book(5110, inclusive) + Book(5200, inclusive) + Book(9110, inclusive));
        EXPECT_EQ(rows[kShohinShiire].nonPurchase, NonPurchase(5110, inclusive) +
                                                       NonPurchase(5200, inclusive) +
                                                       NonPurchase(9110, inclusive));
        EXPECT_EQ(rows[kHanbaiIppan].book, Book(6110, inclusive) + Book(6120, inclusive));
        EXPECT_EQ(rows[kHanbaiIppan].nonPurchase,
                  NonPurchase(6110, inclusive) + NonPurchase(6120, inclusive));
        EXPECT_EQ(rows[kEigyogaiHiyou].book, Book(7110, inclusive));
        EXPECT_EQ(rows[kEigyogaiHiyou].nonPurchase, NonPurchase(7110, inclusive));
        EXPECT_EQ(rows[kSonotaSoneki].book, Book(8110, inclusive));
        EXPECT_EQ(rows[kSonotaSoneki].nonPurchase, NonPurchase(8110, inclusive));
        for (const KanpuRow& row : rows) {
            EXPECT_NE(row.book, 0);
            EXPECT_NE(row.nonPurchase, 0);
        }
        EXPECT_EQ(fixed, Y(500000));
        EXPECT_EQ(deferred, Y(120000));
    });
}

INSTANTIATE_TEST_SUITE_P(Bookkeeping, KanpuHojin,
                         ::testing::Values(HojinCase{false}, HojinCase{true}));

// An individual's calendar year 2024 of `form` and `businessKind`.
DataSetRow IndividualYear(int form, int businessKind) {
    DataSetRow d;
    d.start = 20240101;
    d.end = 20241231;
    d.form = form;
    d.businessKind = businessKind;
    return d;
}

// Accounts at a class below each group the refund statement's rows take, and beside them, with
// the row each belongs to (-1: none). Every line is no taxable purchase, so the row's two
// columns hold the same amount.
struct UnderGroup {
    int number;
    std::uint32_t classCode;
    KanpuClass row;
};
constexpr UnderGroup kUnderGroups[] = {
    {5120, 0x40884410, KanpuClass::Purchase},  // below the purchases
    {5210, 0x20802000, KanpuClass::Purchase},  // below the material cost
    {5220, 0x20400010, KanpuClass::Purchase},  // wages below the labour cost
    {5230, 0x20040010, KanpuClass::Purchase},  // below the subcontract cost
    {5240, 0x20200010, KanpuClass::Purchase},  // below the overhead expenses
    {1160, 0x80881004, KanpuClass::Purchase},  // below the inventories
    {6130, 0x40882001, KanpuClass::SellingAdmin},
    {7120, 0x40844010, KanpuClass::NonOperating},  // interest paid
    {8120, 0x40440010, KanpuClass::ExtraordinaryLoss},
    {5130, 0x40884100, KanpuClass::None},  // the opening goods inventory, beside the purchases
    {5250, 0x20108010, KanpuClass::None},  // work in process
    {7130, 0x40848010, KanpuClass::None},  // non-operating income
    {1170, 0x80880800, KanpuClass::None},  // another current asset
};

class KanpuUnderGroups : public Aggregation, public ::testing::WithParamInterface<int> {};

TEST_P(KanpuUnderGroups, EveryClassBelowAGroupFallsInItsRowInBothColumns) {
    const int form = GetParam();
    DataSetRow d = form == 0 ? DataSetRow{} : IndividualYear(form, 1);
    DataSet(d);
    Account(kBank, 0x80880010);
    std::map<KanpuClass, long long> expected;
    long long yen = 1;
    for (const UnderGroup& u : kUnderGroups) {
        Account(u.number, u.classCode);
        Post({3, S(u.number, yen, 24), S(kBank, yen)});
        expected[u.row] += yen;
        yen *= 2;
    }
    // The whole year: April to March, or January to December.
    const short from = form == 0 ? 4 : 1, to = form == 0 ? 3 : 12;
    WithEngine(from, to, [&](ClAddTax& engine, StDATAINFO& data) {
        const StSHOHIZEIINFO settings = Settings();
        std::map<KanpuClass, KanpuRow> written;
        if (form == 0) {
            KanpuRow rows[kHojinRows];
            std::int64_t fixed = 0, deferred = 0;
            ASSERT_EQ(engine.SumKanpuHojin(rows, &fixed, &deferred, &data, &settings), 1);
            written = {{KanpuClass::Purchase, rows[kShohinShiire]},
                       {KanpuClass::SellingAdmin, rows[kHanbaiIppan]},
                       {KanpuClass::NonOperating, rows[kEigyogaiHiyou]},
                       {KanpuClass::ExtraordinaryLoss, rows[kSonotaSoneki]}};
        } else {
            // An individual's business rows: the purchases, and every expense in one.
            KanpuRow rows[kKojinRows];
            ASSERT_EQ(engine.SumKanpuKojin(rows, &data, &settings), 1);
            written = {{KanpuClass::Purchase, rows[kJigyoShiire]},
                       {KanpuClass::SellingAdmin, rows[kJigyoHitsuyou]}};
            expected[KanpuClass::SellingAdmin] +=
                expected[KanpuClass::NonOperating] + expected[KanpuClass::ExtraordinaryLoss];
        }
        for (const auto& [row, amounts] : written) {
            EXPECT_EQ(amounts.book, Y(expected[row])) << static_cast<int>(row);
            EXPECT_EQ(amounts.nonPurchase, Y(expected[row])) << static_cast<int>(row);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(CorporationAndIndividual, KanpuUnderGroups, ::testing::Values(0, 3));

TEST_F(Aggregation, KanpuHojinReadsEveryJournalLine) {
    DataSet({});
    Account(kBank, 0x80880010);
    Account(7100, books::cls::kNonOperatingExpenses, 2);
    Account(7110, books::cls::kNonOperatingExpenses);
    Exec("BEGIN");
    constexpr int kLines = 40000;
    for (int i = 0; i < kLines; ++i) {
        Line(i % 12 + 1, FirstDayOf(i % 12 + 1), S(7110, 3), S(kBank, 3));
    }
    Exec("COMMIT");
    WithEngine(4, 3, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kHojinRows];
        std::int64_t fixed = 0, deferred = 0;
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuHojin(rows, &fixed, &deferred, &data, &settings), 1);
        EXPECT_EQ(rows[kEigyogaiHiyou].nonPurchase, Y(3) * kLines);
        EXPECT_EQ(rows[kEigyogaiHiyou].book, Y(3) * kLines);
    });
}

TEST_F(Aggregation, KanpuKojinByDepartmentAndAssetCategory) {
    DataSetRow d;
    d.start = 20240101;
    d.end = 20241231;
    d.form = 3;
    d.businessKind = 3;
    DataSet(d);
    Account(kBank, 0x80880010);
    TotalLine(5100, books::cls::kPurchases);
    Account(5110, books::cls::kPurchases);  // purchases
    Account(6110, 0x40882040);              // expenses
    Account(6120, 0x40844080);              // an individual's expense class only
    Department(1, 0, 1);                    // business
    Department(2, 0, 3);                    // real estate
    Department(3, 1, 1);                    // stands for others, code 3: business and other
    Department(4, 2, 1);                    // calculation department: other
    // Below the calculation department, whose totals take it in.
    Exec(
        "INSERT INTO departments(data_no, code, name, parent_code, kind, income_category) "
        "VALUES (1, 5, 'd', 4, 0, 1);");
    struct Booked {
        int dept;
        int code;
        long long yen;
        int taxClass;
    };
    const Booked booked[] = {{1, 5110, 1000, 0},  {2, 6110, 2000, 24},   {3, 6110, 4000, 0},
                             {4, 5110, 8000, 30}, {2, 5110, 16000, 0},   {1, 6120, 32000, 21},
                             {0, 6110, 64000, 0}, {1, 6110, 512000, 20}, {1, 6110, 1024000, 29}};
    for (const Booked& b : booked) {
        // A class the return sums bears a rate it sums.
        Side debit = S(b.code, b.yen, b.taxClass, 0, b.taxClass == 20 || b.taxClass == 21 ? 10 : 0);
        debit.dept = b.dept;
        Post({3, debit, S(kBank, b.yen)});
    }
    // A credit on the real-estate department against a debit on the business one: each side
    // goes by its own department.
    Side refund = S(6110, 128000);
    refund.dept = 2;
    Side bank = S(kBank, 128000);
    bank.dept = 1;
    Post({4, bank, refund});
    Side child = S(6110, 256000);
    child.dept = 5;
    Post({5, child, S(kBank, 256000)});
    Asset(1, 20240301, Y(100), 1);
    Asset(1, 20240302, Y(200), 2);
    Asset(1, 20240303, Y(400), 1);
    WithEngine(1, 12, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kKojinRows];
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuKojin(rows, &data, &settings), 1);
        // Account totals by department: department 99 does not exist, so its line belongs to
        // no department's totals; its journal line counts as without a department (business).
        EXPECT_EQ(rows[kJigyoShiire].book, Y(1000));
        EXPECT_EQ(rows[kJigyoHitsuyou].book, Y(32000 + 4000 + 256000 + 512000 + 1024000));
        EXPECT_EQ(rows[kFudousanHitsuyou].book, Y(2000 - 128000));
        EXPECT_EQ(rows[kSonotaShiire].book, Y(8000));
        EXPECT_EQ(rows[kSonotaHitsuyou].book, Y(4000 + 256000));
        EXPECT_EQ(rows[kJigyoShiire].nonPurchase, Y(1000));
        // Tax classes 20 and 30 mark no taxable purchase, 21 to 29 (but 24) do.
        EXPECT_EQ(rows[kJigyoHitsuyou].nonPurchase, Y(4000 + 64000 + 256000 + 512000));
        EXPECT_EQ(rows[kFudousanHitsuyou].nonPurchase, Y(2000 - 128000));
        EXPECT_EQ(rows[kSonotaShiire].nonPurchase, Y(8000));
        EXPECT_EQ(rows[kSonotaHitsuyou].nonPurchase, Y(4000));
        EXPECT_EQ(rows[kJigyoKoteiShisan].book, Y(100 + 400));
        EXPECT_EQ(rows[kFudousanKoteiShisan].book, Y(200));
        EXPECT_EQ(rows[kSonotaKoteiShisan].book, 0);
        // The line at department 0 is in the non-purchase column but in no book column: told.
        EXPECT_NE(engine.UndepartmentedWarning().find("(部門コード0)が1件"), std::string::npos)
            << engine.UndepartmentedWarning();
        EXPECT_NE(engine.UndepartmentedWarning().find("事業所得の必要経費：64,000円"),
                  std::string::npos);
    });
}

// The lines of no department in books with departments, one expense line moved from 6110 to
// 6120 on each side of its department: told where a book column leaves an amount out, with the
// figures those of the departments' own lines.
struct UndepartmentedCase {
    const char* name;
    int debitDept, creditDept;
    int taxation;
    long long book;    // the business expense row's book column, yen
    const char* told;  // a piece of the warning, or null for none
};

class KanpuKojinUndepartmented : public Aggregation,
                                 public ::testing::WithParamInterface<UndepartmentedCase> {};

TEST_P(KanpuKojinUndepartmented, TellsWhatTheBookColumnsLeaveOut) {
    const UndepartmentedCase c = GetParam();
    DataSetRow d = IndividualYear(3, 3);
    d.taxation = c.taxation;
    DataSet(d);
    Account(6110, 0x40882040);
    Account(6120, 0x40844080);
    Department(1, 0, 1);
    if (c.taxation == 1) Exec("UPDATE data_sets SET main_business_type = 1;");
    Side debit = S(6110, 3000, 20, 0, 10);
    debit.dept = c.debitDept;
    Side credit = S(6120, 3000);
    credit.dept = c.creditDept;
    Post({3, debit, credit});
    WithEngine(1, 12, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kKojinRows];
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuKojin(rows, &data, &settings), 1);
        const std::string& told = engine.UndepartmentedWarning();
        if (c.told == nullptr) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
            EXPECT_NE(told.find("(部門コード0)が1件"), std::string::npos) << told;
        }
        EXPECT_EQ(rows[kJigyoHitsuyou].book, Y(c.book));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Sides, KanpuKojinUndepartmented,
    ::testing::Values(
        UndepartmentedCase{"both_at_a_department", 1, 1, 2, 0, nullptr},
        UndepartmentedCase{"debit_at_0", 0, 1, 2, -3000, "事業所得の必要経費：3,000円"},
        UndepartmentedCase{"credit_at_0", 1, 0, 2, 3000, "事業所得の必要経費：-3,000円"},
        // Both sides at 0 move nothing out of the row: no figure is left out.
        UndepartmentedCase{"both_at_0", 0, 0, 2, 0, nullptr},
        // Simplified taxation writes no refund statement.
        UndepartmentedCase{"simplified", 0, 1, 1, -3000, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
    int businessKind;
    int assetCategory;
    long long jigyoShiire, jigyoHitsuyou, fudousanHitsuyou, jigyoAsset, fudousanAsset;
};

class KanpuKojinKinds : public Aggregation, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KanpuKojinKinds, BusinessKindWithoutDepartments) {
    const KindCase k = GetParam();
    const DataSetRow d = IndividualYear(4, k.businessKind);
    DataSet(d);
    Account(kBank, 0x80880010);
    Account(5110, 0x20804000);
    Account(6110, 0x40440040);
    Post({1, S(5110, 100), S(kBank, 100)});
    Post({2, S(6110, 300), S(kBank, 300)});
    Post({3, S(kBank, 1000), S(6110, 1000)});  // credits above debits: a negative amount
    Asset(1, 20240501, Y(50), k.assetCategory);
    WithEngine(1, 12, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kKojinRows];
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuKojin(rows, &data, &settings), 1);
        EXPECT_EQ(rows[kJigyoShiire].book, Y(k.jigyoShiire));
        EXPECT_EQ(rows[kJigyoHitsuyou].book, Y(k.jigyoHitsuyou));
        EXPECT_EQ(rows[kJigyoHitsuyou].nonPurchase, Y(k.jigyoHitsuyou));
        EXPECT_EQ(rows[kFudousanHitsuyou].book, Y(k.fudousanHitsuyou));
        EXPECT_EQ(rows[kJigyoKoteiShisan].book, Y(k.jigyoAsset));
        EXPECT_EQ(rows[kFudousanKoteiShisan].book, Y(k.fudousanAsset));
        EXPECT_EQ(rows[kSonotaShiire].book, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, KanpuKojinKinds,
                         ::testing::Values(KindCase{1, 2, 100, -700, 0, 50, 0},
                                           KindCase{2, 2, 0, 0, -700, 0, 50},
                                           KindCase{4, 3, 100, -700, 0, 50, 0}));

struct ShortYear {
    long start, end;
    int interim;
    short from, to;
    long long expected;  // yen of the labour account over the window
};

class ClosingSlots : public Aggregation, public ::testing::WithParamInterface<ShortYear> {};

TEST_P(ClosingSlots, YearEndAndInterimClosing) {
    const ShortYear y = GetParam();
    DataSetRow d;
    d.start = y.start;
    d.end = y.end;
    d.interim = y.interim;
    DataSet(d);
    Account(kBank, 0x80880010);
    TotalLine(5190, books::cls::kLaborCost);
    Account(5200, books::cls::kLaborCost);
    Post({1, S(5200, 1), S(kBank, 1)});
    Post({6, S(5200, 10), S(kBank, 10)});
    // Books that close no interim hold nothing at its position.
    if (y.interim != 0) Post({15, S(5200, 100), S(kBank, 100)});
    Post({18, S(5200, 1000), S(kBank, 1000)});
    WithEngine(y.from, y.to, [&](ClAddTax& engine, StDATAINFO& data) {
        KanpuRow rows[kHojinRows];
        std::int64_t fixed = 0, deferred = 0;
        const StSHOHIZEIINFO settings = Settings();
        ASSERT_EQ(engine.SumKanpuHojin(rows, &fixed, &deferred, &data, &settings), 1);
        EXPECT_EQ(rows[kShohinShiire].book, Y(y.expected));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Years, ClosingSlots,
    ::testing::Values(
        // A six-month year: the window ends at its last month and takes the year-end slot.
        ShortYear{20240401, 20240930, 0, 4, 9, 1 + 10 + 1000},
        // The same year with interim closing: the interim entries in their own slot.
        ShortYear{20240401, 20240930, 1, 4, 9, 1 + 10 + 100 + 1000},
        // Its first five months take neither closing.
        ShortYear{20240401, 20240930, 1, 4, 8, 1},
        // A whole year to the sixth month with interim closing takes slot 14, not 13.
        ShortYear{20240401, 20250331, 1, 4, 9, 1 + 10 + 100},
        // The month before the sixth takes no interim closing; the month after takes it in the
        // sixth month, where the books put it when the window runs past.
        ShortYear{20240401, 20250331, 1, 4, 8, 1},
        ShortYear{20240401, 20250331, 1, 4, 10, 1 + 10 + 100}));

TEST_F(Aggregation, DisplayTextsOfTheDialog) {
    using link_test::Cp;
    struct Case {
        int taxation, deduction, mainType;
        const char8_t* texts[3];
    };
    const Case cases[] = {
        {2, 1, 0, {u8" 原則課税", u8"課税仕入控除", u8" 一括比例配分方式"}},
        {1, 0, 6, {u8" 簡易課税", u8"主となる事業分類", u8" 第六種事業 不動産業"}},
        {0, 0, 0, {u8" 免税", u8"", u8""}},
        // Values outside the name tables show nothing instead of reading past them.
        {1, 0, 9, {u8" 簡易課税", u8"主となる事業分類", u8" "}},
        {7, 0, 0, {u8" ", u8"", u8""}},
    };
    DataSet({});
    Exec("UPDATE data_sets SET company_name = '" + std::string(60, 'N') + "'");
    for (const Case& c : cases) {
        // The books keep a taxation type and a main type of their tables; a record that holds
        // another is made here.
        const bool kept = c.taxation <= 2 && c.mainType <= 6;
        Exec("UPDATE data_sets SET taxation_type = " + std::to_string(kept ? c.taxation : 2) +
             ", deduction_method = " + std::to_string(c.deduction) + ", main_business_type = " +
             std::to_string(kept ? c.mainType : 0) + ", tax_rounding = 2");
        StDATAINFO data = Connect();
        StSHOHIZEIINFO settings{};
        ASSERT_TRUE(frame::ReadShohizeiSettings(&settings, &data));
        settings.taxationType = static_cast<BYTE>(c.taxation);
        settings.mainBusinessType = static_cast<BYTE>(c.mainType);
        // A long name is shown whole.
        EXPECT_EQ(ClControlZVA51::GetDisplayText(0, &data, settings), " " + std::string(60, 'N'));
        EXPECT_EQ(ClControlZVA51::GetDisplayText(1, &data, settings), " 2024/04/01～2025/03/31");
        // Each kind stands on its own: asked in reverse, the texts are the same.
        for (int k = 2; k >= 0; --k) {
            EXPECT_EQ(ClControlZVA51::GetDisplayText(2 + k, &data, settings), Cp(c.texts[k]))
                << c.taxation << " " << k;
        }
        EXPECT_EQ(settings.roundingKind, 2);
        ClBkrConnect::Inst()->Terminate();
    }
}

TEST_F(Aggregation, ForwardJournalWalkAnswersAsTheOrdinaryOne) {
    DataSet({});
    Account(kBank, 0x80880010);
    TotalLine(5100, books::cls::kPurchases);
    Account(5110, books::cls::kPurchases);
    for (int i = 0; i < 30; ++i) {
        const bool taxable = i % 3 != 0;
        Post({i % 12 + 1, S(5110, 100 + i, taxable ? 21 : 24, 0, taxable ? 10 : 0),
              S(kBank, 100 + i)});
    }
    StDATAINFO data = Connect();
    StFINDINFO window[4];
    frame::MakeFindInfo(window, &data, 5, 8);
    StFINDINFO classes[1] = {};
    classes[0].item = 3;
    classes[0].side = 1;
    classes[0].comparison = 1;
    classes[0].valueType = 3;
    classes[0].value32 = 24;
    classes[0].connector = 1;
    StFINDINFO both[2] = {classes[0], {}};
    both[1].item = 999;
    both[1].nested = FindListHandle(window);
    auto walk = [&](int cursor, long* counted) {
        ClRuleShiwake rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        rule.SetCurDataID(&data);
        EXPECT_EQ(rule.MoveReady(both, nullptr, nullptr, cursor), 0);
        EXPECT_EQ(rule.GetSwkCount(both, nullptr, counted), 0);
        std::vector<long long> amounts;
        StSWKTINFO line{};
        while (rule.MoveNext(&line) == 0) amounts.push_back(std::int64_t{line.debitAmount});
        EXPECT_EQ(rule.MoveNext(&line), 5000);
        return amounts;
    };
    long ordinaryCount = 0, forwardCount = 0;
    const std::vector<long long> ordinary = walk(2, &ordinaryCount);
    const std::vector<long long> forward = walk(ClRuleShiwake::kForwardCursor, &forwardCount);
    EXPECT_EQ(forward, ordinary);
    EXPECT_EQ(forwardCount, ordinaryCount);
    // Months 5 to 8 are positions 2 to 5: lines 1, 2, 3, 4, 13, 14, 15, 16, 25, 26, 27, 28; those
    // of class 24 are every third.
    EXPECT_EQ(ordinary, (std::vector<long long>{Y(103), Y(115), Y(127)}));
    EXPECT_EQ(ordinaryCount, 3);
    // Counting without a walk, by the grouped count.
    ClRuleShiwake rule;
    rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    rule.SetCurDataID(&data);
    long count = 0;
    EXPECT_EQ(rule.GetSwkCount(both, nullptr, &count), 0);
    EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace consumption_tax::test
