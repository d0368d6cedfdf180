// One exchange file from its declaration to its commit: the XML declaration, REPORT, the SYSTEM,
// BASIC and DATA blocks of the document value, and the commit that replaces the target only
// when every block was written whole. The value also carries the progress dialog (or none) and
// what a failed block does.
#pragma once

#include <functional>

#include "frame/Indicator.h"
#include "frame/XMLWriter.h"
#include "win/types.h"

namespace frame {

enum class ExchangeBlock { System, Basic, Data };

enum class DocumentOutcome {
    Written,     // every block was written and the file replaced its target
    OpenFailed,  // the file could not be opened; nothing was written
    Stopped,     // the user chose to stop after a failed block
    Failed,      // a block or the commit failed
};

struct ExchangeDocument {
    const char* path = nullptr;
    // Pulsed once REPORT is open and after every block written; none is allowed.
    ClIndicator* progress = nullptr;
    // Each writes its block whole and answers TRUE, or FALSE at its first failed write.
    std::function<BOOL(ClXMLWriter&)> system;
    std::function<BOOL(ClXMLWriter&)> basic;
    std::function<BOOL(ClXMLWriter&)> data;
    // Asked after a failed block whether to go on with the next one; without it the document
    // stops at the first failed block. Going on never makes the file whole: it is not committed.
    std::function<bool(ExchangeBlock)> goOnAfterFailure;
};

// Writes the document at its path (a Windows path). Anything but Written leaves the target as it
// was.
DocumentOutcome WriteExchangeDocument(const ExchangeDocument& document);

}  // namespace frame
