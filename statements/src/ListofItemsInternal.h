// What the collector's aggregation, ledger detail and notes readers share.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "books/BkrLedger.h"
#include "books/records.h"
#include "frame/figures/Amounts.h"
#include "statements/ListofItems.h"

namespace statements {

// An account's name as its ledger lines carry it, cut once for all of them.
struct ClaListofItems::LedgerName {
    std::string text;
    bool found = false;
};

// The ledger walk's fixed records and the account master read once for the names of its lines.
struct ClaListofItems::LedgerState {
    BYTE selection[12] = {};
    StMOTOCHOHYOJIINFO display{};
    std::unordered_map<long, StKAMOKUINFO> accounts;
    bool accountsLoaded = false;
    std::unordered_map<long, LedgerName> names;
    // What a streamed ledger needs once the aggregation is over: the accounts that take a
    // ledger, the month window and the tax mode.
    std::unordered_map<long, StKAMOKUSUMINFO> streamed;
    std::vector<StFINDINFO> window;
    int taxInclusive = 0;
};

namespace detail {

using frame::AddAmount;
using frame::kAmountLimit;
// Whether a profit-and-loss account's amount brought forward opens a window starting at `from`.
bool PlOpeningCounts(const StDATAINFO& data, short from);
// The account's amount at the start of the window, in its own sense; false past the limit.
bool OpeningOf(const StKAMOKUSUMINFO& total, int taxInclusive, const StDATAINFO& data, short from,
               long long* opening);
// A fixed text field's text, cut to `maxBytes` on a character boundary.
std::string FieldText(const char* field, std::size_t size, std::size_t maxBytes);

}  // namespace detail
}  // namespace statements
