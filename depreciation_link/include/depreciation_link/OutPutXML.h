// The writer of the depreciation exchange file: the SYSTEM block, a BASIC block with the company,
// the fiscal period and the rounding settings, and one SISAN element per record under DATA. The
// file replaces its target only when every block was written; a failed write leaves the previous
// file as it was.
#pragma once

#include "books/records.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/Sisan.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "win/types.h"

namespace depreciation_link {

inline constexpr const char* kGyoumuPrefix = "QB52";

// HASUU_SYOUKYAKU of a rounding mode (0 half up, 1 up, 2 down); null for any other mode.
const char* RoundingSettingText(int mode);

class ClOutPutXML {
public:
    ClOutPutXML() = default;
    ClOutPutXML(const ClOutPutXML&) = delete;
    ClOutPutXML& operator=(const ClOutPutXML&) = delete;
    virtual ~ClOutPutXML();

    // Everything handed in is borrowed and must outlive OutputXml. The writer's share of the
    // progress dialog (100 units a block) may have no dialog: the writer then only writes.
    void SetProgress(const frame::ProgressRange& progress) { m_progress = progress; }
    void SetSisanList(const SisanList* records) { m_records = records; }

    // Writes the whole file at `path` (a Windows path) and returns once it replaced its target;
    // a failure leaves the target untouched and raises the write fault.
    void OutputXml(const char* path, short functionId, const StDATAINFO* data);

    // DATA: 1, or 0 at the first failed write.
    int OutputData(frame::ClXMLWriter* writer, const frame::ProgressRange& progress);

private:
    frame::ProgressRange m_progress;
    const SisanList* m_records = nullptr;
};

}  // namespace depreciation_link
