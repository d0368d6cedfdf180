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

int ClOutPutXML::Units() const {
    return m_indicator ? m_indicator->Units() : kProgressUnits;
}

int ClOutPutXML::BlockUnits() const {
    return Units() / kBlockShare;
}

BOOL ClOutPutXML::OutputSystem(frame::ClXMLWriter* writer, short functionId) {
    return frame::OutputSystemStep(writer, m_gyoumuPrefix.c_str(), functionId, m_indicator,
                                   m_progressBase, m_progressBase + BlockUnits());
}

BOOL ClOutPutXML::OutputBasic(frame::ClXMLWriter* writer, StDATAINFO* data) {
    if (!frame::OutputBasicBlock(writer, data, [this] { frame::PulseProgress(m_indicator); }))
        return FALSE;
    frame::AdvanceProgress(m_indicator, m_progressBase + BlockUnits(),
                           m_progressBase + 2 * BlockUnits());
    return TRUE;
}

BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer, StDATAINFO* data) {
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
        const int from = m_dataReached;
        const int to = Units() - Units() / kCompletionShare;
        const std::size_t accounts = m_items->size();
        auto accountDone = [&](std::size_t done) {
            const int reached = from + static_cast<int>(static_cast<long long>(to - from) *
                                                        static_cast<long long>(done) /
                                                        static_cast<long long>(accounts));
            if (reached > m_dataReached) {
                frame::AdvanceProgress(m_indicator, m_dataReached + 1, reached);
                m_dataReached = reached;
            }
        };
        if (!OutputLedgerDetail(writer, *m_items, *m_ledgerSource, accountDone)) return FALSE;
    }
    return writer->CloseTag("DATA", 1);
}

BOOL ClOutPutXML::OutputXml(const char* path, short functionId, StDATAINFO* data) {
    if (!path || !data) return FALSE;
    m_dataReached = m_progressBase + 2 * BlockUnits();
    const int dataStart = m_dataReached;
    const frame::ExchangeDocument document{
        .path = path,
        .progress = m_indicator,
        .system = [&](frame::ClXMLWriter& w) { return OutputSystem(&w, functionId); },
        .basic = [&](frame::ClXMLWriter& w) { return OutputBasic(&w, data); },
        .data = [&](frame::ClXMLWriter& w) { return OutputData(&w, data); },
        .goOnAfterFailure = nullptr,
    };
    if (frame::WriteExchangeDocument(document) != frame::DocumentOutcome::Written) return FALSE;
    // The end of the scale is shown once the file is in place.
    frame::AdvanceProgress(m_indicator, m_dataReached == dataStart ? dataStart : m_dataReached + 1,
                           Units());
    frame::PulseProgress(m_indicator);
    return TRUE;
}

}  // namespace statements
