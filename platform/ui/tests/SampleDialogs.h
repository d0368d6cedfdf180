// Small dialogs in the programs' pattern, driven by the script host in the tests: a conditions
// dialog, a property sheet with two pages (a list view and ids shared by both pages) and a
// progress dialog.
#pragma once

#include <string>
#include <vector>

#include "classlib/classlib.h"

namespace sample {

constexpr UINT kConditionsId = 500;
constexpr UINT kPage1Id = 510;
constexpr UINT kPage2Id = 511;
constexpr UINT kProgressId = 520;

constexpr int kExecute = 1009;
constexpr int kCancel = 1010;

// A UTF-8 text in a test, whatever the execution character set of the literals.
inline std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Registers the templates once.
void RegisterTemplates();

// Every handler appends what it saw, so a test can tell which handler ran and in which order.
using Log = std::vector<std::string>;

class ConditionsDialog : public CDialog {
public:
    explicit ConditionsDialog(Log& log, CWnd* parent = nullptr);

    CString m_start;
    CString m_end;
    CString m_path;
    int m_statement = 0;  // radio index
    int m_ledger = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnExecute();
    afx_msg void OnBrowse();
    afx_msg void OnStatement1();
    afx_msg void OnStatement2();
    afx_msg void OnLedger();
    afx_msg void OnEndChanged();
    DECLARE_MESSAGE_MAP()

private:
    void Select(int id);
    Log& m_log;
    CEdit m_startEdit;
    CEdit m_endEdit;
    CEdit m_pathEdit;
};

class Sheet;

class Page1 : public CPropertyPage {
public:
    explicit Page1(Log& log) : CPropertyPage(kPage1Id), m_log(log) {}
    Sheet* m_sheet = nullptr;
    CString m_month;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnSetActive() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnMonthChanged();
    DECLARE_MESSAGE_MAP()

private:
    Log& m_log;
};

class Page2 : public CPropertyPage {
public:
    explicit Page2(Log& log) : CPropertyPage(kPage2Id), m_log(log) {}
    Sheet* m_sheet = nullptr;
    CListCtrl m_list;
    CToolTipCtrl m_tips;
    CString m_lastTip;  // the tip of the item button as the tool tip holds it

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnItemButton();
    afx_msg void OnListRightClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    Log& m_log;
};

class Sheet : public CPropertySheet {
public:
    explicit Sheet(Log& log);
    Page1 m_page1;
    Page2 m_page2;
    CButton m_prev;
    CButton m_next;
    CButton m_execute;
    CButton m_cancel;
    std::vector<bool> m_checks;  // the list view's row checks when the sheet ended

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnExecute();
    afx_msg void OnCancelButton();
    afx_msg void OnPrevPage();
    afx_msg void OnNextPage();
    DECLARE_MESSAGE_MAP()

private:
    void End(int result);
    Log& m_log;
};

// The two-bar progress dialog: caption "集計中 %d％" every tenth of the 0..1000 scale.
class Progress : public CDialog {
public:
    Progress() : CDialog(kProgressId) {}
    void InitProgress();
    void Advance(short from, short to);
    CProgressCtrl m_main;
    CProgressCtrl m_activity;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

}  // namespace sample
