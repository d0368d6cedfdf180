/*
 * The condition dialog of the income-tax export: it registers its own template, lets the user pick
 * one of four income kinds and an output path, and hands loading, saving and execution to the
 * shared condition core. OnInitDialog first loads the saved conditions, shows whether
 * manufacturing cost exists and disables the radios the data set's business kind lacks. It then
 * selects that business kind's default, restores the saved kind only if its radio stays usable,
 * and removes the agriculture row when the business kind offers none. OnExecute reads the checked
 * radio into the conditions and refuses agriculture for a white-form data set.
 */
#include "income_tax/ConditionEntry.h"

#include <algorithm>
#include <iterator>

#include "books/Vocabulary.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/settings/SettingsLine.h"
#include "income_tax/ProgramRow.h"

namespace income_tax {

const char* const kFormName = row::kRow.caption;
const char* const kSettingsFile = row::kRow.settings;
const char* const kCancelNotice = "｢所得税｣の集計を中止します。";
const char* const kWhiteAgricultureMessage =
    "白色申告のデータでは、農業所得用は出力できません。\n\n他の事業区分を選択してください。";

// The two leading numbers are stored as 0 and never read back.
const frame::ConditionField<Conditions> kConditionFields[3] = {
    frame::Reserved<Conditions>("first"),
    frame::Reserved<Conditions>("second"),
    frame::Field<&Conditions::incomeKind>("income kind", 1, 4, frame::ByDefault(0)),
};

namespace {

// Ids of the value labels in the template below, next to the 事業所名, 会計期間 and 製造原価 captions.
constexpr int IDC_COMPANY = 1004;
constexpr int IDC_PERIOD = 1005;
constexpr int IDC_MANUFACTURING = 1008;

// The core manages these controls, keeps the settings file with the ranges kConditionFields gives,
// and does not open the browse box just because the path is empty.
frame::ConditionRules Rules() {
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {kSettingsFile, frame::RangesOf<Conditions>(kConditionFields)},
            .path = {.browseWhenEmpty = false}};
}

// The radios in the order of their income kinds 1..4.
constexpr int kKindRadios[] = {IDC_BUSINESS, IDC_OTHER, IDC_REAL_ESTATE, IDC_AGRICULTURE};

// What one business kind allows: the radios to disable, the income kind checked first, and whether
// the agriculture row stays in the dialog.
struct BusinessKindRow {
    int kind;
    std::initializer_list<int> disabled;
    short selected;
    bool agriculture;
};

// What each business kind offers; any other kind disables nothing and hides agriculture.
const BusinessKindRow kBusinessKinds[] = {
    {1, {IDC_REAL_ESTATE, IDC_AGRICULTURE}, 1, false},
    {2, {IDC_BUSINESS, IDC_OTHER, IDC_AGRICULTURE}, 3, false},
    {3, {IDC_AGRICULTURE}, 1, false},
    {4, {IDC_REAL_ESTATE}, 1, true},
    {5, {IDC_BUSINESS, IDC_OTHER}, 3, true},
    {6, {}, 1, true},
};
const BusinessKindRow kOtherBusinessKind{0, {}, 1, false};

// A linear search; a business kind missing from the table, such as 0 or 7, gets
// kOtherBusinessKind: nothing disabled, kind 1 checked, agriculture row removed.
const BusinessKindRow& RowOf(int kind) {
    for (const BusinessKindRow& row : kBusinessKinds) {
        if (row.kind == kind) return row;
    }
    return kOtherBusinessKind;
}

}  // namespace

// Kinds outside 1..4, such as a stored 0, give 0, which OnInitDialog treats as no radio to
// restore.
int IncomeKindRadio(short kind) {
    return kind >= 1 && kind <= 4 ? kKindRadios[kind - 1] : 0;
}

// Sizes are dialog units; WS_GROUP on the first radio starts the group that the four auto radios
// share.
void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_CONDITION_ENTRY,
        "所得税 - 集計条件",
        263,
        253,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1000, WC_STATIC, "事業所名", 7, 9, 37, 13, kLabel},
            DialogItem{1002, WC_STATIC, "：", 49, 9, 8, 13, kLabel},
            DialogItem{1004, WC_STATIC, "", 59, 9, 197, 13, kLabel},
            DialogItem{1001, WC_STATIC, "会計期間", 7, 27, 37, 13, kLabel},
            DialogItem{1003, WC_STATIC, "：", 49, 27, 8, 13, kLabel},
            DialogItem{1005, WC_STATIC, "", 59, 27, 197, 13, kLabel},
            DialogItem{1006, WC_STATIC, "製造原価", 7, 45, 37, 13, kLabel},
            DialogItem{1007, WC_STATIC, "：", 49, 45, 8, 13, kLabel},
            DialogItem{1008, WC_STATIC, "", 59, 45, 197, 13, kLabel},
            DialogItem{IDC_CATEGORY_GROUP, WC_BUTTON, "事業区分", 7, 66, 249, 86, BS_GROUPBOX},
            DialogItem{IDC_BUSINESS, WC_BUTTON, "営業所得用（一般用）(&1)", 17, 81, 200, 12,
                       kRadio | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_OTHER, WC_BUTTON, "その他所得用（一般用）(&2)", 17, 98, 200, 12, kRadio},
            DialogItem{IDC_REAL_ESTATE, WC_BUTTON, "不動産所得用(&3)", 17, 115, 200, 12, kRadio},
            DialogItem{IDC_AGRICULTURE, WC_BUTTON, "農業所得用(&4)", 17, 132, 200, 12, kRadio},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&F)", 7, 162, 249, 42, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 14, 179, 178, 14,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 196, 178, 54, 15, kPush},
            DialogItem{IDC_EXECUTE, WC_BUTTON, "実行(F12)", 143, 226, 54, 15, kPush},
            DialogItem{IDC_CANCEL, WC_BUTTON, "キャンセル(Esc)", 202, 226, 54, 15, kPush},
        }});
}

BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::~ClConditionEntry() = default;

void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    // Defaults are filled in before the load, so a missing or failed load still leaves valid
    // conditions.
    Conditions read = frame::DefaultsOf<Conditions>(kConditionFields, m_core.Data());
    // A refused open ends initialisation here, before any control is touched.
    if (m_core.Open(IDC_CANCEL, [&] { return LoadLastCondition(&read) != 0; }) ==
        frame::Opened::Refused) {
        return FALSE;
    }
    // Kept aside because m_nIncomeKind is overwritten next with the business kind's default.
    const short saved = read.incomeKind;
    const StDATAINFO& data = m_core.Data();
    SetDlgItemText(IDC_MANUFACTURING, data.manufacturingCost != 0 ? "あり" : "なし");
    const BusinessKindRow& row = RowOf(data.businessKind);
    for (int id : row.disabled) {
        frame::EnableControl(GetDlgItem(id), false,
                             "the data set's business kind (" + std::to_string(data.businessKind) +
                                 ") keeps no statement of this income");
    }
    // Example: business kind 2 disables business, other and agriculture and checks 3 (real
    // estate); a saved kind 1 is then not restored because its radio is disabled.
    m_nIncomeKind = row.selected;
    SelectKind(m_nIncomeKind);
    // A kind is restored only onto a radio that stays: never onto the agriculture row that a
    // business kind without agriculture removes.
    const int radio = IncomeKindRadio(saved);
    if (saved != m_nIncomeKind && radio != 0 && GetDlgItem(radio)->IsWindowEnabled() &&
        (radio != IDC_AGRICULTURE || row.agriculture)) {
        m_nIncomeKind = saved;
        SelectKind(saved);
    }
    // Pushes m_strOutputPath into the path edit.
    UpdateData(FALSE);

    if (!row.agriculture) {
        CRect business;
        CRect other;
        GetDlgItem(IDC_BUSINESS)->GetWindowRect(&business);
        GetDlgItem(IDC_OTHER)->GetWindowRect(&other);
        // The row pitch is the distance between the tops of the first two radios, so the controls
        // below move up by exactly one row.
        frame::RemoveRows(*this, {IDC_AGRICULTURE}, IDC_CATEGORY_GROUP, other.top - business.top,
                          {IDC_OUTPUT_GROUP, IDC_OUTPUT_PATH, IDC_BROWSE, IDC_EXECUTE, IDC_CANCEL});
    }
    return TRUE;
}

// Checks only the radio of `kind` and clears the rest; a kind outside 1..4 clears them all.
void ClConditionEntry::SelectKind(short kind) {
    for (int id : kKindRadios) {
        CheckDlgButton(id, id == IncomeKindRadio(kind) ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    using frame::EnterDoes;
    // Enter on the first three radios moves on to the path; the agriculture radio has no step
    // here.
    const std::vector<frame::EnterStep> steps{{IDC_BUSINESS, EnterDoes::OnToPath},
                                              {IDC_OTHER, EnterDoes::OnToPath},
                                              {IDC_REAL_ESTATE, EnterDoes::OnToPath}};
    if (m_core.AnswerKey(*msg, {[this] { OnExecute(); }, steps})) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Enter or IDOK goes through the same checks as the execute button.
void ClConditionEntry::OnOK() {
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    m_core.Execute(IDC_EXECUTE, [this] {
        // Defaults to 1 when no radio is checked; with the radios checked one at a time, the loop
        // picks the checked one.
        m_nIncomeKind = 1;
        for (short kind = 1; kind <= 4; ++kind) {
            if (IsDlgButtonChecked(IncomeKindRadio(kind))) m_nIncomeKind = kind;
        }
        m_conditions.incomeKind = m_nIncomeKind;
        m_conditions.path = m_strOutputPath.str();
        // A white-form data set keeps no agricultural statement to export.
        if (m_nIncomeKind == 4 && m_core.Data().form == books::form::kWhiteIndividual) {
            // Returning false stops the execution, so the user can choose another kind.
            MessageBox(kWhiteAgricultureMessage, kFormName, MB_ICONWARNING);
            return false;
        }
        return true;
    });
}

}  // namespace income_tax
