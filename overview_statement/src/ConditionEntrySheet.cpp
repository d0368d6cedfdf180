#include "overview_statement/ConditionEntrySheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrFileMgr.h"
#include "books/Vocabulary.h"
#include "frame/FiscalMonths.h"
#include "frame/MonthChecks.h"
#include "frame/OutputPathChecks.h"
#include "frame/SettingsFile.h"
#include "frame/TaxSettings.h"
#include "overview_statement/CollectDlg.h"
#include "overview_statement/OverviewFiles.h"
#include "overview_statement/OverviewSettings.h"
#include "win/paths.h"

namespace overview_statement {

const char* const kFormName = "事業概況書";
const char* const kSheetCaption = "事業概況書 - 集計条件";
const char* const kSaveQuestion = "入力した情報を保存して終了しますか？";
const char* const kCancelNotice = "｢事業概況書｣の集計を中止します。";
const char* const kNoAccountsTip = "集約されている科目はありません。";

namespace {

constexpr int kPathChars = 255;
constexpr int kApplyButton = CPropertySheet::kApplyId;

constexpr ItemControl kItemControls[] = {
    {IDD_PAGE_MAIN, 1020, false, 1, 1},     {IDD_PAGE_MAIN, 1026, true, 2, 2},
    {IDD_PAGE_MAIN, 1021, false, 3, 3},     {IDD_PAGE_MAIN, 1029, true, 4, 4},
    {IDD_PAGE_MAIN, 1030, true, 5, 5},      {IDD_PAGE_MAIN, 1031, true, 6, 6},
    {IDD_PAGE_MAIN, 1032, true, 7, 7},      {IDD_PAGE_MAIN, 1033, true, 8, 8},
    {IDD_PAGE_MAIN, 1038, true, 9, 9},      {IDD_PAGE_MAIN, 1039, true, 10, 10},
    {IDD_PAGE_MAIN, 1022, false, 11, 11},   {IDD_PAGE_MAIN, 1040, true, 12, 12},
    {IDD_PAGE_MAIN, 1041, true, 13, 13},    {IDD_PAGE_MAIN, 1042, true, 14, 14},
    {IDD_PAGE_MAIN, 1043, true, 15, 15},    {IDD_PAGE_MAIN, 1046, true, 16, 16},
    {IDD_PAGE_MAIN, 1023, false, 17, 17},   {IDD_PAGE_MAIN, 1047, true, 18, 0},
    {IDD_PAGE_MAIN, 1025, false, 0, 18},    {IDD_PAGE_MAIN, 1034, false, 0, 19},
    {IDD_PAGE_MAIN, 1024, false, 19, 20},   {IDD_PAGE_MAIN, 1048, true, 21, 22},
    {IDD_PAGE_MAIN, 1049, true, 22, 23},    {IDD_PAGE_MAIN, 1050, true, 23, 24},
    {IDD_PAGE_MAIN, 1051, true, 24, 25},    {IDD_PAGE_MAIN, 1052, true, 25, 26},
    {IDD_PAGE_MAIN, 1055, true, 26, 27},    {IDD_PAGE_MAIN, 1056, true, 27, 28},
    {IDD_PAGE_MAIN, 1057, true, 28, 29},    {IDD_PAGE_MAIN, 1058, true, 29, 30},
    {IDD_PAGE_MAIN, 1061, true, 31, 32},    {IDD_PAGE_MAIN, 1063, true, 32, 33},
    {IDD_PAGE_MAIN, 1064, true, 33, 34},    {IDD_PAGE_MAIN, 1065, true, 34, 35},
    {IDD_PAGE_MONTHLY, 1029, true, 36, 37}, {IDD_PAGE_MONTHLY, 1030, true, 37, 38},
    {IDD_PAGE_MONTHLY, 1031, true, 38, 39}, {IDD_PAGE_MONTHLY, 1032, true, 39, 40},
    {IDD_PAGE_MONTHLY, 1033, true, 40, 41}, {IDD_PAGE_MONTHLY, 1034, true, 41, 42},
    {IDD_PAGE_MONTHLY, 1035, true, 42, 43}, {IDD_PAGE_MONTHLY, 1036, true, 43, 44},
};

// The controls the newer edition moves down, in the order they move.
constexpr int kMovedQM59[] = {1062, 1035, 1044, 1045, 1053, 1054, 1048, 1049, 1050, 1051,
                              1052, 1055, 1056, 1057, 1058, 1061, 1063, 1064, 1065};

bool Held(int key) {
    return GetKeyState(key) < 0;
}

// Shift 1 + Ctrl 2 + Alt 4.
int Modifiers(const MSG* msg) {
    return (Held(VK_SHIFT) ? 1 : 0) + (Held(VK_CONTROL) ? 2 : 0) +
           (Held(VK_MENU) || msg->message == WM_SYSKEYDOWN ? 4 : 0);
}

bool IsKeyDown(const MSG* msg) {
    return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
}

int FocusId() {
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

CRect ClientRectOf(CWnd* parent, CWnd* control) {
    CRect rect;
    control->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

void RegisterPeriodPage() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_PAGE_PERIOD,
        "集計条件",
        249,
        265,
        "ＭＳ Ｐゴシック",
        9,
        WS_CHILD,
        {
            DialogItem{1009, WC_STATIC, "事業所名", 7, 7, 39, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 46, 7, 8, 12, kLabel},
            DialogItem{IDC_COMPANY, WC_STATIC, " 会社名", 60, 7, 165, 12, kLabel},
            DialogItem{1011, WC_STATIC, "会計期間", 7, 27, 39, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 46, 27, 8, 12, kLabel},
            DialogItem{IDC_PERIOD, WC_STATIC, " 2002/01/11～2002/12/31", 60, 27, 165, 12, kLabel},
            DialogItem{1013, WC_STATIC, "集計期間", 7, 47, 39, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 46, 47, 8, 12, kLabel},
            DialogItem{IDC_FROM_MONTH, WC_STATIC, "??", 60, 47, 18, 12, SS_RIGHT | SS_SUNKEN},
            DialogItem{1015, WC_STATIC, "月度", 84, 47, 17, 12, kLabel},
            DialogItem{1016, WC_STATIC, "～", 101, 47, 12, 12, SS_CENTER},
            DialogItem{IDC_TO_MONTH, WC_EDIT, "", 115, 47, 18, 12,
                       ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_MONTH_LABEL, WC_STATIC, "月度(&E)", 137, 47, 25, 12, kLabel},
            DialogItem{IDC_TAX_INCLUDED, WC_BUTTON, "税込みで集計する。(&Z)", 7, 71, 85, 12,
                       BS_AUTOCHECKBOX | WS_TABSTOP},
            DialogItem{1018, WC_STATIC, "事業種別(&J)", 104, 71, 43, 12, kLabel | WS_DISABLED, 0,
                       true},
            DialogItem{1006, WC_COMBOBOX, "", 147, 71, 90, 121, WS_DISABLED, 0, true},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&O)", 7, 100, 235, 35, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 11, 114, 164, 12,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 179, 113, 57, 14,
                       BS_PUSHBUTTON | WS_TABSTOP},
        }});
}

void RegisterMainPage() {
    using classlib::DialogItem;
    const char* const kPlaceholder = "XXXXXXXXXXXXXXXX[20]";
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    constexpr DWORD kItemLabel = SS_CENTER | SS_SUNKEN;
    std::vector<DialogItem> items = {
        {1020, WC_STATIC, kPlaceholder, 7, 5, 110, 12, kItemLabel},
        {1026, WC_BUTTON, kPlaceholder, 7, 19, 110, 14, kPush},
        {1021, WC_STATIC, kPlaceholder, 7, 35, 110, 12, kItemLabel},
        {1028, WC_BUTTON, "", 7, 46, 14, 114, BS_GROUPBOX},
        {1027, WC_STATIC, "○○○○のうち", 10, 72, 8, 60, SS_CENTER},
        {1022, WC_STATIC, kPlaceholder, 7, 167, 110, 12, kItemLabel},
        {1037, WC_BUTTON, "", 7, 177, 14, 80, BS_GROUPBOX},
        {1036, WC_STATIC, "販管費のうち", 9, 196, 8, 50, SS_CENTER},
        {1023, WC_STATIC, kPlaceholder, 7, 262, 110, 12, kItemLabel},
        {1047, WC_BUTTON, kPlaceholder, 7, 276, 110, 14, kPush},
        {1025, WC_STATIC, kPlaceholder, 7, 277, 110, 12, kItemLabel | WS_DISABLED, 0, true},
        {1024, WC_STATIC, kPlaceholder, 7, 292, 110, 12, kItemLabel},
        {1034, WC_STATIC, kPlaceholder, 129, 5, 110, 12, kItemLabel | WS_DISABLED, 0, true},
        {1060, WC_STATIC, "資産の部合計", 129, 5, 111, 12, kItemLabel},
        {1045, WC_BUTTON, "", 129, 15, 14, 145, BS_GROUPBOX},
        {1044, WC_STATIC, "資産のうち", 132, 63, 8, 43, SS_CENTER},
        {1062, WC_STATIC, "負債の部合計", 129, 167, 111, 12, kItemLabel},
        {1054, WC_BUTTON, "", 129, 177, 14, 68, BS_GROUPBOX},
        {1053, WC_STATIC, "負債のうち", 132, 195, 8, 41, SS_CENTER},
        {1035, WC_STATIC, "資本の部合計", 129, 247, 111, 12, kItemLabel},
    };
    auto buttons = [&](std::initializer_list<int> ids, int x, std::initializer_list<int> ys) {
        auto y = ys.begin();
        for (int id : ids) items.push_back({id, WC_BUTTON, kPlaceholder, x, *y++, 95, 14, kPush});
    };
    buttons({1029, 1030, 1031, 1032, 1033}, 22, {50, 66, 82, 98, 114});
    buttons({1038, 1039}, 22, {130, 146});
    buttons({1040, 1041, 1042, 1043, 1046}, 22, {182, 197, 212, 227, 243});
    buttons({1048, 1049, 1050, 1051, 1052}, 145, {19, 35, 51, 67, 83});
    buttons({1055, 1056, 1057, 1058}, 145, {99, 115, 131, 146});
    buttons({1061, 1063, 1064, 1065}, 145, {182, 198, 214, 230});
    classlib::RegisterDialog(classlib::DialogTemplate{IDD_PAGE_MAIN, "主要科目", 247, 311,
                                                      "ＭＳ Ｐゴシック", 9, WS_CHILD, items});
}

void RegisterMonthlyPage() {
    std::vector<classlib::DialogItem> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back({1029 + i, WC_BUTTON, "XXXXXXXXXXXXXXXX[20]", 7, 7 + 20 * i, 111, 14,
                         BS_PUSHBUTTON | WS_TABSTOP});
    }
    classlib::RegisterDialog(classlib::DialogTemplate{IDD_PAGE_MONTHLY, "月別売上等", 245, 265,
                                                      "ＭＳ Ｐゴシック", 9, WS_CHILD, items});
}

}  // namespace

const ItemControl* FindItemControl(int edition, short itemCode) {
    if (itemCode <= 0) return nullptr;
    for (const ItemControl& control : kItemControls) {
        if ((edition == kEditionQM59 ? control.newer : control.older) == itemCode) return &control;
    }
    return nullptr;
}

// ---- Period page --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ClCEPage1, CPropertyPage)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_TAX_INCLUDED, OnTaxIncluded)
ON_EN_CHANGE(IDC_OUTPUT_PATH, OnChangeOutputPath)
ON_EN_CHANGE(IDC_TO_MONTH, OnChangeToMonth)
END_MESSAGE_MAP()

ClCEPage1::ClCEPage1() : CPropertyPage(IDD_PAGE_PERIOD) {}
ClCEPage1::~ClCEPage1() = default;

void ClCEPage1::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MONTH_LABEL, m_monthLabel);
    DDX_Control(dx, IDC_TO_MONTH, m_toMonthEdit);
    DDX_Control(dx, IDC_BROWSE, m_browseButton);
    DDX_Control(dx, IDC_TAX_INCLUDED, m_taxCheck);
    DDX_Control(dx, IDC_OUTPUT_GROUP, m_outputGroup);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Text(dx, IDC_COMPANY, m_strCompany);
    DDX_Text(dx, IDC_PERIOD, m_strPeriod);
    DDX_Text(dx, IDC_FROM_MONTH, m_strFromMonth);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Text(dx, IDC_TO_MONTH, m_strToMonth);
    DDV_MaxChars(dx, m_strToMonth, 2);
}

BOOL ClCEPage1::OnInitDialog() {
    m_showing = true;
    CPropertyPage::OnInitDialog();
    m_showing = false;
    m_pathEdit.SetLimitText(kPathChars);
    return TRUE;
}

void ClCEPage1::Show() {
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

int ClCEPage1::SetConditions(int fixedPath) {
    if (!m_pSheet) return 0;
    m_strFromMonth.Format("%d", m_pSheet->m_nFromMonth);
    m_strToMonth.Format("%d", m_pSheet->m_nToMonth);
    m_taxCheck.SetCheck(m_pSheet->m_nTaxInclusive != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_strOutputPath = m_pSheet->m_strOutputPath;
    if (fixedPath == 1) {
        m_pathEdit.EnableWindow(FALSE);
        m_browseButton.EnableWindow(FALSE);
        m_outputGroup.SetWindowText("出力先");
    }
    Show();
    return 1;
}

BOOL ClCEPage1::OnSetActive() {
    if (m_pSheet) {
        m_pSheet->m_nextButton.EnableWindow(TRUE);
        m_pSheet->m_prevButton.EnableWindow(FALSE);
    }
    // The page shows what its strings hold only after a change of the sheet's members.
    m_showing = true;
    BOOL result = CPropertyPage::OnSetActive();
    m_showing = false;
    return result;
}

void ClCEPage1::OnTaxIncluded() {
    if (!m_pSheet || m_showing) return;
    m_pSheet->m_nTaxInclusive = m_taxCheck.GetCheck() == BST_CHECKED ? 1 : 0;
}

void ClCEPage1::OnChangeOutputPath() {
    if (!m_pSheet || m_showing) return;
    GetDlgItemText(IDC_OUTPUT_PATH, m_strOutputPath);
    m_pSheet->m_strOutputPath = m_strOutputPath;
}

void ClCEPage1::OnChangeToMonth() {
    if (!m_pSheet || m_showing) return;
    GetDlgItemText(IDC_TO_MONTH, m_strToMonth);
    const long month = std::strtol(m_strToMonth, nullptr, 10);
    m_pSheet->m_nToMonth = static_cast<short>(month);
}

void ClCEPage1::OnBrowse() {
    if (!m_pSheet) return;
    GetDlgItemText(IDC_OUTPUT_PATH, m_strOutputPath);
    if (frame::BrowseOutputPath(this, m_strOutputPath)) {
        Show();
        m_pSheet->m_strOutputPath = m_strOutputPath;
    }
}

BOOL ClCEPage1::PreTranslateMessage(MSG* msg) {
    const int modifiers = Modifiers(msg);
    const int key = static_cast<int>(msg->wParam);
    if (IsKeyDown(msg) && modifiers == 4 && key == VK_F4) return TRUE;
    if (msg->message == WM_KEYDOWN && modifiers == 0 && key == VK_RETURN) {
        // Enter walks the fields; having moved the focus it is spent, so the button it lands
        // on is not pressed by the same key.
        switch (FocusId()) {
            case IDC_TO_MONTH:
                GotoDlgCtrl(&m_taxCheck);
                return TRUE;
            case IDC_TAX_INCLUDED:
                if (m_pathEdit.IsWindowEnabled() && m_browseButton.IsWindowEnabled()) {
                    GotoDlgCtrl(&m_pathEdit);
                    m_pathEdit.SetSel(0, -1);
                } else if (m_pSheet) {
                    m_pSheet->m_prevButton.IsWindowEnabled() ? m_pSheet->m_prevButton.SetFocus()
                                                             : m_pSheet->m_nextButton.SetFocus();
                }
                return TRUE;
            case IDC_OUTPUT_PATH:
                GotoDlgCtrl(&m_browseButton);
                return TRUE;
            case IDC_BROWSE:
                if (m_browseButton.IsWindowEnabled()) OnBrowse();
                return TRUE;
            default:
                break;
        }
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// ---- Item pages ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ClItemPage, CPropertyPage)
END_MESSAGE_MAP()

ClItemPage::ClItemPage(UINT templateId, int edition)
    : CPropertyPage(templateId), m_edition(edition) {}
ClItemPage::~ClItemPage() = default;

short ClItemPage::ItemOf(const ItemControl& control) const {
    return m_edition == kEditionQM59 ? control.newer : control.older;
}

const ItemControl* ClItemPage::ButtonOf(int id) const {
    for (const ItemControl& control : kItemControls) {
        if (control.page == m_nIDTemplate && control.id == id && control.button &&
            ItemOf(control) != 0) {
            return &control;
        }
    }
    return nullptr;
}

void ClItemPage::SetCaptions(const ItemList& items) {
    for (const ItemControl& control : kItemControls) {
        if (control.page != m_nIDTemplate || ItemOf(control) == 0) continue;
        CWnd* window = GetDlgItem(control.id);
        if (!window) continue;
        const ItemRecord* record = nullptr;
        for (const ItemRecord& item : items) {
            if (item.itemCode == ItemOf(control)) {
                record = &item;
                break;
            }
        }
        const bool dash = record && record->caption == "-";
        window->SetWindowText(record && !dash ? record->caption.c_str() : "");
        // A button without its item has nothing to open.
        if (control.button) window->EnableWindow(record && !dash ? TRUE : FALSE);
    }
}

void ClItemPage::InitToolTips() {
    m_toolTip.Create(this);
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(800);
    for (const ItemControl& control : kItemControls) {
        if (control.page != m_nIDTemplate || !control.button || ItemOf(control) == 0) continue;
        if (CWnd* button = GetDlgItem(control.id); button && m_pSheet) {
            m_toolTip.AddTool(button, m_pSheet->GetItemTipText(ItemOf(control)).c_str());
        }
    }
}

void ClItemPage::SelectAccounts(short itemCode) {
    if (!m_pSheet || !m_pSheet->m_pItems) return;
    const ItemRecord* record = nullptr;
    for (const ItemRecord& item : *m_pSheet->m_pItems) {
        if (item.itemCode == itemCode) {
            record = &item;
            break;
        }
    }
    if (!record) return;
    ClCollectDlg dialog(nullptr);
    dialog.m_nItemCode = itemCode;
    dialog.m_strCaption = CString(record->caption);
    dialog.m_pClassCodes = &record->classCodes;
    dialog.m_pAssignments = m_pSheet->m_pAssignments;
    dialog.m_pDefaults = &m_pSheet->m_defaults;
    dialog.DoModal();
}

void ClItemPage::OnItemButton(int id) {
    const ItemControl* control = ButtonOf(id);
    if (!m_pSheet || !control) return;
    SelectAccounts(ItemOf(*control));
    if (CWnd* button = GetDlgItem(id)) {
        m_toolTip.UpdateTipText(m_pSheet->GetItemTipText(ItemOf(*control)).c_str(), button);
    }
}

BOOL ClItemPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && ButtonOf(LOWORD(wParam))) {
        OnItemButton(LOWORD(wParam));
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL ClItemPage::OnSetActive() {
    if (m_pSheet) {
        m_pSheet->m_prevButton.EnableWindow(TRUE);
        m_pSheet->m_nextButton.EnableWindow(m_nIDTemplate == IDD_PAGE_MAIN ? TRUE : FALSE);
    }
    return CPropertyPage::OnSetActive();
}

BOOL ClItemPage::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd && m_toolTip.GetToolCount() > 0) {
        m_toolTip.RelayEvent(msg);
    }
    const int modifiers = Modifiers(msg);
    const int key = static_cast<int>(msg->wParam);
    if (IsKeyDown(msg) && modifiers == 4 && key == VK_F4) return TRUE;
    if (msg->message == WM_KEYDOWN && modifiers == 0 && key == VK_RETURN && ButtonOf(FocusId())) {
        OnItemButton(FocusId());
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

void ClCEPage2QM59::ArrangeItemPageQM59() {
    for (int id : {1025, 1034}) {
        GetDlgItem(id)->EnableWindow(TRUE);
        GetDlgItem(id)->ShowWindow(SW_SHOW);
    }
    GetDlgItem(1047)->ShowWindow(SW_HIDE);
    GetDlgItem(1047)->EnableWindow(FALSE);

    auto move = [this](int id, int left, int top) {
        CWnd* control = GetDlgItem(id);
        CRect rect = ClientRectOf(this, control);
        control->MoveWindow(left, top, rect.Width(), rect.Height());
    };
    move(1024, ClientRectOf(this, GetDlgItem(1045)).left, ClientRectOf(this, GetDlgItem(1048)).top);
    const CRect total = ClientRectOf(this, GetDlgItem(1060));
    const int d = ClientRectOf(this, GetDlgItem(1049)).top - total.top;
    move(1060, total.left, total.top + d);
    for (int id : kMovedQM59) {
        const CRect rect = ClientRectOf(this, GetDlgItem(id));
        move(id, rect.left, rect.top + d);
    }
}

// ---- The sheet ----------------------------------------------------------------------------------

void ClConditionEntrySheet::RegisterResources() {
    RegisterPeriodPage();
    RegisterMainPage();
    RegisterMonthlyPage();
    ClCollectDlg::RegisterResource();
}

BEGIN_MESSAGE_MAP(ClConditionEntrySheet, CPropertySheet)
ON_WM_CREATE()
ON_COMMAND(IDC_SHEET_EXECUTE, OnExecute)
ON_COMMAND(IDC_SHEET_NEXT, OnNextPage)
ON_COMMAND(IDC_SHEET_PREV, OnPrevPage)
ON_COMMAND(IDC_SHEET_CANCEL, OnCancelButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ClConditionEntrySheet::ClConditionEntrySheet(LPCSTR caption, CWnd* parent, UINT firstPage,
                                             int edition)
    : CPropertySheet(caption, parent, firstPage), m_nEdition(edition) {
    AddPage(&m_page1);
    AddPage(&MainPage());
    AddPage(&MonthlyPage());
}

ClConditionEntrySheet::~ClConditionEntrySheet() {
    ClFileMgr::Inst()->Release();
}

ClItemPage& ClConditionEntrySheet::MainPage() {
    return m_nEdition == kEditionQM59 ? static_cast<ClItemPage&>(m_page2QM59) : m_page2;
}

ClItemPage& ClConditionEntrySheet::MonthlyPage() {
    return m_nEdition == kEditionQM59 ? static_cast<ClItemPage&>(m_page3QM59) : m_page3;
}

int ClConditionEntrySheet::OnCreate(LPCREATESTRUCT /*create*/) {
    ModifyStyle(WS_SYSMENU, 0);
    const RECT none{0, 0, 0, 0};
    constexpr DWORD kStyle = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    if (!m_prevButton.Create("前へ(F5)", kStyle, none, this, IDC_SHEET_PREV) ||
        !m_nextButton.Create("次へ(F6)", kStyle, none, this, IDC_SHEET_NEXT) ||
        !m_executeButton.Create("実行(F12)", kStyle, none, this, IDC_SHEET_EXECUTE) ||
        !m_cancelButton.Create("キャンセル(Esc)", kStyle, none, this, IDC_SHEET_CANCEL)) {
        return -1;
    }
    return 0;
}

std::string ClConditionEntrySheet::SettingsPath() const {
    const std::string folder = frame::SettingsFolder();
    if (folder.empty()) return std::string();
    return folder + SettingsFileName(m_nEdition, m_strUserId, m_lFirstNo, m_strDataId);
}

int ClConditionEntrySheet::LoadLastCondition() {
    m_strSavedPath.clear();
    const std::string path = SettingsPath();
    if (path.empty() || _access(path.c_str(), 0) != 0) return 0;
    std::optional<std::string> text = frame::ReadWholeFile(path);
    if (!text) return 0;
    ParsedSettings read = ParseSettings(*text);
    if (!read.conditionsFound) return 0;
    m_nToMonth = read.conditions.toMonth;
    m_nTaxInclusive = read.conditions.taxInclusive;
    m_nBusinessKind = 0;
    m_strSavedPath = read.conditions.path;
    if (m_strOutputPath.IsEmpty()) m_strOutputPath = CString(m_strSavedPath);
    if (!read.assignmentsFound) return 0;
    if (m_pAssignments) *m_pAssignments = std::move(read.assignments);
    return 1;
}

int ClConditionEntrySheet::SaveLastCondition() {
    const std::string folder = frame::SettingsFolder();
    if (!frame::MakeSettingsFolder(folder)) return 0;
    OverviewConditions conditions;
    conditions.toMonth = m_nToMonth;
    conditions.taxInclusive = m_nTaxInclusive != 0 ? 1 : 0;
    // A path the caller fixed is never stored.
    conditions.path = m_bFixedPath == 1 ? m_strSavedPath : m_strOutputPath.str();
    const std::string text =
        FormatSettings(conditions, m_pAssignments ? *m_pAssignments : AssignmentList{});
    // A file that cannot be replaced keeps the previous conditions.
    return frame::ReplaceWholeFile(SettingsPath(), text) ? 1 : 0;
}

int ClConditionEntrySheet::LoadDefaultAccounts() {
    std::string text;
    switch (ReadDataFile(DefaultFileName(m_nEdition), text)) {
        case FileRead::Missing:
            return 0;
        case FileRead::Broken:
            m_strFileFault = std::string(DefaultFileName(m_nEdition)) + ": cannot be read";
            return -1;
        case FileRead::Read:
            break;
    }
    std::string fault;
    if (!ParseDefaultFile(text, AccountKeyOfCode, m_defaults, &fault)) {
        m_strFileFault = std::string(DefaultFileName(m_nEdition)) + ": " + fault;
        return -1;
    }
    return 1;
}

int ClConditionEntrySheet::SetDefaultAssignments() {
    if (m_pAssignments) *m_pAssignments = m_defaults;
    return 1;
}

int ClConditionEntrySheet::LoadOverviewItems() {
    std::string text;
    const char* name = ItemFileName(m_nEdition);
    switch (ReadDataFile(name, text)) {
        case FileRead::Missing:
            m_strFileFault = std::string(name) + ": missing";
            return 0;
        case FileRead::Broken:
            m_strFileFault = std::string(name) + ": cannot be read";
            return 0;
        case FileRead::Read:
            break;
    }
    std::string fault;
    if (!m_pItems || !ParseItemFile(text, m_nEdition, *m_pItems, &fault)) {
        m_strFileFault = std::string(name) + ": " + fault;
        return 0;
    }
    return 1;
}

void ClConditionEntrySheet::SetItemCaptions() {
    MainPage().SetDlgItemText(1027, "売上原価のうち");
    if (m_pItems) {
        MainPage().SetCaptions(*m_pItems);
        MonthlyPage().SetCaptions(*m_pItems);
    }
    MainPage().SetDlgItemText(1035, m_nCompaniesAct != 0 ? "純資産の部合計" : "資本の部合計");
}

void ClConditionEntrySheet::SetItemCaptionsQM59() {
    SetItemCaptions();
    m_page2QM59.ArrangeItemPageQM59();
}

std::string ClConditionEntrySheet::GetItemTipText(short itemCode) const {
    std::string text;
    if (m_pAssignments) {
        for (const AssignmentRecord& record : *m_pAssignments) {
            if (record.itemCode != itemCode) continue;
            StKAMOKUINFO account{};
            const long code = FindAccountByKey(record.key, &account);
            if (code == -1 || code == 0) continue;
            if (!text.empty()) text += " / ";
            text += std::string(account.formalName,
                                strnlen(account.formalName, sizeof account.formalName));
        }
    }
    return text.empty() ? std::string(kNoAccountsTip) : text;
}

int ClConditionEntrySheet::GetShohizeiSettings(StSHOHIZEIINFO* settings) const {
    const StDATAINFO* data = m_pData;
    if (!data) {
        auto* sets = books::GetSet<ClSetData>();
        if (!sets) return 0;
        data = sets->GetSelectedInfo();
    }
    return frame::ReadShohizeiSettings(settings, data) ? 1 : 0;
}

void ClConditionEntrySheet::FileFailed(const char* fileName) {
    CString text;
    text.Format("「%s」を読み込めませんでした。\n\nアプリケーションを終了します。", fileName);
    MessageBox(text, kFormName, MB_ICONEXCLAMATION);
    EndDialog(kSheetFilesFailed);
}

BOOL ClConditionEntrySheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    m_page1.m_pSheet = this;
    MainPage().m_pSheet = this;
    MonthlyPage().m_pSheet = this;
    SetActivePage(2);
    SetActivePage(1);
    SetActivePage(0);
    if (!m_strOutputPath.IsEmpty()) m_bFixedPath = 1;
    short first = 0;
    short last = 0;
    frame::GetPeriodMonths(m_lPeriodStart, m_lPeriodEnd, &first, &last);
    m_nFromMonth = first;
    m_nToMonth = static_cast<short>(last % 100);
    const int loaded = LoadLastCondition();
    if (LoadDefaultAccounts() < 0) {
        FileFailed(DefaultFileName(m_nEdition));
        return FALSE;
    }
    if (loaded == 0) {
        StSHOHIZEIINFO tax{};
        m_nTaxInclusive = GetShohizeiSettings(&tax) && tax.taxInclusive != 0 ? 1 : 0;
        SetDefaultAssignments();
    }
    if (m_bFixedPath == 0 && m_strSavedPath.empty()) m_strOutputPath = frame::DefaultOutputPath();
    m_page1.SetConditions(m_bFixedPath);
    frame::FocusEdit(&m_page1, m_page1.m_toMonthEdit);
    // The sheet never runs without its items.
    if (!LoadOverviewItems()) {
        FileFailed(ItemFileName(m_nEdition));
        return FALSE;
    }
    if (m_nEdition == kEditionQM59) {
        SetItemCaptionsQM59();
    } else {
        SetItemCaptions();
    }
    MainPage().InitToolTips();
    MonthlyPage().InitToolTips();
    for (int id : {IDCANCEL, IDOK, kApplyButton}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    PlaceButtons();
    return result;
}

void ClConditionEntrySheet::PlaceButtons() {
    CRect client;
    GetClientRect(&client);
    CRect apply;
    GetDlgItem(kApplyButton)->GetClientRect(&apply);
    const int w = client.Width();
    const int h = client.Height();
    const int q = (w - 20) / 4;
    const int y = h - h / 21;
    CFont* font = GetDlgItem(IDOK)->GetFont();
    const std::pair<CButton*, int> row[] = {{&m_prevButton, 8},
                                            {&m_nextButton, q + 2},
                                            {&m_executeButton, w - 2 * q + 8},
                                            {&m_cancelButton, w - q + 2}};
    for (const auto& [button, left] : row) {
        button->MoveWindow(left, y, q - 10, apply.Height());
        button->SetFont(font);
        button->ShowWindow(SW_SHOW);
    }
}

BOOL ClConditionEntrySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The hidden buttons of the class library never end the sheet.
    if (id == IDOK || id == IDCANCEL || id == kApplyButton) return TRUE;
    return CPropertySheet::OnCommand(wParam, lParam);
}

void ClConditionEntrySheet::OnPrevPage() {
    const int page = GetActiveIndex();
    if (page > 0) SetActivePage(page - 1);
}

void ClConditionEntrySheet::OnNextPage() {
    const int page = GetActiveIndex();
    if (page < 2) SetActivePage(page + 1);
}

BOOL ClConditionEntrySheet::PreTranslateMessage(MSG* msg) {
    const int modifiers = Modifiers(msg);
    const int key = static_cast<int>(msg->wParam);
    if (IsKeyDown(msg) && modifiers == 4 && key == VK_F4) return TRUE;
    if (msg->message == WM_KEYDOWN && modifiers == 0) {
        switch (key) {
            case VK_RETURN:
                switch (FocusId()) {
                    case IDC_SHEET_EXECUTE:
                        OnExecute();
                        break;
                    case IDC_SHEET_CANCEL:
                        OnCancelButton();
                        break;
                    case IDC_SHEET_NEXT:
                        OnNextPage();
                        break;
                    case IDC_SHEET_PREV:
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
    // Enter with a modifier would ask for the hidden OK button: it ends nothing.
    if (IsKeyDown(msg) && key == VK_RETURN) return TRUE;
    return CPropertySheet::PreTranslateMessage(msg);
}

void ClConditionEntrySheet::OnCancelButton() {
    if (MessageBox(kSaveQuestion, kFormName, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SaveLastCondition();
    }
    MessageBox(kCancelNotice, kFormName, MB_ICONINFORMATION);
    EndDialog(IDC_SHEET_CANCEL);
}

void ClConditionEntrySheet::FocusPeriodField(CEdit& edit) {
    SetActivePage(0);
    frame::FocusEdit(&m_page1, edit);
}

void ClConditionEntrySheet::OnExecute() {
    const frame::MonthVerdict months =
        frame::CheckMonths(m_lPeriodStart, m_lPeriodEnd, m_nFromMonth, m_nToMonth, m_nIntroMonth);
    if (!months.Passed()) {
        MessageBox(months.message, kFormName, MB_ICONEXCLAMATION);
        FocusPeriodField(m_page1.m_toMonthEdit);
        return;
    }
    frame::OutputPathRules rules;
    rules.browseWhenEmpty = true;
    rules.pathFixed = m_bFixedPath == 1;
    switch (frame::CheckOutputPath(this, m_strOutputPath, kFormName, rules)) {
        case frame::PathVerdict::Accept:
            break;
        case frame::PathVerdict::Browse:
            SetActivePage(0);
            m_page1.OnBrowse();
            return;
        case frame::PathVerdict::FocusPath:
            FocusPeriodField(m_page1.m_pathEdit);
            return;
    }
    SaveLastCondition();
    EndDialog(IDC_SHEET_EXECUTE);
}

void ClConditionEntrySheet::OnDestroy() {
    CWnd::OnDestroy();
    m_defaults.clear();
}

}  // namespace overview_statement
