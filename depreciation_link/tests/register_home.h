// A small home holding one individual's books (calendar year 2024) with a fixed-asset register
// that each test fills, and the link connection opened on it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/Vocabulary.h"
#include "books/home.h"

namespace fs = std::filesystem;

// Yen to the ten-thousandths the books store.
constexpr long long Y(long long yen) {
    return yen * 10000;
}

// UTF-8 of a u8 literal, as the books keep text.
inline std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// One asset of the register; amounts in ten-thousandths.
struct AssetRow {
    std::string name = "asset";  // UTF-8
    std::string quantity = {};
    std::string memo = {};
    int kind = 1;
    int method = 6;
    int life = 10;
    long long rate = 100;
    long long cost = Y(1000000);
    long long compression = 0;
    long long opening = Y(800000);
    long long base = Y(1000000);
    long long closing = Y(700000);
    long acquired = 20200401;
    long service = 20200401;
    int retirementKind = 0;
    long retired = 0;
    int ratio = 10000;
    int months = 12;
    int category = 1;
    int uniform = 0;
    int limitEntered = 0;
    long long limitValue = 0;
    long long revisedCost = 0;
    int inherited = 0;
    long long inheritedValue = 0;
    long long depreciation = Y(100000);
    long long special = 0;
    long long increased = 0;
    long long expense = Y(100000);
};

class RegisterHome : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("depreciation-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "output");
        fs::create_directories(m_dir / "settings");
        ASSERT_EQ(sqlite3_open((m_dir / "books.db").c_str(), &m_db), SQLITE_OK);
        std::string error;
        ASSERT_TRUE(books::CreateSchema(m_db, &error)) << error;
        Exec(
            U8(u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, form,
                      business_kind)
  VALUES (2, x'0102030405060708090A0B0C0D0E0F10', '山田 太郎', 20240101, 20241231, 3, 6);
INSERT INTO users VALUES ('yamada', '', 2, 2);
INSERT INTO eras VALUES (18681023, '明治', 'M'), (19890108, '平成', 'H'),
                        (20190501, '令和', 'R');
)SQL"));
        setenv("QUORVIN_HOME", m_dir.c_str(), 1);
        setenv("LINK_USER", "yamada", 1);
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
            << (message ? message : "");
    }

    void Add(const AssetRow& r) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(
                      m_db,
                      "INSERT INTO fixed_assets(data_no, asset_no, name, quantity, memo, kind_code,"
                      " method, useful_life, rate, acquisition_cost, compression_amount,"
                      " opening_book_value, base_amount, closing_book_value, acquisition_date,"
                      " service_date, retirement_kind, retirement_date, business_ratio, months,"
                      " income_category, uniform, limit_entered, limit_value, revised_cost,"
                      " inherited, inherited_book_value, year_depreciation, year_special,"
                      " year_increased, year_expense) VALUES (2, ?1, ?2, ?3, ?4, ?5, ?6, ?7,"
                      " ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22,"
                      " ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30)",
                      -1, &s, nullptr),
                  SQLITE_OK);
        int i = 1;
        sqlite3_bind_int64(s, i++, ++m_assetNo);
        for (const std::string* t : {&r.name, &r.quantity, &r.memo}) {
            sqlite3_bind_text(s, i++, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        }
        for (long long v : {(long long)r.kind,
                            (long long)r.method,
                            (long long)r.life,
                            r.rate,
                            r.cost,
                            r.compression,
                            r.opening,
                            r.base,
                            r.closing,
                            (long long)r.acquired,
                            (long long)r.service,
                            (long long)r.retirementKind,
                            (long long)r.retired,
                            (long long)r.ratio,
                            (long long)r.months,
                            (long long)r.category,
                            (long long)r.uniform,
                            (long long)r.limitEntered,
                            r.limitValue,
                            r.revisedCost,
                            (long long)r.inherited,
                            r.inheritedValue,
                            r.depreciation,
                            r.special,
                            r.increased,
                            r.expense}) {
            sqlite3_bind_int64(s, i++, v);
        }
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(s);
    }

    // Opens the link connection and answers the selected data set.
    StDATAINFO Connect() {
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        EXPECT_NE(sets, nullptr);
        return sets != nullptr ? *sets->GetSelectedInfo() : StDATAINFO{};
    }

    fs::path m_dir;
    sqlite3* m_db = nullptr;
    long long m_assetNo = 0;
};
