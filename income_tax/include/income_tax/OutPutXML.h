// The income-tax return exchange file: REPORT with SYSTEM, BASIC and DATA, and inside DATA the
// statement of the chosen income kind (business, other, real estate or agriculture) from the
// collected statement lines, the monthly amounts and the saved parts of the return.
#pragma once

#include <vector>

#include "books/records.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"
#include "income_tax/Records.h"
#include "income_tax/Tables.h"

namespace income_tax {

class ClOutPutXML {
public:
    ClOutPutXML() = default;
    virtual ~ClOutPutXML();

    // The writer's share of the progress dialog, which may have no dialog.
    void SetProgress(const frame::ProgressRange& progress) { m_progress = progress; }
    void SetItemList(const ItemList* items) { m_items = items; }
    void SetMonthly(const StAOSUMINFO_TSUKIBETSU* monthly) { m_monthly = monthly; }
    void SetBlocks(const SavedBlocks* blocks) { m_blocks = blocks; }
    void SetIncomeFigures(const IncomeFigures* figures) { m_figures = figures; }
    void SetWarningFlags(WarningFlags* flags) { m_flags = flags; }
    void SetIncomeKind(short kind) { m_incomeKind = kind; }

    // Writes the whole file; only a complete file replaces the target. When anything failed the
    // target is as it was and the write fault is raised.
    void OutputXml(const char* path, unsigned short functionId, const StDATAINFO* data);

    BOOL OutputData(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputIppan(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputFudousan(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputNougyou(frame::ClXMLWriter* writer, const StDATAINFO* data);
    BOOL OutputPLItems(frame::ClXMLWriter* writer, const std::vector<PLItem>& table);
    BOOL OutputBSItems(frame::ClXMLWriter* writer, const std::vector<BSItem>& table);

    // The first line with the item code, or a line of zeros.
    StAOSUMINFO FindItem(int code) const;

private:
    void Flag(int index);
    // The record of a saved part; null when it was not handed out.
    const BYTE* Saved(int part, int record) const;
    // The amount of the profit-and-loss line `lineNo` at its own position in the list; a list
    // without that line there raises the fault naming the line and what stands in its place.
    bool DeductionBase(int lineNo, long long* amount) const;
    BOOL OutputTokusyuJijou(frame::ClXMLWriter* writer, const BYTE* record, std::size_t width,
                            std::size_t count, bool flag);
    BOOL OutputAoiroKoujo(frame::ClXMLWriter* writer, const StDATAINFO* data, bool agriculture);

    frame::ProgressRange m_progress;
    const ItemList* m_items = nullptr;
    const StAOSUMINFO_TSUKIBETSU* m_monthly = nullptr;
    const SavedBlocks* m_blocks = nullptr;
    const IncomeFigures* m_figures = nullptr;
    WarningFlags* m_flags = nullptr;
    short m_incomeKind = 0;
};

}  // namespace income_tax
