// What the depreciation asset export reads beyond the register of the blue-form individual: the
// corporation's register and the asset-kind masters of both, and the breakdowns of the
// individual's lump-sum asset.
#pragma once

#include "books/BookWriter.h"

namespace tools {

void DemoAssetExport(BookWriter& w);

}  // namespace tools
