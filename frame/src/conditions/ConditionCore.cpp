/*
 * Drives a condition dialog or property-sheet page that ends in writing an output file, routing
 * focus, page switching and ending to whichever of the two it was built for. Open shows the
 * captions, refuses past results or what the refusal callback names, and settles the output path
 * from the caller's fixed path, the saved line or a default. LoadNumbers and SaveNumbers keep
 * numbers and path in a SettingsLineFile keyed by user, first number and data ID. Execute runs the
 * caller's checks and then CheckOutputPath before ending; AnswerKey maps F12 and Enter.
 */
#include "frame/conditions/ConditionCore.h"

#include <cerrno>
#include <cstdlib>

#include "frame/conditions/Texts.h"
#include "frame/run/Fault.h"
#include "frame/run/PastResults.h"
#include "frame/run/RunTexts.h"
#include "win/mbcs.h"

namespace frame {

namespace {

constexpr std::size_t kDataIdChars = 34;
constexpr int kPathChars = 255;

// The field's text read as the leading decimal number it holds; nothing when it holds none or
// one beyond a long.
std::optional<long> NumberOf(std::string_view field) {
    // "12abc" gives 12, while "abc" and a number too large for long give nothing; strtol also
    // skips leading white space.
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return std::nullopt;
    return value;
}

// The number fields and the path of a line's values by the program's form.
struct SplitLine {
    std::vector<std::string_view> numbers;
    std::string_view path;
};
// With pathAfterLastSlash, the path is what follows the last slash and the number fields stop
// before it. Otherwise the path begins after the fields taken, which are at most as many as the
// form has numbers. For two numbers, "4/9/C:\a/b.xml" gives path "C:\a/b.xml" without the flag and
// "b.xml" with it, and "4/x.xml" gives one field and path "x.xml".
SplitLine Split(const SettingsForm& form, std::string_view values) {
    SplitLine out;
    std::size_t pathBegin = 0;
    if (form.pathAfterLastSlash) {
        const std::size_t last = values.rfind('/');
        pathBegin = last == std::string_view::npos ? 0 : last + 1;
    }
    std::size_t begin = 0;
    while (out.numbers.size() < form.numbers.size()) {
        const std::size_t slash = values.find('/', begin);
        if (slash == std::string_view::npos || (form.pathAfterLastSlash && slash >= pathBegin)) {
            break;
        }
        out.numbers.push_back(values.substr(begin, slash - begin));
        begin = slash + 1;
    }
    out.path = values.substr(form.pathAfterLastSlash ? pathBegin : begin);
    return out;
}

}  // namespace

ConditionFacts MakeConditionFacts(const StDATAINFO& data, ClSetData* sets,
                                  const LinkRunState& run) {
    ConditionFacts facts;
    facts.company = GetCaptionText(0, &data);
    facts.period = GetCaptionText(1, &data);
    facts.owner = CurrentSettingsOwner(sets);
    // The caller's output path counts only once the calling run has started; Open then uses it in
    // place of the saved path.
    if (run.caller.started) facts.fixedPath = run.caller.outputPath;
    facts.pastResults = IsPastResults(data);
    facts.data = data;
    return facts;
}

bool KeyHeld(int key) {
    // GetKeyState sets the high bit while the key is down, which makes the result negative.
    return GetKeyState(key) < 0;
}

// The dialog form sets m_dialog and the sheet form sets m_sheet. ShowPage, End, FocusOn, Execute
// and Browse each choose their way by which one is set.
ConditionCore::ConditionCore(CDialog& dialog, CEdit& pathEdit, CWnd& executeButton, CString& path,
                             ConditionRules rules)
    : m_owner(dialog),
      m_dialog(&dialog),
      m_page(dialog),
      m_pathEdit(pathEdit),
      m_executeButton(&executeButton),
      m_path(path),
      m_rules(std::move(rules)) {}

ConditionCore::ConditionCore(CPropertySheet& sheet, CPropertyPage& page, CEdit& pathEdit,
                             CWnd& executeButton, CString& path, ConditionRules rules)
    : m_owner(sheet),
      m_sheet(&sheet),
      m_page(page),
      m_pathEdit(pathEdit),
      m_executeButton(&executeButton),
      m_path(path),
      m_rules(std::move(rules)) {}

void ConditionCore::ShowPage() {
    if (m_sheet) m_sheet->SetActivePage(static_cast<CPropertyPage*>(&m_page));
}

void ConditionCore::End(int result) {
    if (m_sheet) {
        m_sheet->EndDialog(result);
    } else {
        m_dialog->EndDialog(result);
    }
}

void ConditionCore::FocusOn(CWnd* control) {
    // A sheet's own buttons are not the page's controls.
    const CWnd* parent = control->GetParent();
    // GotoDlgCtrl on the page is used only for the page's own children, or for any control in the
    // dialog form.
    if (m_sheet && (!parent || parent->m_hWnd != m_page.m_hWnd)) {
        control->SetFocus();
    } else {
        m_page.GotoDlgCtrl(control);
    }
}

CWnd* ConditionCore::BrowseButton() const {
    return m_page.GetDlgItem(m_rules.controls.browse);
}

Opened ConditionCore::Open(int refused, const std::function<bool()>& load,
                           const std::function<const char*()>& refusal) {
    // Past results are refused before the refusal callback is asked, and in that case the callback
    // is not called. A refusal shows the message, records it with Explain and ends with refused.
    const char* refusalText = m_facts.pastResults ? kPastResultsMessage : nullptr;
    if (!refusalText && refusal) refusalText = refusal();
    if (refusalText) {
        m_owner.MessageBox(refusalText, m_rules.caption, MB_ICONEXCLAMATION);
        Explain(refusalText);
        End(refused);
        return Opened::Refused;
    }
    const auto shown = [this](const std::string& caption) {
        // With captionsTrimmed, one leading space is skipped by pointing past it; the pointer is
        // into the facts' string, which outlives the SetDlgItemText calls.
        return caption.c_str() + (m_rules.captionsTrimmed && caption.starts_with(' ') ? 1 : 0);
    };
    m_page.SetDlgItemText(m_rules.controls.company, shown(m_facts.company));
    m_page.SetDlgItemText(m_rules.controls.period, shown(m_facts.period));
    m_pathEdit.SetLimitText(kPathChars);
    // Cleared before load so that only a path read during this load is used below.
    m_pathRead.clear();
    const bool found = load();
    // A path fixed by the caller wins over the saved one and greys both the edit and the browse
    // button, with a reason. pathFixed also makes CheckOutputPath skip the overwrite question.
    if (PathFixed()) {
        m_path = CString(m_facts.fixedPath);
        m_rules.path.pathFixed = true;
        const char* const fixed = "the calling application gave the output path";
        EnableControl(&m_pathEdit, false, fixed);
        EnableControl(BrowseButton(), false, fixed);
        if (CWnd* group = m_page.GetDlgItem(m_rules.controls.outputGroup))
            group->SetWindowText("出力先");
    } else {
        m_path =
            m_pathRead.empty() ? DefaultOutputPath(m_rules.defaultFileMask) : CString(m_pathRead);
    }
    return found ? Opened::Found : Opened::NotFound;
}

std::optional<std::vector<std::optional<long>>> ConditionCore::LoadNumbers() {
    std::optional<std::string> values;
    // Without a settings file name there is nothing to read, and ReadNumbers answers nothing.
    if (m_rules.settings.fileName) {
        values = SettingsLineFile(m_rules.settings.fileName).Read(SettingsKey());
    }
    return ReadNumbers(values);
}

std::optional<std::vector<std::optional<long>>> ConditionCore::ReadNumbers(
    const std::optional<std::string>& values) {
    if (!values) return std::nullopt;
    const SettingsForm& form = m_rules.settings;
    const SplitLine line = Split(form, *values);
    // Every number the form has gets a slot. A slot stays empty when its field is missing, is not
    // a number, or lies outside the form's low-to-high range, so with 1 to 12 a stored 13 is left
    // empty.
    std::vector<std::optional<long>> numbers(form.numbers.size());
    for (std::size_t i = 0; i < form.numbers.size() && i < line.numbers.size(); ++i) {
        const std::optional<long> value = NumberOf(line.numbers[i]);
        if (value && *value >= form.numbers[i].low && *value <= form.numbers[i].high) {
            numbers[i] = value;
        }
    }
    // Kept for Open, and for SettingsValues, which falls back on it.
    m_pathRead = std::string(line.path);
    return numbers;
}

std::string ConditionCore::SettingsValues(const std::vector<long>& numbers,
                                          const char* path) const {
    std::string values;
    // Each number is followed by a slash, and then comes the path: {4, 9} and "C:\a.xml" give
    // "4/9/C:\a.xml". Without a path, the path last read is written again.
    for (long number : numbers) values += std::to_string(number) + "/";
    // A path the caller fixed is never stored.
    values += path && !PathFixed() ? std::string(path) : m_pathRead;
    return values;
}

BOOL ConditionCore::SaveNumbers(const std::vector<long>& numbers, const char* path) {
    return SettingsLineFile(m_rules.settings.fileName)
        .Write(SettingsKey(), SettingsValues(numbers, path));
}

bool ConditionCore::ConfirmOutputPath() {
    // Browse and FocusPath show the page first, since on a sheet the check can run from another
    // page. They answer false so that Execute does not end.
    switch (CheckOutputPath(&m_owner, m_path, m_rules.caption, m_rules.path)) {
        case PathVerdict::Accept:
            return true;
        case PathVerdict::Browse:
            ShowPage();
            Browse();
            return false;
        case PathVerdict::FocusPath:
            ShowPage();
            FocusEdit(&m_page, m_pathEdit);
            return false;
    }
    return false;
}

void ConditionCore::Execute(int result, const std::function<bool()>& checks,
                            const std::function<void()>& passed) {
    // A sheet's page keeps its fields in step as the user types.
    if (m_dialog) m_dialog->UpdateData(TRUE);
    // The caller's checks come before the path check, and passed runs only once the path is
    // accepted, just before the dialog ends.
    if (checks && !checks()) return;
    if (!ConfirmOutputPath()) return;
    if (passed) passed();
    End(result);
}

bool ConditionCore::AcceptMonths(const MonthVerdict& verdict, CEdit* start, CEdit& end) {
    if (verdict.Passed()) return true;
    m_owner.MessageBox(verdict.message.c_str(), m_rules.caption, MB_ICONEXCLAMATION);
    ShowPage();
    // Focus goes to the start edit only when the verdict names it and one was given; otherwise it
    // goes to the end edit.
    FocusEdit(&m_page, verdict.field == MonthField::Start && start ? *start : end);
    return false;
}

void ConditionCore::Browse() {
    // Pulls the edit's text into m_path before browsing, and pushes the chosen path back only when
    // the user confirmed one.
    m_page.UpdateData(TRUE);
    if (BrowseOutputPath(&m_page, m_path, *m_rules.browse)) m_page.UpdateData(FALSE);
    if (m_dialog) m_page.GotoDlgCtrl(m_executeButton);
}

void ConditionCore::Cancel(int result) {
    m_owner.MessageBox(m_rules.cancelNotice, m_rules.caption, MB_ICONINFORMATION);
    End(result);
}

std::string ConditionCore::SettingsKey() const {
    // With ownerAtEachCall the owner is looked up again, so a change of user or data after Open is
    // followed; otherwise the owner captured in the facts is used.
    const SettingsOwner owner = m_rules.ownerAtEachCall ? CurrentSettingsOwner() : m_facts.owner;
    return SettingsKey(owner.userId, owner.firstNo, owner.dataIdText);
}

std::string ConditionCore::SettingsKey(const std::string& userId, long firstNo,
                                       const std::string& dataIdText) const {
    // With DataIdInKey::First34, the data ID is cut at 34 characters by cp932::CutAt before the
    // key is built.
    const std::string idText(m_rules.dataIdInKey == DataIdInKey::First34
                                 ? cp932::CutAt(dataIdText, kDataIdChars)
                                 : std::string_view(dataIdText));
    return MakeSettingsKey(userId.c_str(), firstNo, idText.c_str());
}

namespace {

bool NoModifierHeld() {
    return !KeyHeld(VK_SHIFT) && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU);
}

}  // namespace

bool ConditionCore::AnswerKey(const MSG& msg, const ConditionKeys& keys) {
    // Only an unmodified key press is handled here; a false answer leaves the message unhandled.
    if (msg.message != WM_KEYDOWN || !NoModifierHeld()) return false;
    if (msg.wParam == VK_F12) {
        keys.execute();
        return true;
    }
    if (msg.wParam != VK_RETURN) return false;
    CWnd* execute = m_executeButton;
    CWnd* browse = BrowseButton();
    const bool browseOpen = browse && browse->IsWindowEnabled();
    CWnd* focus = CWnd::GetFocus();
    // With no focus the id is 0, which matches only a step or control whose id is 0.
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    // The first step whose from matches the focused control decides, and PassOn stops the search
    // with the key unhandled.
    for (const EnterStep& step : keys.steps) {
        if (step.from != id) continue;
        switch (step.does) {
            case EnterDoes::FocusEdit:
                FocusEdit(&m_page, static_cast<CEdit&>(*step.to));
                return true;
            case EnterDoes::Focus:
                FocusOn(step.to);
                return true;
            case EnterDoes::OnToPath:
                // The path edit is entered only when it and the browse button are both enabled.
                // With a fixed path both are grey, so focus goes to pathClosedTo or, without one,
                // to the execute button.
                if (m_pathEdit.IsWindowEnabled() && browseOpen) {
                    FocusEdit(&m_page, m_pathEdit);
                } else {
                    FocusOn(keys.pathClosedTo ? keys.pathClosedTo : execute);
                }
                return true;
            case EnterDoes::Cancel:
                keys.cancel();
                return true;
            case EnterDoes::Run:
                step.run();
                return true;
            case EnterDoes::PassOn:
                return false;
        }
    }
    // Without a matching step, Enter in the path edit moves to the browse button or to execute,
    // and Enter on the browse button browses. Enter on execute, or anywhere when
    // enterElsewhereExecutes is set, runs keys.execute.
    if (focus && id == m_pathEdit.GetDlgCtrlID()) {
        FocusOn(browseOpen ? browse : execute);
        return true;
    }
    if (browse && id == m_rules.controls.browse) {
        Browse();
        return true;
    }
    if ((execute && id == execute->GetDlgCtrlID()) || keys.enterElsewhereExecutes) {
        keys.execute();
        return true;
    }
    return false;
}

void EnableControl(CWnd* control, bool enable, const std::string& whyGrey) {
    if (!control) return;
    control->EnableWindow(enable ? TRUE : FALSE);
    // A null control is ignored, and the reason is recorded only when the control is greyed.
    if (!enable) classlib::SetDisabledWhy(control->GetSafeHwnd(), whyGrey);
}

void RemoveRows(CDialog& dialog, std::initializer_list<int> rows, int group, int height,
                std::initializer_list<int> below) {
    // Rectangles are turned into dialog client coordinates because MoveWindow on a child takes its
    // parent's coordinates.
    auto rectOf = [&dialog](CWnd* control) {
        CRect rect;
        control->GetWindowRect(&rect);
        dialog.ScreenToClient(&rect);
        return rect;
    };
    for (int id : rows) {
        CWnd* row = dialog.GetDlgItem(id);
        // Each row is shrunk to nothing, hidden and disabled, so it neither shows nor takes focus.
        row->MoveWindow(0, 0, 0, 0);
        row->ShowWindow(SW_HIDE);
        row->EnableWindow(FALSE);
    }
    CWnd* box = dialog.GetDlgItem(group);
    const CRect boxRect = rectOf(box);
    box->MoveWindow(boxRect.left, boxRect.top, boxRect.Width(), boxRect.Height() - height);
    // Controls below move up by height: with height 30, a control whose top is 200 moves to 170,
    // and the group box and the dialog each lose 30 from their height.
    for (int id : below) {
        CWnd* control = dialog.GetDlgItem(id);
        CRect rect = rectOf(control);
        rect.OffsetRect(0, -height);
        control->MoveWindow(&rect);
    }
    CRect window;
    dialog.GetWindowRect(&window);
    dialog.MoveWindow(window.left, window.top, window.Width(), window.Height() - height);
}

}  // namespace frame
