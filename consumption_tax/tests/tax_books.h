// Small books made for one test: a data set with its consumption-tax settings, accounts of the
// refund-statement classes, departments, journal lines with their tax classes and marks, and
// fixed assets; the link connection opened on them, and the aggregation engine run in process
// under the script host.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "books/home.h"
#include "consumption_tax/AddTax.h"
#include "frame/FiscalMonths.h"
#include "link_test/AppSupport.h"

namespace consumption_tax::test {

namespace fs = std::filesystem;

constexpr long long Y(long long yen) {
    return yen * 10000;
}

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
struct Side {
    int code = 0;
    long long amount = 0;  // tax included
    long long tax = 0;
    int taxClass = 0;
    int rate = 0;
    int businessType = 0;
    int dept = 0;
    int reduced = 0;
    int noInvoice = 0;
};

class TaxBooks : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("ctax-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "output");
        fs::create_directories(m_dir / "settings");
        ASSERT_EQ(sqlite3_open((m_dir / "books.db").c_str(), &m_db), SQLITE_OK);
        std::string error;
        ASSERT_TRUE(books::CreateSchema(m_db, &error)) << error;
        setenv("QUORVIN_HOME", m_dir.c_str(), 1);
        setenv("LINK_USER", "tester", 1);
    }

    void TearDown() override {
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        sqlite3_close(m_db);
        fs::remove_all(m_dir);
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }

    void Exec(const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << "\n"
            << sql;
    }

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

    void Department(int code, int kind, int category) {
        Exec("INSERT INTO departments(data_no, code, name, kind, income_category) VALUES (1, " +
             std::to_string(code) + ", 'd', " + std::to_string(kind) + ", " +
             std::to_string(category) + ");");
    }

    void Line(int monthPos, long date, const Side& d, const Side& c) {
        if (!m_journal) {
            ASSERT_EQ(sqlite3_prepare_v2(
                          m_db,
                          "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, "
                          "month_pos, debit_code, debit_dept, debit_amount, debit_tax, "
                          "debit_tax_class, debit_tax_rate, debit_business_type, credit_code, "
                          "credit_dept, credit_amount, credit_tax, credit_tax_class, "
                          "credit_tax_rate, credit_business_type) VALUES (1, ?1, 1, ?2, ?3, ?4, "
                          "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
                          -1, &m_journal, nullptr),
                      SQLITE_OK);
        }
        sqlite3_reset(m_journal);
        const long long values[] = {++m_txn,  date,          monthPos,   d.code, d.dept,
                                    d.amount, d.tax,         d.taxClass, d.rate, d.businessType,
                                    c.code,   c.dept,        c.amount,   c.tax,  c.taxClass,
                                    c.rate,   c.businessType};
        for (int i = 0; i < 17; ++i) sqlite3_bind_int64(m_journal, i + 1, values[i]);
        ASSERT_EQ(sqlite3_step(m_journal), SQLITE_DONE) << sqlite3_errmsg(m_db);
        if (d.reduced || d.noInvoice || c.reduced || c.noInvoice) {
            Exec("INSERT INTO journal_tax_marks VALUES (1, " + std::to_string(m_txn) + ", 1, " +
                 std::to_string(d.reduced) + ", " + std::to_string(d.noInvoice) + ", " +
                 std::to_string(c.reduced) + ", " + std::to_string(c.noInvoice) + ");");
        }
    }

    void Asset(int kind, long acquired, long long cost, int category = 1, int inherited = 0) {
        Exec(
            "INSERT INTO fixed_assets(data_no, asset_no, kind_code, acquisition_date, "
            "acquisition_cost, income_category, inherited) VALUES (1, " +
            std::to_string(++m_assetNo) + ", " + std::to_string(kind) + ", " +
            std::to_string(acquired) + ", " + std::to_string(cost) + ", " +
            std::to_string(category) + ", " + std::to_string(inherited) + ");");
    }

    void Finish() {
        if (m_journal) sqlite3_finalize(m_journal);
        m_journal = nullptr;
    }

    StDATAINFO Connect() {
        Finish();
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        EXPECT_NE(sets, nullptr);
        return sets != nullptr ? *sets->GetSelectedInfo() : StDATAINFO{};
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

    // Runs `body` with a created engine whose window holds the months from..to.
    void WithEngine(short from, short to, const std::function<void(ClAddTax&, StDATAINFO&)>& body) {
        StDATAINFO data = Connect();
        link_test::Play("", m_dir / "transcript.txt", [&] {
            frame::ClIndicator::RegisterResource(kAddTaxLayout);
            ClAddTax engine;
            engine.Create(nullptr);
            engine.SetTaxationType(static_cast<BYTE>(m_data.taxation));
            frame::MakeFindInfo(engine.FindInfo(), &data, from, to);
            body(engine, data);
            engine.Close();
        });
    }

    fs::path m_dir;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_journal = nullptr;
    long long m_txn = 0;
    long long m_assetNo = 0;
    DataSetRow m_data;
};

}  // namespace consumption_tax::test
