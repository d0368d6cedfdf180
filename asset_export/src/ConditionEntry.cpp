#include "asset_export/ConditionEntry.h"

#include "asset_export/CSVEdit.h"
#include "books/BkrFileMgr.h"
#include "frame/ConditionCore.h"
#include "frame/OutputPathChecks.h"
#include "frame/PathHelpers.h"
#include "frame/SettingsLine.h"
#include "win/mbcs.h"

namespace asset_export {

const char* const kFormName = "減価償却";
const char* const kSettingsFile = "Quorvin24ToQn57.env";
const char* const kCancelNotice = "｢減価償却｣の集計を中止します。";
// Our own: the asset CSV must not take the place of one of its companions.
const char* const kCompanionNameMessage =
    "資産種類データ・エラーリストと同じファイル名は指定できません。\n\n出力先を再入力してくださ"
    "い。";

namespace {

constexpr int kPathChars = 255;

frame::ConditionRules Rules() {
    frame::ConditionRules rules{kFormName, kCancelNotice, {}};
    rules.path.browseWhenEmpty = false;
    rules.browse = &frame::kBrowseCsv;
    return rules;
}

}  // namespace

void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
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
    ClFileMgr::Inst()->Release();
}

void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_GROUP, m_outputGroup);
    DDX_Control(dx, IDC_CANCEL, m_cancelButton);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    DDX_Control(dx, IDC_BROWSE, m_browseButton);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Text(dx, IDC_COMPANY, m_strCompany);
    DDX_Text(dx, IDC_PERIOD, m_strPeriod);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
}

void ClConditionEntry::TakeFacts(const frame::ConditionFacts& facts) {
    frame::AssignFacts(facts, {m_strCompany, m_strPeriod, m_strUserId, m_lFirstNo, m_lSecondNo,
                               m_strDataId, &m_nPastResults});
}

std::string ClConditionEntry::Key() const {
    return m_core.SettingsKey(m_strUserId, m_lFirstNo, m_strDataId);
}

int ClConditionEntry::SaveLastCondition(const char* outputPath) {
    return frame::SettingsLineFile(kSettingsFile).Write(Key(), outputPath ? outputPath : "") ? 1
                                                                                             : 0;
}

int ClConditionEntry::LoadLastCondition(CString* path) {
    std::optional<std::string> line = frame::SettingsLineFile(kSettingsFile).Read(Key());
    if (!line) return 0;
    if (path) *path = CString(*line);
    return 1;
}

BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    m_core.RefusePastResults(m_nPastResults == 1, IDC_CANCEL);
    m_pathEdit.SetLimitText(kPathChars);
    CString last;
    if (LoadLastCondition(&last)) {
        m_strOutputPath = last;
    } else {
        m_strOutputPath = frame::DefaultOutputPath("*.csv");
    }
    UpdateData(FALSE);
    return TRUE;
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    if (m_core.AnswerKey(*msg, {&m_browseButton, [this] { OnExecute(); }, {}})) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void ClConditionEntry::OnOK() {
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    UpdateData(TRUE);
    const CString file = frame::GetFilePart(m_strOutputPath);
    if (cp932::EqualsNoCase(file.view(), kKindFileName) ||
        cp932::EqualsNoCase(file.view(), kErrorListName)) {
        MessageBox(kCompanionNameMessage, kFormName, MB_ICONEXCLAMATION);
        frame::FocusEdit(this, m_pathEdit);
        return;
    }
    if (!m_core.ConfirmOutputPath()) return;
    EndDialog(IDC_EXECUTE);
}

}  // namespace asset_export
