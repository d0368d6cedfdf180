// The thread's message queue as the Windows API shows it: messages posted to the class library's
// windows, looked at, taken and dispatched one by one.
#pragma once

#include "win/winsys.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The oldest queued message for `window` (NULL: any) within `first`..`last` (both 0: any);
// FALSE when there is none. PM_REMOVE takes it off the queue.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT removeFlags);
// Key messages need no translation here: there are no character messages to make.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
