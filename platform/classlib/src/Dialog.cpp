/*
 * Builds dialogs, property sheets and file dialogs as windows in the model returned by Model().
 * CreateFromTemplate turns a dialog template's DLU sizes into pixel rects and creates the dialog
 * and its controls. DoModal then calls OnInitDialog and RunModalLoop, which shows the window, runs
 * the host's modal loop until EndModal marks it ended, reads the result, destroys the window and
 * gives focus back. A property sheet lays out a tab control, OK, Cancel and Apply buttons, and a
 * page rect sized to its largest page. It creates each page as a child dialog only when that page
 * is first activated. CFileDialog asks the host to choose a file and adds the default extension to
 * a bare name.
 */
#include "classlib/Dialog.h"

#include <algorithm>

#include "Internal.h"
#include "classlib/Host.h"
#include "classlib/WinApp.h"

using classlib::DluToPixelsX;
using classlib::DluToPixelsY;
using classlib::Kind;
using classlib::WndState;
using classlib::detail::Model;

namespace {

// Fixed screen size used for centring; a window wider or taller than this is pinned to 0 on that
// axis by the max below.
constexpr LONG kScreenWidth = 1280;
constexpr LONG kScreenHeight = 800;

// Sizes a top-level window around a client area and centres it on the screen.
void PlaceTopLevel(WndState& state, LONG clientWidth, LONG clientHeight) {
    // The frame gives the non-client thickness on each side. Example: client 300x200 with frame
    // {4,30,4,4} gives w=308 and h=234, so x=(1280-308)/2=486 and y=(800-234)/2=283.
    RECT frame = Model().FrameOf(state);
    LONG w = clientWidth + frame.left + frame.right;
    LONG h = clientHeight + frame.top + frame.bottom;
    LONG x = std::max<LONG>(0, (kScreenWidth - w) / 2);
    LONG y = std::max<LONG>(0, (kScreenHeight - h) / 2);
    state.rect = RECT{x, y, x + w, y + h};
}

// Walks from the focused window up its parents. It stops at the first top-level window, so focus
// inside a different top-level window does not count as inside `top`.
bool FocusInside(HWND top) {
    HWND focus = Model().Focus();
    for (const WndState* s = Model().Find(focus); s; s = Model().Find(s->parent)) {
        if (s->hwnd == top) return true;
        if (s->topLevel) break;
    }
    return false;
}

// Focuses the first entry of the tab order; an edit control also gets its whole text selected (0
// to -1).
void FocusFirstTabStop(HWND top) {
    auto stops = classlib::detail::TabStops(top);
    if (stops.empty()) return;
    Model().SetFocus(stops.front());
    if (WndState* s = Model().Find(stops.front()); s && s->kind == Kind::Edit) {
        classlib::detail::EditSetSel(*s, 0, -1);
    }
}

// Runs the host's modal loop for a window that was just initialised and destroys it afterwards.
INT_PTR RunModalLoop(CWnd& window, BOOL focusFirst) {
    HWND self = window.m_hWnd;
    HWND previousFocus = Model().Focus();
    WndState* state = Model().Find(self);
    // The loop is skipped when the window is already ended, e.g. when OnInitDialog called
    // EndDialog; the stored result is then returned directly.
    if (state && !state->ended) {
        // focusFirst is OnInitDialog's return value; even then, focus that OnInitDialog already
        // placed inside the dialog is kept.
        if (focusFirst && !FocusInside(self)) FocusFirstTabStop(self);
        state->visible = true;
        Model().Notify(self, classlib::Change::Look);
        if (classlib::Host* host = classlib::CurrentHost()) {
            host->RunModal(self);
        } else {
            // With no host, the window is ended with -1, so the caller gets -1.
            classlib::detail::EndModal(self, -1);
        }
    }
    // Looked up again because the stored pointer may no longer be valid after the loop.
    state = Model().Find(self);
    INT_PTR result = state ? state->result : -1;
    if (state) window.DestroyWindow();
    if (Model().Find(previousFocus)) Model().SetFocus(previousFocus);
    return result;
}

}  // namespace

namespace classlib::detail {

// Only marks the window ended and stores the result. Only a visible non-modal window is hidden
// here; a modal one stays visible until RunModalLoop destroys it. An unknown handle is ignored.
void EndModal(HWND window, INT_PTR result) {
    WndState* state = Model().Find(window);
    if (!state) return;
    state->ended = true;
    state->result = result;
    if (!state->modal && state->visible) {
        state->visible = false;
        Model().Notify(window, Change::Look);
    }
}

}  // namespace classlib::detail

// ---- CDialog -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    // The model is checked first so a dialog that RunModalLoop already destroyed is not destroyed
    // a second time.
    if (m_hWnd && State()) DestroyWindow();
}

// Returns FALSE when the template is missing or a handled WM_CREATE answers -1. In that second
// case the model window is destroyed again.
BOOL CDialog::CreateFromTemplate(HWND parent, bool child, const RECT* childRect) {
    const classlib::DialogTemplate* t = classlib::FindDialog(m_nIDTemplate);
    if (!t) return FALSE;
    DWORD style = t->style;
    // A page becomes a plain child: its popup, caption, system menu, modal frame and visible bits
    // are dropped.
    if (child)
        style =
            (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE)) | WS_CHILD;
    WndState& state = Model().Create(parent, Kind::Dialog, "#32770", CString(t->caption), style,
                                     child && childRect ? *childRect : RECT{}, 0);
    state.isPage = child;
    state.fontName = t->font;
    state.pointSize = t->pointSize;
    // Only a top-level dialog is sized from the template and centred; a child takes childRect as
    // given.
    if (!child) PlaceTopLevel(state, DluToPixelsX(t->cx), DluToPixelsY(t->cy));
    HWND self = state.hwnd;
    // Attached before WM_CREATE so that handlers see m_hWnd.
    Attach(self);

    CREATESTRUCT cs;
    cs.hwndParent = parent;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = t->caption;
    LRESULT created = 0;
    if (OnWndMsg(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), &created) && created == -1) {
        Model().Destroy(self);
        return FALSE;
    }
    for (const auto& item : t->items) {
        // Every item is a child, and it is visible unless the template marks it hidden.
        DWORD itemStyle = item.style | WS_CHILD | (item.hidden ? 0 : WS_VISIBLE);
        int x = DluToPixelsX(item.x);
        int y = DluToPixelsY(item.y);
        // Width and height are converted separately from the position and added to it.
        RECT r{x, y, x + DluToPixelsX(item.cx), y + DluToPixelsY(item.cy)};
        WndState& c = Model().Create(self, classlib::KindOf(item.cls, itemStyle), item.cls,
                                     CString(item.text), itemStyle, r, item.id);
        c.exStyle = item.exStyle;
        c.fontName = t->font;
        c.pointSize = t->pointSize;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    m_nModalResult = -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!CreateFromTemplate(owner, false, nullptr)) return -1;
    // Set before OnInitDialog, so an EndDialog called there does not hide the window, since
    // EndModal only hides non-modal windows.
    State()->modal = true;
    BOOL focusFirst = OnInitDialog();
    m_nModalResult = RunModalLoop(*this, focusFirst);
    return m_nModalResult;
}

// Modeless: no loop runs and the window lives until destroyed; the first-focus rule matches
// DoModal's.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    if (!CreateFromTemplate(parent ? parent->m_hWnd : nullptr, false, nullptr)) return FALSE;
    HWND self = m_hWnd;
    if (OnInitDialog() && !FocusInside(self)) FocusFirstTabStop(self);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    classlib::detail::EndModal(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    // Pushes member data into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation leaves the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    const WndState* state = State();
    // Pages skip dialog-key handling; the sheet's own PreTranslateMessage does it for them.
    if (!state || state->isPage || !msg) return FALSE;
    return classlib::detail::DialogKeys(m_hWnd, msg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    return CWnd::OnCommand(wParam, lParam);
}

void CDialog::NextDlgCtrl() const {
    // Tab stops of the whole top-level window, so in a sheet they cross from page controls to the
    // sheet's buttons. With stops [A,B,C], focus on C or outside them moves to A.
    auto stops = classlib::detail::TabStops(Model().TopLevelOf(m_hWnd));
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), Model().Focus());
    HWND next = it == stops.end() || std::next(it) == stops.end() ? stops.front() : *std::next(it);
    Model().SetFocus(next);
}

void CDialog::PrevDlgCtrl() const {
    // With stops [A,B,C], focus on A or outside them moves to C.
    auto stops = classlib::detail::TabStops(Model().TopLevelOf(m_hWnd));
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), Model().Focus());
    HWND prev = it == stops.end() || it == stops.begin() ? stops.back() : *std::prev(it);
    Model().SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    WndState* s = control ? control->State() : nullptr;
    if (!s) return;
    Model().SetFocus(s->hwnd);
    if (s->kind == Kind::Edit) classlib::detail::EditSetSel(*s, 0, -1);
}

// ---- CPropertyPage -----------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId, nullptr) {
    // A nonzero captionId loads the string; otherwise the template's caption is used; with
    // neither, the caption stays empty.
    if (captionId != 0) {
        m_strCaption.LoadString(captionId);
    } else if (const auto* t = classlib::FindDialog(templateId)) {
        m_strCaption = t->caption;
    }
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation skips UpdateData(FALSE) because CreatePageWindow has just run
    // OnInitDialog, which already did it.
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;
    } else {
        UpdateData(FALSE);
    }
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    // FALSE blocks a page switch and OK.
    return UpdateData(TRUE);
}
BOOL CPropertyPage::OnApply() {
    return TRUE;
}
BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
void CPropertyPage::SetModified(BOOL changed) {
    // Enables or disables the sheet's Apply button; does nothing when the page has no parent or
    // the parent has no such button.
    CWnd* sheet = GetParent();
    if (CWnd* apply = sheet ? sheet->GetDlgItem(CPropertySheet::kApplyId) : nullptr)
        apply->EnableWindow(changed);
}
BOOL CPropertyPage::PreTranslateMessage(MSG*) {
    return FALSE;
}

// ---- CPropertySheet ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_strCaption(caption), m_nCurPage(static_cast<int>(selectPage)) {}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_nCurPage(static_cast<int>(selectPage)) {
    m_strCaption.LoadString(captionId);
}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd && State()) DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Null pages are dropped; a page added twice appears twice, and GetPageIndex finds its first
    // entry.
    if (page) m_pages.push_back(page);
}

INT_PTR CPropertySheet::DoModal() {
    m_nModalResult = -1;
    // With no pages, or any page whose template is missing, -1 is returned before any window is
    // made.
    if (m_pages.empty()) return -1;
    LONG pageW = 0;
    LONG pageH = 0;
    CString font;
    int pointSize = 9;
    for (CPropertyPage* page : m_pages) {
        const classlib::DialogTemplate* t = classlib::FindDialog(page->m_nIDTemplate);
        if (!t) return -1;
        pageW = std::max<LONG>(pageW, DluToPixelsX(t->cx));
        pageH = std::max<LONG>(pageH, DluToPixelsY(t->cy));
        // The font and point size come from the first template with a font; 9 points is kept when
        // none has one.
        if (font.IsEmpty()) {
            font = t->font;
            pointSize = t->pointSize;
        }
    }
    const LONG mx = DluToPixelsX(7);
    const LONG my = DluToPixelsY(7);
    const LONG tabHeader = DluToPixelsY(14);
    // In DLU terms, a 200x100 page gives a tab from (7,7) to (211,123): a 7 margin, a 14 header, 2
    // on each side and 2 below. Buttons then sit at y=130, and the client area is 218x151.
    RECT tab{mx, my, mx + pageW + DluToPixelsX(4), my + tabHeader + pageH + DluToPixelsY(2)};
    // The page rect is inset 2 DLU from the tab's left edge and begins under the header.
    m_pageRect = RECT{tab.left + DluToPixelsX(2), tab.top + tabHeader,
                      tab.left + DluToPixelsX(2) + pageW, tab.top + tabHeader + pageH};
    const LONG bw = DluToPixelsX(50);
    const LONG bh = DluToPixelsY(14);
    const LONG gap = DluToPixelsX(4);
    const LONG by = tab.bottom + my;
    const LONG clientW = tab.right + mx;
    const LONG clientH = by + bh + my;

    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    WndState& state = Model().Create(owner, Kind::Dialog, "#32770", m_strCaption,
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, RECT{}, 0);
    state.isSheet = true;
    state.modal = true;
    state.fontName = font;
    state.pointSize = pointSize;
    PlaceTopLevel(state, clientW, clientH);
    HWND self = state.hwnd;
    Attach(self);

    CREATESTRUCT cs;
    cs.hwndParent = owner;
    cs.lpszName = m_strCaption;
    LRESULT created = 0;
    if (OnWndMsg(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), &created) && created == -1) {
        Model().Destroy(self);
        return -1;
    }
    // Every sheet child is visible and uses the sheet's font.
    auto child = [&](const char* cls, const char* text, DWORD style, RECT r, int id) -> WndState& {
        WndState& c = Model().Create(self, classlib::KindOf(cls, style), cls, CString(text),
                                     style | WS_CHILD | WS_VISIBLE, r, id);
        c.fontName = font;
        c.pointSize = pointSize;
        return c;
    };
    WndState& tabState = child(WC_TABCONTROL, "", WS_TABSTOP, tab, kTabControlId);
    // Tab labels are the page captions in page order.
    for (CPropertyPage* page : m_pages) tabState.items.push_back(page->m_strCaption);
    // Buttons are right-aligned: Apply at the right edge, Cancel one gap to its left, then OK.
    // Apply starts disabled until SetModified enables it.
    LONG right = clientW - mx;
    child(WC_BUTTON, "OK", BS_PUSHBUTTON | WS_TABSTOP,
          RECT{right - 3 * bw - 2 * gap, by, right - 2 * bw - 2 * gap, by + bh}, IDOK);
    child(WC_BUTTON, "キャンセル", BS_PUSHBUTTON | WS_TABSTOP,
          RECT{right - 2 * bw - gap, by, right - bw - gap, by + bh}, IDCANCEL);
    child(WC_BUTTON, "適用(&A)", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
          RECT{right - bw, by, right, by + bh}, kApplyId);

    // Clamps the requested page, e.g. 3 pages with selectPage 5 gives 2. m_nCurPage is set to -1
    // so SetActivePage finds no current page to deactivate.
    int start = std::clamp(m_nCurPage, 0, static_cast<int>(m_pages.size()) - 1);
    m_nCurPage = -1;
    SetActivePage(start);
    BOOL focusFirst = OnInitDialog();
    m_nModalResult = RunModalLoop(*this, focusFirst);
    // Re-armed so the next DoModal's first OnSetActive again skips UpdateData.
    for (CPropertyPage* page : m_pages) page->m_bFirstSetActive = true;
    return m_nModalResult;
}

BOOL CPropertySheet::CreatePageWindow(CPropertyPage* page) {
    // The page is created as a child dialog inside the page rect.
    if (!page->CreateFromTemplate(m_hWnd, true, &m_pageRect)) return FALSE;
    page->OnInitDialog();
    return TRUE;
}

void CPropertySheet::EndDialog(int result) {
    m_nModalResult = result;
    classlib::detail::EndModal(m_hWnd, result);
}

BOOL CPropertySheet::OnInitDialog() {
    return TRUE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    if (!State() || !msg) return FALSE;
    return classlib::detail::DialogKeys(m_hWnd, msg);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base command handler goes first; this code only handles button clicks it did not take.
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    CPropertyPage* active = GetActivePage();
    switch (LOWORD(wParam)) {
        case IDOK:
            // The active page validates first, and a failure keeps the sheet open. OnOK then runs
            // on every page that was ever created, not only the active one.
            if (active && active->m_hWnd && !active->OnKillActive()) return TRUE;
            for (CPropertyPage* page : m_pages) {
                if (page->m_hWnd) page->OnOK();
            }
            EndDialog(IDOK);
            return TRUE;
        case IDCANCEL:
            // The active page may refuse to cancel.
            if (active && active->m_hWnd && !active->OnQueryCancel()) return TRUE;
            for (CPropertyPage* page : m_pages) {
                if (page->m_hWnd) page->OnCancel();
            }
            EndDialog(IDCANCEL);
            return TRUE;
        case kApplyId:
            // OnApply's results are ignored, and Apply stays enabled.
            for (CPropertyPage* page : m_pages) {
                if (page->m_hWnd) page->OnApply();
            }
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return FALSE;
    // Before the window exists only the index is stored; DoModal clamps it later.
    if (!m_hWnd) {
        m_nCurPage = index;
        return TRUE;
    }
    CPropertyPage* current = m_nCurPage >= 0 && m_nCurPage < static_cast<int>(m_pages.size())
                                 ? m_pages[static_cast<std::size_t>(m_nCurPage)]
                                 : nullptr;
    bool focusWasInPage = false;
    if (current && current->m_hWnd) {
        if (!current->OnKillActive()) return FALSE;
        focusWasInPage = FocusInside(current->m_hWnd);
        // Reselecting the current page keeps it shown, but still runs OnKillActive and OnSetActive
        // again.
        if (current != m_pages[static_cast<std::size_t>(index)]) current->ShowWindow(SW_HIDE);
    }
    CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
    // Pages are created lazily, on their first activation.
    if (!page->m_hWnd && !CreatePageWindow(page)) return FALSE;
    m_nCurPage = index;
    if (CTabCtrl* tab = GetTabControl()) tab->SetCurSel(index);
    page->ShowWindow(SW_SHOW);
    page->OnSetActive();
    // Focus follows into the new page only if it was in the old one. It goes to the first tab stop
    // whose direct parent is the page, so controls nested deeper are passed over.
    if (focusWasInPage) {
        auto stops = classlib::detail::TabStops(m_hWnd);
        for (HWND h : stops) {
            if (Model().TopLevelOf(h) == m_hWnd && Model().Find(h)->parent == page->m_hWnd) {
                Model().SetFocus(h);
                break;
            }
        }
    }
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    // A page not in the sheet gives index -1, so FALSE is returned.
    return SetActivePage(GetPageIndex(page));
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (m_nCurPage < 0 || m_nCurPage >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<std::size_t>(m_nCurPage)];
}

int CPropertySheet::GetActiveIndex() const {
    // Before DoModal this is the constructor's unclamped selectPage.
    return m_nCurPage;
}
int CPropertySheet::GetPageCount() const {
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CTabCtrl* CPropertySheet::GetTabControl() const {
    // Null when the item is missing or is not a CTabCtrl.
    return dynamic_cast<CTabCtrl*>(GetDlgItem(kTabControlId));
}

void CPropertySheet::SetTitle(LPCSTR title) {
    m_strCaption = title;
    // The live caption changes only once the window exists.
    if (m_hWnd) SetWindowText(title);
}

// ---- CFileDialog -------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent, DWORD, BOOL)
    : m_open(openFileDialog != FALSE),
      m_defaultExt(defaultExt),
      m_fileName(fileName),
      m_filter(filter),
      m_parent(parent) {
    // Kept in m_ofn so a caller can also set lpstrTitle and lpstrInitialDir before DoModal reads
    // them.
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = defaultExt;
    m_ofn.lpstrFilter = filter;
}

INT_PTR CFileDialog::DoModal() {
    classlib::FileRequest request;
    request.open = m_open;
    request.owner = m_parent ? m_parent->m_hWnd : nullptr;
    request.title = m_ofn.lpstrTitle;
    request.defaultExt = m_defaultExt;
    request.fileName = m_fileName;
    request.initialDir = m_ofn.lpstrInitialDir;
    request.filter = m_filter;
    request.flags = m_ofn.Flags;
    classlib::Host* host = classlib::CurrentHost();
    CString chosen;
    // No host, a refusal, or an empty choice gives IDCANCEL and leaves m_path as it was.
    if (!host || !host->ChooseFile(request, chosen) || chosen.IsEmpty()) return IDCANCEL;
    // A name typed without an extension gets the default one, as the system dialog adds it.
    int slash = chosen.ReverseFind('\\');
    // ReverseFind gives -1 without a backslash, so Mid(0) is the whole string. Only the last part
    // is checked for a dot: "C:\a.b\report" with extension "txt" becomes "C:\a.b\report.txt".
    CString name = chosen.Mid(slash + 1);
    if (!m_defaultExt.IsEmpty() && name.Find('.') < 0) chosen += CString(".") + m_defaultExt;
    m_path = chosen;
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    return m_path.Mid(m_path.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // "archive.tar.gz" gives "gz"; a name without a dot gives an empty string.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    // The owner is the active window, and the caption is the app's name when one is set; the third
    // argument is ignored.
    CWnd* active = CWnd::GetActiveWindow();
    CWinApp* app = AfxGetApp();
    return ::MessageBoxA(active ? active->m_hWnd : nullptr, text,
                         app && app->m_pszAppName ? app->m_pszAppName : "", type);
}
