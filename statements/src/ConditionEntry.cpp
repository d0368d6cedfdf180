#include "statements/ConditionEntry.h"

#include <cstdlib>

#include "frame/ConditionCore.h"
#include "frame/FiscalMonths.h"
#include "frame/MonthChecks.h"
#include "frame/OutputPathChecks.h"
#include "statements/BuildConstants.h"

namespace statements {

const char* const kCompaniesActMessage =
    "選択された会計データは会社法(H18.5施行)に対応していないため、\n連携の対象として使用できま"
    "せん。\n(Ledomarを起動し、[事業所・消費税情報設定]にて会社法対応データへ   \n変換することで"
    "、連携ができます。)\n\nアプリケーションを終了します。";
const char* const kCancelNotice = "｢決算書｣の集計を中止します。";

namespace {

constexpr int kMonthChars = 2;
constexpr int kPathChars = 255;

frame::ConditionRules Rules() {
    frame::ConditionRules rules{kFormName, kCancelNotice, {}};
    rules.dataIdInKey = frame::DataIdInKey::First34;
    return rules;
}

short MonthOf(const CString& text) {
    return static_cast<short>(std::atoi(text));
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
                       71, 178, 11, BS_AUTORADIOBUTTON | WS_GROUP},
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
      m_settings(settingsFile ? settingsFile : ""),
      m_bLedgerChoice(ledgerChoice),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::~ClConditionEntry() = default;

void ClConditionEntry::TakeFacts(const frame::ConditionFacts& facts) {
    frame::AssignFacts(facts, {m_strCompany, m_strPeriod, m_userId, m_lFirstNo, m_lSelectedNo,
                               m_dataIdText, &m_bPastResults, &m_strFixedPath});
}

BOOL ClConditionEntry::GetPeriodMonths(long start, long end, short* firstMonth, short* lastMonth) {
    return frame::GetPeriodMonths(start, end, firstMonth, lastMonth);
}

void ClConditionEntry::GetMonthPositions(short firstMonth, short lastMonth, short startMonth,
                                         short endMonth, short* startPos, short* endPos) {
    frame::GetMonthPositions(firstMonth, lastMonth, startMonth, endMonth, startPos, endPos);
}

void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_GROUP, m_outputGroup);
    DDX_Control(dx, IDC_END_MONTH, m_endMonthEdit);
    DDX_Control(dx, IDC_START_MONTH, m_startMonthEdit);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDC_BROWSE, m_browseButton);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Text(dx, IDC_PERIOD, m_strPeriod);
    DDX_Text(dx, IDC_COMPANY, m_strCompany);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Text(dx, IDC_END_MONTH, m_strEndMonth);
    DDV_MaxChars(dx, m_strEndMonth, kMonthChars);
    DDX_Text(dx, IDC_START_MONTH, m_strStartMonth);
    DDV_MaxChars(dx, m_strStartMonth, kMonthChars);
}

std::string ClConditionEntry::Key() const {
    return m_core.SettingsKey(m_userId, m_lFirstNo, m_dataIdText);
}

int ClConditionEntry::LoadLastCondition(short* startMonth, short* endMonth, short* statement,
                                        int* ledger, CString* path) {
    std::optional<std::string> line = m_settings.Read(Key());
    if (!line) return 0;
    frame::SettingsValues values = frame::SplitSettingsValues(*line);
    auto number = [&](std::size_t i, long fallback) {
        return i < values.numbers.size() ? values.numbers[i] : fallback;
    };
    if (path) *path = CString(values.path);
    if (startMonth) *startMonth = frame::SettingsShort(values, 0, 0);
    if (endMonth) *endMonth = frame::SettingsShort(values, 1, 0);
    if (statement) *statement = frame::SettingsShort(values, 2, 0);
    // The older form had no ledger detail; it was always written then.
    if (ledger) {
        *ledger =
            !m_bLedgerChoice ? 0 : static_cast<int>(values.numbers.size() >= 4 ? number(3, 1) : 1);
    }
    return 1;
}

int ClConditionEntry::SaveLastCondition(short startMonth, short endMonth, short statement,
                                        int ledger, const char* path) {
    std::string values = std::to_string(startMonth) + "/" + std::to_string(endMonth) + "/" +
                         std::to_string(statement) + "/" +
                         (m_bLedgerChoice ? std::to_string(ledger) + "/" : std::string()) +
                         (path ? path : m_strLastPath.str());
    return m_settings.Write(Key(), values) ? 1 : 0;
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_core.RefusePastResults(m_bPastResults == 1, static_cast<int>(kCancelResult)))
        return FALSE;
    if (m_nCompaniesAct != 1) {
        MessageBox(kCompaniesActMessage, kFormName, MB_ICONEXCLAMATION);
        EndDialog(static_cast<int>(kCancelResult));
        return FALSE;
    }
    m_pathEdit.SetLimitText(kPathChars);

    short start = 0;
    short end = 0;
    short statement = 1;
    int ledger = 1;
    CString path;
    m_strLastPath.Empty();
    short first = 0;
    short last = 0;
    GetPeriodMonths(m_lPeriodStart, m_lPeriodEnd, &first, &last);
    if (LoadLastCondition(&start, &end, &statement, &ledger, &path)) {
        m_strLastPath = path;
    } else {
        start = first;
        end = static_cast<short>(last % 100);
    }
    if (path.IsEmpty()) path = frame::DefaultOutputPath();

    m_bPathFixed = m_core.ShowPath(m_strFixedPath, path, m_browseButton, m_outputGroup);
    if (start == 0) start = first;

    m_strStartMonth.Format("%d", start);
    m_strEndMonth.Format("%d", end);
    CheckRadioButton(IDC_SHAREHOLDERS, IDC_MEMBERS,
                     statement == 2 ? IDC_MEMBERS : IDC_SHAREHOLDERS);
    m_nStatement = statement;
    m_bLedger = m_bLedgerChoice ? ledger : 0;
    if (m_bLedgerChoice) CheckDlgButton(IDC_LEDGER, ledger ? BST_CHECKED : BST_UNCHECKED);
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
    if (m_core.AnswerKey(*msg, {&m_browseButton, [this] { OnExecute(); }, steps, true,
                                [this] { OnCancel(); }})) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void ClConditionEntry::OnOK() {
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    UpdateData(TRUE);
    m_nStatement = IsDlgButtonChecked(IDC_MEMBERS) ? 2 : 1;
    m_bLedger = m_bLedgerChoice && IsDlgButtonChecked(IDC_LEDGER) ? 1 : 0;
    short start = MonthOf(m_strStartMonth);
    short end = MonthOf(m_strEndMonth);
    frame::MonthVerdict months =
        frame::CheckMonths(m_lPeriodStart, m_lPeriodEnd, start, end, m_nIntroPosition);
    if (!months.Passed()) {
        MessageBox(months.message, kFormName, MB_ICONEXCLAMATION);
        frame::FocusEdit(
            this, months.field == frame::MonthField::Start ? m_startMonthEdit : m_endMonthEdit);
        return;
    }
    m_core.SetPathFixed(m_bPathFixed != 0);
    if (!m_core.ConfirmOutputPath()) return;
    EndDialog(static_cast<int>(kExecuteResult));
}

}  // namespace statements
