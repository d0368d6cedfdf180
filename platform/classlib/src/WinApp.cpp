/*
 * Provides the application object and the wait cursor: the most recently constructed CWinApp is
 * the one AfxGetApp returns. Each BeginWaitCursor or CWaitCursor raises a shared depth and each
 * end lowers it, and the host is told whether the depth is above zero.
 */
#include "classlib/WinApp.h"

#include <unistd.h>

#include "classlib/Host.h"

namespace {

CWinApp* g_app = nullptr;
// Nesting count shared by CCmdTarget and CWaitCursor; the decrements stop at zero.
int g_waitDepth = 0;

void ShowWait() {
    if (classlib::Host* host = classlib::CurrentHost()) host->WaitCursor(g_waitDepth > 0);
}

// Name of the running executable without its last extension; a name that only starts with a dot
// stays whole, and a failed read gives empty.
std::string ExecutableStem() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    std::string name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

CWinApp::CWinApp(LPCSTR appName) : m_exeName(ExecutableStem()) {
    g_app = this;
    m_appName = appName ? appName : m_exeName;
    m_pszAppName = m_appName.c_str();
    m_pszExeName = m_exeName.c_str();
    m_hInstance = AfxGetInstanceHandle();
    m_lpCmdLine = m_commandLine.data();
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}
int CWinApp::Run() {
    return ExitInstance();
}
int CWinApp::ExitInstance() {
    return m_nExitCode;
}

void CWinApp::SetCommandLine(const std::string& cp932CommandLine) {
    m_commandLine = cp932CommandLine;
    // m_lpCmdLine points into m_commandLine, so it is repointed after each assignment.
    m_lpCmdLine = m_commandLine.data();
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR) const {
    return nullptr;
}

void CCmdTarget::BeginWaitCursor() {
    ++g_waitDepth;
    ShowWait();
}

void CCmdTarget::EndWaitCursor() {
    if (g_waitDepth > 0) --g_waitDepth;
    ShowWait();
}

void CCmdTarget::RestoreWaitCursor() {
    ShowWait();
}

CWaitCursor::CWaitCursor() {
    ++g_waitDepth;
    ShowWait();
}

CWaitCursor::~CWaitCursor() {
    if (g_waitDepth > 0) --g_waitDepth;
    ShowWait();
}

void CWaitCursor::Restore() {
    ShowWait();
}

CWinApp* AfxGetApp() {
    return g_app;
}

HINSTANCE AfxGetInstanceHandle() {
    // The address of a static byte gives a fixed non-null handle for the module.
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}
void AfxEnableControlContainer() {}

namespace classlib {
int WaitCursorDepth() {
    return g_waitDepth;
}
}  // namespace classlib
