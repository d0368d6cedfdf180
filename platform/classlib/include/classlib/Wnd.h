// Command targets with message maps, windows and data exchange.
#pragma once

#include "classlib/CString.h"
#include "classlib/Model.h"
#include "win/types.h"
#include "win/window.h"
#include "win/winsys.h"

class CCmdTarget;
class CWnd;
class CDataExchange;

// ---- Message maps ------------------------------------------------------------------------------

using AFX_PMSG = void (CCmdTarget::*)();

// The calling shape of an entry's handler. The entry's nSig names which member of AfxHandler holds
// the pointer. AfxSig_end (0) marks the row that ends each entry array.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,      // void ()
    AfxSig_is,      // int (LPCREATESTRUCT)
    AfxSig_vNMHDR,  // void (NMHDR*, LRESULT*)
};

// The handler of an entry, in the member its signature names.
union AfxHandler {
    // ON_COMMAND, ON_CONTROL and ON_WM_DESTROY fill this member. A handler of a derived class is
    // cast to a CCmdTarget member pointer so that they all share one type.
    AFX_PMSG vv;
    // Only ON_WM_CREATE writes this member, always with the class's OnCreate.
    int (CWnd::*is)(LPCREATESTRUCT);
    // Written by ON_NOTIFY; the handler must take (NMHDR*, LRESULT*).
    void (CCmdTarget::*notify)(NMHDR*, LRESULT*);
};

// One row of a class's table: the message, the notification code and an id range. ON_WM_CREATE and
// ON_WM_DESTROY put 0 in the code and the ids. ON_COMMAND puts 0 in the code only. Every macro
// here sets nID and nLastID to the same id.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT nSig;
    // Only the member that nSig names is written, so it is the only one that may be read.
    AfxHandler pfn;
};

// A class's entry table, together with the function that yields its base class's table. This lets
// a lookup follow the chain up the class hierarchy.
struct AFX_MSGMAP {
    // Set by END_MESSAGE_MAP to the GetThisMessageMap of the base class named in
    // BEGIN_MESSAGE_MAP.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The first entry of the array; the array ends at the AfxSig_end row.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

// Declares the pair that BEGIN_MESSAGE_MAP defines. GetMessageMap is an override, so a class using
// this needs a matching BEGIN/END_MESSAGE_MAP. It also leaves access at protected, so members
// declared after it are protected unless the class says otherwise.
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Defines both functions and opens the static entry array. The ThisClass alias is what the ON_
// macros name, so they only compile between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Appends the all-zero AfxSig_end row and closes the array. It then builds the function-local
// static map that links this table to the base class's table. A function-local static is
// initialised on its first call, so the map exists even when asked for during static
// initialisation.
#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        0, 0, 0, 0, AfxSig_end, {                                                                 \
            .vv = nullptr                                                                         \
        }                                                                                         \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// A command from a menu or a button: any notification code matches 0 here, and the id range is
// that one id.
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND,                  \
     0,                           \
     static_cast<UINT>(id),       \
     static_cast<UINT>(id),       \
     AfxSig_vv,                   \
     {.vv = static_cast<AFX_PMSG>(&ThisClass::memberFxn)}},
// Matches both the notification code and the id. For example, ON_EN_CHANGE(IDC_NAME, OnChange)
// fires only on EN_CHANGE from that one control.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND,                        \
     static_cast<UINT>(code),           \
     static_cast<UINT>(id),             \
     static_cast<UINT>(id),             \
     AfxSig_vv,                         \
     {.vv = static_cast<AFX_PMSG>(&ThisClass::memberFxn)}},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// The static_cast fails to compile unless the handler takes (NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY,                        \
     static_cast<UINT>(code),          \
     static_cast<UINT>(id),            \
     static_cast<UINT>(id),            \
     AfxSig_vNMHDR,                    \
     {.notify = static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)}},
#define ON_WM_CREATE() \
    {WM_CREATE, 0,     \
     0,         0,     \
     AfxSig_is, {.is = static_cast<int (CWnd::*)(LPCREATESTRUCT)>(&ThisClass::OnCreate)}},
// The inner cast picks OnDestroy with the signature void(). The outer cast widens it to the map's
// member pointer type.
#define ON_WM_DESTROY() \
    {WM_DESTROY,        \
     0,                 \
     0,                 \
     0,                 \
     AfxSig_vv,         \
     {.vv = static_cast<AFX_PMSG>(static_cast<void (CWnd::*)()>(&ThisClass::OnDestroy))}},

// The base of everything that owns a message map. Copying is deleted, so a target cannot be
// duplicated along with its map and state.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Routes a command or control notification through the message maps; TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    // Each class's static GetThisMessageMap hides its base's version. BEGIN_MESSAGE_MAP calls the
    // base's version by name to link the tables.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Virtual, so a lookup through a base pointer starts at the most derived class's table.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

// ---- Geometry helpers --------------------------------------------------------------------------

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
};

// Has the same layout as RECT. Width and Height are right − left and bottom − top; for example,
// CRect(10, 20, 110, 70) is 100 × 50.
class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Implicit, so a RECT result converts without a cast.
    CRect(const RECT& r) : RECT(r) {}  // NOLINT(google-explicit-constructor)
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Moves the rectangle without resizing it: CRect(0, 0, 10, 10) offset by (5, −2) becomes (5,
    // −2, 15, 8).
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    // A zero or negative size counts as empty. CRect(5, 5, 5, 40) is empty, and so is any
    // rectangle with right < left.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // Lets a CRect go straight to GetClientRect, MoveWindow and the other LPRECT or LPCRECT
    // parameters.
    operator LPRECT() { return this; }         // NOLINT(google-explicit-constructor)
    operator LPCRECT() const { return this; }  // NOLINT(google-explicit-constructor)
};

// Keeps the face name and point size next to the handle.
class CFont {
public:
    HFONT m_hObject = nullptr;
    CString m_name;
    int m_pointSize = 0;
};

// ---- Windows -----------------------------------------------------------------------------------

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Null until the window is created or attached. GetSafeHwnd and the HWND conversion both
    // answer this field as it stands.
    HWND m_hWnd = nullptr;

    // Our window's object, or a lasting wrapper of a foreign handle (the caller's window).
    static CWnd* FromHandle(HWND window);
    // Our window's object only.
    static CWnd* FromHandlePermanent(HWND window);
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }  // NOLINT(google-explicit-constructor)

    // Binds this object to an existing window (as the class library's subclassing does).
    BOOL Attach(HWND window);
    HWND Detach();
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Creates a child window (a control) of `parent`; rectangle in the parent's client pixels.
    virtual BOOL Create(LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    virtual BOOL DestroyWindow();

    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetTopLevelParent() const;

    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, LPSTR buffer, int maxCount) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);

    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    // Dialog units to pixels (x × 1.5, y × 1.625).
    void MapDialogRect(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    CWnd* SetFocus();
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = 0);
    void DrawMenuBar();
    void SetRedraw(BOOL redraw = TRUE);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // Runs DoDataExchange: TRUE reads the controls into the members, FALSE shows the members.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Called for every key message from the focused window up to its top-level window; TRUE
    // swallows the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void DoDataExchange(CDataExchange* dx);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Dispatches a message through the message map; FALSE when the map has no handler.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    // The class library's own handling of the message being dispatched.
    LRESULT Default();

    // The window model's record behind this window. FindControl reaches the active page's controls
    // through it.
    classlib::WndState* State() const;

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    // The default object of a control window is owned by the model, not by a program.
    bool m_bOwnedByModel = false;
    // Gives the window model access to the protected members, m_bOwnedByModel among them.
    friend class classlib::WindowModel;
};

// ---- Data exchange -----------------------------------------------------------------------------

class CDataExchange {
public:
    // Describes one pass of DoDataExchange. m_bSaveAndValidate TRUE reads the controls into the
    // members; FALSE writes the members to the controls, matching UpdateData's argument.
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The last control named, and whether it was an edit. DDV_MaxChars acts on the edit of the
    // last DDX_Text.
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio of the group that starts at `id`; -1 when none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Limits the edit of the last DDX_Text to `maxChars` bytes.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
