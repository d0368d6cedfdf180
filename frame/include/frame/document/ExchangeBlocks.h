// The blocks every exchange file opens with: SYSTEM (the target's program prefix, the function
// id, this program's and the accounting product's versions) and BASIC (the company and its
// fiscal year, with PATTERN, the layout of the financial statements, where the file carries
// them), and the company name as the files carry it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "books/records.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Indicator.h"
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

// SYSTEM: the target's program prefix, the function id and the versions, with a pulse of
// `progress` (which may be absent) after each element. TRUE, or FALSE at the first failed write.
BOOL OutputSystemBlock(ClXMLWriter* writer, const char* gyoumuPrefix, short functionId,
                       const ProgressRange& progress);

// One element a program adds to BASIC. A value the program cannot give fails the block rather
// than tell the target a guess.
struct BasicElement {
    const char* name;
    std::optional<std::string> value;
};

struct FiscalYear {
    long from = 0;
    long to = 0;
};

// What BASIC holds: the company name and the fiscal year every file shares, the program's own
// elements, and PATTERN where the file carries financial statements.
struct BasicBlock {
    // The company (and, unless `year` says otherwise, the fiscal year); none fails the block.
    const StDATAINFO* data = nullptr;
    std::size_t nameBytes = kStatementNameBytes;
    // The fiscal year when the file carries another than the data set's.
    std::optional<FiscalYear> year{};
    // The program's elements between the company name and the fiscal year, and after the year.
    std::vector<BasicElement> afterName{};
    std::vector<BasicElement> extras{};
    // PATTERN, the layout variant of each part of the financial statements, last in the block.
    bool pattern = false;
};

// BASIC as `basic` describes it, with a pulse of `progress` after each element and after
// PATTERN. TRUE, or FALSE at the first failed write or missing value.
BOOL OutputBasicBlock(ClXMLWriter* writer, const BasicBlock& basic, const ProgressRange& progress);

}  // namespace frame
