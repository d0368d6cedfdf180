// The account selection dialog "集約科目対応設定": the main accounts of an item's classes (or of
// the whole chart) with the item's accounts checked; "設定(F12)" replaces the item's records of
// the run's assignment list by one record per checked account.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "books/records.h"
#include "classlib/classlib.h"
#include "overview_statement/Records.h"

namespace overview_statement {

constexpr UINT IDD_COLLECT = 134;
constexpr int IDC_ACCOUNT_LIST = 1030;
constexpr int IDC_ALL_ACCOUNTS = 1031;
constexpr int IDC_SET = 1032;
constexpr int IDC_COLLECT_CANCEL = 1033;
constexpr int IDC_ITEM_CAPTION = 1034;

// The commands of the list's pop-up menu.
enum CollectCommand : UINT {
    kRestoreDefaults = 1,
    kCheckShown = 2,
    kUncheckShown = 3,
    kCheckAll = 4,
    kUncheckAll = 5,
};

// An account name without its trailing half-width and full-width blanks.
std::string TrimAccountName(const char* name, std::size_t size);

class ClCollectDlg : public CDialog {
public:
    explicit ClCollectDlg(CWnd* parent = nullptr);
    ~ClCollectDlg() override;

    static void RegisterResource();

    short m_nItemCode = 0;
    CString m_strCaption;
    const std::array<std::uint32_t, kClassCodeCount>* m_pClassCodes = nullptr;
    AssignmentList* m_pAssignments = nullptr;
    const AssignmentList* m_pDefaults = nullptr;

    // Mode 0 the chart (a bare account number is taken times 10000), mode 1 the listed rows.
    BOOL FindAccountByCode(int mode, long code, StKAMOKUINFO* out) const;
    long FindAccountByKey(const char* key, StKAMOKUINFO* out) const;
    // Lists the main accounts of the class codes, or all of them without codes.
    int FillAccountList(const std::array<std::uint32_t, kClassCodeCount>* classCodes);
    // 0 the item's defaults, 1 the rows as checked, 2 every main account, 3 none.
    void SyncCheckedCodes(int mode);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override;
    afx_msg void OnSet();
    afx_msg void OnSelectAllAccounts();
    afx_msg void OnListRightClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    bool HasClassCodes() const;
    void CheckRowsOfCheckedCodes();
    void CheckAllRows(BOOL check);

    CButton m_cancelButton;
    CButton m_setButton;
    CButton m_allAccounts;
    CListCtrl m_list;
    std::vector<long> m_checked;  // account numbers (code / 10000)
    std::vector<StKAMOKUINFO> m_accounts;
};

}  // namespace overview_statement
