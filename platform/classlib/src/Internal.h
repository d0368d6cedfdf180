// Pieces of the class library shared by its sources: control behaviour on the model state,
// notifications to parents and the default dialog keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classlib/Model.h"
#include "classlib/Wnd.h"

namespace classlib::detail {

inline WindowModel& Model() {
    return WindowModel::Get();
}

// A control's notification to its parent window (WM_COMMAND with the control's id and `code`).
void NotifyParentCommand(const WndState& control, UINT code);
// A WM_NOTIFY of a control to its parent; `header` is filled with the sender.
LRESULT NotifyParent(const WndState& control, NMHDR* header);

// Sets the text; an edit tells its parent (EN_CHANGE) when the text changed.
void SetText(WndState& state, const CString& text);

int EditLimit(const WndState& edit);
void EditSetSel(WndState& edit, int start, int end);
// Types `text` over the selection as the keyboard does, one character at a time; false when the
// edit refused a character (a non-digit in a digits-only edit, or one past the limit).
bool EditType(WndState& edit, std::string_view text);

void ButtonSetCheck(WndState& button, int check);
// The radios of the group a radio belongs to, in order.
std::vector<HWND> RadioGroup(const WndState& radio);

void ProgressSetRange(WndState& bar, int lower, int upper);
int ProgressSetPos(WndState& bar, int pos);

// Sets a list row's check box and tells the parent (LVN_ITEMCHANGED) when it changed.
void ListSetCheck(WndState& list, int row, bool checked);

// Handles the messages the model understands for a window of ours; false when not understood.
bool ControlMessage(WndState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The class library's dialog keys for a key message within the top-level window `top`:
// TRUE when the key was used.
BOOL DialogKeys(HWND top, MSG* msg);
// The key's own effect on the focused window when nobody used it: typing into an edit, Alt+F4.
void DeliverKey(HWND top, const MSG& msg, char ch);
// Tab stops of a dialog or sheet, the active page's controls included, in order.
std::vector<HWND> TabStops(HWND top);
// All controls of a window with the visible pages' controls, in order.
std::vector<HWND> Controls(HWND top);

// Ends a dialog or sheet: its loop stops at the next check.
void EndModal(HWND window, INT_PTR result);

CFont* FontFor(const CString& name, int pointSize);

}  // namespace classlib::detail
