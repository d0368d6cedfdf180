#include "consumption_tax/SavedReturn.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "books/Vocabulary.h"

namespace consumption_tax {

namespace {

std::int32_t Long32(const std::vector<BYTE>& bytes, int offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

SavedReturn::SavedReturn(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {
    m_bytes.resize(kSaveTaxInfoSize, 0);
    taxationKind = m_bytes[save::kTaxationKind];
    deduction = m_bytes[save::kDeduction];
    salesMethod = m_bytes[save::kSalesMethod];
    purchaseMethod = m_bytes[save::kPurchaseMethod];
    transitional = m_bytes[save::kTransitional];
    interim = m_bytes[save::kInterim];
    niwari = m_bytes[save::kNiwari];
    kojinCode = m_bytes[save::kKojinCode];
    hojinCode = m_bytes[save::kHojinCode];
    assetCode = m_bytes[save::kAssetCode];
    periodStart = Long32(m_bytes, save::kPeriodStart);
    periodEnd = Long32(m_bytes, save::kPeriodEnd);
    yearFirst = Long32(m_bytes, save::kYearFirst);
    yearLast = Long32(m_bytes, save::kYearLast);
    rangeFirst = Long32(m_bytes, save::kRangeFirst);
    rangeLast = Long32(m_bytes, save::kRangeLast);
}

bool SavedReturn::Fits(const StDATAINFO& data, const StSHOHIZEIINFO& settings) const {
    const BYTE kind = settings.taxationType == books::taxation::kSimplified ? 2 : 1;
    return periodStart != 0 && periodEnd != 0 && periodStart == data.periodStart &&
           periodEnd == data.periodEnd && interim == data.interimClosing + 1 &&
           taxationKind == kind && deduction == settings.deductionMethod + 1;
}

std::int64_t SavedReturn::Amount(int offset) const {
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(std::int64_t) > m_bytes.size()) {
        throw std::out_of_range("no amount of the saved return at " + std::to_string(offset));
    }
    std::int64_t value = 0;
    std::memcpy(&value, m_bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace consumption_tax
