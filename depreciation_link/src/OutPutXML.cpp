#include "depreciation_link/OutPutXML.h"

#include <cstring>
#include <string>

#include "classlib/CFile.h"
#include "frame/ExchangeBlocks.h"
#include "frame/ExchangeDocument.h"

namespace depreciation_link {

namespace {

constexpr int kBlockUnits = 100;

}  // namespace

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

int ClOutPutXML::OutputSystem(frame::ClXMLWriter* writer, short functionId) {
    return frame::OutputSystemStep(writer, kGyoumuPrefix, functionId, m_indicator, m_progressBase,
                                   m_progressBase + kBlockUnits)
               ? 1
               : 0;
}

int ClOutPutXML::OutputBasic(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    if (!writer || !data) return 0;
    const std::string name = frame::FullWidthCompanyName(*data);
    const std::string from = std::to_string(data->periodStart);
    const std::string to = std::to_string(data->periodEnd);
    const char* rounding = RoundingSettingText(data->rounding);

    if (!writer->OpenTag("BASIC", 1)) return 0;
    const std::pair<const char*, const char*> elements[] = {
        {"KOMONSAKINAME", name.c_str()}, {"JIGYOUNENDOFROM", from.c_str()},
        {"JIGYOUNENDOTO", to.c_str()},   {"HASUU_SYOUKYAKU", rounding},
        {"HASUU_ZANZON", "1"},
    };
    for (const auto& [element, value] : elements) {
        // A rounding mode the target cannot be told fails the file rather than guess.
        if (!value || !writer->WriteElement(element, value, 2)) return 0;
        frame::PulseProgress(m_indicator);
    }
    if (!writer->CloseTag("BASIC", 1)) return 0;
    frame::AdvanceProgress(m_indicator, m_progressBase + kBlockUnits,
                           m_progressBase + 2 * kBlockUnits);
    return 1;
}

int ClOutPutXML::OutputData(frame::ClXMLWriter* writer) {
    if (!writer || !m_records) return 0;
    if (!writer->OpenTag("DATA", 1)) return 0;
    long long number = 0;
    for (const SisanRecord& record : *m_records) {
        const std::string count = std::to_string(++number);
        if (!writer->OpenTag("SISAN", 2, "Count", count.c_str())) return 0;
        for (int f = 0; f < kSisanFieldCount; ++f) {
            if (!writer->WriteElement(kSisanFields[f].element, record.fields[f].c_str(), 3)) {
                return 0;
            }
        }
        if (!writer->CloseTag("SISAN", 2)) return 0;
        frame::PulseProgress(m_indicator);
    }
    if (!writer->CloseTag("DATA", 1)) return 0;
    frame::AdvanceProgress(m_indicator, m_progressBase + 2 * kBlockUnits,
                           m_progressBase + 3 * kBlockUnits);
    return 1;
}

int ClOutPutXML::OutputXml(const char* path, short functionId, const StDATAINFO* data) {
    if (!path || !data) return 0;
    const frame::ExchangeDocument document{
        .path = path,
        .progress = m_indicator,
        .system = [&](frame::ClXMLWriter& w) { return OutputSystem(&w, functionId); },
        .basic = [&](frame::ClXMLWriter& w) { return OutputBasic(&w, data); },
        .data = [&](frame::ClXMLWriter& w) { return OutputData(&w); },
        .goOnAfterFailure = nullptr,
    };
    return frame::WriteExchangeDocument(document) == frame::DocumentOutcome::Written ? 1 : 0;
}

}  // namespace depreciation_link
