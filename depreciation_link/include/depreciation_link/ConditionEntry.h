// The conditions dialog of the depreciation link (its resource is its row's in programs.tsv): the
// company, the fiscal period, the business categories of the assets to export (only those the data
// set's business kind has; the agriculture rows are removed when it has none) and the output file,
// checked before the run goes on. The last choice is kept in the program's settings file.
#pragma once

#include <string>

#include "books/records.h"
#include "classlib/classlib.h"
#include "depreciation_link/ProgramRow.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "frame/run/RunTexts.h"

namespace depreciation_link {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_COMPANY = 1002;
constexpr int IDC_PERIOD = 1005;
constexpr int IDC_MANUFACTURING = 1008;
constexpr int IDC_CATEGORY_GROUP = 1009;
constexpr int IDC_GENERAL = 1010;
constexpr int IDC_REAL_ESTATE = 1011;
constexpr int IDC_GENERAL_REAL_ESTATE = 1012;
constexpr int IDC_OUTPUT_GROUP = 1013;
constexpr int IDC_OUTPUT_PATH = 1014;
constexpr int IDC_BROWSE = 1015;
constexpr int IDC_AGRICULTURE = 1020;
constexpr int IDC_GENERAL_AGRICULTURE = 1021;
constexpr int IDC_REAL_ESTATE_AGRICULTURE = 1022;
constexpr int IDC_ALL_CATEGORIES = 1023;

// The caption of the link connection and of every message box of the program.
extern const char* const kFormName;
extern const char* const kSettingsFile;
using frame::kPastResultsMessage;
extern const char* const kCancelNotice;

// The radio of a business-category code 1..7; 0 for any other code.
int CategoryRadio(short code);

// The conditions of a run, as the dialog hands them to the run and the settings line keeps them.
struct Conditions {
    short categoryCode = 0;  // 1..7; 0 when none was stored
    std::string path;        // the output file
};
// The settings line's numbers in their order: two reserved numbers, then the code.
extern const frame::ConditionField<Conditions> kConditionFields[3];

class ClConditionEntry : public CDialog {
public:
    // `facts` what it shows of the run's data set and of the run, handed over once.
    ClConditionEntry(CWnd* parent, frame::ConditionFacts facts);
    ~ClConditionEntry() override;

    // The conditions chosen (a code of 1..7), valid once the execute action passed its checks.
    const Conditions& GetConditions() const { return m_conditions; }
    const CString& GetOutputPath() const { return m_strOutputPath; }

    // The line of the current user and selected data set into `conditions`, which is reset to
    // its defaults first; 1 when the line was found.
    int LoadLastCondition(Conditions* conditions);
    // Stores the line; a null path, or a path the caller fixed, stores the path read when the
    // dialog opened. 1 stored, 0 not (the warning was shown).
    int SaveLastCondition(const Conditions& conditions, const char* path) {
        return m_stored.Save(conditions, path);
    }

    static void RegisterResource();

protected:
    // The execute action: the button, F12 and every other way of asking for IDOK.
    DECLARE_CONDITION_HANDLERS(IDCANCEL)
    DECLARE_MESSAGE_MAP()

private:
    void CheckCategoryRadios(short code);
    void RemoveAgricultureRows();

    CString m_strOutputPath;
    Conditions m_conditions;

    CEdit m_pathEdit;
    CButton m_executeButton;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, kConditionFields};
};

}  // namespace depreciation_link
