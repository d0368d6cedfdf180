// A run under a host: the session installs the host with the class library and the window
// system, and records in the transcript what ARCHITECTURE.md asks (message boxes, calls on the
// caller's window, started processes, progress captions).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Host.h"
#include "ui/Transcript.h"
#include "win/winsys.h"

namespace ui {

// A host that shows the windows and answers for the user: the script host, later a GUI host.
class Host : public classlib::Host {
public:
    // Text and caption in CP932; answers IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) = 0;
    // The same box with a button that opens a file (`button` its words, CP932): each press calls
    // `open`, which answers whether the viewer started, and the box says so and stays open. A
    // host without such a button shows the box alone.
    virtual int MessageBoxOpening(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                                  const std::string& /*button*/,
                                  const std::function<bool()>& /*open*/) {
        return MessageBox(owner, text, caption, type);
    }
    // False when started processes are only recorded (a scripted run launches nothing).
    virtual bool StartsProcesses() const = 0;
    // Told of a process recorded and not started.
    virtual void ProcessRecorded(const std::vector<std::string>& /*argv*/) {}
};

class Session : public classlib::Host, public win::WindowObserver {
public:
    Session(ui::Host& host, Transcript& transcript);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // classlib::Host, passed on to the host.
    void RunModal(HWND window) override;
    bool ChooseFile(const classlib::FileRequest& request, CString& path) override;
    int ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) override;
    void Changed(HWND window, classlib::Change what) override;
    void Repaint(HWND window) override;
    void WaitCursor(bool busy) override;

    // win::WindowObserver
    void ForeignEnable(HWND window, bool enable) override;
    void ForeignForeground(HWND window) override;
    void ForeignPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ForeignSetParent(HWND child, const std::string& caption, HWND newParent) override;
    bool ProcessStart(const std::vector<std::string>& argv) override;

private:
    ui::Host& m_host;
    Transcript& m_transcript;
};

// The GUI host's factory (see ui/GuiModule.h) answers null with `error` set when no window can be
// shown (no display).
using GuiHostFactory = std::unique_ptr<Host> (*)(std::string& error);

// The start-up of a program: selects the host from LINK_UI (script:FILE, or gui, the default when
// a display is there), opens LINK_TRANSCRIPT, hands the application
// object its command line and runs InitInstance and ExitInstance. Answers the process exit status.
int RunApplication(int argc, char** argv);

// The arguments after the program name joined with single blanks, converted to CP932.
std::string JoinCommandLine(int argc, char** argv);

}  // namespace ui
