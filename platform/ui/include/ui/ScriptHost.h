// The script host (LINK_UI=script:FILE): plays a script of user actions against the window model,
// with no display. The language is that of ARCHITECTURE.md ("Windows, dialogs and hosts"). A
// script that cannot go on (an answer the box does not offer, no answer for a question or a file
// dialog, an action on a disabled, hidden or missing control, no line left while a modal window is
// open) ends the run at once with exit status 2 and a script-error line in the transcript.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Session.h"
#include "ui/Transcript.h"

namespace ui {

class ScriptHost : public Host {
public:
    // `script` is UTF-8 text, one action per line.
    ScriptHost(std::string_view script, Transcript& transcript);
    // Null with `error` set when the file cannot be read.
    static std::unique_ptr<ScriptHost> FromFile(const std::string& path, Transcript& transcript,
                                                std::string& error);

    void RunModal(HWND window) override;
    bool ChooseFile(const classlib::FileRequest& request, CString& path) override;
    int ChooseMenuItem(HWND owner, const std::vector<classlib::MenuItem>& items) override;
    int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override;
    // Each `open` line the box meets presses its file's button, before its answer.
    int MessageBoxOpening(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                          const std::string& button, const std::function<bool()>& open) override;
    bool StartsProcesses() const override { return false; }
    // With LINK_SCRIPT_RUNS_PROCESSES=1, runs the process to its end, a minute at most, so that a
    // test's stand-in sees what the run handed it as it started it.
    void ProcessRecorded(const std::vector<std::string>& argv) override;

private:
    struct Line {
        int number = 0;
        std::string text;
    };
    // The next action line, comments and blank lines skipped; null at the end.
    const Line* Peek();
    const Line* Next();
    void Execute(HWND top, const Line& line);
    [[noreturn]] void Fail(const Line* line, const std::string& reason);
    // With LINK_SCRIPT_REPORT naming a file, what the modal window `top` holds is appended to it.
    static void Report(HWND top);

    std::vector<Line> m_lines;
    std::size_t m_next = 0;
    Transcript& m_transcript;
    std::vector<HWND> m_modal;  // open modal windows, innermost last
    int m_menuChoice = 0;       // the command a `menu` action waits to choose; 0 when none
    // The caption and text (UTF-8) of the last message box, told when the script stops.
    std::string m_lastBox;
    bool m_menuShown = false;
};

}  // namespace ui
