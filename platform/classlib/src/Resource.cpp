/*
 * Keeps dialog templates and strings in process-wide registries filled through RegisterDialog and
 * RegisterString, and serves them to LoadStringA, CString::LoadString and the dialog code. Dialog
 * units are turned into pixels with fixed scales.
 */
#include "classlib/Resource.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "classlib/CString.h"
#include "classlib/TestHooks.h"
#include "win/mbcs.h"

namespace classlib {
namespace {

std::map<UINT, DialogTemplate>& Dialogs() {
    static std::map<UINT, DialogTemplate> dialogs;
    return dialogs;
}

std::map<UINT, std::string>& Strings() {
    static std::map<UINT, std::string> strings{{1, "24.00.00"}};
    return strings;
}

// Rounds half away from zero, as the dialog manager's MulDiv does.
int Scale(int value, int num, int den) {
    // Multiplied in long long so value times num cannot overflow int. Scale(5, 3, 2) is (15 + 1) /
    // 2 = 8, and Scale(-5, 3, 2) is -8.
    long long v = static_cast<long long>(value) * num;
    long long half = den / 2;
    return static_cast<int>(v >= 0 ? (v + half) / den : -((-v + half) / den));
}

}  // namespace

void RegisterDialog(const DialogTemplate& dialog) {
    Dialogs()[dialog.id] = dialog;
}

const DialogTemplate* FindDialog(UINT id) {
    // An id named by the test hook reads as absent even when it is registered.
    if (classlib::hooks::DialogMissing(id)) return nullptr;
    auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : &it->second;
}

void RegisterString(UINT id, const char* text) {
    Strings()[id] = text ? text : "";
}

const char* FindString(UINT id) {
    auto it = Strings().find(id);
    return it == Strings().end() ? nullptr : it->second.c_str();
}

int DluToPixelsX(int dlu) {
    return Scale(dlu, 3, 2);
}
int DluToPixelsY(int dlu) {
    return Scale(dlu, 13, 8);
}

}  // namespace classlib

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    const char* text = classlib::FindString(id);
    // The text cut to bufferMax - 1 bytes by cp932::CutAt is copied and terminated; an unknown id
    // gives an empty string and 0.
    std::string_view cut = cp932::CutAt(text ? text : "", static_cast<std::size_t>(bufferMax - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size());
}

BOOL CString::LoadString(UINT id) {
    const char* text = classlib::FindString(id);
    // An unknown id leaves this string as it was.
    if (!text) return FALSE;
    *this = text;
    return TRUE;
}
