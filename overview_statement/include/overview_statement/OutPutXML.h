// The overview-statement exchange file: SYSTEM, BASIC (the company name cut at 32 bytes, no
// PATTERN) and DATA with the annual amounts of the items in SYUYOUKAMOKU and the twelve months
// of the monthly items in TUKIBETUURIAGEDAKA.
#pragma once

#include <cstdint>
#include <string>

#include "books/records.h"
#include "frame/document/ItemTexts.h"
#include "frame/document/XMLWriter.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Fault.h"
#include "overview_statement/Indicator.h"
#include "overview_statement/Records.h"

namespace overview_statement {

// The target takes the same program prefix for both editions.
inline constexpr const char* kGyoumuPrefix = "QM55";

using frame::AmountText;
// The calendar month of fiscal month nn (1..12) of a year that opens with `fromMonth`.
int CalendarMonth(int fromMonth, int nn);

class ClOutPutXML {
public:
    ClOutPutXML() = default;
    virtual ~ClOutPutXML() = default;

    // The writer's share of the progress dialog, which may have no dialog.
    frame::ProgressRange m_progress;
    const ItemList* m_pItems = nullptr;
    int m_edition = kEditionQM55;

    // Returns once the whole file was written and replaced its target; otherwise the target stays
    // as it was and the write fault is raised.
    void OutputXml(const char* path, short functionId, int unused, short fromMonth,
                   const StDATAINFO* data);

    // `year` names the months it holds; a month past its end is named by the calendar from
    // fromMonth.
    int OutputData(frame::ClXMLWriter* writer, short fromMonth, const frame::YearMonths& year,
                   const frame::ProgressRange& progress);
};

}  // namespace overview_statement
