/*
 * Writes an income-tax statement's data set as XML. OutputXml gives the shared file writer a basic
 * block, which carries the blue/white flag and the income kind, and a callback that writes the
 * DATA block through OutputData. OutputData picks the kind element and the section writer from
 * m_incomeKind. The helpers here read the state those writers share: Saved reads the saved records
 * in m_blocks, FindItem and DeductionBase read the statement lines in m_items, and Flag sets
 * warnings in m_flags. Each write step returns FALSE at the writer's first refusal, and the
 * callers stop there.
 */
#include "income_tax/OutPutXML.h"

#include "income_tax/TextRules.h"

#include <cstring>
#include <string>

#include "books/Vocabulary.h"
#include "classlib/CFile.h"
#include "frame/conditions/Texts.h"
#include "frame/document/ExchangeDocument.h"
#include "frame/document/ItemTexts.h"
#include "win/mbcs.h"

namespace income_tax {

namespace {

// Passed to frame::WriteDataSetFile as the first field of its options, together with the block
// units and the two block callbacks.
constexpr const char* kGyoumuPrefix = "QB52";
// SYSTEM and BASIC take this many units of the writer's range each, DATA the rest.
constexpr int kBlockUnits = 100;

}  // namespace

ClOutPutXML::~ClOutPutXML() = default;

void ClOutPutXML::Flag(int index) {
    // An index outside 0 to kWarningFlagCount-1, or a missing flag array, is ignored, so callers
    // can flag without checking either.
    if (m_flags && index >= 0 && index < kWarningFlagCount) (*m_flags)[index] = 1;
}

// Returns the raw bytes of one saved record, or null for any of three cases: no blocks, an unknown
// part, or an index past that part's records. General has 7 records (0 to 6), real estate 8 and
// agriculture 9. Callers wrap the result in a size-checked reader.
const BYTE* ClOutPutXML::Saved(int part, int record) const {
    if (!m_blocks) return nullptr;
    switch (part) {
        case books::kSavedGeneral:
            return record >= 0 && record < 7 ? m_blocks->general.records[record] : nullptr;
        case books::kSavedRealEstate:
            return record >= 0 && record < 8 ? m_blocks->realEstate.records[record] : nullptr;
        case books::kSavedAgriculture:
            return record >= 0 && record < 9 ? m_blocks->agriculture.records[record] : nullptr;
    }
    return nullptr;
}

// Searches m_items in order by item code, and the first match wins. An absent code gives a
// value-initialised line, so its amount reads as zero and its name as empty.
StAOSUMINFO ClOutPutXML::FindItem(int code) const {
    if (m_items) {
        for (const ItemRecord& item : *m_items) {
            if (item.line.itemCode == code) return item.line;
        }
    }
    return StAOSUMINFO{};
}

bool ClOutPutXML::DeductionBase(int lineNo, long long* amount) const {
    const std::size_t count = m_items ? m_items->size() : 0;
    const std::string line = std::to_string(lineNo);
    std::string found = "the lines end before it";
    std::string foundJa = count == 0 ? "決算書の行が一つもありません。"
                                     : "行が " + line + " 行目の前で終わっています。";
    // With 42 lines and lineNo 43 this branch is skipped, and the messages keep saying that the
    // lines end before the wanted one.
    if (count >= static_cast<std::size_t>(lineNo)) {
        const ItemRecord& item = (*m_items)[static_cast<std::size_t>(lineNo) - 1];
        if (item.part == 0 && item.line.lineNo == lineNo) {
            *amount = item.line.amount;
            return true;
        }
        const std::string held = std::to_string(item.line.lineNo);
        found = "its place holds line " + held +
                (item.part == 0 ? std::string() : " of part " + std::to_string(item.part));
        foundJa = "その位置には" +
                  (item.part == 0 ? std::string() : "区分 " + std::to_string(item.part) + " の ") +
                  held + " 行目があります。";
    }
    // The box says it as the books' rules do: a desktop user has no standard error.
    frame::Raise(frame::FaultKind::Aggregation,
                 "the profit-and-loss statement line " + line +
                     ", the base of the blue-return deduction, is missing: " + found,
                 "規則：青色の損益計算は、青色申告特別控除前の所得の行（" + line +
                     " 行目）まで続きます。\n内容：" + foundJa +
                     "\n直し方：決算書の行を、所得の行まで入力してください（所得税の連動は仕訳を"
                     "集計せず、決算書の行を読みます）。\n表と列：individual_statement_lines の "
                     "line_no（part 0）");
}

// The basic block writes AOSIROKUBUN as 2 for the white form and as 1 for any other form, then the
// income kind. The DATA callback advances progress only after OutputData succeeds.
void ClOutPutXML::OutputXml(const char* path, unsigned short functionId, const StDATAINFO* data) {
    const auto basic = [this](const StDATAINFO& set) {
        return frame::BasicBlock{
            .nameBytes = frame::kStatementNameBytes,
            .afterName = {{"AOSIROKUBUN", set.form == books::form::kWhiteIndividual ? "2" : "1"}},
            .extras = {{"SYOTOKUSYURUI", std::to_string(m_incomeKind)}},
        };
    };
    frame::WriteDataSetFile(path, static_cast<short>(functionId), data, m_progress,
                            {kGyoumuPrefix, kBlockUnits, basic,
                             [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
                                 // The callback runs inside WriteDataSetFile, while data and this
                                 // are still in scope.
                                 if (!OutputData(&w, data)) return FALSE;
                                 progress.Advance();
                                 return TRUE;
                             }});
}

// Opens DATA at depth 1 and the kind element at depth 2, lets the kind's writer fill depth 3 and
// below, then closes both in reverse order. Kinds 1 and 2 share OutputIppan, 3 goes to
// OutputFudousan and 4 to OutputNougyou.
BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    if (!writer || !data) return FALSE;
    if (!writer->OpenTag("DATA", 1)) return FALSE;
    const char* kindElement = nullptr;
    switch (m_incomeKind) {
        case 1:
            kindElement = "EIGYOUSYOTOKU";
            break;
        case 2:
            kindElement = "SONOTASYOTOKU";
            break;
        case 3:
            kindElement = "FUDOUSANSYOTOKU";
            break;
        case 4:
            kindElement = "NOUGYOUSYOTOKU";
            break;
        // Any other kind raises an aggregation fault that names the stored value.
        default:
            frame::Raise(frame::FaultKind::Aggregation,
                         "the income kind " + std::to_string(m_incomeKind) + " is none of 1 to 4");
    }
    if (!writer->OpenTag(kindElement, 2)) return FALSE;
    BOOL ok = FALSE;
    if (m_incomeKind == 3) {
        ok = OutputFudousan(writer, data);
    } else if (m_incomeKind == 4) {
        ok = OutputNougyou(writer, data);
    } else {
        ok = OutputIppan(writer, data);
    }
    // The closing tags are written only when the section writer succeeded, since && stops at the
    // first false.
    return ok && writer->CloseTag(kindElement, 2) && writer->CloseTag("DATA", 1);
}

// For each table row, looks the item up by code and writes its amount at depth 4. A row with named
// == 1 first writes NAME_KAMOKU with the cleaned account name. The name is read only up to its
// field's size, so an unterminated name stays in bounds.
BOOL ClOutPutXML::OutputPLItems(frame::ClXMLWriter* writer, const std::vector<PLItem>& table) {
    if (!writer) return FALSE;
    for (const PLItem& row : table) {
        const StAOSUMINFO item = FindItem(row.code);
        if (row.named == 1) {
            const std::string kamoku = std::string(row.name) + "_KAMOKU";
            const std::string name =
                CleanAccountName(std::string_view(item.name, strnlen(item.name, sizeof item.name)));
            if (!writer->WriteElement(kamoku.c_str(), name.c_str(), 4)) return FALSE;
        }
        if (!writer->WriteElement(row.name, frame::YenText(item.amount).c_str(), 4)) return FALSE;
    }
    return TRUE;
}

BOOL ClOutPutXML::OutputBSItems(frame::ClXMLWriter* writer, const std::vector<BSItem>& table) {
    if (!writer) return FALSE;
    // The method always begins with this fixed 0. After it, each row gives one element: kind 3
    // writes the account name, kind 0 the opening balance and any other kind the amount.
    if (!writer->WriteElement("TAISYAKUTAISYOUHYO_KISAIHOUHOU", "0", 4)) return FALSE;
    StAOSUMINFO item{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const BSItem& row = table[i];
        // The lookup is redone only when the code differs from the previous row's, so consecutive
        // rows with one code share one search. A code that comes back later is searched again.
        if (i == 0 || row.code != table[i - 1].code) item = FindItem(row.code);
        std::string value;
        switch (row.kind) {
            case 3:
                value = CleanAccountName(
                    std::string_view(item.name, strnlen(item.name, sizeof item.name)));
                break;
            case 0:
                value = frame::YenText(item.opening);
                break;
            default:
                value = frame::YenText(item.amount);
                break;
        }
        if (!writer->WriteElement(row.name.c_str(), value.c_str(), 4)) return FALSE;
    }
    return TRUE;
}

}  // namespace income_tax
