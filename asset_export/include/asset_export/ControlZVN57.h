// The application object of the asset export: its own steps of the run (data set, conditions
// dialog, the three files under the wait cursor, settings line, outcome by the error list). It is
// always started on its own: no command line, no caller window; the outcome is a message box and
// the exit status.
#pragma once

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/run/LinkApp.h"

class ClSetData;

namespace asset_export {

// Exit statuses.
using frame::kResultCancelled;
using frame::kResultError;
using frame::kResultWritten;
constexpr int kResultWrittenWithErrors = 3;

extern const char* const kOutputFailedMessage;
extern const char* const kOutputDoneMessage;
extern const char* const kOutputWithErrorsMessage;

class ClControlZVN57 : public frame::LinkApp {
public:
    ClControlZVN57();

    // The selected data set; 1 found or not (the record then stays zeroed), 0 for NULL.
    int GetSelectedDataInfo(StDATAINFO* data);
    // Starts `commandLine` in `folder` (Windows paths) and dispatches what is queued for at most
    // a second; with `wait` 1 it then waits for the program to end, painting meanwhile. 1
    // started, 0 when the program cannot be started.
    static int RunProcess(const char* commandLine, const char* folder, BYTE wait);

private:
    int RunLink() override;

    ClSetData* m_pSetData = nullptr;  // borrowed from the data manager
};

}  // namespace asset_export
