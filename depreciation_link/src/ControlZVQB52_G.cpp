#include "depreciation_link/ControlZVQB52_G.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "depreciation_link/ConditionEntry.h"
#include "depreciation_link/Indicator.h"
#include "depreciation_link/ListofItems.h"
#include "depreciation_link/OutPutXML.h"
#include "frame/ProgramLevel.h"
#include "win/winsys.h"

namespace depreciation_link {

const char* const kOutputDoneMessage = "減価償却の集計結果を正常に出力しました。";

namespace {

constexpr int kUseDataType = 2;

// The progress scale: load, conversion, then the writer from its base to the end of DATA.
constexpr short kLoadedUnits = 200;
constexpr short kConvertedUnits = 400;
constexpr short kWrittenUnits = 700;

// The selected data set must be found; a data list that cannot be read ends the run as silently.
const frame::DataSetPolicy kDataSetPolicy{.unreadableBox = false, .missingStops = true};

}  // namespace

BEGIN_MESSAGE_MAP(ClControlZVQB52_G, CWinApp)
END_MESSAGE_MAP()

ClControlZVQB52_G::ClControlZVQB52_G() {
    m_run.caller.functionId = kDefaultFunctionId;
}

ClControlZVQB52_G::~ClControlZVQB52_G() = default;

BOOL ClControlZVQB52_G::InitInstance() {
    AfxEnableControlContainer();
    ClConditionEntry::RegisterResource();
    ClIndicator::RegisterResource(kIndicatorLayout);
    // The program keeps the directory it was started in.
    const frame::LinkRunSetup setup{kFormName, kUseDataType, kDefaultFunctionId, false,
                                    kOutputFailedMessage};
    if (!frame::RunLinkProgram(setup, m_lpCmdLine, frame::kLevelQB52_G, m_run,
                               [this] { return RunLink(); })) {
        return FALSE;
    }
    return CWinApp::InitInstance();
}

BOOL ClControlZVQB52_G::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return FALSE;
    ClConditionEntry dialog(m_run.callerWnd, frame::MakeConditionFacts(data, m_pSetData, m_run));
    if (!frame::DialogGoesOn(dialog.DoModal(), IDOK, m_run)) return FALSE;
    const short categoryCode = dialog.GetCategoryCode();
    const std::string outputPath = dialog.GetOutputPath().str();

    ClIndicator indicator(kIndicatorLayout);
    frame::ProgressScope progress(indicator, m_run);
    if (!Export(indicator, data, categoryCode, outputPath.c_str())) {
        // A user started from the accounting product never sees standard error: the box names
        // the asset whose figure could not be written.
        std::string text = kOutputFailedMessage;
        if (!m_failedAsset.empty()) text += "\n\n" + m_failedAsset;
        progress.Fail(text.c_str());
        // Once the progress dialog was shown, the outcome travels in the result code alone.
        return TRUE;
    }
    indicator.Advance(kWrittenUnits, kProgressUnits);
    // The user learns of the file first; the settings line follows. A path the caller fixed is
    // never stored: the dialog keeps the one it read at start.
    indicator.MessageBox(kOutputDoneMessage, kFormName, MB_ICONINFORMATION);
    dialog.SaveLastCondition(categoryCode, m_run.caller.started ? nullptr : outputPath.c_str());
    return TRUE;
}

bool ClControlZVQB52_G::Export(ClIndicator& indicator, const StDATAINFO& data, short categoryCode,
                               const char* outputPath) {
    try {
        ClaListofItems items;
        if (!items.LoadFixedAssets(m_assets, data, categoryCode)) {
            frame::Explain(items.LastFault().Describe());
            return false;
        }
        indicator.Advance(0, kLoadedUnits);
        if (!items.ConvertToSisanRecords(m_assets, m_records, data)) {
            frame::Explain(items.LastFault().Describe());
            m_failedAsset = items.LastFault().AssetText();
            return false;
        }
        indicator.Advance(kLoadedUnits, kConvertedUnits);

        ClOutPutXML writer;
        writer.SetProgressBase(kConvertedUnits);
        writer.SetSisanList(&m_records);
        writer.SetIndicator(&indicator);
        writer.SetIndicatorWindow(indicator.m_hWnd);
        if (!writer.OutputXml(outputPath, m_run.caller.functionId, &data)) {
            frame::Explain("the exchange file cannot be written");
            return false;
        }
        return true;
    } catch (int) {
        frame::Explain("a figure overflows the fixed-point amount");
    } catch (const std::exception& e) {
        frame::Explain(e.what());
    } catch (...) {
        frame::Explain("the export failed");
    }
    // Nothing of an interrupted write may stand as the exchange file.
    CFile::DiscardPendingFiles();
    return false;
}

int ClControlZVQB52_G::ExitInstance() {
    ClearFixedAssetList(m_assets);
    ClearSisanList(m_records);
    // This program enables the caller's window once, before the result is posted.
    frame::EndLinkProgram(m_run, false);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

}  // namespace depreciation_link
