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

    void Department(int code, int kind, int category) {
        Exec("INSERT INTO departments(data_no, code, name, kind, income_category) VALUES (1, " +
             std::to_string(code) + ", 'd', " + std::to_string(kind) + ", " +
             std::to_string(category) + ");");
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
        StDATAINFO data = Connect();
        link_test::Play("", m_dir / "transcript.txt", [&] {
            frame::ClIndicator::RegisterResource(kAddTaxLayout);
            frame::ClIndicator indicator(kAddTaxLayout);
            indicator.Create(nullptr);
            ClAddTax engine{frame::ProgressRange(&indicator)};
            engine.SetTaxationType(static_cast<BYTE>(m_data.taxation));
            frame::MakeFindInfo(engine.FindInfo(), &data, from, to);
            body(engine, data);
            indicator.Close();
        });
    }

    long long m_txn = 0;
    long long m_assetNo = 0;
    DataSetRow m_data;
};

}  // namespace consumption_tax::test
