// Every dialog of every program as a user meets it at the keyboard, and as a script meets its grey
// controls: each access key a control shows reaches the control it names (a label the control it
// labels, found by its place on the dialog; a button, radio or check box itself, as a click does),
// Tab reaches every control and radio group that takes input, the close box and Alt+F4 end a
// dialog as Esc does, and a click on a grey control is told why it is grey. The dialogs, their
// controls and their states are read from the script host's report of each run, so a control or a
// dialog added later is covered without a line here.
#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

using every_program::Program;

struct Control {
    int id = 0;
    std::string kind;
    int x = 0, y = 0, w = 0, h = 0;
    bool group = false, visible = false, enabled = false, focus = false, checked = false;
    std::string text;
    std::string refused;

    bool Shown() const { return visible && enabled; }
    bool IsLabel() const { return kind == "static" || kind == "groupbox" || kind == "picture"; }
    // A control a script can act on, and so be refused.
    bool Acted() const { return !IsLabel() && kind != "progress" && kind != "other"; }
    // The access key the text shows ("&S"), upper-cased; 0 when none.
    char AccessKey() const {
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(text[i + 1]);
            return c < 0x80 ? static_cast<char>(std::toupper(c)) : 0;
        }
        return 0;
    }
    std::string Name() const { return "control " + std::to_string(id) + " \"" + text + "\""; }
};

// What the window held at one moment of a run: as it opened, or after an action.
struct Window {
    std::string caption;
    std::vector<Control> controls;

    int Focus() const {
        for (const Control& c : controls) {
            if (c.focus) return c.id;
        }
        return 0;
    }
    // The control a label names: the nearest control that takes input on the label's own row,
    // on either side; for a group box, the first such control inside the box, in reading order
    // (the top row, then from the left).
    const Control* Named(const Control& label) const {
        const Control* best = nullptr;
        long bestDistance = 0;
        for (const Control& c : controls) {
            // A sheet's tab control spans its pages; it labels nothing and is named by none.
            if (!c.visible || c.IsLabel() || c.kind == "tab") continue;
            long distance;
            if (label.kind == "groupbox") {
                const bool inside = c.x >= label.x && c.x + c.w <= label.x + label.w &&
                                    c.y >= label.y && c.y + c.h <= label.y + label.h;
                if (!inside) continue;
                const bool sameRow = best && c.y < best->y + best->h && best->y < c.y + c.h;
                if (best && !(sameRow ? c.x < best->x : c.y < best->y)) continue;
                best = &c;
                continue;
            } else {
                const bool sameRow = c.y < label.y + label.h && label.y < c.y + c.h;
                if (!sameRow) continue;
                distance = c.x >= label.x + label.w ? c.x - (label.x + label.w)
                                                    : std::max(0, label.x - (c.x + c.w));
            }
            if (!best || distance < bestDistance) {
                best = &c;
                bestDistance = distance;
            }
        }
        return best;
    }
};

// The words of a report line: `key=value` or `key="quoted value"`.
std::optional<std::string> Field(const std::string& line, const std::string& key) {
    const std::string lead = " " + key + "=";
    const std::size_t at = line.find(lead);
    if (at == std::string::npos) return std::nullopt;
    std::size_t i = at + lead.size();
    if (i < line.size() && line[i] == '"') {
        std::string value;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        return value;
    }
    return line.substr(i, line.find(' ', i) - i);
}

std::vector<Window> ReadReport(const fs::path& file) {
    std::vector<Window> windows;
    for (const std::string& line : ReadLines(file)) {
        if (line.starts_with("window ")) {
            windows.push_back(Window{Field(" " + line.substr(7), "caption").value_or(""), {}});
        } else if (line.starts_with("control ") && !windows.empty()) {
            const std::string l = " " + line.substr(8);
            auto number = [&](const char* key) { return std::stoi(Field(l, key).value_or("0")); };
            Control c;
            c.id = number("id");
            c.kind = Field(l, "kind").value_or("");
            c.x = number("x");
            c.y = number("y");
            c.w = number("w");
            c.h = number("h");
            c.group = number("group") == 1;
            c.visible = number("visible") == 1;
            c.enabled = number("enabled") == 1;
            c.focus = number("focus") == 1;
            c.checked = number("checked") == 1;
            c.text = Field(l, "text").value_or("");
            c.refused = Field(l, "refused").value_or("");
            windows.back().controls.push_back(c);
        }
    }
    return windows;
}

// A way into a dialog: the program's conditions dialog as it opens, or a page of it or a dialog
// it opens, reached by the script `into` (one action a line).
struct Way {
    std::string name;
    std::string into;
    std::size_t Steps() const {
        return static_cast<std::size_t>(std::count(into.begin(), into.end(), '\n'));
    }
};

// The dialogs reached from a program's first one; the others open it alone.
struct FurtherWay {
    const char* exe;
    Way way;
};
const FurtherWay kFurtherWays[] = {
    {"Quorvin24ToQm55_G", {"page 1", "page 1\n"}},
    {"Quorvin24ToQm55_G", {"page 2", "page 2\n"}},
    // The account selection of the main page's first item.
    {"Quorvin24ToQm55_G", {"accounts", "page 1\nclick 1029\n"}},
};

struct DialogRun {
    ChildOutcome outcome;
    std::vector<Window> windows;  // as the dialog opened, then after each action
};

// A state a dialog can reach: the way into it and the click after (empty for none), on the books of
// `user`, alone or with a caller's path, and the window as it shows it.
struct DialogState {
    const char* user;
    bool called;
    const Way* way;
    std::string click;
    const Window* window;
    std::string Name() const {
        return std::string(user) + (called ? " called" : "") + ", " + way->name + " " + click;
    }
    std::string Script() const { return way->into + click; }
};

class EveryDialogKeys : public DemoHomeRun, public ::testing::WithParamInterface<Program> {
protected:
    std::vector<Way> Ways() const {
        std::vector<Way> ways{{"opening", ""}};
        for (const FurtherWay& further : kFurtherWays) {
            if (std::string(further.exe) == GetParam().exe) ways.push_back(further.way);
        }
        return ways;
    }

    DialogRun Play(const std::string& script, const std::string& user = {}, bool called = false) {
        const Program& p = GetParam();
        const fs::path report = m_work / "report.txt";
        fs::remove(report);
        ChildOptions options;
        options.env = {"LINK_SCRIPT_REPORT=" + report.string(), "LINK_TEXT_VIEWER=/bin/true"};
        std::vector<std::string> args;
        if (called) args = {"12345,1025,7," + Path("out.xml")};
        DialogRun run;
        run.outcome = RunProgram(BinDir() / p.exe, s_home->home(), user.empty() ? p.user : user,
                                 m_work, args, script, options);
        run.windows = ReadReport(report);
        return run;
    }

    // Every state a dialog opens in on each of the demo books, alone or with a caller's path, and
    // every state one click on a radio or check box leads to: `each` is shown each of them.
    void EveryState(const std::function<void(const DialogState&)>& each) {
        const Program& p = GetParam();
        const std::vector<Way> ways = Ways();
        for (const char* user : {"demo-corp", "demo-corp2", "demo-general", "demo-simple",
                                 "demo-blue", "demo-white"}) {
            for (bool called : {false, true}) {
                if (called && !p.caller) continue;
                for (const Way& way : ways) {
                    const DialogRun opening = Play(way.into, user, called);
                    const Window* shown = After(opening, way);
                    // Books the program refuses show no dialog.
                    if (!shown) continue;
                    std::vector<std::string> clicks{""};
                    // A caller's path greys only the path; the clicks are tried alone.
                    for (const Control& c : shown->controls) {
                        if (!called && c.Shown() && (c.kind == "radio" || c.kind == "check")) {
                            clicks.push_back("click " + std::to_string(c.id) + "\n");
                        }
                    }
                    for (const std::string& click : clicks) {
                        const DialogRun run =
                            click.empty() ? opening : Play(way.into + click, user, called);
                        const std::size_t at = way.Steps() + (click.empty() ? 0 : 1);
                        if (run.windows.size() <= at) continue;
                        each(DialogState{user, called, &way, click, &run.windows[at]});
                        if (::testing::Test::HasFatalFailure()) return;
                    }
                }
            }
        }
    }

    // The window as `way` leaves it; null when the run never got there.
    static const Window* After(const DialogRun& run, const Way& way) {
        return run.windows.size() > way.Steps() ? &run.windows[way.Steps()] : nullptr;
    }
};

TEST_P(EveryDialogKeys, EachAccessKeyReachesTheControlItNames) {
    for (const Way& way : Ways()) {
        const DialogRun opening = Play(way.into);
        const Window* shown = After(opening, way);
        ASSERT_NE(shown, nullptr) << way.name << ": " << opening.outcome.stderrText;
        std::set<char> keys;
        for (const Control& c : shown->controls) {
            const char key = c.AccessKey();
            if (!c.Shown() || key == 0) continue;
            EXPECT_TRUE(keys.insert(key).second)
                << way.name << ": another control shows the access key of " << c.Name();
            const std::string press = std::string("key ") + key + " alt\n";
            if (c.IsLabel()) {
                const Control* named = shown->Named(c);
                ASSERT_NE(named, nullptr) << way.name << ": " << c.Name() << " labels nothing";
                const DialogRun run = Play(way.into + press);
                const Window* after =
                    run.windows.size() > way.Steps() + 1 ? &run.windows[way.Steps() + 1] : nullptr;
                ASSERT_NE(after, nullptr) << way.name << ": " << run.outcome.stderrText;
                EXPECT_EQ(after->Focus(), named->id)
                    << way.name << ": Alt+" << key << " of " << c.Name() << " should reach "
                    << named->Name();
                continue;
            }
            // A button, radio or check box does what a click does; a button may open the file
            // dialog, which the next line answers.
            const std::string then = "file cancel\n";
            const DialogRun byKey = Play(way.into + press + then);
            const DialogRun byClick =
                Play(way.into + "click " + std::to_string(c.id) + "\n" + then);
            EXPECT_EQ(byKey.outcome.transcript, byClick.outcome.transcript)
                << way.name << ": Alt+" << key << " of " << c.Name();
            ASSERT_GT(byKey.windows.size(), way.Steps() + 1) << way.name << " " << c.Name();
            ASSERT_GT(byClick.windows.size(), way.Steps() + 1) << way.name << " " << c.Name();
            const Window& k = byKey.windows[way.Steps() + 1];
            const Window& m = byClick.windows[way.Steps() + 1];
            EXPECT_EQ(k.Focus(), m.Focus()) << way.name << ": Alt+" << key << " of " << c.Name();
            for (std::size_t i = 0; i < k.controls.size() && i < m.controls.size(); ++i) {
                EXPECT_EQ(k.controls[i].checked, m.controls[i].checked)
                    << way.name << ": Alt+" << key << " of " << c.Name() << ", "
                    << k.controls[i].Name();
            }
        }
    }
}

TEST_P(EveryDialogKeys, TabReachesEveryControlAndRadioGroup) {
    for (const Way& way : Ways()) {
        const DialogRun opening = Play(way.into);
        const Window* shown = After(opening, way);
        ASSERT_NE(shown, nullptr) << way.name << ": " << opening.outcome.stderrText;
        std::string tabs;
        for (std::size_t i = 0; i <= shown->controls.size(); ++i) tabs += "key TAB\n";
        const DialogRun run = Play(way.into + tabs);
        std::set<int> reached;
        for (std::size_t i = way.Steps() + 1; i < run.windows.size(); ++i) {
            reached.insert(run.windows[i].Focus());
        }
        // Radios belong to the group of the control before them that starts one.
        int group = 0;
        std::vector<std::vector<const Control*>> groups(1);
        for (const Control& c : shown->controls) {
            if (c.group) {
                ++group;
                groups.emplace_back();
            }
            if (c.kind == "radio" && c.Shown()) groups[group].push_back(&c);
            if (c.kind == "radio" || !c.Shown() || !c.Acted()) continue;
            EXPECT_TRUE(reached.count(c.id)) << way.name << ": Tab never reaches " << c.Name();
        }
        for (const auto& radios : groups) {
            if (radios.empty()) continue;
            EXPECT_TRUE(std::any_of(radios.begin(), radios.end(),
                                    [&](const Control* r) { return reached.count(r->id) > 0; }))
                << way.name << ": Tab never reaches the radio group of " << radios[0]->Name();
        }
    }
}

TEST_P(EveryDialogKeys, TheCloseBoxAndAltF4EndADialogAsEscDoes) {
    for (const Way& way : Ways()) {
        // The answers the boxes that Esc brings ask for: a question is answered no.
        std::string answers;
        DialogRun esc;
        for (int round = 0; round < 5; ++round) {
            esc = Play(way.into + "key ESC\n" + answers);
            const std::vector<std::string>& t = esc.outcome.transcript;
            if (t.empty() || t.back().find("no answer for the message box") == std::string::npos) {
                break;
            }
            answers += "answer no\n";
        }
        const Window* shown = After(esc, way);
        ASSERT_NE(shown, nullptr) << way.name << ": " << esc.outcome.stderrText;
        // Esc ends the dialog: no later moment of the run shows it.
        for (std::size_t i = way.Steps() + 1; i < esc.windows.size(); ++i) {
            EXPECT_NE(esc.windows[i].caption, shown->caption) << way.name << ": Esc left it open";
        }
        for (const char* action : {"close\n", "key F4 alt\n"}) {
            const DialogRun closed = Play(way.into + action + answers);
            EXPECT_EQ(closed.outcome.status, esc.outcome.status) << way.name << ": " << action;
            EXPECT_EQ(closed.outcome.transcript, esc.outcome.transcript)
                << way.name << ": " << action;
        }
    }
}

// Every state a dialog can reach: each grey control a script may act on is refused with the
// reason it is grey.
TEST_P(EveryDialogKeys, AGreyControlSaysWhyItIsGrey) {
    const Program& p = GetParam();
    int states = 0;
    std::set<std::string> grey;
    EveryState([&](const DialogState& state) {
        ++states;
        for (const Control& c : state.window->controls) {
            if (!c.visible || c.enabled || !c.Acted()) continue;
            grey.insert(state.way->name + " " + std::to_string(c.id));
            const std::string said = "control " + std::to_string(c.id) + " is disabled: ";
            EXPECT_TRUE(c.refused.starts_with(said) && c.refused.size() > said.size())
                << state.Name() << c.Name() << " is refused with \"" << c.refused << "\"";
        }
    });
    std::cout << p.exe << ": " << states << " states, grey controls:";
    for (const std::string& g : grey) std::cout << " [" << g << "]";
    std::cout << "\n";
}

// Every state a dialog can reach: a label's access key puts the focus on the control it labels
// only while that control takes input, and the access key of a grey label, button, radio or check
// box is no click (which would give it the focus): the focus stays where it was. The keys are
// pressed one after another in one run of each state.
TEST_P(EveryDialogKeys, AnAccessKeyNeverLandsOnAGreyControl) {
    const Program& p = GetParam();
    int keys = 0, states = 0;
    EveryState([&](const DialogState& state) {
        const Window& shown = *state.window;
        std::map<char, int> shownBy;
        for (const Control& c : shown.controls) {
            if (c.visible && c.AccessKey() != 0) ++shownBy[c.AccessKey()];
        }
        // The pressed controls, each with the control its key should focus (0: none).
        std::vector<std::pair<const Control*, int>> pressed;
        std::string script = state.Script();
        for (const Control& c : shown.controls) {
            const char key = c.AccessKey();
            // A key two shown controls share goes to whichever is usable, not to this one.
            if (!c.visible || key == 0 || shownBy[key] > 1) continue;
            if (c.IsLabel()) {
                const Control* named = shown.Named(c);
                if (named == nullptr) continue;
                pressed.emplace_back(&c, c.enabled && named->enabled ? named->id : 0);
            } else if (!c.enabled) {
                pressed.emplace_back(&c, 0);
            } else {
                continue;
            }
            script += std::string("key ") + key + " alt\n";
        }
        if (pressed.empty()) return;
        ++states;
        const DialogRun run = Play(script, state.user, state.called);
        const std::size_t at = state.way->Steps() + (state.click.empty() ? 0 : 1);
        ASSERT_GT(run.windows.size(), at + pressed.size())
            << state.Name() << ": " << run.outcome.stderrText;
        for (std::size_t k = 0; k < pressed.size(); ++k) {
            ++keys;
            const Window& before = run.windows[at + k];
            const Window& after = run.windows[at + k + 1];
            const auto& [control, focus] = pressed[k];
            EXPECT_EQ(after.Focus(), focus != 0 ? focus : before.Focus())
                << state.Name() << "Alt+" << control->AccessKey() << " of " << control->Name()
                << (control->enabled ? "" : ", grey") << " moves the focus wrongly";
        }
    });
    std::cout << p.exe << ": " << keys << " access keys pressed in " << states << " states\n";
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryDialogKeys, ::testing::ValuesIn(every_program::kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.exe);
                         });

}  // namespace
