// The saved return as the run reads it from the books: each field taken from its own offset,
// whether it fits the data set, and the reads that must stop the run instead of passing for
// "nothing saved": a damaged record and books another program holds locked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../platform/books/tests/books_fixture.h"
#include "consumption_tax/ControlZVA51.h"
#include "frame/run/Fault.h"

namespace consumption_tax {
namespace {

// Each test writes raw bytes into the saved_tax_returns row whose first column is 7 and reads them
// back through ClControlZVA51::LoadTaxSaveInfo, either directly or through FaultOf.
class SavedReturnRead : public BooksHome {
protected:
    // INSERT OR REPLACE is what lets the later Save in OnlyNothingSavedIsAnEmptyReturn swap in a
    // new record for the one saved before it.
    void Save(const std::vector<BYTE>& bytes) {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO saved_tax_returns VALUES (7, ?1)", -1,
                               &q, nullptr),
            SQLITE_OK);
        // SQLITE_TRANSIENT has SQLite copy the bytes during the bind, so `bytes` only has to live
        // until this call returns.
        sqlite3_bind_blob(q, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(q), SQLITE_DONE);
        sqlite3_finalize(q);
    }
    // Returns a copy of the selected data set's info, or a zeroed StDATAINFO when OpenSelected
    // leaves m_data null.
    StDATAINFO Selected() {
        OpenSelected();
        return m_data != nullptr ? *m_data->GetSelectedInfo() : StDATAINFO{};
    }
    // The fault LoadTaxSaveInfo raised, or an empty reason when it answered.
    std::string FaultOf(const StDATAINFO& data) {
        // Only frame::Fault is caught here; any other exception escapes and fails the test.
        try {
            ClControlZVA51::LoadTaxSaveInfo(data);
        } catch (const frame::Fault& fault) {
            EXPECT_EQ(fault.kind, frame::FaultKind::Books);
            return fault.reason;
        }
        return {};
    }
};

// memcpy writes the value in host byte order and needs no alignment at `offset`. The vector must
// already hold offset + 4 bytes.
void Put32(std::vector<BYTE>& bytes, int offset, std::int32_t value) {
    std::memcpy(&bytes[offset], &value, sizeof value);
}

TEST_F(SavedReturnRead, EveryFieldFromItsOwnOffset) {
    // Each field holds a value no neighbour holds, so a field read one byte off shows.
    std::vector<BYTE> bytes(kSaveTaxInfoSize, 0);
    // The one-byte fields get the distinct values 11 to 20, so a field that read its neighbour's
    // byte would show the wrong number.
    const struct {
        int offset;
        BYTE value;
        std::function<BYTE(const SavedReturn&)> field;
    } bytesCases[] = {
        {save::kTaxationKind, 11, [](const SavedReturn& s) { return s.taxationKind; }},
        {save::kDeduction, 12, [](const SavedReturn& s) { return s.deduction; }},
        {save::kSalesMethod, 13, [](const SavedReturn& s) { return s.salesMethod; }},
        {save::kPurchaseMethod, 14, [](const SavedReturn& s) { return s.purchaseMethod; }},
        {save::kTransitional, 15, [](const SavedReturn& s) { return s.transitional; }},
        {save::kInterim, 16, [](const SavedReturn& s) { return s.interim; }},
        {save::kKojinCode, 17, [](const SavedReturn& s) { return s.kojinCode; }},
        {save::kHojinCode, 18, [](const SavedReturn& s) { return s.hojinCode; }},
        {save::kAssetCode, 19, [](const SavedReturn& s) { return s.assetCode; }},
        {save::kNiwari, 20, [](const SavedReturn& s) { return s.niwari; }},
    };
    const struct {
        int offset;
        std::int32_t value;
        std::function<std::int32_t(const SavedReturn&)> field;
    } longCases[] = {
        {save::kPeriodStart, 20240101, [](const SavedReturn& s) { return s.periodStart; }},
        {save::kPeriodEnd, 20241231, [](const SavedReturn& s) { return s.periodEnd; }},
        {save::kYearFirst, 20230101, [](const SavedReturn& s) { return s.yearFirst; }},
        {save::kYearLast, 20231231, [](const SavedReturn& s) { return s.yearLast; }},
        {save::kRangeFirst, 20240401, [](const SavedReturn& s) { return s.rangeFirst; }},
        {save::kRangeLast, 20240930, [](const SavedReturn& s) { return s.rangeLast; }},
    };
    // Every value is written while the vector still has its full size. The resize below then cuts
    // the record.
    for (const auto& c : bytesCases) bytes[c.offset] = c.value;
    for (const auto& c : longCases) Put32(bytes, c.offset, c.value);
    const std::int64_t amount = -123456789012345LL;
    std::memcpy(&bytes[save::kRefundFirst], &amount, sizeof amount);
    // A saved record shorter than the full return reads as zero beyond its end.
    bytes.resize(save::kNiwari + 1);
    Save(bytes);

    const SavedReturn saved = ClControlZVA51::LoadTaxSaveInfo(Selected());
    for (const auto& c : bytesCases) EXPECT_EQ(c.field(saved), c.value) << c.offset;
    for (const auto& c : longCases) EXPECT_EQ(c.field(saved), c.value) << c.offset;
    EXPECT_EQ(saved.Amount(save::kRefundFirst), amount);
    // The last eight bytes of a full-sized return lie past the cut record, so Amount reads them as
    // 0.
    EXPECT_EQ(saved.Amount(static_cast<int>(kSaveTaxInfoSize) - 8), 0);
}

TEST_F(SavedReturnRead, FitsOnlyTheDataSetItWasSavedFor) {
    // The fixture's data set: 20240401 to 20250331 with interim closing, deduction method 0
    // under general taxation.
    StSHOHIZEIINFO general{};
    // Taxation type 2 expects the saved kind byte 1, and type 1 expects 2. The cases "saved under
    // simplified taxation" and "simplified both" show this mapping.
    general.taxationType = 2;
    StSHOHIZEIINFO simplified = general;
    simplified.taxationType = 1;
    const struct {
        const char* what;
        std::function<void(std::vector<BYTE>&)> change;
        const StSHOHIZEIINFO* settings;
        bool fits;
        const char* why;  // what the reason names
    } cases[] = {
        {"as saved", [](std::vector<BYTE>&) {}, &general, true, ""},
        {"another period start", [](auto& b) { Put32(b, save::kPeriodStart, 20240402); }, &general,
         false,
         "holds the period 20240402 to 20250331 (bytes 9 and 13), not the data set's "
         "20240401 to 20250331"},
        {"another period end", [](auto& b) { Put32(b, save::kPeriodEnd, 20250330); }, &general,
         false, "holds the period 20240401 to 20250330"},
        {"no interim closing", [](auto& b) { b[save::kInterim] = 1; }, &general, false,
         "holds the interim flag 1 (byte 39), not the data set's interim_closing 1 + 1"},
        {"saved under simplified taxation", [](auto& b) { b[save::kTaxationKind] = 2; }, &general,
         false, "holds the taxation kind 2 (byte 3), not the 1 of the data set's taxation_type 2"},
        {"simplified both", [](auto& b) { b[save::kTaxationKind] = 2; }, &simplified, true, ""},
        {"another deduction method", [](auto& b) { b[save::kDeduction] = 2; }, &general, false,
         "holds the deduction method 2 (byte 4), not the data set's deduction_method 0 + 1"},
    };
    const StDATAINFO data = Selected();
    for (const auto& c : cases) {
        // Each case starts from a record that fits the data set. The interim byte is
        // interim_closing 1 + 1 = 2 and the deduction byte is deduction_method 0 + 1 = 1. The
        // case's change then breaks exactly one field.
        std::vector<BYTE> bytes(kSaveTaxInfoSize, 0);
        Put32(bytes, save::kPeriodStart, 20240401);
        Put32(bytes, save::kPeriodEnd, 20250331);
        bytes[save::kInterim] = 2;
        bytes[save::kTaxationKind] = 1;
        bytes[save::kDeduction] = 1;
        c.change(bytes);
        // Fits and Misfit are checked on the same bytes. A fit must give an empty reason, and a
        // misfit must name the row's data_no followed by the case's text.
        EXPECT_EQ(SavedReturn(bytes).Fits(data, *c.settings), c.fits) << c.what;
        const std::string why = SavedReturn(bytes).Misfit(data, *c.settings).why;
        if (c.fits) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(std::string("saved_tax_returns of the row data_no ") +
                               std::to_string(data.dataNo) + " " + c.why),
                      std::string::npos)
                << c.what << ": " << why;
        }
    }
    // Nothing saved fits nothing, even a data set without a period.
    EXPECT_FALSE(SavedReturn().Fits(StDATAINFO{}, general));
}

// Only a missing row answers without a fault. A record that is too long, or books held locked by
// another process, raise a Books fault with their own reason instead of reading as an empty
// return.
TEST_F(SavedReturnRead, OnlyNothingSavedIsAnEmptyReturn) {
    const StDATAINFO data = Selected();
    EXPECT_EQ(FaultOf(data), "");
    EXPECT_EQ(ClControlZVA51::LoadTaxSaveInfo(data).periodStart, 0);

    // One byte over kSaveTaxInfoSize counts as damage. A shorter record, as in the first test, is
    // instead read with zeros beyond its end.
    Save(std::vector<BYTE>(kSaveTaxInfoSize + 1, 0));
    EXPECT_EQ(FaultOf(data), "the saved return is damaged");

    Save(std::vector<BYTE>(kSaveTaxInfoSize, 0));
    // The holder keeps the books locked until it goes out of scope at the end of the test, which
    // covers the read below.
    BooksLockedElsewhere holder(m_dir / "books.db");
    ASSERT_TRUE(holder.Locked()) << "the second process could not lock the books";
    EXPECT_EQ(FaultOf(data), "the saved return cannot be read");
}

}  // namespace
}  // namespace consumption_tax
