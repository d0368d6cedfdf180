#include "frame/ConditionCore.h"

#include "win/mbcs.h"

namespace frame {

namespace {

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

}  // namespace frame
