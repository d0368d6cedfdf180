// The conditions dialog of the statement links (its resource is its row's in programs.tsv): the
// month window, the statement of changes in equity, the general-ledger detail where the program
// offers it, and the output file, checked before the run goes on; the last conditions are kept in
// the program's settings file.
#pragma once

#include <string>

#include "classlib/classlib.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "frame/run/RunTexts.h"
#include "statements/ProgramRow.h"

namespace statements {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_END_MONTH = 1000;
constexpr int IDC_BROWSE = 1001;
constexpr int IDC_EXECUTE = 1002;
constexpr int IDC_CANCEL = 1003;
constexpr int IDC_COMPANY = 1006;
constexpr int IDC_PERIOD = 1008;
constexpr int IDC_OUTPUT_GROUP = 1014;
constexpr int IDC_OUTPUT_PATH = 1015;
constexpr int IDC_START_MONTH = 1016;
constexpr int IDC_SHAREHOLDERS = 1019;
constexpr int IDC_MEMBERS = 1020;
constexpr int IDC_LEDGER = 1021;

// DoModal answers these: the run goes on only with the execute result.
constexpr INT_PTR kExecuteResult = IDC_EXECUTE;
constexpr INT_PTR kCancelResult = IDC_CANCEL;

using frame::kPastResultsMessage;
extern const char* const kCompaniesActMessage;
extern const char* const kCancelNotice;

// The conditions of a run, as the dialog hands them to the run and the settings line keeps them.
struct Conditions {
    short startMonth = 0;
    short endMonth = 0;
    short statement = 0;  // 1 shareholders' equity, 2 members' equity
    int ledger = 0;       // 1: the general-ledger detail is written
    std::string path;     // the output file
};
// The settings line's numbers in their order, each with its range and default; a program without
// the ledger choice keeps the first three. The older line without the ledger detail is read by
// its last "/", the detail then keeping its default.
extern const frame::ConditionField<Conditions> kConditionFields[4];

class ClConditionEntry : public CDialog {
public:
    // Without `ledgerChoice` the dialog has no ledger check box, the detail is never asked for and
    // the settings line holds the months, the statement and the path alone.
    ClConditionEntry(CWnd* parent, const char* settingsFile, bool ledgerChoice = true);
    ~ClConditionEntry() override;

    // The line of this user and data set into `conditions`: 1 when found (a number missing or
    // out of its range keeps its field; without the ledger choice the detail is not read), 0
    // leaving it alone.
    int LoadLastCondition(Conditions* conditions) { return m_stored.Load(conditions); }
    // Stores `conditions` with `path`; a null path, or a path the caller fixed, stores the path
    // read when the dialog opened. 1 stored, 0 not (the warning was shown).
    int SaveLastCondition(const Conditions& conditions, const char* path) {
        return m_stored.Save(conditions, path);
    }
    // The conditions chosen, valid once DoModal answered kExecuteResult.
    const Conditions& GetConditions() const { return m_conditions; }

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }
    // Whether the caller fixed the output path.
    bool PathFixed() const { return m_core.PathFixed(); }

    // The template of the dialog with or without the ledger check box.
    static void RegisterResource(bool ledgerChoice = true);

    // The fields, read into GetConditions() by the execute action.
    CString m_strOutputPath;
    CString m_strStartMonth;
    CString m_strEndMonth;

protected:
    // Enter that no key handling takes asks for IDOK: it runs the execute action and its checks.
    DECLARE_CONDITION_HANDLERS(kCancelResult)
    afx_msg void OnExecute();
    DECLARE_MESSAGE_MAP()

private:
    frame::ConditionFields<Conditions> Fields() const;

    bool m_bLedgerChoice;
    Conditions m_conditions;
    CEdit m_endMonthEdit;
    CEdit m_startMonthEdit;
    CEdit m_pathEdit;
    CButton m_executeButton;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, Fields()};
};

}  // namespace statements
