// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "GuiHostImpl.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace ui::gui {

// Byte offsets of the model's CP932 text and character positions of the window's text.
long CharsBefore(std::string_view text, int bytes) {
    long chars = 0;
    std::size_t end =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(bytes, 0)), text.size());
    for (std::size_t i = 0; i < end; i += cp932::CharLength(text, i)) ++chars;
    return chars;
}

int BytesBefore(std::string_view text, long chars) {
    std::size_t i = 0;
    for (long n = 0; n < chars && i < text.size(); ++n) i += cp932::CharLength(text, i);
    return static_cast<int>(std::min(i, text.size()));
}

namespace {

class GuiApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    std::fprintf(stderr, "wxWidgets: %s:%d %s: %s %s\n", file.utf8_string().c_str(), line,
                 func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
}

// An installed Japanese locale, or null when the machine has none.
const char* JapaneseLocale() {
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8", "ja_JP.eucJP", "ja_JP"}) {
        if (locale_t locale = newlocale(LC_MESSAGES_MASK, name, nullptr)) {
            freelocale(locale);
            return name;
        }
    }
    return nullptr;
}

// The toolkit's standard dialogs (the file chooser) speak the programs' language when the machine
// has a Japanese locale, whatever the user's own locale: the toolkit reads it from the environment
// as it starts, so the environment says Japanese for that moment only.
class JapaneseMessages {
public:
    JapaneseMessages() {
        const char* japanese = JapaneseLocale();
        if (!japanese) return;
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            const char* value = std::getenv(variable);
            m_saved.push_back({variable, value != nullptr, value ? value : ""});
        }
        setenv("LC_ALL", japanese, 1);
        setenv("LC_MESSAGES", japanese, 1);
        // A language list of the user's would come before the locale when a text is translated.
        setenv("LANGUAGE", "ja", 1);
        m_chosen = japanese;
    }
    ~JapaneseMessages() {
        for (const Saved& saved : m_saved) {
            if (saved.variable == std::string("LANGUAGE")) continue;
            if (saved.set) {
                setenv(saved.variable, saved.value.c_str(), 1);
            } else {
                unsetenv(saved.variable);
            }
        }
    }
    JapaneseMessages(const JapaneseMessages&) = delete;
    JapaneseMessages& operator=(const JapaneseMessages&) = delete;
    // Once the toolkit has started: its messages keep the Japanese locale.
    void Keep() const {
        if (m_chosen) std::setlocale(LC_MESSAGES, m_chosen);
    }

private:
    struct Saved {
        const char* variable;
        bool set;
        std::string value;
    };
    std::vector<Saved> m_saved;
    const char* m_chosen = nullptr;
};

// The program's own file name, as the window class of its windows.
std::string ProgramName() {
    std::error_code error;
    std::string name = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
    return name.empty() ? std::string("link") : name;
}

}  // namespace

// ---- Start and end
// -------------------------------------------------------------------------------

bool GuiHost::Start(std::string& error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) {
        error = "LINK_UI=gui needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // GTK takes the user's locale at start; the programs format numbers and dates as in the C
    // locale, so everything but the messages of the toolkit goes back to what it was.
    const int categories[] = {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY};
    std::vector<std::string> saved;
    for (int category : categories) saved.emplace_back(std::setlocale(category, nullptr));

    // The windows' class is the program's name, so a desktop tells the programs apart and a
    // tool can find one program's windows. The toolkit takes it from the name it is started
    // with, and wxWidgets from its display name, which would otherwise be the program's name
    // with the rest of it in lower case.
    static std::string name = ProgramName();
    auto* app = new GuiApp;
    app->SetAppDisplayName(wxString::FromUTF8(name));
    wxApp::SetInstance(app);
    static char* argv[] = {name.data(), nullptr};
    int argc = 1;
    // The toolkit keeps its settings in memory: no desktop settings service is asked, so a
    // session without one prints no warnings at every file dialog.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    {
        JapaneseMessages japanese;
        if (!wxEntryStart(argc, argv)) {
            error =
                std::string("cannot open the display ") + (display && *display ? display : wayland);
            return false;
        }
        japanese.Keep();
    }
    m_started = true;
    for (std::size_t i = 0; i < saved.size(); ++i) std::setlocale(categories[i], saved[i].c_str());
    // A failed check inside the toolkit is reported, never shown as a dialog that waits.
    wxSetAssertHandler(ReportAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->CallOnInit();
    wxTheApp->SetExitOnFrameDelete(false);
    return true;
}

GuiHost::~GuiHost() {
    if (!m_started) return;
    for (auto& [hwnd, widget] : m_widgets) {
        if (widget.window && widget.window->IsTopLevel()) widget.window->Destroy();
    }
    m_widgets.clear();
    if (m_busyCursor) wxEndBusyCursor();
    m_yieldLoop.reset();
    wxEntryCleanup();
}

// ---- The host's calls
// ----------------------------------------------------------------------------

void GuiHost::RunModal(HWND window) {
    Flush();
    auto* dialog = dynamic_cast<wxDialog*>(Ensure(window));
    WndState* state = Model().Find(window);
    if (!dialog || !state) {
        // A window that cannot be shown cannot be answered: it ends as a dialog without a
        // template does.
        if (state) {
            state->ended = true;
            state->result = -1;
        }
        return;
    }
    m_frames.push_back(Frame{window, dialog});
    dialog->CallAfter([this, dialog, window] {
        if (m_frames.empty() || m_frames.back().top != window) return;
        dialog->Raise();
        // Messages posted before the loop started are delivered now, as a message loop would.
        Act(window, [] { return std::string(); });
        ApplyFocus();
        Report(window);
    });
    PaintOnceItsLoopRuns(*dialog);
    dialog->ShowModal();
    Frame frame = m_frames.back();
    m_frames.pop_back();
    if (frame.destroyed) {
        frame.dialog->Hide();
        frame.dialog->Destroy();
    }
    Flush();
    // The closed dialog leaves the screen now, not when the next window waits for the user.
    PaintNow(nullptr);
}

void GuiHost::Repaint(HWND window) {
    if (!m_started || m_inRepaint) return;
    // However often a run steps its progress, the screen is painted at most every 30 ms; the
    // model has every step anyway.
    auto now = std::chrono::steady_clock::now();
    NoteBars(now);
    m_lastCall = now;
    if (now - m_lastRepaint < std::chrono::milliseconds(30)) return;
    Flush();
    ShowRestedBars();
    PaintNow(TopWidgetOf(window));
    // The gap is counted from the end of a paint, so a slow paint never takes the run's time; and
    // the time spent painting is no time the program held its bars there.
    m_lastRepaint = m_lastCall = std::chrono::steady_clock::now();
}

void GuiHost::NoteBars(std::chrono::steady_clock::time_point now) {
    // Called for every step of a run: plain integers only.
    const auto held = (now - m_lastCall).count();
    for (Bar& bar : m_bars) {
        const int pos = std::abs(bar.state->pos - bar.state->lower);
        if (held > bar.restedFor && bar.atCall >= 0) {
            bar.rested = bar.atCall;
            bar.restedFor = held;
        }
        if (pos < bar.atCall) bar.startedOver = true;
        bar.atCall = pos;
    }
}

void GuiHost::ShowRestedBars() {
    for (Bar& bar : m_bars) {
        auto* gauge = dynamic_cast<wxGauge*>(WidgetOf(bar.hwnd));
        if (!gauge) continue;
        bar.startedOver = false;
        bar.restedFor = 0;
        if (gauge->GetValue() == bar.reported) continue;
        bar.reported = gauge->GetValue();
        ReportLine("bar id=" + std::to_string(bar.state->id) + " shows=" +
                   std::to_string(bar.reported) + " range=" + std::to_string(gauge->GetRange()));
    }
}

void GuiHost::PaintNow(wxWindow* top) {
    if (m_inRepaint) return;
    m_inRepaint = true;
    // Only window-system events (exposure, mapping, sizes) are handled; input stays queued for
    // the next modal window, as it would under Windows while a run keeps the thread.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
    } else {
        if (!m_yieldLoop) m_yieldLoop = std::make_unique<wxGUIEventLoop>();
        m_yieldLoop->YieldFor(wxEVT_CATEGORY_UI);
    }
    if (top) top->Update();
    m_inRepaint = false;
}

void GuiHost::WaitCursor(bool busy) {
    if (!m_started || busy == m_busyCursor) return;
    m_busyCursor = busy;
    if (busy) {
        wxBeginBusyCursor();
    } else {
        wxEndBusyCursor();
    }
}

}  // namespace ui::gui

namespace ui {

std::unique_ptr<Host> MakeGuiHost(std::string& error) {
    auto host = std::make_unique<gui::GuiHost>();
    if (!host->Start(error)) return nullptr;
    return host;
}

}  // namespace ui

// The programs open this module only for LINK_UI=gui and ask it for the host's factory here.
extern "C" __attribute__((visibility("default"))) ui::GuiHostFactory LinkGuiHostFactory() {
    return &ui::MakeGuiHost;
}
