/*
 * Carries out keyboard and mouse actions on the window model: the dialog keys (Tab, Enter, Escape
 * and Alt+letter mnemonics), and the clicks, typing and key presses that a script drives. Each
 * action that answers a string answers an empty one on success, or a sentence saying why it did
 * nothing. Controls flattens a top-level window's controls, stepping into visible child dialogs
 * such as pages; that order is both the tab order and the order in which mnemonics are searched.
 * PressKey offers a key to PreTranslateMessage from the focused window up to its top-level window.
 * Only when no window takes the key does DeliverKey close on Alt+F4 or type into the focused edit.
 */
#include "classlib/Actions.h"

#include <algorithm>
#include <cctype>

#include "Internal.h"
#include "classlib/Dialog.h"
#include "win/mbcs.h"

using classlib::Kind;
using classlib::WndState;
using classlib::detail::Model;

namespace {

// A null state counts as unusable; otherwise a control must be both shown and enabled.
bool Usable(const WndState* s) {
    return s && s->visible && s->enabled;
}

// Walks from the focused window through its parents and stops at the first top-level window. Focus
// inside a nested page therefore counts as within `top`, while focus in another top-level window
// does not.
bool FocusWithin(HWND top) {
    for (const WndState* s = Model().Find(Model().Focus()); s; s = Model().Find(s->parent)) {
        if (s->hwnd == top) return true;
        if (s->topLevel) break;
    }
    return false;
}

// The character after a single '&' in a control's text, upper-cased; 0 when there is none.
char MnemonicOf(std::string_view text) {
    // A doubled "&&" is a literal ampersand and is skipped as a pair. CharLength keeps the second
    // byte of a double-byte CP932 character from being read as '&'. For example, "Save && &Quit"
    // skips the pair and answers 'Q'. A '&' at the very end yields nothing.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = cp932::CharLength(text, i);
        if (n == 1 && text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                i += 2;
                continue;
            }
            // Only a single-byte character can be a mnemonic. If a double-byte character follows
            // the '&', the loop steps past the '&' alone and goes on scanning.
            if (cp932::CharLength(text, i + 1) == 1) {
                return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
            }
        }
        i += n;
    }
    return 0;
}

void FocusControl(WndState& s) {
    Model().SetFocus(s.hwnd);
    // An edit that gains focus this way has its whole text selected, so the next typing replaces
    // it.
    if (s.kind == Kind::Edit) classlib::detail::EditSetSel(s, 0, -1);
}

// A command for the dialog's IDOK or IDCANCEL, unless that button is there and disabled.
void SendIdCommand(HWND top, int id) {
    HWND control = nullptr;
    // Searches the flattened controls, including those of visible pages; the last push button with
    // the id wins. If none is found, control stays null and the command still reaches the dialog
    // object.
    for (HWND h : classlib::detail::Controls(top)) {
        const WndState* s = Model().Find(h);
        if (s->id == id && s->kind == Kind::PushButton) control = h;
    }
    if (const WndState* c = Model().Find(control); c && !c->enabled) return;
    WndState* state = Model().Find(top);
    if (state && state->object) {
        // Packs the id into the low word and BN_CLICKED into the high word, as a button's
        // WM_COMMAND would. The command is handed to OnCommand directly.
        state->object->OnCommand(MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(control));
    }
}

// Starts just after the focused control and wraps around. Repeated presses of one letter therefore
// cycle through the controls that share it: with four controls and focus at index 1, the order is
// 2, 3, 0, 1. When focus is on none of them, the search starts at 0.
bool Mnemonic(HWND top, char ch) {
    auto all = classlib::detail::Controls(top);
    if (all.empty()) return false;
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::size_t start = 0;
    auto focus = std::find(all.begin(), all.end(), Model().Focus());
    if (focus != all.end()) start = static_cast<std::size_t>(focus - all.begin()) + 1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::size_t i = (start + k) % all.size();
        WndState* s = Model().Find(all[i]);
        if (!Usable(s)) continue;
        // Only buttons, labels and group boxes carry mnemonics; edits and lists are passed over.
        if (s->kind != Kind::PushButton && s->kind != Kind::CheckBox &&
            s->kind != Kind::RadioButton && s->kind != Kind::Static && s->kind != Kind::GroupBox) {
            continue;
        }
        if (MnemonicOf(s->text.view()) != wanted) continue;
        switch (s->kind) {
            case Kind::PushButton:
            case Kind::CheckBox:
            case Kind::RadioButton:
                // As a click: the control takes the focus and is pressed.
                classlib::Click(s->hwnd);
                break;
            default:
                // A label hands its mnemonic to the control it labels, the first shown control
                // after it that is not a label; a grey one takes nothing, so the key never lands
                // on a control the label does not name.
                for (std::size_t j = i + 1; j < all.size(); ++j) {
                    WndState* next = Model().Find(all[j]);
                    if (!next->visible || next->kind == Kind::Static ||
                        next->kind == Kind::GroupBox) {
                        continue;
                    }
                    if (next->enabled) FocusControl(*next);
                    break;
                }
                break;
        }
        // The key counts as handled once a matching control is found, even when its label names no
        // enabled control.
        return true;
    }
    return false;
}

// Letters come out lower case unless shift is held; top-row and keypad digits come out as digits.
// For example, VK_NUMPAD7 gives '7'. Every other key gives 0, so it is neither a mnemonic nor
// typed.
char KeyChar(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    return 0;
}

// Failure messages name a control by its dialog id.
std::string Describe(const WndState& s) {
    return "control " + std::to_string(s.id);
}

}  // namespace

namespace classlib::detail {

// Children are visited in their stored order. A visible child dialog is replaced in place by its
// own controls, while a hidden one drops out with all of its controls. Tool tips and handles
// unknown to the model are left out.
std::vector<HWND> Controls(HWND top) {
    std::vector<HWND> result;
    const WndState* state = Model().Find(top);
    if (!state) return result;
    for (HWND child : state->children) {
        const WndState* c = Model().Find(child);
        if (!c) continue;
        if (c->kind == Kind::Dialog) {
            if (c->visible) {
                auto inner = Controls(child);
                result.insert(result.end(), inner.begin(), inner.end());
            }
        } else if (c->kind != Kind::ToolTip) {
            result.push_back(child);
        }
    }
    return result;
}

std::vector<HWND> TabStops(HWND top) {
    std::vector<HWND> stops;
    for (HWND h : Controls(top)) {
        const WndState* s = Model().Find(h);
        // Only WS_TABSTOP controls are stops. Since a group's tab stop is replaced by its checked
        // radio, several radios marked WS_TABSTOP can map to one stop; the find below keeps it
        // once.
        if (!(s->style & WS_TABSTOP)) continue;
        HWND stop = h;
        if (s->kind == Kind::RadioButton) {
            // Tab enters a radio group at its checked radio.
            for (HWND r : RadioGroup(*s)) {
                const WndState* rs = Model().Find(r);
                if (rs->check && Usable(rs)) stop = r;
            }
        }
        if (!Usable(Model().Find(stop))) continue;
        if (std::find(stops.begin(), stops.end(), stop) == stops.end()) stops.push_back(stop);
    }
    return stops;
}

// Answers TRUE when the key was consumed. Only key-down messages aimed at a window inside `top`
// are considered.
BOOL DialogKeys(HWND top, MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    if (Model().TopLevelOf(msg->hwnd) != top) return FALSE;
    int vk = static_cast<int>(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Alt counts as held for WM_SYSKEYDOWN, or when VK_MENU is down.
    bool alt = msg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    // Focus outside `top` is treated as no focus, so Tab starts at an end and Enter falls through
    // to IDOK.
    WndState* focus = FocusWithin(top) ? Model().Find(Model().Focus()) : nullptr;
    switch (vk) {
        case VK_TAB: {
            if (ctrl || alt) return FALSE;
            auto stops = TabStops(top);
            // A dialog with no usable stops still swallows Tab.
            if (stops.empty()) return TRUE;
            auto it = std::find(stops.begin(), stops.end(), focus ? focus->hwnd : nullptr);
            HWND next;
            // When focus is on no stop, Tab goes to the first stop and Shift+Tab to the last. Both
            // directions wrap at the ends: with stops [A, B, C], Tab from C goes to A, and
            // Shift+Tab from A goes to C.
            if (it == stops.end()) {
                next = shift ? stops.back() : stops.front();
            } else if (shift) {
                next = it == stops.begin() ? stops.back() : *std::prev(it);
            } else {
                next = std::next(it) == stops.end() ? stops.front() : *std::next(it);
            }
            FocusControl(*Model().Find(next));
            return TRUE;
        }
        case VK_RETURN:
            if (alt) return FALSE;
            // A focused, enabled push button is pressed; anything else sends IDOK, which a
            // disabled OK button blocks. Enter is consumed either way.
            if (focus && focus->kind == Kind::PushButton && focus->enabled) {
                NotifyParentCommand(*focus, BN_CLICKED);
            } else {
                SendIdCommand(top, IDOK);
            }
            return TRUE;
        // Escape sends IDCANCEL whatever the modifiers, and is consumed even when a disabled
        // Cancel button blocks it.
        case VK_ESCAPE:
            SendIdCommand(top, IDCANCEL);
            return TRUE;
        default:
            break;
    }
    char ch = KeyChar(vk, shift);
    if (!ch || ctrl) return FALSE;
    // A plain letter goes to a focused edit as typing. Alt+letter, or a letter typed with no edit
    // focused, is tried as a mnemonic.
    if (!alt && focus && focus->kind == Kind::Edit) return FALSE;
    return Mnemonic(top, ch) ? TRUE : FALSE;
}

// The fallback for a key that no PreTranslateMessage took. Alt+F4 acts as the close box. Otherwise
// only a plain character is typed, and only into a focused, enabled edit; `ch` is the caller's
// character, not KeyChar's.
void DeliverKey(HWND top, const MSG& msg, char ch) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = msg.message == WM_SYSKEYDOWN;
    if (alt && msg.wParam == static_cast<WPARAM>(VK_F4)) {
        classlib::CloseBox(top);
        return;
    }
    if (!ch || ctrl || alt) return;
    WndState* focus = FocusWithin(top) ? Model().Find(Model().Focus()) : nullptr;
    if (focus && focus->kind == Kind::Edit && focus->enabled) EditType(*focus, std::string(1, ch));
}

}  // namespace classlib::detail

namespace classlib {

// Looks only at direct children that are not dialogs. On a property sheet the active page is
// searched first, so a page control wins over a sheet control with the same id; inactive pages are
// never searched.
HWND FindControl(HWND top, int id) {
    WndState* state = Model().Find(top);
    if (!state) return nullptr;
    auto search = [&](const WndState* parent) -> HWND {
        for (HWND child : parent->children) {
            const WndState* c = Model().Find(child);
            if (c && c->kind != Kind::Dialog && c->id == id) return child;
        }
        return nullptr;
    };
    if (state->isSheet) {
        auto* sheet = dynamic_cast<CPropertySheet*>(state->object);
        CPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr;
        if (const WndState* p = page ? page->State() : nullptr) {
            if (HWND found = search(p)) return found;
        }
    }
    return search(state);
}

std::vector<HWND> ControlsOf(HWND top) {
    return detail::Controls(top);
}

std::string CheckUsable(HWND top, int id, HWND* control) {
    HWND h = FindControl(top, id);
    if (control) *control = h;
    const WndState* s = Model().Find(h);
    if (!s) return "no control " + std::to_string(id);
    // Checks the control, then each parent up to the first top-level window. The first hidden or
    // disabled one gives the reason, and hidden is tested before disabled at each level. The
    // message always names the control itself, not the ancestor.
    for (const WndState* p = s; p; p = p->topLevel ? nullptr : Model().Find(p->parent)) {
        if (!p->visible) return Describe(*s) + " is hidden";
        if (!p->enabled) {
            const WndState* label = Model().Find(p->disabledWhyShownIn);
            std::string why = label ? cp932::ToUtf8(label->text.view()) : std::string();
            // Joins the label's text (converted from CP932) with disabledWhy in parentheses, or
            // uses whichever one exists. For example, label "Closed period" with why "locked"
            // gives "control 1001 is disabled: Closed period (locked)".
            if (!why.empty() && !p->disabledWhy.empty()) {
                why += " (" + p->disabledWhy + ")";
            } else if (why.empty()) {
                why = p->disabledWhy;
            }
            return Describe(*s) + " is disabled" + (why.empty() ? "" : ": ") + why;
        }
    }
    return {};
}

void SetDisabledWhy(HWND control, std::string why, HWND shownIn) {
    // A handle unknown to the model is ignored.
    if (WndState* s = Model().Find(control)) {
        s->disabledWhy = std::move(why);
        s->disabledWhyShownIn = shownIn;
    }
}

std::string Click(HWND control) {
    WndState* s = Model().Find(control);
    if (!s) return "no such control";
    // Click does not test visibility or enabled state; CheckUsable answers that beforehand. Every
    // clickable kind takes the focus before its handler runs.
    switch (s->kind) {
        case Kind::PushButton:
            Model().SetFocus(control);
            detail::NotifyParentCommand(*s, BN_CLICKED);
            return {};
        case Kind::CheckBox:
            Model().SetFocus(control);
            // Only BS_AUTOCHECKBOX toggles here; any nonzero state, including 2, becomes 0. Other
            // check boxes are left for the handler.
            if ((s->style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
                detail::ButtonSetCheck(*s, s->check ? 0 : 1);
            detail::NotifyParentCommand(*s, BN_CLICKED);
            return {};
        case Kind::RadioButton:
            Model().SetFocus(control);
            // An auto radio checks itself and unchecks every other radio of its group.
            if ((s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                for (HWND r : detail::RadioGroup(*s))
                    detail::ButtonSetCheck(*Model().Find(r), r == control ? 1 : 0);
            }
            detail::NotifyParentCommand(*s, BN_CLICKED);
            return {};
        case Kind::Edit:
        case Kind::ListView:
        case Kind::ComboBox:
            Model().SetFocus(control);
            return {};
        default:
            return Describe(*s) + " cannot be clicked";
    }
}

std::string TypeText(HWND edit, const CString& text) {
    WndState* s = Model().Find(edit);
    if (!s) return "no such control";
    if (s->kind != Kind::Edit) return Describe(*s) + " is not an edit";
    Model().SetFocus(edit);
    // Selects all the text before typing, so the typed text replaces what the edit held.
    detail::EditSetSel(*s, 0, -1);
    detail::EditType(*s, text.view());
    return {};
}

std::string PressKey(HWND top, int vk, char ch, bool shift, bool ctrl, bool alt) {
    if (!Model().Find(top)) return "no window is open";
    // The modifier state is what GetKeyState reports during dispatch; it is cleared again before
    // returning.
    win::SetModifierState(shift, ctrl, alt);
    MSG msg;
    msg.hwnd = FocusWithin(top) ? Model().Focus() : top;
    msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(vk);
    bool handled = false;
    for (HWND h = msg.hwnd; h;) {
        WndState* s = Model().Find(h);
        if (!s) break;
        if (s->object && s->object->PreTranslateMessage(&msg)) {
            handled = true;
            break;
        }
        // Looked up again because the handler may have destroyed the window.
        s = Model().Find(h);
        if (!s || s->topLevel) break;
        h = s->parent;
    }
    // Rechecks `top`, which a handler may have closed.
    if (!handled && Model().Find(top)) detail::DeliverKey(top, msg, ch);
    win::SetModifierState(false, false, false);
    return {};
}

std::string CloseBox(HWND top) {
    WndState* s = Model().Find(top);
    if (!s) return "no window is open";
    // Without WS_SYSMENU the window has no close box. With one, closing acts as IDCANCEL, which a
    // disabled Cancel button blocks.
    if (!(s->style & WS_SYSMENU)) return "the window has no close box";
    SendIdCommand(top, IDCANCEL);
    return {};
}

std::string ActivatePage(HWND sheetWindow, int index) {
    WndState* s = Model().Find(sheetWindow);
    auto* sheet = s ? dynamic_cast<CPropertySheet*>(s->object) : nullptr;
    if (!sheet) return "the window is not a property sheet";
    if (index < 0 || index >= sheet->GetPageCount()) return "no page " + std::to_string(index);
    // A click on a tab focuses the tab control; the current page may refuse to be left.
    if (CTabCtrl* tab = sheet->GetTabControl()) Model().SetFocus(tab->m_hWnd);
    sheet->SetActivePage(index);
    return {};
}

std::string CheckRow(HWND list, int row, bool checked) {
    WndState* s = Model().Find(list);
    if (!s || s->kind != Kind::ListView) return "not a list view";
    // The list must show check boxes and the row must exist before it is focused and set.
    if (!(s->listExStyle & LVS_EX_CHECKBOXES)) return Describe(*s) + " has no check boxes";
    if (row < 0 || row >= static_cast<int>(s->rows.size()))
        return Describe(*s) + " has no row " + std::to_string(row);
    Model().SetFocus(list);
    detail::ListSetCheck(*s, row, checked);
    return {};
}

std::string RightClick(HWND control) {
    WndState* s = Model().Find(control);
    if (!s) return "no such control";
    if (s->kind != Kind::ListView) return Describe(*s) + " has no pop-up menu";
    Model().SetFocus(control);
    NMLISTVIEW nm;
    // Sends NM_RCLICK to the list's parent, as a right click on the list would.
    nm.hdr.code = NM_RCLICK;
    detail::NotifyParent(*s, &nm.hdr);
    return {};
}

// Searches depth first through every window under the control's top-level window. The first active
// tool tip that has a tool for this control supplies the text; the answer is empty when there is
// none.
CString ToolTipOf(HWND control) {
    std::vector<HWND> pending{Model().TopLevelOf(control)};
    while (!pending.empty()) {
        const WndState* s = Model().Find(pending.back());
        pending.pop_back();
        if (!s) continue;
        pending.insert(pending.end(), s->children.begin(), s->children.end());
        if (s->kind != Kind::ToolTip || !s->active) continue;
        for (const Tool& tool : s->tools) {
            if (tool.window == control) return tool.text;
        }
    }
    return CString();
}

}  // namespace classlib
