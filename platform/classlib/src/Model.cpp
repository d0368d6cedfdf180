/*
 * Keeps every window of the program as a WndState keyed by a generated handle, in one process-wide
 * WindowModel reached through Get. Create builds a state and, for any kind but Dialog, a default
 * control object flagged as owned by the model; program objects later take its place through the
 * state's object pointer. Destroy tears windows down depth-first, sending WM_DESTROY before the
 * children go and unhooking program objects last. Each change is reported to the installed Host
 * through Notify, and posted messages wait in a queue until DispatchPosted or the message-loop
 * calls take them.
 */
#include "classlib/Model.h"

#include <algorithm>
#include <cctype>

#include "classlib/Controls.h"
#include "classlib/Host.h"
#include "classlib/Wnd.h"

namespace classlib {
namespace {

// The host told of changes; while it is null, Notify and Repaint do nothing.
Host* g_host = nullptr;

// Picks the wrapper class for a kind; all four button kinds share CButton, and kinds without a
// class of their own get a plain CWnd.
std::unique_ptr<CWnd> MakeDefaultObject(Kind kind) {
    switch (kind) {
        case Kind::Edit:
            return std::make_unique<CEdit>();
        case Kind::PushButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
        case Kind::GroupBox:
            return std::make_unique<CButton>();
        case Kind::Static:
            return std::make_unique<CStatic>();
        case Kind::Progress:
            return std::make_unique<CProgressCtrl>();
        case Kind::ListView:
            return std::make_unique<CListCtrl>();
        case Kind::ComboBox:
            return std::make_unique<CComboBox>();
        case Kind::Tab:
            return std::make_unique<CTabCtrl>();
        case Kind::ToolTip:
            return std::make_unique<CToolTipCtrl>();
        default:
            return std::make_unique<CWnd>();
    }
}

// Compares byte by byte after a length check, ignoring case, so "edit" matches "EDIT" but not
// "EDIT2".
bool SameClass(const std::string& a, const char* b) {
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SetHost(Host* host) {
    g_host = host;
}
Host* CurrentHost() {
    return g_host;
}

// Maps a class name and style to a kind; for buttons only the BS_TYPEMASK bits decide, so
// BS_AUTOCHECKBOX with WS_TABSTOP is CheckBox and an unlisted type such as BS_DEFPUSHBUTTON falls
// to PushButton. Unknown classes give Other.
Kind KindOf(const std::string& className, DWORD style) {
    if (SameClass(className, WC_BUTTON)) {
        switch (style & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
                return Kind::CheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return Kind::RadioButton;
            case BS_GROUPBOX:
                return Kind::GroupBox;
            default:
                return Kind::PushButton;
        }
    }
    if (SameClass(className, WC_EDIT)) return Kind::Edit;
    if (SameClass(className, WC_STATIC)) return Kind::Static;
    if (SameClass(className, PROGRESS_CLASS)) return Kind::Progress;
    if (SameClass(className, WC_LISTVIEW)) return Kind::ListView;
    if (SameClass(className, WC_COMBOBOX)) return Kind::ComboBox;
    if (SameClass(className, WC_TABCONTROL)) return Kind::Tab;
    if (SameClass(className, TOOLTIPS_CLASS)) return Kind::ToolTip;
    return Kind::Other;
}

// Registers itself with the win layer so calls on its handles reach this model; the destructor
// unregisters it.
WindowModel::WindowModel() {
    win::SetLocalWindows(this);
}

// Program objects still bound may outlive the model, so their handles are cleared here; their
// destructors then return early instead of reaching into the model.
WindowModel::~WindowModel() {
    for (auto& [hwnd, state] : m_windows) {
        if (state->object && state->object != state->defaultObject.get())
            state->object->m_hWnd = nullptr;
    }
    win::SetLocalWindows(nullptr);
}

// Built on first use and kept for the life of the process.
WindowModel& WindowModel::Get() {
    static WindowModel model;
    return model;
}

// Null for a null handle or one that is not in the map.
WndState* WindowModel::Find(HWND window) const {
    if (!window) return nullptr;
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

WndState& WindowModel::Create(HWND parent, Kind kind, std::string className, CString text,
                              DWORD style, const RECT& rect, int id) {
    auto state = std::make_unique<WndState>();
    // The counter advances by two on each Create and is never reset, so a handle is not reused
    // after Destroy.
    state->hwnd = HwndFromId(m_nextHandle);
    m_nextHandle += 2;
    state->parent = parent;
    state->kind = kind;
    state->className = std::move(className);
    state->text = std::move(text);
    state->style = style;
    state->rect = rect;
    state->id = id;
    // Enabled, visible and top-level are read from the style once; from then on the flags hold
    // them.
    state->enabled = (style & WS_DISABLED) == 0;
    state->visible = (style & WS_VISIBLE) != 0;
    state->topLevel = (style & WS_CHILD) == 0;
    // A Dialog gets no default object, so only a program object attached later can handle its
    // messages.
    if (kind != Kind::Dialog) {
        state->defaultObject = MakeDefaultObject(kind);
        state->defaultObject->m_hWnd = state->hwnd;
        state->defaultObject->m_bOwnedByModel = true;
        state->object = state->defaultObject.get();
    }
    WndState& ref = *state;
    // Only child windows join their parent's children list; a top-level window keeps its parent
    // handle but is not listed.
    if (WndState* p = Find(parent); p && !ref.topLevel) p->children.push_back(ref.hwnd);
    m_windows.emplace(ref.hwnd, std::move(state));
    // The host hears of the window after it is in the map, so it can look it up.
    Notify(ref.hwnd, Change::Created);
    return ref;
}

// Destroys a window and its subtree, children after the window's own WM_DESTROY handler.
void WindowModel::Destroy(HWND window) {
    WndState* state = Find(window);
    if (!state) return;
    if (state->object) {
        LRESULT ignored = 0;
        state->object->OnWndMsg(WM_DESTROY, 0, 0, &ignored);
    }
    // Looked up again because the WM_DESTROY handler may already have destroyed this window.
    state = Find(window);
    if (!state) return;
    // Copied because each child's Destroy erases itself from this list while the loop runs.
    std::vector<HWND> children = state->children;
    for (HWND child : children) Destroy(child);
    state = Find(window);
    if (!state) return;
    // The host is told while the state still exists, before it is erased.
    Notify(window, Change::Destroyed);
    if (WndState* p = Find(state->parent)) {
        auto& siblings = p->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    // Focus on a removed window is dropped so Focus does not return its handle.
    if (m_focus == window) m_focus = nullptr;
    // A program object lives on, so its handle is cleared; the default object is freed with the
    // state.
    if (state->object && state->object != state->defaultObject.get())
        state->object->m_hWnd = nullptr;
    m_windows.erase(window);
}

// Setting the same window again sends nothing; a null handle clears focus and is reported like any
// other.
void WindowModel::SetFocus(HWND window) {
    if (m_focus == window) return;
    m_focus = window;
    Notify(window, Change::Focus);
}

// Climbs parents to a top-level window; when a parent is missing the highest window found is
// returned, and an unknown handle gives null.
HWND WindowModel::TopLevelOf(HWND window) const {
    const WndState* state = Find(window);
    while (state && !state->topLevel) {
        const WndState* parent = Find(state->parent);
        if (!parent) break;
        state = parent;
    }
    return state ? state->hwnd : nullptr;
}

// A top-level dialog has 3 on each side and a child dialog 0; other windows get 2 for a client
// edge, else 1 for a border or static edge. A full caption adds 23 to the top, so a captioned
// top-level dialog's frame is left 3, top 26, right 3, bottom 3.
RECT WindowModel::FrameOf(const WndState& state) const {
    RECT frame;
    LONG edge = 0;
    if (state.kind == Kind::Dialog) {
        if (state.topLevel) edge = 3;
    } else if (state.exStyle & WS_EX_CLIENTEDGE) {
        edge = 2;
    } else if ((state.style & WS_BORDER) || (state.exStyle & WS_EX_STATICEDGE)) {
        edge = 1;
    }
    frame.left = frame.right = frame.bottom = edge;
    frame.top = edge + (state.kind == Kind::Dialog && state.topLevel &&
                                (state.style & WS_CAPTION) == WS_CAPTION
                            ? 23
                            : 0);
    return frame;
}

// Screen position of the client area's top-left: the rect's corner plus the frame, plus the
// parent's client origin for a child. A captioned top-level dialog at (100,50) gives (103,76), and
// a bordered child at (10,20) in it gives (114,97).
POINT WindowModel::ClientOrigin(HWND window) const {
    POINT origin;
    const WndState* state = Find(window);
    if (!state) return origin;
    RECT frame = FrameOf(*state);
    // A child whose parent is not in the model is placed as if its rect were already in screen
    // coordinates.
    if (state->topLevel || !Find(state->parent)) {
        origin.x = state->rect.left + frame.left;
        origin.y = state->rect.top + frame.top;
        return origin;
    }
    POINT parent = ClientOrigin(state->parent);
    origin.x = parent.x + state->rect.left + frame.left;
    origin.y = parent.y + state->rect.top + frame.top;
    return origin;
}

// Queues without checking the handle; Post is the entry point that checks it.
void WindowModel::PostLocal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    m_posted.push_back(msg);
}

// Loops until empty, so messages posted by handlers during the drain are dispatched in the same
// call.
void WindowModel::DispatchPosted() {
    while (!m_posted.empty()) {
        MSG msg = m_posted.front();
        m_posted.pop_front();
        DispatchOne(msg);
    }
}

// Takes the first queued message for window, any window when null, whose id lies in first..last;
// both zero means any id. Returning right after the erase keeps the erased iterator from being
// advanced.
bool WindowModel::PeekPosted(MSG* msg, HWND window, UINT first, UINT last, bool remove) {
    for (auto at = m_posted.begin(); at != m_posted.end(); ++at) {
        if (window != nullptr && at->hwnd != window) continue;
        if ((first != 0 || last != 0) && (at->message < first || at->message > last)) continue;
        if (msg != nullptr) *msg = *at;
        if (remove) m_posted.erase(at);
        return true;
    }
    return false;
}

// Messages for unknown or object-less windows are dropped; WM_COMMAND goes to OnCommand and every
// other message to OnWndMsg with its result discarded.
void WindowModel::DispatchOne(const MSG& msg) {
    WndState* state = Find(msg.hwnd);
    if (!state || !state->object) return;
    if (msg.message == WM_COMMAND) {
        state->object->OnCommand(msg.wParam, msg.lParam);
    } else {
        LRESULT ignored = 0;
        state->object->OnWndMsg(msg.message, msg.wParam, msg.lParam, &ignored);
    }
}

// One lasting CWnd per handle, made on first request and flagged as model-owned so its destructor
// leaves the model alone.
CWnd* WindowModel::ForeignWrapper(HWND window) {
    auto& slot = m_foreign[window];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = window;
        slot->m_bOwnedByModel = true;
    }
    return slot.get();
}

// Only top-level windows of kind Dialog are listed, in the map's iteration order.
std::vector<HWND> WindowModel::TopLevelWindows() const {
    std::vector<HWND> result;
    for (const auto& [hwnd, state] : m_windows) {
        if (state->topLevel && state->kind == Kind::Dialog) result.push_back(hwnd);
    }
    return result;
}

void WindowModel::Notify(HWND window, Change what) {
    if (g_host) g_host->Changed(window, what);
}

// Returns whether the window was disabled before the call; the host hears only of a real change.
BOOL WindowModel::Enable(HWND window, BOOL enable) {
    WndState* state = Find(window);
    if (!state) return FALSE;
    BOOL wasDisabled = state->enabled ? FALSE : TRUE;
    if (state->enabled != (enable != FALSE)) {
        state->enabled = enable != FALSE;
        Notify(window, Change::Look);
    }
    return wasDisabled;
}

BOOL WindowModel::IsEnabled(HWND window) const {
    const WndState* state = Find(window);
    return state && state->enabled ? TRUE : FALSE;
}

// No order is kept, so the host is only asked to refresh the look.
void WindowModel::ToFront(HWND window) {
    Notify(window, Change::Look);
}

void WindowModel::Repaint(HWND window) {
    if (g_host) g_host->Repaint(window);
}

// Moves a child between its parents' children lists; a top-level window only has its parent field
// changed. Returns the old parent handle.
HWND WindowModel::SetParent(HWND child, HWND newParent) {
    WndState* state = Find(child);
    if (!state) return nullptr;
    HWND old = state->parent;
    if (WndState* p = Find(old); p && !state->topLevel) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), child),
                          p->children.end());
    }
    state->parent = newParent;
    if (WndState* p = Find(newParent); p && !state->topLevel) p->children.push_back(child);
    Notify(child, Change::Parent);
    return old;
}

std::string WindowModel::Text(HWND window) const {
    const WndState* state = Find(window);
    return state ? state->text.str() : std::string();
}

// FALSE for a handle not in the model, and nothing is queued for it.
BOOL WindowModel::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Find(window)) return FALSE;
    PostLocal(window, message, wParam, lParam);
    return TRUE;
}

}  // namespace classlib
