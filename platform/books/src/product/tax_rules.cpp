// The product's consumption-tax return (ClRuleShohizeiShinkoku: totals per rate and business
// type from the journal digest), the saved return, and the table of tax classes the rules read.
#include <cstring>
#include <optional>
#include <string>

#include "books/BkrTax.h"
#include "journal_digest.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace books {

namespace {

// Sales stand on the credit side, purchases on the debit side; their returns on the other one.
constexpr TaxClassRule kTaxClasses[] = {
    {10, 2, 13, 21, 29, 1},     // taxable sales
    {11, 2, 45, -1, -1, 0},     // tax-exempt sales (exports)
    {12, 2, 37, -1, -1, 0},     // non-taxable sales of securities
    {13, 2, 53, -1, -1, 0},     // non-taxable sales abroad
    {14, 2, 61, -1, -1, 0},     // exports of non-taxable assets
    {16, 1, 69, 77, 85, 2},     // returns on taxable sales
    {17, 1, 93, -1, -1, 0},     // returns on non-taxable sales
    {18, 1, 101, -1, -1, 0},    // returns on tax-exempt sales
    {19, 1, 405, 413, 421, 0},  // bad debts
    {20, 2, 429, 437, 445, 0},  // bad debts collected again
    {21, 1, 109, 117, 125, 0},  // taxable purchases for taxable sales
    {22, 1, 133, 141, 149, 0},  // taxable purchases for non-taxable sales
    {23, 1, 157, 165, 173, 0},  // taxable purchases common to both
    {25, 2, 261, 269, 277, 0},  // returns of purchases for taxable sales
    {26, 2, 285, 293, 301, 0},  // returns of purchases for non-taxable sales
    {27, 2, 309, 317, 325, 0},  // returns of common purchases
    {41, 1, 181, 189, 197, 0},  // imports for taxable sales
    {42, 1, 205, 213, 221, 0},  // imports for non-taxable sales
    {43, 1, 229, 237, 245, 0},  // imports common to both
    {44, 1, -1, -1, 481, 0},    // local consumption tax on imports
    {45, 2, 333, 341, 349, 0},  // returns of imports for taxable sales
    {46, 2, 357, 365, 373, 0},  // returns of imports for non-taxable sales
    {47, 2, 381, 389, 397, 0},  // returns of common imports
    {48, 2, -1, -1, 489, 0},    // returns of local consumption tax on imports
};

bool AddAt(void* record, int offset, std::int64_t value) {
    if (offset < 0) return true;
    auto* bytes = static_cast<BYTE*>(record);
    std::int64_t now = 0;
    std::memcpy(&now, bytes + offset, sizeof now);
    if (__builtin_add_overflow(now, value, &now)) return false;
    std::memcpy(bytes + offset, &now, sizeof now);
    return true;
}

}  // namespace

const TaxClassRule* FindTaxClass(int taxClass) {
    for (const TaxClassRule& rule : kTaxClasses) {
        if (rule.taxClass == taxClass) return &rule;
    }
    return nullptr;
}

int TaxRateIndex(int ratePercent, bool reduced) {
    switch (ratePercent) {
        case 10:
            return 0;
        case 8:
            return reduced ? 1 : 2;
        case 5:
            return 3;
        case 3:
            return 4;
        default:
            return -1;
    }
}

}  // namespace books

long ClRuleShohizeiShinkoku::SumTax(BYTE, const StFINDINFO* window, StTAXREPORTRATEINFO* rates,
                                    StTAXREPORTBUSINESSTYPEINFO* types, int, int, long) {
    if (rates == nullptr || types == nullptr) return BKR_ERR_ARGUMENT;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const books::JournalDigest* journal = session.Journal(m_dataNo);
    if (journal == nullptr) return BKR_ERR_IO;
    constexpr std::uint32_t kReads =
        books::kColMonth |
        books::BothSides(books::kColCode | books::kColAmount | books::kColTax | books::kColClass |
                         books::kColRate | books::kColType | books::kColMarks);
    if (!books::ReadsFit(*journal, kReads)) return BKR_ERR_IO;
    // The sums per side, month position, class, rate, marks and business type: few whatever
    // the size of the books.
    for (const books::JournalSideGroup& g : journal->sides) {
        if (!g.coded || g.taxClass < 10 || g.taxClass > 48) continue;
        if (g.overflow) return BKR_ERR_IO;
        if (window != nullptr) {
            std::optional<bool> in = books::EvalJournalFind(
                window, g.month,
                [](int, int) -> std::optional<std::int64_t> { return std::nullopt; });
            if (!in) return BKR_ERR_ARGUMENT;
            if (!*in) continue;
        }
        const books::TaxClassRule* rule = books::FindTaxClass(static_cast<int>(g.taxClass));
        if (rule == nullptr) continue;
        const int rateIndex = books::TaxRateIndex(static_cast<int>(g.rate), g.reduced != 0);
        if (rateIndex < 0) continue;
        const std::int64_t group = g.noInvoice;
        if (group < 0 || group > 2) return BKR_ERR_IO;
        std::int64_t incl = g.amount;
        std::int64_t tax = g.tax;
        std::int64_t excl = 0;
        if (!books::LessTax(incl, tax, &excl)) return BKR_ERR_IO;
        if (g.side != rule->normalSide) {
            if (incl == INT64_MIN || tax == INT64_MIN || excl == INT64_MIN) return BKR_ERR_IO;
            incl = -incl;
            tax = -tax;
            excl = -excl;
        }
        StTAXREPORTRATEINFO& record = rates[group * 5 + rateIndex];
        // The local import tax is the whole amount of its line.
        if (!books::AddAt(&record, rule->offsetExcl, excl) ||
            !books::AddAt(&record, rule->offsetTax, tax) ||
            !books::AddAt(&record, rule->offsetIncl, incl)) {
            return BKR_ERR_IO;
        }
        if (rule->businessTypes != 0 && group == 0 && g.businessType >= 1 && g.businessType <= 6) {
            StTAXREPORTBUSINESSTYPEINFO& type = types[rateIndex * 6 + (g.businessType - 1)];
            const int base = rule->businessTypes == 1 ? 8 : 32;
            if (!books::AddAt(&type, base, incl) || !books::AddAt(&type, base + 8, tax) ||
                !books::AddAt(&type, base + 16, excl)) {
                return BKR_ERR_IO;
            }
        }
    }
    return BKR_OK;
}

long ClSaveTaxShiryo::RefreshCache() {
    m_saved.clear();
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_state = m_unbound;
    const std::optional<bool> table = books::HasTable(session.Db(), "saved_tax_returns");
    if (!table) return m_state = BKR_ERR_IO;
    if (!*table) return m_state = BKR_NO_RECORD;
    Stmt q(session.Db(), "SELECT content FROM saved_tax_returns WHERE data_no = ?1");
    q.Bind(1, m_dataNo);
    const int rc = q.Step();
    if (rc == SQLITE_DONE) return m_state = BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return m_state = BKR_ERR_IO;
    int size = 0;
    const void* data = q.Blob(0, &size);
    if (size > 0 && data != nullptr) m_saved.assign(static_cast<const char*>(data), size);
    return m_state = BKR_OK;
}

long ClSaveTaxShiryo::GetTaxSaveInfo(void* buffer) {
    if (buffer == nullptr) return BKR_ERR_ARGUMENT;
    std::memset(buffer, 0, kSaveTaxInfoSize);
    if (m_state == BKR_ERR_NO_OBJECT) RefreshCache();
    if (m_state != BKR_OK) return m_state;
    if (m_saved.size() > kSaveTaxInfoSize) return BKR_ERR_FAILED;
    std::memcpy(buffer, m_saved.data(), m_saved.size());
    return BKR_OK;
}
