// What a user does to the windows, as hosts perform it on the model: clicks, typing, keys, the
// close box, tabs of a property sheet, list-view check boxes and right clicks. Each action answers
// an empty text when it was carried out, or why it could not be (in English, for the transcript).
#pragma once

#include <string>
#include <vector>

#include "classlib/CString.h"
#include "win/types.h"

namespace classlib {

// A control of the window `top`: on the active page of a property sheet first, then on the sheet
// (or dialog) itself. Null when there is none.
HWND FindControl(HWND top, int id);
// The controls of the window `top` in tab order, the shown page's controls among them.
std::vector<HWND> ControlsOf(HWND top);
// Why a control cannot take an action ("control 1002 is disabled"), or empty.
std::string CheckUsable(HWND top, int id, HWND* control);
// What a disabled control adds to that answer ("control 1031 is disabled: WHY"), so that a script
// acting on it learns why; empty says nothing more. `shownIn`, a label of the dialog that tells the
// user why, is read when the answer is given: its text comes first, `why` after it in brackets.
void SetDisabledWhy(HWND control, std::string why, HWND shownIn = nullptr);

std::string Click(HWND control);
// Replaces the text of an edit as typing over its whole text would: focus, select all, type.
std::string TypeText(HWND edit, const CString& text);
// One key press: `vk` a virtual key, `ch` the character it types (0 for none). Runs the
// PreTranslateMessage chain from the focused window up to `top`, then the default handling.
std::string PressKey(HWND top, int vk, char ch, bool shift, bool ctrl, bool alt);
std::string CloseBox(HWND top);
std::string ActivatePage(HWND sheet, int index);
std::string CheckRow(HWND list, int row, bool checked);
// Right click: a list view notifies its parent (NM_RCLICK).
std::string RightClick(HWND control);
// The text an active tooltip of the control's window shows while the pointer rests on the
// control; empty when it shows none.
CString ToolTipOf(HWND control);

}  // namespace classlib
