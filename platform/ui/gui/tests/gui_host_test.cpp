// The sample dialogs on a real X display under the GUI host: the test starts the sample program,
// waits for its windows by caption and types into them with real key events (XTest), as a person
// at the keyboard would, then checks what the dialogs ended with and the transcript.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that gtest's own names would meet.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// How long a wait for the display, the window manager or the program may take: room for a machine
// many times slower than an idle one, where the event usually comes within a second.
constexpr auto kEventLimit = 60s;

std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The keyboard and the windows of the X display, seen from outside the program.
class Keyboard {
public:
    Keyboard() : m_display(XOpenDisplay(nullptr)) {
        // A window may go away between finding it and focusing it; the caller waits again.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Keyboard() {
        if (m_display) XCloseDisplay(m_display);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Open() const { return m_display != nullptr; }

    // A viewable top-level window with this caption that is not one of `except`; 0 when none
    // appears within the time limit.
    Window WaitWindow(const std::string& caption, const std::vector<Window>& except = {}) {
        auto deadline = Clock::now() + kEventLimit;
        while (Clock::now() < deadline) {
            for (Window w : TopLevels()) {
                if (std::find(except.begin(), except.end(), w) == except.end() &&
                    Caption(w) == caption) {
                    return w;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    bool WaitGone(Window window) {
        auto deadline = Clock::now() + kEventLimit;
        while (Clock::now() < deadline) {
            auto tops = TopLevels();
            if (std::find(tops.begin(), tops.end(), window) == tops.end()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The captions of the windows on screen, each with the kind of window it says it is, for a
    // failure's message.
    std::string OnScreen() {
        std::string captions;
        for (Window w : TopLevels()) {
            captions += (captions.empty() ? "\"" : ", \"") + Caption(w) + "\"";
            for (long type : Longs(w, "_NET_WM_WINDOW_TYPE", 4)) {
                if (char* name = XGetAtomName(m_display, static_cast<Atom>(type))) {
                    captions += std::string(" ") + name;
                    XFree(name);
                }
            }
        }
        return "on screen: " + captions;
    }

    // Gives the window the keyboard, as a click into it would, and waits until the server says
    // the keyboard is in it: a window manager still busy with a window it has just mapped may
    // hand the focus elsewhere first. False when the window is gone or never takes it. The
    // program sees the focus arrive before any key pressed after this (one queue, in order).
    bool Focus(Window window) {
        for (auto deadline = Clock::now() + kEventLimit; Clock::now() < deadline;
             std::this_thread::sleep_for(20ms)) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, window, &attributes) ||
                attributes.map_state != IsViewable) {
                return false;
            }
            XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
            XSync(m_display, False);
            if (HasFocus(window)) return true;
        }
        return false;
    }

    // Asks the window to close, as the close button of its frame would.
    void Close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

    void Press(KeySym sym, bool shift = false, bool ctrl = false, bool alt = false) {
        auto key = [&](KeySym s, bool down) {
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, s), down ? True : False,
                              CurrentTime);
        };
        if (shift) key(XK_Shift_L, true);
        if (ctrl) key(XK_Control_L, true);
        if (alt) key(XK_Alt_L, true);
        key(sym, true);
        key(sym, false);
        if (alt) key(XK_Alt_L, false);
        if (ctrl) key(XK_Control_L, false);
        if (shift) key(XK_Shift_L, false);
        XSync(m_display, False);
        std::this_thread::sleep_for(20ms);
    }

    // ASCII text, with Shift where the keyboard needs it.
    void Type(const std::string& text) {
        for (char c : text) {
            KeySym sym = static_cast<unsigned char>(c);
            KeyCode code = XKeysymToKeycode(m_display, sym);
            Press(sym, XkbKeycodeToKeysym(m_display, code, 0, 0) != sym);
        }
    }

    // Asks the window manager to minimise the window, as its frame's button would; true when the
    // window is on screen again within the time limit.
    bool MinimiseComesBack(Window window) {
        // The window's own map events, queued, so that a window back within a moment still
        // counts as having left.
        XSelectInput(m_display, window, StructureNotifyMask);
        XIconifyWindow(m_display, window, DefaultScreen(m_display));
        XSync(m_display, False);
        bool left = false;
        bool back = false;
        for (auto deadline = Clock::now() + kEventLimit; !back && Clock::now() < deadline;) {
            if (!XPending(m_display)) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == UnmapNotify && event.xunmap.window == window) left = true;
            if (event.type == MapNotify && event.xmap.window == window && left) back = true;
        }
        XSelectInput(m_display, window, NoEventMask);
        return back;
    }

    // What the window asks of the window manager's frame through the standard hints: the
    // functions it allows (the motif hints; "all" when it names none), whether its size is fixed
    // (no maximising), and whether it asks to stay above the others.
    std::string FrameHints(Window window) {
        std::string functions = "all";
        std::vector<long> motif = Longs(window, "_MOTIF_WM_HINTS", 5);
        if (motif.size() >= 2 && (motif[0] & 1) && !(motif[1] & 1)) {
            functions.clear();
            for (auto [bit, name] :
                 {std::pair{2L, "resize"}, std::pair{4L, "move"}, std::pair{8L, "minimize"},
                  std::pair{16L, "maximize"}, std::pair{32L, "close"}}) {
                if (motif[1] & bit) functions += (functions.empty() ? "" : ",") + std::string(name);
            }
        }
        XSizeHints size{};
        long supplied = 0;
        const bool fixed = XGetWMNormalHints(m_display, window, &size, &supplied) &&
                           (size.flags & PMinSize) && (size.flags & PMaxSize) &&
                           size.min_width == size.max_width && size.min_height == size.max_height;
        const Atom above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
        std::vector<long> states = Longs(window, "_NET_WM_STATE", 32);
        const bool stays =
            std::find(states.begin(), states.end(), static_cast<long>(above)) != states.end();
        return "functions=" + functions + " fixed=" + (fixed ? "1" : "0") +
               " above=" + (stays ? "1" : "0");
    }

    // The frame the window manager draws around the window, as it states it:
    // "left,right,top,bottom" in pixels, "0,0,0,0" for none (and so no close box of its drawing);
    // "none" while it has not stated it.
    std::string ManagerFrame(Window window) {
        std::vector<long> extents = Longs(window, "_NET_FRAME_EXTENTS", 4);
        if (extents.size() != 4) return "none";
        return std::to_string(extents[0]) + "," + std::to_string(extents[1]) + "," +
               std::to_string(extents[2]) + "," + std::to_string(extents[3]);
    }

    // Whether the window, with the frame the window manager put around it, lies wholly inside
    // the desktop's work area; the two rectangles in words either way.
    ::testing::AssertionResult InsideWorkArea(Window window) {
        Window top = window;
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, top, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            if (parent == root || parent == 0) break;
            top = parent;
        }
        XWindowAttributes frame{};
        XGetWindowAttributes(m_display, top, &frame);
        std::vector<long> area = Longs(DefaultRootWindow(m_display), "_NET_WORKAREA", 4);
        if (area.size() < 4) {
            area = {0, 0, DisplayWidth(m_display, DefaultScreen(m_display)),
                    DisplayHeight(m_display, DefaultScreen(m_display))};
        }
        const long right = frame.x + frame.width + 2L * frame.border_width;
        const long bottom = frame.y + frame.height + 2L * frame.border_width;
        const std::string words = "window " + std::to_string(frame.width) + "x" +
                                  std::to_string(frame.height) + "+" + std::to_string(frame.x) +
                                  "+" + std::to_string(frame.y) + ", work area " +
                                  std::to_string(area[2]) + "x" + std::to_string(area[3]) + "+" +
                                  std::to_string(area[0]) + "+" + std::to_string(area[1]);
        if (frame.x >= area[0] && frame.y >= area[1] && right <= area[0] + area[2] &&
            bottom <= area[1] + area[3]) {
            return ::testing::AssertionSuccess() << words;
        }
        return ::testing::AssertionFailure() << words;
    }

    // A viewable top-level window with this caption that is not one of `except`, now; 0 when
    // none.
    Window Showing(const std::string& caption, const std::vector<Window>& except = {}) {
        for (Window w : TopLevels()) {
            if (std::find(except.begin(), except.end(), w) == except.end() && Caption(w) == caption)
                return w;
        }
        return 0;
    }

    // Whether the window's body is drawn, judged by its pixels: mostly a colour other than
    // black (its background painted) with dark pixels on it (its text), waiting for the paint
    // within the time limit. What the pixels were, in words, either way.
    ::testing::AssertionResult Painted(Window window) {
        std::string words = "no image of the window";
        for (auto deadline = Clock::now() + kEventLimit; Clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(m_display, window, &attributes)) break;
            XImage* image = XGetImage(m_display, window, 0, 0, attributes.width, attributes.height,
                                      AllPlanes, ZPixmap);
            if (!image) continue;
            std::map<unsigned long, long> colours;
            long dark = 0;
            for (int y = 0; y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    ++colours[pixel];
                    const unsigned long r = (pixel >> 16) & 0xFF;
                    const unsigned long g = (pixel >> 8) & 0xFF;
                    const unsigned long b = pixel & 0xFF;
                    if (r + g + b < 3 * 96) ++dark;
                }
            }
            XDestroyImage(image);
            auto most = std::max_element(colours.begin(), colours.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
            const long area = static_cast<long>(attributes.width) * attributes.height;
            words = std::to_string(attributes.width) + "x" + std::to_string(attributes.height) +
                    ", " + std::to_string(colours.size()) + " colours, mostly " +
                    std::to_string(most->first) + " (" + std::to_string(most->second) +
                    " pixels), " + std::to_string(dark) + " dark";
            // Text takes a few hundred pixels at least; an unpainted body is black throughout.
            if (most->first != 0 && dark >= 100 && dark < area / 2)
                return ::testing::AssertionSuccess() << words;
        }
        return ::testing::AssertionFailure() << "the window's body is not drawn: " << words;
    }

private:
    // Whether the keyboard's focus is the window or one of its children.
    bool HasFocus(Window window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        for (Window at = focus; at != 0 && at != PointerRoot;) {
            if (at == window) return true;
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, at, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (at == root) return false;
            at = parent;
        }
        return false;
    }

    // A property of 32-bit items (which Xlib hands over as longs).
    std::vector<long> Longs(Window window, const char* property, long most) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, most,
                               False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            if (format == 32) {
                const long* longs = reinterpret_cast<const long*>(data);
                values.assign(longs, longs + items);
            }
            XFree(data);
        }
        return values;
    }

    // The programs' top-level windows: children of the root, or of the window manager's frames.
    std::vector<Window> TopLevels() {
        std::vector<Window> result;
        Collect(DefaultRootWindow(m_display), 0, result);
        return result;
    }

    void Collect(Window parentWindow, int depth, std::vector<Window>& result) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parentWindow, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable) {
                continue;
            }
            if (!Caption(children[i]).empty()) {
                result.push_back(children[i]);
            } else if (depth < 2) {
                Collect(children[i], depth + 1, result);
            }
        }
        if (children) XFree(children);
    }

    std::string Caption(Window window) {
        Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string caption;
        if (XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            caption.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return caption;
    }

    Display* m_display;
};

struct Outcome {
    int status = -1;
    std::vector<std::string> output;
    std::vector<std::string> transcript;
    std::vector<std::string> report;  // LINK_GUI_REPORT
};

class GuiHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_keyboard.Open()) << "no X display: run the test under run_under_xvfb.sh";
        std::string pattern = (std::filesystem::temp_directory_path() / "ui_gui_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
    }
    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove_all(m_dir);
    }

    void Start(const std::string& which, const std::string& folder = {}) {
        StartProgram({GUI_SAMPLE_APP, which}, {}, folder);
    }

    // Starts `argv` under the GUI host with `extra` (NAME=VALUE) in its environment, in `folder`
    // when one is named.
    void StartProgram(std::vector<std::string> argv, const std::vector<std::string>& extra = {},
                      const std::string& folder = {}) {
        std::vector<std::string> env{"LINK_UI=gui", "LINK_TRANSCRIPT=" + m_dir + "/transcript.txt",
                                     "LINK_GUI_REPORT=" + m_dir + "/report.txt"};
        env.insert(env.end(), extra.begin(), extra.end());
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(env.begin(), env.end(),
                             [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
                env.push_back(entry);
        }
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = m_dir + "/out.txt";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::string err = m_dir + "/err.txt";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        ASSERT_EQ(posix_spawn(&m_pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Waits for the program to end; a program still running after the time limit is killed.
    Outcome Finish() {
        Outcome run;
        auto deadline = Clock::now() + kEventLimit;
        int wstatus = 0;
        while (m_pid > 0 && Clock::now() < deadline) {
            if (waitpid(m_pid, &wstatus, WNOHANG) == m_pid) {
                m_pid = 0;
                run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        run.output = Lines(m_dir + "/out.txt");
        run.transcript = Lines(m_dir + "/transcript.txt");
        run.report = Lines(m_dir + "/report.txt");
        // The toolkit found nothing to complain about in any window the program showed.
        for (const std::string& line : Lines(m_dir + "/err.txt")) {
            EXPECT_EQ(line.find("Gtk-"), std::string::npos) << line;
        }
        return run;
    }

    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The first line that starts with `prefix`, or empty.
    static std::string Starting(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) return line;
        }
        return std::string();
    }

    // The host's first report line that starts with `prefix`, once it is written; empty when
    // none comes within the time limit.
    std::string WaitReported(const std::string& prefix) const {
        std::string line;
        for (auto deadline = Clock::now() + kEventLimit; line.empty() && Clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            line = Starting(Lines(m_dir + "/report.txt"), prefix);
        }
        return line;
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // True when `wanted` occurs in `lines` in this order (other lines may come between).
    static bool InOrder(const std::vector<std::string>& lines,
                        const std::vector<std::string>& wanted) {
        auto at = lines.begin();
        for (const auto& w : wanted) {
            at = std::find(at, lines.end(), w);
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }

    // Answers the message box that opens over `owner` with a key, and waits until it is gone.
    // With `minimise`, the box is first minimised through the window manager.
    void Answer(Window owner, KeySym key, bool alt = false, bool minimise = false) {
        Window box = m_keyboard.WaitWindow(U8(u8"サンプル"), {owner});
        ASSERT_NE(box, 0u) << "no message box opened";
        m_boxHints = m_keyboard.FrameHints(box);
        if (minimise) m_boxReturns = m_keyboard.MinimiseComesBack(box);
        ASSERT_TRUE(m_keyboard.Focus(box)) << "the message box did not take the keyboard";
        m_keyboard.Press(key, false, false, alt);
        ASSERT_TRUE(m_keyboard.WaitGone(box))
            << "the message box stayed open; " << m_keyboard.OnScreen();
        // The owner may end with the answer; when it stays, it has the keyboard back.
        m_keyboard.Focus(owner);
    }

    Keyboard m_keyboard;
    // Of the last message box answered.
    std::string m_boxHints;
    bool m_boxReturns = false;  // minimised, it came back
    std::string m_dir;
    pid_t m_pid = 0;
};

TEST_F(GuiHostTest, ConditionsDialogTakesTypingEnterF12AndEsc) {
    Start("conditions");
    Window dialog = m_keyboard.WaitWindow(U8(u8"サンプル - 集計条件"));
    ASSERT_NE(dialog, 0u) << "the conditions dialog did not open";
    ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
    // The start month takes digits only; Enter moves on through the program's own chain.
    m_keyboard.Type("4a");
    m_keyboard.Press(XK_Return);
    m_keyboard.Type("3");
    m_keyboard.Press(XK_Return);
    m_keyboard.Type("out.xml");
    m_keyboard.Press(XK_F12);
    Answer(dialog, XK_n, true);
    m_keyboard.Press(XK_Escape);
    Answer(dialog, XK_Return);

    Outcome run = Finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(InOrder(run.output, {"result 1010", "start 4", "end 3", "path out.xml"}))
        << ::testing::PrintToString(run.output);
    EXPECT_TRUE(InOrder(run.output, {"log key 13 ---", "log key 13 ---", "log key 123 ---",
                                     "log execute", "log key 27 ---", "log cancel"}))
        << ::testing::PrintToString(run.output);
    EXPECT_EQ(run.transcript, (std::vector<std::string>{
                                  U8(u8"msgbox caption=\"サンプル\" icon=question buttons=yesno "
                                     u8"text=\"出力を続けますか？\" answer=no"),
                                  U8(u8"msgbox caption=\"サンプル\" icon=information buttons=ok "
                                     u8"text=\"｢サンプル｣の集計を中止します。\" answer=ok"),
                              }));
    // The system's plain OK, not the toolkit's translated stock button.
    EXPECT_TRUE(Has(run.report, U8(u8"msgbox caption=\"サンプル\" icon=information buttons=\"OK\" "
                                   u8"frame=\"close\" above=0")))
        << ::testing::PrintToString(run.report);
}

// What the host draws, read back from its report: every label in one line inside its
// rectangle, a two-digit month whole in its edit, the system's Japanese buttons on a question
// that a plain Y answers, and arrow keys moving the check between the radios of a group.
TEST_F(GuiHostTest, ConditionsDialogShowsWhatItHolds) {
    Start("conditions");
    Window dialog = m_keyboard.WaitWindow(U8(u8"サンプル - 集計条件"));
    ASSERT_NE(dialog, 0u) << "the conditions dialog did not open";
    ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
    m_keyboard.Type("12");
    m_keyboard.Press(XK_Return);
    m_keyboard.Type("3");
    m_keyboard.Press(XK_Return);
    m_keyboard.Type("out.xml");
    m_keyboard.Press(XK_k, false, false, true);
    m_keyboard.Press(XK_Down);
    // The report follows the keys once the program has handled them.
    std::vector<std::string> report;
    for (auto deadline = Clock::now() + kEventLimit; Clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        report = Lines(m_dir + "/report.txt");
        if (std::count_if(report.begin(), report.end(), [](const std::string& line) {
                return line.rfind("control id=1005 ", 0) == 0 &&
                       line.find(" checked=1") != std::string::npos;
            }) > 0) {
            break;
        }
    }
    ASSERT_FALSE(report.empty());
    for (const std::string& line : report) {
        EXPECT_EQ(line.find(" fits=0"), std::string::npos) << line;
    }
    auto last = [&](const std::string& prefix) {
        for (auto it = report.rbegin(); it != report.rend(); ++it) {
            if (it->rfind(prefix, 0) == 0) return *it;
        }
        return std::string();
    };
    EXPECT_NE(last("control id=1001 ").find(" text=\"12\" "), std::string::npos)
        << last("control id=1001 ");
    EXPECT_NE(last("control id=1005 ").find(" checked=1"), std::string::npos)
        << last("control id=1005 ");
    EXPECT_NE(last("control id=1004 ").find(" checked=0"), std::string::npos)
        << last("control id=1004 ");

    // The window manager is asked for the same frame: moved and closed, never minimised or
    // maximised.
    const std::string hints = U8(u8"functions=move,close fixed=1 above=0");
    EXPECT_EQ(m_keyboard.FrameHints(dialog), hints);
    // A window manager that draws a minimise button anyway cannot take the dialog away.
    EXPECT_TRUE(m_keyboard.MinimiseComesBack(dialog));
    ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
    m_keyboard.Press(XK_F12);
    Answer(dialog, XK_y, false, true);
    EXPECT_EQ(m_boxHints, hints);
    EXPECT_TRUE(m_boxReturns);
    Outcome run = Finish();
    // A modal frame with a system menu: a close box and no other button; the system's box
    // the same, with the question icon.
    EXPECT_TRUE(Has(run.report, U8(u8"msgbox caption=\"サンプル\" icon=question "
                                   u8"buttons=\"はい(Y)|いいえ(N)\" frame=\"close\" above=0")))
        << ::testing::PrintToString(run.report);
    const std::string window = Starting(run.report, U8(u8"window caption=\"サンプル - 集計条件\""));
    EXPECT_NE(window.find(" frame=\"close\" above=0"), std::string::npos) << window;
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.front(),
              U8(u8"msgbox caption=\"サンプル\" icon=question buttons=yesno "
                 u8"text=\"出力を続けますか？\" answer=yes"));
}

// A program whose books cannot be opened shows the books library's box on screen, in the
// program's caption, and ends with 2 once it is answered.
TEST_F(GuiHostTest, ConnectionFailureShowsItsBoxOnScreen) {
    const std::string none = m_dir + "/none";
    StartProgram({std::string(LINK_PROGRAM_DIR) + "/Quorvin24ToQf54"},
                 {"QUORVIN_HOME=" + none, "LINK_USER=demo-corp"});
    Window box = m_keyboard.WaitWindow(U8(u8"決算書"));
    ASSERT_NE(box, 0u) << "no message box opened";
    EXPECT_EQ(m_keyboard.FrameHints(box), "functions=move,close fixed=1 above=0");
    ASSERT_TRUE(m_keyboard.Focus(box)) << "the message box did not take the keyboard";
    m_keyboard.Press(XK_Return);
    ASSERT_TRUE(m_keyboard.WaitGone(box)) << "the message box stayed open";
    Outcome run = Finish();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.transcript,
              (std::vector<std::string>{
                  U8(u8"msgbox caption=\"決算書\" icon=exclamation buttons=ok text=\"会計データの"
                     u8"フォルダが見つからないため、起動できません。\\n環境変数 QUORVIN_HOME の指定"
                     u8"を確認してください。\\n\\n") +
                  none + "\" answer=ok"}));
    EXPECT_TRUE(Has(run.report, U8(u8"msgbox caption=\"決算書\" icon=exclamation buttons=\"OK\" "
                                   u8"frame=\"close\" above=0")))
        << ::testing::PrintToString(run.report);
}

// Books that break a rule: the box names the rule with its row and values under the program's
// message, its lines broken where the screen ends, so the box shows it whole. Its button opens
// the list again and says whether the viewer started; the box's answer stays the user's.
TEST_F(GuiHostTest, RefusalShowsItsRuleWholeInItsBox) {
    const std::string home = m_dir + "/home";
    ASSERT_EQ(
        std::system(
            (std::string(LINK_PROGRAM_DIR) + "/MakeDemoHome " + home + " >/dev/null").c_str()),
        0);
    sqlite3* books = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/books.db").c_str(), &books), SQLITE_OK);
    const int changed =
        sqlite3_exec(books, "UPDATE data_sets SET business_kind = 9 WHERE data_no = 1", nullptr,
                     nullptr, nullptr);
    sqlite3_close(books);
    ASSERT_EQ(changed, SQLITE_OK);
    // The list of the broken rows goes to a viewer that shows nothing here: one that ends well
    // has opened it, one that fails has not, and the box then says where the list is as a path of
    // this machine.
    const std::string list = home + "/output/broken_rows.txt";
    const struct {
        const char* viewer;
        std::string where;
        const char8_t* pressed;  // the report's line after the button was pressed
        const char* opened;      // the transcript's word for it
    } cases[] = {
        {"/bin/true",
         U8(u8"\\n\\n規則に反する行の一覧を、テキストビューアで開きました：\\n") + list,
         u8"msgbox open opened=1 says=\"テキストビューアで開きました。\"", "yes"},
        {"/bin/false",
         U8(u8"\\n\\n規則に反する行の一覧は、テキストビューアで開けませんでした。次のファイルにあり"
            u8"ます：\\n") +
             list,
         u8"msgbox open opened=0 says=\"テキストビューアで開けませんでした。\"", "no"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_dir + "/transcript.txt");
        std::filesystem::remove(m_dir + "/report.txt");
        StartProgram({std::string(LINK_PROGRAM_DIR) + "/Quorvin24ToQa51"},
                     {"QUORVIN_HOME=" + home, "LINK_USER=demo-corp",
                      std::string("LINK_TEXT_VIEWER=") + c.viewer});
        Window box = m_keyboard.WaitWindow(U8(u8"消費税"));
        ASSERT_NE(box, 0u) << c.viewer << ": no message box opened";
        EXPECT_TRUE(m_keyboard.Painted(box)) << c.viewer;
        ASSERT_TRUE(m_keyboard.Focus(box)) << "the message box did not take the keyboard";
        m_keyboard.Press(XK_o, false, false, true);
        EXPECT_EQ(WaitReported("msgbox open "), U8(c.pressed));
        ASSERT_TRUE(m_keyboard.Focus(box)) << "the message box did not keep the keyboard";
        m_keyboard.Press(XK_Return);
        ASSERT_TRUE(m_keyboard.WaitGone(box)) << "the message box stayed open";
        Outcome run = Finish();
        EXPECT_EQ(run.status, 2);
        ASSERT_EQ(run.transcript.size(), 4u) << ::testing::PrintToString(run.transcript);
        const std::string started =
            "process argv=[\"" + std::string(c.viewer) + "\" \"" + list + "\"]";
        EXPECT_EQ(run.transcript[0], started);
        EXPECT_EQ(run.transcript[1], started);
        EXPECT_EQ(run.transcript[2], "open path=\"" + list + "\" opened=" + std::string(c.opened));
        EXPECT_TRUE(Has(run.report, U8(u8"msgbox caption=\"消費税\" icon=exclamation "
                                       u8"buttons=\"一覧を開く(O)|OK\" frame=\"close\" above=0")))
            << ::testing::PrintToString(run.report);
        for (const std::string& part :
             {U8(u8"\\n規則：事業の種類は 0～6 で"), U8(u8"\\n内容：事業の種類 9\\n"),
              U8(u8"\\n表と列：data_sets の business_kind（data_no 1）"),
              c.where + "\" answer=ok"}) {
            EXPECT_NE(run.transcript[3].find(part), std::string::npos) << run.transcript[3];
        }
        EXPECT_NE(Starting(run.report, "msgbox text=whole "), "")
            << ::testing::PrintToString(run.report);
    }
}

// Every box drawn whole on a screen of 1366 x 768: the question over a dialog, opened from the
// dialog's own key, and boxes alone whose text is wider and taller than the screen, their lines
// broken between Japanese characters and the text scrolled, their button still reachable.
TEST_F(GuiHostTest, BoxPaintedWholeOverADialogAndAlone) {
    // A rule line as long as the longest the books give, and a list of rows taller than the screen.
    std::string rule = U8(
        u8"規則：貸借対照表の区分は、勘定科目ごとに一つです。次の区分に同じ勘定科目があります：");
    for (int part = 1; part <= 9; ++part)
        rule += U8(u8"流動資産（0x") + std::to_string(10100000 + part * 100000) + U8(u8"）・");
    std::string rows = U8(u8"帳簿に、会計データの規則に反する行があります（60 行）。");
    for (int row = 1; row <= 60; ++row)
        rows += "\n" + std::to_string(row) + U8(u8". 伝票番号 ") + std::to_string(row);
    const struct {
        const char* what;
        std::string text;  // empty: the cancel question over the conditions dialog
        const char* lines;
        const char* scrolled;
    } cases[] = {
        {"over a dialog", "", "lines=1", "scrolled=0"},
        {"a long rule", rule, "lines=3", "scrolled=0"},
        {"rows taller than the screen", rows, "lines=61", "scrolled=1"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_dir + "/report.txt");
        Window dialog = 0;
        if (c.text.empty()) {
            Start("conditions");
            dialog = m_keyboard.WaitWindow(U8(u8"サンプル - 集計条件"));
            ASSERT_NE(dialog, 0u) << "the conditions dialog did not open";
            ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
            m_keyboard.Press(XK_Escape);
        } else {
            std::ofstream(m_dir + "/notice.txt") << c.text;
            StartProgram({GUI_SAMPLE_APP, "notice", m_dir + "/notice.txt"});
        }
        Window box = m_keyboard.WaitWindow(U8(u8"サンプル"), {dialog});
        ASSERT_NE(box, 0u) << c.what << ": no box opened; " << m_keyboard.OnScreen();
        EXPECT_TRUE(m_keyboard.Painted(box)) << c.what;
        ::testing::AssertionResult inside = m_keyboard.InsideWorkArea(box);
        for (auto deadline = Clock::now() + kEventLimit; !inside && Clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            inside = m_keyboard.InsideWorkArea(box);
        }
        EXPECT_TRUE(inside) << c.what;
        const std::string drawn = WaitReported("msgbox text=");
        EXPECT_EQ(drawn, std::string("msgbox text=whole ") + c.lines + " " + c.scrolled) << c.what;
        // Its button has the keyboard, however long the text.
        ASSERT_TRUE(m_keyboard.Focus(box)) << c.what;
        m_keyboard.Press(XK_Return);
        ASSERT_TRUE(m_keyboard.WaitGone(box)) << c.what << ": the box stayed open";
        Outcome run = Finish();
        EXPECT_EQ(run.status, 0) << c.what;
        if (!c.text.empty()) {
            EXPECT_TRUE(Has(run.output, "answer 1")) << c.what;
        }
    }
}

TEST_F(GuiHostTest, PropertySheetSwitchesPagesWithF5AndF6) {
    Start("sheet");
    Window sheet = m_keyboard.WaitWindow(U8(u8"サンプル"));
    ASSERT_NE(sheet, 0u) << "the property sheet did not open";
    ASSERT_TRUE(m_keyboard.Focus(sheet)) << "the property sheet did not take the keyboard";
    m_keyboard.Press(XK_F6);
    m_keyboard.Press(XK_F5);
    m_keyboard.Press(XK_Escape);
    Answer(sheet, XK_Return);

    Outcome run = Finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(InOrder(run.output,
                        {"result 2001", "checks 010", "log sheet key 117", "log page2 active",
                         "log sheet key 116", "log page1 active", "log sheet key 27", "log saved"}))
        << ::testing::PrintToString(run.output);
    EXPECT_EQ(run.transcript, (std::vector<std::string>{
                                  U8(u8"msgbox caption=\"サンプル\" icon=question buttons=yesno "
                                     u8"text=\"入力した情報を保存して終了しますか？\" answer=yes"),
                              }));
}

TEST_F(GuiHostTest, ProgressDialogRunsToTheEndWhileShown) {
    Start("progress");
    Outcome run = Finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Has(run.output, "position 1000")) << ::testing::PrintToString(run.output);
    // Every caption change is recorded, however rarely the screen was painted.
    ASSERT_EQ(run.transcript.size(), 101u);
    EXPECT_EQ(run.transcript.back(), U8(u8"progress caption=\"集計中 100％\""));
    // No system menu, so no close box, the caption in a title bar of its own; system-modal, so
    // above the other windows.
    const std::string window = Starting(run.report, U8(u8"window caption=\"集計中"));
    EXPECT_NE(window.find(" frame=\"\" above=1 caption=own"), std::string::npos)
        << ::testing::PrintToString(run.report);
}

// A run that sweeps the activity bar faster than the screen is painted: each paint shows the
// position the bar rested in while the work went on, never the sweep's first step.
TEST_F(GuiHostTest, ProgressDialogShowsTheActivityBarAtRest) {
    Start("pulses");
    Window window = m_keyboard.WaitWindow(U8(u8"集計中"));
    ASSERT_NE(window, 0u) << "the progress dialog did not open";
    // Without a system menu it cannot be closed; system-modal, it stays above.
    EXPECT_EQ(m_keyboard.FrameHints(window), "functions=move fixed=1 above=1");
    // A window manager may draw a close box whatever the window asks; here it draws no frame.
    EXPECT_EQ(m_keyboard.ManagerFrame(window), "0,0,0,0");
    Outcome run = Finish();
    EXPECT_EQ(run.status, 0);
    auto shown = [&run](const std::string& bar) {
        std::vector<int> positions;
        const std::string prefix = "bar id=" + bar + " shows=";
        for (const std::string& line : run.report) {
            if (line.rfind(prefix, 0) == 0)
                positions.push_back(std::stoi(line.substr(prefix.size())));
        }
        return positions;
    };
    // The first paint comes with the first sweep's start; each later one shows the last rest,
    // and once the bar only moves forward, where it is.
    std::vector<int> activity = shown("1019");
    ASSERT_FALSE(activity.empty()) << ::testing::PrintToString(run.report);
    EXPECT_EQ(std::vector<int>(activity.begin() + 1, activity.end()),
              (std::vector<int>{5, 2, 4, 1, 3, 5}))
        << ::testing::PrintToString(run.report);
    // The main bar only moves forward: each paint shows where it is.
    EXPECT_EQ(shown("1018"), (std::vector<int>{100, 200, 300, 400, 500}))
        << ::testing::PrintToString(run.report);
}

// The programs of programs.tsv with their demo users, as PROGRAM:USER.
std::vector<std::pair<std::string, std::string>> DialogPrograms() {
    std::vector<std::pair<std::string, std::string>> programs;
    std::string list = LINK_DIALOG_PROGRAMS;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(at, end - at);
        programs.emplace_back(entry.substr(0, entry.find(':')), entry.substr(entry.find(':') + 1));
        at = end + 1;
    }
    return programs;
}

class GuiProgramTest : public GuiHostTest {
protected:
    void SetUp() override {
        GuiHostTest::SetUp();
        m_home = m_dir + "/home";
        ASSERT_EQ(
            std::system((std::string(LINK_PROGRAM_DIR) + "/MakeDemoHome " + m_home + " >/dev/null")
                            .c_str()),
            0);
    }

    // Starts a program on the demo books and answers its dialog's window, focused; 0 when it
    // never opened.
    Window Open(const std::string& program, const std::string& user) {
        std::filesystem::remove(m_dir + "/report.txt");
        std::filesystem::remove(m_dir + "/transcript.txt");
        StartProgram({std::string(LINK_PROGRAM_DIR) + "/" + program},
                     {"QUORVIN_HOME=" + m_home, "LINK_USER=" + user});
        const std::string opened = WaitReported("window caption=\"");
        if (opened.empty()) return 0;
        const std::size_t from = opened.find('"') + 1;
        m_caption = opened.substr(from, opened.find('"', from) - from);
        Window dialog = m_keyboard.WaitWindow(m_caption);
        if (dialog != 0 && !m_keyboard.Focus(dialog)) return 0;
        return dialog;
    }

    // The control that has the focus in the host's last whole report of the dialog, once it is
    // `id`; 0 when no report shows it within the time limit.
    int WaitFocus(int id) {
        int focus = 0;
        for (auto deadline = Clock::now() + kEventLimit; Clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            const std::vector<std::string> report = Lines(m_dir + "/report.txt");
            auto end = std::find(report.rbegin(), report.rend(), "end");
            auto window = std::find_if(end, report.rend(), [](const std::string& line) {
                return line.rfind("window ", 0) == 0;
            });
            focus = 0;
            for (auto it = end; it != window; ++it) {
                if (it->find(" focus=1") != std::string::npos) focus = std::stoi(it->substr(11));
            }
            if (focus == id) break;
        }
        return focus;
    }

    // Answers each message box the program shows until it ends, once it is drawn: a question no,
    // any other OK.
    Outcome AnswerUntilTheEnd(Window dialog) {
        const std::string boxCaption = m_caption.substr(0, m_caption.find(" - "));
        for (int boxes = 0; boxes < 3; ++boxes) {
            Window box = 0;
            for (auto deadline = Clock::now() + kEventLimit; !box && Clock::now() < deadline;
                 std::this_thread::sleep_for(20ms)) {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = 0;
                    Outcome run = Finish();
                    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    return run;
                }
                box = m_keyboard.Showing(boxCaption, {dialog});
            }
            if (!box) break;
            // Drawn whole over the dialog, not a black body under a title bar.
            EXPECT_TRUE(m_keyboard.Painted(box)) << m_caption;
            if (!m_keyboard.Focus(box)) break;
            const std::vector<std::string> report = Lines(m_dir + "/report.txt");
            std::string asked;
            for (const std::string& line : report) {
                if (line.rfind("msgbox caption=", 0) == 0) asked = line;
            }
            const bool question = asked.find("buttons=\"OK\"") == std::string::npos;
            m_keyboard.Press(question ? XK_n : XK_Return, false, false, question);
            if (!m_keyboard.WaitGone(box)) break;
        }
        return Finish();
    }

    std::string m_home;
    std::string m_caption;
};

// The close box and Alt+F4 end every program's dialog as Esc does: the same boxes, the same end.
TEST_F(GuiProgramTest, EveryProgramsDialogClosesByItsCloseBoxAsByEsc) {
    for (const auto& [program, user] : DialogPrograms()) {
        std::vector<Outcome> runs;
        for (int way = 0; way < 3; ++way) {
            Window dialog = Open(program, user);
            ASSERT_NE(dialog, 0u) << program << ": the dialog did not open; "
                                  << m_keyboard.OnScreen();
            if (way == 0) m_keyboard.Press(XK_Escape);
            if (way == 1) m_keyboard.Close(dialog);
            if (way == 2) m_keyboard.Press(XK_F4, false, false, true);
            runs.push_back(AnswerUntilTheEnd(dialog));
        }
        EXPECT_EQ(runs[0].status, 1) << program;
        EXPECT_FALSE(runs[0].transcript.empty()) << program;
        for (int way : {1, 2}) {
            EXPECT_EQ(runs[way].status, runs[0].status)
                << program << (way == 1 ? ": the close box" : ": Alt+F4");
            EXPECT_EQ(runs[way].transcript, runs[0].transcript)
                << program << (way == 1 ? ": the close box" : ": Alt+F4");
        }
    }
}

// On screen, a month's access key reaches its month and Tab the calculation radios.
TEST_F(GuiProgramTest, AccessKeysAndTabReachTheControlsTheyName) {
    struct Press {
        KeySym key;
        bool alt;
        int focus;
    };
    const struct {
        const char* program;
        std::vector<Press> presses;
    } cases[] = {
        {"Quorvin24ToQa51",
         {{XK_s, true, 1014}, {XK_e, true, 1016}, {XK_Tab, false, 1035}, {XK_Tab, false, 1038}}},
        {"Quorvin24ToQm55_G", {{XK_e, true, 1002}, {XK_z, true, 1003}}},
        {"Quorvin24ToQf54",
         {{XK_e, true, 1000}, {XK_s, true, 1016}, {XK_Tab, false, 1000}, {XK_Tab, false, 1019}}},
    };
    for (const auto& c : cases) {
        Window dialog = Open(c.program, "demo-corp");
        ASSERT_NE(dialog, 0u) << c.program << ": the dialog did not open";
        for (const Press& press : c.presses) {
            m_keyboard.Press(press.key, false, false, press.alt);
            EXPECT_EQ(WaitFocus(press.focus), press.focus)
                << c.program << ": " << XKeysymToString(press.key)
                << (press.alt ? " with Alt" : "");
        }
        m_keyboard.Press(XK_Escape);
        AnswerUntilTheEnd(dialog);
    }
}

// Whether the machine has a Japanese locale the toolkit can speak.
bool JapaneseInstalled() {
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
        if (locale_t locale = newlocale(LC_MESSAGES_MASK, name, nullptr)) {
            freelocale(locale);
            return true;
        }
    }
    return false;
}

// The save dialog of 参照 is the toolkit's own; with a Japanese locale installed its buttons are
// Japanese whatever the locale of the session (the tests run in the C locale).
TEST_F(GuiHostTest, SaveDialogSpeaksJapanese) {
    // Started in an empty folder, where the chooser opens. In a folder with files, its name field
    // can offer them in a list once it has read the folder, if it has the keyboard by then; that
    // list, open over the chooser, takes the keys and the close request, and whether the chooser
    // closed would depend on which came first.
    const std::string empty = m_dir + "/empty";
    ASSERT_TRUE(std::filesystem::create_directory(empty));
    Start("conditions", empty);
    Window dialog = m_keyboard.WaitWindow(U8(u8"サンプル - 集計条件"));
    ASSERT_NE(dialog, 0u) << "the conditions dialog did not open";
    ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
    m_keyboard.Press(XK_d, false, false, true);
    const std::string chooser = WaitReported("filedialog ");
    ASSERT_FALSE(chooser.empty()) << "no file dialog opened";
    const std::size_t from = chooser.find('"') + 1;
    Window files = m_keyboard.WaitWindow(chooser.substr(from, chooser.find('"', from) - from));
    ASSERT_NE(files, 0u) << chooser;
    // Whole on the screen, buttons and all (the test's screen is 1280x900), once the host has
    // fitted it and the window manager has placed it there.
    const std::string shown = WaitReported("filedialog shown ");
    ASSERT_FALSE(shown.empty()) << "the file dialog was not fitted to the screen";
    ::testing::AssertionResult inside = m_keyboard.InsideWorkArea(files);
    for (auto deadline = Clock::now() + kEventLimit; !inside && Clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        inside = m_keyboard.InsideWorkArea(files);
    }
    EXPECT_TRUE(inside) << shown;
    // Closed from its frame, which cancels it as Esc would, whichever window has the keyboard.
    m_keyboard.Close(files);
    ASSERT_TRUE(m_keyboard.WaitGone(files))
        << "the file dialog stayed open; " << m_keyboard.OnScreen() << "; the program said "
        << ::testing::PrintToString(Lines(m_dir + "/err.txt"));
    ASSERT_TRUE(m_keyboard.Focus(dialog)) << "the dialog did not take the keyboard";
    m_keyboard.Press(XK_Escape);
    Answer(dialog, XK_Return);
    Outcome run = Finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Has(run.output, "log browse cancel")) << ::testing::PrintToString(run.output);
    if (!JapaneseInstalled()) GTEST_SKIP() << "no Japanese locale here: " << chooser;
    EXPECT_NE(chooser.find(U8(u8" buttons=\"キャンセル(C)|保存(S)\"")), std::string::npos)
        << chooser;
}

}  // namespace
