/*
 * Writes the SYSTEM and BASIC blocks of the exchange XML through ClXMLWriter, each at depth 1 with
 * its elements at depth 2. It also provides the full-width conversion used for names. The product
 * name and version come from CSpInfRead, with built-in defaults. BASIC can end with the fixed
 * PATTERN layout, whose only data-driven value is the Cos element.
 */
#include "frame/document/ExchangeBlocks.h"

#include <cstring>
#include <string>
#include <vector>

#include "classlib/Resource.h"
#include "frame/document/SpInfRead.h"
#include "win/mbcs.h"

namespace frame {
namespace {

constexpr const char* kDefaultProductName = "Ledomar２４ VUD";
constexpr const char* kDefaultProductVersion = "24.00.0X";
// Resource string id looked up for the CONNECTEDPROGRAMVER element.
constexpr UINT kVersionString = 1;

// Open and Close write a start or end tag, Leaf writes an element with its fixed value, and Cos
// writes an element whose value is chosen from the data.
enum class PatternLine { Open, Close, Leaf, Cos };

struct PatternEntry {
    PatternLine line;
    const char* name;
    int depth;
    const char* value;
};

// The layout variant of each statement part; only Cos depends on the data.
constexpr PatternEntry kPattern[] = {
    {PatternLine::Open, "PATTERN", 2, nullptr},  {PatternLine::Open, "BS", 3, nullptr},
    {PatternLine::Open, "CA", 4, nullptr},       {PatternLine::Leaf, "Doubtful", 5, "A2"},
    {PatternLine::Close, "CA", 4, nullptr},      {PatternLine::Open, "PPE", 4, nullptr},
    {PatternLine::Leaf, "DepImp", 5, "B4"},      {PatternLine::Close, "PPE", 4, nullptr},
    {PatternLine::Open, "IOA", 4, nullptr},      {PatternLine::Leaf, "Doubtful", 5, "C2"},
    {PatternLine::Leaf, "DepImp", 5, "D4"},      {PatternLine::Close, "IOA", 4, nullptr},
    {PatternLine::Close, "BS", 3, nullptr},      {PatternLine::Open, "PL", 3, nullptr},
    {PatternLine::Leaf, "Sales", 4, "E3"},       {PatternLine::Cos, "Cos", 4, nullptr},
    {PatternLine::Leaf, "Sga", 4, "G1"},         {PatternLine::Close, "PL", 3, nullptr},
    {PatternLine::Close, "PATTERN", 2, nullptr},
};

// Writes the entries in table order, so the tags nest correctly only as long as each Open in
// kPattern has its Close. The first failed write stops the output, leaving the block incomplete.
// Cos gets "F3" when manufacturingCost is nonzero and "F1" otherwise.
BOOL OutputPattern(ClXMLWriter* writer, const StDATAINFO& data) {
    const char* cos = data.manufacturingCost != 0 ? "F3" : "F1";
    for (const PatternEntry& entry : kPattern) {
        BOOL ok = TRUE;
        switch (entry.line) {
            case PatternLine::Open:
                ok = writer->OpenTag(entry.name, entry.depth);
                break;
            case PatternLine::Close:
                ok = writer->CloseTag(entry.name, entry.depth);
                break;
            case PatternLine::Leaf:
                ok = writer->WriteElement(entry.name, entry.value, entry.depth);
                break;
            case PatternLine::Cos:
                ok = writer->WriteElement(entry.name, cos, entry.depth);
                break;
        }
        if (!ok) return FALSE;
    }
    return TRUE;
}

}  // namespace

// A null or empty name, or a failed mapping, gives an empty text.
std::string ToFullWidthName(const char* name, std::size_t maxBytes) {
    if (!name || !*name) return std::string();
    std::size_t length = std::strlen(name);
    // Twice the bytes of the input and its NUL, since a single-byte character may map to a
    // double-byte one.
    std::vector<char> wide(2 * (length + 1));
    int mapped = LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, name, -1, wide.data(),
                              static_cast<int>(wide.size()));
    if (mapped <= 0) return std::string();
    std::string_view text(wide.data(), static_cast<std::size_t>(mapped));
    // With a source length of -1 the mapped count includes the NUL, which is dropped here before
    // cutting to maxBytes.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return std::string(cp932::CutAt(text, maxBytes));
}

std::string ToFullWidth32(const char* name) {
    return ToFullWidthName(name, kShortNameBytes);
}

std::string FullWidthCompanyName(const StDATAINFO& data, std::size_t maxBytes) {
    // strnlen bounds the name by its field, which may be filled to the end without a NUL.
    std::string company(data.companyName, strnlen(data.companyName, sizeof data.companyName));
    return ToFullWidthName(company.c_str(), maxBytes);
}

// Writes six elements, one progress pulse after each. A null prefix or a missing version resource
// gives an empty element rather than a failure. The first write that fails returns FALSE and
// leaves SYSTEM unclosed.
BOOL OutputSystemBlock(ClXMLWriter* writer, const char* gyoumuPrefix, short functionId,
                       const ProgressRange& progress) {
    if (!writer) return FALSE;
    const char* version = classlib::FindString(kVersionString);
    CSpInfRead productInfo;
    std::string productName = productInfo.GetProductName();
    // A value that is not whole CP932 text would make a file no parser reads.
    if (productName.empty() || !cp932::IsWholeText(productName)) {
        productName = kDefaultProductName;
    }
    std::string productVersion = productInfo.GetProductVersion();
    if (productVersion.empty() || !cp932::IsWholeText(productVersion)) {
        productVersion = kDefaultProductVersion;
    }
    std::string function = std::to_string(functionId);

    const std::pair<const char*, const char*> elements[] = {
        {"GYOUMUPREFIX", gyoumuPrefix ? gyoumuPrefix : ""},
        {"VERSION", "1"},
        {"FUNCTIONID", function.c_str()},
        {"CONNECTEDPROGRAMVER", version ? version : ""},
        {"PROGRAMNAME", productName.c_str()},
        {"PROGRAMVER", productVersion.c_str()},
    };
    if (!writer->OpenTag("SYSTEM", 1)) return FALSE;
    for (const auto& [name, value] : elements) {
        if (!writer->WriteElement(name, value, 2)) return FALSE;
        progress.Pulse();
    }
    return writer->CloseTag("SYSTEM", 1);
}

BOOL OutputBasicBlock(ClXMLWriter* writer, const BasicBlock& basic, const ProgressRange& progress) {
    if (!writer || !basic.data) return FALSE;
    // When no fiscal year is given, the data's own period start and end are used.
    const FiscalYear year =
        basic.year.value_or(FiscalYear{basic.data->periodStart, basic.data->periodEnd});
    std::vector<BasicElement> elements;
    // The 3 counts the fixed name and the two year elements.
    elements.reserve(3 + basic.afterName.size() + basic.extras.size());
    elements.push_back({"KOMONSAKINAME", FullWidthCompanyName(*basic.data, basic.nameBytes)});
    elements.insert(elements.end(), basic.afterName.begin(), basic.afterName.end());
    elements.push_back({"JIGYOUNENDOFROM", std::to_string(year.from)});
    elements.push_back({"JIGYOUNENDOTO", std::to_string(year.to)});
    elements.insert(elements.end(), basic.extras.begin(), basic.extras.end());
    if (!writer->OpenTag("BASIC", 1)) return FALSE;
    for (const BasicElement& element : elements) {
        // An element without a value fails the whole block, just as a failed write does.
        if (!element.value || !writer->WriteElement(element.name, element.value->c_str(), 2)) {
            return FALSE;
        }
        progress.Pulse();
    }
    // PATTERN goes last inside BASIC, after all the elements.
    if (basic.pattern) {
        if (!OutputPattern(writer, *basic.data)) return FALSE;
        progress.Pulse();
    }
    return writer->CloseTag("BASIC", 1);
}

}  // namespace frame
