/*
 * Runs the three-page conditions sheet of the overview statement: the period page, then a main and
 * a monthly item page, which come in one of two kinds depending on the edition. On dialog start it
 * fills the conditions from the books' defaults and lets m_core open with the last stored
 * conditions. It then loads the default account assignments and the item file, and sets captions
 * and tooltips before swapping the class library's buttons for its own four. Execute checks the
 * months and stores the conditions, and cancel asks whether to store them. A file that fails ends
 * the dialog, and DoModal raises the fault after it returns.
 */
#include "overview_statement/ConditionEntrySheet.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SheetParts.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrFileMgr.h"
#include "books/Vocabulary.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/figures/TaxSettings.h"
#include "frame/run/Fault.h"
#include "frame/settings/SettingsLine.h"
#include "overview_statement/CollectDlg.h"
#include "overview_statement/OverviewFiles.h"
#include "overview_statement/OverviewSettings.h"
#include "overview_statement/ProgramRow.h"
#include "win/paths.h"

namespace overview_statement {

const char* const kFormName = row::kRow.caption;
const char* const kSheetCaption = "事業概況書 - 集計条件";
const char* const kSaveQuestion = "入力した情報を保存して終了しますか？";
const char* const kCancelNotice = "｢事業概況書｣の集計を中止します。";
const char* const kNoAccountsTip = "集約されている科目はありません。";

// The one table drives the defaults, the ranges, reading and writing, so a field added here
// changes all four together. From-month is set apart in OnInitDialog and is never stored.
const frame::ConditionField<Conditions> kConditionFields[3] = {
    frame::Field<&Conditions::toMonth>("to month", 1, 12, frame::kLastMonth),
    frame::Field<&Conditions::taxInclusive>("tax inclusive", 0, 1, frame::kTaxInclusive),
    frame::Reserved<Conditions>("business kind"),
};

namespace {

constexpr int kApplyButton = CPropertySheet::kApplyId;

// Hands m_core the caption, the cancel notice, the controls it manages and the ranges built from
// kConditionFields.
frame::ConditionRules Rules() {
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {nullptr, frame::RangesOf<Conditions>(kConditionFields)}};
}

}  // namespace

using namespace sheet;

// Registers the templates that the period, main and monthly pages and the account selection dialog
// are built from.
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
    : CPropertySheet(caption, parent, firstPage),
      m_core(*this, m_page1, m_page1.m_pathEdit, m_executeButton, m_page1.m_strOutputPath, Rules()),
      m_nEdition(edition) {
    // The order fixes the page indexes: 0 is the period page, 1 the main page and 2 the monthly
    // page. OnNextPage, OnPrevPage and OnInitDialog depend on them. MainPage and MonthlyPage can
    // read m_nEdition here because the initializer list has already set it.
    AddPage(&m_page1);
    AddPage(&MainPage());
    AddPage(&MonthlyPage());
}

// Releases the file manager's shared instance when the sheet goes.
ClConditionEntrySheet::~ClConditionEntrySheet() {
    ClFileMgr::Inst()->Release();
}

// Both kinds derive from ClItemPage, so callers work with either page through the same reference.
ClItemPage& ClConditionEntrySheet::MainPage() {
    return m_nEdition == kEditionQM59 ? static_cast<ClItemPage&>(m_page2QM59) : m_page2;
}

ClItemPage& ClConditionEntrySheet::MonthlyPage() {
    return m_nEdition == kEditionQM59 ? static_cast<ClItemPage&>(m_page3QM59) : m_page3;
}

// The buttons start with an empty rectangle because PlaceButtons sizes them once the sheet's
// client area is known. Returning -1 when any of them fails stops the window from being created.
int ClConditionEntrySheet::OnCreate(LPCREATESTRUCT /*create*/) {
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

// The name is built from the edition, the user and the data set, so each combination keeps its own
// last conditions.
std::string ClConditionEntrySheet::SettingsFile() const {
    const frame::SettingsOwner& owner = m_core.Facts().owner;
    return SettingsFileName(m_nEdition, owner.userId, owner.firstNo, owner.dataIdText);
}

// Returns 1 only when both the conditions and the assignments were read. When the numbers are
// valid but the assignments are absent, m_conditions has already taken the numbers and 0 is still
// returned. OnInitDialog then puts back the default tax choice and the default assignments.
int ClConditionEntrySheet::LoadLastCondition() {
    const std::optional<std::string> text = frame::SettingsLineFile(SettingsFile()).ReadWhole();
    if (!text) return 0;
    ParsedSettings read = ParseSettings(*text);
    const auto numbers = m_core.ReadNumbers(read.conditions);
    if (!numbers) return 0;
    frame::PutNumbers<Conditions>(kConditionFields, *numbers, m_conditions);
    if (!read.assignmentsFound) return 0;
    if (m_pAssignments) *m_pAssignments = std::move(read.assignments);
    return 1;
}

// A null m_pAssignments writes an empty assignment list. The output path comes from
// m_strOutputPath, not from m_conditions.path.
int ClConditionEntrySheet::SaveLastCondition() {
    const std::string conditions =
        m_core.SettingsValues(frame::NumbersOf<Conditions>(kConditionFields, m_conditions),
                              m_strOutputPath.str().c_str());
    const std::string text =
        FormatSettings(conditions, m_pAssignments ? *m_pAssignments : AssignmentList{});
    // A file that cannot be replaced keeps the previous conditions.
    return frame::SettingsLineFile(SettingsFile()).WriteWhole(text) ? 1 : 0;
}

// A missing file returns 0 and leaves m_defaults as it was, which is not a failure. An unreadable
// or unparsable file returns -1 and leaves the reason in m_strFileFault for DoModal to raise.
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

// Replaces the caller's whole list with the defaults.
int ClConditionEntrySheet::SetDefaultAssignments() {
    if (m_pAssignments) *m_pAssignments = m_defaults;
    return 1;
}

// Unlike the defaults, a missing item file is a failure here. A null m_pItems also fails, and its
// fault text then holds only the file name, ": " and an empty reason.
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

// Label 1035 reads as the net assets total when the data set follows the Companies Act flag, and
// as the capital total otherwise.
void ClConditionEntrySheet::SetItemCaptions() {
    MainPage().SetDlgItemText(1027, "売上原価のうち");
    if (m_pItems) {
        MainPage().SetCaptions(*m_pItems);
        MonthlyPage().SetCaptions(*m_pItems);
    }
    MainPage().SetDlgItemText(1035,
                              m_core.Data().companiesAct != 0 ? "純資産の部合計" : "資本の部合計");
}

// The captions must be set first, because the arrangement only moves and shows controls.
void ClConditionEntrySheet::SetItemCaptionsQM59() {
    SetItemCaptions();
    m_page2QM59.ArrangeItemPageQM59();
}

// Joins the formal names of every account assigned to the item, separated by " / ", skipping keys
// that FindAccountByKey answers with -1 or 0. For example, two found accounts give "A / B", and
// none gives kNoAccountsTip. strnlen bounds each name by its field, so a name that fills the whole
// field is still read correctly.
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
    return frame::ReadShohizeiSettings(settings, &m_core.Data()) ? 1 : 0;
}

// Ends the dialog with the cancel id and sets m_filesFailed, so DoModal raises m_strFileFault once
// the dialog is gone.
void ClConditionEntrySheet::FileFailed(const char* fileName) {
    CString text;
    text.Format("「%s」を読み込めませんでした。\n\nアプリケーションを終了します。", fileName);
    MessageBox(text, kFormName, MB_ICONEXCLAMATION);
    m_filesFailed = true;
    EndDialog(IDC_SHEET_CANCEL);
}

// The flag is reset so that a failure in an earlier run of the same sheet is not raised again.
INT_PTR ClConditionEntrySheet::DoModal() {
    m_filesFailed = false;
    const INT_PTR ended = CPropertySheet::DoModal();
    // The box above told the user.
    if (m_filesFailed) frame::RaiseTold(frame::FaultKind::Dialog, m_strFileFault);
    return ended;
}

// Each step here depends on the ones before it: pages linked, windows created, conditions loaded,
// defaults loaded, then items and captions.
BOOL ClConditionEntrySheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    // The pages reach the sheet through m_pSheet for tooltips, item buttons and the sheet's
    // buttons.
    m_page1.m_pSheet = this;
    MainPage().m_pSheet = this;
    MonthlyPage().m_pSheet = this;
    // A property page gets its window only when it is first activated. Visiting 2, 1 and 0 creates
    // all three before captions and tooltips use GetDlgItem, and it leaves the period page
    // showing.
    SetActivePage(2);
    SetActivePage(1);
    SetActivePage(0);
    const Conditions defaults = frame::DefaultsOf<Conditions>(kConditionFields, m_core.Data());
    m_conditions = defaults;
    m_conditions.fromMonth =
        static_cast<short>(frame::DefaultOf(frame::kFirstMonth, m_core.Data()));
    // loaded is written inside the loader that m_core.Open calls. If Open refuses, initialisation
    // stops there.
    int loaded = 0;
    if (m_core.Open(IDC_SHEET_CANCEL, [&] {
            loaded = LoadLastCondition();
            return loaded == 1;
        }) == frame::Opened::Refused) {
        return FALSE;
    }
    // Taken after Open, which works on the period page's path string that m_core was given in the
    // constructor.
    m_strOutputPath = m_page1.m_strOutputPath;
    // The defaults must be loaded before the loaded == 0 branch, because SetDefaultAssignments
    // copies them.
    if (LoadDefaultAccounts() < 0) {
        FileFailed(DefaultFileName(m_nEdition));
        return FALSE;
    }
    // Conditions without their assignments take the books' tax choice with the defaults.
    if (loaded == 0) {
        m_conditions.taxInclusive = defaults.taxInclusive;
        SetDefaultAssignments();
    }
    m_page1.SetConditions();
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
    // The class library's cancel, OK and apply buttons stay as hidden windows. PlaceButtons still
    // takes the apply button's height and the OK button's font from them.
    for (int id : {IDCANCEL, IDOK, kApplyButton}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    PlaceButtons();
    return result;
}

// The row is four equal slots across the client width. For a width of 420, q = (420 - 20) / 4 =
// 100, so the buttons start at 8, 102, 228 and 322, and each is 90 wide. For a height of 420, y =
// 420 - 20 = 400.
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
    // The close box, Alt+F4 and Esc ask for the class library's cancel, which is the sheet's own
    // cancel button; its hidden OK and apply buttons never end the sheet.
    if (id == IDCANCEL) {
        OnCancelButton();
        return TRUE;
    }
    if (id == IDOK || id == kApplyButton) return TRUE;
    return CPropertySheet::OnCommand(wParam, lParam);
}

// The index is kept within 0 to 2, the three pages added in the constructor.
void ClConditionEntrySheet::OnPrevPage() {
    const int page = GetActiveIndex();
    if (page > 0) SetActivePage(page - 1);
}

void ClConditionEntrySheet::OnNextPage() {
    const int page = GetActiveIndex();
    if (page < 2) SetActivePage(page + 1);
}

// m_core answers from the key table first. F5 and F6 turn pages only when no modifier is held.
BOOL ClConditionEntrySheet::PreTranslateMessage(MSG* msg) {
    const int modifiers = Modifiers(msg);
    const int key = static_cast<int>(msg->wParam);
    using frame::EnterDoes;
    // Enter walks the period page's fields; having moved the focus it is spent, so the button it
    // lands on is not pressed by the same key. On the sheet's buttons it presses them.
    frame::ConditionKeys keys{
        [this] { OnExecute(); },
        {{IDC_TO_MONTH, EnterDoes::Focus, &m_page1.m_taxCheck},
         {IDC_TAX_INCLUDED, EnterDoes::OnToPath},
         {IDC_SHEET_CANCEL, EnterDoes::Run, nullptr, [this] { OnCancelButton(); }},
         {IDC_SHEET_NEXT, EnterDoes::Run, nullptr, [this] { OnNextPage(); }},
         {IDC_SHEET_PREV, EnterDoes::Run, nullptr, [this] { OnPrevPage(); }}}};
    keys.pathClosedTo = &m_nextButton;
    if (m_core.AnswerKey(*msg, keys)) return TRUE;
    if (msg->message == WM_KEYDOWN && modifiers == 0) {
        switch (key) {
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
    // Enter anywhere else, or with a modifier, would ask for the hidden OK button: it ends
    // nothing.
    if (IsKeyDown(msg) && key == VK_RETURN) return TRUE;
    return CPropertySheet::PreTranslateMessage(msg);
}

// Whichever answer is given, the sheet then goes on to m_core's cancel.
void ClConditionEntrySheet::OnCancelButton() {
    if (MessageBox(kSaveQuestion, kFormName, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SaveLastCondition();
    }
    m_core.Cancel(IDC_SHEET_CANCEL);
}

// The first step checks from-month through to-month against the data set's months. The second step
// runs only when that check is accepted.
void ClConditionEntrySheet::OnExecute() {
    m_core.Execute(
        IDC_SHEET_EXECUTE,
        [this] {
            const StDATAINFO& data = m_core.Data();
            return m_core.AcceptMonths(frame::CheckMonths(data, m_conditions.fromMonth,
                                                          m_conditions.toMonth, data.introMonth),
                                       nullptr, m_page1.m_toMonthEdit);
        },
        // The sheet stores its conditions once they pass, before it ends.
        [this] {
            // The caller reads the output path from GetConditions, so it is copied into the
            // conditions before they are stored.
            m_conditions.path = m_strOutputPath.str();
            SaveLastCondition();
        });
}

// m_defaults is emptied when the window goes, so the item pages' account dialog can no longer
// reach the defaults.
void ClConditionEntrySheet::OnDestroy() {
    CWnd::OnDestroy();
    m_defaults.clear();
}

}  // namespace overview_statement
