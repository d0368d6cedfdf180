// The conditions dialog of the asset export (its resource is its row's in programs.tsv): the
// company and the fiscal period of the selected data set, and the output path of the asset CSV,
// checked before the export. The last path is kept per user and data set in Quorvin24ToQn57.env.
#pragma once

#include <string>

#include "asset_export/ProgramRow.h"
#include "classlib/classlib.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "frame/run/RunTexts.h"

namespace asset_export {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_COMPANY = 1002;
constexpr int IDC_PERIOD = 1003;
constexpr int IDC_OUTPUT_GROUP = 1004;
constexpr int IDC_EXECUTE = 1005;
constexpr int IDC_CANCEL = 1006;
constexpr int IDC_OUTPUT_PATH = 1007;
constexpr int IDC_BROWSE = 1008;

// The caption of the link connection and of every message box of the program.
extern const char* const kFormName;
extern const char* const kSettingsFile;
using frame::kPastResultsMessage;
extern const char* const kCancelNotice;
extern const char* const kCompanionNameMessage;

// The conditions of a run: the settings line holds the path alone.
struct Conditions {
    std::string path;  // the asset CSV
};

class ClConditionEntry : public CDialog {
public:
    explicit ClConditionEntry(CWnd* parent = nullptr);
    ~ClConditionEntry() override;

    // 1 stored, 0 when the settings folder or file cannot be written.
    int SaveLastCondition(const Conditions& conditions) {
        return m_stored.Save(conditions, conditions.path.c_str());
    }
    // 1 with the stored path, 0 when none is stored.
    int LoadLastCondition(Conditions* conditions) { return m_stored.Load(conditions); }
    // The conditions chosen, valid once DoModal answered IDC_EXECUTE.
    const Conditions& GetConditions() const { return m_conditions; }

    static void RegisterResource();

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }

    // The path field, read into GetConditions() by the execute action.
    CString m_strOutputPath;

protected:
    // Every other way of asking for IDOK reaches the execute checks too.
    DECLARE_CONDITION_HANDLERS(IDC_CANCEL)
    afx_msg void OnExecute();
    DECLARE_MESSAGE_MAP()

private:
    Conditions m_conditions;
    CButton m_executeButton;
    CEdit m_pathEdit;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, {}};
};

}  // namespace asset_export
