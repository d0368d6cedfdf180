// The application object of the consumption-tax link: its own steps of the run (data set, saved
// return, conditions dialog, pre-output checks, aggregation under the progress dialog, then the
// file by ClTaxWriter).
#pragma once

#include <optional>
#include <string>

#include "books/BkrTax.h"
#include "books/records.h"
#include "classlib/classlib.h"
#include "consumption_tax/AddTax.h"
#include "consumption_tax/ConditionEntry.h"
#include "consumption_tax/SavedReturn.h"
#include "consumption_tax/TaxReport.h"
#include "frame/run/Indicator.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"

namespace consumption_tax {

constexpr short kDefaultFunctionId = 1;

// Resource 131, the progress dialog of the aggregation: the main bar 1019 counting 0..1000 above
// the activity bar 1024, whose sweep makes eleven moves with the window brought to the front at
// each; 221 × 44 units.
inline constexpr frame::IndicatorLayout kAddTaxLayout{131, 1019, 1024, 1000, false, true, 10, 44};

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;
extern const char* const kJigyoBunrui6Message;
extern const char* const kImportClassMessage;
extern const char* const kOldRateQuestion;

class ClControlZVA51 : public frame::LinkApp {
public:
    ClControlZVA51();

    // The saved return of the data set; an empty one when none is saved or the data set was not
    // found. Raises the books fault when the return is damaged or cannot be read.
    static SavedReturn LoadTaxSaveInfo(const StDATAINFO& data);
    // One display text of the conditions dialog for the data set and its consumption-tax
    // settings: 0 company and 1 period (the frame's caption texts), 2 taxation, 3 the deduction
    // label and 4 its value.
    static std::string GetDisplayText(int kind, const StDATAINFO* data,
                                      const StSHOHIZEIINFO& settings);

private:
    int RunLink() override;
    // What the conditions dialog shows of the saved return and the settings.
    ConditionInputs DialogInputs(const StDATAINFO& data, const TaxReport& report) const;
    // The pre-output checks, their boxes over `owner`; FALSE with the result set when the user
    // stops the run.
    BOOL RunChecks(ClAddTax& addTax, CWnd* owner, BYTE taxationType, short start, BYTE* niwari);
    // The aggregation into the report, passing `progress` step by step; raises the fault when
    // the library failed.
    void Aggregate(ClAddTax& addTax, const frame::ProgressRange& progress, const StDATAINFO& data,
                   short start, short end, TaxReport& report);
    long MonthDate(short month, bool last) const;

    ClSetData* m_sets = nullptr;
};

}  // namespace consumption_tax
