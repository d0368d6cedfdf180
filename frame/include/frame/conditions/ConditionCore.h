// The conditions engine every conditions dialog holds: the facts of the data set and the run it
// was handed, its settings line read and stored in the program's form, the opening (refusals,
// the last conditions, the path and whether the caller fixed it), the execute action (the
// dialog's own checks, the path confirmation, the end), the keys F12 and Enter, browse and
// cancel. It is a member of a dialog, not its base, so the dialog's class, message map and own
// fields stay its own; the program's differences are its row, `ConditionRules`.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/run/LinkRun.h"
#include "frame/settings/SettingsLine.h"

class ClSetData;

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

// What a conditions dialog shows of the data set and the run before the user chooses.
struct ConditionFacts {
    std::string company;    // " name", the frame's caption text
    std::string period;     // " yyyy/mm/dd～yyyy/mm/dd"
    SettingsOwner owner;    // whose settings line the dialog reads and writes
    std::string fixedPath;  // the path the caller fixed; empty when none
    bool pastResults = false;
    StDATAINFO data{};  // the selected data set: its period, marks and kinds
};
ConditionFacts MakeConditionFacts(const StDATAINFO& data, ClSetData* sets, const LinkRunState& run);

// Whether `key` is held down now.
bool KeyHeld(int key);

// How a program builds its settings key from the data-ID text.
enum class DataIdInKey {
    Whole,    // the text as the product gives it
    First34,  // at most its first 34 characters
};

// One number of a settings line: a stored number is taken only when it is a number within
// low..high; otherwise the field keeps its default.
struct SettingsField {
    long low;
    long high;
};

// The line a program keeps per user and data set: its numbers, each followed by "/", then the
// output path.
struct SettingsForm {
    const char* fileName = nullptr;  // in the settings folder; null: a file of the program's own
    std::vector<SettingsField> numbers;
    // The path is what follows the line's last "/" (an older form of the line may hold one
    // number less), not what follows the numbers.
    bool pathAfterLastSlash = false;
};

// The controls of a dialog (or of the sheet's path page) the engine acts on by their ids.
struct ConditionControls {
    int browse;
    int outputGroup;  // captioned without its access key when the caller fixed the path
    int company;      // the texts that show the company and the period
    int period;
};

// What differs between the programs' dialogs.
struct ConditionRules {
    const char* caption;       // of every message box
    const char* cancelNotice;  // shown before the dialog ends on cancel
    ConditionControls controls;
    SettingsForm settings;
    OutputPathRules path = {};
    const BrowseFileType* browse = &kBrowseXml;
    const char* defaultFileMask = "*.xml";  // after the default output folder
    DataIdInKey dataIdInKey = DataIdInKey::Whole;
    // The company and period are shown without the blank that leads them.
    bool captionsTrimmed = false;
    // The key's user and data set are taken from the product at each read and store, not from
    // the facts the dialog was handed.
    bool ownerAtEachCall = false;
};

// What Enter does on one of a conditions dialog's own controls.
enum class EnterDoes {
    FocusEdit,  // `to`, an edit, takes the focus with its text selected
    Focus,      // `to` takes the focus
    OnToPath,   // the path edit takes it when it and browse are open, else `pathClosedTo`
    Cancel,     // the dialog's cancel
    Run,        // `run`
    PassOn,     // the class library's own handling
};
struct EnterStep {
    int from;
    EnterDoes does;
    CWnd* to = nullptr;
    std::function<void()> run = {};
};

// What the keys of a conditions dialog act on besides what its core holds.
struct ConditionKeys {
    std::function<void()> execute;  // the dialog's execute action
    std::vector<EnterStep> steps;   // Enter on the dialog's own fields
    // Enter on a control that is neither in `steps` nor the path, browse or execute: runs execute
    // when set, else the class library's own handling.
    bool enterElsewhereExecutes = false;
    std::function<void()> cancel = {};  // for EnterDoes::Cancel
    CWnd* pathClosedTo = nullptr;       // for EnterDoes::OnToPath; the execute button when null
};

// How the opening went.
enum class Opened {
    Refused,   // a refusal ended the dialog: it initialises nothing more
    Found,     // the settings line was read
    NotFound,  // the dialog opens with its defaults
};

class ConditionCore {
public:
    // A dialog that holds its path edit, execute button and path text itself. The controls and
    // the text belong to the dialog and must outlive the core.
    ConditionCore(CDialog& dialog, CEdit& pathEdit, CWnd& executeButton, CString& path,
                  ConditionRules rules);
    // A property sheet whose page holds the path edit and browse; the page is brought forward
    // before the browse action or the focus goes to its path edit.
    ConditionCore(CPropertySheet& sheet, CPropertyPage& page, CEdit& pathEdit, CWnd& executeButton,
                  CString& path, ConditionRules rules);

    // The facts, handed over once before the dialog opens.
    void TakeFacts(ConditionFacts facts) { m_facts = std::move(facts); }
    const ConditionFacts& Facts() const { return m_facts; }
    const StDATAINFO& Data() const { return m_facts.data; }
    // The caller fixed the path: it is shown closed, never questioned and never stored.
    bool PathFixed() const { return !m_facts.fixedPath.empty(); }

    // The opening: past-results data is refused, then whatever `refusal` names (the dialog's own
    // refusals: a text, or null to go on), each over the dialog that then ends with `refused`.
    // Otherwise `load` (the dialog's LoadLastCondition) reads the settings line, and the path
    // edit shows the caller's fixed path (closed to editing and browsing), else the path read,
    // else the default path.
    Opened Open(int refused, const std::function<bool()>& load,
                const std::function<const char*()>& refusal = {});

    // The numbers of the owner's settings line in the order of the program's form, each present
    // when it is a number within its field's range; nothing when there is no line. The path read
    // is kept: it is the one stored in place of a path the caller fixed.
    std::optional<std::vector<std::optional<long>>> LoadNumbers();
    // The same from the values of a line the program keeps in a file of its own.
    std::optional<std::vector<std::optional<long>>> ReadNumbers(
        const std::optional<std::string>& values);
    // The path of the line read at the opening; empty when there was none.
    const std::string& PathRead() const { return m_pathRead; }
    // Stores the numbers with `path`; without one, or when the caller fixed the path, with the
    // path read at the opening. TRUE when stored; otherwise the settings file's warning was shown.
    BOOL SaveNumbers(const std::vector<long>& numbers, const char* path);
    // The values of that line, for a program that keeps it in a file of its own.
    std::string SettingsValues(const std::vector<long>& numbers, const char* path) const;

    // The execute action: the dialog's fields read, its own `checks` (false keeps it open), the
    // output path confirmed, `passed` (for a program that stores its conditions here), then the
    // end with `result`.
    void Execute(int result, const std::function<bool()>& checks,
                 const std::function<void()>& passed = {});
    // A month verdict: TRUE when the months pass; otherwise its message over the dialog and the
    // field to correct focused with its text selected (`end` when there is no start field).
    bool AcceptMonths(const MonthVerdict& verdict, CEdit* start, CEdit& end);

    // The browse action: the save dialog from the page's texts; the chosen file goes into the
    // edit, and a dialog's focus to its execute button.
    void Browse();
    // The program's notice, then the dialog ends with `result`.
    void Cancel(int result);
    // The key of the owner's settings line by the program's rule.
    std::string SettingsKey() const;
    std::string SettingsKey(const std::string& userId, long firstNo,
                            const std::string& dataIdText) const;
    // The keys every conditions dialog answers alike with no Shift, Ctrl or Alt held: F12 runs
    // execute; Enter moves along the dialog's fields by its steps, from the path edit to browse
    // (execute where browse is closed), and presses browse and execute. FALSE for a key left to
    // the dialog.
    bool AnswerKey(const MSG& msg, const ConditionKeys& keys);

private:
    void ShowPage();
    void End(int result);
    void FocusOn(CWnd* control);
    bool ConfirmOutputPath();
    CWnd* BrowseButton() const;

    CWnd& m_owner;
    CDialog* m_dialog = nullptr;
    CPropertySheet* m_sheet = nullptr;
    CDialog& m_page;
    CEdit& m_pathEdit;
    CWnd* m_executeButton;
    CString& m_path;
    ConditionRules m_rules;
    ConditionFacts m_facts;
    std::string m_pathRead;  // the path of the settings line read at the opening
};

// Enables `control`, or greys it: a script that acts on it while it is grey is told `whyGrey`.
void EnableControl(CWnd* control, bool enable, const std::string& whyGrey);

// Hides `rows` of a dialog (moved to nothing and disabled), shortens `group` and the dialog by
// `height` and moves `below` up by it: a choice the data set does not offer leaves no gap.
void RemoveRows(CDialog& dialog, std::initializer_list<int> rows, int group, int height,
                std::initializer_list<int> below);

}  // namespace frame
