#include "asset_export/ControlZVN57.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "asset_export/CSVEdit.h"
#include "asset_export/ConditionEntry.h"
#include "asset_export/Depreciation.h"
#include "asset_export/ProgramRow.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "classlib/Messages.h"
#include "frame/conditions/Texts.h"
#include "frame/run/DialogAnswer.h"
#include "frame/run/ProgramLevel.h"
#include "frame/run/SelectedDataSet.h"
#include "frame/settings/SettingsLine.h"
#include "win/paths.h"
#include "win/winsys.h"

namespace asset_export {

const char* const kOutputFailedMessage =
    "減価償却情報の出力に失敗しました。\n\nアプリケーションを終了します。";
const char* const kOutputDoneMessage =
    "減価償却情報の出力が正常に終了しました。\n\n償却資産データ ⇒ %s    \n資産種類データ ⇒ %s    "
    "\n\nアプリケーションを終了します。";
const char* const kOutputWithErrorsMessage =
    "減価償却情報の出力が一応終了しました。\n\nアプリケーションを終了します。";

namespace {

constexpr int kUseDataType = books::use_data::kConsumptionTax;
// A data set that is not found runs on the zeroed record; a data list that cannot be read is a
// failure, not a data set that is missing.
const frame::DataSetPolicy kDataSetPolicy{};

// The program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevel{row::kRow.level, "1", frame::LevelFolder::CurrentDirectory,
                                     frame::LevelOwner::None, row::kRow.caption};

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::string Fill(const char* format, const std::string& a, const std::string& b) {
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
    return text;
}

}  // namespace

ClControlZVN57::ClControlZVN57()
    // A refused program level is a stop, not a failure.
    : frame::LinkApp(
          {.setup = {kFormName, kUseDataType, 0, true, kOutputFailedMessage, kResultCancelled},
           .level = &kLevel,
           .registerResources = [] { ClConditionEntry::RegisterResource(); },
           .readsCommandLine = false}) {}

int ClControlZVN57::GetSelectedDataInfo(StDATAINFO* data) {
    if (data == nullptr) return 0;
    frame::ReadSelectedDataSet(data, m_pSetData);
    return 1;
}

int ClControlZVN57::RunProcess(const char* commandLine, const char* folder, BYTE wait) {
    const std::vector<std::string> argv = win::CommandLineArgv(commandLine ? commandLine : "");
    std::string linuxFolder;
    if (folder != nullptr && *folder != '\0') {
        auto mapped = win::ToLinuxPath(folder);
        if (!mapped) return 0;
        linuxFolder = *mapped;
    }
    const long pid = win::StartProcessIn(argv, linuxFolder);
    if (pid < 0) return 0;
    MSG msg;
    const double start = Seconds();
    while (Seconds() - start < 1.0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (wait != 1) return 1;
    while (!win::ProcessEnded(pid)) {
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
        ::usleep(10 * 1000);
    }
    // Input given while the program ran is dropped rather than acted on after it.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 1;
}

int ClControlZVN57::RunLink() {
    StDATAINFO data{};
    if (!frame::FindSelectedDataSet(data, m_pSetData, kDataSetPolicy, m_run)) return m_run.result;

    ClConditionEntry dialog(nullptr);
    dialog.TakeFacts(frame::MakeConditionFacts(data, m_pSetData, m_run));
    // Only the execute result goes on; a cancel and a refusal end the run.
    if (!frame::DialogGoesOn(dialog.DoModal(), IDC_EXECUTE, m_run)) return m_run.result;
    const Conditions& conditions = dialog.GetConditions();
    const std::string& outputPath = conditions.path;

    long errors = 0;
    std::exception_ptr failed;
    try {
        CWaitCursor wait;
        ClDepreciation driver;
        driver.SetOutputPath(outputPath.c_str());
        driver.OutputHeader(&data);
        driver.OutputAssets(&data);
        driver.OutputAssetKinds(&data);
        driver.Commit();
        errors = driver.Writer().ErrorCount();
    } catch (...) {
        failed = std::current_exception();
    }
    // The path is stored after every export, before its outcome is shown.
    dialog.SaveLastCondition(conditions);

    if (failed) std::rethrow_exception(failed);
    // This run's own entries decide, not the folder, which another export may since have
    // filled; the set commit already removed an earlier error list when there are none.
    const std::string errorList = ClCSVEdit::CompanionPath(outputPath, kErrorListName);
    if (errors > 0) {
        if (!win::OpenInTextViewer(errorList.c_str()))
            frame::Explain("the text viewer did not open the error list");
        ::MessageBoxA(nullptr, kOutputWithErrorsMessage, kFormName, MB_ICONINFORMATION);
        return kResultWrittenWithErrors;
    }
    const std::string kinds = ClCSVEdit::CompanionPath(outputPath, kKindFileName);
    ::MessageBoxA(nullptr, Fill(kOutputDoneMessage, outputPath, kinds).c_str(), kFormName,
                  MB_ICONINFORMATION);
    return kResultWritten;
}

}  // namespace asset_export
