/*
 * Decodes a saved consumption-tax return from a raw byte record into single-byte flags and 32-bit
 * period and year fields. Misfit checks those fields against the current data set and settings,
 * and Amount reads 64-bit amounts from the padded buffer on demand. The constructor decodes every
 * header field once, so Misfit works only from the decoded fields while Amount goes back to the
 * bytes.
 */
#include "consumption_tax/SavedReturn.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "books/Vocabulary.h"

namespace consumption_tax {

namespace {

// Reads four bytes at offset in the machine's byte order; memcpy avoids an unaligned or
// type-punned read, and there is no bounds check of its own.
std::int32_t Long32(const std::vector<BYTE>& bytes, int offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

SavedReturn::SavedReturn(std::vector<BYTE> bytes)
    : m_stored(!bytes.empty()), m_bytes(std::move(bytes)) {
    // Pads short input with zeros, or cuts longer input, to kSaveTaxInfoSize so every fixed-offset
    // read below finds bytes; an empty input thus yields all-zero fields, while m_stored records
    // that nothing was saved.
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

// Checks in a fixed order (presence, period, interim flag, taxation kind, deduction method) and
// returns the first mismatch as a pair of texts, a detailed log line and a user message; an empty
// result means the saved return fits.
SavedReturn::MisfitText SavedReturn::Misfit(const StDATAINFO& data,
                                            const StSHOHIZEIINFO& settings) const {
    const std::string row = "saved_tax_returns of the row data_no " + std::to_string(data.dataNo);
    if (!m_stored) {
        return {"saved_tax_returns holds no return of data_no " + std::to_string(data.dataNo),
                "※保存された申告書がないため選択できません。"};
    }
    // A zero start or end always misfits, even when the data set's own period is zero too.
    if (periodStart == 0 || periodEnd == 0 || periodStart != data.periodStart ||
        periodEnd != data.periodEnd) {
        return {row + " holds the period " + std::to_string(periodStart) + " to " +
                    std::to_string(periodEnd) + " (bytes 9 and 13), not the data set's " +
                    std::to_string(data.periodStart) + " to " + std::to_string(data.periodEnd),
                "※保存された申告書の課税期間が会計期間と異なるため選択できません。"};
    }
    // The saved flag is one above the data set's value: interim_closing 0 needs a saved 1, and 1
    // needs a saved 2.
    if (interim != data.interimClosing + 1) {
        return {row + " holds the interim flag " + std::to_string(interim) +
                    " (byte 39), not the data set's interim_closing " +
                    std::to_string(data.interimClosing) + " + 1",
                "※保存された申告書の中間決算の有無が異なるため選択できません。"};
    }
    // Simplified taxation is saved as 2, and every other taxation type as 1.
    const BYTE kind = settings.taxationType == books::taxation::kSimplified ? 2 : 1;
    if (taxationKind != kind) {
        return {row + " holds the taxation kind " + std::to_string(taxationKind) +
                    " (byte 3), not the " + std::to_string(kind) +
                    " of the data set's taxation_type " + std::to_string(settings.taxationType),
                "※保存された申告書の課税方式が異なるため選択できません。"};
    }
    if (deduction != settings.deductionMethod + 1) {
        return {row + " holds the deduction method " + std::to_string(deduction) +
                    " (byte 4), not the data set's deduction_method " +
                    std::to_string(settings.deductionMethod) + " + 1",
                "※保存された申告書の控除方式が異なるため選択できません。"};
    }
    return {};
}

// The offset must be non-negative and offset + 8 must not pass the padded buffer size, so an
// offset of kSaveTaxInfoSize - 4 throws std::out_of_range instead of reading past the end.
std::int64_t SavedReturn::Amount(int offset) const {
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(std::int64_t) > m_bytes.size()) {
        throw std::out_of_range("no amount of the saved return at " + std::to_string(offset));
    }
    std::int64_t value = 0;
    std::memcpy(&value, m_bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace consumption_tax
