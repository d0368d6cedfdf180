// What every conditions dialog does with its output path and its settings line: the execute
// action's path confirmation with the program's rules, the browse action, the cancel with the
// program's notice, and the settings key. It is a member of a dialog, not its base, so the
// dialog's class, message map and own checks stay its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "frame/OutputPathChecks.h"
#include "frame/SettingsLine.h"

// The handlers every conditions dialog overrides or maps, declared in its class beside its own:
// the data exchange, the keys, the start, the IDOK request (every way of asking for it reaches
// the execute checks), and the cancel and browse actions, which are its core's (`m_core`); a
// cancel ends the dialog with `cancelResult`.
#define DECLARE_CONDITION_HANDLERS(cancelResult)       \
    void DoDataExchange(CDataExchange* dx) override;   \
    BOOL PreTranslateMessage(MSG* msg) override;       \
    BOOL OnInitDialog() override;                      \
    void OnOK() override;                              \
    void OnCancel() override {                         \
        m_core.Cancel(static_cast<int>(cancelResult)); \
    }                                                  \
    afx_msg void OnBrowse() {                          \
        m_core.Browse();                               \
    }

namespace frame {

// How a program builds its settings key from the data-ID text.
enum class DataIdInKey {
    Whole,    // the text as the product gives it
    First34,  // at most its first 34 characters
};

// What differs between the programs' dialogs.
struct ConditionRules {
    const char* caption;       // of every message box
    const char* cancelNotice;  // shown before the dialog ends on cancel
    OutputPathRules path;
    const BrowseFileType* browse = &kBrowseXml;
    DataIdInKey dataIdInKey = DataIdInKey::Whole;
};

// What Enter does on one of a conditions dialog's own controls.
enum class EnterDoes {
    FocusEdit,  // `to`, an edit, takes the focus with its text selected
    Focus,      // `to` takes the focus
    OnToPath,   // the path edit takes it when it and browse are open, else the execute button
    Cancel,     // the dialog's cancel
    PassOn,     // the class library's own handling
};
struct EnterStep {
    int from;
    EnterDoes does;
    CWnd* to = nullptr;
};

// What the keys of a conditions dialog act on besides what its core holds.
struct ConditionKeys {
    CWnd* browseButton;             // none: browse is off
    std::function<void()> execute;  // the dialog's own checks, then the core's confirmation
    std::vector<EnterStep> steps;   // Enter on the dialog's own fields
    // Enter on a control that is neither in `steps` nor the path, browse or execute: runs execute
    // when set, else the class library's own handling.
    bool enterElsewhereExecutes = false;
    std::function<void()> cancel = {};  // for EnterDoes::Cancel
};

class ConditionCore {
public:
    // A dialog that holds its path edit, browse and execute buttons and path text itself. The
    // controls and the text belong to the dialog and must outlive the core.
    ConditionCore(CDialog& dialog, CEdit& pathEdit, CWnd& executeButton, CString& path,
                  const ConditionRules& rules);
    // A property sheet whose page holds them; the page is brought forward before the browse
    // action or the focus goes to its path edit.
    ConditionCore(CPropertySheet& sheet, CPropertyPage& page, CEdit& pathEdit, CString& path,
                  const ConditionRules& rules);

    // Whether the path came from the caller (no question about an existing file of its name).
    void SetPathFixed(bool fixed) { m_rules.path.pathFixed = fixed; }

    // Runs the path checks on the path text as it stands and acts on the verdict: true only
    // when the path was accepted; otherwise the browse action has run or the path edit holds the
    // focus with its text selected.
    bool ConfirmOutputPath();
    // The browse action: the save dialog from the page's texts; the chosen file goes into the
    // edit, and a dialog's focus to its execute button.
    void Browse();
    // The program's notice, then the dialog ends with `result`.
    void Cancel(int result);
    // Past-results data, which no link may carry: the refusal over the dialog, and the dialog
    // ended with `result`. True when it refused.
    bool RefusePastResults(bool pastResults, int result);
    // The path the dialog opens with: the caller's `fixedPath`, closed to editing and browsing
    // under the output group captioned without its access key, else `ownPath`. 1 when the path
    // is fixed (no question about an existing file of its name then), 0 when not.
    int ShowPath(const CString& fixedPath, const CString& ownPath, CWnd& browseButton,
                 CWnd& outputGroup);
    // The key of the owner's settings line by the program's rule.
    std::string SettingsKey(const SettingsOwner& owner) const;
    std::string SettingsKey(const std::string& userId, long firstNo,
                            const std::string& dataIdText) const;
    // The keys every conditions dialog answers alike with no Shift, Ctrl or Alt held: F12 runs
    // execute; Enter moves along the dialog's fields by its steps, from the path edit to browse
    // (execute where browse is off), and presses browse and execute. FALSE for a key left to
    // the dialog.
    bool AnswerKey(const MSG& msg, const ConditionKeys& keys);

private:
    void ShowPage();

    CWnd& m_owner;
    CDialog* m_dialog = nullptr;
    CPropertySheet* m_sheet = nullptr;
    CDialog& m_page;
    CEdit& m_pathEdit;
    CWnd* m_executeButton = nullptr;
    CString& m_path;
    ConditionRules m_rules;
};

}  // namespace frame
