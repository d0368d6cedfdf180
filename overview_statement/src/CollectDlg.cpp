/*
 * Shows the dialog where the user picks the accounts assigned to one overview item. The list shows
 * the chart's main accounts, filtered to the item's class codes unless the all-accounts box is
 * checked, and row n stands for m_accounts[n]. Refilling the list loses its check marks, so
 * m_checked holds the checked account numbers across refills: SyncCheckedCodes reads the marks
 * into it and CheckRowsOfCheckedCodes puts them back. OnSet replaces the item's entries in the
 * assignment list with the keys of the accounts in m_checked.
 */
#include "overview_statement/CollectDlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "overview_statement/OverviewFiles.h"
#include "win/mbcs.h"

namespace overview_statement {

namespace {

constexpr std::size_t kNameBytes = 50;

// GetKeyState sets the sign bit while the key is down.
bool Held(int key) {
    return GetKeyState(key) < 0;
}

bool IsMainAccount(const StKAMOKUINFO& account) {
    return account.code != 0 && !books::IsSubAccount(account.code) && account.notListed == 0 &&
           account.kind == 0;
}

ClSetKamoku* Accounts() {
    ClDataMgr* mgr = ClDataMgr::Inst(nullptr);
    return books::GetSet<ClSetKamoku>(mgr);
}

}  // namespace

// Cuts trailing single-byte and two-byte spaces, stepping by whole characters so that a trail byte
// is never tested alone. Example: a name followed by two spaces loses both, and a name of spaces
// only becomes empty.
std::string TrimAccountName(const char* name, std::size_t size) {
    std::string_view text(name, strnlen(name, size));
    std::size_t keep = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = cp932::CharLength(text, pos);
        const std::string_view ch = text.substr(pos, length);
        pos += length;
        if (ch != " " && ch != "\x81\x40") keep = pos;
    }
    return std::string(text.substr(0, keep));
}

void ClCollectDlg::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_COLLECT,
        "集約科目対応設定",
        260,
        250,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{IDC_ITEM_CAPTION, WC_STATIC, "", 7, 7, 246, 12, SS_LEFT | SS_SUNKEN},
            DialogItem{IDC_ACCOUNT_LIST, WC_LISTVIEW, "", 7, 24, 246, 178,
                       LVS_REPORT | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_ALL_ACCOUNTS, WC_BUTTON, "全ての科目から選択する。(&A)", 7, 208, 160, 12,
                       BS_AUTOCHECKBOX | WS_TABSTOP},
            DialogItem{IDC_SET, WC_BUTTON, "設定(F12)", 143, 228, 54, 15, kPush},
            DialogItem{IDC_COLLECT_CANCEL, WC_BUTTON, "キャンセル(Esc)", 199, 228, 54, 15, kPush},
        }});
}

BEGIN_MESSAGE_MAP(ClCollectDlg, CDialog)
ON_BN_CLICKED(IDC_SET, OnSet)
ON_BN_CLICKED(IDC_COLLECT_CANCEL, OnCancel)
ON_BN_CLICKED(IDC_ALL_ACCOUNTS, OnSelectAllAccounts)
ON_NOTIFY(NM_RCLICK, IDC_ACCOUNT_LIST, OnListRightClick)
END_MESSAGE_MAP()

ClCollectDlg::ClCollectDlg(CWnd* parent) : CDialog(IDD_COLLECT, parent) {}

ClCollectDlg::~ClCollectDlg() = default;

void ClCollectDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COLLECT_CANCEL, m_cancelButton);
    DDX_Control(dx, IDC_SET, m_setButton);
    DDX_Control(dx, IDC_ALL_ACCOUNTS, m_allAccounts);
    DDX_Control(dx, IDC_ACCOUNT_LIST, m_list);
    DDX_Text(dx, IDC_ITEM_CAPTION, m_strCaption);
}

// Mode 0 searches the whole chart; any other mode searches only the accounts the list now shows.
BOOL ClCollectDlg::FindAccountByCode(int mode, long code, StKAMOKUINFO* out) const {
    if (mode == 0) return overview_statement::FindAccountByCode(code, out) ? TRUE : FALSE;
    for (const StKAMOKUINFO& account : m_accounts) {
        if (account.code == code) {
            if (out) *out = account;
            return TRUE;
        }
    }
    return FALSE;
}

long ClCollectDlg::FindAccountByKey(const char* key, StKAMOKUINFO* out) const {
    return overview_statement::FindAccountByKey(key ? key : "", out);
}

bool ClCollectDlg::HasClassCodes() const {
    return m_pClassCodes && (*m_pClassCodes)[0] != 0;
}

// Rebuilds the rows and m_accounts together and returns 1 in every case. A null classCodes keeps
// every main account. Otherwise an account's class code must appear in the array and be nonzero,
// so the array's zero padding matches nothing.
int ClCollectDlg::FillAccountList(const std::array<std::uint32_t, kClassCodeCount>* classCodes) {
    m_list.DeleteAllItems();
    m_accounts.clear();
    ClSetKamoku* accounts = Accounts();
    long handle = 0;
    // Without an accounts set (no data set) the list stays empty.
    if (accounts && accounts->GetCursor(&handle) == BKR_OK) {
        if (accounts->ReadyCursor(handle) == BKR_OK) {
            StKAMOKUINFO account{};
            while (accounts->Walk(&account, handle) == BKR_OK) {
                if (!IsMainAccount(account)) continue;
                if (classCodes) {
                    const std::uint32_t classCode = account.classCode;
                    if (std::find(classCodes->begin(), classCodes->end(), classCode) ==
                            classCodes->end() ||
                        classCode == 0) {
                        continue;
                    }
                }
                m_accounts.push_back(account);
            }
        }
        // The cursor is released whenever it was obtained, even when it could not be readied.
        accounts->ReleaseCursor(handle);
    }
    int row = 0;
    for (const StKAMOKUINFO& account : m_accounts) {
        // The code column shows the account number, and the name column the formal name trimmed
        // and cut by cp932::CutAt at 50 bytes.
        m_list.InsertItem(row, std::to_string(books::AccountOf(account.code)).c_str());
        const std::string name = std::string(cp932::CutAt(
            TrimAccountName(account.formalName, sizeof account.formalName), kNameBytes));
        m_list.SetItemText(row, 1, name.c_str());
        ++row;
    }
    return 1;
}

// Mode 1 removes each shown number and re-adds it if its row is checked, so numbers of hidden
// accounts stay. Mode 0 loads the item's defaults, mode 2 every main account in the chart, and any
// other mode empties the list.
void ClCollectDlg::SyncCheckedCodes(int mode) {
    switch (mode) {
        case 1:
            for (int row = 0; row < m_list.GetItemCount(); ++row) {
                const long number =
                    books::AccountOf(m_accounts[static_cast<std::size_t>(row)].code);
                std::erase(m_checked, number);
                if (m_list.GetCheck(row)) m_checked.push_back(number);
            }
            break;
        case 0:
            m_checked.clear();
            if (m_pDefaults) {
                for (const AssignmentRecord& record : *m_pDefaults) {
                    if (record.itemCode != m_nItemCode) continue;
                    const long code = FindAccountByKey(record.key.c_str(), nullptr);
                    // A key that matches no account (-1) is left out.
                    if (code > 0) m_checked.push_back(books::AccountOf(code));
                }
            }
            break;
        case 2: {
            m_checked.clear();
            ClSetKamoku* accounts = Accounts();
            if (!accounts) break;
            for (const StKAMOKUINFO& account : accounts->Entries()) {
                if (IsMainAccount(account)) m_checked.push_back(books::AccountOf(account.code));
            }
            break;
        }
        default:
            m_checked.clear();
            break;
    }
}

// Only sets marks and never clears them, so callers clear the rows first when old marks must go.
void ClCollectDlg::CheckRowsOfCheckedCodes() {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const long number = books::AccountOf(m_accounts[static_cast<std::size_t>(row)].code);
        if (std::find(m_checked.begin(), m_checked.end(), number) != m_checked.end()) {
            m_list.SetCheck(row, TRUE);
        }
    }
}

void ClCollectDlg::CheckAllRows(BOOL check) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetCheck(row, check);
}

BOOL ClCollectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    CRect client;
    m_list.GetClientRect(&client);
    // Example: a client width of 280 gives a code column of 280 / 14 * 3 = 60 and a name column of
    // 220.
    const int codeWidth = client.Width() / 14 * 3;
    m_list.InsertColumn(0, "コード", LVCFMT_LEFT, codeWidth);
    m_list.InsertColumn(1, "科目名", LVCFMT_LEFT, client.Width() - codeWidth);

    FillAccountList(HasClassCodes() ? m_pClassCodes : nullptr);
    // One assigned account outside the filtered rows switches the dialog to all accounts, so every
    // assigned account can be shown checked.
    if (m_pAssignments) {
        for (const AssignmentRecord& record : *m_pAssignments) {
            if (record.itemCode != m_nItemCode) continue;
            const long code = FindAccountByKey(record.key.c_str(), nullptr);
            if (code > 0 && !FindAccountByCode(1, code, nullptr)) {
                // An assigned account outside the item's classes shows all accounts.
                m_allAccounts.SetCheck(BST_CHECKED);
                FillAccountList(nullptr);
                break;
            }
        }
        for (const AssignmentRecord& record : *m_pAssignments) {
            if (record.itemCode != m_nItemCode) continue;
            for (int row = 0; row < m_list.GetItemCount(); ++row) {
                if (MakeAccountKey(m_accounts[static_cast<std::size_t>(row)].accountId) ==
                    record.key) {
                    m_list.SetCheck(row, TRUE);
                    break;
                }
            }
        }
    }
    // Seeds m_checked from the marks just set.
    SyncCheckedCodes(1);
    return TRUE;
}

void ClCollectDlg::OnSelectAllAccounts() {
    SyncCheckedCodes(1);
    // The marks are saved before the refill wipes them; an item without class codes always shows
    // all accounts.
    const bool all = m_allAccounts.GetCheck() == BST_CHECKED || !HasClassCodes();
    FillAccountList(all ? nullptr : m_pClassCodes);
    CheckRowsOfCheckedCodes();
}

void ClCollectDlg::OnListRightClick(NMHDR* /*header*/, LRESULT* result) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kRestoreDefaults, "デフォルトのチェック状態に戻す");
    menu.AppendMenu(MF_STRING, kCheckShown, "表示されている科目を全てチェック");
    menu.AppendMenu(MF_STRING, kUncheckShown, "表示されている科目のチェックを全てはずす");
    menu.AppendMenu(MF_STRING, kCheckAll, "全ての科目をチェック");
    menu.AppendMenu(MF_STRING, kUncheckAll, "全ての科目のチェックをはずす");
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
    // which falls to default.
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this));
    switch (command) {
        case kRestoreDefaults:
            CheckAllRows(FALSE);
            SyncCheckedCodes(0);
            CheckRowsOfCheckedCodes();
            break;
        case kCheckShown:
            CheckAllRows(TRUE);
            SyncCheckedCodes(1);
            break;
        case kUncheckShown:
            CheckAllRows(FALSE);
            SyncCheckedCodes(1);
            break;
        // Unlike checking the shown rows, this also checks accounts the filter hides, because
        // m_checked is filled from the chart.
        case kCheckAll:
            m_allAccounts.SetCheck(BST_CHECKED);
            FillAccountList(nullptr);
            CheckAllRows(TRUE);
            SyncCheckedCodes(2);
            break;
        case kUncheckAll:
            CheckAllRows(FALSE);
            // Mode 3 empties m_checked, so hidden accounts are unchecked too.
            SyncCheckedCodes(3);
            break;
        default:
            break;
    }
    DrawMenuBar();
    menu.DestroyMenu();
    if (result) *result = 0;
}

// Only this method writes the assignments. The item's old entries are removed, the marks are
// merged into m_checked, and each number is mapped back to a code and looked up in the chart; a
// number with no chart account adds nothing.
void ClCollectDlg::OnSet() {
    if (m_pAssignments) {
        std::erase_if(*m_pAssignments,
                      [this](const AssignmentRecord& r) { return r.itemCode == m_nItemCode; });
    }
    SyncCheckedCodes(1);
    for (long number : m_checked) {
        StKAMOKUINFO account{};
        if (m_pAssignments && FindAccountByCode(0, books::CodeOfAccount(number), &account)) {
            m_pAssignments->push_back({m_nItemCode, MakeAccountKey(account.accountId)});
        }
    }
    EndDialog(IDC_SET);
}

void ClCollectDlg::OnCancel() {
    EndDialog(IDC_COLLECT_CANCEL);
}

// With no Shift, Ctrl or Alt held, Enter moves focus from the list to the all-accounts box to the
// Set button and sets on that button, while F12 sets from anywhere; every other key goes to the
// base handling.
BOOL ClCollectDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && !Held(VK_SHIFT) && !Held(VK_CONTROL) && !Held(VK_MENU)) {
        const int key = static_cast<int>(msg->wParam);
        CWnd* focus = CWnd::GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        if (key == VK_RETURN) {
            if (id == IDC_ACCOUNT_LIST) {
                GotoDlgCtrl(&m_allAccounts);
                return TRUE;
            }
            if (id == IDC_ALL_ACCOUNTS) {
                GotoDlgCtrl(&m_setButton);
                return TRUE;
            }
            if (id == IDC_SET) {
                OnSet();
                return TRUE;
            }
        }
        if (key == VK_F12) {
            OnSet();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace overview_statement
