// The writer of the financial-statement exchange file: the SYSTEM and BASIC blocks, then the
// statements, the notes and the general-ledger detail under DATA. The file replaces its target
// only when every block was written; a failed write leaves the previous file as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "books/records.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "statements/Indicator.h"
#include "statements/Records.h"
#include "win/types.h"

namespace statements {

// GYOUMUPREFIX of the corporate-tax build, and of the group-aggregation build and the
// consolidated-tax program.
inline constexpr const char* kGyoumuPrefixQF54 = "QF54";
inline constexpr const char* kGyoumuPrefixQP58 = "QP58";

class ClOutPutXML {
public:
    // `gyoumuPrefix` is the build's GYOUMUPREFIX text; the writer keeps its own copy.
    explicit ClOutPutXML(const char* gyoumuPrefix);
    ClOutPutXML(const ClOutPutXML&) = delete;
    ClOutPutXML& operator=(const ClOutPutXML&) = delete;
    virtual ~ClOutPutXML();

    // Everything handed in is borrowed and must outlive OutputXml. The writer's share of the
    // progress dialog may have no dialog: the writer then only writes.
    void SetProgress(const frame::ProgressRange& progress) { m_progress = progress; }
    void SetItemList(const ItemList* items) { m_items = items; }
    // The ledger detail, read account by account while DATA is written.
    void SetLedgerSource(LedgerSource* source) { m_ledgerSource = source; }
    // Owner of the warning boxes raised while writing; null shows none.
    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    // 1 shareholders' equity, 2 members' equity; written as Select.
    void SetStatementType(short type) { m_statementType = type; }
    // The notes block is written only when `notes` is 1. The display flags are one byte per
    // note group; a group beyond `flagCount` counts as not displayed.
    void SetNotes(BOOL notes, const NoteLines* lines, const BYTE* flags,
                  std::size_t flagCount = kNoteFlagCount);

    // Writes the whole file at `path` (a Windows path) and returns once it replaced its target;
    // a failure leaves the target untouched and raises the write fault.
    void OutputXml(const char* path, short functionId, StDATAINFO* data);

    BOOL OutputData(frame::ClXMLWriter* writer, StDATAINFO* data,
                    const frame::ProgressRange& progress);

private:
    std::string m_gyoumuPrefix;
    frame::ProgressRange m_progress;
    const ItemList* m_items = nullptr;
    LedgerSource* m_ledgerSource = nullptr;
    HWND m_owner = nullptr;
    short m_statementType = 1;
    BOOL m_notes = 0;
    const NoteLines* m_noteLines = nullptr;
    const BYTE* m_noteFlags = nullptr;
    std::size_t m_noteFlagCount = 0;
    // The last unit the DATA block reached, counted from its start: the ledger detail moves it
    // account by account.
    int m_dataReached = 0;
};

}  // namespace statements
