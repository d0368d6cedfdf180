// The period page of the conditions: the to month, the tax-inclusive choice and the output path,
// kept in step with the sheet's members as the user types.

#include "SheetParts.h"
#include "frame/conditions/MonthChecks.h"
#include "overview_statement/ConditionEntrySheet.h"

namespace overview_statement {

namespace {

// The longest output path the path edit accepts; OnInitDialog sets this limit.
constexpr int kPathChars = 255;

}  // namespace

namespace sheet {

// Registers the template that ClCEPage1 is built from, using IDD_PAGE_PERIOD. Its control ids are
// the ones DoDataExchange and the message map bind.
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
            // The month's label comes before its edit, so that its access key reaches it.
            DialogItem{IDC_MONTH_LABEL, WC_STATIC, "月度(&E)", 137, 47, 25, 12, kLabel},
            DialogItem{IDC_TO_MONTH, WC_EDIT, "", 115, 47, 18, 12,
                       ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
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

}  // namespace sheet

using namespace sheet;

// Every handler copies the user's change straight into the sheet's members, except while m_showing
// is set.
BEGIN_MESSAGE_MAP(ClCEPage1, CPropertyPage)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_TAX_INCLUDED, OnTaxIncluded)
ON_EN_CHANGE(IDC_OUTPUT_PATH, OnChangeOutputPath)
ON_EN_CHANGE(IDC_TO_MONTH, OnChangeToMonth)
END_MESSAGE_MAP()

ClCEPage1::ClCEPage1() : CPropertyPage(IDD_PAGE_PERIOD) {}
ClCEPage1::~ClCEPage1() = default;

// The from month is a static text that only receives a value. The to month is limited to two
// characters when data is saved. The check box has no DDX; SetConditions and OnTaxIncluded handle
// it through m_taxCheck.
void ClCEPage1::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MONTH_LABEL, m_monthLabel);
    DDX_Control(dx, IDC_TO_MONTH, m_toMonthEdit);
    DDX_Control(dx, IDC_TAX_INCLUDED, m_taxCheck);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Text(dx, IDC_FROM_MONTH, m_strFromMonth);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Text(dx, IDC_TO_MONTH, m_strToMonth);
    DDV_MaxChars(dx, m_strToMonth, 2);
}

// The base call runs UpdateData(FALSE), and setting the edit texts raises EN_CHANGE. Without
// m_showing, the change handlers would copy the still-empty strings into the sheet.
BOOL ClCEPage1::OnInitDialog() {
    m_showing = true;
    CPropertyPage::OnInitDialog();
    m_showing = false;
    m_pathEdit.SetLimitText(kPathChars);
    return TRUE;
}

// Sets the same guard, so that filling the controls from the strings does not write back into the
// sheet.
void ClCEPage1::Show() {
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

// Copies the sheet's conditions and path into the page, then shows them. The page's window must
// already exist, because m_taxCheck is bound only by DoDataExchange. Without a sheet it returns 0
// and changes nothing.
int ClCEPage1::SetConditions() {
    if (!m_pSheet) return 0;
    m_strFromMonth.Format("%d", m_pSheet->m_conditions.fromMonth);
    m_strToMonth.Format("%d", m_pSheet->m_conditions.toMonth);
    m_taxCheck.SetCheck(m_pSheet->m_conditions.taxInclusive != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_strOutputPath = m_pSheet->m_strOutputPath;
    Show();
    return 1;
}

// The first page shows Next enabled and Previous disabled.
BOOL ClCEPage1::OnSetActive() {
    if (m_pSheet) {
        m_pSheet->m_nextButton.EnableWindow(TRUE);
        frame::EnableControl(&m_pSheet->m_prevButton, false, "the first page is shown");
    }
    // The page shows what its strings hold only after a change of the sheet's members.
    m_showing = true;
    // The base call may refill the controls from the strings, which would raise the guarded change
    // handlers.
    BOOL result = CPropertyPage::OnSetActive();
    m_showing = false;
    return result;
}

void ClCEPage1::OnTaxIncluded() {
    if (!m_pSheet || m_showing) return;
    // The sheet stores 1 for checked and 0 otherwise.
    m_pSheet->m_conditions.taxInclusive = m_taxCheck.GetCheck() == BST_CHECKED ? 1 : 0;
}

void ClCEPage1::OnChangeOutputPath() {
    if (!m_pSheet || m_showing) return;
    // Only this control's text is read. UpdateData would validate and reread every field on the
    // page.
    GetDlgItemText(IDC_OUTPUT_PATH, m_strOutputPath);
    m_pSheet->m_strOutputPath = m_strOutputPath;
}

void ClCEPage1::OnChangeToMonth() {
    if (!m_pSheet || m_showing) return;
    GetDlgItemText(IDC_TO_MONTH, m_strToMonth);
    // The value MonthOfText returns is stored as it is, with no range check here.
    m_pSheet->m_conditions.toMonth = frame::MonthOfText(m_strToMonth);
}

void ClCEPage1::OnBrowse() {
    if (!m_pSheet) return;
    // The chosen path reaches the sheet through the edit's change.
    m_pSheet->m_core.Browse();
}

BOOL ClCEPage1::PreTranslateMessage(MSG* msg) {
    // Enter and F12 are the sheet's conditions engine's.
    return CPropertyPage::PreTranslateMessage(msg);
}

}  // namespace overview_statement
