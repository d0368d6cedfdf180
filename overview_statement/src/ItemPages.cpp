// The item pages of the conditions: the table of item controls of both editions, their captions,
// tooltips and buttons, each opening the account selection of its item.
#include <vector>

#include "SheetParts.h"
#include "books/BkrCmn.h"
#include "overview_statement/CollectDlg.h"
#include "overview_statement/ConditionEntrySheet.h"

namespace overview_statement {

namespace {

// Each entry holds the page template, the control id, whether the control is a button, and the
// item code in the older and in the newer edition. A code of 0 means the control has no item in
// that edition. For example, 1047 is a button only in the older edition, and 1025 is a label only
// in the newer one. Control ids 1029 to 1036 appear on both pages, so every lookup matches the
// page template as well.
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

}  // namespace

namespace sheet {

// Each caption starts as a placeholder that SetCaptions replaces from the item file. Labels 1025
// and 1034 are registered disabled: 1034 sits where 1060 sits, and 1025 sits over button 1047.
// ArrangeItemPageQM59 shows them in the newer edition.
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
    // Pairs the ids with the y positions in order, so each ys list must hold at least as many
    // values as ids.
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

// Eight buttons, ids 1029 to 1036, are placed 20 units apart, so the last one is at y = 7 + 140 =
// 147. They match the eight monthly entries of kItemControls.
void RegisterMonthlyPage() {
    std::vector<classlib::DialogItem> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back({1029 + i, WC_BUTTON, "XXXXXXXXXXXXXXXX[20]", 7, 7 + 20 * i, 111, 14,
                         BS_PUSHBUTTON | WS_TABSTOP});
    }
    classlib::RegisterDialog(classlib::DialogTemplate{IDD_PAGE_MONTHLY, "月別売上等", 245, 265,
                                                      "ＭＳ Ｐゴシック", 9, WS_CHILD, items});
}

}  // namespace sheet

using namespace sheet;

// Returns the first entry whose code for the edition matches. A code of 0 or below is refused
// first, so it never matches the entries that have no item.
const ItemControl* FindItemControl(int edition, short itemCode) {
    if (itemCode <= 0) return nullptr;
    for (const ItemControl& control : kItemControls) {
        if ((edition == kEditionQM59 ? control.newer : control.older) == itemCode) return &control;
    }
    return nullptr;
}

BEGIN_MESSAGE_MAP(ClItemPage, CPropertyPage)
END_MESSAGE_MAP()

ClItemPage::ClItemPage(UINT templateId, int edition)
    : CPropertyPage(templateId), m_edition(edition) {}
ClItemPage::~ClItemPage() = default;

short ClItemPage::ItemOf(const ItemControl& control) const {
    return m_edition == kEditionQM59 ? control.newer : control.older;
}

// Only buttons on this page whose item exists in this edition are returned. Clicks and Enter on
// any other control therefore fall through to the class library.
const ItemControl* ClItemPage::ButtonOf(int id) const {
    for (const ItemControl& control : kItemControls) {
        if (control.page == m_nIDTemplate && control.id == id && control.button &&
            ItemOf(control) != 0) {
            return &control;
        }
    }
    return nullptr;
}

// The first record with the control's item code is used. When there is no record, or its caption
// is "-", the control shows nothing, and a button is disabled with the reason given.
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
        if (control.button) {
            frame::EnableControl(window, record && !dash,
                                 "the item file gives this button no item of the statement");
        }
    }
}

// The pages are linked to the sheet in OnInitDialog before this runs, and without m_pSheet no
// tools are added. The width of 800 lets a long list of joined account names wrap instead of
// running off the screen.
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

// Opens the account selection dialog with the item's caption and class codes, and with the sheet's
// shared assignment list and defaults. An item code that is not in the item file opens nothing.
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

// The tip is read again after the dialog closes, so it shows the assignments as they are now.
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

// Previous is always enabled on an item page. Next is enabled only on the main page, because the
// monthly page is the last one.
BOOL ClItemPage::OnSetActive() {
    if (m_pSheet) {
        m_pSheet->m_prevButton.EnableWindow(TRUE);
        frame::EnableControl(&m_pSheet->m_nextButton, m_nIDTemplate == IDD_PAGE_MAIN,
                             "the last page is shown");
    }
    return CPropertyPage::OnSetActive();
}

// Mouse moves are passed to the tooltip control so it can show tips. Enter without a modifier on a
// focused item button opens that button's selection, just as a click would.
BOOL ClItemPage::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE && m_toolTip.m_hWnd && m_toolTip.GetToolCount() > 0) {
        m_toolTip.RelayEvent(msg);
    }
    const int modifiers = Modifiers(msg);
    const int key = static_cast<int>(msg->wParam);
    if (msg->message == WM_KEYDOWN && modifiers == 0 && key == VK_RETURN && ButtonOf(FocusId())) {
        OnItemButton(FocusId());
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// d is the distance from the total label 1060 to button 1049, taken before either moves. For
// example, with 1060 at top 8 and 1049 at top 56, d is 48, and 1060 and every control in
// kMovedQM59 move down by 48. Item 1024 goes first to the column of group 1045 at the height of
// button 1048.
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

}  // namespace overview_statement
