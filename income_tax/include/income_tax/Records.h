// What the collection hands the writer: the statement lines, the incomes of the other
// statements, the saved parts of the return, and the warnings the writer raises.
#pragma once

#include <array>
#include <vector>

#include "books/BkrAoSiro.h"
#include "books/records.h"

namespace income_tax {

// One collected statement line and the part of the statement it came from (0 profit and loss,
// 1 assets, 2 liabilities and capital, 3 manufacturing cost).
struct ItemRecord {
    StAOSUMINFO line{};
    int part = 0;
};
using ItemList = std::vector<ItemRecord>;

constexpr int kWarningFlagCount = 13;
using WarningFlags = std::array<int, kWarningFlagCount>;
// Incomes of the other statements: [1] business, [4] agriculture, before the blue-form deduction.
using IncomeFigures = std::array<long long, 8>;

// The saved parts of the return as the library handed them out.
struct SavedBlocks {
    StAOSIROSAVEINFO_IPPAN general{};
    StAOSIROSAVEINFO_FUDOUSAN realEstate{};
    StAOSIROSAVEINFO_NOUGYOU agriculture{};
};

}  // namespace income_tax
