// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "GuiHostImpl.h"

#include "classlib/TestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The toolkit's own title bar, which wxWidgets does not wrap: a window that has no close box draws
// its caption itself.
extern "C" {
// Declared by hand with opaque handles, and called with the native handles that GetHandle gives.
void* gtk_header_bar_new();
void gtk_header_bar_set_show_close_button(void* bar, int show);
int gtk_header_bar_get_show_close_button(void* bar);
int gtk_widget_get_visible(void* widget);
void gtk_widget_show(void* widget);
void* gtk_widget_get_style_context(void* widget);
void gtk_style_context_add_class(void* context, const char* name);
void gtk_window_set_titlebar(void* window, void* titlebar);
void* gtk_window_get_titlebar(void* window);
void gtk_window_set_deletable(void* window, int deletable);
void gtk_window_set_title(void* window, const char* title);
}

namespace ui::gui {
namespace {

// The toolkit's style sheet for one widget: its controls are made as tight as the template's
// dialog units, which the default theme's padding would not fit.
template <typename Control>
class Tight : public Control {
public:
    using Control::Control;
    // Applies the style sheet to this one widget only.
    void Css(const char* style) { this->GTKApplyCssStyle(style); }
};

// A Japanese UI font for a template font that is not installed.
wxString FallbackFace() {
    // The face is chosen once per process: the first installed name in the list, or empty if none
    // is installed, in which case FontFor keeps the default face.
    static const wxString face = [] {
        for (const char* name :
             {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"}) {
            if (wxFontEnumerator::IsValidFacename(name)) return wxString(name);
        }
        return wxString();
    }();
    return face;
}

// The width the theme gives a check box's or radio's indicator and its spacing beside the text:
// a label narrower than its text plus that makes the toolkit fail its layout.
int IndicatorWidth(Kind kind) {
    // One measurement per kind is cached, so the probe dialog is built only the first time each
    // kind is asked for.
    static std::map<Kind, int> widths;
    auto it = widths.find(kind);
    if (it != widths.end()) return it->second;
    // The probe is never shown; it and its child control go away when the function returns.
    wxDialog probe(nullptr, wxID_ANY, wxString());
    const wxString text = "MMMM";
    wxControl* control = kind == Kind::CheckBox
                             ? static_cast<wxControl*>(new wxCheckBox(&probe, wxID_ANY, text))
                             : static_cast<wxControl*>(new wxRadioButton(&probe, wxID_ANY, text));
    // The indicator's share is the control's best width minus the width of its label, never below
    // 0.
    const int width = std::max(0, control->GetBestSize().x - control->GetTextExtent(text).x);
    return widths.emplace(kind, width).first->second;
}

// A picture control: the information icon in its rectangle. The icon sits on a panel of its own,
// which takes the pointer's moves, so that a tooltip shows when the pointer rests on it.
class Picture : public wxPanel {
public:
    Picture(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE) {
        // The icon side is the smaller of the rectangle's sides, kept within 1 to 32: a 20×40
        // rectangle gives 20, a 64×64 one gives 32.
        const int side = std::clamp(std::min(size.x, size.y), 1, 32);
        auto* icon =
            new wxStaticBitmap(this, wxID_ANY, DrawSystemIcon(SystemIcon::Information, side));
        icon->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            // Motion over the bitmap is passed up one level to the panel, where the tooltip is
            // set.
            event.ResumePropagation(1);
            event.Skip();
        });
    }
};

// A text inside a report line's quotes, on one line.
std::string EscapedForReport(const std::string& text) {
    // A backslash or a quote gets a backslash before it, and a newline becomes \n; so a"b becomes
    // a\"b. Every other byte, a carriage return included, is copied as it is.
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// ---- Frames
// ----------------------------------------------------------------------------

FrameLook FrameLookOf(DWORD style) {
    // WS_SYSMENU asks for a close box; DS_SYSMODAL keeps the window above others.
    return FrameLook{(style & WS_SYSMENU) != 0, (style & DS_SYSMODAL) != 0};
}

// Every frame gets a caption; no minimize or maximize box is ever added here.
long FrameStyle(const FrameLook& look) {
    long style = wxCAPTION;
    if (look.closeBox) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (look.above) style |= wxSTAY_ON_TOP;
    return style;
}

void DrawOwnCaption(wxTopLevelWindow& window) {
    // A header bar with its close button hidden takes the place of the window manager's title bar.
    void* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(bar, 0);
    // The compact look of the toolkit's own title bars.
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "default-decoration");
    gtk_widget_show(bar);
    gtk_window_set_titlebar(window.GetHandle(), bar);
    // Not deletable, so the window manager offers no way to close it either.
    gtk_window_set_deletable(window.GetHandle(), 0);
    // The title given before the title bar came is not shown in it nor named to the window system.
    gtk_window_set_title(window.GetHandle(), window.GetTitle().utf8_str());
}

// A window without a minimize box that gets iconized anyway is brought back and raised.
void KeepUnminimised(wxTopLevelWindow& window) {
    if (window.HasFlag(wxMINIMIZE_BOX)) return;
    window.Bind(wxEVT_ICONIZE, [&window](wxIconizeEvent& event) {
        event.Skip();
        if (!event.IsIconized()) return;
        // Deferred so that the restore runs after the iconize event has finished.
        window.CallAfter([&window] {
            window.Iconize(false);
            window.Raise();
        });
    });
}

// Uses the display that holds the window, or display 0 when there is no window or it is on no
// display.
wxRect WorkAreaOf(const wxWindow* window) {
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

// The rectangle is shrunk to share of the area around its own centre, then moved inside the area.
// For example 100,100 1200×900 in 0,0 1000×800 with share 1.0: the size becomes 1000×800 and the
// position 200,150, and the clamp brings it to 0,0.
wxRect FitRect(wxRect rect, const wxRect& area, double share) {
    const int width = std::min(rect.width, static_cast<int>(area.width * share));
    const int height = std::min(rect.height, static_cast<int>(area.height * share));
    rect.x += (rect.width - width) / 2;
    rect.y += (rect.height - height) / 2;
    rect.width = width;
    rect.height = height;
    // max keeps the upper bound at or above area.x, so a rectangle as wide as the area still
    // clamps to its left edge.
    rect.x = std::clamp(rect.x, area.x, std::max(area.x, area.GetRight() + 1 - width));
    rect.y = std::clamp(rect.y, area.y, std::max(area.y, area.GetBottom() + 1 - height));
    return rect;
}

void FitInWorkArea(wxTopLevelWindow& window) {
    // The outer rectangle, with the frame the window manager draws around the window.
    const wxRect outer = window.GetRect();
    const wxRect fitted = FitRect(outer, WorkAreaOf(&window), 1.0);
    // The window is resized only when the fitted rectangle differs.
    if (fitted != outer) window.SetSize(fitted);
}

// The repaint waits until the dialog's loop dispatches events, and is skipped if the dialog has
// been hidden by then.
void PaintOnceItsLoopRuns(wxDialog& dialog) {
    dialog.CallAfter([&dialog] {
        if (!dialog.IsShown()) return;
        dialog.Refresh();
        dialog.Update();
    });
}

// Produces, for example, "close" above=0, or "" above=1 caption=own for a window that draws its
// own caption with its close button hidden.
std::string FrameReport(const wxWindow& window) {
    // A title bar the window draws itself has its own close button, whatever the styles say.
    void* bar = window.IsTopLevel() ? gtk_window_get_titlebar(window.GetHandle()) : nullptr;
    const bool ownClose =
        bar && gtk_widget_get_visible(bar) && gtk_header_bar_get_show_close_button(bar);
    std::string buttons;
    // Buttons are named in a fixed order and joined by commas.
    for (auto [flag, name] :
         {std::pair{wxMINIMIZE_BOX, "minimize"}, std::pair{wxMAXIMIZE_BOX, "maximize"},
          std::pair{wxCLOSE_BOX, "close"}}) {
        if (window.HasFlag(flag) || (flag == wxCLOSE_BOX && ownClose))
            buttons += (buttons.empty() ? "" : ",") + std::string(name);
    }
    return "\"" + buttons + "\" above=" + (window.HasFlag(wxSTAY_ON_TOP) ? "1" : "0") +
           (bar ? " caption=own" : "");
}

// ---- Model to windows
// ----------------------------------------------------------------------------

wxWindow* GuiHost::WidgetOf(HWND window) const {
    // Gives null both for a handle with no entry and for an entry whose widget was never made.
    auto it = m_widgets.find(window);
    return it == m_widgets.end() ? nullptr : it->second.window;
}

wxWindow* GuiHost::TopWidgetOf(HWND window) const {
    return WidgetOf(Model().TopLevelOf(window));
}

// Fonts are cached under "face/points". An empty or uninstalled face falls back to FallbackFace. A
// size of 0 or less becomes 9 points.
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
    // No dialog grows by more than half again.
    constexpr double kMostScale = 1.5;
    double scale = 1.0;
    wxScreenDC dc;
    // Every descendant is visited through an explicit stack, not only the direct children.
    std::vector<HWND> pending(top.children.begin(), top.children.end());
    while (!pending.empty()) {
        const WndState* state = Model().Find(pending.back());
        pending.pop_back();
        if (!state) continue;
        pending.insert(pending.end(), state->children.begin(), state->children.end());
        int padding = 0;
        // Only statics, check boxes, radios and buttons are measured. The padding is 1, the
        // indicator width, or 8 pixels.
        switch (state->kind) {
            case Kind::Static:
                padding = 1;
                break;
            case Kind::CheckBox:
            case Kind::RadioButton:
                padding = IndicatorWidth(state->kind);
                break;
            case Kind::PushButton:
                padding = 8;
                break;
            default:
                continue;
        }
        std::string text;
        // '&' markers are dropped one CP932 character at a time, so a second byte that equals '&'
        // stays. The max of 1 keeps the loop moving.
        for (std::size_t i = 0; i < state->text.view().size();) {
            std::size_t length = std::max<std::size_t>(1, cp932::CharLength(state->text.view(), i));
            if (!(length == 1 && state->text.view()[i] == '&')) {
                text.append(state->text.view().substr(i, length));
            }
            i += length;
        }
        // An empty or multi-line text is left out.
        if (text.empty() || text.find('\n') != std::string::npos) continue;
        dc.SetFont(FontFor(*state));
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(W(text), &width, &height);
        const long available = state->rect.right - state->rect.left;
        // The number of text lines the rectangle holds at this font's height.
        const long lines = height > 0 ? (state->rect.bottom - state->rect.top) / height : 1;
        // A rectangle holding two lines or more may wrap its text, so it sets no scale.
        if (available <= 0 || lines >= 2) continue;
        // The scale is the largest ratio of needed to available width. Text 90 plus button padding
        // 8 over 80 gives 1.225.
        scale = std::max(scale, static_cast<double>(width + padding) / available);
    }
    return std::min(scale, kMostScale);
}

// Measured once per top-level window and cached until DestroyWidget erases the entry; later
// changes to the text do not measure again.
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
    // Each edge is scaled and rounded on its own, so controls that share an edge still meet. At
    // scale 1.25, rect 10,10,30,20 gives 13,13 with size 25×12; width and height are at least 1.
    auto at = [scale](LONG v) { return static_cast<int>(std::lround(v * scale)); };
    return wxRect(at(r.left), at(r.top), std::max(1, at(r.right) - at(r.left)),
                  std::max(1, at(r.bottom) - at(r.top)));
}

void GuiHost::ReportLine(const std::string& line) {
    // The path is read once, and an empty path turns reporting off. Each line opens the file,
    // appends and closes it, so a reader sees the line at once.
    static const std::string path = classlib::hooks::GuiReportFile();
    if (path.empty()) return;
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void GuiHost::Report(HWND top) {
    // Whether reports are wanted is decided once, on the first call.
    static const bool wanted = !classlib::hooks::GuiReportFile().empty();
    if (!wanted) return;
    const WndState* state = Model().Find(top);
    if (!state) return;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.3f", ScaleOf(top));
    // What the window's own style asks of its frame, beside the frame shown.
    const char* asked = FrameLookOf(state->style).closeBox ? "close" : "";
    ReportLine("window caption=\"" + cp932::ToUtf8(state->text.view()) + "\" scale=" + scale +
               " template=\"" + asked + "\"" +
               (WidgetOf(top) ? " frame=" + FrameReport(*WidgetOf(top)) : std::string()));
    // Children are pushed in reverse, so popping visits them in order, depth first, parent before
    // child.
    std::vector<HWND> pending(state->children.rbegin(), state->children.rend());
    while (!pending.empty()) {
        HWND hwnd = pending.back();
        pending.pop_back();
        const WndState* child = Model().Find(hwnd);
        if (!child) continue;
        pending.insert(pending.end(), child->children.rbegin(), child->children.rend());
        wxWindow* window = WidgetOf(hwnd);
        // Children are queued before this check, so a hidden control's descendants are still
        // reported if they are shown.
        if (!window || !window->IsShown()) continue;
        const char* kind = nullptr;
        int padding = 0;
        wxString text;
        switch (child->kind) {
            case Kind::Static:
                if (dynamic_cast<Picture*>(window)) {
                    kind = "picture";
                } else {
                    kind = "static";
                    text = wxStripMenuCodes(window->GetLabel());
                }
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
                padding = IndicatorWidth(child->kind);
                break;
            default:
                continue;
        }
        // An edit that scrolls its text sideways holds any length.
        const bool scrolls = child->kind == Kind::Edit && (child->style & ES_AUTOHSCROLL);
        wxCoord width = 0;
        wxCoord height = 0;
        // Measured with the widget's own font.
        window->GetTextExtent(text, &width, &height);
        // A label whose rectangle holds several lines may wrap into them.
        const int lines = child->kind == Kind::Static && height > 0
                              ? std::max(1, window->GetSize().y / height)
                              : 1;
        // A wrapping static counts its width once per line it holds.
        const int has = window->GetSize().x * lines;
        // An empty text always fits, since it needs 0.
        const int needs = text.empty() ? 0 : width + padding;
        ReportLine(std::string("control id=") + std::to_string(child->id) + " kind=" + kind +
                   " text=\"" + text.utf8_string() + "\" width=" + std::to_string(has) + " needs=" +
                   std::to_string(needs) + " fits=" + (scrolls || needs <= has ? "1" : "0") +
                   (child->kind == Kind::RadioButton
                        ? std::string(" checked=") +
                              (static_cast<wxRadioButton*>(window)->GetValue() ? "1" : "0")
                        : std::string()) +
                   (Model().Focus() == hwnd ? " focus=1" : ""));
    }
    // A reader waits for this line, not for a quiet moment, to know the window's report is whole.
    ReportLine("end");
}

void GuiHost::Changed(HWND window, Change what) {
    // Destruction removes the widget and every record of the handle at once; any other change only
    // marks the handle for the next Flush.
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
    // Copied before erase, because erasing the entry invalidates the iterator.
    Widget widget = it->second;
    m_widgets.erase(it);
    m_scales.erase(window);
    std::erase_if(m_bars, [window](const Bar& bar) { return bar.hwnd == window; });
    // The hidden "none" radio is a sibling of the radio, made on the same parent, so it is
    // destroyed on its own.
    if (widget.noneRadio) widget.noneRadio->Destroy();
    if (!widget.window) return;
    if (!widget.window->IsTopLevel()) {
        // A child widget is destroyed directly.
        widget.window->Destroy();
        return;
    }
    for (Frame& frame : m_frames) {
        if (frame.top != window) continue;
        // The modal loop still runs on this dialog: end it, and destroy the dialog after it.
        frame.destroyed = true;
        // Only a dialog still in its modal loop is ended, with wxID_CANCEL.
        if (frame.dialog->IsModal()) frame.dialog->EndModal(wxID_CANCEL);
        return;
    }
    // A modeless top-level window is hidden before it is destroyed.
    widget.window->Hide();
    widget.window->Destroy();
}

void GuiHost::Flush() {
    // Does nothing before start-up or while a Flush is running; changes made meanwhile wait in
    // m_dirty for a later Flush.
    if (!m_started || m_syncing) return;
    m_syncing = true;
    std::set<HWND> dirty;
    // Swapping lets changes caused during this pass collect in a fresh set.
    dirty.swap(m_dirty);
    bool created = false;
    // Handles grow with creation, so parents come before their children.
    for (HWND hwnd : dirty) {
        const WndState* state = Model().Find(hwnd);
        if (!state) continue;
        if (state->kind == Kind::ToolTip) {
            // A tooltip has no widget of its own; it is kept for SyncTips.
            m_tips.insert(hwnd);
            continue;
        }
        auto it = m_widgets.find(hwnd);
        if (it == m_widgets.end()) {
            // A handle without a widget is built by Ensure, together with its parents and
            // children.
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
    // Tooltips are applied again only when something was created or changed.
    if (created || !dirty.empty()) SyncTips();
    ApplyFocus();
    m_syncing = false;
}

// Builds a widget after its parents and before its children, and returns an existing one as it is.
// A top-level window is built only if it is a visible dialog; Flush tries again once such a window
// becomes visible.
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
    // The entry is kept even when Create returns null. A radio's entry already holds its
    // noneRadio, which Create stored there.
    Widget& widget = m_widgets[hwnd];
    widget.window = window;
    widget.kind = state->kind;
    if (window) {
        Sync(*state, widget);
        Bind(*state, window);
    }
    for (HWND child : std::vector<HWND>(state->children)) Ensure(child);
    // A modal window is reported once its loop runs; a modeless one (a progress dialog) now.
    if (window && state->topLevel && !state->modal) Report(hwnd);
    return window;
}

wxWindow* GuiHost::Create(const WndState& state, wxWindow* parent) {
    // Child controls use the scaled position and size; top-level dialogs get their size in Sync
    // instead.
    const wxRect placed = Scaled(state.hwnd, state.rect);
    wxPoint pos = placed.GetPosition();
    wxSize size = placed.GetSize();
    wxString text = W(state.text.view());
    wxWindow* window = nullptr;
    switch (state.kind) {
        case Kind::Dialog:
            if (state.topLevel) {
                const FrameLook look = FrameLookOf(state.style);
                auto* dialog = new wxDialog(parent, wxID_ANY, text, wxDefaultPosition,
                                            wxDefaultSize, FrameStyle(look));
                if (!look.closeBox) DrawOwnCaption(*dialog);
                window = dialog;
            } else {
                window = new wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE);
            }
            break;
        case Kind::Static: {
            if ((state.style & SS_TYPEMASK) == SS_ICON) {
                window = new Picture(parent, pos, size);
                break;
            }
            long style = wxST_NO_AUTORESIZE;
            // The low two style bits choose the alignment.
            if ((state.style & 0x3) == SS_CENTER) style |= wxALIGN_CENTRE_HORIZONTAL;
            if ((state.style & 0x3) == SS_RIGHT) style |= wxALIGN_RIGHT;
            if (state.style & SS_SUNKEN) style |= wxBORDER_SUNKEN;
            window = new wxStaticText(parent, wxID_ANY, text, pos, size, style);
            break;
        }
        case Kind::Edit: {
            long style = (state.style & ES_RIGHT) ? wxTE_RIGHT : 0;
            // An edit without an edge style or WS_BORDER gets no border.
            if (!(state.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) &&
                !(state.style & WS_BORDER))
                style |= wxBORDER_NONE;
            auto* edit = new Tight<wxTextCtrl>(parent, wxID_ANY, text, pos, size, style);
            // The style sheet removes the entry's minimum size and most of its padding.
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
                // Walks back through the siblings: it stops at a WS_GROUP on the radio itself or
                // on a control in between. With [radio1 (WS_GROUP), radio2], radio2 finds radio1
                // first and is not first, while radio1 stops at once and is first.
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
                // The hidden radio at 0,0 starts the toolkit's group, so the visible radios after
                // it join that group.
                none = new wxRadioButton(parent, wxID_ANY, wxString(), wxPoint(0, 0), wxDefaultSize,
                                         wxRB_GROUP);
                none->Hide();
            }
            auto* radio = new Tight<wxRadioButton>(parent, wxID_ANY, text, pos, size);
            // The theme's padding is taller than a ten-unit row; the toolkit then complains
            // that it cannot lay the radio out.
            radio->Css("radiobutton { min-height: 0; padding-top: 0; padding-bottom: 0; }");
            window = radio;
            // Stored in the same m_widgets entry that Ensure fills next.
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
            // Keeps a pointer to the model's state of the bar beside its handle.
            m_bars.push_back(Bar{state.hwnd, &state});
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
    // A top-level dialog keeps the toolkit's font; every control gets the template's font.
    if (state.kind != Kind::Dialog || !state.topLevel) window->SetFont(FontFor(state));
    return window;
}

// Pushes the model's state into an existing widget. Each value is compared first, so unchanged
// values are not set again.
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
        // The client size is the rectangle less the frame insets, times the scale: width 300 with
        // side insets of 3 and scale 1.2 gives round(294 × 1.2) = 353.
        RECT frame = Model().FrameOf(state);
        const double scale = ScaleOf(state.hwnd);
        wxSize client(std::max(1L, std::lround((width - frame.left - frame.right) * scale)),
                      std::max(1L, std::lround((height - frame.top - frame.bottom) * scale)));
        if (dialog->GetClientSize() != client) {
            // Only a dialog not yet shown is centred; any resize is then kept inside the work
            // area.
            bool first = !dialog->IsShown();
            dialog->SetClientSize(client);
            if (first) dialog->Centre();
            FitInWorkArea(*dialog);
        }
        dialog->Enable(state.enabled);
        bool inFrame = std::any_of(m_frames.begin(), m_frames.end(),
                                   [&](const Frame& f) { return f.top == state.hwnd; });
        // Dialogs that are modal or have a frame entry are shown elsewhere; only modeless ones are
        // shown or hidden here.
        if (!state.modal && !inFrame && dialog->IsShown() != state.visible) {
            dialog->Show(state.visible);
            if (state.visible) dialog->Raise();
        }
        return;
    }
    // A rectangle with no width or height keeps its control hidden.
    bool placed = width > 0 && height > 0;
    wxRect target = Scaled(state.hwnd, r);
    switch (state.kind) {
        case Kind::Tab: {
            auto* book = static_cast<wxNotebook*>(window);
            // Pages are rebuilt only when their count differs; labels are updated one by one after
            // that.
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
            // The amount by which the tabs exceed 14 dialog units at this scale, at most target.y
            // so the tabs stay inside the parent. A header of 34 against 23 gives 11; with
            // target.y 5 it gives 5.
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
            // After this push the model holds the selection again.
            widget.selectionInWindow = false;
            break;
        }
        case Kind::PushButton:
        case Kind::GroupBox:
        case Kind::Static:
            if (!dynamic_cast<Picture*>(window) && window->GetLabel() != text)
                window->SetLabel(text);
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
            // The range is the distance between the bounds, at least 1. Lower 0, upper 200, pos
            // 250 gives value 200; lower 100, upper 0, pos 25 gives range 100 and value 75.
            int range = std::max(1, std::abs(state.upper - state.lower));
            int value = std::clamp(std::abs(state.pos - state.lower), 0, range);
            // A bar that started over since the last paint shows where it rested; chosen here,
            // before the value is set, so that a bar whose shown position stays is not drawn again.
            for (const Bar& bar : m_bars) {
                if (bar.hwnd == state.hwnd && bar.startedOver) value = std::min(bar.rested, range);
            }
            if (gauge->GetRange() != range) gauge->SetRange(range);
            if (gauge->GetValue() != value) gauge->SetValue(value);
            break;
        }
        case Kind::ListView: {
            auto* list = static_cast<wxListCtrl*>(window);
            bool checks = (state.listExStyle & LVS_EX_CHECKBOXES) != 0;
            if (list->HasCheckBoxes() != checks) list->EnableCheckBoxes(checks);
            // Columns are rebuilt only when their count differs; a missing or non-positive width
            // becomes 100.
            if (list->GetColumnCount() != static_cast<int>(state.columns.size())) {
                list->DeleteAllColumns();
                for (std::size_t c = 0; c < state.columns.size(); ++c) {
                    int w = c < state.columnWidths.size() ? state.columnWidths[c] : -1;
                    list->InsertColumn(static_cast<long>(c), W(state.columns[c].view()),
                                       wxLIST_FORMAT_LEFT, w > 0 ? w : 100);
                }
            }
            // Rows are rebuilt as empty items only when their count differs; their cells are
            // filled below.
            if (list->GetItemCount() != static_cast<int>(state.rows.size())) {
                list->DeleteAllItems();
                for (std::size_t i = 0; i < state.rows.size(); ++i)
                    list->InsertItem(static_cast<long>(i), wxString());
            }
            for (std::size_t i = 0; i < state.rows.size(); ++i) {
                const auto& row = state.rows[i];
                long item = static_cast<long>(i);
                // Cells beyond the column count are ignored.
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
            // A curSel that matches none of the items is passed on as it is.
            if (choice->GetSelection() != state.curSel) choice->SetSelection(state.curSel);
            break;
        }
        default:
            break;
    }
    // The geometry is applied after the per-kind adjustments, so the tab row's growth takes
    // effect.
    if (window->GetRect() != target) window->SetSize(target);
    if (window->IsEnabled() != state.enabled) window->Enable(state.enabled);
    // Shown only when visible and the rectangle is not empty.
    bool shown = state.visible && placed;
    if (window->IsShown() != shown) window->Show(shown);
}

// Walks back to the radio that holds the group's hidden radio, then checks every radio the model
// has checked, up to the next such holder. If none is checked, the hidden radio is checked, which
// makes the toolkit clear the visible radios.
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
            // Only sets radios; the toolkit clears the others in its group.
            if (!button->GetValue()) button->SetValue(true);
        }
    }
    if (!any) head->second.noneRadio->SetValue(true);
}

// With enabled, visible radios A, B and C and the radio itself at C, forward gives A and backward
// gives B.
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
        // The radio itself is always counted, so its index is found even if it is disabled or
        // hidden.
        if (s && (s->kind == Kind::RadioButton || *it == radio.hwnd) &&
            ((s->enabled && s->visible) || *it == radio.hwnd)) {
            radios.push_back(*it);
        }
    }
    auto at = std::find(radios.begin(), radios.end(), radio.hwnd);
    // With fewer than two radios there is nowhere to move, so null is returned.
    if (radios.size() < 2 || at == radios.end()) return nullptr;
    std::size_t index = static_cast<std::size_t>(at - radios.begin());
    index = forward ? (index + 1) % radios.size() : (index + radios.size() - 1) % radios.size();
    return radios[index];
}

// Each tool's text goes onto its control's widget, or the tip is removed while the tooltip is
// inactive. Every change writes one report line.
void GuiHost::SyncTips() {
    for (HWND tip : m_tips) {
        const WndState* state = Model().Find(tip);
        if (!state) continue;
        for (const classlib::Tool& tool : state->tools) {
            wxWindow* window = WidgetOf(tool.window);
            if (!window) continue;
            wxString text = state->active ? W(tool.text.view()) : wxString();
            // Unchanged tips are skipped and write no report line.
            if (window->GetToolTipText() == text) continue;
            if (text.empty()) {
                window->UnsetToolTip();
            } else {
                window->SetToolTip(text);
            }
            const WndState* control = Model().Find(tool.window);
            ReportLine("tip id=" + std::to_string(control ? control->id : 0) + " text=\"" +
                       EscapedForReport(text.utf8_string()) + "\"");
        }
    }
}

void GuiHost::ApplyFocus() {
    if (m_frames.empty()) return;
    HWND focus = Model().Focus();
    // Focus is applied only within the innermost frame, m_frames.back().
    if (Model().TopLevelOf(focus) != m_frames.back().top) return;
    wxWindow* window = WidgetOf(focus);
    if (!window || !window->IsShownOnScreen() || wxWindow::FindFocus() == window) return;
    // The edit that loses the focus stops showing its selection.
    if (HWND left = m_focusedEdit; left && left != focus) {
        const WndState* before = Model().Find(left);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(WidgetOf(left)); edit && before) {
            const long caret = CharsBefore(before->text.view(), before->selEnd);
            // The edit that loses the focus keeps only a caret at its selection's end.
            edit->SetSelection(caret, caret);
        }
    }
    window->SetFocus();
    const WndState* state = Model().Find(focus);
    // Remembered so that the next change of focus can collapse this edit's selection.
    m_focusedEdit = state && state->kind == Kind::Edit ? focus : nullptr;
    if (state && state->kind == Kind::Edit) {
        // Focusing an entry selects its text; the model's selection stands.
        std::string_view bytes = state->text.view();
        static_cast<wxTextCtrl*>(window)->SetSelection(CharsBefore(bytes, state->selStart),
                                                       CharsBefore(bytes, state->selEnd));
    }
}

}  // namespace ui::gui
