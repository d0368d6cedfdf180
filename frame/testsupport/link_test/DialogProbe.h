// A conditions dialog as the user saw it: every control's state taken when the dialog opened and
// when it was cancelled, by a probe that derives from the program's own dialog class.
#pragma once

#include <map>
#include <span>
#include <string>

#include "classlib/Model.h"
#include "classlib/classlib.h"
#include "win/mbcs.h"

namespace link_test {

struct ControlSeen {
    bool enabled = false;
    bool visible = false;
    int check = 0;
    std::string text;  // UTF-8
    RECT rect{};
};

struct Snapshot {
    std::map<int, ControlSeen> controls;  // every control of the dialog, by its id
    int height = 0;
    int focus = 0;  // the focused control's id, 0 for none
    // The focused control is an edit with the whole of its text selected.
    bool wholeTextSelected = false;

    // The one checked control among `ids`: 0 for none, -1 for more than one.
    int Checked(std::span<const int> ids) const {
        int checked = 0;
        for (int id : ids) {
            if (controls.at(id).check) checked = checked ? -1 : id;
        }
        return checked;
    }
    bool Has(int id) const { return controls.contains(id); }
};

inline Snapshot TakeSnapshot(const CWnd& dialog) {
    Snapshot s;
    for (HWND child : dialog.State()->children) {
        const classlib::WndState* state = classlib::WindowModel::Get().Find(child);
        if (state == nullptr) continue;
        s.controls[state->id] = {state->enabled, state->visible, state->check,
                                 cp932::ToUtf8(state->text.view()), state->rect};
    }
    CRect window;
    dialog.GetWindowRect(&window);
    s.height = window.Height();
    if (CWnd* focus = CWnd::GetFocus()) {
        s.focus = focus->GetDlgCtrlID();
        if (const auto* state = focus->State(); state && state->kind == classlib::Kind::Edit) {
            s.wholeTextSelected = state->selStart == 0 && state->selEnd == state->text.GetLength();
        }
    }
    return s;
}

// The program's conditions dialog `Dialog`, recorded as it opened and as it was cancelled.
template <class Dialog>
class ProbeEntry : public Dialog {
public:
    using Dialog::Dialog;
    Snapshot atInit, atCancel;

protected:
    BOOL OnInitDialog() override {
        BOOL result = Dialog::OnInitDialog();
        atInit = TakeSnapshot(*this);
        return result;
    }
    void OnCancel() override {
        atCancel = TakeSnapshot(*this);
        Dialog::OnCancel();
    }
};

}  // namespace link_test
