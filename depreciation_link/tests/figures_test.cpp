/*
 * Tests the per-asset figures of the depreciation link: the guarantee amount and the statutory
 * rate tables it reads, the depreciation before adjustment, the uniform depreciation base, the
 * overflow each figure can raise, the amount-to-text field writer and the multibyte byte scanner.
 * Each case builds an Asset from defaults plus the fields it names. Entry turns that Asset into a
 * FixedAssetEntry, and Yen runs the calculation and reads whole yen back. Amounts are kept in
 * ten-thousandths of a yen throughout, so whole-yen inputs pass through Y.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "depreciation_link/RateTables.h"
#include "depreciation_link/Sisan.h"
#include "frame/run/Fault.h"

using namespace depreciation_link;
using frame::_CDecimal;

namespace {

// Whole yen to the ten-thousandths the entries hold: Y(1000000) is 10,000,000,000.
constexpr long long Y(long long yen) {
    return yen * 10000;
}

// Defaults describe one asset of method 8, life 10, costing 1,000,000 yen. The cases override
// fields with designated initializers, which must follow declaration order, so reordering these
// fields breaks the case lists.
struct Asset {
    int method = 8;
    int life = 10;
    long long cost = Y(1000000);
    long long compression = 0;
    long long opening = 0;
    int rate = 0;
    int inherited = 0;
    long long inheritedValue = 0;
    int retirementKind = 0;
    long retired = 0;
    int kind = 1;
    bool limitEntered = false;
    long long limitValue = 0;
};

// Narrows the int fields to the entry's int16, int32 and BYTE widths and stores limitEntered as 1
// or 0; every other field of the entry keeps FixedAssetEntry's own default.
FixedAssetEntry Entry(const Asset& a) {
    FixedAssetEntry e;
    e.asset.method = static_cast<std::int16_t>(a.method);
    e.asset.usefulLife = static_cast<std::int16_t>(a.life);
    e.asset.acquisitionCost = a.cost;
    e.asset.compressionAmount = a.compression;
    e.asset.openingBookValue = a.opening;
    e.asset.rate = a.rate;
    e.asset.inherited = static_cast<BYTE>(a.inherited);
    e.asset.inheritedBookValue = a.inheritedValue;
    e.asset.retirementKind = static_cast<std::int16_t>(a.retirementKind);
    e.asset.retirementDate = static_cast<std::int32_t>(a.retired);
    e.asset.kindCode = a.kind;
    e.asset.limitEntered = a.limitEntered ? 1 : 0;
    e.asset.limitValue = a.limitValue;
    return e;
}

// Whole yen of a figure, or nullopt when the figure was refused.
template <class Calc>
std::optional<long long> Yen(Calc calc) {
    _CDecimal result;
    if (!calc(result)) return std::nullopt;
    // Integer division drops any fraction toward zero, so only the whole-yen part of the
    // calculation's own rounding is compared.
    return result.ToScaled() / 10000;
}

}  // namespace

// Mode 0 is half up, 1 is up and 2 is down. With life 10 the rate is 655.2, so 1,000,000 × 655.2 /
// 10,000 = 65,520. The compression case shows the base is cost less compression: 1,200,000 −
// 200,000 gives the same 65,520. The negative case, -65,520.5242 at half up, expects -65,521, so a
// half rounds away from zero.
TEST(GuaranteeAmount, ReadsTheTableOfTheMethodByUsefulLife) {
    struct Case {
        Asset asset;
        int mode;
        std::optional<long long> yen;
    };
    const Case cases[] = {
        {{.method = 8, .life = 10}, 0, 65520},
        {{.method = 5, .life = 10}, 0, 44480},
        {{.method = 8, .life = 2}, 0, 0},
        {{.method = 5, .life = 2}, 0, 0},
        {{.method = 8, .life = 100}, 0, 7420},
        {{.method = 8, .life = 101}, 0, 7420},
        {{.method = 5, .life = 101}, 0, 5460},
        {{.method = 8, .life = 1}, 0, 0},
        {{.method = 8, .life = 0}, 0, 0},
        // Any method but 8 reads the 250 % table.
        {{.method = 1, .life = 3}, 0, 27890},
        {{.method = 8, .life = 10, .cost = Y(1200000), .compression = Y(200000)}, 0, 65520},
        // 65520.0655 and 65520.5242 yen by each rounding mode.
        {{.method = 8, .life = 10, .cost = Y(1000001)}, 0, 65520},
        {{.method = 8, .life = 10, .cost = Y(1000001)}, 1, 65521},
        {{.method = 8, .life = 10, .cost = Y(1000001)}, 2, 65520},
        {{.method = 8, .life = 10, .cost = Y(1000008)}, 0, 65521},
        {{.method = 8, .life = 10, .cost = Y(1000008)}, 2, 65520},
        {{.method = 8, .life = 10, .cost = Y(-1000008)}, 0, -65521},
        // The tables answer lives 1 to 101 only.
        {{.method = 8, .life = 102}, 0, std::nullopt},
        {{.method = 5, .life = -1}, 0, std::nullopt},
        {{.method = 8, .life = 10}, 3, std::nullopt},
        {{.method = 8, .life = 10}, -1, std::nullopt},
        // A product between 2^63 and 2^64 ten-thousandths divides exactly: 0.12499 of
        // 900,000,000,000.
        {{.method = 8, .life = 4, .cost = Y(900000000000)}, 0, 112491000000},
    };
    // Each failure message names the method, life and mode, since the cases carry no label.
    for (const Case& c : cases) {
        const FixedAssetEntry e = Entry(c.asset);
        EXPECT_EQ(Yen([&](_CDecimal& r) { return CalcGuaranteeAmount(e, r, c.mode); }), c.yen)
            << "method " << c.asset.method << " life " << c.asset.life << " mode " << c.mode;
    }
}

TEST(GuaranteeAmount, TablesHoldTheStatutoryRates) {
    const std::pair<int, double> rates200[] = {{3, 1108.9}, {10, 655.2}, {50, 144}, {100, 74.2}};
    const std::pair<int, double> rates250[] = {{3, 278.9}, {10, 444.8}, {91, 64.9}, {101, 54.6}};
    for (auto [life, rate] : rates200) {
        EXPECT_DOUBLE_EQ(GuaranteeRate(GuaranteeTable::kDecliningBalance200, life)->ToDouble(),
                         rate);
    }
    for (auto [life, rate] : rates250) {
        EXPECT_DOUBLE_EQ(GuaranteeRate(GuaranteeTable::kDecliningBalance250, life)->ToDouble(),
                         rate);
    }
    // An absent life yields an empty result, tested through its boolean conversion.
    EXPECT_FALSE(GuaranteeRate(GuaranteeTable::kDecliningBalance250, 0));
    EXPECT_FALSE(GuaranteeRate(GuaranteeTable::kDecliningBalance200, 102));
}

// Every row reads 0 at life 1, so that present-but-zero rate must stay distinct from the absent
// rate at lives 0 and 102.
TEST(RateTables, EveryTableHoldsTheStatutoryRowsFromFirstToLast) {
    // Lives 1 to 10, 50, 100 and 101 (which repeats 100).
    const int lives[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 50, 100, 101};
    struct Row {
        RateTable table;
        // The array is sized by `lives`, so a row listing fewer values would silently zero-fill
        // the rest instead of failing to compile.
        double values[std::size(lives)];
    };
    const Row rows[] = {
        {RateTable::kGuarantee200,
         {0, 0, 1108.9, 1249.9, 1080, 991.1, 868, 790.9, 712.6, 655.2, 144, 74.2, 74.2}},
        {RateTable::kGuarantee250,
         {0, 0, 278.9, 527.4, 624.9, 577.6, 549.6, 511.1, 473.1, 444.8, 107.2, 54.6, 54.6}},
        {RateTable::kRevised200,
         {0, 0, 1, 1, 0.5, 0.334, 0.334, 0.334, 0.25, 0.25, 0.042, 0.02, 0.02}},
        {RateTable::kRevised250,
         {0, 0, 1, 1, 1, 0.5, 0.5, 0.334, 0.334, 0.334, 0.053, 0.026, 0.026}},
        {RateTable::kStraightLine,
         {0, 0.5, 0.334, 0.25, 0.2, 0.167, 0.143, 0.125, 0.112, 0.1, 0.02, 0.01, 0.01}},
        {RateTable::kOldStraightLine,
         {0, 0.5, 0.333, 0.25, 0.2, 0.166, 0.142, 0.125, 0.111, 0.1, 0.02, 0.01, 0.01}},
        {RateTable::kDecliningBalance200,
         {0, 1, 0.667, 0.5, 0.4, 0.333, 0.286, 0.25, 0.222, 0.2, 0.04, 0.02, 0.02}},
        {RateTable::kDecliningBalance250,
         {0, 1, 0.833, 0.625, 0.5, 0.417, 0.357, 0.313, 0.278, 0.25, 0.05, 0.025, 0.025}},
        {RateTable::kOldDecliningBalance,
         {0, 0.684, 0.536, 0.438, 0.369, 0.319, 0.28, 0.25, 0.226, 0.206, 0.045, 0.023, 0.023}},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < std::size(lives); ++i) {
            const std::optional<_CDecimal> rate = StatutoryRate(row.table, lives[i]);
            // ASSERT ends the test here, because the next line dereferences the optional.
            ASSERT_TRUE(rate) << static_cast<int>(row.table) << " life " << lives[i];
            EXPECT_DOUBLE_EQ(rate->ToDouble(), row.values[i])
                << "table " << static_cast<int>(row.table) << " life " << lives[i];
        }
        EXPECT_FALSE(StatutoryRate(row.table, 0));
        EXPECT_FALSE(StatutoryRate(row.table, 102));
    }
}

// The rate is in thousandths: 800,000 × 500 / 1,000 = 400,000. The base is the opening value when
// one is given. Otherwise it is cost less compression, so 900,000 × 0.25 = 225,000, or the
// inherited value when inherited is set, so 600,000 × 0.25 = 150,000. An asset retired before
// `start` gives 0, while one retired on `start` still takes the full figure.
TEST(UnadjustedDepreciation, AppliesTheRateToTheBase) {
    struct Case {
        const char* what;
        Asset asset;
        int mode;
        std::optional<long long> yen;
    };
    // The year's first day, written as YYYYMMDD like the retirement dates.
    const long start = 20240101;
    const Case cases[] = {
        {"opening value", {.opening = Y(800000), .rate = 500}, 0, 400000},
        {"cost less compression",
         {.cost = Y(1000000), .compression = Y(100000), .rate = 250},
         0,
         225000},
        {"taken-over value", {.rate = 250, .inherited = 1, .inheritedValue = Y(600000)}, 0, 150000},
        {"retired before the year", {.rate = 250, .retirementKind = 4, .retired = 20231231}, 0, 0},
        {"retired in the year", {.rate = 250, .retirementKind = 5, .retired = 20240101}, 0, 250000},
        {"rate 0", {.opening = Y(800000), .rate = 0}, 0, 0},
        {"333.333 half up", {.opening = Y(1001), .rate = 333}, 0, 333},
        {"333.333 up", {.opening = Y(1001), .rate = 333}, 1, 334},
        {"333.333 down", {.opening = Y(1001), .rate = 333}, 2, 333},
        {"501.5 half up", {.opening = Y(1003), .rate = 500}, 0, 502},
        {"501.5 down", {.opening = Y(1003), .rate = 500}, 2, 501},
        {"negative half up", {.opening = Y(-1003), .rate = 500}, 0, -502},
        {"rounding mode 3", {.opening = Y(1001), .rate = 333}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        const FixedAssetEntry e = Entry(c.asset);
        EXPECT_EQ(
            Yen([&](_CDecimal& r) { return CalcUnadjustedDepreciation(e, r, start, c.mode); }),
            c.yen)
            << c.what;
    }
}

// Without kind 10 the base is 5 % cut to whole yen: 1,000,019 × 0.05 = 50,000.95 becomes 50,000.
// For kind 10 with no entered limit, limitValue is a rate in ten-thousandths of a percent. So
// 950,000 is 95 %, and 333,330 is 33.333 % cut to 33 %, giving 33,000. An entered limit is taken
// as an amount instead. Both kinds of limit are capped at 100,000 yen.
TEST(UniformDepreciationBase, FivePercentOrTheLimitOfKindTen) {
    struct Case {
        const char* what;
        Asset asset;
        long long yen;
    };
    const Case cases[] = {
        {"five percent", {.method = 1, .cost = Y(1000019)}, 50000},
        {"kind 10 of another method", {.method = 5, .cost = Y(100000), .kind = 10}, 5000},
        {"limit rate 95 %",
         {.method = 6, .cost = Y(100000), .kind = 10, .limitValue = 950000},
         95000},
        {"limit rate cut to two decimals",
         {.method = 2, .cost = Y(100000), .kind = 10, .limitValue = 333330},
         33000},
        {"capped at 100,000 yen",
         {.method = 6, .cost = Y(1000000), .kind = 10, .limitValue = 950000},
         100000},
        {"entered limit",
         {.method = 6, .kind = 10, .limitEntered = true, .limitValue = Y(80000)},
         80000},
        {"entered limit capped",
         {.method = 6, .kind = 10, .limitEntered = true, .limitValue = Y(150000)},
         100000},
    };
    for (const Case& c : cases) {
        const FixedAssetEntry e = Entry(c.asset);
        // The calculation's return value is not checked, so the lambda reports TRUE and Yen always
        // yields a number here.
        EXPECT_EQ(Yen([&](_CDecimal& r) {
                      CalcUniformDepreciationBase(e, r);
                      return TRUE;
                  }),
                  c.yen)
            << c.what;
    }
}

// A figure beyond the fixed-point range is never a wrapped figure nor a bare FALSE: the overflow
// travels with the asset and the figure it hit, for the run to answer.
TEST(Figures, AnOverflowTravelsWithTheAssetAndTheFigure) {
    // Captureless lambdas convert to this plain function pointer, so each case can carry its own
    // figure.
    struct Case {
        const char* what;
        Asset asset;
        const char* code;
        void (*figure)(const FixedAssetEntry&, _CDecimal&);
        const char* element;
    };
    // Each cost is chosen to leave the 64-bit range. LLONG_MAX / 100 multiplied by the rate
    // overflows. LLONG_MIN less a compression of 1 wraps. LLONG_MIN less LLONG_MAX wraps.
    const Case cases[] = {
        {"guarantee product beyond 64 bits",
         {.method = 8, .life = 10, .cost = LLONG_MAX / 100},
         "D101",
         [](const FixedAssetEntry& e, _CDecimal& r) { CalcGuaranteeAmount(e, r, 0); },
         "SYOUKYAKUHOSYOUGAKU"},
        {"cost less compression wraps",
         {.method = 5, .life = 10, .cost = LLONG_MIN, .compression = 1},
         "D102",
         [](const FixedAssetEntry& e, _CDecimal& r) { CalcGuaranteeAmount(e, r, 2); },
         "SYOUKYAKUHOSYOUGAKU"},
        {"unadjusted product beyond the range",
         {.opening = LLONG_MAX, .rate = 1000},
         "D103",
         [](const FixedAssetEntry& e, _CDecimal& r) {
             CalcUnadjustedDepreciation(e, r, 20240101, 1);
         },
         "CHOUSEIMAESYOUKYAKUGAKU"},
        {"uniform base of a cost beyond the range",
         {.method = 1, .cost = LLONG_MIN, .compression = LLONG_MAX},
         "D104",
         [](const FixedAssetEntry& e, _CDecimal& r) { CalcUniformDepreciationBase(e, r); },
         "SYOUKYAKUKISOKINGAKU"},
    };
    for (const Case& c : cases) {
        FixedAssetEntry e = Entry(c.asset);
        // snprintf truncates to fit the fixed arrays and always terminates them. The expected
        // message repeats c.code and c.what in full, so they must fit these arrays.
        std::snprintf(e.asset.code, sizeof e.asset.code, "%s", c.code);
        std::snprintf(e.asset.name, sizeof e.asset.name, "%s", c.what);
        _CDecimal result;
        try {
            c.figure(e, result);
            // Records the missing throw but lets the remaining cases run.
            ADD_FAILURE() << c.what << ": no overflow";
        } catch (const frame::AmountOverflow& overflow) {
            EXPECT_EQ(std::string(overflow.what()), std::string("a figure overflows: asset ") +
                                                        c.code + " \"" + c.what + "\", " +
                                                        c.element);
        }
    }
}

// Positive amounts fit up to 12 digits and negative ones up to 11 digits plus the sign. Fractions
// round half away from zero: 15,000 (1.5 yen) gives "2", -15,000 gives "-2" and 14,999 gives "1".
// LLONG_MIN is refused.
TEST(AmountText, WholeYenThatFitsTheField) {
    struct Case {
        long long amount;
        const char* text;  // nullptr: does not fit, the field stays empty
    };
    const Case cases[] = {
        {Y(999999999999), "999999999999"},
        {Y(1000000000000), nullptr},
        {-Y(99999999999), "-99999999999"},
        {-Y(100000000000), nullptr},
        {15000, "2"},
        {-15000, "-2"},
        {14999, "1"},
        {0, "0"},
        {LLONG_MIN, nullptr},
    };
    for (const Case& c : cases) {
        SisanRecord r;
        // Seeding "old" shows that a refused amount empties the field rather than leaving the
        // previous text.
        r[SYUTOKUKINGAKU] = "old";
        EXPECT_EQ(SetAmountText(c.amount, r, SYUTOKUKINGAKU), c.text != nullptr ? TRUE : FALSE)
            << c.amount;
        EXPECT_EQ(r[SYUTOKUKINGAKU], c.text != nullptr ? c.text : "") << c.amount;
    }
}

TEST(MbcsByteKind, ScansFromTheStart) {
    const std::string text = "aあb\x82";  // a lone lead byte at the end is a single byte
    const int expected[] = {0, 1, 2, 0, 0};
    // The expected kinds assume five bytes, with the middle character two bytes long in the
    // source's execution character set. Kind 0 is a single byte, 1 a lead byte and 2 a trail byte.
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(GetMbcsByteKind(text, i), expected[i]) << i;
    }
    // A trail-range byte after a completed pair is no trail byte.
    EXPECT_EQ(GetMbcsByteKind("\x82\xa0\xa0", 2), 0);
}
