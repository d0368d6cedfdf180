// A small home holding one individual's books (calendar year 2024) with a fixed-asset register
// that each test fills, and the link connection opened on it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "books/BkrAsset.h"
#include "books/BkrCmn.h"
#include "link_test/TestBooks.h"

namespace fs = std::filesystem;

using link_test::Y;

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
    // kDerived: the default, kept within the cost less the compression (the books refuse more).
    static constexpr long long kDerived = -1;
    long long opening = kDerived;
    long long base = Y(1000000);
    long long closing = kDerived;
    long acquired = 20200401;
    long service = -1;  // -1: the day it was acquired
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
    long long depreciation = kDerived;
    long long special = 0;
    long long increased = 0;
    long long expense = kDerived;
};

class RegisterHome : public link_test::TestBooks {
protected:
    RegisterHome() : TestBooks("yamada") {}

    void SetUp() override {
        TestBooks::SetUp();
        if (HasFatalFailure()) return;
        Exec(
            u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, form,
                      business_kind)
  VALUES (2, x'0102030405060708090A0B0C0D0E0F10', '山田 太郎', 20240101, 20241231, 3, 6);
INSERT INTO users VALUES ('yamada', '', 2, 2);
DELETE FROM eras;
INSERT INTO eras VALUES (18681023, '明治', 'M'), (19890108, '平成', 'H'),
                        (20190501, '令和', 'R');
)SQL");
    }

    void Add(const AssetRow& given) {
        AssetRow r = given;
        const long long depreciable = r.cost - r.compression;
        const auto within = [](long long value, long long most) { return std::min(value, most); };
        if (r.opening == AssetRow::kDerived) r.opening = within(Y(800000), depreciable);
        if (r.closing == AssetRow::kDerived) r.closing = within(Y(700000), depreciable);
        if (r.depreciation == AssetRow::kDerived) r.depreciation = within(Y(100000), depreciable);
        if (r.expense == AssetRow::kDerived)
            r.expense = within(Y(100000), r.depreciation + r.special + r.increased);
        m_books.FixedAsset(2, {.assetNo = static_cast<int>(++m_assetNo),
                               .name = r.name,
                               .quantity = r.quantity,
                               .memo = r.memo,
                               .kind = r.kind,
                               .method = r.method,
                               .life = r.life,
                               .rate = static_cast<int>(r.rate),
                               .cost = r.cost,
                               .compression = r.compression,
                               .opening = r.opening,
                               .base = r.base,
                               .closing = r.closing,
                               .acquired = static_cast<int>(r.acquired),
                               .service = static_cast<int>(r.service < 0 ? r.acquired : r.service),
                               .retirementKind = r.retirementKind,
                               .retired = static_cast<int>(r.retired),
                               .ratio = r.ratio,
                               .months = r.months,
                               .category = r.category,
                               .uniform = r.uniform,
                               .limitEntered = r.limitEntered,
                               .limitValue = r.limitValue,
                               .revisedCost = r.revisedCost,
                               .inherited = r.inherited,
                               .inheritedValue = r.inheritedValue,
                               .depreciation = r.depreciation,
                               .special = r.special,
                               .increased = r.increased,
                               .expense = r.expense});
        ExpectWritten();
    }

    long long m_assetNo = 0;
};
