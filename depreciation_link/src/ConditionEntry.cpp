/*
 * Builds and runs the conditions dialog of the depreciation link on top of frame::ConditionCore,
 * which does the opening, the stored settings line, the path checks and the shared keys; this file
 * supplies the rules, the radios and the callbacks. OnInitDialog opens the core with
 * LoadLastCondition as its reader, then enables the category radios the data set's business kind
 * offers, checks the stored or the default category and, for kinds without agriculture, removes
 * those rows. The execute action hands the core a callback that reads the checked category and the
 * path into m_conditions, which GetConditions returns afterwards.
 */
#include "depreciation_link/ConditionEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "depreciation_link/ProgramRow.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/settings/SettingsLine.h"

namespace depreciation_link {

const char* const kFormName = row::kRow.caption;
const char* const kSettingsFile = row::kRow.settings;
const char* const kCancelNotice = "｢所得税(減価償却)｣の集計を中止します。";

// The two leading numbers are stored as 0 and never read back.
const frame::ConditionField<Conditions> kConditionFields[3] = {
    frame::Reserved<Conditions>("first"),
    frame::Reserved<Conditions>("second"),
    frame::Field<&Conditions::categoryCode>("category code", 1, 7, frame::ByDefault(0)),
};

namespace {

// The radios in the order of their codes 1..7.
constexpr int kCodeRadios[] = {
    IDC_GENERAL,       IDC_REAL_ESTATE,         IDC_GENERAL_REAL_ESTATE,
    IDC_AGRICULTURE,   IDC_GENERAL_AGRICULTURE, IDC_REAL_ESTATE_AGRICULTURE,
    IDC_ALL_CATEGORIES};
constexpr int kAgricultureRadios[] = {IDC_AGRICULTURE, IDC_GENERAL_AGRICULTURE,
                                      IDC_REAL_ESTATE_AGRICULTURE, IDC_ALL_CATEGORIES};

// One row of the kind table: the business kind, the radios enabled for it and the category code
// checked when nothing usable was stored.
struct KindRadios {
    int kind;
    std::vector<int> enabled;
    short defaultCode;
};

// The categories each business kind offers, with the one checked by default; any other kind
// offers all seven.
const KindRadios kKindRadios[] = {
    {1, {IDC_GENERAL}, 1},
    {2, {IDC_REAL_ESTATE}, 2},
    {3, {IDC_GENERAL, IDC_REAL_ESTATE, IDC_GENERAL_REAL_ESTATE}, 1},
    {4, {IDC_GENERAL, IDC_AGRICULTURE, IDC_GENERAL_AGRICULTURE}, 1},
    {5, {IDC_REAL_ESTATE, IDC_AGRICULTURE, IDC_REAL_ESTATE_AGRICULTURE}, 2},
};
// The row for every kind not in the table: all seven radios, general only (code 1) checked by
// default.
const KindRadios kAllRadios{0, {std::begin(kCodeRadios), std::end(kCodeRadios)}, 1};

// Linear search; a kind not listed, such as 6, gets kAllRadios.
const KindRadios& RadiosOfKind(int kind) {
    for (const KindRadios& row : kKindRadios) {
        if (row.kind == kind) return row;
    }
    return kAllRadios;
}

// Kinds 4, 5 and 6 keep the four agriculture rows; every other kind has them removed.
bool HasAgriculture(int kind) {
    return kind == 4 || kind == 5 || kind == 6;
}

// The key's user and data set are taken from the product
// at each read and store; the company and period are shown without their leading blank.
frame::ConditionRules Rules() {
    // An empty path does not open the browse dialog, and a path whose root does not exist fails
    // the checks.
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {kSettingsFile, frame::RangesOf<Conditions>(kConditionFields)},
            .path = {.browseWhenEmpty = false, .missingRootFails = true},
            .captionsTrimmed = true,
            .ownerAtEachCall = true};
}

}  // namespace

// Example: code 4 gives kCodeRadios[3], the agriculture radio; 0 or 8 give 0, which no control
// has.
int CategoryRadio(short code) {
    return code >= 1 && code <= 7 ? kCodeRadios[code - 1] : 0;
}

// Must run before the dialog is created, since the dialog is built from IDD_CONDITION_ENTRY. The
// radios are laid out in the order of their mnemonic digits, not of their codes: code 3 (general
// and real estate) shows &4 and code 4 (agriculture) shows &3. WS_GROUP on the first radio starts
// the group the seven auto radios share.
void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_CONDITION_ENTRY,
        "所得税(減価償却) - 集計条件",
        263,
        275,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1000, WC_STATIC, "事業所名", 7, 7, 37, 13, kLabel},
            DialogItem{1001, WC_STATIC, "：", 49, 7, 8, 13, kLabel},
            DialogItem{IDC_COMPANY, WC_STATIC, "XXXXXXXXXXXXXXXX", 59, 7, 179, 13, kLabel},
            DialogItem{1003, WC_STATIC, "会計期間", 7, 23, 37, 13, kLabel},
            DialogItem{1004, WC_STATIC, "：", 49, 23, 8, 13, kLabel},
            DialogItem{IDC_PERIOD, WC_STATIC, "YYYY/MM/DD ～ YYYY/MM/DD", 59, 23, 179, 13, kLabel},
            DialogItem{1006, WC_STATIC, "製造原価", 7, 39, 37, 13, kLabel},
            DialogItem{1007, WC_STATIC, "：", 49, 39, 8, 13, kLabel},
            DialogItem{IDC_MANUFACTURING, WC_STATIC, "あり", 59, 39, 179, 13, kLabel},
            DialogItem{IDC_CATEGORY_GROUP, WC_BUTTON, "事業区分", 7, 62, 249, 136, BS_GROUPBOX},
            DialogItem{IDC_GENERAL, WC_BUTTON, "一般用のみ出力(&1)", 12, 75, 145, 12,
                       kRadio | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_REAL_ESTATE, WC_BUTTON, "不動産用のみ出力(&2)", 12, 92, 145, 12, kRadio},
            DialogItem{IDC_AGRICULTURE, WC_BUTTON, "農業用のみ出力(&3)", 12, 109, 145, 12, kRadio},
            DialogItem{IDC_GENERAL_REAL_ESTATE, WC_BUTTON, "一般用／不動産用を出力(&4)", 12, 126,
                       145, 12, kRadio},
            DialogItem{IDC_GENERAL_AGRICULTURE, WC_BUTTON, "一般用／農業用を出力(&5)", 12, 143, 145,
                       12, kRadio},
            DialogItem{IDC_REAL_ESTATE_AGRICULTURE, WC_BUTTON, "不動産用／農業用を出力(&6)", 12,
                       160, 145, 12, kRadio},
            DialogItem{IDC_ALL_CATEGORIES, WC_BUTTON, "一般用／不動産用／農業用をすべて出力(&7)",
                       12, 177, 145, 12, kRadio},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&F)", 7, 203, 249, 40, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 12, 220, 182, 14,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 196, 220, 54, 15, kPush},
            DialogItem{IDOK, WC_BUTTON, "実行(F12)", 143, 253, 54, 15, kPush},
            DialogItem{IDCANCEL, WC_BUTTON, "キャンセル(Esc)", 202, 253, 54, 15, kPush},
        }});
}

BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent, frame::ConditionFacts facts)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {
    // The facts are taken once here; the core answers Data() from them later.
    m_core.TakeFacts(std::move(facts));
}

ClConditionEntry::~ClConditionEntry() = default;

// Binds the path edit and the execute button that the core was handed, and moves the path text
// between the edit and m_strOutputPath.
void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDOK, m_executeButton);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
}

// Fields the stored line does not hold keep the defaults taken from the data set; the return value
// is the store's answer.
int ClConditionEntry::LoadLastCondition(Conditions* conditions) {
    *conditions = frame::DefaultsOf<Conditions>(kConditionFields, m_core.Data());
    return m_stored.Load(conditions);
}

// When the core refuses to open, the dialog returns FALSE at once and none of the radios are set
// up.
BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    Conditions read;
    if (m_core.Open(IDCANCEL, [&] { return LoadLastCondition(&read) != 0; }) ==
        frame::Opened::Refused) {
        return FALSE;
    }
    // When no line was found this is the default code 0, which maps to no radio, so the kind's
    // default is checked below.
    const short loaded = read.categoryCode;
    const StDATAINFO& data = m_core.Data();
    SetDlgItemText(IDC_MANUFACTURING, data.manufacturingCost != 0 ? "あり" : "なし");

    const int kind = data.businessKind;
    const KindRadios& radios = RadiosOfKind(kind);
    for (int id : kCodeRadios) {
        bool on =
            std::find(radios.enabled.begin(), radios.enabled.end(), id) != radios.enabled.end();
        frame::EnableControl(GetDlgItem(id), on,
                             "the data set's business kind (" + std::to_string(kind) +
                                 ") keeps no statement of these kinds");
    }
    // A stored code replaces the default only when it maps to a radio that is enabled for this
    // kind. Example: kind 1 with stored code 2 keeps code 1, since only the general radio is
    // enabled.
    short code = radios.defaultCode;
    if (loaded != code && CategoryRadio(loaded) != 0 &&
        GetDlgItem(CategoryRadio(loaded))->IsWindowEnabled()) {
        code = loaded;
    }
    CheckCategoryRadios(code);
    // Copies m_strOutputPath into the path edit.
    UpdateData(FALSE);

    if (!HasAgriculture(kind)) RemoveAgricultureRows();
    return TRUE;
}

// Checks the one radio of the code and clears the other six; a code outside 1..7 leaves all seven
// clear.
void ClConditionEntry::CheckCategoryRadios(short code) {
    for (int id : kCodeRadios) {
        CheckDlgButton(id, id == CategoryRadio(code) ? BST_CHECKED : BST_UNCHECKED);
    }
}

void ClConditionEntry::RemoveAgricultureRows() {
    CRect group;
    GetDlgItem(IDC_CATEGORY_GROUP)->GetWindowRect(&group);
    // Half the group box's height, in screen pixels since it comes from GetWindowRect.
    const int d = group.Height() / 2;
    frame::RemoveRows(
        *this,
        {IDC_AGRICULTURE, IDC_GENERAL_AGRICULTURE, IDC_REAL_ESTATE_AGRICULTURE, IDC_ALL_CATEGORIES},
        IDC_CATEGORY_GROUP, d, {IDC_OUTPUT_GROUP, IDC_OUTPUT_PATH, IDC_BROWSE, IDOK, IDCANCEL});
    // The row of both moves up into the gap with the number it keeps once the rest are gone.
    CWnd* both = GetDlgItem(IDC_GENERAL_REAL_ESTATE);
    CRect bothRect;
    both->GetWindowRect(&bothRect);
    // MoveWindow takes the dialog's client coordinates, so the screen rectangle is converted
    // first.
    ScreenToClient(&bothRect);
    // Example: a group 200 pixels high gives d = 100, and the row moves up by 25 pixels.
    bothRect.OffsetRect(0, -d / 4);
    both->MoveWindow(&bothRect);
    both->SetWindowText("一般用／不動産用ともに出力(&3)");
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    using frame::EnterDoes;
    // Enter on a category moves on to the path, as Tab would.
    std::vector<frame::EnterStep> steps;
    // Each of the seven radios is listed, so Enter on whichever is checked moves on to the path.
    for (int id : kCodeRadios) steps.push_back({id, EnterDoes::OnToPath});
    // When the core answered the key, TRUE stops its normal dispatch; its execute key runs OnOK.
    if (m_core.AnswerKey(*msg, {[this] { OnOK(); }, steps})) return TRUE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        // The "general and real estate" choice also answers to the digit 3, the number the row
        // shows once the agriculture rows are gone, even where the data set does not offer it:
        // business kinds 1 to 3 export every category alike, so no figure depends on it.
        const int key = static_cast<int>(msg->wParam);
        const int kind = m_core.Data().businessKind;
        // VK_NUMPAD0 + 3 is the numpad 3 key; Ctrl+3 is left alone. For kinds 1 to 3 the
        // agriculture rows are gone, so unchecking the two single radios leaves only this one
        // checked.
        if ((key == '3' || key == VK_NUMPAD0 + 3) && !frame::KeyHeld(VK_CONTROL) && kind >= 1 &&
            kind <= 3) {
            CheckDlgButton(IDC_GENERAL_REAL_ESTATE, BST_CHECKED);
            CheckDlgButton(IDC_GENERAL, BST_UNCHECKED);
            CheckDlgButton(IDC_REAL_ESTATE, BST_UNCHECKED);
        }
    }
    // The key still goes on to the dialog after the digit 3 was handled.
    return CDialog::PreTranslateMessage(msg);
}

void ClConditionEntry::OnOK() {
    // The callback runs only once the core's checks passed; its true lets the execute action go
    // on.
    m_core.Execute(IDOK, [this] {
        m_conditions.categoryCode = 0;
        // When more than one radio is checked the highest code wins; when none is, the code stays
        // 0.
        for (short code = 1; code <= 7; ++code) {
            if (IsDlgButtonChecked(CategoryRadio(code))) m_conditions.categoryCode = code;
        }
        m_conditions.path = m_strOutputPath.str();
        return true;
    });
}

}  // namespace depreciation_link
