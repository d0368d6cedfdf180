// The transcript of a run (LINK_TRANSCRIPT): one UTF-8 line per message box, call on the
// caller's window, started process, progress caption and script error, appended to the file.
// docs/transcript.md describes the lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace ui {

class Transcript {
public:
    // An empty path records nothing.
    explicit Transcript(const std::string& path);
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Texts are CP932, as the programs hold them.
    void MessageBox(std::string_view caption, std::string_view text, UINT type, int answer);
    void CallerEnable(HWND window, bool enable);
    void CallerForeground(HWND window);
    void CallerPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CallerSetParent(HWND window, std::string_view childCaption);
    // Arguments in UTF-8.
    void Process(const std::vector<std::string>& argv);
    void ProgressCaption(std::string_view caption);
    // A message box's button that opens a file (`path` UTF-8) was pressed: whether the viewer
    // started.
    void FileOpened(std::string_view path, bool opened);
    // The tooltip a script's hover over control `id` shows (CP932; empty when none).
    void ToolTip(int id, std::string_view text);
    // `line` 0 means the end of the script; `action` and `window` may be empty (UTF-8).
    void ScriptError(int line, std::string_view action, std::string_view reason,
                     std::string_view window);

    // A quoted UTF-8 text with \\, ", \n, \r and \t escaped, other control bytes as \xNN.
    static std::string Quote(std::string_view utf8);
    static const char* IconName(UINT type);
    static const char* ButtonsName(UINT type);
    static const char* AnswerName(int answer);

private:
    void Write(const std::string& line);
    int m_fd = -1;
};

}  // namespace ui
