/*
 * Shared conduct of a link program's conditions window, which is either a plain dialog or a page
 * of a property sheet. The constructor used decides whether m_dialog or m_sheet is filled, and
 * Cancel and ShowPage act on whichever is set. ConfirmOutputPath turns CheckOutputPath's verdict
 * into browsing or focusing the path edit. AnswerKey steers F12 and Enter through the caller's
 * table of steps, then falls back to the path edit, browse button and execute button.
 */
#include "frame/ConditionCore.h"

#include "frame/RunSteps.h"
#include "win/mbcs.h"

namespace frame {

namespace {

// How much of the data-ID text a settings key keeps under DataIdInKey::First34, cut by
// cp932::CutAt.
constexpr std::size_t kDataIdChars = 34;

}  // namespace

ConditionCore::ConditionCore(CDialog& dialog, CEdit& pathEdit, CWnd& executeButton, CString& path,
                             const ConditionRules& rules)
    : m_owner(dialog),
      m_dialog(&dialog),
      m_page(dialog),
      m_pathEdit(pathEdit),
      m_executeButton(&executeButton),
      m_path(path),
      m_rules(rules) {}

// The sheet form fills m_sheet and not m_dialog, which is how Cancel and ShowPage tell the two
// forms apart.
ConditionCore::ConditionCore(CPropertySheet& sheet, CPropertyPage& page, CEdit& pathEdit,
                             CString& path, const ConditionRules& rules)
    : m_owner(sheet),
      m_sheet(&sheet),
      m_page(page),
      m_pathEdit(pathEdit),
      m_path(path),
      m_rules(rules) {}

void ConditionCore::ShowPage() {
    if (m_sheet) m_sheet->SetActivePage(static_cast<CPropertyPage*>(&m_page));
}

bool ConditionCore::ConfirmOutputPath() {
    // Every verdict but Accept keeps the window open, and the page is brought forward first so the
    // browse dialog or the focused edit belongs to the page the user sees.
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

void ConditionCore::Browse() {
    // The typed text is pulled into m_path first so browsing starts from it; the chosen path is
    // pushed back to the controls only when the user confirmed one.
    m_page.UpdateData(TRUE);
    if (BrowseOutputPath(&m_page, m_path, *m_rules.browse)) m_page.UpdateData(FALSE);
    if (m_executeButton) m_page.GotoDlgCtrl(m_executeButton);
}

void ConditionCore::Cancel(int result) {
    m_owner.MessageBox(m_rules.cancelNotice, m_rules.caption, MB_ICONINFORMATION);
    if (m_sheet) {
        m_sheet->EndDialog(result);
    } else {
        m_dialog->EndDialog(result);
    }
}

std::string ConditionCore::SettingsKey(const SettingsOwner& owner) const {
    return SettingsKey(owner.userId, owner.firstNo, owner.dataIdText);
}

std::string ConditionCore::SettingsKey(const std::string& userId, long firstNo,
                                       const std::string& dataIdText) const {
    const std::string idText(m_rules.dataIdInKey == DataIdInKey::First34
                                 ? cp932::CutAt(dataIdText, kDataIdChars)
                                 : std::string_view(dataIdText));
    return MakeSettingsKey(userId.c_str(), firstNo, idText.c_str());
}

bool ConditionCore::RefusePastResults(bool pastResults, int result) {
    if (!pastResults) return false;
    m_page.MessageBox(kPastResultsMessage, m_rules.caption, MB_ICONEXCLAMATION);
    m_page.EndDialog(result);
    return true;
}

int ConditionCore::ShowPath(const CString& fixedPath, const CString& ownPath, CWnd& browseButton,
                            CWnd& outputGroup) {
    const bool fixed = !fixedPath.IsEmpty();
    // A non-empty fixed path wins over the program's own path and locks the edit and browse
    // button; the return, 1 or 0, tells the caller which case it got.
    m_path = fixed ? fixedPath : ownPath;
    SetPathFixed(fixed);
    if (!fixed) return 0;
    browseButton.EnableWindow(FALSE);
    m_pathEdit.EnableWindow(FALSE);
    outputGroup.SetWindowText("出力先");
    return 1;
}

namespace {

bool NoModifierHeld() {
    // GetKeyState is negative while a key is down, so only an unmodified F12 or Enter is handled
    // here.
    return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

}  // namespace

bool ConditionCore::AnswerKey(const MSG& msg, const ConditionKeys& keys) {
    if (msg.message != WM_KEYDOWN || !NoModifierHeld()) return false;
    if (msg.wParam == VK_F12) {
        keys.execute();
        return true;
    }
    if (msg.wParam != VK_RETURN) return false;
    CWnd* execute = m_executeButton;
    const bool browseOpen = keys.browseButton && keys.browseButton->IsWindowEnabled();
    CWnd* focus = CWnd::GetFocus();
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    // The first step whose source is the focused control decides; PassOn returns the key to the
    // window's own handling.
    for (const EnterStep& step : keys.steps) {
        if (step.from != id) continue;
        switch (step.does) {
            case EnterDoes::FocusEdit:
                FocusEdit(&m_page, static_cast<CEdit&>(*step.to));
                return true;
            case EnterDoes::Focus:
                m_page.GotoDlgCtrl(step.to);
                return true;
            case EnterDoes::OnToPath:
                if (m_pathEdit.IsWindowEnabled() && browseOpen) {
                    FocusEdit(&m_page, m_pathEdit);
                } else {
                    m_page.GotoDlgCtrl(execute);
                }
                return true;
            case EnterDoes::Cancel:
                keys.cancel();
                return true;
            case EnterDoes::PassOn:
                return false;
        }
    }
    // Without a matching step, Enter walks path edit, browse, execute: in the edit it moves on, on
    // browse it opens the dialog, and on execute, or anywhere when enterElsewhereExecutes is set,
    // it runs.
    if (id == m_pathEdit.GetDlgCtrlID()) {
        m_page.GotoDlgCtrl(browseOpen ? keys.browseButton : execute);
        return true;
    }
    if (keys.browseButton && id == keys.browseButton->GetDlgCtrlID()) {
        Browse();
        return true;
    }
    if ((execute && id == execute->GetDlgCtrlID()) || keys.enterElsewhereExecutes) {
        keys.execute();
        return true;
    }
    return false;
}

}  // namespace frame
