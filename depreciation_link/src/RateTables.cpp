/*
 * Holds two rows of guarantee rates scaled by 10,000, each indexed by useful life, and
 * GuaranteeRate looks one up for a given table and life. Guarantee in the conversion multiplies
 * cost less compression by the returned value and divides by 10,000, so a stored 1080 acts as a
 * rate of 0.108. Each row holds kMaxTableLife entries, enough for every life the range check lets
 * through.
 */
#include "depreciation_link/RateTables.h"

#include <array>

namespace depreciation_link {

namespace {

using RateRow = std::array<double, kMaxTableLife>;

// Appended Table 10 of the Ordinance on the Useful Lives of Depreciable Assets, guarantee rates
// times 10,000, from life 1.
constexpr RateRow kGuarantee200 = {
    0,     0,     1108.9, 1249.9, 1080,  991.1, 868,   790.9, 712.6, 655.2, 599.2, 556.6, 518,
    485.4, 456.5, 429.4,  403.8,  388.4, 369.3, 348.6, 333.5, 318.2, 305.2, 296.9, 284.1, 271.6,
    262.4, 256.8, 246.3,  236.6,  228.6, 221.6, 216.1, 209.7, 205.1, 197.4, 195,   188.2, 186,
    179.1, 174.1, 169.4,  166.4,  166.4, 163.4, 160.1, 153.2, 149.9, 147.5, 144,   142.2, 142.2,
    137,   137,   133.7,  128.8,  128.1, 128.1, 124,   124,   120.1, 120.1, 116.5, 116.5, 113,
    113,   109.7, 109.7,  106.5,  103.4, 103.4, 100.6, 106.3, 103.5, 100.7, 98,    95.4,  92.9,
    92.9,  90.7,  88.4,   92.9,   90.7,  88.5,  86.4,  88.5,  86.4,  84.4,  86.3,  84.4,  82.5,
    80.7,  79,    80.7,   79,     77.3,  75.7,  77.3,  75.7,  74.2,  74.2,
};

// Appended Table 9, guarantee rates times 10,000, from life 1.
constexpr RateRow kGuarantee250 = {
    0,     0,     278.9, 527.4, 624.9, 577.6, 549.6, 511.1, 473.1, 444.8, 412.3, 387,   363.3,
    338.9, 321.7, 306.3, 290.5, 275.7, 261.6, 251.7, 240.8, 229.6, 222.6, 215.7, 205.8, 198.9,
    190.2, 186.6, 180.3, 176.6, 168.8, 165.5, 158.5, 153.2, 153.2, 149.4, 142.5, 139.3, 137,
    131.7, 130.6, 126.1, 124.8, 121,   117.5, 117.5, 115.3, 112.6, 110.2, 107.2, 105.3, 103.6,
    102.8, 101.5, 100.7, 96.1,  95.2,  94.5,  93.4,  89.5,  89.2,  88.2,  84.7,  84.7,  84.7,
    82.8,  82.8,  81,    80,    77.1,  77.1,  75.1,  75.1,  73.8,  73.8,  72.6,  72.6,  71.6,
    69.3,  69.3,  68.3,  68.3,  67.3,  65.3,  65.3,  64.5,  62.7,  62.7,  62,    60.3,  64.9,
    63.2,  61.5,  59.8,  59.4,  57.8,  56.3,  54.9,  54.9,  54.6,  54.6,
};

}  // namespace

std::optional<frame::_CDecimal> GuaranteeRate(GuaranteeTable table, int usefulLife) {
    // A life below kMinTableLife or above kMaxTableLife gives no value, which the conversion
    // reports as a life outside the tables. A life equal to kMinTableLife reads index 0.
    if (usefulLife < kMinTableLife || usefulLife > kMaxTableLife) return std::nullopt;
    // Any table value other than kDecliningBalance200 selects the 250 row.
    const RateRow& row =
        table == GuaranteeTable::kDecliningBalance200 ? kGuarantee200 : kGuarantee250;
    return frame::_CDecimal(row[static_cast<std::size_t>(usefulLife - kMinTableLife)]);
}

}  // namespace depreciation_link
