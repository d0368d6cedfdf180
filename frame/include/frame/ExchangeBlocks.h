// The blocks every exchange file opens with: SYSTEM (the target's program prefix, the function
// id, this program's and the accounting product's versions) and BASIC (the company and its
// fiscal year, with PATTERN, the layout of the financial statements, where the file carries
// them), and the company name as the files carry it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "books/records.h"
#include "frame/Indicator.h"
#include "frame/XMLWriter.h"
#include "win/types.h"

namespace frame {

// KOMONSAKINAME holds 63 bytes in its long form and 32 in its short one; each file has one.
inline constexpr std::size_t kStatementNameBytes = 63;
inline constexpr std::size_t kShortNameBytes = 32;

// The company name widened to full width, then cut to at most `maxBytes` bytes on a character
// boundary.
std::string ToFullWidthName(const char* name, std::size_t maxBytes = kStatementNameBytes);
// The company name in full width, at most 32 bytes, never ending in half a character.
std::string ToFullWidth32(const char* name);
// The same for the name field of a data-set record, which need not end in a NUL.
std::string FullWidthCompanyName(const StDATAINFO& data,
                                 std::size_t maxBytes = kStatementNameBytes);

// SYSTEM: `pulse` runs after each element (it may be empty); the caller moves its own progress
// scale. TRUE, or FALSE at the first failed write.
BOOL OutputSystemBlock(ClXMLWriter* writer, const char* gyoumuPrefix, short functionId,
                       const std::function<void()>& pulse);

// SYSTEM as one step of a writer's progress (none is allowed): a pulse after each element, and
// the units from..to passed once the block is whole.
BOOL OutputSystemStep(ClXMLWriter* writer, const char* gyoumuPrefix, short functionId,
                      ClIndicator* progress, int from, int to);

struct BasicBlockOptions {
    std::size_t nameBytes = kStatementNameBytes;
    // PATTERN, the layout variant of each part of the financial statements, for a file that
    // carries them.
    bool pattern = true;
};

// BASIC: the company name, the fiscal year's first and last day and, with `pattern`, PATTERN;
// `pulse` runs after each of the three elements and after PATTERN.
BOOL OutputBasicBlock(ClXMLWriter* writer, const StDATAINFO* data,
                      const std::function<void()>& pulse, const BasicBlockOptions& options = {});

}  // namespace frame
