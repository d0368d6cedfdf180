/*
 * Routes message-loop calls to the window model's posted queue: peeking reads or removes a queued
 * message, and dispatching hands it to its window's object.
 */
#include "classlib/Messages.h"

#include "classlib/Model.h"

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT removeFlags) {
    return classlib::WindowModel::Get().PeekPosted(msg, window, first, last,
                                                   (removeFlags & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg != nullptr) classlib::WindowModel::Get().DispatchOne(*msg);
    return 0;
}
