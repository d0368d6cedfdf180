/*
 * Writes the DATA block of a data-set exchange file: the statements from the item list, then the
 * notes when they are switched on, then the ledger detail when a ledger source is set. It advances
 * the progress bar as accounts finish. OutputXml hands WriteDataSetFile the business prefix, a
 * tenth of the scale for each leading block, a patterned basic block, and OutputData as the DATA
 * writer. The item list, notes and ledger source must all be set before it is called.
 */
#include "statements/OutPutXML.h"

#include <cstring>
#include <string>
#include <vector>

#include "classlib/CFile.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/document/ExchangeDocument.h"
#include "statements/NotesXml.h"
#include "statements/StatementTree.h"

namespace statements {
namespace {

// The writer's share of the progress scale: a tenth for SYSTEM, a tenth for BASIC, then DATA up
// to the end.
constexpr int kBlockShare = 10;

}  // namespace

ClOutPutXML::ClOutPutXML(const char* gyoumuPrefix)
    : m_gyoumuPrefix(gyoumuPrefix ? gyoumuPrefix : "") {}

ClOutPutXML::~ClOutPutXML() = default;

void ClOutPutXML::SetNotes(BOOL notes, const NoteLines* lines, const BYTE* flags,
                           std::size_t flagCount) {
    m_notes = notes;
    m_noteLines = lines;
    m_noteFlags = flags;
    // Without flags the count is forced to 0, so GroupDisplayed hides every note group.
    m_noteFlagCount = flags ? flagCount : 0;
}

BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer, StDATAINFO* data,
                             const frame::ProgressRange& progress) {
    if (!writer || !data || !m_items) return FALSE;
    // Notes switched on without their lines fail before anything is written.
    if (m_notes == 1 && !m_noteLines) return FALSE;
    bool manufacturing = data->manufacturingCost != 0;
    ClStatementWriter tree(*m_items, m_owner);
    if (!writer->OpenTag("DATA", 1) || !tree.OutputBalanceSheet(writer) ||
        !tree.OutputIncomeStatement(writer) ||
        (manufacturing && !tree.OutputScheduleCostGoodsManufactured(writer)) ||
        !tree.OutputStatementChangesNetAssets(writer, m_statementType)) {
        return FALSE;
    }
    if (m_notes == 1) {
        ClNotesWriter notes(*m_noteLines, m_noteFlags, m_noteFlagCount);
        if (!notes.OutputNotes(writer)) return FALSE;
    }
    if (m_ledgerSource) {
        // The ledger is most of the work: the bar and caption follow it account by account.
        const frame::ProgressRange& ledger = progress;
        const long long span = ledger.To() - ledger.From();
        const std::size_t accounts = m_items->size();
        auto accountDone = [&](std::size_t done) {
            // The bar follows the accounts done: with a span of 80 and 40 accounts, 10 done
            // reaches 20. An empty item list never calls this, so `accounts` is never 0 here.
            const int reached = static_cast<int>(span * static_cast<long long>(done) /
                                                 static_cast<long long>(accounts));
            // Only forward moves advance the bar, each covering the positions after the last one
            // reached.
            if (reached > m_dataReached) {
                ledger.Sub(m_dataReached + 1, reached).Advance();
                m_dataReached = reached;
            }
        };
        if (!OutputLedgerDetail(writer, *m_items, *m_ledgerSource, accountDone)) return FALSE;
    }
    if (!writer->CloseTag("DATA", 1)) return FALSE;
    // The rest of the range, after the last position the ledger reached, is advanced in one step;
    // without a ledger the whole range is.
    progress.Rest(m_dataReached == 0 ? 0 : m_dataReached + 1).Advance();
    return TRUE;
}

void ClOutPutXML::OutputXml(const char* path, short functionId, StDATAINFO* data) {
    // Reset so each file's ledger progress starts from the beginning of its range.
    m_dataReached = 0;
    frame::WriteDataSetFile(path, functionId, data, m_progress,
                            {m_gyoumuPrefix.c_str(), m_progress.Scale() / kBlockShare,
                             [](const StDATAINFO&) { return frame::BasicBlock{.pattern = true}; },
                             [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
                                 return OutputData(&w, data, progress);
                             }});
    m_progress.Pulse();
}

}  // namespace statements
