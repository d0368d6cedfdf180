// The application object every link program derives its controller from: one whole run inside
// InitInstance (the program's resources, then the frame's run around the program's own steps)
// and the result reported to the caller in ExitInstance, driven by the program's row.
#pragma once

#include <functional>
#include <string>

#include "classlib/classlib.h"
#include "frame/run/LinkRun.h"
#include "frame/run/ProgramLevel.h"

namespace frame {

class ProgressScope;

// What one program is, as data.
struct ProgramRow {
    LinkRunSetup setup;
    const ProgramLevelRule* level;  // the program's key in MerrowDef.ini
    // The program's dialog and progress templates, registered before the run.
    std::function<void()> registerResources;
    const char* doneMessage = "";  // the completion box after a written file
    // The completion box comes before the settings line is stored, over the open progress dialog.
    bool boxBeforeSave = false;
    // The caller's window is enabled once more after the result is posted.
    bool enableAfterPost = true;
    // A program that is never started by a caller reads no command line.
    bool readsCommandLine = true;
};

class LinkApp : public CWinApp {
public:
    explicit LinkApp(ProgramRow row);
    ~LinkApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    // The program's own steps from the data set to the written file; answers the result.
    virtual int RunLink() = 0;
    // Frees what the run held, before the caller hears the result.
    virtual void ReleaseRun() {}

    // The ending of a run whose file is written: the settings line stored by `store` (given the
    // path to keep, null when the caller fixed the path), the progress dialog closed and the
    // completion box over `boxOwner` (the caller's window when null), in the row's order.
    // Answers the result 0.
    int EndWritten(ProgressScope* progress, CWnd* boxOwner, const std::string& outputPath,
                   const std::function<void(const char* path)>& store);

    const ProgramRow& Row() const { return m_row; }

    LinkRunState m_run;

private:
    ProgramRow m_row;
};

}  // namespace frame
