#include "frame/document/ExchangeDocument.h"

#include <utility>

#include "classlib/CFile.h"
#include "frame/run/Fault.h"

namespace frame {
namespace {

using BlockWriter = std::function<BOOL(ClXMLWriter&)>;

const char* BlockName(ExchangeBlock block) {
    switch (block) {
        case ExchangeBlock::System:
            return "SYSTEM";
        case ExchangeBlock::Basic:
            return "BASIC";
        case ExchangeBlock::Data:
            break;
    }
    return "DATA";
}

// The reason of a failure of the file at `path`, or of its block `block` when one is named: the
// file layer's why when the file itself failed, else the block's own.
std::string WriteFailure(const char* path, const ClXMLWriter& writer, const char* block,
                         const std::string& blockWhy = {}) {
    std::string what = "the exchange file " + std::string(path ? path : "(no path)");
    if (block) what = std::string("the ") + block + " block of " + what;
    return FileFailure(what, writer.Failure().empty() ? blockWhy : writer.Failure());
}

void WriteBlocks(const char* path, const ProgressRange& progress, const BlockWriter& system,
                 const BlockWriter& basic, const BlockWriter& data,
                 const std::function<bool(ExchangeBlock)>& goOnAfterFailure) {
    CFile file;
    ClXMLWriter writer;
    if (!path || writer.Open(&file, path) != 0) {
        Raise(FaultKind::Write, WriteFailure(path, writer, nullptr));
    }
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
    const char* failedBlock = nullptr;
    std::string blockWhy;
    for (const auto& [block, write] : blocks) {
        if (stopAtFailure && !whole) break;
        // A block is tried even after an earlier one failed when the user chose to go on.
        bool written = false;
        try {
            written = write && write(writer);
        } catch (const AmountOverflow& overflow) {
            // Where the user is asked, a figure out of range fails its block like a failed
            // write; otherwise it ends the run.
            if (stopAtFailure) throw;
            if (blockWhy.empty()) blockWhy = overflow.what();
        } catch (const Fault& fault) {
            // So does a block's own fault: its reason goes with the question's answer.
            if (stopAtFailure) throw;
            if (blockWhy.empty()) blockWhy = fault.reason;
        }
        if (written) {
            progress.Pulse();
            continue;
        }
        whole = false;
        if (!failedBlock) failedBlock = BlockName(block);
        if (stopAtFailure) break;
        if (!goOnAfterFailure(block)) {
            // The question was the failure's box.
            const std::string why = WriteFailure(path, writer, BlockName(block), blockWhy);
            writer.Close();
            RaiseTold(FaultKind::Write, why);
        }
    }
    // Only a complete document replaces the previous file; anything less is discarded.
    if (whole && writer.CloseTag("REPORT", 0) && writer.Commit()) return;
    const std::string why =
        WriteFailure(path, writer, writer.Failure().empty() ? failedBlock : nullptr, blockWhy);
    writer.Close();
    Raise(FaultKind::Write, why);
}

}  // namespace

void WriteExchangeFile(const ExchangeFile& file) {
    const ProgressRange system = file.progress.Sub(0, file.blockUnits);
    const ProgressRange basic = file.progress.Sub(file.blockUnits, 2 * file.blockUnits);
    const ProgressRange data = file.progress.Rest(2 * file.blockUnits);
    // DATA passes all but the last unit: the end of the document's share is shown only once the
    // file has replaced its target, never while the commit may still fail or wait.
    const int dataUnits = data.To() - data.From();
    const ProgressRange written = data.Sub(0, dataUnits - 1);
    WriteBlocks(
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
    if (dataUnits >= 0) data.Rest(dataUnits).Advance();
}

void WriteDataSetFile(const char* path, short functionId, const StDATAINFO* data,
                      const ProgressRange& progress, const DataSetWriter& writer) {
    if (!data) Raise(FaultKind::Write, "the exchange file has no data set to write");
    BasicBlock basic = writer.basic ? writer.basic(*data) : BasicBlock{};
    basic.data = data;
    WriteExchangeFile({.path = path,
                       .gyoumuPrefix = writer.gyoumuPrefix,
                       .functionId = functionId,
                       .basic = std::move(basic),
                       .data = writer.data,
                       .progress = progress,
                       .blockUnits = writer.blockUnits,
                       .goOnAfterFailure = nullptr});
}

}  // namespace frame
