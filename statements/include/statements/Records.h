// The run's own records: what the collector gathers and the statement writers read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "classlib/CString.h"

namespace statements {

// One account over the chosen month window. Amounts are ten-thousandths of a yen in the
// account's own sense (debit minus credit for a debit-side account, credit minus debit
// otherwise).
struct StKESSANITEM {
    long code = 0;           // account * 10000 + sub-account
    std::string name;        // at most 30 bytes, cut on a character boundary
    std::string secondName;  // at most 30 bytes
    long long opening = 0;
    long long change = 0;  // closing - opening
    long long closing = 0;
    std::uint32_t classCode = 0;
    short kind = 0;  // 0 and 3 are accounts in the statements
};

// One general-ledger line of an account.
struct StMOTOCHOLINE {
    long code = 0;               // the ledger's account
    long number = 0;             // the ledger line's number
    std::string date;            // era date text, at most 30 bytes
    std::string subName;         // the account's own sub-account on this line, at most 30
    std::string counterName;     // counter account or "諸口", at most 30
    std::string counterSubName;  // at most 30
    std::string description;     // at most 60
    long long amount = 0;        // ten-thousandths, in the account's own sense
    long long balance = 0;       // running balance after this line
};

using ItemList = std::vector<StKESSANITEM>;
using NoteLines = std::vector<CString>;

// The general-ledger lines read while the file is written, account by account, so that no list
// of every line of the books is held.
class LedgerSource {
public:
    using Sink = std::function<bool(const StMOTOCHOLINE&)>;
    virtual ~LedgerSource() = default;
    // Hands every ledger line of `item` to `sink`, in ledger order; false when the sink refused a
    // line. A walk that fails raises its fault with the account and the step.
    virtual bool WalkLedger(const StKESSANITEM& item, const Sink& sink) = 0;
};

// Display flags of the saved notes, one per "[Note_" block.
constexpr int kNoteFlagCount = 50;

}  // namespace statements
