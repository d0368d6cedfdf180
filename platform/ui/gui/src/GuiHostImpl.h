// The GUI host's own declarations, shared by its source files: the host class, the key a window
// event stands for, and the text conversions between the model's CP932 and the toolkit.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Actions.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/Model.h"
#include "ui/GuiHost.h"
#include "win/mbcs.h"
#include "win/window.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/toplevel.h>

class wxKeyEvent;

namespace ui::gui {

using classlib::Change;
using classlib::Kind;
using classlib::WndState;

inline classlib::WindowModel& Model() {
    return classlib::WindowModel::Get();
}

inline wxString W(std::string_view cp932Text) {
    return wxString::FromUTF8(cp932::ToUtf8(cp932Text));
}

inline std::string A(const wxString& text) {
    return cp932::FromUtf8(text.utf8_string());
}

// Byte offsets of the model's CP932 text and character positions of the window's text.
long CharsBefore(std::string_view text, int bytes);
int BytesBefore(std::string_view text, long chars);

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

// What a window's frame offers, from its template's styles: a modal frame never has minimise or
// maximise buttons, the close box comes with the system menu, and a system-modal window stays
// above the others.
struct FrameLook {
    bool closeBox = false;
    bool above = false;
};
FrameLook FrameLookOf(DWORD style);
// The styles wxWidgets takes for that look; it hands them to the window manager as the window's
// decorations and functions.
long FrameStyle(const FrameLook& look);
// A window manager may draw a close box whatever the frame asks for (some always do): a window
// without one draws its caption in a title bar of its own, and the manager draws no frame.
void DrawOwnCaption(wxTopLevelWindow& window);
// A window manager may draw a minimise button whatever the frame asks for; a window whose frame
// has none comes back as soon as it is minimised.
void KeepUnminimised(wxTopLevelWindow& window);
// The work area (the screen less the desktop's panels) of the screen that holds `window`, or of
// the first screen.
wxRect WorkAreaOf(const wxWindow* window);
// `rect` made no larger than `share` of `area` in either direction (keeping its centre), then
// moved inside `area` where it reaches past an edge.
wxRect FitRect(wxRect rect, const wxRect& area, double share);
// Keeps a top-level window inside the work area of its screen: never larger, never past an edge.
void FitInWorkArea(wxTopLevelWindow& window);
// Draws the dialog's body as soon as its modal loop runs. The toolkit draws a new window on its
// own schedule, which a window opened from inside another's handler may never reach; the user
// would then answer a black box blind.
void PaintOnceItsLoopRuns(wxDialog& dialog);
// The report's words for the buttons a window's frame has ("close", or "" for none), whether
// it stays above the others and " caption=own" for a window that draws its caption itself.
std::string FrameReport(const wxWindow& window);

// The icons of the system's message boxes, which also marks a picture control (SS_ICON).
enum class SystemIcon { None, Information, Question, Exclamation, Stop };
// The icon an MB_ICON* value of a message box asks for.
SystemIcon SystemIconOf(UINT type);
// "information", "question", "exclamation", "stop" or "none": the report's words.
const char* SystemIconName(SystemIcon icon);
// The icon drawn `size` pixels square with a transparent background; a null bitmap for None.
wxBitmap DrawSystemIcon(SystemIcon icon, int size);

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
    int MessageBoxOpening(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                          const std::string& button, const std::function<bool()>& open) override;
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

    // Notes, at each repaint call, how long each progress bar held the position it had at the
    // call before.
    void NoteBars(std::chrono::steady_clock::time_point now);
    // A bar that started over since the last paint is synced to the position it rested in
    // longest, one that only moved forward to where it is now; after the paint both start afresh.
    void ShowRestedBars();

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

    // The file button of the box about to be shown: its words and what a press does.
    struct BoxOpening {
        std::string button;
        std::function<bool()> open;
    };
    // Gives `box` the button, on the left of `row`, with a line beside it that says what the
    // last press did.
    static void AddOpeningButton(wxDialog& box, wxSizer& row, const BoxOpening& opening);

    bool m_started = false;
    std::optional<BoxOpening> m_boxOpening;
    std::map<HWND, Widget> m_widgets;
    std::set<HWND> m_dirty;
    std::set<HWND> m_tips;
    std::vector<Frame> m_frames;
    bool m_syncing = false;
    bool m_inRepaint = false;
    int m_nativeModal = 0;  // message boxes, file dialogs and menus open
    bool m_busyCursor = false;
    std::chrono::steady_clock::time_point m_lastRepaint{};
    std::chrono::steady_clock::time_point m_lastCall{};  // the last repaint call, painted or not
    // A progress bar as the throttled repaints see it. A run may sweep a bar from empty to full
    // between two paints; the position painted is the one the bar rested in, not the first step
    // of the sweep the paint happens to meet.
    struct Bar {
        HWND hwnd = nullptr;
        // The model's own state, read at every call without a look-up: the host hears of the
        // window's destruction, and drops the bar, before the model lets the state go.
        const WndState* state = nullptr;
        int atCall = -1;  // the position at the last repaint call
        int rested = 0;   // the position held longest since the last paint
        std::chrono::steady_clock::rep restedFor = 0;  // in the clock's ticks
        bool startedOver = false;                      // moved back since the last paint
        int reported = -1;
    };
    std::vector<Bar> m_bars;
    std::map<std::string, wxFont> m_fonts;
    std::map<HWND, double> m_scales;
    HWND m_focusedEdit = nullptr;
    std::unique_ptr<wxGUIEventLoop> m_yieldLoop;  // for repaints while no loop runs
};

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

}  // namespace ui::gui
