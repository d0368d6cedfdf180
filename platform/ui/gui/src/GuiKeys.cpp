// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "GuiHostImpl.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace ui::gui {
namespace {

// The virtual key a US keyboard gives a punctuation character, shifted or not.
int PunctuationKey(char c) {
    // Each entry's string lists the characters of one key, so the unshifted and the shifted
    // character of that key share one entry and one key code.
    static const struct {
        const char* chars;
        int vk;
    } table[] = {
        {";:", 0xBA}, {"=+", 0xBB}, {",<", 0xBC},  {"-_", 0xBD}, {".>", 0xBE},  {"/?", 0xBF},
        {"`~", 0xC0}, {"[{", 0xDB}, {"\\|", 0xDC}, {"]}", 0xDD}, {"'\"", 0xDE}, {")", '0'},
        {"!", '1'},   {"@", '2'},   {"#", '3'},    {"$", '4'},   {"%", '5'},    {"^", '6'},
        {"&", '7'},   {"*", '8'},   {"(", '9'},
    };
    // The scan returns the first entry whose string contains c. For example ':' is found in ";:"
    // and gets that entry's code. A character in no entry gives 0, so the caller ends up with a
    // press that has text but no key code.
    for (const auto& entry : table) {
        if (std::string_view(entry.chars).find(c) != std::string_view::npos) return entry.vk;
    }
    return 0;
}

// Named keys are matched in the switch first. Then come function keys, numpad digits, letters and
// digits, other printable ASCII, and last the non-ASCII symbols. A key that matches none of these
// returns an empty KeyPress, which OnKey drops.
KeyPress Translate(const wxKeyEvent& event) {
    int code = event.GetKeyCode();
    // On GTK the raw code is the key symbol, which already carries Shift and Caps Lock.
    unsigned raw = event.GetRawKeyCode();
    // A raw symbol in the printable ASCII range becomes the press's character; anything else gives
    // 0, which later steps treat as "not printable".
    char printable = raw >= 0x20 && raw <= 0x7E ? static_cast<char>(raw) : 0;
    // Only the arrow, Home, End and Page keys are built with true as the third argument.
    auto nav = [](int vk) { return KeyPress(vk, 0, true); };
    switch (code) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return {VK_RETURN};
        case WXK_ESCAPE:
            return {VK_ESCAPE};
        case WXK_TAB:
        case WXK_NUMPAD_TAB:
            return {VK_TAB};
        case WXK_BACK:
            return {VK_BACK};
        case WXK_SPACE:
        case WXK_NUMPAD_SPACE:
            // Space carries ' ' as its character so that an edit can insert it.
            return {VK_SPACE, ' '};
        case WXK_DELETE:
        case WXK_NUMPAD_DELETE:
            // Delete carries no character; EditKey treats it as a forward delete when neither Ctrl
            // nor Shift is down.
            return {kVkDelete};
        case WXK_SHIFT:
            return {VK_SHIFT};
        case WXK_CONTROL:
            return {VK_CONTROL};
        case WXK_ALT:
            return {VK_MENU};
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            return nav(kVkLeft);
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            return nav(kVkRight);
        case WXK_UP:
        case WXK_NUMPAD_UP:
            return nav(kVkUp);
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            return nav(kVkDown);
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            return nav(kVkHome);
        case WXK_END:
        case WXK_NUMPAD_END:
            return nav(kVkEnd);
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            return nav(kVkPageUp);
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            return nav(kVkPageDown);
        case WXK_INSERT:
        case WXK_NUMPAD_INSERT:
            return {kVkInsert};
        case WXK_NUMPAD_ADD:
            return {0x6B, '+'};
        case WXK_NUMPAD_SUBTRACT:
            return {0x6D, '-'};
        case WXK_NUMPAD_MULTIPLY:
            return {0x6A, '*'};
        case WXK_NUMPAD_DIVIDE:
            return {0x6F, '/'};
        case WXK_NUMPAD_DECIMAL:
            return {0x6E, '.'};
        default:
            break;
    }
    // Both key sets are taken as consecutive runs, so the offset carries over: WXK_F3 gives VK_F1
    // + 2.
    if (code >= WXK_F1 && code <= WXK_F24) return {VK_F1 + (code - WXK_F1)};
    // For example WXK_NUMPAD7 gives VK_NUMPAD0 + 7 with the character '7'.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return {VK_NUMPAD0 + (code - WXK_NUMPAD0), static_cast<char>('0' + (code - WXK_NUMPAD0))};
    // The key code is the upper-case letter or digit, while the character comes from the raw
    // symbol. An unshifted a therefore gives code 'A' with character 'a'.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return {code, printable};
    // For other printable ASCII the key code comes from the punctuation table; a character missing
    // from the table keeps code 0 but still carries its text.
    if (printable) return {PunctuationKey(printable), printable};
    // Key symbols of Latin-1 are their code point; others carry it with 0x01000000.
    unsigned point = raw >= 0xA0 && raw <= 0xFF           ? raw
                     : (raw & 0xFF000000u) == 0x01000000u ? raw & 0xFFFFFFu
                                                          : 0;
    // For example raw 0xE9 gives point 0xE9, and raw 0x010030A2 gives point 0x30A2. The press then
    // has no key code, so OnKey does not pass it to PressKey, and EditKey inserts its text.
    if (point) return KeyPress(0, 0, false, wxString(wxUniChar(point)));
    // A key whose raw symbol lies in neither range gives an empty press, and OnKey ignores it.
    return {};
}

}  // namespace

// Runs only after OnKey let the window move the caret itself and set selectionInWindow. The flag
// is cleared first, so each hand-off is read back once. The window's selection is then copied into
// the model.
void GuiHost::TakeSelectionFromWindow(HWND edit) {
    auto it = m_widgets.find(edit);
    const WndState* state = Model().Find(edit);
    if (it == m_widgets.end() || !state || !it->second.selectionInWindow) return;
    it->second.selectionInWindow = false;
    long from = 0;
    long to = 0;
    // The window gives character positions; BytesBefore turns them into offsets into the model's
    // byte text before EM_SETSEL stores them.
    static_cast<wxTextCtrl*>(it->second.window)->GetSelection(&from, &to);
    std::string_view bytes = state->text.view();
    if (CWnd* object = state->object)
        object->SendMessage(EM_SETSEL, static_cast<WPARAM>(BytesBefore(bytes, from)),
                            BytesBefore(bytes, to));
}

// erase picks what happens when the selection is empty: -1 removes the character before the caret,
// 1 removes the one after it, and 0 removes nothing. The whole new text is typed again, and the
// caret is then put just before the kept tail.
void GuiHost::ReplaceSelection(HWND top, HWND edit, const std::string& insert, int erase) {
    const WndState* state = Model().Find(edit);
    if (!state) return;
    // A digits-only edit refuses a character that is not a digit and keeps what it holds.
    if ((state->style & ES_NUMBER) &&
        std::any_of(insert.begin(), insert.end(), [](char c) { return c < '0' || c > '9'; })) {
        wxBell();
        return;
    }
    std::string text = state->text.str();
    std::size_t start =
        static_cast<std::size_t>(std::clamp(state->selStart, 0, static_cast<int>(text.size())));
    std::size_t end = static_cast<std::size_t>(
        std::clamp(state->selEnd, static_cast<int>(start), static_cast<int>(text.size())));
    if (start == end && erase < 0 && start > 0) {
        std::size_t prev = 0;
        // CP932 characters are one or two bytes, so the code cannot step backwards. It walks
        // forward from 0 to the start of the character that ends at start. For "a" plus a two-byte
        // character with start 3: i=0 sets prev 0, i=1 sets prev 1, and i=3 stops, so start
        // becomes 1 and both bytes go.
        for (std::size_t i = 0; i < start; i += cp932::CharLength(text, i)) prev = i;
        start = prev;
    } else if (start == end && erase > 0 && end < text.size()) {
        // Forward delete takes the whole character at end, one or two bytes.
        end += cp932::CharLength(text, end);
    }
    // The tail is kept to find the caret's place once the edit's rules have shaped the new text.
    std::string tail = text.substr(end);
    // Typing the whole text again keeps the edit's rules (digits only, limit) for the new part.
    Act(top,
        [&] { return classlib::TypeText(edit, CString(text.substr(0, start) + insert + tail)); });
    // The edit's state is looked up again after typing rather than reusing the pointer taken
    // before it.
    const WndState* after = Model().Find(edit);
    if (!after || !after->object) return;
    int length = after->text.GetLength();
    // The caret goes to the new length minus the tail. For example "abcd" with selection [1,3) and
    // insert "X" gives "aXd": length 3 minus tail "d" puts the caret at 2, after X. This holds
    // even if a limit trimmed the insert; max keeps it at or above 0.
    int caret = std::max(0, length - static_cast<int>(tail.size()));
    after->object->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), caret);
    // Flush carries the new text and caret into the widget.
    Flush();
}

// This is the edit's own handling of a key the model left alone. With Alt down, or for a missing
// or disabled edit, nothing happens. Branches are tried in order: Backspace, Delete, Ctrl+A,
// Ctrl+C/X, Ctrl+V, then plain text.
void GuiHost::EditKey(HWND top, HWND edit, const KeyPress& key, bool shift, bool ctrl, bool alt) {
    if (alt) return;
    const WndState* state = Model().Find(edit);
    if (!state || !state->enabled) return;
    // Copies the model's selected bytes on demand, clamped the same way ReplaceSelection clamps
    // them.
    auto selected = [&] {
        std::string text = state->text.str();
        int a = std::clamp(state->selStart, 0, static_cast<int>(text.size()));
        int b = std::clamp(state->selEnd, a, static_cast<int>(text.size()));
        return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    };
    // Backspace works with or without Shift, while Delete needs neither Shift nor Ctrl.
    if (key.vk == VK_BACK && !ctrl) {
        ReplaceSelection(top, edit, std::string(), -1);
    } else if (key.vk == kVkDelete && !ctrl && !shift) {
        ReplaceSelection(top, edit, std::string(), 1);
    } else if (ctrl && key.vk == 'A') {
        // A selection of 0 to -1 selects the whole text; Flush then shows it in the window.
        state->object->SendMessage(EM_SETSEL, 0, -1);
        Flush();
    } else if (ctrl && (key.vk == 'C' || key.vk == 'X')) {
        std::string text = selected();
        if (!text.empty() && wxTheClipboard->Open()) {
            // An empty selection leaves the clipboard as it was.
            wxTheClipboard->SetData(new wxTextDataObject(W(text)));
            wxTheClipboard->Close();
        }
        // Cut replaces the selection with nothing; with an empty selection the text is typed again
        // unchanged.
        if (key.vk == 'X') ReplaceSelection(top, edit, std::string(), 0);
    } else if (ctrl && key.vk == 'V') {
        wxString pasted;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
                pasted = data.GetText();
            wxTheClipboard->Close();
        }
        // Line breaks are removed, so "12\r\n34" is pasted as "1234"; A then turns it back into
        // the model's bytes.
        pasted.Replace("\r", "");
        pasted.Replace("\n", "");
        if (!pasted.empty()) ReplaceSelection(top, edit, A(pasted), 0);
    } else if (!key.text.empty() && !ctrl) {
        // Typed text replaces the selection, unless Ctrl is down.
        ReplaceSelection(top, edit, A(key.text), 0);
    }
}

// The key is translated and the window's selection taken back. The key is then sent to the model.
// If the window and its focus survive, the focused control's default action follows.
void GuiHost::OnKey(HWND top, wxKeyEvent& event) {
    // Its destructor reports the window on every way out of OnKey, including the early returns.
    struct ReportAfter {
        GuiHost* host;
        HWND top;
        ~ReportAfter() { host->Report(top); }
    } after{this, top};
    // Every key goes through the model; the toolkit's own dialog keys never run.
    if (!Accepting(top)) return;
    KeyPress key = Translate(event);
    // A key that Translate could not map is dropped.
    if (!key.vk && key.text.empty()) return;
    bool shift = event.ShiftDown();
    bool ctrl = event.ControlDown();
    bool alt = event.AltDown();
    HWND focus = Model().Focus();
    const WndState* focused = Model().Find(focus);
    // The focused control is acted on only when it belongs to this top-level window, so a key
    // never edits a control of another window.
    bool inTop = focused && Model().TopLevelOf(focus) == top;
    bool edit = inTop && focused->kind == Kind::Edit;
    // Before the model sees the key, any selection the window moved itself is pulled back into the
    // model.
    if (edit) TakeSelectionFromWindow(focus);
    // This snapshot shows later whether the model's handling changed the text.
    std::string before = edit ? focused->text.str() : std::string();
    // Only presses with a key code go to the model; text-only presses go straight to EditKey.
    if (key.vk) Act(top, [&] { return classlib::PressKey(top, key.vk, key.ch, shift, ctrl, alt); });
    // If the model's handling stopped input, moved the focus or destroyed the control, the default
    // action is skipped.
    if (!Accepting(top) || Model().Focus() != focus || !Model().Find(focus)) return;
    // What a control does itself with a key nobody else used.
    const WndState* state = Model().Find(focus);
    if (edit) {
        // A caret move that the model left unchanged is handed to the text control so it moves the
        // caret itself. The flag makes the next key read that selection back.
        if (key.caretMove && !ctrl && !alt && state->text.str() == before) {
            m_widgets[focus].selectionInWindow = true;
            event.DoAllowNextEvent();
            event.Skip();
            return;
        }
        EditKey(top, focus, key, shift, ctrl, alt);
    } else if (inTop && state->kind == Kind::RadioButton && !ctrl && !alt &&
               (key.vk == kVkLeft || key.vk == kVkUp || key.vk == kVkRight || key.vk == kVkDown)) {
        // Arrow keys move to the next radio of the group and check it.
        if (HWND next = NextRadio(*state, key.vk == kVkRight || key.vk == kVkDown)) {
            // Focus moves before the click, inside the same model action.
            Act(top, [&] {
                Model().SetFocus(next);
                return classlib::Click(next);
            });
        }
    } else if (inTop && key.vk == VK_SPACE && !shift && !ctrl && !alt &&
               (state->kind == Kind::PushButton || state->kind == Kind::CheckBox ||
                state->kind == Kind::RadioButton)) {
        // Space clicks a focused button, check box or radio.
        Act(top, [&] { return classlib::Click(focus); });
    }
}

}  // namespace ui::gui
