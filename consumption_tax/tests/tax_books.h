// Small books made for one test: a data set with its consumption-tax settings, accounts of the
// refund-statement classes, departments, journal lines with their tax classes and marks, and
// fixed assets; the link connection opened on them, and the aggregation engine run in process
// under the script host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "books/home.h"
#include "consumption_tax/AddTax.h"
#include "consumption_tax/ControlZVA51.h"
#include "frame/figures/FiscalMonths.h"
#include "link_test/AppSupport.h"
#include "link_test/TestBooks.h"

namespace consumption_tax::test {

namespace fs = std::filesystem;

using link_test::Y;

struct DataSetRow {
    long start = 20240401;
    long end = 20250331;
    int form = 0;
    int businessKind = 0;
    int interim = 0;
    int taxation = 2;
    int inclusive = 0;
    int rounding = 0;
};

// One side of a journal line.
using Side = tools::JournalSide;

class TaxBooks : public link_test::TestBooks {
protected:
    TaxBooks() : TestBooks("tester") {}

    void DataSet(const DataSetRow& d) {
        m_data = d;
        Exec(
            "INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, "
            "form, business_kind, interim_closing, taxation_type, tax_inclusive, tax_rounding) "
            "VALUES (1, x'0102030405060708090A0B0C0D0E0F10', 'test', " +
            std::to_string(d.start) + ", " + std::to_string(d.end) + ", " + std::to_string(d.form) +
            ", " + std::to_string(d.businessKind) + ", " + std::to_string(d.interim) + ", " +
            std::to_string(d.taxation) + ", " + std::to_string(d.inclusive) + ", " +
            std::to_string(d.rounding) +
            ");"
            "INSERT INTO users VALUES ('tester', '', 1, 1);");
    }

    // An account (kind 0) or a total line (kind 2) of a class, by its account number.
    void Account(int number, std::uint32_t classCode, int kind = 0, int side = 1) {
        const int code = number * 10000;
        Exec(
            "INSERT INTO accounts(data_no, code, formal_name, kind, side, class_code) VALUES (1, " +
            std::to_string(code) + ", 'a" + std::to_string(code) + "', " + std::to_string(kind) +
            ", " + std::to_string(side) + ", " + std::to_string(classCode) + ");");
    }

    // The group or total line of a class as the product's chart holds it: named from the
    // hierarchy, its number below the accounts that stand at its very class.
    void TotalLine(int number, std::uint32_t classCode) {
        m_books.Line(1, number * 10000, 0, classCode);
        ExpectWritten();
    }

    // A corporation's chart holds every group and total line above its accounts: those the test
    // has not written itself go in at their numbers of the standard chart, each line whose
    // class no account of the chart stands under left out.
    void ProductLines() {
        namespace c = books::cls;
        // Books that use a manufacturing account keep the manufacturing-cost statement.
        Exec(
            "UPDATE data_sets SET manufacturing_cost = 1 WHERE data_no = 1 AND EXISTS (SELECT 1 "
            "FROM accounts WHERE data_no = 1 AND kind = 0 AND class_code & 536870912 <> 0)");
        // Books kept tax-exclusive collect the tax of their taxed lines in the provisional tax
        // accounts the product's settings name.
        if (m_data.inclusive == 0 &&
            Count("SELECT COUNT(*) FROM data_sets WHERE data_no = 1 AND tax_paid_code = 0 AND "
                  "tax_received_code = 0") != 0 &&
            Count("SELECT COUNT(*) FROM journal_lines WHERE data_no = 1 AND (debit_tax <> 0 OR "
                  "credit_tax <> 0)") != 0) {
            if (Count("SELECT COUNT(*) FROM accounts WHERE data_no = 1 AND code = 11900000") == 0) {
                Account(1190, c::kTaxPaid, 0, 1);
            }
            if (Count("SELECT COUNT(*) FROM accounts WHERE data_no = 1 AND code = 21400000") == 0) {
                Account(2140, c::kTaxReceived, 0, 2);
            }
            Exec(
                "UPDATE data_sets SET tax_paid_code = 11900000, tax_received_code = 21400000 "
                "WHERE data_no = 1");
        }
        if (m_data.form != 0 && m_data.form != 1) return;
        static constexpr struct {
            int number;
            std::uint32_t classCode;
        } kNumbers[] = {
            {1000, c::kAssets},
            {1050, c::kCurrentAssets},
            {1200, c::kNoncurrentAssets},
            {1210, c::kTangibleAssets},
            {1300, c::kIntangibleAssets},
            {1400, c::kInvestments},
            {1500, c::kDeferredAssets},
            {2000, c::kLiabilities},
            {2050, c::kCurrentLiabilities},
            {2200, c::kNoncurrentLiabilities},
            {3000, c::kNetAssets},
            {3900, c::kLiabilitiesAndNetAssets},
            {4000, c::kNetSales},
            {4900, c::kCostOfSales},
            {5050, c::kPurchases},
            {5060, c::kCostFinishedGoods},
            {5900, c::kGrossProfit},
            {6050, c::kSellingAdmin},
            {6900, c::kOperatingIncome},
            {7010, c::kNonOperatingIncome},
            {7050, c::kNonOperatingExpenses},
            {7900, c::kOrdinaryIncome},
            {8010, c::kExtraordinaryIncome},
            {8050, c::kExtraordinaryLoss},
            {8900, c::kIncomeBeforeTaxes},
            {9000, c::kNetIncome},
            {9010, c::kProfitBroughtForward},
            {9020, c::kUnappropriatedProfit},
            {9500, c::kMaterialCost},
            {9510, c::kLaborCost},
            {9520, c::kSubcontractCost},
            {9530, c::kOverheadExpenses},
            {9540, c::kProductionCostUtilized},
            {9550, c::kWorkInProcessBeginning},
            {9560, c::kManufacturingSubtotal},
            {9570, c::kWorkInProcessClosing},
        };
        for (const auto& n : kNumbers) {
            const books::TotalLineDef* line = books::FindTotalLine(n.classCode);
            ASSERT_NE(line, nullptr) << n.number;
            std::string under;
            for (const books::LineMember& m : line->members) {
                under += (under.empty() ? "" : " OR ") + std::string("(class_code & ") +
                         std::to_string(m.mask) + ") = " + std::to_string(m.mask);
            }
            if (Count("SELECT COUNT(*) FROM accounts WHERE data_no = 1 AND kind = 2 AND "
                      "class_code = " +
                      std::to_string(n.classCode)) == 0 &&
                Count("SELECT COUNT(*) FROM accounts WHERE data_no = 1 AND kind = 0 AND (" + under +
                      ")") != 0) {
                TotalLine(n.number, n.classCode);
            }
        }
    }

    void Department(int code, int kind, int category) {
        Exec("INSERT INTO departments(data_no, code, name, kind, income_category) VALUES (1, " +
             std::to_string(code) + ", 'd', " + std::to_string(kind) + ", " +
             std::to_string(category) + ");");
    }

    // The first day of the month position `monthPos` in the data set's year, where a line at
    // that position is dated.
    long FirstDayOf(int monthPos) const {
        ClBkrPeriod period;
        period.SetPeriod(m_data.start, m_data.end);
        period.SetClosingDay(31);
        long first = 0, last = 0;
        EXPECT_EQ(period.GetPeriodByMonthKind(static_cast<short>(monthPos), &first, &last, 0),
                  BKR_OK)
            << monthPos;
        return first;
    }

    void Line(int monthPos, long date, const Side& d, const Side& c) {
        m_books.Journal(1, static_cast<int>(++m_txn), 1, static_cast<int>(date), monthPos, d, c,
                        "");
        ExpectWritten();
    }

    void Asset(int kind, long acquired, long long cost, int category = 1, int inherited = 0) {
        m_books.FixedAsset(1, {.assetNo = static_cast<int>(++m_assetNo),
                               .kind = kind,
                               .cost = cost,
                               .acquired = static_cast<int>(acquired),
                               .category = category,
                               .inherited = inherited});
        ExpectWritten();
    }

    StSHOHIZEIINFO Settings() {
        StSHOHIZEIINFO s{};
        auto* tax = books::GetSet<ClSetShohizei>();
        EXPECT_NE(tax, nullptr);
        if (tax) {
            EXPECT_EQ(tax->Get(&s), 0);
        }
        return s;
    }

    // Runs `body` with an engine whose window holds the months from..to, under the progress
    // dialog the run gives it.
    void WithEngine(short from, short to, const std::function<void(ClAddTax&, StDATAINFO&)>& body) {
        WithEngine(from, to, [&](ClAddTax& engine, StDATAINFO& data, frame::ClIndicator&) {
            body(engine, data);
        });
    }
    // The same, the dialog handed over too.
    void WithEngine(short from, short to,
                    const std::function<void(ClAddTax&, StDATAINFO&, frame::ClIndicator&)>& body) {
        ProductLines();
        StDATAINFO data = Connect();
        link_test::Play("", m_dir / "transcript.txt", [&] {
            frame::ClIndicator::RegisterResource(kAddTaxLayout);
            frame::ClIndicator indicator(kAddTaxLayout);
            indicator.Create(nullptr);
            ClAddTax engine{frame::ProgressRange(&indicator)};
            engine.SetTaxationType(static_cast<BYTE>(m_data.taxation));
            frame::MakeFindInfo(engine.FindInfo(), &data, from, to);
            body(engine, data, indicator);
            indicator.Close();
        });
    }

    long long Count(const std::string& sql) {
        sqlite3_stmt* q = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW) {
            n = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
        EXPECT_GE(n, 0) << sql;
        return n;
    }

    long long m_txn = 0;
    long long m_assetNo = 0;
    DataSetRow m_data;
};

}  // namespace consumption_tax::test
