// The conditions dialog of the income-tax return link (its resource is its row's in programs.tsv):
// the company, the fiscal period and the manufacturing-cost mark, the income kind whose statement
// is exported (only those the data set's business kind keeps; the agriculture row is removed when
// it keeps none) and the output file. The last income kind and path are kept per user and data set.
#pragma once

#include <string>

#include "classlib/classlib.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "frame/run/RunTexts.h"
#include "income_tax/ProgramRow.h"

namespace income_tax {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_CATEGORY_GROUP = 1009;
constexpr int IDC_BUSINESS = 1010;
constexpr int IDC_REAL_ESTATE = 1011;
constexpr int IDC_OTHER = 1012;
constexpr int IDC_EXECUTE = 1013;
constexpr int IDC_CANCEL = 1014;
constexpr int IDC_OUTPUT_GROUP = 1015;
constexpr int IDC_OUTPUT_PATH = 1016;
constexpr int IDC_BROWSE = 1017;
constexpr int IDC_AGRICULTURE = 1021;

extern const char* const kFormName;
extern const char* const kSettingsFile;
using frame::kPastResultsMessage;
extern const char* const kCancelNotice;
extern const char* const kWhiteAgricultureMessage;

// The radio of income kind 1..4; 0 for any other kind.
int IncomeKindRadio(short kind);

// The conditions of a run, as the dialog hands them to the run and the settings line keeps them.
struct Conditions {
    short incomeKind = 0;  // 1 business, 2 other, 3 real estate, 4 agriculture; 0 none stored
    std::string path;      // the output file
};
// The settings line's numbers in their order: two reserved numbers, then the income kind.
extern const frame::ConditionField<Conditions> kConditionFields[3];

class ClConditionEntry : public CDialog {
public:
    explicit ClConditionEntry(CWnd* parent);
    ~ClConditionEntry() override;

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }

    // The fields, read into GetConditions() by the execute action.
    CString m_strOutputPath;
    short m_nIncomeKind = 1;

    // The conditions chosen, valid once DoModal answered the execute result.
    const Conditions& GetConditions() const { return m_conditions; }
    // The line of this user and data set into `conditions`: 1 found, 0 not (nothing changed).
    int LoadLastCondition(Conditions* conditions) { return m_stored.Load(conditions); }
    // "0/0/kind/path"; a NULL path, or a path the caller fixed, stores the path read when the
    // dialog opened. 1 written, 0 not (the warning was shown).
    int SaveLastCondition(const Conditions& conditions, const char* path) {
        return m_stored.Save(conditions, path);
    }

    static void RegisterResource();

protected:
    // Every way of asking for IDOK reaches the execute checks.
    DECLARE_CONDITION_HANDLERS(IDC_CANCEL)
    afx_msg void OnExecute();
    DECLARE_MESSAGE_MAP()

private:
    void SelectKind(short kind);

    Conditions m_conditions;
    CEdit m_pathEdit;
    CButton m_executeButton;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, kConditionFields};
};

}  // namespace income_tax
