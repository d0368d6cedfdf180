// The conditions dialog of the income-tax return link (resource 130): the company, the fiscal
// period and the manufacturing-cost mark, the income kind whose statement is exported (only those
// the data set's business kind keeps; the agriculture row is removed when it keeps none) and the
// output file. The last income kind and path are kept per user and data set.
#pragma once

#include <string>

#include "classlib/classlib.h"
#include "frame/ConditionCore.h"
#include "frame/RunSteps.h"

namespace income_tax {

constexpr UINT IDD_CONDITION_ENTRY = 130;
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

class ClConditionEntry : public CDialog {
public:
    explicit ClConditionEntry(CWnd* parent);
    ~ClConditionEntry() override;

    // What the dialog shows of the data set and the run.
    CString m_strCompany;
    CString m_strPeriod;
    CString m_strManufacturing;
    long m_nFirstNo = 0;
    long m_nSecondNo = 0;
    std::string m_dataIdText;
    int m_nPastResults = 0;
    BYTE m_nBusinessKind = 0;
    BYTE m_nForm = 0;  // 3 blue form, 4 white form
    CString m_strFixedPath;
    std::string m_userId;

    // The company, period, settings owner, past-results mark and caller's path it shows.
    void TakeFacts(const frame::ConditionFacts& facts);

    // After DoModal.
    CString m_strOutputPath;
    short m_nIncomeKind = 1;

    // The line of this user and data set: 1 found, 0 not (nothing changed).
    int LoadLastCondition(short* incomeKind, CString* path);
    // "0/0/kind/path"; a NULL path stores the path read when the dialog opened. 1 written.
    int SaveLastCondition(short first, short second, short incomeKind, const char* path);

    static void RegisterResource();

protected:
    // Every way of asking for IDOK reaches the execute checks.
    DECLARE_CONDITION_HANDLERS(IDC_CANCEL)
    afx_msg void OnExecute();
    DECLARE_MESSAGE_MAP()

private:
    std::string Key() const;
    void SelectKind(short kind);
    void RemoveAgricultureRow();

    CEdit m_pathEdit;
    CButton m_executeButton;
    int m_nFixed = 0;
    CString m_strPathAtStart;
    frame::ConditionCore m_core;
};

}  // namespace income_tax
