// One exchange file from its declaration to its commit: the XML declaration, REPORT, the SYSTEM,
// BASIC and DATA blocks, and the commit that replaces the target only when every block was
// written whole; a failure is raised where it is found. SYSTEM and BASIC are the frame's, written
// from what the program names; DATA is the program's own. The value also carries the run's progress
// (or none) and what a failed block does.
#pragma once

#include <functional>

#include "frame/document/ExchangeBlocks.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"
#include "win/types.h"

namespace frame {

enum class ExchangeBlock { System, Basic, Data };

struct ExchangeFile {
    const char* path = nullptr;
    // SYSTEM: the target's program prefix and the caller's function id.
    const char* gyoumuPrefix = nullptr;
    short functionId = 0;
    // BASIC: the shared elements and the program's own.
    BasicBlock basic{};
    // DATA, written whole (TRUE) or FALSE at its first failed write (the file layer says why); a
    // failure of another kind raises its fault with the reason found. It is handed what is left of
    // `progress` after SYSTEM and BASIC but its last unit, and passes that share itself; the last
    // unit is passed once the file has replaced its target.
    std::function<BOOL(ClXMLWriter&, const ProgressRange&)> data{};
    // The document's share of the progress dialog (none is allowed): pulsed once REPORT is open
    // and after every block written; SYSTEM and BASIC pass `blockUnits` of it each.
    ProgressRange progress{};
    int blockUnits = 0;
    // Asked after a failed block whether to go on with the next one; without it the document
    // stops at the first failed block. Going on never makes the file whole: it is not committed.
    // Stopping there raises the failure as one the user has been told of (the question), with the
    // reason of the block's fault when it raised one.
    std::function<bool(ExchangeBlock)> goOnAfterFailure;
};

// Writes the file at its path (a Windows path) and returns once it has replaced its target.
// Anything less leaves the target as it was and raises the write fault, its reason naming the
// file (and the block when the block itself failed) and the system's reason.
void WriteExchangeFile(const ExchangeFile& file);

// What a program's writer gives of the file of one data set: its program prefix, the units of
// the progress share that SYSTEM and BASIC pass each, BASIC's elements of its own (made from the
// data set; empty: the shared elements only) and DATA.
struct DataSetWriter {
    const char* gyoumuPrefix = nullptr;
    int blockUnits = 0;
    std::function<BasicBlock(const StDATAINFO&)> basic;
    std::function<BOOL(ClXMLWriter&, const ProgressRange&)> data;
};

// Writes the file of `data` at `path` for the caller's function `functionId`, through the
// writer's share `progress`, stopping at the first failed block, as WriteExchangeFile does. No
// data set raises the write fault.
void WriteDataSetFile(const char* path, short functionId, const StDATAINFO* data,
                      const ProgressRange& progress, const DataSetWriter& writer);

}  // namespace frame
