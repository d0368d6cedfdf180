// The assets of the register that belong to an export, as the load keeps them.
#pragma once

#include <vector>

#include "books/BkrAsset.h"

namespace depreciation_link {

// One kept asset: its master record and its record for the data set's year.
struct FixedAssetEntry {
    StKOTEISHISANINFO asset{};
    StKOTEINENINFO year{};
};

// In the order of the register.
using FixedAssetList = std::vector<FixedAssetEntry>;

void ClearFixedAssetList(FixedAssetList& list);

// Whether the business categories chosen in the dialog (code 1..7) take an asset of an income
// category; codes outside 1..6 take everything.
bool CategoryCodeKeeps(short categoryCode, int incomeCategory);

// The depreciation method codes of the register that the conversion treats apart.
constexpr int kMethodLumpSum = 4;
constexpr int kMethodDecliningBalance250 = 5;
constexpr int kMethodSmallAmount = 7;
constexpr int kMethodDecliningBalance200 = 8;

}  // namespace depreciation_link
