// The conditions of the overview-statement link: a property sheet with the period page (to
// month, tax-inclusive choice, output path) and the two item pages of the edition, whose buttons
// open the account selection of their item. The sheet loads the last conditions and the
// delivered files when it opens and stores the conditions on execute (or on a cancel the user
// wants saved).
#pragma once

#include <string>
#include <vector>

#include "books/records.h"
#include "classlib/classlib.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"
#include "overview_statement/ProgramRow.h"
#include "overview_statement/Records.h"

namespace overview_statement {

constexpr UINT IDD_PAGE_PERIOD = row::kDialog;
constexpr UINT IDD_PAGE_MAIN = 131;
constexpr UINT IDD_PAGE_MONTHLY = 132;

constexpr int IDC_SHEET_EXECUTE = 2000;
constexpr int IDC_SHEET_CANCEL = 2001;
constexpr int IDC_SHEET_PREV = 2002;
constexpr int IDC_SHEET_NEXT = 2003;

// Period page controls.
constexpr int IDC_TO_MONTH = 1002;
constexpr int IDC_TAX_INCLUDED = 1003;
constexpr int IDC_BROWSE = 1007;
constexpr int IDC_OUTPUT_PATH = 1008;
constexpr int IDC_COMPANY = 1010;
constexpr int IDC_PERIOD = 1012;
constexpr int IDC_FROM_MONTH = 1014;
constexpr int IDC_MONTH_LABEL = 1017;
constexpr int IDC_OUTPUT_GROUP = 1019;

extern const char* const kFormName;
extern const char* const kSheetCaption;
extern const char* const kSaveQuestion;
extern const char* const kCancelNotice;
extern const char* const kNoAccountsTip;

// The control that shows an item on the item pages.
struct ItemControl {
    UINT page;  // IDD_PAGE_MAIN or IDD_PAGE_MONTHLY
    int id;
    bool button;
    short older;  // the item in each edition; 0 none
    short newer;
};
// The control of an edition's item, or null for an item without one.
const ItemControl* FindItemControl(int edition, short itemCode);

class ClConditionEntrySheet;

// The conditions of a run, as the sheet hands them to the run and its settings file keeps them
// (with the assignments, which the run holds).
struct Conditions {
    short fromMonth = 0;  // always the first month of the fiscal year; not stored
    short toMonth = 0;
    short taxInclusive = 0;  // 1: the amounts include consumption tax
    std::string path;        // the output file
};
// The numbers of the settings file's values line in their order: the to month, the tax-inclusive
// flag and the business kind, no longer asked and stored as 0.
extern const frame::ConditionField<Conditions> kConditionFields[3];

class ClCEPage1 : public CPropertyPage {
public:
    ClCEPage1();
    ~ClCEPage1() override;

    // The sheet's months, tax choice and path into the fields (the sheet's conditions engine
    // has closed a path the caller fixed).
    int SetConditions();
    void OnBrowse();

    ClConditionEntrySheet* m_pSheet = nullptr;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    afx_msg void OnTaxIncluded();
    afx_msg void OnChangeOutputPath();
    afx_msg void OnChangeToMonth();
    DECLARE_MESSAGE_MAP()

private:
    void Show();

    CStatic m_monthLabel;
    CEdit m_toMonthEdit;
    CButton m_taxCheck;
    CEdit m_pathEdit;
    CString m_strFromMonth;
    CString m_strOutputPath;
    CString m_strToMonth;
    bool m_showing = false;  // the controls are being filled: their change handlers wait
    friend class ClConditionEntrySheet;
};

// An item page of one edition: its table of controls decides captions, buttons and tooltips.
class ClItemPage : public CPropertyPage {
public:
    ClItemPage(UINT templateId, int edition);
    ~ClItemPage() override;

    void InitToolTips();
    void SelectAccounts(short itemCode);
    void OnItemButton(int id);
    // Captions and enabling from the item list; buttons whose item has no record are disabled.
    void SetCaptions(const ItemList& items);

    ClConditionEntrySheet* m_pSheet = nullptr;
    CToolTipCtrl m_toolTip;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    short ItemOf(const ItemControl& control) const;
    const ItemControl* ButtonOf(int id) const;

    int m_edition;
};

class ClCEPage2 : public ClItemPage {
public:
    ClCEPage2() : ClItemPage(IDD_PAGE_MAIN, kEditionQM55) {}
};
class ClCEPage3 : public ClItemPage {
public:
    ClCEPage3() : ClItemPage(IDD_PAGE_MONTHLY, kEditionQM55) {}
};
class ClCEPage2QM59 : public ClItemPage {
public:
    ClCEPage2QM59() : ClItemPage(IDD_PAGE_MAIN, kEditionQM59) {}
    // Moves the right column down to make room for the newer edition's labels.
    void ArrangeItemPageQM59();
};
class ClCEPage3QM59 : public ClItemPage {
public:
    ClCEPage3QM59() : ClItemPage(IDD_PAGE_MONTHLY, kEditionQM59) {}
};

class ClConditionEntrySheet : public CPropertySheet {
public:
    ClConditionEntrySheet(LPCSTR caption, CWnd* parent, UINT firstPage, int edition);
    ~ClConditionEntrySheet() override;

    static void RegisterResources();

    // Shows the sheet. A delivered file it cannot read is told in a box of its own and ends
    // the sheet; the fault naming the file and why is raised once the sheet has closed.
    INT_PTR DoModal() override;

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }

    int LoadLastCondition();
    int SaveLastCondition();
    // The conditions chosen, valid once DoModal answered the execute result.
    const Conditions& GetConditions() const { return m_conditions; }
    int LoadDefaultAccounts();
    int SetDefaultAssignments();
    int LoadOverviewItems();
    void SetItemCaptions();
    void SetItemCaptionsQM59();
    std::string GetItemTipText(short itemCode) const;
    int GetShohizeiSettings(StSHOHIZEIINFO* settings) const;

    ClCEPage1 m_page1;
    ClCEPage2 m_page2;
    ClCEPage2QM59 m_page2QM59;
    ClCEPage3 m_page3;
    ClCEPage3QM59 m_page3QM59;
    CButton m_nextButton;
    CButton m_prevButton;
    CButton m_executeButton;
    CButton m_cancelButton;
    // The conditions engine: the facts, the settings, the opening, the execute action and the
    // keys F12 and Enter, with the path of the period page.
    frame::ConditionCore m_core;

    CString m_strOutputPath;
    int m_nEdition = kEditionQM55;
    AssignmentList* m_pAssignments = nullptr;
    AssignmentList m_defaults;
    ItemList* m_pItems = nullptr;
    // Why a delivered file was refused: the file and what is wrong with it.
    std::string m_strFileFault;

    // The item pages of the run's edition.
    ClItemPage& MainPage();
    ClItemPage& MonthlyPage();

    afx_msg void OnExecute();
    afx_msg void OnCancelButton();
    afx_msg void OnNextPage();
    afx_msg void OnPrevPage();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The period page keeps the months and the tax choice in step as the user types.
    friend class ClCEPage1;

    // The months and the tax choice, kept in step with the period page; the path is the sheet's
    // output path once executed.
    Conditions m_conditions;

    std::string SettingsFile() const;
    void FileFailed(const char* fileName);
    // The box of a refused file was shown and the sheet ended for it.
    bool m_filesFailed = false;
    void PlaceButtons();
};

}  // namespace overview_statement
