/*
 * Shows the condition dialog that takes the output path of the depreciation export. A shared
 * condition core handles loading the last path, keys and execution, and this class adds only the
 * template and the companion-name check. The dialog template must be registered before the dialog
 * is created. On execute, the path is stored and then refused if its file name equals a companion
 * name (ignoring case) or leads to the same file as a companion.
 */
#include "asset_export/ConditionEntry.h"

#include "asset_export/CSVEdit.h"
#include "asset_export/ProgramRow.h"
#include "books/BkrFileMgr.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/conditions/PathHelpers.h"
#include "frame/settings/SettingsLine.h"
#include "win/mbcs.h"

namespace asset_export {

const char* const kFormName = row::kRow.caption;
const char* const kSettingsFile = row::kRow.settings;
const char* const kCancelNotice = "｢減価償却｣の集計を中止します。";
// Our own: the asset CSV must not take the place of one of its companions, by its name or by a
// link that leads to one.
const char* const kCompanionNameMessage =
    "資産種類データ・エラーリストと同じファイル名は指定できません。\n\n出力先を再入力してくださ"
    "い。";

namespace {

// The line holds the path alone.
frame::ConditionRules Rules() {
    // The listed controls and the settings file are handed to the core. An empty path does not
    // open the browse dialog, and browsing offers CSV files.
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {kSettingsFile, {}},
            .path = {.browseWhenEmpty = false},
            .browse = &frame::kBrowseCsv,
            .defaultFileMask = "*.csv"};
}

}  // namespace

void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
    // Positions and sizes are in dialog units; each control ID must match those used by the
    // message map and DoDataExchange.
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_CONDITION_ENTRY,
        "減価償却 - 集計条件",
        250,
        100,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1000, WC_STATIC, "事業所名", 7, 9, 37, 10, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 46, 9, 8, 10, kLabel},
            DialogItem{IDC_COMPANY, WC_STATIC, "", 56, 9, 187, 10, kLabel},
            DialogItem{1001, WC_STATIC, "会計期間", 7, 23, 37, 10, kLabel},
            DialogItem{IDC_STATIC, WC_STATIC, "：", 46, 23, 8, 10, kLabel},
            DialogItem{IDC_PERIOD, WC_STATIC, "", 56, 23, 187, 10, kLabel},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&O)", 7, 39, 236, 32, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 13, 51, 168, 14,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 185, 51, 52, 14, kPush},
            DialogItem{IDC_EXECUTE, WC_BUTTON, "実行(F12)", 129, 79, 54, 15, kPush},
            DialogItem{IDC_CANCEL, WC_BUTTON, "キャンセル(Esc)", 189, 79, 54, 15, kPush},
        }});
}

BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::~ClConditionEntry() {
    // Releases the file manager instance held for the dialog's lifetime.
    ClFileMgr::Inst()->Release();
}

void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    Conditions read;
    // A refusal from the core ends the dialog's start-up before the loaded path is shown.
    if (m_core.Open(IDC_CANCEL, [&] { return LoadLastCondition(&read) != 0; }) ==
        frame::Opened::Refused) {
        return FALSE;
    }
    // Copies the loaded path from m_strOutputPath into the edit box.
    UpdateData(FALSE);
    return TRUE;
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    // F12 and the other keys the core handles go to OnExecute; anything unanswered follows the
    // normal dialog path.
    if (m_core.AnswerKey(*msg, {[this] { OnExecute(); }, {}})) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void ClConditionEntry::OnOK() {
    // Enter goes through the same checks as the execute button rather than closing the dialog
    // directly.
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    m_core.Execute(IDC_EXECUTE, [this] {
        // The path is stored before the check, so GetConditions reflects the last entry.
        m_conditions.path = m_strOutputPath.str();
        const CString file = frame::GetFilePart(m_strOutputPath);
        // The name comparison catches a companion name typed directly, and
        // SharesAFileWithACompanion catches a link that leads to one.
        if (!cp932::EqualsNoCase(file.view(), kKindFileName) &&
            !cp932::EqualsNoCase(file.view(), kErrorListName) &&
            !ClCSVEdit::SharesAFileWithACompanion(std::string(m_strOutputPath.view()))) {
            return true;
        }
        MessageBox(kCompanionNameMessage, kFormName, MB_ICONEXCLAMATION);
        // Returning false keeps the dialog open, with focus back on the path.
        frame::FocusEdit(this, m_pathEdit);
        return false;
    });
}

}  // namespace asset_export
