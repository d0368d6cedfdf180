/*
 * Sends MessageBoxA to a handler that can be swapped at run time; with no handler, the text goes
 * to stderr and the cautious answer is returned. MessageBoxOfferingFile keeps a BoxFile in a
 * single slot while its box is shown, so a handler can claim it once through TakeBoxFile.
 */
#include "win/window.h"

#include <cstdio>
#include <utility>

#include "win/mbcs.h"

namespace win {
namespace {
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

namespace {
std::optional<BoxFile>& Offered() {
    static std::optional<BoxFile> offered;
    return offered;
}
}  // namespace

int MessageBoxOfferingFile(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                           const BoxFile& file) {
    Offered() = file;
    const int answer = ::MessageBoxA(owner, text, caption, type);
    // Without a host the box took nothing: no later box may offer the file.
    Offered().reset();
    return answer;
}

std::optional<BoxFile> TakeBoxFile() {
    // The slot is left empty, so each offered file can be taken at most once.
    return std::exchange(Offered(), std::nullopt);
}

}  // namespace win

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (auto& handler = win::Handler()) return handler(owner, text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", cp932::ToUtf8(caption ? caption : "").c_str(),
                 cp932::ToUtf8(text ? text : "").c_str());
    // OK/Cancel gives IDCANCEL, Yes/No gives IDNO, and every other type gives IDOK.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}
