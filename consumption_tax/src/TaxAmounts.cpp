/*
 * Rounds and scales amounts held as fixed-point values with four decimal places, picks a rate
 * level from a period's dates and taxation type, and reads 64-bit amounts at byte offsets inside
 * report records. RoundTaxAmount and ScaleSecuritiesAmount share the kScale fixed point.
 * HasTransitionalRateAmounts scans rate and business-type records for non-zero amounts under rates
 * other than the first two entries of kTaxRates.
 */
#include "consumption_tax/TaxAmounts.h"

#include <cstring>

#include "books/Vocabulary.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/figures/Amounts.h"
#include "frame/run/Fault.h"

namespace consumption_tax {

// The order of entries is the rate index used across the report records; the first two are the
// rates HasTransitionalRateAmounts skips.
const TaxRate kTaxRates[kRateCount] = {
    {1000, 0, "10"}, {800, 1, "8K"}, {800, 0, "8"}, {500, 0, "5"}, {300, 0, "3"},
};

namespace {

// Amounts carry four decimal places, so 12345 stands for 1.2345 yen.
constexpr std::uint64_t kScale = 10000;

// Kind 2 rounds the magnitude up, any other non-zero kind cuts it down, and kind 0 rounds half up
// digit by digit. For 12345, kind 2 gives 2 and kind 1 gives 1. Under kind 0 the 5 lifts the 4 to
// 5, which lifts the 3 to 4, where the carrying stops, so the result is 1.
std::uint64_t RoundMagnitude(std::uint64_t magnitude, BYTE kind) {
    const std::uint64_t q = magnitude / kScale;
    const std::uint64_t r = magnitude % kScale;
    if (kind == 2) return q + (r != 0 ? 1 : 0);
    if (kind != 0) return q;
    // Each digit carries into the one before it, so 0.4445 yen becomes 1 yen.
    std::uint64_t d1 = r / 1000, d2 = r / 100 % 10, d3 = r % 100 / 10;
    const std::uint64_t d4 = r % 10;
    if (d4 >= 5) ++d3;
    if (d3 >= 5) ++d2;
    if (d2 >= 5) ++d1;
    return q + (d1 >= 5 ? 1 : 0);
}

}  // namespace

std::int64_t RoundTaxAmount(std::int64_t amount, BYTE kind) {
    if (amount >= 0) return static_cast<std::int64_t>(RoundMagnitude(amount, kind));
    // Negating in unsigned arithmetic gives the magnitude even for the most negative value;
    // rounding the magnitude makes negatives mirror positives, so kind 2 moves them away from
    // zero.
    const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(amount);
    return -static_cast<std::int64_t>(RoundMagnitude(magnitude, kind));
}

// Multiplies by 20 while keeping whole yen and the four-place fraction apart, checking each
// product for overflow. For 12345, whole is 1 and fraction is 46900, giving (20 + 4) * 10000 +
// 6900 = 246900, that is 24.69. Any overflow, or a result at or above kAmountLimit, raises.
std::int64_t ScaleSecuritiesAmount(std::int64_t amount) {
    const bool negative = amount < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    const std::uint64_t whole = magnitude / kScale;
    const std::uint64_t fraction = magnitude % kScale * 20;
    std::uint64_t wholeTimes20 = 0;
    if (__builtin_mul_overflow(whole, std::uint64_t{20}, &wholeTimes20)) frame::RaiseOverflow();
    std::uint64_t scaled = 0;
    if (__builtin_mul_overflow(wholeTimes20 + fraction / kScale, kScale, &scaled))
        frame::RaiseOverflow();
    scaled += fraction % kScale;
    if (scaled >= static_cast<std::uint64_t>(frame::kAmountLimit)) frame::RaiseOverflow();
    const auto result = static_cast<std::int64_t>(scaled);
    return negative ? -result : result;
}

// Branches are tried in order, so an exempt type or the latest cutoff wins first, and dates
// compare as plain integers. Rows 1 to 3 give 1000, rows 4 to 6 give 800, and row 7 gives 500.
long GetTargetRateLevel(long firstDate, long lastDate, BYTE taxationType) {
    // The levels of the target programs, newest first.
    constexpr long kLevels[] = {1000, 1000, 1000, 800, 800, 800, 500};
    int row = 7;
    if (taxationType == books::taxation::kExempt || lastDate >= 20231001) {
        row = 1;
    } else if (lastDate >= 20200401) {
        row = 2;
    } else if (lastDate >= 20191001) {
        row = 3;
    } else if (taxationType == books::taxation::kSimplified && firstDate >= 20160101) {
        row = 4;
    } else if (taxationType == books::taxation::kSimplified && firstDate >= 20150401) {
        row = 5;
    } else if (taxationType != books::taxation::kSimplified && lastDate >= 20151001) {
        row = 4;
    } else if (taxationType != books::taxation::kSimplified && firstDate >= 20150401) {
        row = 5;
    } else {
        row = lastDate < 20140401 ? 7 : 6;
    }
    return kLevels[row - 1];
}

// memcpy reads the value at any byte offset, aligned or not, without a bounds check.
std::int64_t AmountAt(const void* record, int offset) {
    std::int64_t value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
    return value;
}

// Rate records come as kRateGroups blocks of n, and business-type records as kBusinessTypes per
// rate index. A non-zero amount in a rate record whose rate is neither 1000 nor reduced 800, or in
// a business-type record of rate index 2 or later, returns 1. Null arrays return 0.
int HasTransitionalRateAmounts(const StTAXREPORTRATEINFO* rates,
                               const StTAXREPORTBUSINESSTYPEINFO* types, long n) {
    if (rates == nullptr || types == nullptr) return 0;
    for (long i = 0; i < kRateGroups * n; ++i) {
        const StTAXREPORTRATEINFO& record = rates[i];
        if (record.rate == 1000 || (record.rate == 800 && record.reduced == 1)) continue;
        for (int k = 0; k < 55; ++k) {
            if (AmountAt(&record, 13 + 8 * k) != 0) return 1;
        }
    }
    // Starting at 2 * kBusinessTypes skips the business types of rate indexes 0 and 1, the same
    // two rates skipped above.
    for (long i = 2 * kBusinessTypes; i < kBusinessTypes * n; ++i) {
        for (int offset : {8, 16, 24, 32, 40, 48}) {
            if (AmountAt(&types[i], offset) != 0) return 1;
        }
    }
    return 0;
}

}  // namespace consumption_tax
