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
    // kDerived: the default, as a real register holds it for the asset's dates and cost (the
    // books refuse others): the book values within the cost less the compression and none at the
    // start of the year the asset was bought in, no figure of the year for an asset retired
    // before it or not in service, its months those it serves, its expense its business share.
    static constexpr long long kDerived = -1;
    long long opening = kDerived;
    long long base = kDerived;
    long long closing = kDerived;
    long acquired = 20200401;
    long service = -1;  // -1: the day it was acquired
    int retirementKind = 0;
    long retired = 0;
    int ratio = 10000;
    int months = static_cast<int>(kDerived);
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

    // The data set's year.
    static constexpr long kYearStart = 20240101, kYearEnd = 20241231;

    void Add(const AssetRow& given) {
        AssetRow r = given;
        const long long depreciable = r.cost - r.compression;
        const auto within = [](long long value, long long most) { return std::min(value, most); };
        const long service = r.service < 0 ? r.acquired : r.service;
        const bool retiredBefore = r.retired != 0 && r.retired < kYearStart;
        const bool gone = retiredBefore && (r.retirementKind == 4 || r.retirementKind == 5);
        const bool idle = retiredBefore || service == 0;
        if (r.base == AssetRow::kDerived) r.base = within(Y(1000000), r.cost);
        if (r.opening == AssetRow::kDerived) {
            r.opening = r.acquired >= kYearStart || gone ? 0 : within(Y(800000), depreciable);
        }
        if (r.closing == AssetRow::kDerived) r.closing = within(Y(700000), depreciable);
        if (r.depreciation == AssetRow::kDerived) {
            r.depreciation = idle ? 0 : within(Y(100000), depreciable);
        }
        if (r.expense == AssetRow::kDerived) {
            const long long year = r.depreciation + r.special + r.increased;
            r.expense = idle ? 0 : within(Y(100000), year * r.ratio / 10000);
        }
        if (r.months == AssetRow::kDerived) {
            const auto month = [](long date) { return date / 10000 * 12 + date / 100 % 100; };
            const long first = std::max(service, kYearStart);
            const long last = r.retired != 0 ? std::min(r.retired, kYearEnd) : kYearEnd;
            r.months = idle || last < first ? 0 : static_cast<int>(month(last) - month(first) + 1);
        }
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
