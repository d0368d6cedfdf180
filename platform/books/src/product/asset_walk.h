// The state of a walk of the fixed-asset register, shared by the asset and breakdown walks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "books/BkrAsset.h"
#include "session.h"

struct ClRuleGenkashokyaku::Walk {
    std::vector<std::int64_t> assetNos;   // the assets of the walk, in register order
    std::unique_ptr<books::Stmt> cursor;  // stands before the asset `next` hands out
    long next = -1;
    // The asset handed out last, whose breakdowns are asked for next.
    BYTE lastId[16] = {};
    std::int64_t lastNo = 0;
    bool handedOut = false;
};
