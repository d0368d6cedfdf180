// The amount rules of the consumption-tax file: whole yen by the data's rounding kind, the
// twentyfold securities amount, the rate level of the target and the transitional-rate test.
#pragma once

#include <cstdint>
#include <string>

#include "books/BkrTax.h"
#include "books/records.h"
#include "frame/document/ExchangeBlocks.h"

namespace consumption_tax {

// The five rates of the return, in the order of the rate records, and the token the element
// names and section codes carry for each.
struct TaxRate {
    long rate;  // tenths of a percent
    BYTE reduced;
    const char* token;
};
inline constexpr int kRateCount = 5;
extern const TaxRate kTaxRates[kRateCount];
inline constexpr int kRateGroups = 3;
inline constexpr int kBusinessTypes = 6;

// Whole yen of an amount in ten-thousandths: kind 0 rounds digit by digit from the fourth
// decimal up, 1 (and any other kind) truncates, 2 raises any fraction. A negative amount rounds
// its magnitude and keeps its sign.
std::int64_t RoundTaxAmount(std::int64_t amount, BYTE kind);
// The amount times 20, exact; raises frame::AmountOverflow when the product leaves the
// fixed-point range.
std::int64_t ScaleSecuritiesAmount(std::int64_t amount);
// The rate level (1000, 800 or 500) of the target program for the window first..last (yyyymmdd)
// under the taxation type.
long GetTargetRateLevel(long firstDate, long lastDate, BYTE taxationType);
// 1 when any rate record other than 10 % and 8 % reduced holds an amount, or any business-type
// record of the 8 %, 5 % and 3 % rates; else 0. `rates` holds 3 × n records, `types` 6 × n.
int HasTransitionalRateAmounts(const StTAXREPORTRATEINFO* rates,
                               const StTAXREPORTBUSINESSTYPEINFO* types, long n);
using frame::ToFullWidth32;

// The amount at a byte offset of a record (records are packed: no field is read in place).
std::int64_t AmountAt(const void* record, int offset);

}  // namespace consumption_tax
