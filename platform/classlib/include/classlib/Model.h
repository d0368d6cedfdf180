// The window model: the state of every window of the class library, keyed by handle. Hosts read
// it to show the windows and act on it through classlib/Actions.h; the programs reach it through
// CWnd and its control classes.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "win/types.h"
#include "win/winsys.h"

class CWnd;

namespace classlib {

enum class Kind {
    Dialog,  // a dialog, a property page or a property sheet
    Static,
    Edit,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Progress,
    ListView,
    ComboBox,
    Tab,
    ToolTip,
    Other
};

Kind KindOf(const std::string& className, DWORD style);

struct ListRow {
    std::vector<CString> texts;  // column 0 first
    bool checked = false;
    bool selected = false;
    DWORD_PTR data = 0;
};

struct Tool {
    HWND window = nullptr;
    CString text;
};

struct WndState {
    HWND hwnd = nullptr;
    HWND parent = nullptr;  // a foreign handle when a window was re-parented to the caller
    int id = 0;
    Kind kind = Kind::Other;
    std::string className;
    CString text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;  // window rectangle: in the parent's client pixels, on the screen for top level
    bool enabled = true;
    std::string disabledWhy;            // said with an action refused while the window is disabled
    HWND disabledWhyShownIn = nullptr;  // the label that tells the user, said first
    bool visible = false;
    bool topLevel = false;
    std::vector<HWND> children;  // in creation (tab) order

    // The C++ object that handles the window's messages: a program's object bound to it, or the
    // default object the class library made with the window.
    CWnd* object = nullptr;
    std::unique_ptr<CWnd> defaultObject;

    // Dialogs.
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    CString fontName;
    int pointSize = 0;
    bool isPage = false;
    bool isSheet = false;

    // Edits.
    int limit = 0;  // bytes; 0 means the default of 30000
    int selStart = 0;
    int selEnd = 0;
    // Buttons.
    int check = BST_UNCHECKED;
    // Progress bars.
    int lower = 0;
    int upper = 100;
    int pos = 0;
    int step = 10;
    // List views.
    DWORD listExStyle = 0;
    std::vector<CString> columns;
    std::vector<int> columnWidths;
    std::vector<ListRow> rows;
    // Combo boxes and tab controls.
    std::vector<CString> items;
    int curSel = -1;
    // Tool tips.
    std::vector<Tool> tools;
    bool active = false;
    int maxTipWidth = -1;
};

// What changed, for a host that shows the windows.
enum class Change { Created, Destroyed, Text, Look, Geometry, Focus, Value, Parent };

class WindowModel : public win::LocalWindows {
public:
    static WindowModel& Get();
    ~WindowModel() override;
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    WndState* Find(HWND window) const;
    // A new window; its handle is one of ours, never a small number a caller might pass.
    WndState& Create(HWND parent, Kind kind, std::string className, CString text, DWORD style,
                     const RECT& rect, int id);
    // Destroys the window and its children (WM_DESTROY to the window first, then to each child).
    void Destroy(HWND window);

    HWND Focus() const { return m_focus; }
    void SetFocus(HWND window);
    // The top-level window a window belongs to.
    HWND TopLevelOf(HWND window) const;
    // The client origin of a window on the screen.
    POINT ClientOrigin(HWND window) const;
    // Pixels between a window's edge and its client area (left/top and right/bottom).
    RECT FrameOf(const WndState& state) const;

    // Messages posted to our windows, delivered by the host between actions.
    void PostLocal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void DispatchPosted();
    // The oldest posted message within `first`..`last` (both 0: any) for `window` (NULL: any),
    // taken off the queue when `remove`; false when there is none.
    bool PeekPosted(MSG* msg, HWND window, UINT first, UINT last, bool remove);
    void DispatchOne(const MSG& msg);

    // A lasting wrapper object for a foreign handle (CWnd::FromHandle).
    CWnd* ForeignWrapper(HWND window);

    // Open modeless and modal top-level windows, oldest first.
    std::vector<HWND> TopLevelWindows() const;

    void Notify(HWND window, Change what);

    // win::LocalWindows
    bool Owns(HWND window) const override { return Find(window) != nullptr; }
    BOOL Enable(HWND window, BOOL enable) override;
    BOOL IsEnabled(HWND window) const override;
    void ToFront(HWND window) override;
    void Repaint(HWND window) override;
    HWND SetParent(HWND child, HWND newParent) override;
    std::string Text(HWND window) const override;
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    WindowModel();
    std::map<HWND, std::unique_ptr<WndState>> m_windows;
    std::map<HWND, std::unique_ptr<CWnd>> m_foreign;
    std::deque<MSG> m_posted;
    HWND m_focus = nullptr;
    std::uint32_t m_nextHandle = 0x40000010;
};

}  // namespace classlib
