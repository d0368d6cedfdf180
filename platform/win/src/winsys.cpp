#include "win/winsys.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/mbcs.h"
#include "win/paths.h"

extern char** environ;

namespace win {
namespace {

LocalWindows* g_local = nullptr;
WindowObserver* g_observer = nullptr;
bool g_shift = false;
bool g_ctrl = false;
bool g_alt = false;

LocalWindows* LocalOf(HWND window) {
    return g_local && window && g_local->Owns(window) ? g_local : nullptr;
}

}  // namespace

void SetLocalWindows(LocalWindows* windows) {
    g_local = windows;
}
void SetWindowObserver(WindowObserver* observer) {
    g_observer = observer;
}

void SetModifierState(bool shift, bool ctrl, bool alt) {
    g_shift = shift;
    g_ctrl = ctrl;
    g_alt = alt;
}

long StartProcessIn(const std::vector<std::string>& argv, const std::string& folder) {
    if (argv.empty() || argv[0].empty()) return -1;
    if (g_observer && !g_observer->ProcessStart(argv)) return 0;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that cannot be sent to its folder is not started somewhere else instead.
    if (!folder.empty() && posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? static_cast<long>(pid) : -1;
}

bool StartProcess(const std::vector<std::string>& argv) {
    return StartProcessIn(argv, "") >= 0;
}

bool ProcessEnded(long pid) {
    if (pid <= 0) return true;
    int status = 0;
    pid_t rc;
    while ((rc = waitpid(static_cast<pid_t>(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return rc != 0;
}

std::vector<std::string> CommandLineArgv(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') ++slashes, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                quoted = !quoted;
                ++i;
            } else {
                // A double-byte character is taken whole: its second byte may be a backslash.
                const std::size_t n = cp932::CharLength(line, i);
                arg.append(line.substr(i, n));
                i += n;
            }
        }
        args.push_back(std::move(arg));
    }
    if (args.empty()) return args;
    if (auto program = ToLinuxPath(args[0]); program && args[0].find('\\') != std::string::npos) {
        args[0] = *program;
    } else {
        args[0] = cp932::ToUtf8(args[0]);
    }
    for (std::size_t a = 1; a < args.size(); ++a) args[a] = cp932::ToUtf8(args[a]);
    return args;
}

namespace {
// Viewers still running after their first seconds, left to run while the program goes on: each
// is reaped once it has ended, at the next opening, and none is ever waited for.
std::vector<long> g_viewersRunning;
}  // namespace

bool OpenInTextViewer(LPCSTR winPath) {
    std::erase_if(g_viewersRunning, [](long pid) { return ProcessEnded(pid); });
    auto path = ToLinuxPath(winPath ? winPath : "");
    if (!path) return false;
    const char* viewer = std::getenv("LINK_TEXT_VIEWER");
    const long pid = StartProcessIn({viewer && *viewer ? viewer : "xdg-open", *path}, "");
    if (pid < 0) return false;
    // A scripted run recorded the start and launched nothing: it is taken as opened.
    if (pid == 0) return true;
    // An opener that finds no viewer ends at once with a failure (xdg-open with no handler ends
    // with 4); a viewer that shows the file keeps running, often long after the run. So the first
    // seconds decide, and only an end with a failure in them counts as not opened.
    constexpr int kSettleSteps = 150;  // of 20 ms
    for (int step = 0; step < kSettleSteps; ++step) {
        int status = 0;
        pid_t rc;
        while ((rc = waitpid(static_cast<pid_t>(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (rc < 0) return false;
        if (rc == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        usleep(20000);
    }
    g_viewersRunning.push_back(pid);
    return true;
}

}  // namespace win

BOOL EnableWindow(HWND window, BOOL enable) {
    if (auto* local = win::LocalOf(window)) return local->Enable(window, enable);
    if (win::g_observer && window) win::g_observer->ForeignEnable(window, enable != FALSE);
    // Windows answers whether the window was disabled before; another process's window is
    // taken as enabled.
    return FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    if (auto* local = win::LocalOf(window)) return local->IsEnabled(window);
    return window != nullptr;
}

BOOL IsWindow(HWND window) {
    return window != nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    if (auto* local = win::LocalOf(window)) {
        local->ToFront(window);
        return TRUE;
    }
    if (win::g_observer && window) win::g_observer->ForeignForeground(window);
    return window != nullptr;
}

BOOL BringWindowToTop(HWND window) {
    if (auto* local = win::LocalOf(window)) local->ToFront(window);
    return window != nullptr;
}

BOOL UpdateWindow(HWND window) {
    if (auto* local = win::LocalOf(window)) local->Repaint(window);
    return window != nullptr;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* local = win::LocalOf(window)) return local->Post(window, message, wParam, lParam);
    if (!window) return FALSE;
    if (win::g_observer) win::g_observer->ForeignPost(window, message, wParam, lParam);
    return TRUE;
}

HWND SetParent(HWND child, HWND newParent) {
    auto* local = win::LocalOf(child);
    if (!local) return nullptr;
    if (newParent && !win::LocalOf(newParent) && win::g_observer) {
        win::g_observer->ForeignSetParent(child, local->Text(child), newParent);
    }
    return local->SetParent(child, newParent);
}

SHORT GetKeyState(int virtualKey) {
    bool down = (virtualKey == VK_SHIFT && win::g_shift) ||
                (virtualKey == VK_CONTROL && win::g_ctrl) || (virtualKey == VK_MENU && win::g_alt);
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
    return GetKeyState(virtualKey);
}

BOOL GetCursorPos(LPPOINT point) {
    if (point) *point = POINT{};
    return TRUE;
}
