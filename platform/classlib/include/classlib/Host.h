// The host that shows the class library's windows and plays the user's part: the script host for
// tests and unattended runs, a GUI host for people. The class library calls it where a program
// waits for the user; the host drives the model through classlib/Actions.h.
#pragma once

#include <vector>

#include "classlib/CString.h"
#include "classlib/Model.h"
#include "win/types.h"

namespace classlib {

struct FileRequest {
    bool open = false;  // false: a save dialog
    HWND owner = nullptr;
    CString title;
    CString defaultExt;  // without the dot
    CString fileName;    // initial name
    CString initialDir;  // Windows path; may be empty
    CString filter;      // "Text (*.x)|*.x||"
    DWORD flags = 0;
};

struct MenuItem {
    UINT id = 0;
    CString text;
    UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, ...
};

class Host {
public:
    virtual ~Host() = default;
    // Runs the modal loop of a dialog or property sheet until it is ended (WndState::ended).
    virtual void RunModal(HWND window) = 0;
    // Answers the full path (drive form) in `path` and true, or false when cancelled.
    virtual bool ChooseFile(const FileRequest& request, CString& path) = 0;
    // The index of the item chosen from a pop-up menu, or -1 when it was dismissed.
    virtual int ChooseMenuItem(HWND owner, const std::vector<MenuItem>& items) = 0;
    // A window changed; a GUI host shows it (at most every few tens of milliseconds for repaints).
    virtual void Changed(HWND /*window*/, Change /*what*/) {}
    // UpdateWindow: a GUI host paints the window now, since no message loop runs during a run.
    virtual void Repaint(HWND /*window*/) {}
    virtual void WaitCursor(bool /*busy*/) {}
};

// The host in use; none until the program's start-up installs one. Without a host a modal dialog
// ends at once with -1, a file dialog is cancelled and a pop-up menu dismissed.
void SetHost(Host* host);
Host* CurrentHost();

}  // namespace classlib
