/*
 * Implements CWnd and data exchange on top of the window model: a CWnd holds only a handle, looks
 * up its WndState on each call, and changes state directly or through the detail helpers that
 * notify the host. Message maps are static chains walked from the most derived map to
 * CCmdTarget's; OnWndMsg routes WM_COMMAND, WM_NOTIFY, WM_CREATE and WM_DESTROY to matching
 * entries. Program objects bind to windows through Attach, SubclassDlgItem or DDX_Control, and
 * they hand the window back to its default object when detached or destroyed.
 */
#include "classlib/Wnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Internal.h"
#include "classlib/Host.h"
#include "classlib/Resource.h"
#include "classlib/WinApp.h"
#include "win/mbcs.h"

using classlib::WndState;
using classlib::detail::Model;

// ---- Message maps ------------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // An empty map with no base ends every chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, {.vv = nullptr}}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// Walks the chain from this class upward; the first entry whose message and code match and whose
// id range covers id wins, so derived entries shadow base ones.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

// Only entries with the no-argument signature are called; any other signature reports the command
// as unhandled.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void*, void*) {
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_COMMAND, static_cast<UINT>(code), id);
    if (!entry || entry->nSig != AfxSig_vv) return FALSE;
    (this->*entry->pfn.vv)();
    return TRUE;
}

// ---- Windows -----------------------------------------------------------------------------------

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, {.vv = nullptr}}};
    // Chains to CCmdTarget's map.
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

CWnd::CWnd() = default;

// Model-owned wrappers, unbound objects and objects no longer bound to the state leave the model
// alone. A dialog has no default object, so it is destroyed along with its program object.
CWnd::~CWnd() {
    if (!m_hWnd || m_bOwnedByModel) return;
    WndState* state = Model().Find(m_hWnd);
    if (!state || state->object != this) return;
    if (state->defaultObject) {
        // A control outlives the program object bound to it, as a subclassed control does.
        state->object = state->defaultObject.get();
        m_hWnd = nullptr;
        return;
    }
    HWND window = m_hWnd;
    Model().Destroy(window);
    m_hWnd = nullptr;
}

WndState* CWnd::State() const {
    return Model().Find(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    WndState* state = Model().Find(window);
    return state ? state->object : nullptr;
}

// The bound object for a model window, null for a model window with no object, and a lasting
// wrapper for a handle outside the model.
CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    if (CWnd* own = FromHandlePermanent(window)) return own;
    if (Model().Find(window)) return nullptr;
    return Model().ForeignWrapper(window);
}

CWnd* CWnd::GetFocus() {
    return FromHandlePermanent(Model().Focus());
}

// Prefers the top-level window of the focus; without focus, the last visible modal dialog in
// TopLevelWindows order, or else the first visible one.
CWnd* CWnd::GetActiveWindow() {
    HWND top = Model().TopLevelOf(Model().Focus());
    if (!top) {
        auto tops = Model().TopLevelWindows();
        for (HWND h : tops) {
            const WndState* s = Model().Find(h);
            if (s->visible && (!top || s->modal)) top = h;
        }
    }
    return FromHandlePermanent(top);
}

// Points the state at this object so messages reach it; the default object stays in the state for
// Detach or the destructor to restore.
BOOL CWnd::Attach(HWND window) {
    WndState* state = Model().Find(window);
    if (!state) return FALSE;
    state->object = this;
    m_hWnd = window;
    return TRUE;
}

// Unbinds only when this object is the bound one; the handle is cleared and returned either way.
HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (WndState* state = State(); state && state->object == this) {
        state->object = state->defaultObject ? state->defaultObject.get() : nullptr;
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item ? Attach(item->m_hWnd) : FALSE;
}

// Creates a child with the parent's font, binds this object, then sends WM_CREATE; a handled
// WM_CREATE that returns -1 destroys the window and fails. WS_CHILD is forced so the window joins
// the parent's children.
BOOL CWnd::Create(LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    if (!parent || !parent->State()) return FALSE;
    std::string cls = className ? className : "";
    WndState& state = Model().Create(parent->m_hWnd, classlib::KindOf(cls, style), cls,
                                     CString(text), style | WS_CHILD, rect, static_cast<int>(id));
    const WndState* p = parent->State();
    state.fontName = p->fontName;
    state.pointSize = p->pointSize;
    Attach(state.hwnd);
    CREATESTRUCT cs;
    cs.hwndParent = parent->m_hWnd;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = text;
    cs.lpszClass = className;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    LRESULT result = 0;
    if (OnWndMsg(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), &result) && result == -1) {
        Model().Destroy(state.hwnd);
        return FALSE;
    }
    return TRUE;
}

// Destroys the window and its subtree; this object stays alive with its handle cleared.
BOOL CWnd::DestroyWindow() {
    if (!State()) return FALSE;
    Model().Destroy(m_hWnd);
    m_hWnd = nullptr;
    return TRUE;
}

int CWnd::GetDlgCtrlID() const {
    const WndState* state = State();
    return state ? state->id : 0;
}

// Searches direct children only and returns the first with the id, which is null when that child
// has no object.
CWnd* CWnd::GetDlgItem(int id) const {
    const WndState* state = State();
    if (!state) return nullptr;
    for (HWND child : state->children) {
        const WndState* c = Model().Find(child);
        if (c && c->id == id) return c->object;
    }
    return nullptr;
}

CWnd* CWnd::GetParent() const {
    const WndState* state = State();
    return state ? FromHandle(state->parent) : nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent) {
    return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetTopLevelParent() const {
    return FromHandlePermanent(Model().TopLevelOf(m_hWnd));
}

void CWnd::SetWindowText(LPCSTR text) {
    if (WndState* state = State()) classlib::detail::SetText(*state, CString(text));
}

// Copies the text cut to maxCount - 1 bytes by cp932::CutAt, terminates it, and returns the bytes
// copied.
int CWnd::GetWindowText(LPSTR buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    const WndState* state = State();
    std::string_view text = state ? state->text.view() : std::string_view();
    std::string_view cut = cp932::CutAt(text, static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size());
}

void CWnd::GetWindowText(CString& text) const {
    const WndState* state = State();
    text = state ? state->text : CString();
}

int CWnd::GetWindowTextLength() const {
    const WndState* state = State();
    return state ? state->text.GetLength() : 0;
}

void CWnd::SetDlgItemText(int id, LPCSTR text) {
    if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    text.Empty();
    if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int maxCount) const {
    CWnd* item = GetDlgItem(id);
    if (!item) {
        if (buffer && maxCount > 0) buffer[0] = '\0';
        return 0;
    }
    return item->GetWindowText(buffer, maxCount);
}

// Succeeds only when strtol or strtoul consumes the whole text: "12" gives 12, while "" or "12a"
// gives 0 with translated FALSE. A signed result comes back as its UINT bit pattern, so "-1" gives
// 0xFFFFFFFF.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    char* end = nullptr;
    long value =
        isSigned ? std::strtol(text, &end, 10) : static_cast<long>(std::strtoul(text, &end, 10));
    bool ok = end && end != static_cast<const char*>(text) && *end == '\0';
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

// Signed mode prints the bits as an int, so 0xFFFFFFFF shows as "-1".
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    CString text;
    if (isSigned) {
        text.Format("%d", static_cast<int>(value));
    } else {
        text.Format("%u", value);
    }
    SetDlgItemText(id, text);
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}

// Any command but SW_HIDE shows; returns the previous visibility, and the host hears only of a
// change.
BOOL CWnd::ShowWindow(int command) {
    WndState* state = State();
    if (!state) return FALSE;
    BOOL was = state->visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (state->visible != show) {
        state->visible = show;
        Model().Notify(m_hWnd, classlib::Change::Look);
    }
    return was;
}

// Visible only when the window and each parent up to its top-level window are visible.
BOOL CWnd::IsWindowVisible() const {
    const WndState* state = State();
    if (!state) return FALSE;
    for (const WndState* s = state; s; s = s->topLevel ? nullptr : Model().Find(s->parent)) {
        if (!s->visible) return FALSE;
    }
    return TRUE;
}

// WS_VISIBLE and WS_DISABLED are rebuilt from the flags, since the stored style has them stripped.
DWORD CWnd::GetStyle() const {
    const WndState* state = State();
    if (!state) return 0;
    return (state->style & ~(WS_VISIBLE | WS_DISABLED)) | (state->visible ? WS_VISIBLE : 0) |
           (state->enabled ? 0 : WS_DISABLED);
}

DWORD CWnd::GetExStyle() const {
    const WndState* state = State();
    return state ? state->exStyle : 0;
}

// Works on the combined style, so removing WS_VISIBLE hides the window and adding WS_DISABLED
// disables it; returns TRUE only when the style changed.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    WndState* state = State();
    if (!state) return FALSE;
    DWORD before = GetStyle();
    DWORD after = (before & ~remove) | add;
    state->style = after & ~(WS_VISIBLE | WS_DISABLED);
    state->visible = (after & WS_VISIBLE) != 0;
    state->enabled = (after & WS_DISABLED) == 0;
    if (before != after) Model().Notify(m_hWnd, classlib::Change::Look);
    return before != after;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    WndState* state = State();
    if (!state) return;
    state->rect = RECT{x, y, x + width, y + height};
    Model().Notify(m_hWnd, classlib::Change::Geometry);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
}

// Z-order is ignored; SWP_NOMOVE keeps the position and SWP_NOSIZE the size, and the host still
// hears of geometry even when both are set.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
    WndState* state = State();
    if (!state) return FALSE;
    RECT r = state->rect;
    if (!(flags & SWP_NOMOVE)) {
        LONG w = r.right - r.left;
        LONG h = r.bottom - r.top;
        r = RECT{x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return TRUE;
}

// Rects are kept relative to the parent's client area, so a child is shifted by the parent's
// client origin into screen coordinates.
void CWnd::GetWindowRect(LPRECT rect) const {
    const WndState* state = State();
    if (!rect) return;
    if (!state) {
        *rect = RECT{};
        return;
    }
    *rect = state->rect;
    if (!state->topLevel && Model().Find(state->parent)) {
        POINT origin = Model().ClientOrigin(state->parent);
        rect->left += origin.x;
        rect->right += origin.x;
        rect->top += origin.y;
        rect->bottom += origin.y;
    }
}

// Client size is the rect less the frame, clamped at 0; left and top stay 0.
void CWnd::GetClientRect(LPRECT rect) const {
    const WndState* state = State();
    if (!rect) return;
    *rect = RECT{};
    if (!state) return;
    RECT frame = Model().FrameOf(*state);
    rect->right =
        std::max<LONG>(0, state->rect.right - state->rect.left - frame.left - frame.right);
    rect->bottom =
        std::max<LONG>(0, state->rect.bottom - state->rect.top - frame.top - frame.bottom);
}

void CWnd::ScreenToClient(LPPOINT point) const {
    POINT origin = Model().ClientOrigin(m_hWnd);
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ScreenToClient(LPRECT rect) const {
    POINT origin = Model().ClientOrigin(m_hWnd);
    rect->left -= origin.x;
    rect->right -= origin.x;
    rect->top -= origin.y;
    rect->bottom -= origin.y;
}

void CWnd::ClientToScreen(LPPOINT point) const {
    POINT origin = Model().ClientOrigin(m_hWnd);
    point->x += origin.x;
    point->y += origin.y;
}

void CWnd::ClientToScreen(LPRECT rect) const {
    POINT origin = Model().ClientOrigin(m_hWnd);
    rect->left += origin.x;
    rect->right += origin.x;
    rect->top += origin.y;
    rect->bottom += origin.y;
}

// Maps dialog units with the fixed scales of DluToPixelsX and DluToPixelsY: {10, 10, 20, 16}
// becomes {15, 16, 30, 26}.
void CWnd::MapDialogRect(LPRECT rect) const {
    rect->left = classlib::DluToPixelsX(rect->left);
    rect->right = classlib::DluToPixelsX(rect->right);
    rect->top = classlib::DluToPixelsY(rect->top);
    rect->bottom = classlib::DluToPixelsY(rect->bottom);
}

// Centres a top-level window in a fixed 1280 by 800 area whatever the argument: a 400 by 300
// window goes to (440, 250).
void CWnd::CenterWindow(CWnd*) {
    WndState* state = State();
    if (!state || !state->topLevel) return;
    LONG w = state->rect.right - state->rect.left;
    LONG h = state->rect.bottom - state->rect.top;
    MoveWindow((1280 - w) / 2, (800 - h) / 2, w, h);
}

// Returns the previously focused object; focus moves only when this object's window is in the
// model.
CWnd* CWnd::SetFocus() {
    HWND old = Model().Focus();
    if (State()) Model().SetFocus(m_hWnd);
    return FromHandlePermanent(old);
}

BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
void CWnd::Invalidate(BOOL) {}
BOOL CWnd::RedrawWindow(LPCRECT, void*, UINT) {
    ::UpdateWindow(m_hWnd);
    return TRUE;
}
void CWnd::DrawMenuBar() {}
void CWnd::SetRedraw(BOOL) {}

// A null font clears the name and size, so GetFont then returns null.
void CWnd::SetFont(CFont* font, BOOL) {
    WndState* state = State();
    if (!state) return;
    state->fontName = font ? font->m_name : CString();
    state->pointSize = font ? font->m_pointSize : 0;
    Model().Notify(m_hWnd, classlib::Change::Look);
}

// Fonts come from a shared cache, so the same name and size give the same CFont.
CFont* CWnd::GetFont() const {
    const WndState* state = State();
    if (!state || state->fontName.IsEmpty()) return nullptr;
    return classlib::detail::FontFor(state->fontName, state->pointSize);
}

void CWnd::CheckDlgButton(int id, UINT check) {
    CWnd* item = GetDlgItem(id);
    if (WndState* s = item ? item->State() : nullptr)
        classlib::detail::ButtonSetCheck(*s, static_cast<int>(check));
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    CWnd* item = GetDlgItem(id);
    const WndState* s = item ? item->State() : nullptr;
    return s ? static_cast<UINT>(s->check) : 0;
}

// Walks direct children with ids in the range, checking only checkId and clearing the rest.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    const WndState* state = State();
    if (!state) return;
    for (HWND child : state->children) {
        WndState* c = Model().Find(child);
        if (c && c->id >= firstId && c->id <= lastId)
            classlib::detail::ButtonSetCheck(*c, c->id == checkId ? 1 : 0);
    }
}

// The first checked child in the range, in children order; 0 when none is checked.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    const WndState* state = State();
    if (!state) return 0;
    for (HWND child : state->children) {
        const WndState* c = Model().Find(child);
        if (c && c->id >= firstId && c->id <= lastId && c->check) return c->id;
    }
    return 0;
}

// The model's control behaviour comes first; only messages it does not understand reach the
// object's message map.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    WndState* state = State();
    if (!state) return 0;
    LRESULT result = 0;
    if (classlib::detail::ControlMessage(*state, message, wParam, lParam, result)) return result;
    if (state->object) state->object->OnWndMsg(message, wParam, lParam, &result);
    return result;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// A null caption becomes the application name, or an empty one without an application.
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption)
        caption = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "";
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

// TRUE for any window in the model; Fail does nothing, so data exchange cannot report failure
// here.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    if (!State()) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}
void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

// Only entries with the NMHDR signature handle notifications; the handler writes into result, or
// into a local when result is null.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    const AFX_MSGMAP_ENTRY* entry =
        FindEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry || entry->nSig != AfxSig_vNMHDR) return FALSE;
    LRESULT ignored = 0;
    (this->*entry->pfn.notify)(header, result ? result : &ignored);
    return TRUE;
}

// Messages other than these four report unhandled; a null result pointer is replaced by a local.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT ignored = 0;
    if (!result) result = &ignored;
    switch (message) {
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        case WM_NOTIFY:
            return OnNotify(wParam, lParam, result);
        case WM_CREATE: {
            const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_CREATE, 0, 0);
            if (!entry || entry->nSig != AfxSig_is) return FALSE;
            *result = (this->*entry->pfn.is)(reinterpret_cast<LPCREATESTRUCT>(lParam));
            return TRUE;
        }
        case WM_DESTROY: {
            const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_DESTROY, 0, 0);
            if (!entry || entry->nSig != AfxSig_vv) return FALSE;
            (this->*entry->pfn.vv)();
            return TRUE;
        }
        default:
            return FALSE;
    }
}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
LRESULT CWnd::Default() {
    return 0;
}

// ---- Data exchange -----------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    // Remembers the control for DDV_MaxChars; returns null when the dialog or item is missing.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    CWnd* item = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    return item ? item->m_hWnd : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND window = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return window;
}

void CDataExchange::Fail() {}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control that already has a window keeps it, so repeated UpdateData calls do not rebind it.
    if (control.m_hWnd) return;
    HWND window = dx->PrepareCtrl(id);
    if (window) control.Attach(window);
}

// Saving copies the window text; loading goes through SetText, so an edit sends EN_CHANGE when the
// text changes.
void DDX_Text(CDataExchange* dx, int id, CString& value) {
    WndState* state = Model().Find(dx->PrepareEditCtrl(id));
    if (!state) return;
    if (dx->m_bSaveAndValidate) {
        value = state->text;
    } else {
        classlib::detail::SetText(*state, value);
    }
}

namespace {
template <typename T>
void DdxNumber(CDataExchange* dx, int id, T& value) {
    WndState* state = Model().Find(dx->PrepareEditCtrl(id));
    if (!state) return;
    if (dx->m_bSaveAndValidate) {
        // atol takes the leading number and gives 0 for none, so "12abc" saves 12 and "" saves 0;
        // the cast truncates for short.
        value = static_cast<T>(std::atol(state->text));
    } else {
        CString text;
        text.Format("%ld", static_cast<long>(value));
        classlib::detail::SetText(*state, text);
    }
}
}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    DdxNumber(dx, id, value);
}
void DDX_Text(CDataExchange* dx, int id, long& value) {
    DdxNumber(dx, id, value);
}
void DDX_Text(CDataExchange* dx, int id, short& value) {
    DdxNumber(dx, id, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    WndState* state = Model().Find(dx->PrepareCtrl(id));
    if (!state) return;
    if (dx->m_bSaveAndValidate) {
        value = state->check;
    } else {
        classlib::detail::ButtonSetCheck(*state, value);
    }
}

// The value is an index within the radio group, not an id: saving gives the last checked index or
// -1, and loading checks only the radio at value, so -1 clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    WndState* state = Model().Find(dx->PrepareCtrl(id));
    if (!state) return;
    auto group = classlib::detail::RadioGroup(*state);
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (Model().Find(group[i])->check) value = static_cast<int>(i);
        }
    } else {
        for (std::size_t i = 0; i < group.size(); ++i) {
            classlib::detail::ButtonSetCheck(*Model().Find(group[i]),
                                             static_cast<int>(i) == value ? 1 : 0);
        }
    }
}

// Acts only when loading and right after an edit's DDX, setting that edit's limit through
// EM_LIMITTEXT; saving checks nothing.
void DDV_MaxChars(CDataExchange* dx, const CString&, int maxChars) {
    if (dx->m_bSaveAndValidate || !dx->m_bEditLastControl) return;
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl);
    if (item) item->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
}

namespace classlib::detail {

// Keyed by name and size; entries live until exit, so returned pointers stay valid.
CFont* FontFor(const CString& name, int pointSize) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<CFont>> fonts;
    auto& slot = fonts[{name.str(), pointSize}];
    if (!slot) {
        slot = std::make_unique<CFont>();
        slot->m_name = name;
        slot->m_pointSize = pointSize;
    }
    return slot.get();
}

}  // namespace classlib::detail
