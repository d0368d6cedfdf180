/*
 * Writes the system, basic and data blocks of an XML exchange through frame::ClXMLWriter, using
 * amounts held in ClControlZVA51: rate records in m_rates, business-type records in m_types,
 * refund rows in m_hojin and m_kojin, and the saved buffer m_saved. Each writer returns 1 on
 * success and 0 at the first failed tag or element, so the callers chain them with early returns.
 * OutputDataBySum opens DATA and writes the rate sections, then the corporate refund block, then
 * the individual one, and only then closes DATA. Amounts go through RoundTaxAmount, and YenText
 * writes a zero amount as an empty element.
 */
#include <cstring>
#include <string>

#include "consumption_tax/ControlZVA51.h"
#include "consumption_tax/DataElements.h"
#include "consumption_tax/TaxAmounts.h"
#include "frame/Amounts.h"
#include "frame/ExchangeBlocks.h"

namespace consumption_tax {

namespace {

constexpr const char* kGyoumuPrefix = "QA51";

// Adds through frame::AddAmount and throws int -1 when it reports failure. Sum is called only
// inside the try block of OutputDataBySum, so an out-of-range total ends that block with 0 instead
// of returning a value.
std::int64_t Sum(std::int64_t a, std::int64_t b) {
    long long sum = a;
    if (!frame::AddAmount(sum, b)) throw -1;
    return sum;
}

// Zero becomes the empty string, so a zero amount is written as an empty element; for example 1200
// gives "1200", -5 gives "-5" and 0 gives "".
std::string YenText(std::int64_t yen) {
    return yen != 0 ? std::to_string(yen) : std::string();
}

// The purchase choice: it follows the sales-tax method under simplified taxation and with the
// 2割特例.
int PurchaseChoice(BYTE taxationType, BYTE niwari, BYTE sales, BYTE purchase) {
    // Example: taxationType 2, niwari 0, sales 1 and purchase 2 give 2; the same call with niwari
    // 1 gives 1.
    return taxationType == 1 || niwari != 0 ? sales : purchase;
}

// A Tsumiage rule holds only when its choice is exactly 1, and a Warimodoshi rule holds for any
// other value. With s = 1 and p = 2, SalesTsumiage and PurchaseWarimodoshi are filled and the
// other two are not. An unlisted rule value falls through to false.
bool Filled(FillRule rule, int s, int p) {
    switch (rule) {
        case FillRule::Always:
            return true;
        case FillRule::Never:
            return false;
        case FillRule::SalesTsumiage:
            return s == 1;
        case FillRule::SalesWarimodoshi:
            return s != 1;
        case FillRule::PurchaseTsumiage:
            return p == 1;
        case FillRule::PurchaseWarimodoshi:
            return p != 1;
    }
    return false;
}

}  // namespace

// Every amount written in these blocks is rounded here by the kind held in m_roundingKind.
std::int64_t ClControlZVA51::RoundTaxAmount(std::int64_t amount) const {
    return consumption_tax::RoundTaxAmount(amount, m_roundingKind);
}

// Answers 0 without calling through when either table is empty, so the callee is never handed an
// empty table.
int ClControlZVA51::HasTransitionalRateAmounts() const {
    if (m_rates.empty() || m_types.empty()) return 0;
    return consumption_tax::HasTransitionalRateAmounts(m_rates.data(), m_types.data(), kRateCount);
}

// A nonzero suppress writes the element empty whatever the amount; otherwise the rounded amount is
// written, also empty when it rounds to zero.
int ClControlZVA51::WriteAmountElement(frame::ClXMLWriter* writer, const char* name,
                                       std::int64_t amount, int suppress) {
    const std::string value = suppress ? std::string() : YenText(RoundTaxAmount(amount));
    return writer->WriteElement(name, value.c_str(), 3) ? 1 : 0;
}

int ClControlZVA51::OutputSystem(frame::ClXMLWriter* writer) {
    return frame::OutputSystemBlock(writer, kGyoumuPrefix, m_run.caller.functionId, {}) ? 1 : 0;
}

int ClControlZVA51::OutputBasic(frame::ClXMLWriter* writer, const StDATAINFO* data, int source,
                                BYTE niwari) {
    // With source 1 the values come from the saved buffer. A buffer shorter than kSaveTaxInfoSize
    // writes no block, which keeps saved32 and the byte reads below inside the buffer.
    if (source == 1 && m_saved.size() < kSaveTaxInfoSize) return 0;
    // memcpy reads the 32-bit value at any byte offset, so the offset needs no alignment.
    auto saved32 = [this](int offset) {
        std::int32_t value = 0;
        std::memcpy(&value, m_saved.data() + offset, sizeof value);
        return static_cast<long>(value);
    };
    const std::string name = frame::FullWidthCompanyName(*data, 32);
    const long from = source == 1 ? saved32(save::kYearFirst) : data->periodStart;
    const long to = source == 1 ? saved32(save::kYearLast) : data->periodEnd;
    // Forms 0 and 1 give "1", forms 3 and 4 give "2", and any other form gives an empty element.
    const char* personKind = data->form <= 1 ? "1" : data->form == 3 || data->form == 4 ? "2" : "";
    const bool transitional =
        source == 1 ? m_saved[save::kTransitional] != 0 : HasTransitionalRateAmounts() == 1;
    const bool niwariOn = source == 1 ? m_saved[save::kNiwari] != 0 : niwari == 1;
    // Written in this order at depth 2 inside BASIC; the first failed element returns 0.
    const std::pair<const char*, std::string> elements[] = {
        {"KOMONSAKINAME", name},
        {"JIGYOUNENDOFROM", std::to_string(from)},
        {"JIGYOUNENDOTO", std::to_string(to)},
        {"HOUJINKOJINKUBUN", personKind},
        {"KAZEIKUBUN", m_taxationType == 2 ? "1" : "2"},
        {"KEIKASHOCHIKAZEISHISAN", transitional ? "1" : "2"},
        {"NIWARITOKUREI", niwariOn ? "1" : "2"},
    };
    if (!writer->OpenTag("BASIC", 1)) return 0;
    for (const auto& [element, value] : elements) {
        if (!writer->WriteElement(element, value.c_str(), 2)) return 0;
    }
    return writer->CloseTag("BASIC", 1) ? 1 : 0;
}

int ClControlZVA51::OutputDataBySum(frame::ClXMLWriter* writer, const StDATAINFO* data,
                                    const StSHOHIZEIINFO* settings, BYTE niwari, BYTE sales,
                                    BYTE purchase) {
    if (!writer->OpenTag("DATA", 1)) return 0;
    // The index arithmetic below does not check bounds, so this check requires every group and
    // business type to be present for each rate.
    if (m_rates.size() < static_cast<std::size_t>(kRateGroups * kRateCount) ||
        m_types.size() < static_cast<std::size_t>(kBusinessTypes * kRateCount)) {
        return 0;
    }
    const int s = sales;
    // Under taxation type 1, or with niwari set, purchase leaves follow the sales choice.
    const int p = PurchaseChoice(m_taxationType, niwari, sales, purchase);
    try {
        for (const DataSection& section : DataSections()) {
            if (!writer->OpenTag(section.code.c_str(), 2)) return 0;
            // A section with a negative rate index writes every leaf empty.
            const int r = section.rateIndex;
            for (const DataLeaf& leaf : section.leaves) {
                const AmountSource& src = leaf.source;
                std::string value;
                if (Filled(leaf.rule, s, p) && r >= 0) {
                    // m_rates is group-major: group g at rate r is record g * kRateCount + r.
                    const auto rate = [&](int group, int offset) {
                        return AmountAt(&m_rates[group * kRateCount + r], offset);
                    };
                    std::int64_t yen = 0;
                    switch (src.kind) {
                        case SourceKind::None:
                            break;
                        case SourceKind::Rate:
                            yen = RoundTaxAmount(rate(src.group, src.offset));
                            break;
                        case SourceKind::KanbenTax:
                            // Groups 2 and 1 are rounded separately and then added, so the result
                            // can differ from rounding their total; group 0 is not read.
                            yen = Sum(RoundTaxAmount(rate(2, src.offset)),
                                      RoundTaxAmount(rate(1, src.offset)));
                            break;
                        case SourceKind::KanbenIncl:
                            // Four amounts are read: groups 2 and 1, each at offset and offset +
                            // 8. Each is rounded alone and the four are then added.
                            yen = Sum(Sum(RoundTaxAmount(rate(2, src.offset)),
                                          RoundTaxAmount(rate(2, src.offset + 8))),
                                      Sum(RoundTaxAmount(rate(1, src.offset)),
                                          RoundTaxAmount(rate(1, src.offset + 8))));
                            break;
                        case SourceKind::BusinessType:
                            // m_types is rate-major, with a 1-based business type in src.group:
                            // rate 1, type 3 is record kBusinessTypes + 2.
                            yen = RoundTaxAmount(
                                AmountAt(&m_types[r * kBusinessTypes + src.group - 1], src.offset));
                            break;
                        case SourceKind::Remainder: {
                            // Exact difference of the rate total and all six types, rounded once.
                            std::int64_t rest = rate(0, src.offset);
                            for (int t = 0; t < kBusinessTypes; ++t) {
                                // Any step that leaves the range throws from Sum, and the whole
                                // DATA block then fails.
                                rest = Sum(rest, -AmountAt(&m_types[r * kBusinessTypes + t],
                                                           src.typeOffset));
                            }
                            yen = RoundTaxAmount(rest);
                            break;
                        }
                    }
                    value = YenText(yen);
                }
                // A leaf whose rule leaves it out is still written, empty, so each section keeps
                // its full set of elements.
                if (!writer->WriteElement(leaf.name.c_str(), value.c_str(), 3)) return 0;
            }
            if (!writer->CloseTag(section.code.c_str(), 2)) return 0;
        }
    } catch (int) {
        // An amount outside the fixed-point range fails the block.
        return 0;
    }
    // Both refund blocks sit inside DATA after the sections; either one failing returns 0.
    if (!OutputKanpuHojinBySum(writer, data, settings)) return 0;
    if (!OutputKanpuKojinBySum(writer, data, settings)) return 0;
    return writer->CloseTag("DATA", 1) ? 1 : 0;
}

int ClControlZVA51::OutputKanpuHojinBySum(frame::ClXMLWriter* writer, const StDATAINFO* data,
                                          const StSHOHIZEIINFO* settings) {
    constexpr const char* kLeaves[] = {
        "KESSANZEIKUBUN",  "SHOHINSHIIRE1",   "SHOHINSHIIRE2",  "HANBAIIPPAN1",
        "HANBAIIPPAN2",    "EIGYOGAIHIYOU1",  "EIGYOGAIHIYOU2", "SONOTASONEKI1",
        "SONOTASONEKI2",   "SHISANZEIKUBUN",  "KOTEISHISAN1",   "KOTEISHISAN2",
        "KURINOBESHISAN1", "KURINOBESHISAN2", "SONOTASISAN1",   "SONOTASISAN2"};
    if (!writer->OpenTag("KANPUH", 2)) return 0;
    // Values default to empty, so forms 3 and 4 write all sixteen elements empty.
    std::string values[16];
    if (data->form != 3 && data->form != 4) {
        const char* code = settings->taxInclusive != 0 ? "1" : "2";
        bool rowsHeld = false;
        // Row i fills index 1 + 2i with its book amount and 2 + 2i with its non-purchase amount:
        // row 0 fills SHOHINSHIIRE1 and 2, row 1 fills HANBAIIPPAN1 and 2.
        for (int row = 0; row < kHojinRows; ++row) {
            values[1 + 2 * row] = YenText(RoundTaxAmount(m_hojin[row].book));
            values[2 + 2 * row] = YenText(RoundTaxAmount(m_hojin[row].nonPurchase));
            rowsHeld = rowsHeld || m_hojin[row].book != 0 || m_hojin[row].nonPurchase != 0;
        }
        // The test uses raw amounts, before rounding, so a row that rounds to zero still sets the
        // tax-inclusion code.
        if (rowsHeld) values[0] = code;
        // Only the first column of each asset kind is filled; indexes 11 and 13 to 15 stay empty.
        // SHISANZEIKUBUN at index 9 takes the code when either raw amount is nonzero.
        values[10] = YenText(RoundTaxAmount(m_koteiShisan));
        values[12] = YenText(RoundTaxAmount(m_kurinobeShisan));
        if (m_koteiShisan != 0 || m_kurinobeShisan != 0) values[9] = code;
    }
    for (int i = 0; i < 16; ++i) {
        if (!writer->WriteElement(kLeaves[i], values[i].c_str(), 3)) return 0;
    }
    return writer->CloseTag("KANPUH", 2) ? 1 : 0;
}

int ClControlZVA51::OutputKanpuKojinBySum(frame::ClXMLWriter* writer, const StDATAINFO* data,
                                          const StSHOHIZEIINFO* settings) {
    // A leaf is always written empty unless it is active and its category shares no bit with the
    // business-kind mask.
    struct Leaf {
        const char* name;
        int row;
        int column;  // 0 book, 1 non-purchase
        int category;
        bool active;
    };
    constexpr Leaf kLeaves[] = {
        {"JIGYOSHIIRE1", kJigyoShiire, 0, 2, true},
        {"JIGYOSHIIRE2", kJigyoShiire, 1, 2, true},
        {"JIGYOHITSUYOU1", kJigyoHitsuyou, 0, 2, true},
        {"JIGYOHITSUYOU2", kJigyoHitsuyou, 1, 2, true},
        {"JIGYOKOTEISHISAN1", kJigyoKoteiShisan, 0, 2, true},
        {"JIGYOKOTEISHISAN2", kJigyoKoteiShisan, 1, 2, false},
        {"FUDOUSANHITSUYOU1", kFudousanHitsuyou, 0, 1, true},
        {"FUDOUSANHITSUYOU2", kFudousanHitsuyou, 1, 1, true},
        {"FUDOUSANKOTEISHISAN1", kFudousanKoteiShisan, 0, 1, true},
        {"FUDOUSANKOTEISHISAN2", kFudousanKoteiShisan, 1, 1, false},
        {"SONOTASHIIRE1", kSonotaShiire, 0, 3, true},
        {"SONOTASHIIRE2", kSonotaShiire, 1, 3, true},
        {"SONOTAHITSUYOU1", kSonotaHitsuyou, 0, 3, true},
        {"SONOTAHITSUYOU2", kSonotaHitsuyou, 1, 3, true},
        {"SONOTAKOTEISHISAN1", kSonotaKoteiShisan, 0, 3, false},
        {"SONOTAKOTEISHISAN2", kSonotaKoteiShisan, 1, 3, false},
    };
    if (!writer->OpenTag("KANPUK", 2)) return 0;
    // Applies only to forms other than 0 and 1 under taxation type 2; otherwise the code and all
    // leaves stay empty.
    const bool applies = data->form != 0 && data->form != 1 && m_taxationType == 2;
    std::string code;
    std::string values[16];
    if (applies) {
        const int kind = data->businessKind;
        // Kind 1 (mask 1) fills only category 2 leaves, and kind 2 (mask 2) fills only category 1
        // leaves. Kinds 3 to 6 (mask 4) and any other kind (mask 0) fill every active leaf.
        const int mask = kind == 1 ? 1 : kind == 2 ? 2 : kind >= 3 && kind <= 6 ? 4 : 0;
        bool held = false;
        for (int i = 0; i < 16; ++i) {
            const Leaf& leaf = kLeaves[i];
            const KanpuRow& row = m_kojin[leaf.row];
            const std::int64_t amount = leaf.column == 0 ? row.book : row.nonPurchase;
            // held looks at every leaf's raw amount, including inactive and masked ones.
            held = held || amount != 0;
            // Leaves of the income kinds the business kind holds carry their amount, zero too.
            if (leaf.active && (leaf.category & mask) == 0) {
                // Uses to_string rather than YenText, so a zero amount is written as "0".
                values[i] = std::to_string(RoundTaxAmount(amount));
            }
        }
        if (held) code = settings->taxInclusive != 0 ? "1" : "2";
    }
    // KESSANZEIKUBUN is written before the sixteen leaves and is not part of kLeaves.
    if (!writer->WriteElement("KESSANZEIKUBUN", code.c_str(), 3)) return 0;
    for (int i = 0; i < 16; ++i) {
        if (!writer->WriteElement(kLeaves[i].name, values[i].c_str(), 3)) return 0;
    }
    return writer->CloseTag("KANPUK", 2) ? 1 : 0;
}

}  // namespace consumption_tax
