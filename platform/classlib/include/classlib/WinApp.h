// The application object. A program defines exactly one static object of a class derived from
// CWinApp; the start-up (platform/ui) calls its InitInstance, then Run or ExitInstance, and ends
// the process with the value ExitInstance answers.
#pragma once

#include <string>

#include "classlib/Wnd.h"

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // A program without a main window leaves its run loop at once; answers ExitInstance().
    virtual int Run();
    // Answers m_nExitCode, which becomes the process exit status.
    virtual int ExitInstance();

    void SetCommandLine(const std::string& cp932CommandLine);

    LPSTR m_lpCmdLine = nullptr;  // the arguments joined with single blanks, in CP932
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    // The process exit status; a program stores its result code here before ExitInstance
    // returns.
    int m_nExitCode = 0;

    HCURSOR LoadStandardCursor(LPCSTR name) const;

private:
    std::string m_commandLine;
    std::string m_appName;
    std::string m_exeName;
};

// The busy cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxEnableControlContainer();

namespace classlib {
// How many wait cursors are standing.
int WaitCursorDepth();
}  // namespace classlib
