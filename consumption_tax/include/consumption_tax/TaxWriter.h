// The writer of the consumption-tax exchange file: the program's elements of BASIC and the DATA
// block with the two refund statements, from the report (the settings, the aggregation's totals
// or the saved return), in the frame's document. Each failed block asks the user whether to go
// on; the file replaces its target only when every block was written.
#pragma once

#include <cstdint>
#include <functional>

#include "books/records.h"
#include "classlib/classlib.h"
#include "consumption_tax/TaxReport.h"
#include "frame/document/ExchangeBlocks.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "frame/run/Indicator.h"

namespace consumption_tax {

extern const char* const kSystemBlockQuestion;
extern const char* const kBasicBlockQuestion;
extern const char* const kDataBlockQuestion;

// Where the BASIC block takes the fiscal year, the transitional-rate answer and the 2割特例.
enum class BasicSource { Aggregation = 0, SavedReturn = 1 };

class ClTaxWriter {
public:
    // The report and the data record are borrowed and must outlive the writer. `progress` may
    // be absent: the file is then written without showing anything.
    ClTaxWriter(const TaxReport& report, const StDATAINFO& data, short functionId,
                frame::ProgressRange progress = {});

    // The whole file at `path` (a Windows path) by the aggregation or from the saved return
    // (with the saved return's own method bytes), the questions after a failed block over
    // `owner`. Raises the run's write fault when the file could not be completed, as one the
    // user has been told of when they stopped at a question (its box was the failure's).
    void OutputXmlBySum(CWnd* owner, const char* path, BYTE niwari, BYTE sales, BYTE purchase);
    void OutputXmlBySave(CWnd* owner, const char* path);

    // BASIC: the fiscal year and the program's elements by `source`.
    frame::BasicBlock OutputBasic(BasicSource source, BYTE niwari) const;
    // One block each: 1 written, or 0 at the first failed write or amount out of range.
    int OutputDataBySum(frame::ClXMLWriter* writer, BYTE niwari, BYTE sales, BYTE purchase);
    int OutputKanpuHojinBySum(frame::ClXMLWriter* writer);
    int OutputKanpuKojinBySum(frame::ClXMLWriter* writer);
    int OutputDataBySave(frame::ClXMLWriter* writer, BYTE niwari, BYTE sales, BYTE purchase);
    int OutputKanpuHojinBySave(frame::ClXMLWriter* writer);
    int OutputKanpuKojinBySave(frame::ClXMLWriter* writer);

    // Writes the amount in whole yen by the report's rounding kind, empty when it is zero or
    // when `suppress` is set.
    static int WriteAmountElement(frame::ClXMLWriter* writer, const TaxReport& report,
                                  const char* name, std::int64_t amount, int suppress);
    static int HasTransitionalRateAmounts(const TaxReport& report);

private:
    // The document of both methods: SYSTEM, then `basic` and `dataBlock`.
    void WriteReport(CWnd* owner, const char* path, frame::BasicBlock basic,
                     const std::function<int(frame::ClXMLWriter&)>& dataBlock);

    const TaxReport& m_report;
    const StDATAINFO& m_data;
    short m_functionId;
    frame::ProgressRange m_progress;
};

}  // namespace consumption_tax
