#include "statements/OutPutXML.h"

#include <cstring>
#include <string>
#include <vector>

#include "classlib/CFile.h"
#include "classlib/Resource.h"
#include "frame/SpInfRead.h"
#include "statements/NotesXml.h"
#include "statements/StatementTree.h"
#include "win/mbcs.h"

namespace statements {
namespace {

constexpr const char* kDefaultProductName = "Ledomar２４ VUD";
constexpr const char* kDefaultProductVersion = "24.00.0X";
// KOMONSAKINAME holds at most this many bytes.
constexpr std::size_t kCompanyNameBytes = 63;
constexpr UINT kVersionString = 1;

// The writer's share of the progress scale: SYSTEM, then BASIC, then DATA up to the end.
constexpr int kSystemUnits = 1000;
constexpr int kBasicUnits = 1000;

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

void Run(const std::function<void()>& pulse) {
    if (pulse) pulse();
}

short ToShort(int unit) {
    return static_cast<short>(unit > 32767 ? 32767 : unit);
}

}  // namespace

std::string ToFullWidthName(const char* name) {
    if (!name || !*name) return std::string();
    std::size_t length = std::strlen(name);
    std::vector<char> wide(2 * (length + 1));
    int mapped = LCMapStringA(GetSystemDefaultLCID(), LCMAP_FULLWIDTH, name, -1, wide.data(),
                              static_cast<int>(wide.size()));
    if (mapped <= 0) return std::string();
    std::string_view text(wide.data(), static_cast<std::size_t>(mapped));
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return std::string(cp932::CutAt(text, kCompanyNameBytes));
}

BOOL OutputSystemBlock(frame::ClXMLWriter* writer, const char* gyoumuPrefix, short functionId,
                       const std::function<void()>& pulse) {
    if (!writer) return FALSE;
    const char* version = classlib::FindString(kVersionString);
    frame::CSpInfRead productInfo;
    std::string productName = productInfo.GetProductName();
    if (productName.empty()) productName = kDefaultProductName;
    std::string productVersion = productInfo.GetProductVersion();
    if (productVersion.empty()) productVersion = kDefaultProductVersion;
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
        Run(pulse);
    }
    return writer->CloseTag("SYSTEM", 1);
}

BOOL OutputBasicBlock(frame::ClXMLWriter* writer, const StDATAINFO* data,
                      const std::function<void()>& pulse) {
    if (!writer || !data) return FALSE;
    // The record's name field need not end in a NUL.
    std::string company(data->companyName, strnlen(data->companyName, sizeof(data->companyName)));
    std::string name = ToFullWidthName(company.c_str());
    std::string from = std::to_string(data->periodStart);
    std::string to = std::to_string(data->periodEnd);
    const char* cos = data->manufacturingCost != 0 ? "F3" : "F1";

    if (!writer->OpenTag("BASIC", 1) || !writer->WriteElement("KOMONSAKINAME", name.c_str(), 2)) {
        return FALSE;
    }
    Run(pulse);
    if (!writer->WriteElement("JIGYOUNENDOFROM", from.c_str(), 2)) return FALSE;
    Run(pulse);
    if (!writer->WriteElement("JIGYOUNENDOTO", to.c_str(), 2)) return FALSE;
    Run(pulse);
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
    Run(pulse);
    return writer->CloseTag("BASIC", 1);
}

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

void ClOutPutXML::Pulse() {
    if (m_indicator) m_indicator->Pulse();
}

void ClOutPutXML::Advance(int from, int to) {
    if (m_indicator) m_indicator->Advance(ToShort(from), ToShort(to));
}

BOOL ClOutPutXML::OutputSystem(frame::ClXMLWriter* writer, short functionId) {
    if (!OutputSystemBlock(writer, m_gyoumuPrefix.c_str(), functionId, [this] { Pulse(); })) {
        return FALSE;
    }
    Advance(m_progressBase, m_progressBase + kSystemUnits);
    return TRUE;
}

BOOL ClOutPutXML::OutputBasic(frame::ClXMLWriter* writer, StDATAINFO* data) {
    if (!OutputBasicBlock(writer, data, [this] { Pulse(); })) return FALSE;
    Advance(m_progressBase + kSystemUnits, m_progressBase + kSystemUnits + kBasicUnits);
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
    if (m_ledger && !OutputLedgerDetail(writer, *m_items, *m_ledger)) return FALSE;
    return writer->CloseTag("DATA", 1);
}

BOOL ClOutPutXML::OutputXml(const char* path, short functionId, StDATAINFO* data) {
    if (!path || !data) return FALSE;
    CFile file;
    frame::ClXMLWriter writer;
    if (writer.Open(&file, path) != 0) return FALSE;
    BOOL ok = writer.WriteText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") &&
              writer.OpenTag("REPORT", 0);
    Pulse();
    ok = ok && OutputSystem(&writer, functionId);
    if (ok) Pulse();
    ok = ok && OutputBasic(&writer, data);
    if (ok) Pulse();
    ok = ok && OutputData(&writer, data);
    if (ok) {
        Advance(m_progressBase + kSystemUnits + kBasicUnits, kProgressUnits);
        Pulse();
    }
    // Only a complete document replaces the previous file; anything less is discarded.
    ok = ok && writer.CloseTag("REPORT", 0) && writer.Commit();
    if (!ok) writer.Close();
    return ok;
}

}  // namespace statements
