// The application object of the income-tax return link: one whole run inside InitInstance (link
// connection, caller's command line, program level, data set, conditions dialog, the statement
// collected and written under the progress dialog, the warnings and the completion message), and
// the result reported to the caller in ExitInstance.
#pragma once

#include "books/BkrAoSiro.h"
#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/Indicator.h"
#include "frame/LinkRun.h"
#include "frame/RunSteps.h"
#include "income_tax/OutPutXML.h"

class ClSetData;

namespace income_tax {

constexpr short kDefaultFunctionId = 1;

// The progress dialog: resource 131, main bar 1018, activity bar 1020, 0..1000.
inline constexpr frame::IndicatorLayout kIndicatorLayout{131, 1018, 1020, 1000, false, false};

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;
extern const char* const kNotIndividualMessage;

class ClControlZVQB52 : public CWinApp {
public:
    ClControlZVQB52();
    ~ClControlZVQB52() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    int GetResult() const { return m_run.result; }

    // The selected data set's record: 0 when out is null, otherwise 1, the record zeroed when no
    // data set matches; walkFailed tells a walk that could not be finished.
    int GetSelectedDataInfo(StDATAINFO* out, bool* walkFailed = nullptr);

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL RunLink();

    frame::LinkRunState m_run;
    ItemList m_items;
    StAOSUMINFO_TSUKIBETSU m_monthly{};
    SavedBlocks m_blocks{};
    IncomeFigures m_figures{};
    WarningFlags m_flags{};
    ClSetData* m_sets = nullptr;  // borrowed from the data manager
};

}  // namespace income_tax
