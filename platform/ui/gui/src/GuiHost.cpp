// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "ui/GuiHost.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "classlib/Actions.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Model.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/window.h"
#include "win/winsys.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/fontenum.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace ui {
namespace {

using classlib::Change;
using classlib::Kind;
using classlib::WndState;

classlib::WindowModel& Model() {
    return classlib::WindowModel::Get();
}

wxString W(std::string_view cp932Text) {
    return wxString::FromUTF8(cp932::ToUtf8(cp932Text));
}

std::string A(const wxString& text) {
    return cp932::FromUtf8(text.utf8_string());
}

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

constexpr int kVkPageUp = 0x21;
constexpr int kVkPageDown = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;

struct KeyPress {
    KeyPress(int key = 0, char typed = 0, bool moves = false, const wxString& other = {})
        : vk(key), ch(typed), caretMove(moves), text(other) {}
    int vk;
    char ch;
    bool caretMove;  // left to the edit itself once the program has seen it
    wxString text;   // a character no virtual key types (typed into an edit as text)
};

// The toolkit's style sheet for one widget: its controls are made as tight as the template's
// dialog units, which the default theme's padding would not fit.
template <typename Control>
class Tight : public Control {
public:
    using Control::Control;
    void Css(const char* style) { this->GTKApplyCssStyle(style); }
};

// The virtual key a US keyboard gives a punctuation character, shifted or not.
int PunctuationKey(char c) {
    static const struct {
        const char* chars;
        int vk;
    } table[] = {
        {";:", 0xBA}, {"=+", 0xBB}, {",<", 0xBC},  {"-_", 0xBD}, {".>", 0xBE},  {"/?", 0xBF},
        {"`~", 0xC0}, {"[{", 0xDB}, {"\\|", 0xDC}, {"]}", 0xDD}, {"'\"", 0xDE}, {")", '0'},
        {"!", '1'},   {"@", '2'},   {"#", '3'},    {"$", '4'},   {"%", '5'},    {"^", '6'},
        {"&", '7'},   {"*", '8'},   {"(", '9'},
    };
    for (const auto& entry : table) {
        if (std::string_view(entry.chars).find(c) != std::string_view::npos) return entry.vk;
    }
    return 0;
}

KeyPress Translate(const wxKeyEvent& event) {
    int code = event.GetKeyCode();
    // On GTK the raw code is the key symbol, which already carries Shift and Caps Lock.
    unsigned raw = event.GetRawKeyCode();
    char printable = raw >= 0x20 && raw <= 0x7E ? static_cast<char>(raw) : 0;
    auto nav = [](int vk) { return KeyPress(vk, 0, true); };
    switch (code) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return {VK_RETURN};
        case WXK_ESCAPE:
            return {VK_ESCAPE};
        case WXK_TAB:
        case WXK_NUMPAD_TAB:
            return {VK_TAB};
        case WXK_BACK:
            return {VK_BACK};
        case WXK_SPACE:
        case WXK_NUMPAD_SPACE:
            return {VK_SPACE, ' '};
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            return {kVkDelete};
        case WXK_SHIFT:
            return {VK_SHIFT};
        case WXK_CONTROL:
            return {VK_CONTROL};
        case WXK_ALT:
            return {VK_MENU};
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            return nav(kVkLeft);
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            return nav(kVkRight);
        case WXK_UP:
        case WXK_NUMPAD_UP:
            return nav(kVkUp);
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            return nav(kVkDown);
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            return nav(kVkHome);
        case WXK_END:
        case WXK_NUMPAD_END:
            return nav(kVkEnd);
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            return nav(kVkPageUp);
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            return nav(kVkPageDown);
        case WXK_INSERT:
        case WXK_NUMPAD_INSERT:
            return {kVkInsert};
        case WXK_NUMPAD_ADD:
            return {0x6B, '+'};
        case WXK_NUMPAD_SUBTRACT:
            return {0x6D, '-'};
        case WXK_NUMPAD_MULTIPLY:
            return {0x6A, '*'};
        case WXK_NUMPAD_DIVIDE:
            return {0x6F, '/'};
        case WXK_NUMPAD_DECIMAL:
            return {0x6E, '.'};
        default:
            break;
    }
    if (code >= WXK_F1 && code <= WXK_F24) return {VK_F1 + (code - WXK_F1)};
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return {VK_NUMPAD0 + (code - WXK_NUMPAD0), static_cast<char>('0' + (code - WXK_NUMPAD0))};
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return {code, printable};
    if (printable) return {PunctuationKey(printable), printable};
    // Key symbols of Latin-1 are their code point; others carry it with 0x01000000.
    unsigned point = raw >= 0xA0 && raw <= 0xFF           ? raw
                     : (raw & 0xFF000000u) == 0x01000000u ? raw & 0xFFFFFFu
                                                          : 0;
    if (point) return KeyPress(0, 0, false, wxString(wxUniChar(point)));
    return {};
}

// A Japanese UI font for a template font that is not installed.
wxString FallbackFace() {
    static const wxString face = [] {
        for (const char* name :
             {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"}) {
            if (wxFontEnumerator::IsValidFacename(name)) return wxString(name);
        }
        return wxString();
    }();
    return face;
}

class GuiApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class GuiHost final : public Host {
public:
    GuiHost() = default;
    ~GuiHost() override;
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    bool Start(std::string& error);

    void RunModal(HWND window) override;
    bool ChooseFile(const classlib::FileRequest& request, CString& path) override;
    int ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) override;
    void Changed(HWND window, Change what) override;
    void Repaint(HWND window) override;
    // Handles the window system's own events and paints `top` (may be null).
    void PaintNow(wxWindow* top);
    void WaitCursor(bool busy) override;
    int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override;
    bool StartsProcesses() const override { return true; }

private:
    struct Widget {
        wxWindow* window = nullptr;
        Kind kind = Kind::Other;
        // A hidden radio that holds a group's check while none of its radios is checked.
        wxRadioButton* noneRadio = nullptr;
        // The user moved the caret or selection of an edit in the window itself.
        bool selectionInWindow = false;
    };
    struct Frame {
        HWND top = nullptr;
        wxDialog* dialog = nullptr;
        bool busy = false;  // an action of this window is being carried out
        bool destroyed = false;
    };

    // Applies the model's changes to the windows.
    void Flush();
    wxWindow* Ensure(HWND window);
    wxWindow* Create(const WndState& state, wxWindow* parent);
    void Sync(const WndState& state, Widget& widget);
    void SyncRadioGroup(const WndState& radio);
    // The enabled, visible radio after (or before) `radio` in its group, round the group's end.
    HWND NextRadio(const WndState& radio, bool forward) const;
    void SyncTips();
    void ApplyFocus();
    void DestroyWidget(HWND window);
    wxWindow* WidgetOf(HWND window) const;
    wxWindow* TopWidgetOf(HWND window) const;
    wxFont FontFor(const WndState& state);
    // Pixels of the host per pixel of the model in the top-level window of `window`.
    double ScaleOf(HWND window);
    double MeasureScale(const WndState& top);
    wxRect Scaled(HWND window, const RECT& r);
    // With LINK_GUI_REPORT naming a file, what a window shows is appended to it: each control's
    // text as drawn, the width it has and the width its text needs.
    void Report(HWND top);
    static void ReportLine(const std::string& line);

    // User input is taken only by the innermost modal window, and not while one of its actions
    // is still being carried out or a repaint is under way.
    bool Accepting(HWND top) const;
    template <typename Action>
    void Act(HWND top, Action action);
    void EndIfEnded();

    void OnKey(HWND top, wxKeyEvent& event);
    void EditKey(HWND top, HWND edit, const KeyPress& key, bool shift, bool ctrl, bool alt);
    void ReplaceSelection(HWND top, HWND edit, const std::string& insert, int erase);
    void TakeSelectionFromWindow(HWND edit);
    void Bind(const WndState& state, wxWindow* window);

    bool m_started = false;
    std::map<HWND, Widget> m_widgets;
    std::set<HWND> m_dirty;
    std::set<HWND> m_tips;
    std::vector<Frame> m_frames;
    bool m_syncing = false;
    bool m_inRepaint = false;
    int m_nativeModal = 0;  // message boxes, file dialogs and menus open
    bool m_busyCursor = false;
    std::chrono::steady_clock::time_point m_lastRepaint{};
    std::map<std::string, wxFont> m_fonts;
    std::map<HWND, double> m_scales;
    HWND m_focusedEdit = nullptr;
    std::unique_ptr<wxGUIEventLoop> m_yieldLoop;  // for repaints while no loop runs
};

// ---- Start and end
// -------------------------------------------------------------------------------

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    std::fprintf(stderr, "wxWidgets: %s:%d %s: %s %s\n", file.utf8_string().c_str(), line,
                 func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
}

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

    wxApp::SetInstance(new GuiApp);
    static char name[] = "link";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    // The toolkit keeps its settings in memory: no desktop settings service is asked, so a
    // session without one prints no warnings at every file dialog.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    if (!wxEntryStart(argc, argv)) {
        error = std::string("cannot open the display ") + (display && *display ? display : wayland);
        return false;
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

// ---- Model to windows
// ----------------------------------------------------------------------------

wxWindow* GuiHost::WidgetOf(HWND window) const {
    auto it = m_widgets.find(window);
    return it == m_widgets.end() ? nullptr : it->second.window;
}

wxWindow* GuiHost::TopWidgetOf(HWND window) const {
    return WidgetOf(Model().TopLevelOf(window));
}

wxFont GuiHost::FontFor(const WndState& state) {
    std::string key = state.fontName.str() + "/" + std::to_string(state.pointSize);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    wxString face = W(state.fontName.view());
    if (face.empty() || !wxFontEnumerator::IsValidFacename(face)) face = FallbackFace();
    wxFontInfo info(state.pointSize > 0 ? state.pointSize : 9);
    if (!face.empty()) info.FaceName(face);
    return m_fonts.emplace(key, wxFont(info)).first->second;
}

// The template's dialog units were measured on the template's font. The font shown here may be
// wider, so a dialog's base unit is taken from the font actually used: the dialog grows as a whole
// until every one-line label, radio, check box and button text fits its rectangle.
double GuiHost::MeasureScale(const WndState& top) {
    constexpr double kMostScale = 1.5;
    double scale = 1.0;
    wxScreenDC dc;
    std::vector<HWND> pending(top.children.begin(), top.children.end());
    while (!pending.empty()) {
        const WndState* state = Model().Find(pending.back());
        pending.pop_back();
        if (!state) continue;
        pending.insert(pending.end(), state->children.begin(), state->children.end());
        int padding = 0;
        switch (state->kind) {
            case Kind::Static:
                padding = 1;
                break;
            case Kind::CheckBox:
            case Kind::RadioButton:
                padding = 24;  // the indicator and its spacing
                break;
            case Kind::PushButton:
                padding = 8;
                break;
            default:
                continue;
        }
        std::string text;
        for (std::size_t i = 0; i < state->text.view().size();) {
            std::size_t length = std::max<std::size_t>(1, cp932::CharLength(state->text.view(), i));
            if (!(length == 1 && state->text.view()[i] == '&')) {
                text.append(state->text.view().substr(i, length));
            }
            i += length;
        }
        if (text.empty() || text.find('\n') != std::string::npos) continue;
        dc.SetFont(FontFor(*state));
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(W(text), &width, &height);
        const long available = state->rect.right - state->rect.left;
        const long lines = height > 0 ? (state->rect.bottom - state->rect.top) / height : 1;
        if (available <= 0 || lines >= 2) continue;
        scale = std::max(scale, static_cast<double>(width + padding) / available);
    }
    return std::min(scale, kMostScale);
}

double GuiHost::ScaleOf(HWND window) {
    HWND top = Model().TopLevelOf(window);
    auto it = m_scales.find(top);
    if (it != m_scales.end()) return it->second;
    const WndState* state = Model().Find(top);
    const double scale = state ? MeasureScale(*state) : 1.0;
    m_scales.emplace(top, scale);
    return scale;
}

wxRect GuiHost::Scaled(HWND window, const RECT& r) {
    const double scale = ScaleOf(window);
    auto at = [scale](LONG v) { return static_cast<int>(std::lround(v * scale)); };
    return wxRect(at(r.left), at(r.top), std::max(1, at(r.right) - at(r.left)),
                  std::max(1, at(r.bottom) - at(r.top)));
}

void GuiHost::ReportLine(const std::string& line) {
    static const char* path = std::getenv("LINK_GUI_REPORT");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void GuiHost::Report(HWND top) {
    static const bool wanted = [] {
        const char* path = std::getenv("LINK_GUI_REPORT");
        return path && *path;
    }();
    if (!wanted) return;
    const WndState* state = Model().Find(top);
    if (!state) return;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.3f", ScaleOf(top));
    ReportLine("window caption=\"" + cp932::ToUtf8(state->text.view()) + "\" scale=" + scale);
    std::vector<HWND> pending(state->children.rbegin(), state->children.rend());
    while (!pending.empty()) {
        HWND hwnd = pending.back();
        pending.pop_back();
        const WndState* child = Model().Find(hwnd);
        if (!child) continue;
        pending.insert(pending.end(), child->children.rbegin(), child->children.rend());
        wxWindow* window = WidgetOf(hwnd);
        if (!window || !window->IsShown()) continue;
        const char* kind = nullptr;
        int padding = 0;
        wxString text;
        switch (child->kind) {
            case Kind::Static:
                kind = "static";
                text = wxStripMenuCodes(window->GetLabel());
                break;
            case Kind::Edit:
                kind = "edit";
                text = static_cast<wxTextCtrl*>(window)->GetValue();
                padding = 6;  // the entry's padding and border on both sides
                break;
            case Kind::PushButton:
                kind = "button";
                text = wxStripMenuCodes(window->GetLabel());
                padding = 4;
                break;
            case Kind::CheckBox:
            case Kind::RadioButton:
                kind = child->kind == Kind::CheckBox ? "check" : "radio";
                text = wxStripMenuCodes(window->GetLabel());
                padding = 20;
                break;
            default:
                continue;
        }
        // An edit that scrolls its text sideways holds any length.
        const bool scrolls = child->kind == Kind::Edit && (child->style & ES_AUTOHSCROLL);
        wxCoord width = 0;
        wxCoord height = 0;
        window->GetTextExtent(text, &width, &height);
        // A label whose rectangle holds several lines may wrap into them.
        const int lines = child->kind == Kind::Static && height > 0
                              ? std::max(1, window->GetSize().y / height)
                              : 1;
        const int has = window->GetSize().x * lines;
        const int needs = text.empty() ? 0 : width + padding;
        ReportLine(std::string("control id=") + std::to_string(child->id) + " kind=" + kind +
                   " text=\"" + text.utf8_string() + "\" width=" + std::to_string(has) + " needs=" +
                   std::to_string(needs) + " fits=" + (scrolls || needs <= has ? "1" : "0") +
                   (child->kind == Kind::RadioButton
                        ? std::string(" checked=") +
                              (static_cast<wxRadioButton*>(window)->GetValue() ? "1" : "0")
                        : std::string()));
    }
}

void GuiHost::Changed(HWND window, Change what) {
    if (what == Change::Destroyed) {
        DestroyWidget(window);
        m_dirty.erase(window);
        m_tips.erase(window);
        return;
    }
    m_dirty.insert(window);
}

void GuiHost::DestroyWidget(HWND window) {
    auto it = m_widgets.find(window);
    if (it == m_widgets.end()) return;
    Widget widget = it->second;
    m_widgets.erase(it);
    m_scales.erase(window);
    if (widget.noneRadio) widget.noneRadio->Destroy();
    if (!widget.window) return;
    if (!widget.window->IsTopLevel()) {
        widget.window->Destroy();
        return;
    }
    for (Frame& frame : m_frames) {
        if (frame.top != window) continue;
        // The modal loop still runs on this dialog: end it, and destroy the dialog after it.
        frame.destroyed = true;
        if (frame.dialog->IsModal()) frame.dialog->EndModal(wxID_CANCEL);
        return;
    }
    widget.window->Hide();
    widget.window->Destroy();
}

void GuiHost::Flush() {
    if (!m_started || m_syncing) return;
    m_syncing = true;
    std::set<HWND> dirty;
    dirty.swap(m_dirty);
    bool created = false;
    // Handles grow with creation, so parents come before their children.
    for (HWND hwnd : dirty) {
        const WndState* state = Model().Find(hwnd);
        if (!state) continue;
        if (state->kind == Kind::ToolTip) {
            m_tips.insert(hwnd);
            continue;
        }
        auto it = m_widgets.find(hwnd);
        if (it == m_widgets.end()) {
            created = Ensure(hwnd) != nullptr || created;
        } else {
            Sync(*state, it->second);
        }
    }
    // A modeless window that became visible.
    for (HWND top : Model().TopLevelWindows()) {
        const WndState* state = Model().Find(top);
        if (state && state->visible && !WidgetOf(top)) created = Ensure(top) != nullptr || created;
    }
    if (created || !dirty.empty()) SyncTips();
    ApplyFocus();
    m_syncing = false;
}

wxWindow* GuiHost::Ensure(HWND hwnd) {
    if (wxWindow* existing = WidgetOf(hwnd)) return existing;
    const WndState* state = Model().Find(hwnd);
    if (!state || state->kind == Kind::ToolTip) return nullptr;
    wxWindow* parent = nullptr;
    if (state->topLevel) {
        // Top-level windows get no parent window: an owner destroyed first must not take an
        // owned window (a progress dialog) with it.
        if (state->kind != Kind::Dialog || !state->visible) return nullptr;
    } else {
        parent = Ensure(state->parent);
        if (!parent) return nullptr;
    }
    wxWindow* window = Create(*state, parent);
    Widget& widget = m_widgets[hwnd];
    widget.window = window;
    widget.kind = state->kind;
    if (window) {
        Sync(*state, widget);
        Bind(*state, window);
    }
    for (HWND child : std::vector<HWND>(state->children)) Ensure(child);
    return window;
}

wxWindow* GuiHost::Create(const WndState& state, wxWindow* parent) {
    const wxRect placed = Scaled(state.hwnd, state.rect);
    wxPoint pos = placed.GetPosition();
    wxSize size = placed.GetSize();
    wxString text = W(state.text.view());
    wxWindow* window = nullptr;
    switch (state.kind) {
        case Kind::Dialog:
            if (state.topLevel) {
                long style = wxCAPTION;
                if (state.style & WS_SYSMENU) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
                auto* dialog =
                    new wxDialog(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style);
                window = dialog;
            } else {
                window = new wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE);
            }
            break;
        case Kind::Static: {
            long style = wxST_NO_AUTORESIZE;
            if ((state.style & 0x3) == SS_CENTER) style |= wxALIGN_CENTRE_HORIZONTAL;
            if ((state.style & 0x3) == SS_RIGHT) style |= wxALIGN_RIGHT;
            if (state.style & SS_SUNKEN) style |= wxBORDER_SUNKEN;
            window = new wxStaticText(parent, wxID_ANY, text, pos, size, style);
            break;
        }
        case Kind::Edit: {
            long style = (state.style & ES_RIGHT) ? wxTE_RIGHT : 0;
            if (!(state.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) &&
                !(state.style & WS_BORDER))
                style |= wxBORDER_NONE;
            auto* edit = new Tight<wxTextCtrl>(parent, wxID_ANY, text, pos, size, style);
            edit->Css("entry { min-height: 0; min-width: 0; padding: 0 2px; }");
            window = edit;
            break;
        }
        case Kind::PushButton: {
            auto* button = new Tight<wxButton>(parent, wxID_ANY, text, pos, size, wxBU_EXACTFIT);
            button->Css("button { min-height: 0; min-width: 0; padding: 0 2px; }");
            window = button;
            break;
        }
        case Kind::CheckBox:
            window = new wxCheckBox(parent, wxID_ANY, text, pos, size);
            break;
        case Kind::RadioButton: {
            // wxWidgets groups a radio with the radio before it; the model starts a group at a
            // control with WS_GROUP, so a group's first radio starts a group here too, behind a
            // hidden radio that stands for "none checked".
            const WndState* owner = Model().Find(state.parent);
            bool first = true;
            if (owner) {
                auto self = std::find(owner->children.begin(), owner->children.end(), state.hwnd);
                for (auto it = self; it != owner->children.begin();) {
                    const WndState* s = Model().Find(*it);
                    if (s && (s->style & WS_GROUP)) break;
                    --it;
                    const WndState* before = Model().Find(*it);
                    if (before && before->kind == Kind::RadioButton) {
                        first = false;
                        break;
                    }
                }
            }
            wxRadioButton* none = nullptr;
            if (first) {
                none = new wxRadioButton(parent, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(1, 1),
                                         wxRB_GROUP);
                none->Hide();
            }
            window = new wxRadioButton(parent, wxID_ANY, text, pos, size);
            m_widgets[state.hwnd].noneRadio = none;
            break;
        }
        case Kind::GroupBox:
            window = new wxStaticBox(parent, wxID_ANY, text, pos, size);
            break;
        case Kind::Progress: {
            auto* gauge =
                new Tight<wxGauge>(parent, wxID_ANY, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            // The theme draws a thin line; the template's bar fills its rectangle.
            std::string bar = std::to_string(std::max(1, size.y - 2));
            gauge->Css(("progressbar trough, progressbar progress { min-height: " + bar + "px; }")
                           .c_str());
            window = gauge;
            break;
        }
        case Kind::ListView: {
            long style =
                wxLC_REPORT | ((state.style & WS_BORDER) ? wxBORDER_SUNKEN : wxBORDER_THEME);
            window = new wxListCtrl(parent, wxID_ANY, pos, size, style);
            break;
        }
        case Kind::ComboBox:
            window = new wxChoice(parent, wxID_ANY, pos, size);
            break;
        case Kind::Tab:
            window = new wxNotebook(parent, wxID_ANY, pos, size);
            break;
        default:
            return nullptr;
    }
    if (state.kind != Kind::Dialog || !state.topLevel) window->SetFont(FontFor(state));
    return window;
}

void GuiHost::Sync(const WndState& state, Widget& widget) {
    wxWindow* window = widget.window;
    if (!window) return;
    wxString text = W(state.text.view());
    const RECT& r = state.rect;
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    if (state.topLevel) {
        auto* dialog = static_cast<wxDialog*>(window);
        if (dialog->GetTitle() != text) dialog->SetTitle(text);
        RECT frame = Model().FrameOf(state);
        const double scale = ScaleOf(state.hwnd);
        wxSize client(std::max(1L, std::lround((width - frame.left - frame.right) * scale)),
                      std::max(1L, std::lround((height - frame.top - frame.bottom) * scale)));
        if (dialog->GetClientSize() != client) {
            bool first = !dialog->IsShown();
            dialog->SetClientSize(client);
            if (first) dialog->Centre();
        }
        dialog->Enable(state.enabled);
        bool inFrame = std::any_of(m_frames.begin(), m_frames.end(),
                                   [&](const Frame& f) { return f.top == state.hwnd; });
        if (!state.modal && !inFrame && dialog->IsShown() != state.visible) {
            dialog->Show(state.visible);
            if (state.visible) dialog->Raise();
        }
        return;
    }
    bool placed = width > 0 && height > 0;
    wxRect target = Scaled(state.hwnd, r);
    switch (state.kind) {
        case Kind::Tab: {
            auto* book = static_cast<wxNotebook*>(window);
            if (book->GetPageCount() != state.items.size()) {
                book->DeleteAllPages();
                for (const CString& item : state.items)
                    book->AddPage(new wxPanel(book), W(item.view()));
            }
            for (std::size_t i = 0; i < state.items.size(); ++i) {
                wxString label = W(state.items[i].view());
                if (book->GetPageText(i) != label) book->SetPageText(i, label);
            }
            if (state.curSel >= 0 && state.curSel < static_cast<int>(book->GetPageCount()) &&
                book->GetSelection() != state.curSel) {
                book->ChangeSelection(static_cast<std::size_t>(state.curSel));
            }
            // The toolkit's tabs are taller than the template's; the tab row grows upwards so
            // that the pages keep their places.
            int header = book->CalcSizeFromPage(wxSize(100, 100)).y - 100;
            int extra = std::clamp(
                header - static_cast<int>(classlib::DluToPixelsY(14) * ScaleOf(state.hwnd)), 0,
                target.y);
            target.y -= extra;
            target.height += extra;
            break;
        }
        case Kind::Edit: {
            auto* edit = static_cast<wxTextCtrl*>(window);
            if (edit->GetValue() != text) edit->ChangeValue(text);
            std::string_view bytes = state.text.view();
            long from = CharsBefore(bytes, state.selStart);
            long to = CharsBefore(bytes, state.selEnd);
            // Only the edit that has the focus shows its selection.
            if (Model().Focus() != state.hwnd) from = to;
            long curFrom = 0;
            long curTo = 0;
            edit->GetSelection(&curFrom, &curTo);
            if (curFrom != from || curTo != to) edit->SetSelection(from, to);
            widget.selectionInWindow = false;
            break;
        }
        case Kind::PushButton:
        case Kind::GroupBox:
        case Kind::Static:
            if (window->GetLabel() != text) window->SetLabel(text);
            break;
        case Kind::CheckBox: {
            auto* box = static_cast<wxCheckBox*>(window);
            if (box->GetLabel() != text) box->SetLabel(text);
            if (box->GetValue() != (state.check != 0)) box->SetValue(state.check != 0);
            break;
        }
        case Kind::RadioButton:
            if (window->GetLabel() != text) window->SetLabel(text);
            SyncRadioGroup(state);
            break;
        case Kind::Progress: {
            auto* gauge = static_cast<wxGauge*>(window);
            int range = std::max(1, std::abs(state.upper - state.lower));
            int value = std::clamp(std::abs(state.pos - state.lower), 0, range);
            if (gauge->GetRange() != range) gauge->SetRange(range);
            if (gauge->GetValue() != value) gauge->SetValue(value);
            break;
        }
        case Kind::ListView: {
            auto* list = static_cast<wxListCtrl*>(window);
            bool checks = (state.listExStyle & LVS_EX_CHECKBOXES) != 0;
            if (list->HasCheckBoxes() != checks) list->EnableCheckBoxes(checks);
            if (list->GetColumnCount() != static_cast<int>(state.columns.size())) {
                list->DeleteAllColumns();
                for (std::size_t c = 0; c < state.columns.size(); ++c) {
                    int w = c < state.columnWidths.size() ? state.columnWidths[c] : -1;
                    list->InsertColumn(static_cast<long>(c), W(state.columns[c].view()),
                                       wxLIST_FORMAT_LEFT, w > 0 ? w : 100);
                }
            }
            if (list->GetItemCount() != static_cast<int>(state.rows.size())) {
                list->DeleteAllItems();
                for (std::size_t i = 0; i < state.rows.size(); ++i)
                    list->InsertItem(static_cast<long>(i), wxString());
            }
            for (std::size_t i = 0; i < state.rows.size(); ++i) {
                const auto& row = state.rows[i];
                long item = static_cast<long>(i);
                for (std::size_t c = 0; c < row.texts.size() && c < state.columns.size(); ++c) {
                    wxString cell = W(row.texts[c].view());
                    if (list->GetItemText(item, static_cast<int>(c)) != cell)
                        list->SetItem(item, static_cast<int>(c), cell);
                }
                if (checks && list->IsItemChecked(item) != row.checked)
                    list->CheckItem(item, row.checked);
                bool selected = list->GetItemState(item, wxLIST_STATE_SELECTED) != 0;
                if (selected != row.selected)
                    list->SetItemState(item, row.selected ? wxLIST_STATE_SELECTED : 0,
                                       wxLIST_STATE_SELECTED);
            }
            break;
        }
        case Kind::ComboBox: {
            auto* choice = static_cast<wxChoice*>(window);
            if (choice->GetCount() != state.items.size()) {
                choice->Clear();
                for (const CString& item : state.items) choice->Append(W(item.view()));
            }
            if (choice->GetSelection() != state.curSel) choice->SetSelection(state.curSel);
            break;
        }
        default:
            break;
    }
    if (window->GetRect() != target) window->SetSize(target);
    if (window->IsEnabled() != state.enabled) window->Enable(state.enabled);
    bool shown = state.visible && placed;
    if (window->IsShown() != shown) window->Show(shown);
}

void GuiHost::SyncRadioGroup(const WndState& radio) {
    const WndState* owner = Model().Find(radio.parent);
    if (!owner) return;
    // The radios from the group's first one (the one holding the hidden "none" radio) onwards.
    auto self = std::find(owner->children.begin(), owner->children.end(), radio.hwnd);
    auto first = self;
    while (first != owner->children.begin()) {
        auto it = m_widgets.find(*first);
        if (it != m_widgets.end() && it->second.noneRadio) break;
        --first;
    }
    auto head = m_widgets.find(*first);
    if (head == m_widgets.end() || !head->second.noneRadio) return;
    bool any = false;
    for (auto it = first; it != owner->children.end(); ++it) {
        if (it != first) {
            auto w = m_widgets.find(*it);
            if (w != m_widgets.end() && w->second.noneRadio) break;
        }
        const WndState* s = Model().Find(*it);
        auto* button = dynamic_cast<wxRadioButton*>(WidgetOf(*it));
        if (!s || !button) continue;
        if (s->check) {
            any = true;
            if (!button->GetValue()) button->SetValue(true);
        }
    }
    if (!any) head->second.noneRadio->SetValue(true);
}

HWND GuiHost::NextRadio(const WndState& radio, bool forward) const {
    const WndState* owner = Model().Find(radio.parent);
    if (!owner) return nullptr;
    const auto& children = owner->children;
    auto self = std::find(children.begin(), children.end(), radio.hwnd);
    if (self == children.end()) return nullptr;
    // The group runs from a control with WS_GROUP up to the next one.
    auto first = self;
    while (first != children.begin()) {
        const WndState* s = Model().Find(*first);
        if (s && (s->style & WS_GROUP)) break;
        --first;
    }
    auto last = self + 1;
    while (last != children.end()) {
        const WndState* s = Model().Find(*last);
        if (s && (s->style & WS_GROUP)) break;
        ++last;
    }
    std::vector<HWND> radios;
    for (auto it = first; it != last; ++it) {
        const WndState* s = Model().Find(*it);
        if (s && (s->kind == Kind::RadioButton || *it == radio.hwnd) &&
            ((s->enabled && s->visible) || *it == radio.hwnd)) {
            radios.push_back(*it);
        }
    }
    auto at = std::find(radios.begin(), radios.end(), radio.hwnd);
    if (radios.size() < 2 || at == radios.end()) return nullptr;
    std::size_t index = static_cast<std::size_t>(at - radios.begin());
    index = forward ? (index + 1) % radios.size() : (index + radios.size() - 1) % radios.size();
    return radios[index];
}

void GuiHost::SyncTips() {
    for (HWND tip : m_tips) {
        const WndState* state = Model().Find(tip);
        if (!state) continue;
        for (const classlib::Tool& tool : state->tools) {
            wxWindow* window = WidgetOf(tool.window);
            if (!window) continue;
            wxString text = state->active ? W(tool.text.view()) : wxString();
            if (window->GetToolTipText() == text) continue;
            if (text.empty()) {
                window->UnsetToolTip();
            } else {
                window->SetToolTip(text);
            }
        }
    }
}

void GuiHost::ApplyFocus() {
    if (m_frames.empty()) return;
    HWND focus = Model().Focus();
    if (Model().TopLevelOf(focus) != m_frames.back().top) return;
    wxWindow* window = WidgetOf(focus);
    if (!window || !window->IsShownOnScreen() || wxWindow::FindFocus() == window) return;
    // The edit that loses the focus stops showing its selection.
    if (HWND left = m_focusedEdit; left && left != focus) {
        const WndState* before = Model().Find(left);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(WidgetOf(left)); edit && before) {
            const long caret = CharsBefore(before->text.view(), before->selEnd);
            edit->SetSelection(caret, caret);
        }
    }
    window->SetFocus();
    const WndState* state = Model().Find(focus);
    m_focusedEdit = state && state->kind == Kind::Edit ? focus : nullptr;
    if (state && state->kind == Kind::Edit) {
        // Focusing an entry selects its text; the model's selection stands.
        std::string_view bytes = state->text.view();
        static_cast<wxTextCtrl*>(window)->SetSelection(CharsBefore(bytes, state->selStart),
                                                       CharsBefore(bytes, state->selEnd));
    }
}

// ---- Windows to model
// ----------------------------------------------------------------------------

bool GuiHost::Accepting(HWND top) const {
    return !m_inRepaint && m_nativeModal == 0 && !m_frames.empty() && m_frames.back().top == top &&
           !m_frames.back().busy && !m_frames.back().destroyed;
}

template <typename Action>
void GuiHost::Act(HWND top, Action action) {
    if (!Accepting(top)) {
        // The window may show what the user did although it was not taken; the model wins.
        return;
    }
    std::size_t index = m_frames.size() - 1;
    m_frames[index].busy = true;
    std::string ignored = action();
    if (index < m_frames.size()) m_frames[index].busy = false;
    Model().DispatchPosted();
    Flush();
    EndIfEnded();
}

void GuiHost::EndIfEnded() {
    if (m_frames.empty()) return;
    Frame& frame = m_frames.back();
    const WndState* state = Model().Find(frame.top);
    if ((!state || state->ended) && frame.dialog->IsModal()) frame.dialog->EndModal(wxID_OK);
}

void GuiHost::TakeSelectionFromWindow(HWND edit) {
    auto it = m_widgets.find(edit);
    const WndState* state = Model().Find(edit);
    if (it == m_widgets.end() || !state || !it->second.selectionInWindow) return;
    it->second.selectionInWindow = false;
    long from = 0;
    long to = 0;
    static_cast<wxTextCtrl*>(it->second.window)->GetSelection(&from, &to);
    std::string_view bytes = state->text.view();
    if (CWnd* object = state->object)
        object->SendMessage(EM_SETSEL, static_cast<WPARAM>(BytesBefore(bytes, from)),
                            BytesBefore(bytes, to));
}

void GuiHost::ReplaceSelection(HWND top, HWND edit, const std::string& insert, int erase) {
    const WndState* state = Model().Find(edit);
    if (!state) return;
    // A digits-only edit refuses a character that is not a digit and keeps what it holds.
    if ((state->style & ES_NUMBER) &&
        std::any_of(insert.begin(), insert.end(), [](char c) { return c < '0' || c > '9'; })) {
        wxBell();
        return;
    }
    std::string text = state->text.str();
    std::size_t start =
        static_cast<std::size_t>(std::clamp(state->selStart, 0, static_cast<int>(text.size())));
    std::size_t end = static_cast<std::size_t>(
        std::clamp(state->selEnd, static_cast<int>(start), static_cast<int>(text.size())));
    if (start == end && erase < 0 && start > 0) {
        std::size_t prev = 0;
        for (std::size_t i = 0; i < start; i += cp932::CharLength(text, i)) prev = i;
        start = prev;
    } else if (start == end && erase > 0 && end < text.size()) {
        end += cp932::CharLength(text, end);
    }
    std::string tail = text.substr(end);
    // Typing the whole text again keeps the edit's rules (digits only, limit) for the new part.
    Act(top,
        [&] { return classlib::TypeText(edit, CString(text.substr(0, start) + insert + tail)); });
    const WndState* after = Model().Find(edit);
    if (!after || !after->object) return;
    int length = after->text.GetLength();
    int caret = std::max(0, length - static_cast<int>(tail.size()));
    after->object->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), caret);
    Flush();
}

void GuiHost::EditKey(HWND top, HWND edit, const KeyPress& key, bool shift, bool ctrl, bool alt) {
    if (alt) return;
    const WndState* state = Model().Find(edit);
    if (!state || !state->enabled) return;
    auto selected = [&] {
        std::string text = state->text.str();
        int a = std::clamp(state->selStart, 0, static_cast<int>(text.size()));
        int b = std::clamp(state->selEnd, a, static_cast<int>(text.size()));
        return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    };
    if (key.vk == VK_BACK && !ctrl) {
        ReplaceSelection(top, edit, std::string(), -1);
    } else if (key.vk == kVkDelete && !ctrl && !shift) {
        ReplaceSelection(top, edit, std::string(), 1);
    } else if (ctrl && key.vk == 'A') {
        state->object->SendMessage(EM_SETSEL, 0, -1);
        Flush();
    } else if (ctrl && (key.vk == 'C' || key.vk == 'X')) {
        std::string text = selected();
        if (!text.empty() && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject(W(text)));
            wxTheClipboard->Close();
        }
        if (key.vk == 'X') ReplaceSelection(top, edit, std::string(), 0);
    } else if (ctrl && key.vk == 'V') {
        wxString pasted;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
                pasted = data.GetText();
            wxTheClipboard->Close();
        }
        pasted.Replace("\r", "");
        pasted.Replace("\n", "");
        if (!pasted.empty()) ReplaceSelection(top, edit, A(pasted), 0);
    } else if (!key.text.empty() && !ctrl) {
        ReplaceSelection(top, edit, A(key.text), 0);
    }
}

void GuiHost::OnKey(HWND top, wxKeyEvent& event) {
    struct ReportAfter {
        GuiHost* host;
        HWND top;
        ~ReportAfter() { host->Report(top); }
    } after{this, top};
    // Every key goes through the model; the toolkit's own dialog keys never run.
    if (!Accepting(top)) return;
    KeyPress key = Translate(event);
    if (!key.vk && key.text.empty()) return;
    bool shift = event.ShiftDown();
    bool ctrl = event.ControlDown();
    bool alt = event.AltDown();
    HWND focus = Model().Focus();
    const WndState* focused = Model().Find(focus);
    bool inTop = focused && Model().TopLevelOf(focus) == top;
    bool edit = inTop && focused->kind == Kind::Edit;
    if (edit) TakeSelectionFromWindow(focus);
    std::string before = edit ? focused->text.str() : std::string();
    if (key.vk) Act(top, [&] { return classlib::PressKey(top, key.vk, key.ch, shift, ctrl, alt); });
    if (!Accepting(top) || Model().Focus() != focus || !Model().Find(focus)) return;
    // What a control does itself with a key nobody else used.
    const WndState* state = Model().Find(focus);
    if (edit) {
        if (key.caretMove && !ctrl && !alt && state->text.str() == before) {
            m_widgets[focus].selectionInWindow = true;
            event.DoAllowNextEvent();
            event.Skip();
            return;
        }
        EditKey(top, focus, key, shift, ctrl, alt);
    } else if (inTop && state->kind == Kind::RadioButton && !ctrl && !alt &&
               (key.vk == kVkLeft || key.vk == kVkUp || key.vk == kVkRight || key.vk == kVkDown)) {
        // Arrow keys move to the next radio of the group and check it.
        if (HWND next = NextRadio(*state, key.vk == kVkRight || key.vk == kVkDown)) {
            Act(top, [&] {
                Model().SetFocus(next);
                return classlib::Click(next);
            });
        }
    } else if (inTop && key.vk == VK_SPACE && !shift && !ctrl && !alt &&
               (state->kind == Kind::PushButton || state->kind == Kind::CheckBox ||
                state->kind == Kind::RadioButton)) {
        Act(top, [&] { return classlib::Click(focus); });
    }
}

void GuiHost::Bind(const WndState& state, wxWindow* window) {
    HWND hwnd = state.hwnd;
    HWND top = Model().TopLevelOf(hwnd);
    auto refresh = [this, hwnd] {
        // An input the model did not take: show the model's state again.
        m_dirty.insert(hwnd);
        Flush();
    };
    switch (state.kind) {
        case Kind::Dialog:
            if (!state.topLevel) break;
            window->Bind(wxEVT_CHAR_HOOK, [this, hwnd](wxKeyEvent& e) { OnKey(hwnd, e); });
            window->Bind(wxEVT_CLOSE_WINDOW, [this, hwnd](wxCloseEvent& e) {
                if (e.CanVeto()) e.Veto();
                Act(hwnd, [&] { return classlib::CloseBox(hwnd); });
            });
            break;
        case Kind::PushButton:
            window->Bind(wxEVT_BUTTON, [this, hwnd, top](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
            });
            break;
        case Kind::CheckBox:
            window->Bind(wxEVT_CHECKBOX, [this, hwnd, top, refresh](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::RadioButton:
            window->Bind(wxEVT_RADIOBUTTON, [this, hwnd, top, refresh](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::Edit: {
            auto mouse = [this, hwnd, top](wxMouseEvent& e) {
                e.Skip();
                if (!Accepting(top)) return;
                m_widgets[hwnd].selectionInWindow = true;
                if (e.GetEventType() == wxEVT_LEFT_DOWN && Model().Focus() != hwnd)
                    Act(top, [&] { return classlib::Click(hwnd); });
            };
            window->Bind(wxEVT_LEFT_DOWN, mouse);
            window->Bind(wxEVT_LEFT_UP, mouse);
            // Text the toolkit changed by itself (its context menu, a middle-button paste) is
            // typed into the model, which keeps its rules.
            window->Bind(wxEVT_TEXT, [this, hwnd, top, refresh, window](wxCommandEvent&) {
                if (m_syncing) return;
                window->CallAfter([this, hwnd, top, refresh, window] {
                    std::string text = A(static_cast<wxTextCtrl*>(window)->GetValue());
                    const WndState* s = Model().Find(hwnd);
                    if (s && s->text.str() != text)
                        Act(top, [&] { return classlib::TypeText(hwnd, CString(text)); });
                    refresh();
                });
            });
            break;
        }
        case Kind::ListView:
            window->Bind(wxEVT_LIST_ITEM_CHECKED, [this, hwnd, top, refresh](wxListEvent& e) {
                Act(top,
                    [&] { return classlib::CheckRow(hwnd, static_cast<int>(e.GetIndex()), true); });
                refresh();
            });
            window->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this, hwnd, top, refresh](wxListEvent& e) {
                Act(top, [&] {
                    return classlib::CheckRow(hwnd, static_cast<int>(e.GetIndex()), false);
                });
                refresh();
            });
            window->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this, hwnd, top](wxListEvent&) {
                Act(top, [&] { return classlib::RightClick(hwnd); });
            });
            window->Bind(wxEVT_LIST_ITEM_SELECTED, [this, hwnd, top, refresh](wxListEvent&) {
                if (Accepting(top) && Model().Focus() != hwnd)
                    Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::ComboBox:
            // The model has no action that picks an item: the list shows its choice only.
            window->Bind(wxEVT_CHOICE, [refresh](wxCommandEvent&) { refresh(); });
            break;
        case Kind::Tab:
            window->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING,
                         [this, hwnd, top, window](wxBookCtrlEvent& e) {
                             if (m_syncing) return;
                             // The sheet decides (the page may refuse to be left); the tabs follow
                             // the model.
                             e.Veto();
                             int page = e.GetSelection();
                             window->CallAfter([this, hwnd, top, page] {
                                 Act(top, [&] { return classlib::ActivatePage(top, page); });
                                 m_dirty.insert(hwnd);
                                 Flush();
                             });
                         });
            break;
        default:
            break;
    }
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

int GuiHost::MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Flush();
    wxWindow* parent = TopWidgetOf(owner);
    if (!parent && !m_frames.empty()) parent = m_frames.back().dialog;
    if (parent && !parent->IsShown()) parent = nullptr;
    // The system's own box: its icon, its Japanese buttons with their mnemonics, and Y and N
    // answering a question as the keys do on the system's boxes.
    struct Choice {
        int id;
        const char* label;  // UTF-8
        int answer;
        int key;  // a plain letter that presses it, or 0
    };
    std::vector<Choice> choices;
    UINT buttons = type & MB_TYPEMASK;
    switch (buttons) {
        case MB_OKCANCEL:
            choices = {{wxID_OK, "OK", IDOK, 0}, {wxID_CANCEL, "キャンセル", IDCANCEL, 0}};
            break;
        case MB_YESNO:
            choices = {{wxID_YES, "はい(&Y)", IDYES, 'Y'}, {wxID_NO, "いいえ(&N)", IDNO, 'N'}};
            break;
        case 0x3:
            choices = {{wxID_YES, "はい(&Y)", IDYES, 'Y'},
                       {wxID_NO, "いいえ(&N)", IDNO, 'N'},
                       {wxID_CANCEL, "キャンセル", IDCANCEL, 0}};
            break;
        default:
            buttons = MB_OK;
            choices = {{wxID_OK, "OK", IDOK, 0}};
            break;
    }
    // Esc and the close box: a question without Cancel answers No, a box with only OK answers OK.
    const int escape = buttons == MB_YESNO ? IDNO : buttons == MB_OK ? IDOK : IDCANCEL;
    wxArtID art;
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            art = wxART_ERROR;
            break;
        case MB_ICONQUESTION:
            art = wxART_QUESTION;
            break;
        case MB_ICONEXCLAMATION:
            art = wxART_WARNING;
            break;
        case MB_ICONINFORMATION:
            art = wxART_INFORMATION;
            break;
        default:
            break;
    }

    wxDialog box(parent, wxID_ANY, W(caption ? caption : ""), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
    box.SetFont(FontFor(WndState{}));
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    if (!art.empty()) {
        wxBitmap icon = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(32, 32));
        if (icon.IsOk()) body->Add(new wxStaticBitmap(&box, wxID_ANY, icon), 0, wxALL, 12);
    }
    body->Add(new wxStaticText(&box, wxID_ANY, W(text ? text : "")), 1,
              wxALIGN_CENTER_VERTICAL | wxALL, 12);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    wxButton* first = nullptr;
    for (const Choice& choice : choices) {
        auto* button = new wxButton(&box, choice.id, wxString::FromUTF8(choice.label));
        button->Bind(wxEVT_BUTTON,
                     [&box, answer = choice.answer](wxCommandEvent&) { box.EndModal(answer); });
        row->Add(button, 0, wxLEFT, 8);
        if (!first) first = button;
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    box.SetSizerAndFit(column);
    if (first) {
        first->SetDefault();
        first->SetFocus();
    }
    box.SetEscapeId(wxID_NONE);
    box.Bind(wxEVT_CLOSE_WINDOW, [&box, escape](wxCloseEvent&) { box.EndModal(escape); });
    box.Bind(wxEVT_CHAR_HOOK, [&box, &choices, escape](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        if (code == WXK_ESCAPE) {
            box.EndModal(escape);
            return;
        }
        if (!event.HasAnyModifiers() || event.GetModifiers() == wxMOD_ALT) {
            for (const Choice& choice : choices) {
                if (choice.key != 0 && (code == choice.key || code == choice.key + 32)) {
                    box.EndModal(choice.answer);
                    return;
                }
            }
        }
        event.Skip();
    });
    if (parent) {
        box.CentreOnParent();
    } else {
        box.CentreOnScreen();
    }
    std::string drawn;
    for (wxWindow* child : box.GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            drawn +=
                (drawn.empty() ? "" : "|") + wxStripMenuCodes(button->GetLabel()).utf8_string();
        }
    }
    ReportLine("msgbox caption=\"" + cp932::ToUtf8(caption ? caption : "") +
               "\" icon=" + (art.empty() ? std::string("none") : art.ToStdString()) +
               " buttons=\"" + drawn + "\"");
    ++m_nativeModal;
    int answer = box.ShowModal();
    --m_nativeModal;
    Flush();
    return answer;
}

bool GuiHost::ChooseFile(const classlib::FileRequest& request, CString& path) {
    Flush();
    wxWindow* parent = TopWidgetOf(request.owner);
    if (!parent && !m_frames.empty()) parent = m_frames.back().dialog;
    std::string dir;
    if (!request.initialDir.IsEmpty()) {
        if (auto folder = win::ToLinuxPath(request.initialDir.view())) dir = *folder;
    }
    std::string name = request.fileName.str();
    if (std::size_t slash = cp932::ReverseFind(name, '\\'); slash != cp932::npos) {
        if (dir.empty()) {
            if (auto folder = win::ToLinuxPath(std::string_view(name).substr(0, slash + 1)))
                dir = *folder;
        }
        name = name.substr(slash + 1);
    }
    // "Text (*.x)|*.x||": pairs of description and pattern; the empty pair ends the list.
    wxString wildcard = W(request.filter.view());
    while (wildcard.EndsWith("|")) wildcard.RemoveLast();
    if (wildcard.empty()) wildcard = "*";
    long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    if (!request.open && (request.flags & OFN_OVERWRITEPROMPT)) style |= wxFD_OVERWRITE_PROMPT;
    if (request.open && (request.flags & OFN_FILEMUSTEXIST)) style |= wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, W(request.title.view()), wxString::FromUTF8(dir), W(name), wildcard,
                        style);
    ++m_nativeModal;
    int answer = dialog.ShowModal();
    --m_nativeModal;
    Flush();
    if (answer != wxID_OK) return false;
    std::string chosen = win::ToDrivePath(dialog.GetPath().utf8_string());
    if (chosen.empty()) {
        // Said through the system's message box, so it reaches the transcript as every box does.
        const WndState* top = Model().Find(Model().TopLevelOf(request.owner));
        const std::string caption = top ? top->text.str() : std::string();
        ::MessageBoxA(request.owner,
                      cp932::FromUtf8("選んだ場所はどのドライブにもありません。").c_str(),
                      caption.c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    path = CString(chosen);
    return true;
}

int GuiHost::ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) {
    Flush();
    wxWindow* window = WidgetOf(owner);
    if (!window) window = TopWidgetOf(owner);
    if (!window) return -1;
    wxMenu menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.flags & MF_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        int id = wxID_HIGHEST + 1 + static_cast<int>(i);
        wxMenuItem* entry = (item.flags & MF_CHECKED)
                                ? menu.AppendCheckItem(id, W(item.text.view()))
                                : menu.Append(id, W(item.text.view()));
        if (item.flags & MF_CHECKED) entry->Check(true);
        if (item.flags & (MF_GRAYED | MF_DISABLED)) entry->Enable(false);
    }
    ++m_nativeModal;
    int chosen = window->GetPopupMenuSelectionFromUser(menu);
    --m_nativeModal;
    if (chosen == wxID_NONE) return -1;
    int index = chosen - wxID_HIGHEST - 1;
    return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

void GuiHost::Repaint(HWND window) {
    if (!m_started || m_inRepaint) return;
    // However often a run steps its progress, the screen is painted at most every 30 ms; the
    // model has every step anyway.
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepaint < std::chrono::milliseconds(30)) return;
    m_lastRepaint = now;
    Flush();
    PaintNow(TopWidgetOf(window));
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

}  // namespace

std::unique_ptr<Host> MakeGuiHost(std::string& error) {
    auto host = std::make_unique<GuiHost>();
    if (!host->Start(error)) return nullptr;
    return host;
}

}  // namespace ui

// The programs open this module only for LINK_UI=gui and ask it for the host's factory here.
extern "C" __attribute__((visibility("default"))) ui::GuiHostFactory LinkGuiHostFactory() {
    return &ui::MakeGuiHost;
}
