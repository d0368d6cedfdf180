// The application object of the consumption-tax link: its own steps of the run (data set, saved
// return, conditions dialog, pre-output checks, aggregation under the progress dialog, the
// exchange file block by block). The writers of the file are its members, each
// writing from a report value (the settings, the aggregation's totals and the saved return).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "books/BkrTax.h"
#include "books/records.h"
#include "classlib/classlib.h"
#include "consumption_tax/AddTax.h"
#include "consumption_tax/TaxReport.h"
#include "frame/LinkApp.h"
#include "frame/RunTexts.h"
#include "frame/XMLWriter.h"

namespace consumption_tax {

constexpr short kDefaultFunctionId = 1;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;
extern const char* const kSystemBlockQuestion;
extern const char* const kBasicBlockQuestion;
extern const char* const kDataBlockQuestion;
extern const char* const kJigyoBunrui6Message;
extern const char* const kImportClassMessage;
extern const char* const kOldRateQuestion;

// Byte offsets of fields of the saved return.
namespace save {
constexpr int kTaxationKind = 3;  // 2 simplified, 1 otherwise
constexpr int kDeduction = 4;     // deduction method + 1
constexpr int kSalesMethod = 6;
constexpr int kPurchaseMethod = 7;
constexpr int kTransitional = 8;
constexpr int kPeriodStart = 9;
constexpr int kPeriodEnd = 13;
constexpr int kYearFirst = 17;
constexpr int kYearLast = 21;
constexpr int kRangeFirst = 29;
constexpr int kRangeLast = 33;
constexpr int kInterim = 39;  // interim flag + 1
constexpr int kNiwari = 17344;
}  // namespace save

class ClControlZVA51 : public frame::LinkApp {
public:
    ClControlZVA51();

    // Reads the saved return into the buffer; TRUE when it fits the data set and its settings.
    // `damaged` tells a saved return that cannot be taken apart from one that does not fit.
    BOOL LoadTaxSaveInfo(BYTE* buffer, const StDATAINFO* data, const StSHOHIZEIINFO& settings,
                         bool* damaged = nullptr);
    // One display text of the conditions dialog for the data set and its consumption-tax
    // settings: 0 company and 1 period (the frame's caption texts), 2 taxation, 3 the deduction
    // label and 4 its value.
    static std::string GetDisplayText(int kind, const StDATAINFO* data,
                                      const StSHOHIZEIINFO& settings);

    // The writers of the blocks from the report; each answers 1 written or 0 at the first
    // failed write or amount out of range.
    int OutputSystem(frame::ClXMLWriter* writer);
    int OutputBasic(frame::ClXMLWriter* writer, const TaxReport& report, const StDATAINFO* data,
                    int source, BYTE niwari);
    int OutputDataBySum(frame::ClXMLWriter* writer, const TaxReport& report, const StDATAINFO* data,
                        BYTE niwari, BYTE sales, BYTE purchase);
    int OutputKanpuHojinBySum(frame::ClXMLWriter* writer, const TaxReport& report,
                              const StDATAINFO* data);
    int OutputKanpuKojinBySum(frame::ClXMLWriter* writer, const TaxReport& report,
                              const StDATAINFO* data);
    // The saved-return method: the whole file (FALSE when the user stops after a failed block,
    // or when the file could not be opened or completed), its DATA block and statements.
    BOOL OutputXmlBySave(CWnd* owner, const char* path, const TaxReport& report,
                         const StDATAINFO* data, BYTE niwari, BYTE sales, BYTE purchase);
    int OutputDataBySave(frame::ClXMLWriter* writer, const TaxReport& report,
                         const StDATAINFO* data, BYTE niwari, BYTE sales, BYTE purchase);
    int OutputKanpuHojinBySave(frame::ClXMLWriter* writer, const TaxReport& report,
                               const StDATAINFO* data);
    int OutputKanpuKojinBySave(frame::ClXMLWriter* writer, const TaxReport& report,
                               const StDATAINFO* data);
    // Writes the amount in whole yen by the report's rounding kind, empty when it is zero or
    // when `suppress` is set.
    static int WriteAmountElement(frame::ClXMLWriter* writer, const TaxReport& report,
                                  const char* name, std::int64_t amount, int suppress);
    static int HasTransitionalRateAmounts(const TaxReport& report);

private:
    int RunLink() override;
    // The pre-output checks; FALSE with the result set when the run stops.
    BOOL RunChecks(ClAddTax& addTax, BYTE taxationType, short start, BYTE* niwari);
    // The aggregation under the progress dialog into the report; the fault when the library
    // failed.
    std::optional<frame::Fault> Aggregate(ClAddTax& addTax, const StDATAINFO& data, short start,
                                          short end, TaxReport& report);
    // The file block by block with a question after a failed block; TRUE only when every block
    // was written and the file replaced its target.
    BOOL WriteBySum(ClAddTax& addTax, const char* path, const TaxReport& report,
                    const StDATAINFO& data, BYTE niwari, BYTE sales, BYTE purchase);
    // The frame both methods share: the document with the SYSTEM block, then `basic` and
    // `dataBlock`, each failed block followed by the question whether to go on. A file that
    // could not be completed is the run's write fault; a stop at the question ends it with 2.
    BOOL WriteReport(CWnd* owner, const char* path,
                     const std::function<int(frame::ClXMLWriter&)>& basic,
                     const std::function<int(frame::ClXMLWriter&)>& dataBlock);
    long MonthDate(short month, bool last) const;

    ClSetData* m_sets = nullptr;
};

}  // namespace consumption_tax
