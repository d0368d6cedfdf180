/*
 * Writes the DATA block of the breakdown statement's exchange file from the item list. OutputXml
 * gives WriteDataSetFile the business prefix, the progress share of the SYSTEM and BASIC blocks, a
 * basic block with short names, and a callback to OutputData. OutputData takes an account's sub-0
 * record, then its sub-accounts, with a second sub-0 record of the same account closing it.
 */
#include "breakdown_statement/OutPutXML.h"

#include <cstdio>

#include "books/Vocabulary.h"
#include "classlib/CFile.h"
#include "frame/document/ExchangeDocument.h"

namespace breakdown_statement {

namespace {

constexpr const char* kGyoumuPrefix = "QM56";
// SYSTEM and BASIC take this many units of the writer's range each, DATA the rest.
constexpr int kBlockUnits = 100;

// Pads to four columns: 7 gives "   7", while 12345 stays "12345".
std::string CountText(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", number);
    return text;
}

}  // namespace

ClOutPutXML::ClOutPutXML() = default;

ClOutPutXML::~ClOutPutXML() = default;

// Returns FALSE on a missing writer or list, or at the first failed write, leaving open tags
// unclosed. Progress pulses once per item and advances once at the end.
BOOL ClOutPutXML::OutputData(frame::ClXMLWriter* writer, const frame::ProgressRange& progress) {
    if (!writer || !m_pItemList) return FALSE;
    if (!writer->OpenTag("DATA", 1)) return FALSE;
    int accountNo = 1;
    int subNo = 1;
    bool open = false;
    long openAccount = 0;
    // Closing an account also steps accountNo, so the Count attributes number accounts 1, 2, 3 in
    // the order they opened.
    auto closeAccount = [&] {
        open = false;
        ++accountNo;
        return writer->CloseTag("KANJYOKAMOKU", 2);
    };
    for (const auto& item : *m_pItemList) {
        progress.Pulse();
        const long account = books::AccountOf(item->code);
        const long sub = books::SubAccountOf(item->code);
        const std::string amount = AmountText(item->balance);
        // A sub-0 item either closes the open account with the same number, or closes any other
        // open account and opens its own.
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
    // The last account may have no total record, so it is closed here.
    if (open && !closeAccount()) return FALSE;
    if (!writer->CloseTag("DATA", 1)) return FALSE;
    progress.Advance();
    return TRUE;
}

void ClOutPutXML::OutputXml(const char* path, short functionId, const StDATAINFO* data) {
    frame::WriteDataSetFile(
        path, functionId, data, m_progress,
        {kGyoumuPrefix, kBlockUnits,
         [](const StDATAINFO&) { return frame::BasicBlock{.nameBytes = frame::kShortNameBytes}; },
         [&](frame::ClXMLWriter& w, const frame::ProgressRange& progress) {
             return OutputData(&w, progress);
         }});
}

}  // namespace breakdown_statement
