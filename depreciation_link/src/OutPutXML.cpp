/*
 * Writes the converted records as an XML exchange document through the shared WriteDataSetFile
 * helper. The helper is handed the prefix, the units for its SYSTEM and BASIC blocks, a builder
 * for the BASIC extras, and OutputData for the DATA block. OutputXml passes on the progress range
 * the caller set. With no record list set, OutputData writes nothing and returns 0, so the DATA
 * block fails.
 */
#include "depreciation_link/OutPutXML.h"

#include <cstring>
#include <string>

#include "classlib/CFile.h"
#include "frame/document/ExchangeDocument.h"

namespace depreciation_link {

namespace {

// SYSTEM and BASIC take this many units of the writer's range each, DATA the rest.
constexpr int kBlockUnits = 100;

}  // namespace

// Maps rounding modes 0, 1 and 2 to "3", "2" and "1". Any other mode gives null, which leaves
// HASUU_SYOUKYAKU without a value.
const char* RoundingSettingText(int mode) {
    switch (mode) {
        case 0:
            return "3";
        case 1:
            return "2";
        case 2:
            return "1";
        default:
            return nullptr;
    }
}

ClOutPutXML::~ClOutPutXML() = default;

int ClOutPutXML::OutputData(frame::ClXMLWriter* writer, const frame::ProgressRange& progress) {
    if (!writer || !m_records) return 0;
    if (!writer->OpenTag("DATA", 1)) return 0;
    long long number = 0;
    for (const SisanRecord& record : *m_records) {
        // Count numbers the SISAN elements from 1 in list order. Every record writes all
        // kSisanFields elements in table order, empty ones included, and the first writer failure
        // returns 0 at once.
        const std::string count = std::to_string(++number);
        if (!writer->OpenTag("SISAN", 2, "Count", count.c_str())) return 0;
        for (int f = 0; f < kSisanFieldCount; ++f) {
            if (!writer->WriteElement(kSisanFields[f].element, record.fields[f].c_str(), 3)) {
                return 0;
            }
        }
        if (!writer->CloseTag("SISAN", 2)) return 0;
        progress.Pulse();
    }
    if (!writer->CloseTag("DATA", 1)) return 0;
    // Pulse marks each record, and Advance completes the range once DATA has closed.
    progress.Advance();
    return 1;
}

void ClOutPutXML::OutputXml(const char* path, short functionId, const StDATAINFO* data) {
    const auto basic = [](const StDATAINFO& set) {
        const char* rounding = RoundingSettingText(set.rounding);
        // A rounding mode the target cannot be told fails the file rather than guess.
        return frame::BasicBlock{
            .extras = {
                {"HASUU_SYOUKYAKU", rounding ? std::optional<std::string>(rounding) : std::nullopt},
                {"HASUU_ZANZON", "1"}}};
    };
    frame::WriteDataSetFile(path, functionId, data, m_progress,
                            {kGyoumuPrefix, kBlockUnits, basic,
                             [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
                                 return OutputData(&w, progress);
                             }});
}

}  // namespace depreciation_link
