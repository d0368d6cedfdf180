/*
 * Connects the class library and window layer to one Host and one Transcript for the length of a
 * run. The Session registers itself as library host and window observer and installs a message-box
 * handler. It passes dialogs, file and menu choices and repaints on to the Host, and writes to the
 * Transcript what the host is not told. RunApplication picks the host from the environment and
 * runs the application object inside a Session.
 */
#include "ui/Session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "classlib/Model.h"
#include "classlib/WinApp.h"
#include "ui/GuiModule.h"
#include "ui/ScriptHost.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/window.h"

namespace ui {
Session::Session(ui::Host& host, Transcript& transcript) : m_host(host), m_transcript(transcript) {
    classlib::SetHost(this);
    win::SetWindowObserver(this);
    // When a file is pending for this box, the host gets its button and an open callback; either
    // way the box and its answer are recorded, with a null caption or text written as empty.
    win::SetMessageBoxHandler([this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        const std::optional<win::BoxFile> file = win::TakeBoxFile();
        // The callback holds file by reference and dereferences it, so it is handed out only when
        // a file is present and is valid only while this handler runs.
        const auto open = [this, &file] {
            const bool opened = win::OpenInTextViewer(file->path.c_str());
            const auto onDisk = win::ToLinuxPath(file->path);
            // A path that ToLinuxPath cannot map is recorded as its CP932 form converted to UTF-8.
            m_transcript.FileOpened(onDisk ? *onDisk : cp932::ToUtf8(file->path), opened);
            return opened;
        };
        int answer = file ? m_host.MessageBoxOpening(owner, text, caption, type, file->button, open)
                          : m_host.MessageBox(owner, text, caption, type);
        m_transcript.MessageBox(caption ? caption : "", text ? text : "", type, answer);
        return answer;
    });
}

Session::~Session() {
    // Clears the three registrations in reverse order, so none is left pointing at a destroyed
    // Session.
    win::SetMessageBoxHandler(nullptr);
    win::SetWindowObserver(nullptr);
    classlib::SetHost(nullptr);
}

void Session::RunModal(HWND window) {
    m_host.RunModal(window);
}

bool Session::ChooseFile(const classlib::FileRequest& request, CString& path) {
    return m_host.ChooseFile(request, path);
}

int Session::ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) {
    return m_host.ChooseMenuItem(owner, items);
}

void Session::Changed(HWND window, classlib::Change what) {
    if (what == classlib::Change::Text) {
        // A modeless dialog is a progress dialog; its caption is the run's progress.
        const classlib::WndState* state = classlib::WindowModel::Get().Find(window);
        if (state && state->topLevel && state->kind == classlib::Kind::Dialog && !state->modal) {
            m_transcript.ProgressCaption(state->text.view());
        }
    }
    m_host.Changed(window, what);
}

void Session::Repaint(HWND window) {
    m_host.Repaint(window);
}
void Session::WaitCursor(bool busy) {
    m_host.WaitCursor(busy);
}

// These caller-side calls are only written to the transcript; the host is not told about them.
void Session::ForeignEnable(HWND window, bool enable) {
    m_transcript.CallerEnable(window, enable);
}
void Session::ForeignForeground(HWND window) {
    m_transcript.CallerForeground(window);
}

void Session::ForeignPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    m_transcript.CallerPost(window, message, wParam, lParam);
}

// The first window is unused; the line names the new parent and the child's caption.
void Session::ForeignSetParent(HWND, const std::string& caption, HWND newParent) {
    m_transcript.CallerSetParent(newParent, caption);
}

// Every start is recorded first; false tells the caller that the host only recorded it.
bool Session::ProcessStart(const std::vector<std::string>& argv) {
    m_transcript.Process(argv);
    if (m_host.StartsProcesses()) return true;
    m_host.ProcessRecorded(argv);
    return false;
}

// Joins the arguments after the program name with single spaces and no quoting, then converts the
// result to CP932, so {"prog", "a", "b c"} gives "a b c".
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return cp932::FromUtf8(line);
}

int RunApplication(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "this program has no application object\n");
        return 2;
    }
    const char* transcriptPath = std::getenv("LINK_TRANSCRIPT");
    Transcript transcript(transcriptPath ? transcriptPath : "");

    std::unique_ptr<Host> host;
    const char* choice = std::getenv("LINK_UI");
    std::string ui = choice ? choice : "";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay = (display && *display) || (wayland && *wayland);
    // A "script:" prefix takes the rest as the script file; "gui", or no LINK_UI with an X11 or
    // Wayland display, loads the GUI module. Every other case, and every setup failure, exits with
    // 2.
    if (ui.rfind("script:", 0) == 0) {
        std::string error;
        host = ScriptHost::FromFile(ui.substr(7), transcript, error);
        if (!host) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    } else if (ui == "gui" || (ui.empty() && hasDisplay)) {
        std::string error;
        GuiHostFactory factory = LoadGuiHostModule(error);
        if (!factory) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        host = factory(error);
        if (!host) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    } else if (!ui.empty()) {
        std::fprintf(stderr, "LINK_UI=%s is not a host: use script:FILE or gui\n", ui.c_str());
        return 2;
    } else {
        std::fprintf(
            stderr, "no display and no script: set LINK_UI=script:FILE to run without a display\n");
        return 2;
    }

    // Declared after host and transcript, the Session is destroyed first, so its hooks are removed
    // while both still exist.
    Session session(*host, transcript);
    app->SetCommandLine(JoinCommandLine(argc, argv));
    try {
        // A failed InitInstance returns ExitInstance's code without running the loop.
        return app->InitInstance() ? app->Run() : app->ExitInstance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the run ended with an unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "the run ended with an unexpected error\n");
    }
    return 2;
}

}  // namespace ui
