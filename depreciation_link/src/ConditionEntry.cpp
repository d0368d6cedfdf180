#include "depreciation_link/ConditionEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "frame/ConditionCore.h"
#include "frame/OutputPathChecks.h"
#include "frame/SettingsLine.h"

namespace depreciation_link {

const char* const kFormName = "所得税(減価償却)";
const char* const kSettingsFile = "Quorvin24ToQb52_G.env";
const char* const kCancelNotice = "｢所得税(減価償却)｣の集計を中止します。";

namespace {

constexpr int kPathChars = 255;
constexpr std::size_t kLeadingValues = 3;  // two reserved numbers, then the code

// The radios in the order of their codes 1..7.
constexpr int kCodeRadios[] = {
    IDC_GENERAL,       IDC_REAL_ESTATE,         IDC_GENERAL_REAL_ESTATE,
    IDC_AGRICULTURE,   IDC_GENERAL_AGRICULTURE, IDC_REAL_ESTATE_AGRICULTURE,
    IDC_ALL_CATEGORIES};
constexpr int kAgricultureRadios[] = {IDC_AGRICULTURE, IDC_GENERAL_AGRICULTURE,
                                      IDC_REAL_ESTATE_AGRICULTURE, IDC_ALL_CATEGORIES};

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
const KindRadios kAllRadios{0, {std::begin(kCodeRadios), std::end(kCodeRadios)}, 1};

const KindRadios& RadiosOfKind(int kind) {
    for (const KindRadios& row : kKindRadios) {
        if (row.kind == kind) return row;
    }
    return kAllRadios;
}

bool HasAgriculture(int kind) {
    return kind == 4 || kind == 5 || kind == 6;
}

bool Held(int key) {
    return GetKeyState(key) < 0;
}

bool IsCategoryRadio(int id) {
    return std::find(std::begin(kCodeRadios), std::end(kCodeRadios), id) != std::end(kCodeRadios);
}

const char* WithoutLeadingBlank(const std::string& caption) {
    return caption.c_str() + (!caption.empty() && caption[0] == ' ' ? 1 : 0);
}

frame::ConditionRules Rules() {
    frame::ConditionRules rules{kFormName, kCancelNotice, {}};
    rules.path.browseWhenEmpty = false;
    rules.path.missingRootFails = true;
    return rules;
}

}  // namespace

int CategoryRadio(short code) {
    return code >= 1 && code <= 7 ? kCodeRadios[code - 1] : 0;
}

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

ClConditionEntry::ClConditionEntry(CWnd* parent, const StDATAINFO* data,
                                   frame::ConditionFacts facts)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_pData(data),
      m_facts(std::move(facts)),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::ClConditionEntry(CWnd* parent, const StDATAINFO* data, const char* fixedPath)
    : ClConditionEntry(parent, data, [&] {
          frame::LinkRunState run;
          run.caller.started = fixedPath != nullptr;
          run.caller.outputPath = fixedPath ? fixedPath : "";
          return frame::MakeConditionFacts(*data, nullptr, run);
      }()) {}

ClConditionEntry::~ClConditionEntry() = default;

void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDOK, m_executeButton);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
}

int ClConditionEntry::LoadLastCondition(short* code, CString* path, short* first, short* second) {
    if (code) *code = 0;
    if (path) path->Empty();
    if (first) *first = 0;
    if (second) *second = 0;
    std::optional<std::string> line = frame::SettingsLineFile(kSettingsFile).Read(CurrentKey());
    if (!line) return 0;
    frame::SettingsValues values = frame::SplitSettingsValues(*line, kLeadingValues);
    if (first) *first = frame::SettingsShort(values, 0, 0);
    if (second) *second = frame::SettingsShort(values, 1, 0);
    if (code) *code = frame::SettingsShort(values, 2, 0);
    if (path) *path = CString(values.path);
    return 1;
}

int ClConditionEntry::SaveLastCondition(short code, const char* path, short first, short second) {
    std::string values = std::to_string(first) + "/" + std::to_string(second) + "/" +
                         std::to_string(code) + "/" + (path ? path : m_strLastPath.str());
    return frame::SettingsLineFile(kSettingsFile).Write(CurrentKey(), values) ? 1 : 0;
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    const StDATAINFO& data = *m_pData;
    if (m_core.RefusePastResults(m_facts.pastResults, IDCANCEL)) return FALSE;
    m_pathEdit.SetLimitText(kPathChars);

    short loaded = 0;
    LoadLastCondition(&loaded, &m_strLastPath);

    // This dialog shows the captions without the blank that leads them in the other dialogs.
    SetDlgItemText(IDC_COMPANY, WithoutLeadingBlank(m_facts.company));
    SetDlgItemText(IDC_PERIOD, WithoutLeadingBlank(m_facts.period));
    SetDlgItemText(IDC_MANUFACTURING, data.manufacturingCost != 0 ? "あり" : "なし");

    const int kind = data.businessKind;
    const KindRadios& radios = RadiosOfKind(kind);
    for (int id : kCodeRadios) {
        bool on =
            std::find(radios.enabled.begin(), radios.enabled.end(), id) != radios.enabled.end();
        GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE);
    }
    short code = radios.defaultCode;
    if (loaded != code && CategoryRadio(loaded) != 0 &&
        GetDlgItem(CategoryRadio(loaded))->IsWindowEnabled()) {
        code = loaded;
    }
    CheckCategoryRadios(code);

    m_core.ShowPath(CString(m_facts.fixedPath),
                    m_strLastPath.IsEmpty() ? frame::DefaultOutputPath() : m_strLastPath,
                    *GetDlgItem(IDC_BROWSE), *GetDlgItem(IDC_OUTPUT_GROUP));
    UpdateData(FALSE);

    if (!HasAgriculture(kind)) RemoveAgricultureRows();
    return TRUE;
}

void ClConditionEntry::CheckCategoryRadios(short code) {
    for (int id : kCodeRadios) {
        CheckDlgButton(id, id == CategoryRadio(code) ? BST_CHECKED : BST_UNCHECKED);
    }
}

void ClConditionEntry::RemoveAgricultureRows() {
    auto rectOf = [this](CWnd* control) {
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    };
    CWnd* group = GetDlgItem(IDC_CATEGORY_GROUP);
    CRect groupRect = rectOf(group);
    const int d = groupRect.Height() / 2;
    for (int id : kAgricultureRadios) {
        CWnd* radio = GetDlgItem(id);
        radio->MoveWindow(0, 0, 0, 0);
        radio->ShowWindow(SW_HIDE);
        radio->EnableWindow(FALSE);
    }
    group->MoveWindow(groupRect.left, groupRect.top, groupRect.Width(), groupRect.Height() - d);

    CWnd* both = GetDlgItem(IDC_GENERAL_REAL_ESTATE);
    CRect bothRect = rectOf(both);
    bothRect.OffsetRect(0, -d / 4);
    both->MoveWindow(&bothRect);
    both->SetWindowText("一般用／不動産用ともに出力(&3)");

    for (int id : {IDC_OUTPUT_GROUP, IDC_OUTPUT_PATH, IDC_BROWSE, IDOK, IDCANCEL}) {
        CWnd* control = GetDlgItem(id);
        CRect rect = rectOf(control);
        rect.OffsetRect(0, -d);
        control->MoveWindow(&rect);
    }
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.Width(), window.Height() - d);
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        const bool shift = Held(VK_SHIFT);
        const bool ctrl = Held(VK_CONTROL);
        const bool alt = msg->message == WM_SYSKEYDOWN || Held(VK_MENU);
        const int key = static_cast<int>(msg->wParam);
        if (key == VK_RETURN && !shift && !ctrl && !alt) {
            CWnd* focus = CWnd::GetFocus();
            const int id = focus ? focus->GetDlgCtrlID() : 0;
            if (id == IDC_OUTPUT_PATH || IsCategoryRadio(id)) {
                MSG tab = *msg;
                tab.wParam = VK_TAB;
                return CDialog::PreTranslateMessage(&tab);
            }
        }
        if (key == VK_F12 && !shift && !ctrl && !alt) {
            OnOK();
            return TRUE;
        }
        // The "general and real estate" choice also answers to the digit 3, the number the row
        // shows once the agriculture rows are gone, even where the data set does not offer it:
        // business kinds 1 to 3 export every category alike, so no figure depends on it.
        const int kind = m_pData->businessKind;
        if ((key == '3' || key == VK_NUMPAD0 + 3) && !ctrl && kind >= 1 && kind <= 3) {
            CheckDlgButton(IDC_GENERAL_REAL_ESTATE, BST_CHECKED);
            CheckDlgButton(IDC_GENERAL, BST_UNCHECKED);
            CheckDlgButton(IDC_REAL_ESTATE, BST_UNCHECKED);
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void ClConditionEntry::OnOK() {
    UpdateData(TRUE);
    m_nCategoryCode = 0;
    for (short code = 1; code <= 7; ++code) {
        if (IsDlgButtonChecked(CategoryRadio(code))) m_nCategoryCode = code;
    }
    m_core.SetPathFixed(!m_facts.fixedPath.empty());
    if (!m_core.ConfirmOutputPath()) return;
    CDialog::OnOK();
}

// The settings key of the current user and selected data set, taken afresh at each call.
std::string ClConditionEntry::CurrentKey() const {
    return m_core.SettingsKey(frame::CurrentSettingsOwner());
}

}  // namespace depreciation_link
