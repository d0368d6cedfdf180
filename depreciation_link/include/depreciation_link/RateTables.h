// The statutory depreciation-rate tables, by useful life.
#pragma once

#include <optional>

#include "frame/figures/Decimal.h"

namespace depreciation_link {

// Every table holds useful lives 1 to 101: life 1 is 0, lives 2 to 100 are the statute's (0
// where it gives none), and 101 repeats 100.
constexpr int kMinTableLife = 1;
constexpr int kMaxTableLife = 101;

enum class GuaranteeTable {
    kDecliningBalance200,  // 200 % declining balance (method 8)
    kDecliningBalance250,  // 250 % declining balance (every other method)
};

// The nine tables; only the two guarantee-rate tables are read by a computation.
enum class RateTable {
    kGuarantee200,         // guarantee rate times 10,000, 200 % declining balance
    kGuarantee250,         // guarantee rate times 10,000, 250 % declining balance
    kRevised200,           // revised rate, 200 % declining balance
    kRevised250,           // revised rate, 250 % declining balance
    kStraightLine,         // straight-line rate
    kOldStraightLine,      // old straight-line rate
    kDecliningBalance200,  // declining-balance rate, 200 %
    kDecliningBalance250,  // declining-balance rate, 250 %
    kOldDecliningBalance,  // old declining-balance rate
};

// The table's value for a useful life; nullopt outside the tables' lives.
std::optional<frame::_CDecimal> StatutoryRate(RateTable table, int usefulLife);

// The guarantee rate times 10,000 for a useful life (0.06552 is 655.2); nullopt outside the
// tables' lives, which the tables cannot answer.
std::optional<frame::_CDecimal> GuaranteeRate(GuaranteeTable table, int usefulLife);

}  // namespace depreciation_link
