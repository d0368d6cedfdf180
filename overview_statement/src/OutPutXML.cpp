#include "overview_statement/OutPutXML.h"

#include <cstdio>

#include "classlib/CFile.h"
#include "frame/document/ExchangeDocument.h"

namespace overview_statement {

namespace {

// SYSTEM and BASIC take this many units of the writer's range each, DATA the rest.
constexpr int kBlockUnits = 100;

bool Written(const std::string& elementName) {
    return elementName.find('-') == std::string::npos;
}

}  // namespace

int CalendarMonth(int fromMonth, int nn) {
    const int e = fromMonth + nn;
    return e - 1 <= 12 ? e - 1 : e - 13;
}

int ClOutPutXML::OutputData(frame::ClXMLWriter* writer, short fromMonth,
                            const frame::YearMonths& year, const frame::ProgressRange& progress) {
    if (!writer || !m_pItems) return 0;
    if (!writer->OpenTag("DATA", 1)) return 0;
    const short bound = AnnualBound(m_edition);
    std::size_t monthly = 0;
    bool open = false;
    for (; monthly < m_pItems->size(); ++monthly) {
        const ItemRecord& item = (*m_pItems)[monthly];
        progress.Pulse();
        if (item.itemCode >= bound) break;
        if (item.itemCode == 1) {
            if (!writer->OpenTag("SYUYOUKAMOKU", 3)) return 0;
            open = true;
        }
        if (Written(item.elementName) &&
            !writer->WriteElement(item.elementName.c_str(), AmountText(item.values[0]).c_str(),
                                  4)) {
            return 0;
        }
        if (item.itemCode == bound - 1) {
            if (!writer->CloseTag("SYUYOUKAMOKU", 3)) return 0;
            open = false;
        }
    }
    // The item files put item 1 first and close the annual items with bound - 1; a list that
    // does not is refused when it is read, so the block is always closed here.
    if (open) return 0;
    if (monthly == m_pItems->size() || (*m_pItems)[monthly].itemCode != bound) monthly = 0;
    if (!writer->OpenTag("TUKIBETUURIAGEDAKA", 3)) return 0;
    char name[80];
    for (int nn = 1; nn <= 12; ++nn) {
        progress.Pulse();
        std::snprintf(name, sizeof name, "TUKIBETU_%02d", nn);
        // A short last month bears the name of the calendar month it closes in.
        const short month = year.NameOf(nn);
        const int shown = month != 0 ? month : CalendarMonth(fromMonth, nn);
        if (!writer->WriteElement(name, std::to_string(shown).c_str(), 4)) {
            return 0;
        }
        for (std::size_t i = monthly; i < m_pItems->size(); ++i) {
            const ItemRecord& item = (*m_pItems)[i];
            if (!Written(item.elementName)) continue;
            std::snprintf(name, sizeof name, "%s%02d", item.elementName.c_str(), nn);
            if (!writer->WriteElement(
                    name, AmountText(item.values[static_cast<std::size_t>(nn)]).c_str(), 4)) {
                return 0;
            }
        }
    }
    if (!writer->CloseTag("TUKIBETUURIAGEDAKA", 3) || !writer->CloseTag("DATA", 1)) return 0;
    progress.Advance();
    return 1;
}

void ClOutPutXML::OutputXml(const char* path, short functionId, int /*unused*/, short fromMonth,
                            const StDATAINFO* data) {
    frame::WriteDataSetFile(
        path, functionId, data, m_progress,
        {kGyoumuPrefix, kBlockUnits,
         [](const StDATAINFO&) { return frame::BasicBlock{.nameBytes = frame::kShortNameBytes}; },
         [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
             return OutputData(&w, fromMonth, frame::YearMonths::Of(*data), progress);
         }});
}

}  // namespace overview_statement
