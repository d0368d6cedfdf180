// The statutory guarantee rates of the two declining-balance methods, by useful life.
#pragma once

#include <optional>

#include "frame/Decimal.h"

namespace depreciation_link {

// The guarantee-rate tables hold useful lives 1 to 101: life 1 is 0, lives 2 to 100 are the
// statute's, and 101 repeats 100.
constexpr int kMinTableLife = 1;
constexpr int kMaxTableLife = 101;

enum class GuaranteeTable {
    kDecliningBalance200,  // 200 % declining balance (method 8)
    kDecliningBalance250,  // 250 % declining balance (every other method)
};

// The guarantee rate times 10,000 for a useful life (0.06552 is 655.2); nullopt outside the
// tables' lives, which the tables cannot answer.
std::optional<frame::_CDecimal> GuaranteeRate(GuaranteeTable table, int usefulLife);

}  // namespace depreciation_link
