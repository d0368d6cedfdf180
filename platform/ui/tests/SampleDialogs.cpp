/*
 * Builds sample dialogs for the UI tests. RegisterTemplates hands four dialog layouts to classlib
 * under fixed ids, and the classes below are constructed from those ids. Each class appends a
 * short line to a shared Log for every key press and action, so the order of events can be
 * compared. ConditionsDialog checks a month range and an output path before it ends, Sheet hosts
 * Page1 and Page2 behind its own button row and function-key shortcuts, and Progress advances two
 * bars and its caption in fixed steps.
 */
#include "SampleDialogs.h"

#include <cstdlib>

namespace sample {

using classlib::DialogItem;
using classlib::DialogTemplate;

void RegisterTemplates() {
    constexpr const char* font = "ＭＳ Ｐゴシック";
    DialogTemplate conditions{kConditionsId,
                              "サンプル - 集計条件",
                              282,
                              178,
                              font,
                              9,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                              {}};
    // 1004 starts a group and 1006 starts the next, so DDX_Radio on 1004 counts only the two radio
    // buttons and gives 0, 1 or -1 for none.
    conditions.items = {
        {1000, WC_STATIC, "開始(&S)", 7, 7, 35, 12, 0},
        {1001, WC_EDIT, "", 50, 7, 18, 12, ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE},
        {1002, WC_STATIC, "終了(&E)", 80, 7, 35, 12, 0},
        {1003, WC_EDIT, "", 120, 7, 18, 12, ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE},
        {1004, WC_BUTTON, "株主(&K)", 7, 30, 100, 11, BS_AUTORADIOBUTTON | WS_GROUP},
        {1005, WC_BUTTON, "社員(&M)", 7, 44, 100, 11, BS_AUTORADIOBUTTON},
        {1006, WC_BUTTON, "元帳(&N)", 7, 60, 100, 12, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
        {1012, WC_BUTTON, "出力先(&O)", 7, 80, 268, 35, BS_GROUPBOX},
        {1007, WC_EDIT, "", 12, 94, 195, 12, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
        {1008, WC_BUTTON, "参照(&D)...", 211, 93, 57, 14, WS_TABSTOP},
        {1011, WC_BUTTON, "無効(&X)", 7, 158, 57, 14, WS_TABSTOP | WS_DISABLED},
        {1013, WC_BUTTON, "隠し(&H)", 70, 158, 57, 14, WS_TABSTOP, 0, true},
        {kExecute, WC_BUTTON, "実行(F12)", 156, 158, 57, 14, WS_TABSTOP | WS_GROUP},
        {kCancel, WC_BUTTON, "キャンセル(Esc)", 218, 158, 57, 14, WS_TABSTOP},
    };
    classlib::RegisterDialog(conditions);

    DialogTemplate page1{kPage1Id, "集計条件", 249, 150, font, 9, WS_CHILD, {}};
    // Ids need to be unique only within one template: this page reuses 1003 for a check box, and
    // both pages use 1020 for different controls.
    page1.items = {
        {1017, WC_STATIC, "月度(&E)", 7, 7, 25, 12, 0},
        {1020, WC_EDIT, "", 40, 7, 18, 12, ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE},
        {1003, WC_BUTTON, "税込み(&Z)", 7, 30, 85, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    };
    classlib::RegisterDialog(page1);

    DialogTemplate page2{kPage2Id, "主要科目", 249, 150, font, 9, WS_CHILD, {}};
    page2.items = {
        {1020, WC_LISTVIEW, "", 7, 7, 200, 100, LVS_REPORT | WS_TABSTOP | WS_BORDER},
        {1022, WC_BUTTON, "科目(&B)", 7, 115, 95, 14, WS_TABSTOP},
    };
    classlib::RegisterDialog(page2);

    DialogTemplate progress{
        kProgressId, "集計中", 221, 45, font, 9, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL,
        {}};
    progress.items = {
        {1018, PROGRESS_CLASS, "", 5, 5, 211, 22, PBS_SMOOTH | WS_BORDER},
        {1019, PROGRESS_CLASS, "", 5, 29, 211, 10, WS_BORDER},
    };
    classlib::RegisterDialog(progress);
}

namespace {
// Reads the three modifier keys once, when constructed; GetKeyState returns a negative value while
// a key is down. Shift alone gives "s--".
struct Modifiers {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    bool none() const { return !shift && !ctrl && !alt; }
    std::string text() const {
        return std::string(shift ? "s" : "-") + (ctrl ? "c" : "-") + (alt ? "a" : "-");
    }
};

// WM_SYSKEYDOWN is counted too, so keys pressed with Alt also reach the logs.
bool IsKeyDown(const MSG* msg) {
    return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
}

int FocusId() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}
}  // namespace

// ---- ConditionsDialog --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ConditionsDialog, CDialog)
ON_BN_CLICKED(kExecute, OnExecute)
ON_BN_CLICKED(1008, OnBrowse)
ON_BN_CLICKED(kCancel, OnCancel)
ON_BN_CLICKED(1004, OnStatement1)
ON_BN_CLICKED(1005, OnStatement2)
ON_BN_CLICKED(1006, OnLedger)
ON_EN_CHANGE(1003, OnEndChanged)
END_MESSAGE_MAP()

ConditionsDialog::ConditionsDialog(Log& log, CWnd* parent)
    : CDialog(kConditionsId, parent), m_log(log) {}

void ConditionsDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, 1001, m_startEdit);
    DDX_Control(dx, 1003, m_endEdit);
    DDX_Control(dx, 1007, m_pathEdit);
    DDX_Text(dx, 1001, m_start);
    DDV_MaxChars(dx, m_start, 2);
    DDX_Text(dx, 1003, m_end);
    DDV_MaxChars(dx, m_end, 2);
    DDX_Text(dx, 1007, m_path);
    DDX_Radio(dx, 1004, m_statement);
    DDX_Check(dx, 1006, m_ledger);
}

BOOL ConditionsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pathEdit.SetLimitText(255);
    m_log.push_back("init");
    return TRUE;
}

void ConditionsDialog::Select(int id) {
    GotoDlgCtrl(GetDlgItem(id));
}

// Every key down is logged with its modifiers, but only a plain WM_KEYDOWN is acted on. Enter
// walks from start to end, then to path and the browse button, and on the browse button it opens
// the file dialog. On Execute or a radio or check box it runs OnExecute. TRUE keeps a handled key
// from the dialog's own processing, and Enter on any other control goes to the base class.
BOOL ConditionsDialog::PreTranslateMessage(MSG* msg) {
    if (IsKeyDown(msg)) {
        Modifiers mods;
        m_log.push_back("key " + std::to_string(msg->wParam) + " " + mods.text());
        if (msg->message == WM_KEYDOWN && mods.none()) {
            if (msg->wParam == VK_RETURN) {
                switch (FocusId()) {
                    case 1001:
                        Select(1003);
                        return TRUE;
                    case 1003:
                        Select(1007);
                        return TRUE;
                    case 1007:
                        GetDlgItem(1008)->SetFocus();
                        return TRUE;
                    case 1008:
                        OnBrowse();
                        return TRUE;
                    case kExecute:
                        OnExecute();
                        return TRUE;
                    case 1004:
                    case 1005:
                    case 1006:
                        OnExecute();
                        return TRUE;
                    default:
                        break;
                }
            }
            if (msg->wParam == VK_F12) {
                OnExecute();
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void ConditionsDialog::OnOK() {
    m_log.push_back("ok");
    OnExecute();
}

// UpdateData reads the fields first, so the checks see what was typed. atoi gives 0 for empty
// text, so a blank month fails the 1 to 12 check: start "13" with end "5" selects the start field,
// and start "3" with end "" selects the end field.
void ConditionsDialog::OnExecute() {
    UpdateData(TRUE);
    m_log.push_back("execute");
    int start = std::atoi(m_start);
    int end = std::atoi(m_end);
    if (start < 1 || start > 12 || end < 1 || end > 12) {
        MessageBox("集計期間に誤りがあります。\n\n集計期間を設定しなおしてください。", "サンプル",
                   MB_ICONEXCLAMATION);
        Select(start < 1 || start > 12 ? 1001 : 1003);
        return;
    }
    // An empty path is reported, and the browse dialog opens instead of the dialog ending.
    if (m_path.IsEmpty()) {
        MessageBox("データ出力先が指定されていません。\n\n出力先を指定してください。", "サンプル",
                   MB_ICONEXCLAMATION);
        OnBrowse();
        return;
    }
    // Any answer other than Yes keeps the dialog open with the path field selected.
    if (MessageBox("出力を続けますか？", "サンプル", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        Select(1007);
        return;
    }
    EndDialog(kExecute);
}

void ConditionsDialog::OnBrowse() {
    UpdateData(TRUE);
    CString folder;
    CString name = m_path;
    if (int slash = m_path.ReverseFind('\\'); slash >= 0) {
        folder = m_path.Left(slash + 1);
        name = m_path.Mid(slash + 1);
    }
    CFileDialog dialog(FALSE, "XML", name, 0x180C, "Xml Files (*.xml)|*.xml||", this);
    // m_ofn keeps only a pointer into folder, which stays alive until DoModal has returned.
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = "保存ファイルを指定";
    if (dialog.DoModal() == IDOK) {
        m_path = dialog.GetPathName();
        UpdateData(FALSE);
        m_log.push_back("browse ok");
    } else {
        m_log.push_back("browse cancel");
    }
    GetDlgItem(kExecute)->SetFocus();
}

void ConditionsDialog::OnCancel() {
    // Kept so that a test can see what was typed before the dialog was cancelled.
    UpdateData(TRUE);
    m_log.push_back("cancel");
    MessageBox("｢サンプル｣の集計を中止します。", "サンプル", MB_ICONINFORMATION);
    EndDialog(kCancel);
}

void ConditionsDialog::OnStatement1() {
    m_log.push_back("radio 1");
}
void ConditionsDialog::OnStatement2() {
    m_log.push_back("radio 2");
}
void ConditionsDialog::OnLedger() {
    m_log.push_back("ledger " + std::to_string(IsDlgButtonChecked(1006)));
}
void ConditionsDialog::OnEndChanged() {
    m_log.push_back("end changed");
}

// ---- Pages -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Page1, CPropertyPage)
ON_EN_CHANGE(1020, OnMonthChanged)
END_MESSAGE_MAP()

void Page1::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, 1020, m_month);
    DDV_MaxChars(dx, m_month, 2);
}

// m_sheet is null until Sheet::OnInitDialog sets it, so an activation before then only logs; on
// the first page Next is enabled and Prev disabled.
BOOL Page1::OnSetActive() {
    m_log.push_back("page1 active");
    if (m_sheet) {
        m_sheet->m_next.EnableWindow(TRUE);
        m_sheet->m_prev.EnableWindow(FALSE);
    }
    return CPropertyPage::OnSetActive();
}

BOOL Page1::PreTranslateMessage(MSG* msg) {
    if (IsKeyDown(msg)) {
        m_log.push_back("page1 key " + std::to_string(msg->wParam));
        // Enter in the month field moves focus to check box 1003 and still passes the key on to
        // the base class.
        if (msg->wParam == VK_RETURN && Modifiers().none() && FocusId() == 1020) {
            GetDlgItem(1003)->SetFocus();
        }
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

void Page1::OnMonthChanged() {
    UpdateData(TRUE);
    m_log.push_back("month " + m_month.str());
}

BEGIN_MESSAGE_MAP(Page2, CPropertyPage)
ON_BN_CLICKED(1022, OnItemButton)
ON_NOTIFY(NM_RCLICK, 1020, OnListRightClick)
END_MESSAGE_MAP()

void Page2::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, 1020, m_list);
}

// Fills three rows with a code and a name and checks only row 1, the state that menu command 3
// restores; the tooltip on button 1022 starts with a fixed text.
BOOL Page2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "コード");
    m_list.InsertColumn(1, "科目名");
    const char* rows[][2] = {{"100", "現金"}, {"200", "預金"}, {"300", "売掛金"}};
    for (int i = 0; i < 3; ++i) {
        m_list.InsertItem(i, rows[i][0]);
        m_list.SetItemText(i, 1, rows[i][1]);
    }
    m_list.SetCheck(1, TRUE);
    m_tips.Create(this);
    m_tips.Activate(TRUE);
    m_tips.AddTool(GetDlgItem(1022), "集約されている科目はありません。");
    return TRUE;
}

BOOL Page2::OnSetActive() {
    m_log.push_back("page2 active");
    if (m_sheet) {
        m_sheet->m_prev.EnableWindow(TRUE);
        m_sheet->m_next.EnableWindow(FALSE);
    }
    return CPropertyPage::OnSetActive();
}

BOOL Page2::PreTranslateMessage(MSG* msg) {
    if (IsKeyDown(msg)) {
        m_log.push_back("page2 key " + std::to_string(msg->wParam));
        if (msg->wParam == VK_RETURN && Modifiers().none() && FocusId() == 1022) {
            OnItemButton();
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// The tooltip becomes the second-column names of the checked rows joined by " / ", so rows 0 and 2
// give two names and no checks give an empty tip. m_lastTip reads the text back from the tooltip
// itself.
void Page2::OnItemButton() {
    m_log.push_back("item");
    CString tip;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        if (!m_list.GetCheck(i)) continue;
        if (!tip.IsEmpty()) tip += " / ";
        tip += m_list.GetItemText(i, 1);
    }
    m_tips.UpdateTipText(tip, GetDlgItem(1022));
    m_tips.GetText(m_lastTip, GetDlgItem(1022));
}

void Page2::OnListRightClick(NMHDR*, LRESULT* result) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "全てチェック");
    menu.AppendMenu(MF_STRING, 2, "全て外す");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 3, "既定に戻す");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 4, "無効");
    POINT pt;
    GetCursorPos(&pt);
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen id, or 0 when the menu is dismissed,
    // instead of sending a command message.
    UINT command =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, this));
    m_log.push_back("menu " + std::to_string(command));
    // Command 1 checks every row, 2 clears them all and 3 checks only row 1; any other value
    // changes nothing.
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        if (command == 1) m_list.SetCheck(i, TRUE);
        if (command == 2) m_list.SetCheck(i, FALSE);
        if (command == 3) m_list.SetCheck(i, i == 1);
    }
    menu.DestroyMenu();
    *result = 0;
}

// ---- Sheet -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Sheet, CPropertySheet)
ON_WM_CREATE()
ON_COMMAND(2000, OnExecute)
ON_COMMAND(2003, OnNextPage)
ON_COMMAND(2002, OnPrevPage)
ON_COMMAND(2001, OnCancelButton)
END_MESSAGE_MAP()

Sheet::Sheet(Log& log) : CPropertySheet("サンプル"), m_page1(log), m_page2(log), m_log(log) {
    // Pages are added in order, so index 0 is Page1 and index 1 is Page2.
    AddPage(&m_page1);
    AddPage(&m_page2);
}

int Sheet::OnCreate(LPCREATESTRUCT) {
    // Default runs the base creation first. The four buttons are made with an empty rectangle and
    // placed in OnInitDialog, and removing WS_SYSMENU drops the system menu and its close box.
    if (Default() == -1) return -1;
    ModifyStyle(WS_SYSMENU, 0);
    CRect none(0, 0, 0, 0);
    DWORD style = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    m_prev.Create("前へ(F5)", style, none, this, 2002);
    m_next.Create("次へ(F6)", style, none, this, 2003);
    m_execute.Create("実行(F12)", style, none, this, 2000);
    m_cancel.Create("キャンセル(Esc)", style, none, this, 2001);
    m_log.push_back("create");
    return 0;
}

BOOL Sheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The back pointers are set only after the base init, and both pages' OnSetActive check for
    // them.
    m_page1.m_sheet = this;
    m_page2.m_sheet = this;
    // Activating page 1 and then page 0 creates Page2's window and list before the sheet is shown,
    // which End needs in order to read the checks. It also leaves Page1 showing with its button
    // states.
    SetActivePage(1);
    SetActivePage(0);
    // The standard Cancel, OK and Apply buttons are hidden; Apply still supplies the height and OK
    // the font for the new row.
    for (int id : {IDCANCEL, IDOK, kApplyId}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    CRect apply;
    GetDlgItem(kApplyId)->GetClientRect(&apply);
    // Four equal slots of width q, with each button 10 narrower. For a client area of 420 by 300,
    // q is 100, y is 300 - 14 = 286, and the lefts are 8, 102, 228 and 322.
    int q = (client.Width() - 20) / 4;
    int y = client.Height() - client.Height() / 21;
    CButton* row[] = {&m_prev, &m_next, &m_execute, &m_cancel};
    int lefts[] = {8, q + 2, client.Width() - 2 * q + 8, client.Width() - q + 2};
    for (int i = 0; i < 4; ++i) {
        row[i]->MoveWindow(lefts[i], y, q - 10, apply.Height());
        row[i]->SetFont(GetDlgItem(IDOK)->GetFont());
    }
    m_log.push_back("sheet init");
    return result;
}

// Alt+F4 is consumed without any action.
BOOL Sheet::PreTranslateMessage(MSG* msg) {
    if (IsKeyDown(msg)) {
        Modifiers mods;
        m_log.push_back("sheet key " + std::to_string(msg->wParam));
        if (mods.alt && !mods.shift && !mods.ctrl && msg->wParam == VK_F4) return TRUE;
        if (msg->message == WM_KEYDOWN && mods.none()) {
            // Enter is always consumed but acts only when focus is on one of the four row buttons;
            // Esc, F12, F5 and F6 map to cancel, execute, previous and next.
            switch (msg->wParam) {
                case VK_RETURN:
                    switch (FocusId()) {
                        case 2000:
                            OnExecute();
                            break;
                        case 2001:
                            OnCancelButton();
                            break;
                        case 2003:
                            OnNextPage();
                            break;
                        case 2002:
                            OnPrevPage();
                            break;
                        default:
                            break;
                    }
                    return TRUE;
                case VK_ESCAPE:
                    OnCancelButton();
                    return TRUE;
                case VK_F12:
                    OnExecute();
                    return TRUE;
                case VK_F5:
                    OnPrevPage();
                    return TRUE;
                case VK_F6:
                    OnNextPage();
                    return TRUE;
                default:
                    break;
            }
        }
    }
    return CPropertySheet::PreTranslateMessage(msg);
}

void Sheet::OnExecute() {
    m_log.push_back("sheet execute");
    // atoi gives 0 for an empty month, so a blank page-one field is rejected and page 0 is brought
    // back; only a value below 1 is checked here.
    if (std::atoi(m_page1.m_month) < 1) {
        MessageBox("集計期間に誤りがあります。", "サンプル", MB_ICONEXCLAMATION);
        SetActivePage(0);
        return;
    }
    End(2000);
}

// Copies each row's check state into m_checks before EndDialog, so the states can be read after
// the sheet has closed.
void Sheet::End(int result) {
    m_checks.clear();
    for (int i = 0; i < m_page2.m_list.GetItemCount(); ++i)
        m_checks.push_back(m_page2.m_list.GetCheck(i) != FALSE);
    EndDialog(result);
}

void Sheet::OnCancelButton() {
    // Yes only adds "saved" to the log; either answer ends the sheet with 2001.
    if (MessageBox("入力した情報を保存して終了しますか？", "サンプル",
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_log.push_back("saved");
    }
    End(2001);
}

void Sheet::OnPrevPage() {
    if (GetActiveIndex() > 0) SetActivePage(GetActiveIndex() - 1);
}

void Sheet::OnNextPage() {
    if (GetActiveIndex() < GetPageCount() - 1) SetActivePage(GetActiveIndex() + 1);
}

// ---- Progress ----------------------------------------------------------------------------------

void Progress::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, 1018, m_main);
    DDX_Control(dx, 1019, m_activity);
}

void Progress::InitProgress() {
    m_main.SetRange(0, 1000);
    m_main.SetStep(1);
    m_main.SetPos(0);
}

void Progress::Advance(short from, short to) {
    // Runs from through to inclusive, and u is an int, so a to at the largest short still ends the
    // loop. Every tenth unit sets the caption to u / 10 percent, so u = 250 shows 25.
    for (int u = from; u <= to; ++u) {
        if (u % 10 == 0) {
            CString caption;
            caption.Format("集計中 %d％", u / 10);
            SetWindowText(caption);
        }
        m_main.OffsetPos(1);
        // The activity bar is reset to 0 of 5 and then stepped six times on every unit.
        m_activity.SetRange(0, 5);
        m_activity.SetPos(0);
        // Raising, activating and painting on every step keeps the window current, since nothing
        // here returns to a message loop between units.
        BringWindowToTop();
        SetForegroundWindow();
        UpdateWindow();
        for (int i = 0; i < 6; ++i) m_activity.OffsetPos(1);
        UpdateWindow();
    }
}

}  // namespace sample
