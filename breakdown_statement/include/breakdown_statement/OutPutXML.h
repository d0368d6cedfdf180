// The writer of the account-balance exchange file: SYSTEM, BASIC (company and fiscal year) and
// DATA with one KANJYOKAMOKU per account holding its HOJYOKAMOKU sub-accounts.
#pragma once

#include <string>

#include "books/records.h"
#include "breakdown_statement/Indicator.h"
#include "breakdown_statement/Records.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/document/ItemTexts.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"

namespace breakdown_statement {

using frame::AmountText;
using frame::ToFullWidth32;

class ClOutPutXML {
public:
    ClOutPutXML();
    virtual ~ClOutPutXML();
    ClOutPutXML(const ClOutPutXML&) = delete;
    ClOutPutXML& operator=(const ClOutPutXML&) = delete;

    // The writer's share of the progress dialog, which may have no dialog.
    void SetProgress(const frame::ProgressRange& progress) { m_progress = progress; }
    void SetItemList(const ItemList* items) { m_pItemList = items; }

    // Returns once the whole document was written and replaced the file at `path`; a failure
    // leaves what was there before and raises the write fault.
    void OutputXml(const char* path, short functionId, const StDATAINFO* data);

    // Every account once, with the sub-accounts that follow it in the list and share its account
    // code; an account element closes at the account's total record, the next account or the end.
    // Sub-accounts without their account in front of them are left out.
    BOOL OutputData(frame::ClXMLWriter* writer, const frame::ProgressRange& progress);

private:
    frame::ProgressRange m_progress;
    const ItemList* m_pItemList = nullptr;
};

}  // namespace breakdown_statement
