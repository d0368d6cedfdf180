/*
 * Builds and runs the conditions dialog of the statement programs: start and end month,
 * shareholders' or members' equity for the statement of changes, the ledger-detail check box when
 * the build offers it, and the output path. RegisterResource registers the template under
 * IDD_CONDITION_ENTRY, the id the constructor hands to CDialog. The shared core m_core loads the
 * last conditions on open and refuses data not converted to the Companies Act. On execute it takes
 * a step that reads the controls into m_conditions and checks the months. The fields table
 * supplies defaults and the ranges of the saved settings, and it drops the ledger field when the
 * choice is absent.
 */
#include "statements/ConditionEntry.h"

#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/figures/FiscalMonths.h"
#include "statements/BuildConstants.h"

namespace statements {

const char* const kCompaniesActMessage =
    "選択された会計データは会社法(H18.5施行)に対応していないため、\n連携の対象として使用できま"
    "せん。\n(Ledomarを起動し、[事業所・消費税情報設定]にて会社法対応データへ   \n変換することで"
    "、連携ができます。)\n\nアプリケーションを終了します。";
const char* const kCancelNotice = "｢決算書｣の集計を中止します。";

// The ledger field is last so that FieldsOf can drop it by taking the first three. Months run 1–12
// and default to the fiscal year's first and last month. The statement is 1 or 2 and defaults to
// 1, and the ledger is 0 or 1 and defaults to 1.
const frame::ConditionField<Conditions> kConditionFields[4] = {
    frame::Field<&Conditions::startMonth>("start month", 1, 12, frame::kFirstMonth),
    frame::Field<&Conditions::endMonth>("end month", 1, 12, frame::kLastMonth),
    frame::Field<&Conditions::statement>("statement", 1, 2, frame::ByDefault(1)),
    frame::Field<&Conditions::ledger>("ledger detail", 0, 1, frame::ByDefault(1)),
};

namespace {

constexpr int kMonthChars = 2;
constexpr int kPathChars = 255;

// Four fields with the ledger choice and three without, so the defaults and the saved-settings
// ranges never include a ledger value the dialog cannot show.
frame::ConditionFields<Conditions> FieldsOf(bool ledgerChoice) {
    return frame::ConditionFields<Conditions>(kConditionFields).first(ledgerChoice ? 4 : 3);
}

// The saved-settings form checks ranges for exactly the fields in use. The constructor turns a
// null settings file into an empty name before it gets here.
frame::ConditionRules Rules(const char* settingsFile, bool ledgerChoice) {
    const frame::SettingsForm form{settingsFile, frame::RangesOf(FieldsOf(ledgerChoice)), true};
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = form,
            .dataIdInKey = frame::DataIdInKey::First34};
}

}  // namespace

void ClConditionEntry::RegisterResource(bool ledgerChoice) {
    using classlib::DialogItem;
    // Without the ledger check box the output group and the buttons move up into its row.
    const int shift = ledgerChoice ? 0 : 16;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kColon = SS_RIGHT;
    constexpr DWORD kMonthEdit = ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    classlib::DialogTemplate dialog{
        IDD_CONDITION_ENTRY,
        "決算書 - 集計条件",
        282,
        178 - shift,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1005, WC_STATIC, "事業所名", 7, 7, 35, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 58, 7, 9, 12, kColon},
            DialogItem{IDC_COMPANY, WC_STATIC, " 会社名", 73, 7, 165, 12, kLabel},
            DialogItem{1007, WC_STATIC, "会計期間", 7, 28, 35, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 58, 28, 9, 12, kColon},
            DialogItem{IDC_PERIOD, WC_STATIC, " 2002/01/11～2002/12/31", 73, 28, 165, 12, kLabel},
            DialogItem{1009, WC_STATIC, "集計期間", 7, 49, 35, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 58, 49, 9, 12, kColon},
            DialogItem{1011, WC_STATIC, "月度(&S)", 96, 49, 25, 12, kLabel},
            DialogItem{IDC_START_MONTH, WC_EDIT, "", 73, 49, 18, 12, kMonthEdit, WS_EX_CLIENTEDGE},
            DialogItem{1012, WC_STATIC, "～", 122, 50, 8, 12, kLabel},
            DialogItem{1013, WC_STATIC, "月度(&E)", 159, 49, 25, 12, kLabel},
            DialogItem{IDC_END_MONTH, WC_EDIT, "", 137, 49, 18, 12, kMonthEdit, WS_EX_CLIENTEDGE},
            DialogItem{1010, WC_STATIC, "株主／社員資本", 7, 70, 50, 12, kLabel},
            DialogItem{1017, WC_STATIC, "等変動計算書の", 7, 80, 50, 12, kLabel},
            DialogItem{1018, WC_STATIC, "選択", 7, 90, 50, 12, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 58, 70, 9, 12, kColon},
            DialogItem{IDC_SHAREHOLDERS, WC_BUTTON, "株主資本等変動計算書の情報を出力する(&K)", 74,
                       71, 178, 11, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_MEMBERS, WC_BUTTON, "社員資本等変動計算書の情報を出力する(&M)", 74, 84,
                       178, 11, BS_AUTORADIOBUTTON},
            DialogItem{IDC_LEDGER, WC_BUTTON, "総勘定元帳の情報を出力する(&N)", 8, 104, 140, 12,
                       BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&O)", 7, 120 - shift, 268, 35,
                       BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 12, 134 - shift, 195, 12,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                       WS_EX_CLIENTEDGE | WS_EX_STATICEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 211, 133 - shift, 57, 14, kPush},
            DialogItem{IDC_EXECUTE, WC_BUTTON, "実行(F12)", 156, 158 - shift, 57, 14,
                       kPush | WS_GROUP},
            DialogItem{IDC_CANCEL, WC_BUTTON, "キャンセル(Esc)", 218, 158 - shift, 57, 14, kPush},
        }};
    // The check box is removed from the template rather than hidden, so every CheckDlgButton or
    // IsDlgButtonChecked on IDC_LEDGER must stay behind m_bLedgerChoice, as OnInitDialog and
    // OnExecute keep them.
    if (!ledgerChoice) {
        std::erase_if(dialog.items, [](const DialogItem& item) { return item.id == IDC_LEDGER; });
    }
    classlib::RegisterDialog(dialog);
}

BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent, const char* settingsFile, bool ledgerChoice)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_bLedgerChoice(ledgerChoice),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath,
             Rules(settingsFile ? settingsFile : "", ledgerChoice)) {}

ClConditionEntry::~ClConditionEntry() = default;

// DDX_Control calls attach the member controls to their dialog items. On a save the month texts
// are rejected above two characters.
void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_END_MONTH, m_endMonthEdit);
    DDX_Control(dx, IDC_START_MONTH, m_startMonthEdit);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Text(dx, IDC_END_MONTH, m_strEndMonth);
    DDV_MaxChars(dx, m_strEndMonth, kMonthChars);
    DDX_Text(dx, IDC_START_MONTH, m_strStartMonth);
    DDV_MaxChars(dx, m_strStartMonth, kMonthChars);
}

frame::ConditionFields<Conditions> ClConditionEntry::Fields() const {
    return FieldsOf(m_bLedgerChoice);
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    const StDATAINFO& data = m_core.Data();
    // The whole fiscal year unless the last conditions say otherwise.
    // Without the ledger choice the detail is no field of the line and stays 0.
    Conditions shown = frame::DefaultsOf(Fields(), data);
    // The cancel result is the core's fallback. The first callback overwrites the defaults in
    // shown when the last conditions load. The second returns the refusal text for data whose
    // companiesAct is not 1, and null lets the dialog open.
    const auto opened = m_core.Open(
        static_cast<int>(kCancelResult), [&] { return LoadLastCondition(&shown) != 0; },
        [&] { return data.companiesAct != 1 ? kCompaniesActMessage : nullptr; });
    // A refused open returns before any control is filled.
    if (opened == frame::Opened::Refused) return FALSE;

    m_strStartMonth.Format("%d", shown.startMonth);
    m_strEndMonth.Format("%d", shown.endMonth);
    // Any statement value other than 2 checks the shareholders' radio, so a stored out-of-range
    // value shows as 1.
    CheckRadioButton(IDC_SHAREHOLDERS, IDC_MEMBERS,
                     shown.statement == 2 ? IDC_MEMBERS : IDC_SHAREHOLDERS);
    if (m_bLedgerChoice) CheckDlgButton(IDC_LEDGER, shown.ledger ? BST_CHECKED : BST_UNCHECKED);
    m_conditions = shown;
    // Pushes the month texts and the output path member into their edits.
    UpdateData(FALSE);
    return TRUE;
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    using frame::EnterDoes;
    // Enter on the radios and the check box runs execute, as on the execute button.
    const std::vector<frame::EnterStep> steps{
        {IDC_START_MONTH, EnterDoes::FocusEdit, &m_endMonthEdit},
        {IDC_END_MONTH, EnterDoes::OnToPath},
        {IDC_CANCEL, EnterDoes::Cancel}};
    // A key AnswerKey handles is consumed here and never reaches CDialog's own handling.
    if (m_core.AnswerKey(*msg, {[this] { OnExecute(); }, steps, true, [this] { OnCancel(); }})) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Enter's default OK goes through the same checks as the execute button instead of closing the
// dialog directly.
void ClConditionEntry::OnOK() {
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    // The step answers whether the months pass. The ledger is forced to 0 whenever the build
    // offers no choice, even if the last conditions said 1.
    m_core.Execute(static_cast<int>(kExecuteResult), [this] {
        m_conditions.startMonth = frame::MonthOfText(m_strStartMonth);
        m_conditions.endMonth = frame::MonthOfText(m_strEndMonth);
        m_conditions.statement = IsDlgButtonChecked(IDC_MEMBERS) ? 2 : 1;
        m_conditions.ledger = m_bLedgerChoice && IsDlgButtonChecked(IDC_LEDGER) ? 1 : 0;
        m_conditions.path = m_strOutputPath.str();
        const StDATAINFO& data = m_core.Data();
        // The months are checked against the data set and its intro month, with both month edits
        // handed over.
        return m_core.AcceptMonths(frame::CheckMonths(data, m_conditions.startMonth,
                                                      m_conditions.endMonth, data.introMonth),
                                   &m_startMonthEdit, m_endMonthEdit);
    });
}

}  // namespace statements
