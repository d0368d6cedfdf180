// The consumption-tax return the user saved in the accounting product, taken apart once when it
// is read: the fields the run, the conditions dialog and the writers read, and the amounts the
// DATA block and the refund statements read at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "books/BkrTax.h"
#include "books/records.h"

namespace consumption_tax {

// Byte offsets of the fields of a saved return.
namespace save {
constexpr int kTaxationKind = 3;  // 2 simplified, 1 otherwise
constexpr int kDeduction = 4;     // deduction method + 1
constexpr int kSalesMethod = 6;
constexpr int kPurchaseMethod = 7;
constexpr int kTransitional = 8;
constexpr int kPeriodStart = 9;
constexpr int kPeriodEnd = 13;
constexpr int kYearFirst = 17;
constexpr int kYearLast = 21;
constexpr int kRangeFirst = 29;
constexpr int kRangeLast = 33;
constexpr int kInterim = 39;  // interim flag + 1
constexpr int kKojinCode = 9865;
constexpr int kHojinCode = 9866;
constexpr int kAssetCode = 9867;
constexpr int kRefundFirst = 9868;  // the refund statements' amounts, 8 bytes each
constexpr int kNiwari = 17344;
}  // namespace save

class SavedReturn {
public:
    // No saved return: every field and amount zero.
    SavedReturn() : SavedReturn(std::vector<BYTE>{}) {}
    // Takes apart the bytes of a saved return; a shorter record reads as zero beyond its end,
    // bytes beyond kSaveTaxInfoSize are not part of it.
    explicit SavedReturn(std::vector<BYTE> bytes);

    // TRUE when the return was saved for this data set's period, interim closing, taxation and
    // deduction method, so that it may be written in place of the journal's sums.
    bool Fits(const StDATAINFO& data, const StSHOHIZEIINFO& settings) const {
        return Misfit(data, settings).why.empty();
    }
    // The first value of the return that does not fit the data set: `why` names it for standard
    // error (empty when the return fits), `shown` says it in the dialog's words.
    struct MisfitText {
        std::string why;
        const char* shown = "";
    };
    MisfitText Misfit(const StDATAINFO& data, const StSHOHIZEIINFO& settings) const;

    // The fixed-point amount (ten-thousandths of a yen) at a byte offset.
    std::int64_t Amount(int offset) const;

    BYTE taxationKind = 0;
    BYTE deduction = 0;
    BYTE salesMethod = 0;
    BYTE purchaseMethod = 0;
    BYTE transitional = 0;  // non-zero: the return holds transitional-rate assets
    BYTE interim = 0;
    BYTE niwari = 0;
    BYTE kojinCode = 0;  // the refund statements' tax-inclusion codes
    BYTE hojinCode = 0;
    BYTE assetCode = 0;
    std::int32_t periodStart = 0;
    std::int32_t periodEnd = 0;
    std::int32_t yearFirst = 0;  // the fiscal year the BASIC block names
    std::int32_t yearLast = 0;
    std::int32_t rangeFirst = 0;  // the dates the return was summed over
    std::int32_t rangeLast = 0;

private:
    bool m_stored = false;  // a return is saved at all
    std::vector<BYTE> m_bytes;  // always kSaveTaxInfoSize
};

}  // namespace consumption_tax
