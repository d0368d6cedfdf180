// The application object of the income-tax return link: its own steps of the run (data set,
// conditions dialog, the statement collected and written under the progress dialog, the warnings
// and the completion message).
#pragma once

#include "books/BkrAoSiro.h"
#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/run/Indicator.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"
#include "income_tax/Records.h"

class ClSetData;

namespace income_tax {

constexpr short kDefaultFunctionId = 1;

// The progress dialog: resource 131, main bar 1018, activity bar 1020, 0..1000.
inline constexpr frame::IndicatorLayout kIndicatorLayout{131, 1018, 1020, 1000, false, false};

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;
extern const char* const kNotIndividualMessage;

class ClControlZVQB52 : public frame::LinkApp {
public:
    ClControlZVQB52();

    // The selected data set's record: 0 when out is null, otherwise 1, the record zeroed when no
    // data set matches; walkFailed tells a walk that could not be finished.
    int GetSelectedDataInfo(StDATAINFO* out, bool* walkFailed = nullptr);

private:
    int RunLink() override;
    void ReleaseRun() override;

    ItemList m_items;
    StAOSUMINFO_TSUKIBETSU m_monthly{};
    SavedBlocks m_blocks{};
    IncomeFigures m_figures{};
    WarningFlags m_flags{};
    ClSetData* m_sets = nullptr;  // borrowed from the data manager
};

}  // namespace income_tax
