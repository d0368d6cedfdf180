/*
 * Plays a script against the window model, driving it one action line at a time. The constructor
 * splits the text into numbered lines, and `m_next` is the one cursor that every reader shares.
 * `RunModal` loops over the open modal window: it reports the window, executes the next line
 * through the classlib actions, then dispatches posted messages. Message boxes, file dialogs and
 * pop-up menus do not go through that loop: they are answered by peeking at the next line. A
 * `menu` action sets `m_menuChoice` before the right-click so that `ChooseMenuItem` can read it.
 * Any mismatch goes to `Fail`, which ends the process.
 */
#include "ui/ScriptHost.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "classlib/Actions.h"
#include "classlib/CFile.h"
#include "classlib/Model.h"
#include "classlib/TestHooks.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace ui {
namespace {

// Splits on the blank character only (tabs stay inside words), and runs of blanks collapse: "  a
// b " gives {"a", "b"}, and an empty or all-blank text gives no words.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// Accepts plain decimal digits with no sign, at most nine of them, so the largest value
// (999999999) fits an int; "007" gives 7, while "" and "-1" give nothing.
std::optional<int> Number(const std::string& word) {
    if (word.empty() || word.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// `vk` is the virtual-key code pressed and `ch` the character the key types, 0 for keys that type
// none.
struct Key {
    int vk = 0;
    char ch = 0;
};

// F1 to F12 map to VK_F1 + n - 1 ("F5" gives VK_F1 + 4), and "F0" or "F13" fall through to
// unknown. A single "F" is taken as the letter key. Letters ignore case and type upper case only
// with shift: "a" and "A" both press 'A', typing 'a', or 'A' under shift.
std::optional<Key> KeyByName(const std::string& name, bool shift) {
    if (name == "ENTER") return Key{VK_RETURN, 0};
    if (name == "ESC") return Key{VK_ESCAPE, 0};
    if (name == "TAB") return Key{VK_TAB, 0};
    if (name.size() >= 2 && name[0] == 'F') {
        auto n = Number(name.substr(1));
        if (n && *n >= 1 && *n <= 12) return Key{VK_F1 + *n - 1, 0};
    }
    // Keypad digits also type their digit, as ch.
    if (name.size() == 7 && name.rfind("NUMPAD", 0) == 0 && name[6] >= '0' && name[6] <= '9') {
        return Key{VK_NUMPAD0 + (name[6] - '0'), name[6]};
    }
    if (name.size() == 1) {
        char c = name[0];
        if (c >= '0' && c <= '9') return Key{c, c};
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return Key{c, static_cast<char>(shift ? c : c - 'A' + 'a')};
    }
    return std::nullopt;
}

std::string WindowCaption(HWND window) {
    return cp932::ToUtf8(classlib::WindowModel::Get().Text(window));
}

// The kind word of a report line; a static with the SS_ICON type is reported as "picture".
const char* KindName(const classlib::WndState& state) {
    using classlib::Kind;
    switch (state.kind) {
        case Kind::Static:
            return (state.style & SS_TYPEMASK) == SS_ICON ? "picture" : "static";
        case Kind::Edit:
            return "edit";
        case Kind::PushButton:
            return "button";
        case Kind::CheckBox:
            return "check";
        case Kind::RadioButton:
            return "radio";
        case Kind::GroupBox:
            return "groupbox";
        case Kind::Progress:
            return "progress";
        case Kind::ListView:
            return "list";
        case Kind::ComboBox:
            return "combo";
        case Kind::Tab:
            return "tab";
        default:
            return "other";
    }
}

// A text inside a report line's quotes, on one line.
std::string Quoted(const std::string& utf8) {
    // Only backslash and quote get a backslash in front, and newline becomes \n: a"b becomes
    // "a\"b". A \r or tab passes through unchanged.
    std::string quoted = "\"";
    for (char c : utf8) {
        if (c == '\\' || c == '"') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

// Spawns with a PATH search and polls every 10 ms, 6000 times, which is the minute. A failed spawn
// is ignored, and the child's exit status is never looked at.
void ScriptHost::ProcessRecorded(const std::vector<std::string>& argv) {
    if (!classlib::hooks::ScriptRunsProcesses() || argv.empty()) return;
    std::vector<char*> args;
    // posix_spawnp wants non-const pointers; the strings in `argv` outlive the spawn.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return;
    // A stand-in that does not end within a minute is ended: the run does not wait on it.
    for (int waited = 0; waited < 6000; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    // The waitpid after the kill reaps the child so that no zombie is left.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void ScriptHost::Report(HWND top) {
    // The report file's name is read once, on the first report, and kept for the process's life.
    static const std::string path = classlib::hooks::ScriptReportFile();
    if (path.empty()) return;
    auto& model = classlib::WindowModel::Get();
    std::string report = "window caption=" + Quoted(WindowCaption(top)) + "\n";
    for (HWND control : classlib::ControlsOf(top)) {
        const classlib::WndState* s = model.Find(control);
        if (!s) continue;
        // Places on the window's client area, so that a page's controls and the sheet's compare.
        const POINT origin = model.ClientOrigin(s->parent);
        const POINT topOrigin = model.ClientOrigin(top);
        const long x = origin.x - topOrigin.x + s->rect.left;
        const long y = origin.y - topOrigin.y + s->rect.top;
        // The reason an action on the control would be refused; it is empty when the control can
        // be acted on.
        const std::string refused = classlib::CheckUsable(top, s->id, nullptr);
        report += "control id=" + std::to_string(s->id) + " kind=" + KindName(*s) +
                  " x=" + std::to_string(x) + " y=" + std::to_string(y) +
                  " w=" + std::to_string(s->rect.right - s->rect.left) +
                  " h=" + std::to_string(s->rect.bottom - s->rect.top) +
                  " tabstop=" + ((s->style & WS_TABSTOP) ? "1" : "0") +
                  " group=" + ((s->style & WS_GROUP) ? "1" : "0") +
                  " visible=" + (s->visible ? "1" : "0") + " enabled=" + (s->enabled ? "1" : "0") +
                  " focus=" + (model.Focus() == control ? "1" : "0") +
                  " checked=" + (s->check ? "1" : "0") +
                  " text=" + Quoted(cp932::ToUtf8(s->text.view())) + " refused=" + Quoted(refused) +
                  "\n";
    }
    report += "end\n";
    // The file is opened for appending and closed on each report, so reports from nested modal
    // windows interleave in call order. If it cannot be opened, the report is dropped.
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fputs(report.c_str(), file);
        std::fclose(file);
    }
}

// Every '\n' ends a line, and because the loop runs while start <= size, the text after the last
// newline is a line too. "a\nb\n" gives "a", "b" and "". Blank lines are kept so that numbers
// match the file, counting from 1, and a trailing '\r' is removed.
ScriptHost::ScriptHost(std::string_view script, Transcript& transcript) : m_transcript(transcript) {
    std::size_t start = 0;
    int number = 0;
    while (start <= script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string text(script.substr(start, end - start));
        if (!text.empty() && text.back() == '\r') text.pop_back();
        m_lines.push_back(Line{++number, std::move(text)});
        start = end + 1;
    }
}

std::unique_ptr<ScriptHost> ScriptHost::FromFile(const std::string& path, Transcript& transcript,
                                                 std::string& error) {
    // Read in binary mode so the text reaches the constructor unchanged; the constructor strips
    // the CRs itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptHost>(text.str(), transcript);
}

// Blank lines and lines whose first non-blank is '#' are consumed as they are skipped; the line
// returned stays unconsumed until `Next` or a caller advances `m_next`.
const ScriptHost::Line* ScriptHost::Peek() {
    while (m_next < m_lines.size()) {
        const Line& line = m_lines[m_next];
        std::size_t first = line.text.find_first_not_of(' ');
        if (first != std::string::npos && line.text[first] != '#') return &line;
        ++m_next;
    }
    return nullptr;
}

const ScriptHost::Line* ScriptHost::Next() {
    const Line* line = Peek();
    if (line) ++m_next;
    return line;
}

// Names the innermost modal window's caption; a null line is reported as the end of the script.
// Output is flushed before `_Exit`, because `_Exit` runs no destructors or exit handlers.
void ScriptHost::Fail(const Line* line, const std::string& reason) {
    std::string window = m_modal.empty() ? std::string() : WindowCaption(m_modal.back());
    m_transcript.ScriptError(line ? line->number : 0, line ? line->text : std::string(), reason,
                             window);
    std::fprintf(stderr, "script %s: %s\n",
                 line ? ("line " + std::to_string(line->number)).c_str() : "end", reason.c_str());
    // What the program last said is often why the script no longer fits the run.
    if (!m_lastBox.empty()) std::fprintf(stderr, "last message box: %s\n", m_lastBox.c_str());
    std::fflush(nullptr);
    CFile::DiscardPendingFiles();
    std::_Exit(2);
}

// Windows opened while a line executes run their own nested `RunModal`, which pushes onto
// `m_modal`. The loop ends once the model drops the window or marks it ended. Dispatching posted
// messages after each line lets a close or end take effect before that check.
void ScriptHost::RunModal(HWND window) {
    auto& model = classlib::WindowModel::Get();
    m_modal.push_back(window);
    for (;;) {
        const classlib::WndState* state = model.Find(window);
        if (!state || state->ended) break;
        Report(window);
        const Line* line = Next();
        if (!line) Fail(nullptr, "the script ended while a modal window was open");
        Execute(window, *line);
        model.DispatchPosted();
    }
    m_modal.pop_back();
}

// Lines arrive from `Next`, which never returns a blank line, so `lead` is found and `words[0]`
// exists.
void ScriptHost::Execute(HWND top, const Line& line) {
    std::string_view text = line.text;
    std::size_t lead = text.find_first_not_of(' ');
    text.remove_prefix(lead);
    auto words = Words(text);
    const std::string& verb = words[0];
    // Fails unless `word` is a number and `CheckUsable` finds the control usable; on success it
    // answers the control's handle.
    auto usable = [&](const std::string& word) -> HWND {
        auto id = Number(word);
        if (!id) Fail(&line, "not a control id: " + word);
        HWND control = nullptr;
        std::string why = classlib::CheckUsable(top, *id, &control);
        if (!why.empty()) Fail(&line, why);
        return control;
    };
    // Only "0" and "1" are accepted; since `Fail` never returns, the lambda needs no return after
    // it.
    auto flag = [&](const std::string& word) -> bool {
        if (word == "0") return false;
        if (word == "1") return true;
        Fail(&line, "expected 0 or 1, not " + word);
    };
    auto done = [&](const std::string& why) {
        if (!why.empty()) Fail(&line, why);
    };

    // Only the single blank after the id is removed, so "set 12  a b" types " a b", and "set 12"
    // types an empty text.
    if (verb == "set") {
        // set ID TEXT: the text is the rest of the line after one blank, kept as it is.
        std::string_view rest = text.substr(3);
        if (rest.empty() || rest[0] != ' ') Fail(&line, "set needs a control id");
        rest.remove_prefix(1);
        std::size_t blank = rest.find(' ');
        std::string id(rest.substr(0, blank));
        std::string value =
            blank == std::string_view::npos ? std::string() : std::string(rest.substr(blank + 1));
        HWND edit = usable(id);
        done(classlib::TypeText(edit, CString(cp932::FromUtf8(value))));
    } else if (verb == "click" && words.size() == 2) {
        done(classlib::Click(usable(words[1])));
    } else if (verb == "check" && words.size() == 3) {
        HWND control = usable(words[1]);
        bool wanted = flag(words[2]);
        const auto* state = classlib::WindowModel::Get().Find(control);
        if (state->kind != classlib::Kind::CheckBox && state->kind != classlib::Kind::RadioButton) {
            Fail(&line, "control " + words[1] + " is neither a check box nor a radio");
        }
        if ((state->check != 0) != wanted) {
            done(classlib::Click(control));
            state = classlib::WindowModel::Get().Find(control);
            if (state && (state->check != 0) != wanted)
                Fail(&line, "a click does not clear radio " + words[1]);
        }
    } else if (verb == "checkrow" && words.size() == 4) {
        HWND list = usable(words[1]);
        auto row = Number(words[2]);
        if (!row) Fail(&line, "not a row number: " + words[2]);
        done(classlib::CheckRow(list, *row, flag(words[3])));
    } else if (verb == "key" && words.size() >= 2) {
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
        HWND focus = nullptr;
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "shift") {
                shift = true;
            } else if (words[i] == "ctrl") {
                ctrl = true;
            } else if (words[i] == "alt") {
                alt = true;
            } else if (!focus) {
                focus = usable(words[i]);
            } else {
                Fail(&line, "unknown word " + words[i]);
            }
        }
        auto key = KeyByName(words[1], shift);
        if (!key) Fail(&line, "unknown key " + words[1]);
        if (focus) classlib::WindowModel::Get().SetFocus(focus);
        done(classlib::PressKey(top, key->vk, key->ch, shift, ctrl, alt));
    } else if (verb == "close" && words.size() == 1) {
        done(classlib::CloseBox(top));
    } else if (verb == "page" && words.size() == 2) {
        auto index = Number(words[1]);
        if (!index) Fail(&line, "not a page number: " + words[1]);
        done(classlib::ActivatePage(top, *index));
    } else if (verb == "menu" && words.size() == 3) {
        HWND control = usable(words[1]);
        auto command = Number(words[2]);
        if (!command || *command < 1) Fail(&line, "not a menu command: " + words[2]);
        m_menuChoice = *command;
        m_menuShown = false;
        std::string why = classlib::RightClick(control);
        m_menuChoice = 0;
        done(why);
        if (!m_menuShown) Fail(&line, "no pop-up menu opened");
    } else if (verb == "hover" && words.size() == 2) {
        // The pointer rests on a disabled control as well; a hidden one cannot be pointed at.
        auto id = Number(words[1]);
        if (!id) Fail(&line, "not a control id: " + words[1]);
        HWND control = classlib::FindControl(top, *id);
        const auto* state = classlib::WindowModel::Get().Find(control);
        if (!state) Fail(&line, "no control " + words[1]);
        if (!state->visible) Fail(&line, "control " + words[1] + " is hidden");
        m_transcript.ToolTip(*id, classlib::ToolTipOf(control).view());
    } else if (verb == "answer") {
        Fail(&line, "no message box is open");
    } else if (verb == "file") {
        Fail(&line, "no file dialog is open");
    } else {
        Fail(&line, "not an action");
    }
}

// Peeks at the next line rather than taking it. An `answer` line is consumed before it is matched
// against the offered buttons, and a button type not listed offers no answer at all. `m_lastBox`
// is set first so that `Fail` can print it.
int ScriptHost::MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    UINT buttons = type & MB_TYPEMASK;
    std::vector<std::pair<std::string, int>> offered;
    switch (buttons) {
        case MB_OK:
            offered = {{"ok", IDOK}};
            break;
        case MB_OKCANCEL:
            offered = {{"ok", IDOK}, {"cancel", IDCANCEL}};
            break;
        case MB_YESNO:
            offered = {{"yes", IDYES}, {"no", IDNO}};
            break;
        case 0x3:
            offered = {{"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}};
            break;
        default:
            break;
    }
    m_lastBox =
        "[" + cp932::ToUtf8(caption ? caption : "") + "] " + cp932::ToUtf8(text ? text : "");
    auto unanswered = [&](const Line* line, const std::string& reason) {
        // The unanswered box is still recorded, with answer 0, before the run ends.
        m_transcript.MessageBox(caption ? caption : "", text ? text : "", type, 0);
        Fail(line, reason);
    };
    const Line* line = Peek();
    auto words = line ? Words(line->text) : std::vector<std::string>();
    if (words.size() == 1 && words[0] == "open") {
        unanswered(line, "the message box offers no file to open");
    }
    if (words.size() >= 1 && words[0] == "answer") {
        ++m_next;
        for (const auto& [name, id] : offered) {
            if (words.size() == 2 && words[1] == name) return id;
        }
        unanswered(line, "the message box does not offer this answer");
    }
    // An OK-only box needs no answer line; when there is none, the next line is left for whatever
    // comes after the box.
    if (buttons == MB_OK) return IDOK;
    unanswered(line, "no answer for the message box");
    return IDCANCEL;
}

// Consumes each leading line that is exactly "open" and presses the button once per line. Whether
// the viewer started is not looked at here, and the box is then answered as usual.
int ScriptHost::MessageBoxOpening(HWND owner, LPCSTR text, LPCSTR caption, UINT type,
                                  const std::string&, const std::function<bool()>& open) {
    for (const Line* line = Peek(); line && Words(line->text) == std::vector<std::string>{"open"};
         line = Peek()) {
        ++m_next;
        open();
    }
    return MessageBox(owner, text, caption, type);
}

// Needs the next line to read "file PATH": "file cancel" answers false. Everything after "file "
// is kept as written, leading blanks included, and a bare "file" fails.
bool ScriptHost::ChooseFile(const classlib::FileRequest&, CString& path) {
    const Line* line = Peek();
    std::string_view text = line ? std::string_view(line->text) : std::string_view();
    std::size_t lead = text.find_first_not_of(' ');
    if (lead != std::string_view::npos) text.remove_prefix(lead);
    if (text.rfind("file ", 0) != 0) Fail(line, "no answer for the file dialog");
    ++m_next;
    std::string value(text.substr(5));
    if (value == "cancel") return false;
    path = CString(cp932::FromUtf8(value));
    return true;
}

int ScriptHost::ChooseMenuItem(HWND, const std::vector<classlib::MenuItem>& items) {
    // The line reported on failure is the one last consumed, normally the `menu` action itself.
    const Line* line = m_next > 0 ? &m_lines[m_next - 1] : nullptr;
    if (m_menuChoice <= 0) Fail(line, "a pop-up menu opened without a menu action");
    // Commands count from 1 with separators skipped, but the answer is an index into `items`: for
    // [A, separator, B] with choice 2, the answer is 2.
    int seen = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].flags & MF_SEPARATOR) continue;
        if (++seen != m_menuChoice) continue;
        if (items[i].flags & (MF_GRAYED | MF_DISABLED)) Fail(line, "the menu command is disabled");
        m_menuShown = true;
        return static_cast<int>(i);
    }
    Fail(line, "the pop-up menu has only " + std::to_string(seen) + " commands");
}

}  // namespace ui
