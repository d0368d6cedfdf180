#include "frame/ExchangeDocument.h"

#include "classlib/CFile.h"

namespace frame {
namespace {

using BlockWriter = std::function<BOOL(ClXMLWriter&)>;

DocumentOutcome WriteBlocks(const char* path, const ProgressRange& progress,
                            const BlockWriter& system, const BlockWriter& basic,
                            const BlockWriter& data,
                            const std::function<bool(ExchangeBlock)>& goOnAfterFailure) {
    CFile file;
    ClXMLWriter writer;
    if (!path || writer.Open(&file, path) != 0) return DocumentOutcome::OpenFailed;
    bool whole = writer.WriteText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") &&
                 writer.OpenTag("REPORT", 0);
    const bool stopAtFailure = !goOnAfterFailure;
    progress.Pulse();
    const struct {
        ExchangeBlock block;
        const BlockWriter& write;
    } blocks[] = {
        {ExchangeBlock::System, system},
        {ExchangeBlock::Basic, basic},
        {ExchangeBlock::Data, data},
    };
    for (const auto& [block, write] : blocks) {
        if (stopAtFailure && !whole) break;
        // A block is tried even after an earlier one failed when the user chose to go on.
        if (write && write(writer)) {
            progress.Pulse();
            continue;
        }
        whole = false;
        if (stopAtFailure) break;
        if (!goOnAfterFailure(block)) {
            writer.Close();
            return DocumentOutcome::Stopped;
        }
    }
    // Only a complete document replaces the previous file; anything less is discarded.
    whole = whole && writer.CloseTag("REPORT", 0) && writer.Commit();
    writer.Close();
    return whole ? DocumentOutcome::Written : DocumentOutcome::Failed;
}

}  // namespace

DocumentOutcome WriteExchangeFile(const ExchangeFile& file) {
    const ProgressRange system = file.progress.Sub(0, file.blockUnits);
    const ProgressRange basic = file.progress.Sub(file.blockUnits, 2 * file.blockUnits);
    const ProgressRange data = file.progress.Rest(2 * file.blockUnits);
    // DATA passes all but the last unit: the end of the document's share is shown only once the
    // file has replaced its target, never while the commit may still fail or wait.
    const int dataUnits = data.To() - data.From();
    const ProgressRange written = data.Sub(0, dataUnits - 1);
    const DocumentOutcome outcome = WriteBlocks(
        file.path, file.progress,
        [&](ClXMLWriter& w) {
            if (!OutputSystemBlock(&w, file.gyoumuPrefix, file.functionId, system)) return FALSE;
            system.Advance();
            return TRUE;
        },
        [&](ClXMLWriter& w) {
            if (!OutputBasicBlock(&w, file.basic, basic)) return FALSE;
            basic.Advance();
            return TRUE;
        },
        [&](ClXMLWriter& w) { return file.data && file.data(w, written) ? TRUE : FALSE; },
        file.goOnAfterFailure);
    if (outcome == DocumentOutcome::Written && dataUnits >= 0) data.Rest(dataUnits).Advance();
    return outcome;
}

}  // namespace frame
