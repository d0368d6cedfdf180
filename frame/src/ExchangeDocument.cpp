#include "frame/ExchangeDocument.h"

#include "classlib/CFile.h"

namespace frame {

DocumentOutcome WriteExchangeDocument(const ExchangeDocument& document) {
    CFile file;
    ClXMLWriter writer;
    if (!document.path || writer.Open(&file, document.path) != 0)
        return DocumentOutcome::OpenFailed;
    auto pulse = [&] {
        if (document.progress) document.progress->Pulse();
    };
    bool whole = writer.WriteText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") &&
                 writer.OpenTag("REPORT", 0);
    const bool stopAtFailure = !document.goOnAfterFailure;
    pulse();
    const struct {
        ExchangeBlock block;
        const std::function<BOOL(ClXMLWriter&)>& write;
    } blocks[] = {
        {ExchangeBlock::System, document.system},
        {ExchangeBlock::Basic, document.basic},
        {ExchangeBlock::Data, document.data},
    };
    for (const auto& [block, write] : blocks) {
        if (stopAtFailure && !whole) break;
        // A block is tried even after an earlier one failed when the user chose to go on.
        if (write && write(writer)) {
            pulse();
            continue;
        }
        whole = false;
        if (stopAtFailure) break;
        if (!document.goOnAfterFailure(block)) {
            writer.Close();
            return DocumentOutcome::Stopped;
        }
    }
    // Only a complete document replaces the previous file; anything less is discarded.
    whole = whole && writer.CloseTag("REPORT", 0) && writer.Commit();
    writer.Close();
    return whole ? DocumentOutcome::Written : DocumentOutcome::Failed;
}

}  // namespace frame
