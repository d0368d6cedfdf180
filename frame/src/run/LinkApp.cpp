#include "frame/run/LinkApp.h"

#include <utility>

#include "frame/run/ProgressScope.h"
#include "win/winsys.h"

namespace frame {

LinkApp::LinkApp(ProgramRow row) : m_row(std::move(row)) {
    m_run.caller.functionId = m_row.setup.defaultFunctionId;
}

LinkApp::~LinkApp() = default;

BOOL LinkApp::InitInstance() {
    AfxEnableControlContainer();
    if (m_row.registerResources) m_row.registerResources();
    RunLinkProgram(m_row.setup, m_row.readsCommandLine ? m_lpCmdLine : nullptr, *m_row.level, m_run,
                   [this] { return RunLink(); });
    // The whole run is over: there is no window left to run.
    return FALSE;
}

int LinkApp::ExitInstance() {
    ReleaseRun();
    EndLinkProgram(m_run, m_row.enableAfterPost);
    m_nExitCode = m_run.result;
    return CWinApp::ExitInstance();
}

int LinkApp::EndWritten(ProgressScope* progress, CWnd* boxOwner, const std::string& outputPath,
                        const std::function<void(const char* path)>& store) {
    auto box = [&] {
        if (boxOwner) {
            boxOwner->MessageBox(m_row.doneMessage, m_row.setup.formName, MB_ICONINFORMATION);
        } else {
            ::MessageBoxA(m_run.caller.window, m_row.doneMessage, m_row.setup.formName,
                          MB_ICONINFORMATION);
        }
    };
    // A path the caller fixed is never stored: the dialog keeps the one it read at start.
    const char* kept = m_run.caller.started ? nullptr : outputPath.c_str();
    if (m_row.boxBeforeSave) {
        box();
        if (store) store(kept);
        if (progress) progress->Close();
    } else {
        if (store) store(kept);
        if (progress) progress->Close();
        box();
    }
    return kResultWritten;
}

}  // namespace frame
