// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets, and
// the model's CP932 text is converted explicitly where it crosses into a window and back.
#include "GuiHostImpl.h"

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

namespace ui::gui {

// ---- Windows to model
// ----------------------------------------------------------------------------

bool GuiHost::Accepting(HWND top) const {
    return !m_inRepaint && m_nativeModal == 0 && !m_frames.empty() && m_frames.back().top == top &&
           !m_frames.back().busy && !m_frames.back().destroyed;
}

void GuiHost::EndIfEnded() {
    if (m_frames.empty()) return;
    Frame& frame = m_frames.back();
    const WndState* state = Model().Find(frame.top);
    if ((!state || state->ended) && frame.dialog->IsModal()) frame.dialog->EndModal(wxID_OK);
}

void GuiHost::Bind(const WndState& state, wxWindow* window) {
    HWND hwnd = state.hwnd;
    HWND top = Model().TopLevelOf(hwnd);
    auto refresh = [this, hwnd] {
        // An input the model did not take: show the model's state again.
        m_dirty.insert(hwnd);
        Flush();
    };
    switch (state.kind) {
        case Kind::Dialog:
            if (!state.topLevel) break;
            window->Bind(wxEVT_CHAR_HOOK, [this, hwnd](wxKeyEvent& e) { OnKey(hwnd, e); });
            window->Bind(wxEVT_CLOSE_WINDOW, [this, hwnd](wxCloseEvent& e) {
                if (e.CanVeto()) e.Veto();
                Act(hwnd, [&] { return classlib::CloseBox(hwnd); });
            });
            KeepUnminimised(*static_cast<wxTopLevelWindow*>(window));
            break;
        case Kind::PushButton:
            window->Bind(wxEVT_BUTTON, [this, hwnd, top](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
            });
            break;
        case Kind::CheckBox:
            window->Bind(wxEVT_CHECKBOX, [this, hwnd, top, refresh](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::RadioButton:
            window->Bind(wxEVT_RADIOBUTTON, [this, hwnd, top, refresh](wxCommandEvent&) {
                Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::Edit: {
            auto mouse = [this, hwnd, top](wxMouseEvent& e) {
                e.Skip();
                if (!Accepting(top)) return;
                m_widgets[hwnd].selectionInWindow = true;
                if (e.GetEventType() == wxEVT_LEFT_DOWN && Model().Focus() != hwnd)
                    Act(top, [&] { return classlib::Click(hwnd); });
            };
            window->Bind(wxEVT_LEFT_DOWN, mouse);
            window->Bind(wxEVT_LEFT_UP, mouse);
            // Text the toolkit changed by itself (its context menu, a middle-button paste) is
            // typed into the model, which keeps its rules.
            window->Bind(wxEVT_TEXT, [this, hwnd, top, refresh, window](wxCommandEvent&) {
                if (m_syncing) return;
                window->CallAfter([this, hwnd, top, refresh, window] {
                    std::string text = A(static_cast<wxTextCtrl*>(window)->GetValue());
                    const WndState* s = Model().Find(hwnd);
                    if (s && s->text.str() != text)
                        Act(top, [&] { return classlib::TypeText(hwnd, CString(text)); });
                    refresh();
                });
            });
            break;
        }
        case Kind::ListView:
            window->Bind(wxEVT_LIST_ITEM_CHECKED, [this, hwnd, top, refresh](wxListEvent& e) {
                Act(top,
                    [&] { return classlib::CheckRow(hwnd, static_cast<int>(e.GetIndex()), true); });
                refresh();
            });
            window->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this, hwnd, top, refresh](wxListEvent& e) {
                Act(top, [&] {
                    return classlib::CheckRow(hwnd, static_cast<int>(e.GetIndex()), false);
                });
                refresh();
            });
            // A right click anywhere in the list, on a row or on its empty part, notifies the
            // program, as the list does under Windows.
            window->Bind(wxEVT_CONTEXT_MENU, [this, hwnd, top](wxContextMenuEvent&) {
                Act(top, [&] { return classlib::RightClick(hwnd); });
            });
            window->Bind(wxEVT_LIST_ITEM_SELECTED, [this, hwnd, top, refresh](wxListEvent&) {
                if (Accepting(top) && Model().Focus() != hwnd)
                    Act(top, [&] { return classlib::Click(hwnd); });
                refresh();
            });
            break;
        case Kind::ComboBox:
            // The model has no action that picks an item: the list shows its choice only.
            window->Bind(wxEVT_CHOICE, [refresh](wxCommandEvent&) { refresh(); });
            break;
        case Kind::Tab:
            window->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING,
                         [this, hwnd, top, window](wxBookCtrlEvent& e) {
                             if (m_syncing) return;
                             // The sheet decides (the page may refuse to be left); the tabs follow
                             // the model.
                             e.Veto();
                             int page = e.GetSelection();
                             window->CallAfter([this, hwnd, top, page] {
                                 Act(top, [&] { return classlib::ActivatePage(top, page); });
                                 m_dirty.insert(hwnd);
                                 Flush();
                             });
                         });
            break;
        default:
            break;
    }
}

}  // namespace ui::gui
