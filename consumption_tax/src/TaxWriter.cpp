/*
 * Writes a consumption-tax exchange file made of a basic block and a DATA block, built either from
 * the aggregated report amounts (the BySum path) or from the bytes of a saved return (the BySave
 * path). OutputXmlBySum and OutputXmlBySave build the basic block with OutputBasic and give
 * WriteReport a callback for the DATA block. That callback walks DataSections, fills or blanks
 * each leaf by its rules, then appends the corporate and individual refund statements before
 * closing DATA. Every writer returns 1 or 0 and stops at the first failed write.
 */
#include "consumption_tax/TaxWriter.h"

#include <string>

#include "books/Vocabulary.h"
#include "consumption_tax/ConditionEntry.h"
#include "consumption_tax/DataElements.h"
#include "consumption_tax/TaxAmounts.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/document/ExchangeDocument.h"
#include "frame/figures/Amounts.h"
#include "frame/run/Fault.h"

namespace consumption_tax {

// These are the questions put to the user when the system, basic or data block fails; WriteReport
// picks one by block.
const char* const kSystemBlockQuestion = "システム情報の出力に失敗しました。\n\n出力を続けますか？";
const char* const kBasicBlockQuestion = "基本情報の出力に失敗しました。\n\n出力を続けますか？";
const char* const kDataBlockQuestion = "連動情報の出力に失敗しました。\n\n出力を続けますか？";

namespace {

constexpr const char* kGyoumuPrefix = "QA51";

// Adds through frame::AddAmount and raises instead of wrapping when the sum overflows.
std::int64_t Sum(std::int64_t a, std::int64_t b) {
    long long sum = a;
    if (!frame::AddAmount(sum, b)) frame::RaiseOverflow();
    return sum;
}

// A zero amount writes an empty element, not 0.
std::string YenOrEmpty(std::int64_t yen) {
    return yen != 0 ? std::to_string(yen) : std::string();
}

// The purchase choice: it follows the sales-tax method under simplified taxation and with the
// 2割特例.
int PurchaseChoice(BYTE taxationType, BYTE niwari, BYTE sales, BYTE purchase) {
    return taxationType == books::taxation::kSimplified || niwari != 0 ? sales : purchase;
}

// Only a method code of 1 matches the Tsumiage rules; every other code, 0 included, matches the
// Warimodoshi ones. Rule values outside the switch fall through to false.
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

// The saved-return method's purchase choice: it follows the sales method only with the 2割特例
// on a saved return of general taxation.
int SavedPurchaseChoice(BYTE niwari, BYTE savedKind, BYTE sales, BYTE purchase) {
    return niwari != 0 && savedKind == 1 ? sales : purchase;
}

// general reflects the current settings while savedKind is the saved return's own taxation kind,
// so the two can disagree and the rules test them separately.
bool SavedFilled(SaveRule rule, bool general, int s, int p, BYTE savedKind) {
    switch (rule) {
        case SaveRule::Never:
            return false;
        case SaveRule::General:
            return general;
        case SaveRule::NotGeneral:
            return !general;
        case SaveRule::GeneralSales1:
            return general && s == 1;
        case SaveRule::GeneralSalesNot1:
            return general && s != 1;
        case SaveRule::GeneralPurchase1:
            return general && p == 1;
        case SaveRule::GeneralPurchaseNot1:
            return general && p != 1;
        case SaveRule::NotGeneralSales1:
            return !general && s == 1;
        case SaveRule::NotGeneralSalesNot1:
            return !general && s != 1;
        case SaveRule::GeneralByte3Is1:
            return general && savedKind == 1;
        case SaveRule::NotGeneralByte3Not1:
            return !general && savedKind != 1;
    }
    return false;
}

// Index 0 and index 9 are code leaves, and the other leaves hold amounts.
constexpr const char* kHojinLeaves[] = {
    "KESSANZEIKUBUN",  "SHOHINSHIIRE1",   "SHOHINSHIIRE2",  "HANBAIIPPAN1",
    "HANBAIIPPAN2",    "EIGYOGAIHIYOU1",  "EIGYOGAIHIYOU2", "SONOTASONEKI1",
    "SONOTASONEKI2",   "SHISANZEIKUBUN",  "KOTEISHISAN1",   "KOTEISHISAN2",
    "KURINOBESHISAN1", "KURINOBESHISAN2", "SONOTASISAN1",   "SONOTASISAN2"};
constexpr int kHojinLeafCount = 16;

constexpr const char* kKojinLeaves[] = {
    "KESSANZEIKUBUN",    "JIGYOSHIIRE1",         "JIGYOSHIIRE2",         "JIGYOHITSUYOU1",
    "JIGYOHITSUYOU2",    "JIGYOKOTEISHISAN1",    "JIGYOKOTEISHISAN2",    "FUDOUSANHITSUYOU1",
    "FUDOUSANHITSUYOU2", "FUDOUSANKOTEISHISAN1", "FUDOUSANKOTEISHISAN2", "SONOTASHIIRE1",
    "SONOTASHIIRE2",     "SONOTAHITSUYOU1",      "SONOTAHITSUYOU2",      "SONOTAKOTEISHISAN1",
    "SONOTAKOTEISHISAN2"};
constexpr int kKojinLeafCount = 17;

// A refund statement: its leaves in order with the given texts, then its closing tag.
int WriteStatement(frame::ClXMLWriter* writer, const char* tag, const char* const* names,
                   const std::string* values, int count) {
    // count must not exceed the length of names or values; every leaf is written, empty texts
    // included, at depth 3 inside the tag at depth 2.
    if (!writer->OpenTag(tag, 2)) return 0;
    for (int i = 0; i < count; ++i) {
        if (!writer->WriteElement(names[i], values[i].c_str(), 3)) return 0;
    }
    return writer->CloseTag(tag, 2) ? 1 : 0;
}

// An offset past the saved buffer makes Amount throw std::out_of_range, which propagates to the
// caller.
std::string SavedYenText(const TaxReport& report, int offset) {
    return YenOrEmpty(RoundTaxAmount(report.saved.Amount(offset), report.settings.roundingKind));
}

// Code rule of the saved return: "2" when the code byte is 2, "1" otherwise, empty when every
// amount it stands for is zero.
std::string SavedCode(const SavedReturn& saved, BYTE code, int first, int count) {
    // For example, with code byte 2 and one non-zero amount the result is "2", and with code byte
    // 0 and the same amounts it is "1".
    for (int i = 0; i < count; ++i) {
        if (saved.Amount(first + 8 * i) != 0) return code == 2 ? "2" : "1";
    }
    return {};
}

}  // namespace

// Checks the vector sizes first because the free function reads kRateGroups * kRateCount rate
// records and kBusinessTypes * kRateCount type records through raw pointers; too few records count
// as no transitional amounts.
int ClTaxWriter::HasTransitionalRateAmounts(const TaxReport& report) {
    if (report.rates.size() < static_cast<std::size_t>(kRateGroups * kRateCount) ||
        report.types.size() < static_cast<std::size_t>(kBusinessTypes * kRateCount)) {
        return 0;
    }
    return consumption_tax::HasTransitionalRateAmounts(report.rates.data(), report.types.data(),
                                                       kRateCount);
}

// With suppress set the element is written empty and amount is ignored; otherwise the amount is
// rounded by the report's rounding kind and a zero becomes empty.
int ClTaxWriter::WriteAmountElement(frame::ClXMLWriter* writer, const TaxReport& report,
                                    const char* name, std::int64_t amount, int suppress) {
    const std::string value =
        suppress ? std::string() : YenOrEmpty(RoundTaxAmount(amount, report.settings.roundingKind));
    return writer->WriteElement(name, value.c_str(), 3) ? 1 : 0;
}

ClTaxWriter::ClTaxWriter(const TaxReport& report, const StDATAINFO& data, short functionId,
                         frame::ProgressRange progress)
    : m_report(report), m_data(data), m_functionId(functionId), m_progress(progress) {}

// The saved-return path takes the transitional and 2割特例 flags and the fiscal year from the saved
// bytes. The aggregation path scans the report amounts and turns niwari on only when it equals 1.
// KAZEIKUBUN follows the current settings on both paths.
frame::BasicBlock ClTaxWriter::OutputBasic(BasicSource source, BYTE niwari) const {
    const TaxReport& report = m_report;
    const SavedReturn& saved = report.saved;
    const bool bySave = source == BasicSource::SavedReturn;
    // Forms that are neither corporate nor individual get an empty HOUJINKOJINKUBUN.
    const char* personKind = books::form::IsCorporation(m_data.form)  ? "1"
                             : books::form::IsIndividual(m_data.form) ? "2"
                                                                      : "";
    const bool transitional =
        bySave ? saved.transitional != 0 : HasTransitionalRateAmounts(report) == 1;
    const bool niwariOn = bySave ? saved.niwari != 0 : niwari == 1;
    frame::BasicBlock basic;
    basic.data = &m_data;
    basic.nameBytes = frame::kShortNameBytes;
    if (bySave) basic.year = frame::FiscalYear{saved.yearFirst, saved.yearLast};
    basic.extras = {
        {"HOUJINKOJINKUBUN", personKind},
        {"KAZEIKUBUN", report.settings.taxationType == books::taxation::kGeneral ? "1" : "2"},
        {"KEIKASHOCHIKAZEISHISAN", transitional ? "1" : "2"},
        {"NIWARITOKUREI", niwariOn ? "1" : "2"},
    };
    return basic;
}

int ClTaxWriter::OutputDataBySum(frame::ClXMLWriter* writer, BYTE niwari, BYTE sales,
                                 BYTE purchase) {
    const TaxReport& report = m_report;
    if (!writer->OpenTag("DATA", 1)) return 0;
    if (report.rates.size() < static_cast<std::size_t>(kRateGroups * kRateCount) ||
        report.types.size() < static_cast<std::size_t>(kBusinessTypes * kRateCount)) {
        return 0;
    }
    const BYTE rounding = report.settings.roundingKind;
    const auto round = [rounding](std::int64_t amount) { return RoundTaxAmount(amount, rounding); };
    const int s = sales;
    // Under simplified taxation or a non-zero niwari, the purchase leaves follow the sales method.
    const int p = PurchaseChoice(report.settings.taxationType, niwari, sales, purchase);
    {
        for (const DataSection& section : DataSections()) {
            if (!writer->OpenTag(section.code.c_str(), 2)) return 0;
            // A negative rateIndex gives a section whose leaves are all written empty.
            const int r = section.rateIndex;
            for (const DataLeaf& leaf : section.leaves) {
                const AmountSource& src = leaf.source;
                std::string value;
                if (Filled(leaf.rule, s, p) && r >= 0) {
                    // Rate records sit in groups of kRateCount, so group 2 of rate index 1 is
                    // record 2 * kRateCount + 1.
                    const auto rate = [&](int group, int offset) {
                        return AmountAt(&report.rates[group * kRateCount + r], offset);
                    };
                    std::int64_t yen = 0;
                    switch (src.kind) {
                        case SourceKind::None:
                            break;
                        case SourceKind::Rate:
                            yen = round(rate(src.group, src.offset));
                            break;
                        case SourceKind::KanbenTax:
                            // Each group's amount is rounded before adding, so the total can
                            // differ from rounding the exact sum: with rounding kind 1, 6000 +
                            // 6000 gives 0 + 0 = 0, not 1.
                            yen = Sum(round(rate(2, src.offset)), round(rate(1, src.offset)));
                            break;
                        case SourceKind::KanbenIncl:
                            // Adds the amounts at offset and offset + 8 of groups 2 and 1,
                            // rounding each of the four separately.
                            yen = Sum(
                                Sum(round(rate(2, src.offset)), round(rate(2, src.offset + 8))),
                                Sum(round(rate(1, src.offset)), round(rate(1, src.offset + 8))));
                            break;
                        case SourceKind::BusinessType:
                            // src.group is 1-based here, so group 1 is the first of the
                            // kBusinessTypes records of rate index r.
                            yen = round(AmountAt(&report.types[r * kBusinessTypes + src.group - 1],
                                                 src.offset));
                            break;
                        case SourceKind::Remainder: {
                            // Exact difference of the rate total and all six types, rounded once.
                            std::int64_t rest = rate(0, src.offset);
                            for (int t = 0; t < kBusinessTypes; ++t) {
                                rest = Sum(rest, -AmountAt(&report.types[r * kBusinessTypes + t],
                                                           src.typeOffset));
                            }
                            yen = round(rest);
                            break;
                        }
                    }
                    value = YenOrEmpty(yen);
                }
                // Leaves whose rule fails still appear, with an empty text.
                if (!writer->WriteElement(leaf.name.c_str(), value.c_str(), 3)) return 0;
            }
            if (!writer->CloseTag(section.code.c_str(), 2)) return 0;
        }
    }
    // The refund statements follow the sections inside DATA, and each is written even when it
    // holds no amounts.
    if (!OutputKanpuHojinBySum(writer)) return 0;
    if (!OutputKanpuKojinBySum(writer)) return 0;
    return writer->CloseTag("DATA", 1) ? 1 : 0;
}

// Leaf pairs 1-2, 3-4 and so on take each row's book and non-purchase amounts, and leaves 10 and
// 12 take koteiShisan and kurinobeShisan. Leaves 11 and 13 to 15 stay empty, and individuals get
// the statement with every leaf empty.
int ClTaxWriter::OutputKanpuHojinBySum(frame::ClXMLWriter* writer) {
    const TaxReport& report = m_report;
    std::string values[kHojinLeafCount];
    if (!books::form::IsIndividual(m_data.form)) {
        const auto yen = [&report](std::int64_t amount) {
            return YenOrEmpty(RoundTaxAmount(amount, report.settings.roundingKind));
        };
        // A code leaf is set only when its amounts hold something: "1" when taxInclusive is
        // non-zero, "2" otherwise.
        const char* code = report.settings.taxInclusive != 0 ? "1" : "2";
        bool rowsHeld = false;
        for (int row = 0; row < kHojinRows; ++row) {
            const KanpuRow& r = report.hojin[row];
            values[1 + 2 * row] = yen(r.book);
            values[2 + 2 * row] = yen(r.nonPurchase);
            rowsHeld = rowsHeld || r.book != 0 || r.nonPurchase != 0;
        }
        if (rowsHeld) values[0] = code;
        values[10] = yen(report.koteiShisan);
        values[12] = yen(report.kurinobeShisan);
        if (report.koteiShisan != 0 || report.kurinobeShisan != 0) values[9] = code;
    }
    return WriteStatement(writer, "KANPUH", kHojinLeaves, values, kHojinLeafCount);
}

int ClTaxWriter::OutputKanpuKojinBySum(frame::ClXMLWriter* writer) {
    const TaxReport& report = m_report;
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
    // Only non-corporate forms under general taxation get amounts; otherwise every leaf, the code
    // included, is empty.
    const bool applies = !books::form::IsCorporation(m_data.form) &&
                         report.settings.taxationType == books::taxation::kGeneral;
    std::string code;
    std::string values[16];
    if (applies) {
        const int kind = m_data.businessKind;
        // mask selects categories to leave out. Business kind 1 gives mask 1, which passes only
        // category 2 (2 & 1 == 0) and drops categories 1 and 3. Kind 2 passes only category 1, and
        // kinds 3 to 6 or any other kind pass all three.
        const int mask = kind == 1 ? 1 : kind == 2 ? 2 : kind >= 3 && kind <= 6 ? 4 : 0;
        bool held = false;
        for (int i = 0; i < 16; ++i) {
            const Leaf& leaf = kLeaves[i];
            const KanpuRow& row = report.kojin[leaf.row];
            const std::int64_t amount = leaf.column == 0 ? row.book : row.nonPurchase;
            // held counts every amount, even those of inactive or left-out leaves, so the code
            // leaf can be set while every written leaf is zero or empty.
            held = held || amount != 0;
            // Leaves of the income kinds the business kind holds carry their amount, zero too.
            if (leaf.active && (leaf.category & mask) == 0) {
                values[i] = std::to_string(RoundTaxAmount(amount, report.settings.roundingKind));
            }
        }
        if (held) code = report.settings.taxInclusive != 0 ? "1" : "2";
    }
    // The code takes leaf 0, and the 16 values shift to leaves 1 to 16 of the 17 names.
    std::string texts[kKojinLeafCount] = {code};
    for (int i = 0; i < 16; ++i) texts[1 + i] = values[i];
    return WriteStatement(writer, "KANPUK", kKojinLeaves, texts, kKojinLeafCount);
}

// Only non-individual forms under general taxation read the saved return; the amounts are read in
// order from save::kRefundFirst, eight bytes apart.
int ClTaxWriter::OutputKanpuHojinBySave(frame::ClXMLWriter* writer) {
    const TaxReport& report = m_report;
    const SavedReturn& saved = report.saved;
    std::string values[kHojinLeafCount];
    if (!books::form::IsIndividual(m_data.form) &&
        report.settings.taxationType == books::taxation::kGeneral) {
        // Leaves 1 to 8 and 10 to 15 hold consecutive amounts from the first refund offset on.
        for (int i = 1; i < kHojinLeafCount; ++i) {
            if (i == 9) continue;
            // Leaf 9 is a code leaf, so the leaves after it sit one slot back: leaf 8 reads
            // kRefundFirst + 56, and leaf 10 reads kRefundFirst + 64.
            const int at = save::kRefundFirst + 8 * (i < 9 ? i - 1 : i - 2);
            values[i] = SavedYenText(report, at);
        }
        // The first code covers the first eight amounts, and the asset code covers the next six
        // from kRefundFirst + 64.
        values[0] = SavedCode(saved, saved.hojinCode, save::kRefundFirst, 8);
        values[9] = SavedCode(saved, saved.assetCode, save::kRefundFirst + 8 * 8, 6);
    }
    return WriteStatement(writer, "KANPUH", kHojinLeaves, values, kHojinLeafCount);
}

int ClTaxWriter::OutputKanpuKojinBySave(frame::ClXMLWriter* writer) {
    const TaxReport& report = m_report;
    std::string values[kKojinLeafCount];
    if (!books::form::IsCorporation(m_data.form) &&
        report.settings.taxationType == books::taxation::kGeneral) {
        // Leaves 1 to 16 read 16 consecutive amounts from save::kRefundFirst, the same area the
        // corporate statement reads.
        for (int i = 1; i < kKojinLeafCount; ++i) {
            values[i] = SavedYenText(report, save::kRefundFirst + 8 * (i - 1));
        }
        values[0] = SavedCode(report.saved, report.saved.kojinCode, save::kRefundFirst, 16);
    }
    return WriteStatement(writer, "KANPUK", kKojinLeaves, values, kKojinLeafCount);
}

// Leaves under SaveRule::Never are written empty without reading anything. Every other leaf reads
// its amount, which can throw or raise on a bad offset or an overflow, and is written empty when
// its rule does not hold.
int ClTaxWriter::OutputDataBySave(frame::ClXMLWriter* writer, BYTE niwari, BYTE sales,
                                  BYTE purchase) {
    const TaxReport& report = m_report;
    if (!writer->OpenTag("DATA", 1)) return 0;
    const BYTE savedKind = report.saved.taxationKind;
    const bool general = report.settings.taxationType == books::taxation::kGeneral;
    const auto SavedAmount = [&report](int offset) { return report.saved.Amount(offset); };
    const int s = sales;
    const int p = SavedPurchaseChoice(niwari, savedKind, sales, purchase);
    {
        for (const DataSection& section : DataSections()) {
            if (!writer->OpenTag(section.code.c_str(), 2)) return 0;
            for (const DataLeaf& leaf : section.leaves) {
                if (leaf.saveRule == SaveRule::Never) {
                    if (!writer->WriteElement(leaf.name.c_str(), "", 3)) return 0;
                    continue;
                }
                const bool filled = SavedFilled(leaf.saveRule, general, s, p, savedKind);
                // The source is formed whether or not the leaf is suppressed, so an amount out
                // of range fails the block either way.
                std::int64_t amount = 0;
                const SaveSource& src = leaf.saveSource;
                switch (src.kind) {
                    case SaveSourceKind::None:
                        break;
                    case SaveSourceKind::Offset:
                        amount = SavedAmount(src.offsets[0]);
                        break;
                    case SaveSourceKind::Times20:
                        amount = ScaleSecuritiesAmount(SavedAmount(src.offsets[0]));
                        break;
                    case SaveSourceKind::Sum:
                        // Offsets equal to 0 are skipped, so a zero slot adds nothing.
                        for (int offset : src.offsets) {
                            if (offset != 0) amount = Sum(amount, SavedAmount(offset));
                        }
                        break;
                }
                if (!WriteAmountElement(writer, report, leaf.name.c_str(), amount,
                                        filled ? 0 : 1)) {
                    return 0;
                }
            }
            if (!writer->CloseTag(section.code.c_str(), 2)) return 0;
        }
    }
    if (!OutputKanpuHojinBySave(writer)) return 0;
    if (!OutputKanpuKojinBySave(writer)) return 0;
    return writer->CloseTag("DATA", 1) ? 1 : 0;
}

void ClTaxWriter::OutputXmlBySum(CWnd* owner, const char* path, BYTE niwari, BYTE sales,
                                 BYTE purchase) {
    // The basic block is built before the file is written, from the current settings and the
    // niwari argument.
    WriteReport(
        owner, path, OutputBasic(BasicSource::Aggregation, niwari),
        [&](frame::ClXMLWriter& w) { return OutputDataBySum(&w, niwari, sales, purchase); });
}

void ClTaxWriter::OutputXmlBySave(CWnd* owner, const char* path) {
    const SavedReturn& saved = m_report.saved;
    // The basic block passes niwari 0, but OutputBasic reads saved.niwari on this path; the data
    // block takes niwari and both methods from the saved return.
    WriteReport(owner, path, OutputBasic(BasicSource::SavedReturn, 0), [&](frame::ClXMLWriter& w) {
        return OutputDataBySave(&w, saved.niwari, saved.salesMethod, saved.purchaseMethod);
    });
}

void ClTaxWriter::WriteReport(CWnd* owner, const char* path, frame::BasicBlock basic,
                              const std::function<int(frame::ClXMLWriter&)>& dataBlock) {
    // The data callback ignores the progress range and turns the 1 or 0 result into TRUE or FALSE.
    const frame::ExchangeFile file{
        .path = path,
        .gyoumuPrefix = kGyoumuPrefix,
        .functionId = m_functionId,
        .basic = std::move(basic),
        .data = [&](frame::ClXMLWriter& w,
                    const frame::ProgressRange&) { return dataBlock(w) ? TRUE : FALSE; },
        .progress = m_progress,
        .blockUnits = 1,
        // A failed block asks whether to go on; an incomplete file never replaces what was
        // there, whatever the user answered.
        .goOnAfterFailure =
            [owner](frame::ExchangeBlock block) {
                const char* question = block == frame::ExchangeBlock::System  ? kSystemBlockQuestion
                                       : block == frame::ExchangeBlock::Basic ? kBasicBlockQuestion
                                                                              : kDataBlockQuestion;
                // Returns true only for Yes, and false for any other answer.
                return owner->MessageBox(question, kFormName, MB_ICONEXCLAMATION | MB_YESNO) ==
                       IDYES;
            },
    };
    frame::WriteExchangeFile(file);
}

}  // namespace consumption_tax
