// The application object of the income-tax depreciation link: one whole run inside InitInstance
// (link connection, caller's command line, program level, data set, conditions dialog, the
// register loaded and converted under the progress dialog, exchange file), and the result
// reported to the caller in ExitInstance.
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "depreciation_link/AssetLoad.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/Sisan.h"
#include "frame/CallerLine.h"
#include "frame/LinkRun.h"
#include "frame/RunSteps.h"

namespace depreciation_link {

// Result codes, also the exit status.
using frame::kResultCancelled;
using frame::kResultError;
using frame::kResultWritten;

constexpr short kDefaultFunctionId = 2;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQB52_G : public CWinApp {
public:
    ClControlZVQB52_G();
    ~ClControlZVQB52_G() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    int GetResult() const { return m_run.result; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // From the data set to the written file; FALSE after every stop, with the result set.
    BOOL RunLink();
    // Load, conversion and write under the progress dialog; FALSE when one of them failed.
    bool Export(ClIndicator& indicator, const StDATAINFO& data, short categoryCode,
                const char* outputPath);

    frame::LinkRunState m_run;
    ClSetData* m_pSetData = nullptr;

    FixedAssetList m_assets;
    SisanList m_records;
    std::string m_failedAsset;  // the asset a failed conversion stopped at
};

}  // namespace depreciation_link
