// The controls: static, button, edit, progress bar, list view, combo box, tab control, tool tips,
// and the pop-up menu.
#pragma once

#include <vector>

#include "classlib/Host.h"
#include "classlib/Wnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CButton : public CWnd {
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLimitText(UINT maxBytes);
    // Only forwards to SetLimitText; a negative count wraps through the UINT cast to a very large
    // limit.
    void LimitText(int maxBytes = 0) { SetLimitText(static_cast<UINT>(maxBytes)); }
    UINT GetLimitText() const;
    // -1 as end selects to the end; start -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The short bounds keep this range within -32768..32767; SetRange32 takes a wider one.
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Each answers the previous position; positions are kept within the range.
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};

// These constants are the format, state, flag and mask values the list view methods below take;
// CListCtrl's state methods combine them as bit masks.
constexpr int LVCFMT_LEFT = 0;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_FOCUSED = 0x0001;
// The mask covers bits 12 to 15 of an item's state, apart from the selected and focused bits
// 0x0002 and 0x0001.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// LVNI_ALL is 0, so passing it to GetNextItem adds no condition; LVNI_SELECTED asks for selected
// items.
constexpr UINT LVNI_ALL = 0;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVIF_STATE = 0x0008;

// Rows are addressed by their index and columns by their number, with subItem naming the column of
// a row's text.
class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int InsertItem(int item, LPCSTR text);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR buffer, int maxCount) const;
    int GetItemCount() const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    // Check boxes of the rows; setting one notifies the parent as a click does.
    BOOL SetCheck(int item, BOOL check = TRUE);
    BOOL GetCheck(int item) const;
    // Stores a pointer-sized value per row, which the control does not interpret.
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    int GetNextItem(int start, int flags) const;
    int GetSelectionMark() const;
    BOOL EnsureVisible(int item, BOOL partialOk);
};

class CComboBox : public CWnd {
public:
    int AddString(LPCSTR text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void ResetContent();
    void GetLBText(int index, CString& text) const;
};

class CTabCtrl : public CWnd {
public:
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
};

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    void Activate(BOOL activate);
    int SetMaxTipWidth(int width);
    BOOL AddTool(CWnd* tool, LPCSTR text);
    void UpdateTipText(LPCSTR text, CWnd* tool);
    void GetText(CString& text, CWnd* tool) const;
    int GetToolCount() const;
    void RelayEvent(LPMSG msg);
};

// Copying is deleted, so each menu handle has one owner. The destructor is defaulted and does
// nothing with m_hMenu, so a created menu must be ended with DestroyMenu.
class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() = default;

    // Public and null until a menu is made for this object.
    HMENU m_hMenu = nullptr;

    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    BOOL EnableMenuItem(UINT item, UINT enable);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    BOOL DestroyMenu();
    // Shows the menu; with TPM_RETURNCMD answers the chosen command (0 when none), otherwise
    // posts it to `owner` as WM_COMMAND and answers TRUE when one was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
    // The reference is tied to this object and must not outlive it.
    const std::vector<classlib::MenuItem>& Items() const { return m_items; }

private:
    std::vector<classlib::MenuItem> m_items;
};
