#include "statements/OutPutXML.h"

#include <cstring>
#include <string>
#include <vector>

#include "classlib/CFile.h"
#include "frame/ExchangeBlocks.h"
#include "frame/ExchangeDocument.h"
#include "statements/NotesXml.h"
#include "statements/StatementTree.h"

namespace statements {
namespace {

// The writer's share of the progress scale: a tenth for SYSTEM, a tenth for BASIC, then DATA up
// to the end.
constexpr int kBlockShare = 10;
// With the ledger detail, the part of the scale kept for the file's completion after the ledger:
// a hundredth, so that 100 % shows only once the file has replaced its target.
constexpr int kCompletionShare = 100;

}  // namespace

ClOutPutXML::ClOutPutXML(const char* gyoumuPrefix)
    : m_gyoumuPrefix(gyoumuPrefix ? gyoumuPrefix : "") {}

ClOutPutXML::~ClOutPutXML() = default;

void ClOutPutXML::SetNotes(BOOL notes, const NoteLines* lines, const BYTE* flags,
                           std::size_t flagCount) {
    m_notes = notes;
    m_noteLines = lines;
    m_noteFlags = flags;
    m_noteFlagCount = flags ? flagCount : 0;
}

BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer, StDATAINFO* data,
                             const frame::ProgressRange& progress) {
    if (!writer || !data || !m_items) return FALSE;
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
        // The ledger is most of the work: the bar and caption follow it account by account up
        // to the completion's share.
        const frame::ProgressRange ledger =
            progress.Sub(0, progress.To() - progress.From() - progress.Scale() / kCompletionShare);
        const long long span = ledger.To() - ledger.From();
        const std::size_t accounts = m_items->size();
        auto accountDone = [&](std::size_t done) {
            const int reached = static_cast<int>(span * static_cast<long long>(done) /
                                                 static_cast<long long>(accounts));
            if (reached > m_dataReached) {
                ledger.Sub(m_dataReached + 1, reached).Advance();
                m_dataReached = reached;
            }
        };
        if (!OutputLedgerDetail(writer, *m_items, *m_ledgerSource, accountDone)) return FALSE;
    }
    return writer->CloseTag("DATA", 1);
}

BOOL ClOutPutXML::OutputXml(const char* path, short functionId, StDATAINFO* data) {
    if (!path || !data) return FALSE;
    m_dataReached = 0;
    frame::ProgressRange dataShare;
    const frame::ExchangeFile file{
        .path = path,
        .gyoumuPrefix = m_gyoumuPrefix.c_str(),
        .functionId = functionId,
        .basic = {.data = data, .pattern = true},
        .data =
            [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
                dataShare = progress;
                return OutputData(&w, data, progress);
            },
        .progress = m_progress,
        .blockUnits = m_progress.Scale() / kBlockShare,
        .goOnAfterFailure = nullptr,
    };
    if (frame::WriteExchangeFile(file) != frame::DocumentOutcome::Written) return FALSE;
    // The end of the scale is shown once the file is in place.
    dataShare.Rest(m_dataReached == 0 ? 0 : m_dataReached + 1).Advance();
    m_progress.Pulse();
    return TRUE;
}

}  // namespace statements
