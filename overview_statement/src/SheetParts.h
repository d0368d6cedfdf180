// What the pages and the sheet of the conditions share inside this folder: the state of the
// keyboard for a message, the control that has the focus, a control's place in its parent, and
// the templates of the pages.
#pragma once

#include "classlib/classlib.h"

namespace overview_statement::sheet {

inline bool Held(int key) {
    return GetKeyState(key) < 0;
}

// Shift 1 + Ctrl 2 + Alt 4.
inline int Modifiers(const MSG* msg) {
    return (Held(VK_SHIFT) ? 1 : 0) + (Held(VK_CONTROL) ? 2 : 0) +
           (Held(VK_MENU) || msg->message == WM_SYSKEYDOWN ? 4 : 0);
}

inline bool IsKeyDown(const MSG* msg) {
    return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
}

inline int FocusId() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

inline CRect ClientRectOf(CWnd* parent, CWnd* control) {
    CRect rect;
    control->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

void RegisterPeriodPage();
void RegisterMainPage();
void RegisterMonthlyPage();

}  // namespace overview_statement::sheet
