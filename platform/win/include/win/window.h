// Message boxes and the calls on windows that the programs make. A host (script or GUI) installs
// the handlers that carry them out; see platform/ui.
#pragma once

#include <functional>

#include "win/types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box owned by `owner` (text and caption in CP932) and answers the button.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace win {

using MessageBoxHandler = std::function<int(HWND owner, LPCSTR text, LPCSTR caption, UINT type)>;
// The host that shows message boxes. Without one, the text goes to standard error and the box
// answers with its cautious button (OK, Cancel or No), so nothing is ever overwritten unasked.
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace win
