// The conditions dialog of the breakdown statement (its resource is its row's in programs.tsv): the
// month at whose end the balances are taken (the window always starts at the first month of the
// fiscal year), whether the amounts include consumption tax, and the output file, checked before
// the run goes on. The last choice is kept in the program's settings file.
#pragma once

#include <string>

#include "breakdown_statement/ProgramRow.h"
#include "classlib/classlib.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "frame/run/RunTexts.h"

namespace breakdown_statement {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_TO_MONTH = 1000;
constexpr int IDC_BROWSE = 1001;
constexpr int IDC_EXECUTE = 1002;
constexpr int IDC_CANCEL = 1003;
constexpr int IDC_TAX_INCLUDED = 1004;
constexpr int IDC_COMPANY = 1006;
constexpr int IDC_PERIOD = 1008;
constexpr int IDC_FROM_MONTH = 1010;
constexpr int IDC_TO_MONTH_UNIT = 1013;
constexpr int IDC_OUTPUT_GROUP = 1014;
constexpr int IDC_OUTPUT_PATH = 1015;

// DoModal answers these: the run goes on only with the execute result.
constexpr INT_PTR kExecuteResult = IDC_EXECUTE;
constexpr INT_PTR kCancelResult = IDC_CANCEL;

// The caption of the link connection and of every message box of the program.
extern const char* const kFormName;
extern const char* const kSettingsFile;
using frame::kPastResultsMessage;
extern const char* const kCancelNotice;

// The conditions of a run, as the dialog hands them to the run and the settings line keeps them.
struct Conditions {
    short taxIncluded = 0;  // 1: the amounts include consumption tax
    short toMonth = 0;
    short fromMonth = 0;  // always the first month of the fiscal year; not stored
    std::string path;     // the output file
};
// The settings line's numbers in their order, each with its range and default.
extern const frame::ConditionField<Conditions> kConditionFields[2];

class ClConditionEntry : public CDialog {
public:
    explicit ClConditionEntry(CWnd* parent = nullptr);
    ~ClConditionEntry() override;

    // The line of this user and data set into `conditions`: 1 when found (a number missing or
    // out of its range keeps its field), 0 leaving it alone.
    int LoadLastCondition(Conditions* conditions) { return m_stored.Load(conditions); }
    // Stores the line; a null path, or a path the caller fixed, stores the path read when the
    // dialog opened. 1 stored, 0 not (the warning was shown).
    int SaveLastCondition(const Conditions& conditions, const char* path) {
        return m_stored.Save(conditions, path);
    }
    // The conditions chosen, valid once DoModal answered kExecuteResult.
    const Conditions& GetConditions() const { return m_conditions; }

    static void RegisterResource();

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }
    // Whether the caller fixed the output path.
    bool PathFixed() const { return m_core.PathFixed(); }

    // The fields, read into GetConditions() by the execute action.
    CString m_strOutputPath;
    CString m_strToMonth;
    CString m_strFromMonth;
    short m_nTaxIncluded = 0;

protected:
    // Enter that no key handling takes asks for IDOK: it runs the execute action and its checks.
    DECLARE_CONDITION_HANDLERS(kCancelResult)
    afx_msg void OnExecute();
    afx_msg void OnTaxIncluded();
    DECLARE_MESSAGE_MAP()

private:
    Conditions m_conditions;
    CStatic m_toMonthUnit;
    CEdit m_toMonthEdit;
    CEdit m_pathEdit;
    CButton m_taxCheck;
    CButton m_executeButton;
    CButton m_cancelButton;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, kConditionFields};
};

}  // namespace breakdown_statement
