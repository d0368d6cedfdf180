/*
 * Appends one line per UI event to a file named at construction, as a keyword followed by
 * key=value fields. Quote escapes the text fields, and CP932 strings are converted to UTF-8 first;
 * message-box types and answers are written as names. With no path or a failed open, nothing is
 * written and the run goes on.
 */
#include "ui/Transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "win/mbcs.h"
#include "win/window.h"

namespace ui {

Transcript::Transcript(const std::string& path) {
    if (path.empty()) return;
    // O_APPEND puts each line at the current end even when another process writes the same file;
    // O_CLOEXEC keeps the descriptor out of programs this process executes.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0) std::fprintf(stderr, "cannot open the transcript %s\n", path.c_str());
}

Transcript::~Transcript() {
    if (m_fd >= 0) ::close(m_fd);
}

void Transcript::Write(const std::string& line) {
    if (m_fd < 0) return;
    std::string text = line + "\n";
    // One write per line, so that lines of a child and of its starter never interleave.
    std::size_t done = 0;
    // Loops over partial writes; an error or a zero-length write drops the rest of the line
    // without reporting it.
    while (done < text.size()) {
        ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Wraps the text in double quotes and escapes backslash, quote, newline, return and tab. Other
// control bytes and 0x7F become \xNN, while bytes from 0x80 up pass unchanged so UTF-8 stays
// intact; a<TAB>b"c gives "a\tb\"c".
std::string Transcript::Quote(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: a UTF-8 lead byte would otherwise be
                // negative, pass the < 0x20 test and be hex-escaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

const char* Transcript::IconName(UINT type) {
    // Only the bits under MB_ICONMASK count; any icon other than these four is written as none.
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return "error";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONEXCLAMATION:
            return "exclamation";
        case MB_ICONINFORMATION:
            return "information";
        default:
            return "none";
    }
}

const char* Transcript::ButtonsName(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return "ok";
        case MB_OKCANCEL:
            return "okcancel";
        case 0x2:
            return "abortretryignore";
        case 0x3:
            return "yesnocancel";
        case MB_YESNO:
            return "yesno";
        case 0x5:
            return "retrycancel";
        default:
            return "other";
    }
}

// Any other answer, such as abort, retry or ignore, is written as none.
const char* Transcript::AnswerName(int answer) {
    switch (answer) {
        case IDOK:
            return "ok";
        case IDCANCEL:
            return "cancel";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "none";
    }
}

void Transcript::MessageBox(std::string_view caption, std::string_view text, UINT type,
                            int answer) {
    Write(std::string("msgbox caption=") + Quote(cp932::ToUtf8(caption)) +
          " icon=" + IconName(type) + " buttons=" + ButtonsName(type) +
          " text=" + Quote(cp932::ToUtf8(text)) + " answer=" + AnswerName(answer));
}

namespace {
// Windows are written as the number HwndToId gives, not as a pointer.
std::string Handle(HWND window) {
    return std::to_string(HwndToId(window));
}
}  // namespace

void Transcript::CallerEnable(HWND window, bool enable) {
    Write(std::string("caller ") + (enable ? "enable" : "disable") + " hwnd=" + Handle(window));
}

void Transcript::CallerForeground(HWND window) {
    Write("caller foreground hwnd=" + Handle(window));
}

// Only the low 32 bits are kept and read as signed, so a wParam of 0xFFFFFFFE, zero- or
// sign-extended, is written as -2.
void Transcript::CallerPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The parameters are 32-bit on the caller's side; a negative function id arrives sign-extended.
    auto wp = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
    auto lp = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam));
    Write("caller post hwnd=" + Handle(window) + " msg=" + std::to_string(message) +
          " wparam=" + std::to_string(wp) + " lparam=" + std::to_string(lp));
}

void Transcript::CallerSetParent(HWND window, std::string_view childCaption) {
    Write("caller setparent hwnd=" + Handle(window) +
          " child=" + Quote(cp932::ToUtf8(childCaption)));
}

void Transcript::Process(const std::vector<std::string>& argv) {
    std::string line = "process argv=[";
    // Arguments are quoted one by one but not converted, unlike the CP932 text of the other
    // records.
    for (std::size_t i = 0; i < argv.size(); ++i) line += (i ? " " : "") + Quote(argv[i]);
    Write(line + "]");
}

void Transcript::FileOpened(std::string_view path, bool opened) {
    Write("open path=" + Quote(path) + " opened=" + (opened ? "yes" : "no"));
}

void Transcript::ProgressCaption(std::string_view caption) {
    Write("progress caption=" + Quote(cp932::ToUtf8(caption)));
}

void Transcript::ToolTip(int id, std::string_view text) {
    Write("tooltip id=" + std::to_string(id) + " text=" + Quote(cp932::ToUtf8(text)));
}

void Transcript::ScriptError(int line, std::string_view action, std::string_view reason,
                             std::string_view window) {
    // A line number of zero or less is written as end; an empty action or window field is left
    // out, while reason is always written, quoted even when empty.
    std::string text =
        "script-error line=" + (line > 0 ? std::to_string(line) : std::string("end"));
    if (!action.empty()) text += " action=" + Quote(action);
    text += " reason=" + Quote(reason);
    if (!window.empty()) text += " window=" + Quote(window);
    Write(text);
}

}  // namespace ui
