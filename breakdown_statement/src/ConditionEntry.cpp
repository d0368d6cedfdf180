/*
 * Builds the conditions dialog: its registered template, the settings-line fields with their
 * ranges, and the handlers that fill and check the controls. On opening, the defaults and the
 * period's first month are shown, then overwritten by the stored line when one loads; the core may
 * refuse the opening. Execute reads the check box and both month texts into m_conditions and lets
 * the core accept or refuse the month range. The template must be registered before the dialog is
 * created, and OnInitDialog reads the data set from facts handed to the core beforehand.
 */
#include "breakdown_statement/ConditionEntry.h"

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/Vocabulary.h"
#include "breakdown_statement/ProgramRow.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/figures/TaxSettings.h"

namespace breakdown_statement {

const char* const kFormName = row::kRow.caption;
const char* const kSettingsFile = row::kRow.settings;
const char* const kCancelNotice = "｢科目内訳書｣の集計を中止します。";

// The array order is the order of the numbers in the settings line; each entry gives its key,
// range and default, so the tax choice is kept only as 0 or 1 and the to month only as 1 to 12.
const frame::ConditionField<Conditions> kConditionFields[2] = {
    frame::Field<&Conditions::taxIncluded>("tax included", 0, 1, frame::kTaxInclusive),
    frame::Field<&Conditions::toMonth>("to month", 1, 12, frame::kLastMonth),
};

namespace {

// The same limit DDV_MaxChars applies to the to-month edit: two characters hold every month up to
// 12.
constexpr int kMonthChars = 2;

// The stored ranges come from kConditionFields, so loading checks the same bounds that are
// declared there.
frame::ConditionRules Rules() {
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {kSettingsFile, frame::RangesOf<Conditions>(kConditionFields)}};
}

}  // namespace

// Must run before DoModal, since the constructor names this id; positions and sizes are in dialog
// units.
void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_CONDITION_ENTRY,
        "科目内訳書 - 集計条件",
        255,
        157,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1005, WC_STATIC, "事業所名", 10, 10, 36, 10, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 48, 10, 8, 10, kLabel},
            DialogItem{IDC_COMPANY, WC_STATIC, " 会社名", 58, 10, 186, 10, kLabel},
            DialogItem{1007, WC_STATIC, "会計期間", 10, 26, 36, 10, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 48, 26, 8, 10, kLabel},
            DialogItem{IDC_PERIOD, WC_STATIC, " 2002/01/11～2002/12/31", 58, 26, 186, 10, kLabel},
            DialogItem{1009, WC_STATIC, "集計期間", 10, 43, 36, 10, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 48, 43, 8, 10, kLabel},
            DialogItem{1011, WC_STATIC, "月度", 79, 43, 18, 10, kLabel},
            DialogItem{IDC_FROM_MONTH, WC_STATIC, "??", 58, 41, 18, 13, SS_RIGHT | SS_SUNKEN},
            DialogItem{1012, WC_STATIC, "～", 100, 43, 10, 10, kLabel},
            DialogItem{IDC_TO_MONTH_UNIT, WC_STATIC, "月度(&E)", 135, 43, 34, 10, kLabel},
            DialogItem{IDC_TO_MONTH, WC_EDIT, "", 113, 41, 19, 13,
                       ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_TAX_INCLUDED, WC_BUTTON, "税込みで集計する。(&Z)", 10, 62, 120, 12,
                       BS_AUTOCHECKBOX | WS_TABSTOP},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&O)", 7, 82, 241, 40, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 13, 98, 176, 14,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 193, 97, 50, 15, kPush},
            DialogItem{IDC_EXECUTE, WC_BUTTON, "実行(F12)", 130, 134, 57, 15, kPush | WS_GROUP},
            DialogItem{IDC_CANCEL, WC_BUTTON, "キャンセル(Esc)", 191, 134, 57, 15, kPush},
        }});
}

BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
ON_BN_CLICKED(IDC_TAX_INCLUDED, OnTaxIncluded)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::~ClConditionEntry() = default;

// The check box has no DDX text entry; DDV_MaxChars refuses a to month longer than two characters
// only when fields are read back.
void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TO_MONTH_UNIT, m_toMonthUnit);
    DDX_Control(dx, IDC_TO_MONTH, m_toMonthEdit);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDC_TAX_INCLUDED, m_taxCheck);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Control(dx, IDC_CANCEL, m_cancelButton);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Text(dx, IDC_TO_MONTH, m_strToMonth);
    DDV_MaxChars(dx, m_strToMonth, kMonthChars);
    DDX_Text(dx, IDC_FROM_MONTH, m_strFromMonth);
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    const StDATAINFO& data = m_core.Data();
    short first = 0;
    short last = 0;
    frame::GetPeriodMonths(data, &first, &last);
    // The year to its last month, in the data set's own bookkeeping, unless the last
    // conditions say otherwise.
    Conditions shown = frame::DefaultsOf<Conditions>(kConditionFields, data);
    // Set after the defaults and never loaded, so the from month is always the period's first
    // month.
    shown.fromMonth = first;
    // The loader runs inside Open; a stored line that loads overwrites the tax choice and to month
    // in `shown`, and a missing or out-of-range number keeps its default.
    if (m_core.Open(static_cast<int>(kCancelResult),
                    [&] { return LoadLastCondition(&shown) != 0; }) == frame::Opened::Refused) {
        return FALSE;
    }
    // Only an accepted opening copies the shown values into the members and pushes them to the
    // controls.
    m_conditions = shown;
    m_strFromMonth.Format("%d", shown.fromMonth);
    m_strToMonth.Format("%d", shown.toMonth);
    m_nTaxIncluded = shown.taxIncluded;
    // Set by hand because the check box is outside DDX; OnExecute reads it back the same way.
    CheckDlgButton(IDC_TAX_INCLUDED, shown.taxIncluded ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(FALSE);
    return TRUE;
}

// Enter on the to month moves focus to the tax box, and Enter there takes the OnToPath step; keys
// the core answers are swallowed, and the rest reach the base class.
BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    using frame::EnterDoes;
    const std::vector<frame::EnterStep> steps{{IDC_TO_MONTH, EnterDoes::Focus, &m_taxCheck},
                                              {IDC_TAX_INCLUDED, EnterDoes::OnToPath}};
    if (m_core.AnswerKey(*msg, {[this] { OnExecute(); }, steps})) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Enter that nothing else takes comes here, so it runs the same checks as the execute button
// instead of closing the dialog.
void ClConditionEntry::OnOK() {
    OnExecute();
}

// The lambda fills m_conditions and returns the core's verdict on the month range, which decides
// whether the dialog answers kExecuteResult.
void ClConditionEntry::OnExecute() {
    m_core.Execute(static_cast<int>(kExecuteResult), [this] {
        m_nTaxIncluded = IsDlgButtonChecked(IDC_TAX_INCLUDED) ? 1 : 0;
        const StDATAINFO& data = m_core.Data();
        short first = 0;
        short last = 0;
        frame::GetPeriodMonths(data, &first, &last);
        m_conditions.taxIncluded = m_nTaxIncluded;
        // Reads the static text written at opening, so the run gets the period's first month.
        m_conditions.fromMonth = frame::MonthOfText(m_strFromMonth);
        m_conditions.toMonth = frame::MonthOfText(m_strToMonth);
        m_conditions.path = m_strOutputPath.str();
        const frame::MonthVerdict months =
            frame::CheckMonthRange(first, last, m_conditions.fromMonth, m_conditions.toMonth);
        // Only the to month can be edited: every refusal sends the user there.
        return m_core.AcceptMonths(months, nullptr, m_toMonthEdit);
    });
}

// Keeps m_nTaxIncluded in step with each click; OnExecute reads the box again regardless.
void ClConditionEntry::OnTaxIncluded() {
    m_nTaxIncluded = IsDlgButtonChecked(IDC_TAX_INCLUDED) ? 1 : 0;
}

}  // namespace breakdown_statement
