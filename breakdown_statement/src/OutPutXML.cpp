#include "breakdown_statement/OutPutXML.h"

#include <cstdio>

#include "books/Vocabulary.h"
#include "classlib/CFile.h"
#include "frame/ExchangeBlocks.h"
#include "frame/ExchangeDocument.h"

namespace breakdown_statement {

namespace {

constexpr const char* kGyoumuPrefix = "QM56";
constexpr int kSystemUnits = 100;
constexpr int kBasicUnits = 100;

std::string CountText(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", number);
    return text;
}

}  // namespace

ClOutPutXML::ClOutPutXML() = default;

ClOutPutXML::~ClOutPutXML() = default;

BOOL ClOutPutXML::OutputSystem(frame::ClXMLWriter* writer, short functionId) {
    return frame::OutputSystemStep(writer, kGyoumuPrefix, functionId, m_pIndicator, m_progressBase,
                                   m_progressBase + kSystemUnits);
}

BOOL ClOutPutXML::OutputBasic(frame::ClXMLWriter* writer, const StDATAINFO* data) {
    frame::BasicBlockOptions options;
    options.nameBytes = frame::kShortNameBytes;
    options.pattern = false;
    if (!frame::OutputBasicBlock(
            writer, data, [this] { frame::PulseProgress(m_pIndicator); }, options))
        return FALSE;
    frame::AdvanceProgress(m_pIndicator, m_progressBase + kSystemUnits,
                           m_progressBase + kSystemUnits + kBasicUnits);
    return TRUE;
}

BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer) {
    if (!writer || !m_pItemList) return FALSE;
    if (!writer->OpenTag("DATA", 1)) return FALSE;
    int accountNo = 1;
    int subNo = 1;
    bool open = false;
    long openAccount = 0;
    auto closeAccount = [&] {
        open = false;
        ++accountNo;
        return writer->CloseTag("KANJYOKAMOKU", 2);
    };
    for (const auto& item : *m_pItemList) {
        frame::PulseProgress(m_pIndicator);
        const long account = books::AccountOf(item->code);
        const long sub = books::SubAccountOf(item->code);
        const std::string amount = AmountText(item->balance);
        if (sub == 0) {
            if (open && account == openAccount) {
                // The account's total record ends its element.
                if (!closeAccount()) return FALSE;
                continue;
            }
            if (open && !closeAccount()) return FALSE;
            const std::string count = CountText(accountNo);
            const std::string code = std::to_string(account);
            if (!writer->OpenTag("KANJYOKAMOKU", 2, "Count", count.c_str()) ||
                !writer->WriteElement("KANJYOKAMOKU_CODE", code.c_str(), 3) ||
                !writer->WriteElement("KANJYOKAMOKU_NAME", item->name, 3) ||
                !writer->WriteElement("KANJYOKAMOKU_ZANDAKA", amount.c_str(), 3)) {
                return FALSE;
            }
            open = true;
            openAccount = account;
            subNo = 1;
            continue;
        }
        // A sub-account whose account was left out goes with it.
        if (!open || account != openAccount) continue;
        const std::string count = CountText(subNo++);
        const std::string code = std::to_string(sub);
        if (!writer->OpenTag("HOJYOKAMOKU", 3, "Count", count.c_str()) ||
            !writer->WriteElement("HOJYOKAMOKU_CODE", code.c_str(), 4) ||
            !writer->WriteElement("HOJYOKAMOKU_NAME", item->name, 4) ||
            !writer->WriteElement("HOJYOKAMOKU_ZANDAKA", amount.c_str(), 4) ||
            !writer->CloseTag("HOJYOKAMOKU", 3)) {
            return FALSE;
        }
    }
    if (open && !closeAccount()) return FALSE;
    if (!writer->CloseTag("DATA", 1)) return FALSE;
    frame::AdvanceProgress(m_pIndicator, m_progressBase + kSystemUnits + kBasicUnits,
                           kProgressUnits);
    return TRUE;
}

int ClOutPutXML::OutputXml(const char* path, short functionId, const StDATAINFO* data) {
    if (!path || !data) return 0;
    const frame::ExchangeDocument document{
        .path = path,
        .progress = m_pIndicator,
        .system = [&](frame::ClXMLWriter& w) { return OutputSystem(&w, functionId); },
        .basic = [&](frame::ClXMLWriter& w) { return OutputBasic(&w, data); },
        .data = [&](frame::ClXMLWriter& w) { return OutputData(&w); },
        .goOnAfterFailure = nullptr,
    };
    return frame::WriteExchangeDocument(document) == frame::DocumentOutcome::Written ? 1 : 0;
}

}  // namespace breakdown_statement
