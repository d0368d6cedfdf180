// The accounts and sub-accounts of the breakdown statement with their balances, as the collector
// hands them to the writer, in the order of the account-total walk.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/types.h"

namespace breakdown_statement {

struct StKAMOKUITEM {
    std::int32_t code = 0;  // account * 10000 + sub-account; a sub-account of 0 is the account
    char name[17] = {};     // the first 16 bytes of the name, cut on a character boundary
    BYTE hasSub = 0;
    std::int64_t balance = 0;  // ten-thousandths of a yen at the end of the to month
};

// Owned by the controller; the collector appends, the writer reads.
using ItemList = std::vector<std::unique_ptr<StKAMOKUITEM>>;

}  // namespace breakdown_statement
