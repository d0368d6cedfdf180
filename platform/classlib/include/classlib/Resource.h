// The resources of a program as data: dialog templates and string resources, registered by the
// program (usually from static objects) and looked up by id, as the class library loads them.
#pragma once

#include <vector>

#include "win/types.h"
#include "win/winsys.h"

constexpr int IDC_STATIC = -1;

namespace classlib {

// One control of a dialog template; place and size in dialog units. Controls are visible unless
// `hidden` is set, as a resource script has them unless it says NOT WS_VISIBLE.
struct DialogItem {
    int id = IDC_STATIC;
    const char* cls = WC_STATIC;
    const char* text = "";
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool hidden = false;
};

struct DialogTemplate {
    UINT id = 0;
    const char* caption = "";
    int cx = 0;  // client size in dialog units
    int cy = 0;
    const char* font = "";
    int pointSize = 9;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::vector<DialogItem> items;
};

// Later registrations of the same id replace earlier ones.
void RegisterDialog(const DialogTemplate& dialog);
const DialogTemplate* FindDialog(UINT id);
void RegisterString(UINT id, const char* text);
// Null when the program has no such string. String 1 is the version, "24.00.00", unless the
// program registers another.
const char* FindString(UINT id);

// Registers a template during static initialisation.
struct DialogResource {
    explicit DialogResource(const DialogTemplate& dialog) { RegisterDialog(dialog); }
};

// Dialog units to pixels: x × 1.5, y × 1.625, rounded to the nearest pixel.
int DluToPixelsX(int dlu);
int DluToPixelsY(int dlu);

}  // namespace classlib

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
