// The application object of the income-tax depreciation link: its own steps of the run (data set,
// conditions dialog, the register loaded and converted under the progress dialog, exchange file).
#pragma once

#include <optional>

#include "books/records.h"
#include "classlib/classlib.h"
#include "depreciation_link/AssetLoad.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/Sisan.h"
#include "frame/run/CallerLine.h"
#include "frame/run/LinkApp.h"
#include "frame/run/RunTexts.h"

namespace depreciation_link {

// Result codes, also the exit status.
using frame::kResultCancelled;
using frame::kResultError;
using frame::kResultWritten;

constexpr short kDefaultFunctionId = 2;

using frame::kOutputFailedMessage;
extern const char* const kOutputDoneMessage;

class ClControlZVQB52_G : public frame::LinkApp {
public:
    ClControlZVQB52_G();

private:
    int RunLink() override;
    void ReleaseRun() override;
    // Load, conversion and write under the progress dialog; a step that fails raises its fault.
    void Export(const frame::ProgressRange& scale, const StDATAINFO& data, short categoryCode,
                const char* outputPath);

    ClSetData* m_pSetData = nullptr;

    FixedAssetList m_assets;
    SisanList m_records;
};

}  // namespace depreciation_link
