// Message boxes and the calls on windows that the programs make. A host (script or GUI) installs
// the handlers that carry them out; see platform/ui.
#pragma once

#include <functional>
#include <optional>
#include <string>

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

// A file a message box offers to open in the text viewer: its path (a Windows path) and the words
// of the button that opens it (CP932, with its access key).
struct BoxFile {
    std::string path;
    std::string button;
};
// Shows a message box as MessageBoxA does, offering `file` for as long as it is shown: the host
// that shows it gives it a button that opens the file, where it can. The box's answer is that of
// its own buttons, whatever the file's button did.
int MessageBoxOfferingFile(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const BoxFile& file);
// The file the box being shown offers, for the handler that shows it: taken once, so that a box
// opened from it offers none; nullopt for a plain box.
std::optional<BoxFile> TakeBoxFile();

}  // namespace win
