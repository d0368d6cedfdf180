/*
 * Backs the control wrappers with per-window WndState records held by Model(). Wrapper methods
 * either send a message that ControlMessage applies to the record, or read and write the record
 * directly through State(). Each change is reported with Model().Notify and a Change kind. Edit
 * text changes reach the parent's object through OnCommand, and list check changes through
 * OnNotify. Menus keep their items inside CMenu, and TrackPopupMenu asks the current Host which
 * item to pick.
 */
#include "classlib/Controls.h"

#include <algorithm>
#include <cstring>

#include "Internal.h"
#include "classlib/Actions.h"
#include "classlib/Host.h"
#include "win/mbcs.h"

using classlib::Kind;
using classlib::WndState;
using classlib::detail::Model;

namespace classlib::detail {

// Packs the arguments like WM_COMMAND: the low word is the control id, the high word the code, and
// lParam the control's handle. Nothing happens when the parent is unknown or has no object.
void NotifyParentCommand(const WndState& control, UINT code) {
    WndState* parent = Model().Find(control.parent);
    if (!parent || !parent->object) return;
    HWND from = control.hwnd;
    parent->object->OnCommand(MAKEWPARAM(static_cast<WORD>(control.id), static_cast<WORD>(code)),
                              reinterpret_cast<LPARAM>(from));
}

// Fills the sender fields of the header before handing it to the parent's OnNotify. The result
// stays 0 when there is no parent object or the handler leaves it unset.
LRESULT NotifyParent(const WndState& control, NMHDR* header) {
    WndState* parent = Model().Find(control.parent);
    if (!parent || !parent->object) return 0;
    header->hwndFrom = control.hwnd;
    header->idFrom = static_cast<UINT_PTR>(control.id);
    LRESULT result = 0;
    parent->object->OnNotify(static_cast<WPARAM>(control.id), reinterpret_cast<LPARAM>(header),
                             &result);
    return result;
}

void SetText(WndState& state, const CString& text) {
    // Setting identical text is a no-op, so neither Notify nor EN_CHANGE is raised.
    if (state.text == text) return;
    state.text = text;
    HWND window = state.hwnd;
    // New text in an edit collapses the selection to a caret at 0.
    if (state.kind == Kind::Edit) state.selStart = state.selEnd = 0;
    Model().Notify(window, Change::Text);
    if (state.kind == Kind::Edit) NotifyParentCommand(state, EN_CHANGE);
}

int EditLimit(const WndState& edit) {
    // A limit of zero or less means the default of 30000 bytes.
    return edit.limit > 0 ? edit.limit : 30000;
}

void EditSetSel(WndState& edit, int start, int end) {
    int length = edit.text.GetLength();
    // A negative start collapses the selection to a caret at the old end, clamped into the text.
    if (start < 0) {
        edit.selStart = edit.selEnd = std::clamp(edit.selEnd, 0, length);
    } else {
        // A negative or too-large end means the end of the text, and the two ends are ordered, so
        // a selection of (5, 2) is stored as 2..5.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        edit.selStart = std::min(start, end);
        edit.selEnd = std::max(start, end);
    }
    Model().Notify(edit.hwnd, Change::Value);
}

// Simulates typing text over the selection. Characters are taken one at a time using
// cp932::CharLength. Any character refused by the digit rule or the limit is dropped, while later
// characters are still tried. The caret ends after the last inserted character. Returns false if
// any character was refused.
bool EditType(WndState& edit, std::string_view text) {
    // One character a digits-only edit refuses leaves the edit, its selection included, as it was.
    if ((edit.style & ES_NUMBER) && !text.empty() && cp932::CharLength(text, 0) == text.size() &&
        !(text.size() == 1 && text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    std::string current = edit.text.str();
    // The stored selection is clamped so that start <= end <= size before the text is split around
    // it.
    std::size_t start =
        static_cast<std::size_t>(std::clamp(edit.selStart, 0, static_cast<int>(current.size())));
    std::size_t end = static_cast<std::size_t>(
        std::clamp(edit.selEnd, static_cast<int>(start), static_cast<int>(current.size())));
    std::string head = current.substr(0, start);
    std::string tail = current.substr(end);
    bool accepted = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t n = cp932::CharLength(text, pos);
        std::string_view ch = text.substr(pos, n);
        bool digit = n == 1 && ch[0] >= '0' && ch[0] <= '9';
        // The limit counts bytes of the whole result, tail included. With limit 5 and text "abc",
        // typing "xyz" at the end inserts "xy" (5 bytes) and refuses "z" (6 bytes).
        if (((edit.style & ES_NUMBER) && !digit) ||
            head.size() + tail.size() + n > static_cast<std::size_t>(EditLimit(edit))) {
            accepted = false;
        } else {
            head += ch;
        }
        pos += n;
    }
    int caret = static_cast<int>(head.size());
    HWND window = edit.hwnd;
    // SetText zeroes the selection and raises Notify and EN_CHANGE, so the caret is set
    // afterwards, and only if Find still returns a record for the saved handle.
    SetText(edit, CString(head + tail));
    if (WndState* again = Model().Find(window)) again->selStart = again->selEnd = caret;
    return accepted;
}

void ButtonSetCheck(WndState& button, int check) {
    // An unchanged check value raises no Notify.
    if (button.check == check) return;
    button.check = check;
    Model().Notify(button.hwnd, Change::Value);
}

// Collects the radio buttons in the same WS_GROUP run among the parent's children, in child order.
// A control with no known parent, or one not listed among its parent's children, forms a group by
// itself.
std::vector<HWND> RadioGroup(const WndState& radio) {
    std::vector<HWND> group;
    const WndState* parent = Model().Find(radio.parent);
    if (!parent) return {radio.hwnd};
    const auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), radio.hwnd);
    if (it == siblings.end()) return {radio.hwnd};
    // Back to the control that starts the group, then forward to the next group.
    auto first = it;
    while (first != siblings.begin() && !(Model().Find(*first)->style & WS_GROUP)) --first;
    // Non-radio siblings inside the run are skipped but do not end it; only the next WS_GROUP
    // control does. From D in [A(group, radio), B(radio), C(static), D(radio), E(group, radio)]
    // the result is A, B, D.
    for (auto i = first; i != siblings.end(); ++i) {
        const WndState* s = Model().Find(*i);
        if (i != first && (s->style & WS_GROUP)) break;
        if (s->kind == Kind::RadioButton) group.push_back(*i);
    }
    return group;
}

void ProgressSetRange(WndState& bar, int lower, int upper) {
    bar.lower = lower;
    bar.upper = upper;
    // The bounds may come in either order, and the position is pulled inside them: pos 50 with
    // range (10, 0) becomes 10.
    bar.pos = std::clamp(bar.pos, std::min(lower, upper), std::max(lower, upper));
    Model().Notify(bar.hwnd, Change::Value);
}

// Returns the previous position and notifies only when the position changes; a target outside the
// range sticks at the nearer bound.
int ProgressSetPos(WndState& bar, int pos) {
    int old = bar.pos;
    bar.pos = std::clamp(pos, std::min(bar.lower, bar.upper), std::max(bar.lower, bar.upper));
    if (bar.pos != old) Model().Notify(bar.hwnd, Change::Value);
    return old;
}

// Out-of-range rows and unchanged checks do nothing. Otherwise the row is updated, Notify is
// raised, then the parent gets LVN_ITEMCHANGED with state values 0x2000 for checked and 0x1000 for
// unchecked.
void ListSetCheck(WndState& list, int row, bool checked) {
    if (row < 0 || row >= static_cast<int>(list.rows.size())) return;
    ListRow& r = list.rows[static_cast<std::size_t>(row)];
    if (r.checked == checked) return;
    UINT oldState = r.checked ? 0x2000u : 0x1000u;
    r.checked = checked;
    Model().Notify(list.hwnd, Change::Value);
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.uOldState = oldState;
    nm.uNewState = checked ? 0x2000u : 0x1000u;
    NotifyParent(list, &nm.hdr);
}

// Applies one message to a control record. Returns true when the message is consumed, with result
// filled, and false so the caller can fall back. The text messages apply to every kind; the rest
// are dispatched by state.kind.
bool ControlMessage(WndState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_SETTEXT:
            SetText(state, CString(reinterpret_cast<LPCSTR>(lParam)));
            return true;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return true;
            // wParam is the buffer size including the terminator, so the text is cut by
            // cp932::CutAt to at most wParam - 1 bytes. The result is the copied byte count
            // without the NUL.
            std::string_view cut = cp932::CutAt(state.text.view(), wParam - 1);
            std::memcpy(buffer, cut.data(), cut.size());
            buffer[cut.size()] = '\0';
            result = static_cast<LRESULT>(cut.size());
            return true;
        }
        default:
            break;
    }
    switch (state.kind) {
        case Kind::Edit:
            switch (message) {
                case EM_SETSEL:
                    EditSetSel(state, static_cast<int>(wParam), static_cast<int>(lParam));
                    return true;
                case EM_GETSEL:
                    // Either output pointer may be null. The packed result keeps only the low 16
                    // bits of each end.
                    if (wParam)
                        *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(state.selStart);
                    if (lParam)
                        *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(state.selEnd);
                    result = static_cast<LRESULT>(MAKEWPARAM(static_cast<WORD>(state.selStart),
                                                             static_cast<WORD>(state.selEnd)));
                    return true;
                case EM_LIMITTEXT:
                    // Stores the raw value; EM_GETLIMITTEXT then reports 30000 while it is zero.
                    state.limit = static_cast<int>(wParam);
                    return true;
                case EM_GETLIMITTEXT:
                    result = EditLimit(state);
                    return true;
                // Accepted with no effect on the record.
                case EM_SCROLLCARET:
                    return true;
                default:
                    return false;
            }
        case Kind::PushButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
            switch (message) {
                case BM_GETCHECK:
                    result = state.check;
                    return true;
                case BM_SETCHECK:
                    ButtonSetCheck(state, static_cast<int>(wParam));
                    return true;
                case BM_CLICK: {
                    // The string returned by Click is discarded.
                    std::string ignored = classlib::Click(state.hwnd);
                    return true;
                }
                default:
                    return false;
            }
        case Kind::Progress:
            switch (message) {
                case PBM_SETRANGE: {
                    // The previous range is packed into the result before the new bounds are
                    // applied. The new bounds are read from lParam as signed 16-bit words.
                    result =
                        MAKEWPARAM(static_cast<WORD>(state.lower), static_cast<WORD>(state.upper));
                    ProgressSetRange(
                        state, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                        static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
                    return true;
                }
                case PBM_SETRANGE32:
                    result =
                        MAKEWPARAM(static_cast<WORD>(state.lower), static_cast<WORD>(state.upper));
                    ProgressSetRange(state, static_cast<int>(wParam), static_cast<int>(lParam));
                    return true;
                case PBM_SETPOS:
                    result = ProgressSetPos(state, static_cast<int>(wParam));
                    return true;
                case PBM_DELTAPOS:
                    // The delta is added to the current position; the old position is returned
                    // through ProgressSetPos.
                    result = ProgressSetPos(state, state.pos + static_cast<int>(wParam));
                    return true;
                case PBM_SETSTEP:
                    // Returns the previous step before storing the new one.
                    result = state.step;
                    state.step = static_cast<int>(wParam);
                    return true;
                case PBM_STEPIT:
                    // Advances by step and stops at the range bound; the position does not wrap.
                    result = ProgressSetPos(state, state.pos + state.step);
                    return true;
                case PBM_GETPOS:
                    result = state.pos;
                    return true;
                default:
                    return false;
            }
        case Kind::ListView:
            // This is the only list message handled; other list operations edit the record
            // directly through State().
            if (message == LVM_DELETEALLITEMS) {
                state.rows.clear();
                Model().Notify(state.hwnd, Change::Value);
                result = TRUE;
                return true;
            }
            return false;
        case Kind::ToolTip:
            switch (message) {
                case TTM_ACTIVATE:
                    // Any nonzero wParam activates the tooltip.
                    state.active = wParam != 0;
                    return true;
                case TTM_SETMAXTIPWIDTH:
                    // Returns the previous width and stores the one in lParam.
                    result = state.maxTipWidth;
                    state.maxTipWidth = static_cast<int>(lParam);
                    return true;
                case TTM_GETTOOLCOUNT:
                    result = static_cast<LRESULT>(state.tools.size());
                    return true;
                // Relayed events are accepted and ignored.
                case TTM_RELAYEVENT:
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace classlib::detail

using namespace classlib::detail;

namespace {
// Calls the base CWnd::Create explicitly and returns the new record only when creation succeeds.
WndState* CreateChild(CWnd& self, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id) {
    return self.CWnd::Create(cls, text, style, rect, parent, id) ? self.State() : nullptr;
}
}  // namespace

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(*this, WC_STATIC, text, style, rect, parent, id) != nullptr;
}

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(*this, WC_BUTTON, text, style, rect, parent, id) != nullptr;
}

int CButton::GetCheck() const {
    // The const getter casts away const so it can send the query message.
    return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}
UINT CButton::GetButtonStyle() const {
    // Keeps only the low byte of the window style.
    return GetStyle() & 0xFF;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(*this, WC_EDIT, "", style, rect, parent, id) != nullptr;
}
void CEdit::SetLimitText(UINT maxBytes) {
    SendMessage(EM_LIMITTEXT, maxBytes);
}
UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}
// The third argument is ignored.
void CEdit::SetSel(int start, int end, BOOL) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}
void CEdit::GetSel(int& start, int& end) const {
    // Reads the record directly rather than sending EM_GETSEL; a window without a record reports 0
    // and 0.
    const WndState* s = State();
    start = s ? s->selStart : 0;
    end = s ? s->selEnd : 0;
}
void CEdit::ReplaceSel(LPCSTR text, BOOL) {
    WndState* s = State();
    if (!s) return;
    // Unlike typing, a program's replacement is not held to digits or the limit.
    std::string current = s->text.str();
    std::size_t start =
        static_cast<std::size_t>(std::clamp(s->selStart, 0, static_cast<int>(current.size())));
    std::size_t end = static_cast<std::size_t>(
        std::clamp(s->selEnd, static_cast<int>(start), static_cast<int>(current.size())));
    std::string insert = text ? text : "";
    HWND window = m_hWnd;
    // As in EditType, SetText notifies first, and the caret is placed after the inserted text only
    // if the window still has a record.
    SetText(*s, CString(current.substr(0, start) + insert + current.substr(end)));
    if (WndState* again = Model().Find(window))
        again->selStart = again->selEnd = static_cast<int>(start + insert.size());
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(*this, PROGRESS_CLASS, "", style, rect, parent, id) != nullptr;
}
void CProgressCtrl::SetRange(short lower, short upper) {
    // Both bounds are packed into lParam as 16-bit words, which ControlMessage reads back as
    // signed values.
    SendMessage(
        PBM_SETRANGE, 0,
        static_cast<LPARAM>(MAKEWPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper))));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    const WndState* s = State();
    lower = s ? s->lower : 0;
    upper = s ? s->upper : 0;
}
int CProgressCtrl::SetPos(int pos) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::GetPos() const {
    return static_cast<int>(const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETPOS));
}
int CProgressCtrl::OffsetPos(int delta) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}
int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)));
}
int CProgressCtrl::StepIt() {
    return static_cast<int>(SendMessage(PBM_STEPIT));
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateChild(*this, WC_LISTVIEW, "", style, rect, parent, id) != nullptr;
}

// Returns the previous extended style and reports a Change::Look.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    WndState* s = State();
    if (!s) return 0;
    DWORD old = s->listExStyle;
    s->listExStyle = exStyle;
    Model().Notify(m_hWnd, classlib::Change::Look);
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
    const WndState* s = State();
    return s ? s->listExStyle : 0;
}

// The format and subitem arguments are ignored. An index past the end appends, and the actual
// position is returned. Headings and widths live in parallel vectors, so both get the same
// insertion index.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int, int width, int) {
    WndState* s = State();
    if (!s || column < 0) return -1;
    std::size_t at = std::min(static_cast<std::size_t>(column), s->columns.size());
    s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), CString(heading));
    s->columnWidths.insert(s->columnWidths.begin() + static_cast<std::ptrdiff_t>(at), width);
    Model().Notify(m_hWnd, classlib::Change::Look);
    return static_cast<int>(at);
}

// Erases the same index from both parallel vectors to keep them aligned.
BOOL CListCtrl::DeleteColumn(int column) {
    WndState* s = State();
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    s->columns.erase(s->columns.begin() + column);
    s->columnWidths.erase(s->columnWidths.begin() + column);
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    WndState* s = State();
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    s->columnWidths[static_cast<std::size_t>(column)] = width;
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const {
    const WndState* s = State();
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return 0;
    return s->columnWidths[static_cast<std::size_t>(column)];
}

// An index past the end appends; the new row holds only its label, as subitem 0.
int CListCtrl::InsertItem(int item, LPCSTR text) {
    WndState* s = State();
    if (!s || item < 0) return -1;
    std::size_t at = std::min(static_cast<std::size_t>(item), s->rows.size());
    classlib::ListRow row;
    row.texts.emplace_back(text);
    s->rows.insert(s->rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    Model().Notify(m_hWnd, classlib::Change::Value);
    return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size()) || subItem < 0) return FALSE;
    auto& texts = s->rows[static_cast<std::size_t>(item)].texts;
    // Pads the row's text vector with empty strings so any subitem index can be set.
    if (texts.size() <= static_cast<std::size_t>(subItem))
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    texts[static_cast<std::size_t>(subItem)] = CString(text);
    Model().Notify(m_hWnd, classlib::Change::Value);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    const WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size()) || subItem < 0) return CString();
    const auto& texts = s->rows[static_cast<std::size_t>(item)].texts;
    // Subitems that were never set read as empty.
    return static_cast<std::size_t>(subItem) < texts.size()
               ? texts[static_cast<std::size_t>(subItem)]
               : CString();
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR buffer, int maxCount) const {
    // Copies at most maxCount - 1 bytes, cut by cp932::CutAt, plus a NUL, and returns the byte
    // count without the NUL.
    if (!buffer || maxCount <= 0) return 0;
    CString text = GetItemText(item, subItem);
    std::string_view cut = cp932::CutAt(text.view(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size());
}

int CListCtrl::GetItemCount() const {
    const WndState* s = State();
    return s ? static_cast<int>(s->rows.size()) : 0;
}

BOOL CListCtrl::DeleteItem(int item) {
    WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return FALSE;
    s->rows.erase(s->rows.begin() + item);
    Model().Notify(m_hWnd, classlib::Change::Value);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    // Goes through LVM_DELETEALLITEMS so that ControlMessage clears the rows and notifies.
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

BOOL CListCtrl::SetCheck(int item, BOOL check) {
    WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return FALSE;
    // ListSetCheck raises LVN_ITEMCHANGED only when the check changes; TRUE is returned for any
    // valid row.
    ListSetCheck(*s, item, check != FALSE);
    return TRUE;
}

BOOL CListCtrl::GetCheck(int item) const {
    const WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return FALSE;
    return s->rows[static_cast<std::size_t>(item)].checked ? TRUE : FALSE;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return FALSE;
    s->rows[static_cast<std::size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    const WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return 0;
    return s->rows[static_cast<std::size_t>(item)].data;
}

// An item of -1 applies to every row. Only LVIS_SELECTED in mask has an effect, and Notify is
// raised even when no row matched.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    WndState* s = State();
    if (!s) return FALSE;
    for (int i = 0; i < static_cast<int>(s->rows.size()); ++i) {
        if (item != -1 && i != item) continue;
        if (mask & LVIS_SELECTED)
            s->rows[static_cast<std::size_t>(i)].selected = (state & LVIS_SELECTED) != 0;
    }
    Model().Notify(m_hWnd, classlib::Change::Value);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    const WndState* s = State();
    if (!s || item < 0 || item >= static_cast<int>(s->rows.size())) return 0;
    const auto& row = s->rows[static_cast<std::size_t>(item)];
    // Combines the selection bit with 0x2000 or 0x1000 for the check, then filters the result by
    // mask.
    UINT state = (row.selected ? LVIS_SELECTED : 0) | (row.checked ? 0x2000u : 0x1000u);
    return state & mask;
}

// Searches forward from start + 1, so a start of -1 begins at row 0. Without LVNI_SELECTED, the
// next row is returned whatever its state.
int CListCtrl::GetNextItem(int start, int flags) const {
    const WndState* s = State();
    if (!s) return -1;
    for (int i = start + 1; i < static_cast<int>(s->rows.size()); ++i) {
        if (!(flags & LVNI_SELECTED) || s->rows[static_cast<std::size_t>(i)].selected) return i;
    }
    return -1;
}

int CListCtrl::GetSelectionMark() const {
    // Returns the first selected row, or -1 if there is none.
    return GetNextItem(-1, LVNI_SELECTED);
}
// Accepted with no effect.
BOOL CListCtrl::EnsureVisible(int, BOOL) {
    return TRUE;
}

int CComboBox::AddString(LPCSTR text) {
    WndState* s = State();
    if (!s) return -1;
    s->items.emplace_back(text);
    // Always appends, so the returned index is the new last position.
    return static_cast<int>(s->items.size()) - 1;
}
int CComboBox::GetCount() const {
    const WndState* s = State();
    return s ? static_cast<int>(s->items.size()) : 0;
}
int CComboBox::GetCurSel() const {
    const WndState* s = State();
    return s ? s->curSel : -1;
}
int CComboBox::SetCurSel(int index) {
    WndState* s = State();
    if (!s) return -1;
    // An out-of-range index sets the selection to -1, and -1 is also returned.
    s->curSel = index >= 0 && index < static_cast<int>(s->items.size()) ? index : -1;
    return s->curSel;
}
void CComboBox::ResetContent() {
    if (WndState* s = State()) {
        s->items.clear();
        s->curSel = -1;
    }
}
void CComboBox::GetLBText(int index, CString& text) const {
    const WndState* s = State();
    text = s && index >= 0 && index < static_cast<int>(s->items.size())
               ? s->items[static_cast<std::size_t>(index)]
               : CString();
}

int CTabCtrl::GetItemCount() const {
    const WndState* s = State();
    return s ? static_cast<int>(s->items.size()) : 0;
}
int CTabCtrl::GetCurSel() const {
    const WndState* s = State();
    return s ? s->curSel : -1;
}
// Stores the index as given and returns the previous selection.
int CTabCtrl::SetCurSel(int index) {
    WndState* s = State();
    if (!s) return -1;
    int old = s->curSel;
    s->curSel = index;
    Model().Notify(m_hWnd, classlib::Change::Value);
    return old;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    if (!parent || !parent->State()) return FALSE;
    // Creates the record directly under the parent's handle with an empty rect and id 0, with
    // WS_CHILD always added, then attaches this wrapper to it.
    WndState& s = Model().Create(parent->m_hWnd, Kind::ToolTip, TOOLTIPS_CLASS, CString(),
                                 style | WS_CHILD, RECT{}, 0);
    Attach(s.hwnd);
    return TRUE;
}
void CToolTipCtrl::Activate(BOOL activate) {
    SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate));
}
int CToolTipCtrl::SetMaxTipWidth(int width) {
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, static_cast<LPARAM>(width)));
}
BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCSTR text) {
    WndState* s = State();
    if (!s || !tool) return FALSE;
    // Adding the same tool twice keeps both entries.
    s->tools.push_back(classlib::Tool{tool->m_hWnd, CString(text)});
    return TRUE;
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* tool) {
    WndState* s = State();
    if (!s || !tool) return;
    for (auto& t : s->tools) {
        // Every entry for the tool is updated.
        if (t.window == tool->m_hWnd) t.text = CString(text);
    }
}
void CToolTipCtrl::GetText(CString& text, CWnd* tool) const {
    text.Empty();
    const WndState* s = State();
    if (!s || !tool) return;
    for (const auto& t : s->tools) {
        // The last matching entry wins; with no match the text stays empty.
        if (t.window == tool->m_hWnd) text = t.text;
    }
}
int CToolTipCtrl::GetToolCount() const {
    return static_cast<int>(const_cast<CToolTipCtrl*>(this)->SendMessage(TTM_GETTOOLCOUNT));
}
void CToolTipCtrl::RelayEvent(LPMSG msg) {
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

BOOL CMenu::CreatePopupMenu() {
    // Handles come from one counter starting at 0x20000 and shared by all menus. Each call also
    // discards any earlier items.
    static std::uint32_t next = 0x20000;
    m_items.clear();
    m_hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(next++));
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) {
    if (!m_hMenu) return FALSE;
    m_items.push_back(classlib::MenuItem{static_cast<UINT>(id), CString(text), flags});
    return TRUE;
}

// With MF_BYPOSITION, position is an index clamped to the end. Otherwise the item goes before the
// last item whose id equals position, or at the end if none matches. The flag is stripped from the
// stored item.
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    if (!m_hMenu) return FALSE;
    std::size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<std::size_t>(position, m_items.size());
    } else {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == position) at = i;
        }
    }
    m_items.insert(
        m_items.begin() + static_cast<std::ptrdiff_t>(at),
        classlib::MenuItem{static_cast<UINT>(id), CString(text), flags & ~MF_BYPOSITION});
    return TRUE;
}

BOOL CMenu::EnableMenuItem(UINT item, UINT enable) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Only the first match is changed, and only its grayed and disabled bits are replaced;
        // other flags are kept.
        bool match = (enable & MF_BYPOSITION) ? i == item : m_items[i].id == item;
        if (match)
            m_items[i].flags = (m_items[i].flags & ~(MF_GRAYED | MF_DISABLED)) |
                               (enable & (MF_GRAYED | MF_DISABLED));
        if (match) return TRUE;
    }
    return FALSE;
}

int CMenu::GetMenuItemCount() const {
    // A count of -1 marks a menu that was never created or was destroyed, as distinct from an
    // empty one.
    return m_hMenu ? static_cast<int>(m_items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
    // Out-of-range positions give UINT(-1).
    if (position < 0 || position >= static_cast<int>(m_items.size())) return static_cast<UINT>(-1);
    return m_items[static_cast<std::size_t>(position)].id;
}

BOOL CMenu::DestroyMenu() {
    m_items.clear();
    m_hMenu = nullptr;
    return TRUE;
}

// The current Host picks an item index. If there is no host, or the index is negative or out of
// range, 0 is returned. With TPM_RETURNCMD the chosen id is returned instead. Otherwise WM_COMMAND
// with the id is posted to the owner and TRUE is returned.
BOOL CMenu::TrackPopupMenu(UINT flags, int, int, CWnd* owner, LPCRECT) {
    if (!m_hMenu) return FALSE;
    classlib::Host* host = classlib::CurrentHost();
    int index = host ? host->ChooseMenuItem(owner ? owner->m_hWnd : nullptr, m_items) : -1;
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    UINT id = m_items[static_cast<std::size_t>(index)].id;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (owner)
        Model().PostLocal(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return TRUE;
}
