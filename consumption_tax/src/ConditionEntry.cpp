/*
 * Builds and runs the dialog that collects the consumption-tax summing conditions. On open, it
 * reads the last saved conditions through m_core and falls back to defaults made from
 * kConditionFields and the saved return's choices. The user either sums the journal over a month
 * range or takes the saved return's months and choices. The click handlers keep the sales,
 * purchase and niwari controls consistent, and UpdateControls greys whatever the method, the
 * taxation type and the period rule out. On execute, m_core gets ChecksPass and TakeChoices, and
 * TakeChoices copies the shown choices into m_conditions.
 */
#include "consumption_tax/ConditionEntry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/SetAccess.h"
#include "classlib/Actions.h"
#include "consumption_tax/ProgramRow.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/conditions/OutputPathChecks.h"
#include "frame/figures/FiscalMonths.h"
#include "frame/run/Fault.h"
#include "frame/settings/SettingsLine.h"

namespace consumption_tax {

// Caption and settings file come from row::kRow, so the dialog title, the message-box titles and
// the settings file all match that row.
const char* const kFormName = row::kRow.caption;
const char* const kSettingsFile = row::kRow.settings;
const char* const kNiwariPeriodMessage =
    "指定された集計期間は「2割特例」の対象期間外です。\n集計条件を見直してください。";
const char* const kTaxExemptRefusal =
    "消費税申告区分が免税のデータは、連携の対象として使用できません。\n\nアプリケーションを終了"
    "します。";
const char* const kCancelNotice = "｢消費税｣の集計を中止します。";
// Told when the settings keep the saved-return method for a return that no longer fits: the
// dialog opens on the journal instead, and says so before the user goes on.
const char* const kSavedMethodUnusable =
    "前回選択された「連動元製品の[消費税申告書作成]で入力した値を使用する」は使用できません。\n%s"
    "\n\n集計期間を指定して仕訳を集計します。集計条件を確認してください。";

// The three choices are bytes; without a line they are the saved return's.
const frame::ConditionField<Conditions> kConditionFields[6] = {
    frame::Field<&Conditions::method>("method", 0, 1, frame::ByDefault(0)),
    frame::Field<&Conditions::startMonth>("start month", 1, 12, frame::kFirstMonth),
    frame::Field<&Conditions::endMonth>("end month", 1, 12, frame::kLastMonth),
    frame::Field<&Conditions::salesMethod>("sales-tax method", 0, 255, frame::kGiven),
    frame::Field<&Conditions::purchaseMethod>("purchase-tax method", 0, 255, frame::kGiven),
    frame::Field<&Conditions::niwari>("niwari", 0, 255, frame::kGiven),
};

namespace {

// Compared as a whole number against period ends: periods ending at or after it enable the niwari
// box, and ChecksPass also needs the chosen end month's period to reach it.
constexpr long kNiwariFirstEnd = 20231001;

// The settings ranges come from kConditionFields, so values read back from the settings file are
// held to the same bounds each field declares.
frame::ConditionRules Rules() {
    return {.caption = kFormName,
            .cancelNotice = kCancelNotice,
            .controls = {IDC_BROWSE, IDC_OUTPUT_GROUP, IDC_COMPANY, IDC_PERIOD},
            .settings = {kSettingsFile, frame::RangesOf<Conditions>(kConditionFields)},
            .path = {.browseWhenEmpty = false},
            .dataIdInKey = frame::DataIdInKey::First34};
}

// One entry, shown on the icon beside the saved-return radio; OnInitDialog passes a count of 1 to
// match, and installs it only for general taxation.
const TOOLTIPMSG_TABLE kToolTips[] = {
    {IDC_TOOLTIP_ANCHOR,
     "連動元製品にて入力・保存した消費税申告書の情報を使用します。\n仕訳から集計できない以下の金額"
     "を"
     "連動元製品にて入力済みの場合、\nこちらを選択することで連動できます。\n\n・特定課税仕入れ\n"
     "・納税義務の免除を受けない(受ける)こととなった場合における消費税の調整額\n"
     "・課税売上割合変動時調整対象固定資産に係る消費税額の調整額\n"
     "・調整対象固定資産を課税業務用に転用した場合の調整額\n\n※選択データにて[消費税申告書作成]を"
     "起動したことがない場合は選択できません。",
     1, 0},
};

}  // namespace

// The template is built in code; positions and sizes are dialog units. DoDataExchange overwrites
// the placeholder texts of the taxation and deduction statics from m_in.texts. Each radio pair
// starts with WS_GROUP, so an auto-radio unchecks only its partner. DDX_Radio on
// IDC_METHOD_JOURNAL needs the saved radio to follow the journal radio in this order.
void ClConditionEntry::RegisterResource() {
    using classlib::DialogItem;
    constexpr DWORD kLabel = SS_LEFT;
    constexpr DWORD kColon = SS_RIGHT;
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
    // WS_GROUP on each push button keeps it out of the radio groups above it.
    constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
    constexpr DWORD kMonth = ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP;
    classlib::RegisterDialog(classlib::DialogTemplate{
        IDD_CONDITION_ENTRY,
        "消費税 - 集計条件",
        255,
        297,
        "ＭＳ Ｐゴシック",
        9,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            DialogItem{1000, WC_STATIC, "事業所名", 7, 7, 56, 12, kLabel | WS_GROUP},
            DialogItem{-1, WC_STATIC, "：", 65, 7, 9, 12, kColon},
            DialogItem{IDC_COMPANY, WC_STATIC, "××××××××××××××××××××", 79, 7, 169, 12, kLabel},
            DialogItem{1001, WC_STATIC, "会計期間", 7, 27, 56, 12, kLabel | WS_GROUP},
            DialogItem{-1, WC_STATIC, "：", 65, 27, 9, 12, kColon},
            DialogItem{IDC_PERIOD, WC_STATIC, "2001/01/01～2001/12/31", 79, 27, 169, 12, kLabel},
            DialogItem{1002, WC_STATIC, "消費税申告区分", 7, 47, 56, 12, kLabel | WS_GROUP},
            DialogItem{-1, WC_STATIC, "：", 65, 47, 9, 12, kColon},
            DialogItem{IDC_TAXATION, WC_STATIC, "××××", 79, 47, 169, 12, kLabel},
            DialogItem{IDC_DEDUCTION_LABEL, WC_STATIC, "課税仕入控除○○", 7, 67, 56, 12,
                       kLabel | WS_GROUP},
            DialogItem{-1, WC_STATIC, "：", 65, 67, 9, 12, kColon},
            DialogItem{IDC_DEDUCTION, WC_STATIC, "××××××××", 79, 67, 169, 12, kLabel},
            DialogItem{IDC_METHOD_GROUP, WC_BUTTON, "集計方法", 5, 88, 241, 45, BS_GROUPBOX},
            DialogItem{IDC_METHOD_JOURNAL, WC_BUTTON, "集計期間を指定して仕訳を集計する(&N)", 13,
                       100, 136, 10, kRadio | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_METHOD_SAVED, WC_BUTTON,
                       "連動元製品の[消費税申告書作成]で入力した値を使用する(&P)", 13, 115, 193, 10,
                       kRadio | WS_TABSTOP},
            DialogItem{IDC_TOOLTIP_ANCHOR, WC_STATIC, "", 210, 114, 13, 14, SS_ICON},
            DialogItem{IDC_METHOD_SAVED_WHY, WC_STATIC, "", 24, 125, 218, 8, kLabel},
            DialogItem{1004, WC_STATIC, "集計期間", 7, 141, 56, 12, kLabel | WS_GROUP},
            DialogItem{-1, WC_STATIC, "：", 65, 141, 9, 12, kColon},
            // Each month's label comes before its edit, so that its access key reaches it.
            DialogItem{IDC_START_LABEL, WC_STATIC, "月度(&S)", 99, 141, 25, 12, kLabel},
            DialogItem{IDC_START_MONTH, WC_EDIT, "", 79, 141, 18, 12, kMonth},
            DialogItem{1018, WC_STATIC, "～", 124, 141, 12, 12, SS_CENTER},
            DialogItem{IDC_END_LABEL, WC_STATIC, "月度(&E)", 157, 141, 25, 12, kLabel},
            DialogItem{IDC_END_MONTH, WC_EDIT, "", 137, 141, 18, 12, kMonth},
            DialogItem{IDC_SALES_GROUP, WC_BUTTON, "売上の消費税", 5, 161, 102, 47, BS_GROUPBOX},
            DialogItem{IDC_SALES_WARIMODOSHI, WC_BUTTON, "割り戻し計算を行う(&1)", 16, 173, 87, 14,
                       kRadio | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_SALES_TSUMIAGE, WC_BUTTON, "積み上げ計算を行う(&2)", 16, 189, 85, 14,
                       kRadio},
            DialogItem{IDC_PURCHASE_GROUP, WC_BUTTON, "仕入の消費税", 119, 161, 102, 47,
                       BS_GROUPBOX},
            DialogItem{IDC_PURCHASE_WARIMODOSHI, WC_BUTTON, "割り戻し計算を行う(&3)", 130, 173, 87,
                       14, kRadio | WS_GROUP | WS_TABSTOP},
            DialogItem{IDC_PURCHASE_TSUMIAGE, WC_BUTTON, "積み上げ計算を行う(&4)", 130, 189, 85, 14,
                       kRadio},
            DialogItem{IDC_NIWARI, WC_BUTTON, "「2割特例」を適用して消費税の申告をする(&R)", 7, 217,
                       152, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
            DialogItem{IDC_OUTPUT_GROUP, WC_BUTTON, "出力先(&O)", 5, 235, 241, 35, BS_GROUPBOX},
            DialogItem{IDC_OUTPUT_PATH, WC_EDIT, "", 9, 250, 171, 12,
                       ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                       WS_EX_CLIENTEDGE | WS_EX_STATICEDGE},
            DialogItem{IDC_BROWSE, WC_BUTTON, "参照(&D)...", 185, 249, 57, 14,
                       BS_PUSHBUTTON | WS_TABSTOP},
            DialogItem{IDC_EXECUTE, WC_BUTTON, "実行(F12)", 127, 276, 57, 14, kPush},
            DialogItem{IDC_CANCEL, WC_BUTTON, "キャンセル(Esc)", 189, 276, 57, 14, kPush},
        }});
}

// Only one radio of each calculation pair has a handler; picking the other one relies on the
// auto-radio behaviour alone.
BEGIN_MESSAGE_MAP(ClConditionEntry, CDialog)
ON_BN_CLICKED(IDC_METHOD_JOURNAL, OnMethodJournal)
ON_BN_CLICKED(IDC_METHOD_SAVED, OnMethodSaved)
ON_BN_CLICKED(IDC_SALES_TSUMIAGE, OnSalesTsumiage)
ON_BN_CLICKED(IDC_PURCHASE_WARIMODOSHI, OnPurchaseWarimodoshi)
ON_BN_CLICKED(IDC_NIWARI, OnCheckNiwariTokurei)
ON_BN_CLICKED(IDC_EXECUTE, OnExecute)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

ClConditionEntry::ClConditionEntry(CWnd* parent, const ConditionInputs& inputs)
    : CDialog(IDD_CONDITION_ENTRY, parent),
      m_in(inputs),
      m_core(*this, m_pathEdit, m_executeButton, m_strOutputPath, Rules()) {}

ClConditionEntry::~ClConditionEntry() = default;

// The three info texts are copied from m_in on every exchange, so they always show the inputs and
// anything read back from them is dropped.
void ClConditionEntry::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT_PATH, m_pathEdit);
    DDX_Control(dx, IDC_END_MONTH, m_endEdit);
    DDX_Control(dx, IDC_START_MONTH, m_startEdit);
    DDX_Control(dx, IDC_EXECUTE, m_executeButton);
    CString texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = CString(m_in.texts[i]);
    DDX_Text(dx, IDC_TAXATION, texts[0]);
    DDX_Text(dx, IDC_DEDUCTION_LABEL, texts[1]);
    DDX_Text(dx, IDC_DEDUCTION, texts[2]);
    DDX_Text(dx, IDC_START_MONTH, m_strStartMonth);
    DDV_MaxChars(dx, m_strStartMonth, 2);
    DDX_Text(dx, IDC_END_MONTH, m_strEndMonth);
    DDV_MaxChars(dx, m_strEndMonth, 2);
    DDX_Text(dx, IDC_OUTPUT_PATH, m_strOutputPath);
    DDX_Radio(dx, IDC_METHOD_JOURNAL, m_nMethod);
    // DDX_Radio gives -1 when neither method radio is checked; that case is counted as the journal
    // method (0).
    if (m_nMethod < 0) m_nMethod = 0;
}

// Only the member strings change; an UpdateData(FALSE) must follow to show them. For example,
// start 4 and end 3 become "4" and "3".
void ClConditionEntry::SetMonthTexts(short start, short end) {
    m_strStartMonth = CString(std::to_string(start));
    m_strEndMonth = CString(std::to_string(end));
}

// Method 2 unchecks both radios, which is how niwari and non-general taxation show "no purchase
// method".
void ClConditionEntry::SetPurchaseRadios(int method) {
    CheckDlgButton(IDC_PURCHASE_TSUMIAGE, method == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PURCHASE_WARIMODOSHI, method == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Runs Open first, because a refusal must stop the setup before any control is touched.
BOOL ClConditionEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    // The saved return's choices are kept as bytes so the saved method can put them back whenever
    // it is picked.
    m_savedNiwari = static_cast<BYTE>(m_in.savedNiwari);
    m_savedSales = static_cast<BYTE>(m_in.savedSales);
    m_savedPurchase = static_cast<BYTE>(m_in.savedPurchase);
    // Fields marked kGiven take their defaults from this value; the others get theirs from
    // kConditionFields and m_core.Data().
    Conditions given;
    given.salesMethod = m_savedSales;
    given.purchaseMethod = m_savedPurchase;
    given.niwari = m_savedNiwari;
    const Conditions defaults =
        frame::DefaultsOf<Conditions>(kConditionFields, m_core.Data(), given);
    Conditions read = defaults;
    // The second callback returns kTaxExemptRefusal when both deduction texts are empty, and
    // nullptr otherwise.
    const auto opened = m_core.Open(
        IDC_CANCEL, [&] { return LoadLastCondition(&read) != FALSE; },
        [this] {
            return m_in.texts[1].empty() && m_in.texts[2].empty() ? kTaxExemptRefusal : nullptr;
        });
    if (opened == frame::Opened::Refused) return FALSE;
    // A line of the saved-return method keeps only the method: the months and the choices are
    // then the period's and the saved return's.
    Conditions shown = opened == frame::Opened::Found && read.method != 1 ? read : defaults;
    // Even when the values came from defaults, a found line still decides which method is offered.
    if (opened == frame::Opened::Found) shown.method = read.method;
    int method = shown.method;
    m_nStartMonth = shown.startMonth;
    m_nEndMonth = shown.endMonth;
    m_nNiwari = shown.niwari;
    m_nSalesMethod = shown.salesMethod;
    m_nPurchaseMethod = shown.purchaseMethod;

    // When the saved return does not fit, the journal method is forced. TellSavedMethodUnusable
    // shows a message box only if the settings had actually kept method 1.
    if (m_in.savedUsable == 0) {
        method = 0;
        SetDlgItemText(IDC_METHOD_SAVED_WHY, m_in.savedMisfitShown.c_str());
        TellSavedMethodUnusable(opened == frame::Opened::Found && read.method == 1);
    }

    // niwariShown is what the box will show; under the saved method it becomes the saved return's
    // niwari.
    int niwariShown = m_nNiwari;
    if (method == 1) {
        SetMonthTexts(m_in.savedStartMonth, m_in.savedEndMonth);
        m_nMethod = 1;
        GreyMonths();
        niwariShown = m_savedNiwari;
        m_nSalesMethod = m_savedSales;
        m_nPurchaseMethod = m_savedPurchase;
    } else {
        SetMonthTexts(m_nStartMonth, m_nEndMonth);
        m_nMethod = 0;
    }
    m_nNiwari = niwariShown;
    // Non-general taxation shows no purchase method. Under general taxation without niwari, a
    // stored 2 is replaced from the sales choice: sales 1 gives purchase 1, sales 0 gives 0.
    if (m_in.taxationType != books::taxation::kGeneral) {
        m_nPurchaseMethod = 2;
    } else if (niwariShown == 0 && m_nPurchaseMethod == 2) {
        m_nPurchaseMethod = m_nSalesMethod == 1 ? 1 : 0;
    }
    CheckDlgButton(IDC_SALES_TSUMIAGE, m_nSalesMethod == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SALES_WARIMODOSHI, m_nSalesMethod == 1 ? BST_UNCHECKED : BST_CHECKED);
    SetPurchaseRadios(m_nPurchaseMethod);
    CheckDlgButton(IDC_NIWARI, niwariShown == 1 ? BST_CHECKED : BST_UNCHECKED);
    // This runs before UpdateControls, so the group still has its creation state. It applies the
    // same pairing as OnSalesTsumiage: sales tsumiage with purchase warimodoshi becomes purchase
    // tsumiage.
    if (GetDlgItem(IDC_PURCHASE_GROUP)->IsWindowEnabled() && m_nSalesMethod == 1 &&
        m_nPurchaseMethod == 0) {
        m_nPurchaseMethod = 1;
        SetPurchaseRadios(1);
    }
    if (m_in.taxationType == books::taxation::kGeneral) m_toolTip.Init(this, kToolTips, 1);

    // Pushing the months and method first matters, because UpdateControls starts with
    // UpdateData(TRUE) and would otherwise read the controls' empty texts back into the members.
    UpdateData(FALSE);
    UpdateControls();
    // Focus goes to the saved radio, else the journal radio, else the start month when both radios
    // are greyed.
    GotoDlgCtrl(GetDlgItem(m_nMethod == 1                                      ? IDC_METHOD_SAVED
                           : GetDlgItem(IDC_METHOD_JOURNAL)->IsWindowEnabled() ? IDC_METHOD_JOURNAL
                                                                               : IDC_START_MONTH));
    // FALSE because focus was already set with GotoDlgCtrl; TRUE would let the dialog move it.
    return FALSE;
}

// Always greys both radios; the message box is shown only when kept is true.
void ClConditionEntry::TellSavedMethodUnusable(bool kept) {
    // Both method radios are grey; a script that clicks one learns why from the line beside them,
    // as the user reads it.
    for (int id : {IDC_METHOD_JOURNAL, IDC_METHOD_SAVED}) {
        GetDlgItem(id)->EnableWindow(FALSE);
        classlib::SetDisabledWhy(GetDlgItem(id)->GetSafeHwnd(),
                                 "the saved-return method cannot be chosen: " + m_in.savedMisfit,
                                 GetDlgItem(IDC_METHOD_SAVED_WHY)->GetSafeHwnd());
    }
    if (!kept) return;
    // The settings kept the method: the user is told before the journal is summed instead.
    frame::Say("the saved-return method kept in the settings cannot be used: " + m_in.savedMisfit +
               "; the journal entries of the months are summed instead");
    // The leading ※ mark is dropped once, then the internal reason is added on a new line in
    // full-width parentheses.
    std::string reason = m_in.savedMisfitShown;
    if (reason.starts_with("※")) reason.erase(0, std::string_view("※").size());
    reason += "\n（" + m_in.savedMisfit + "）";
    // The format's %s (2 bytes) is replaced by the reason, so a format of F bytes and a reason of
    // R bytes print F-2+R bytes into a buffer of F+R+1.
    std::vector<char> text(std::strlen(kSavedMethodUnusable) + reason.size() + 1);
    std::snprintf(text.data(), text.size(), kSavedMethodUnusable, reason.c_str());
    MessageBox(text.data(), kFormName, MB_ICONEXCLAMATION);
}

// Reads the controls first so the members match the screen, and writes them back at the end, since
// the niwari box may have been unchecked here.
void ClConditionEntry::UpdateControls() {
    UpdateData(TRUE);
    const bool niwariPeriod = m_core.Data().periodEnd >= kNiwariFirstEnd;
    // Unchecking comes before niwari is read below, so a period that ends too early never greys
    // the purchase radios on niwari's account.
    if (!niwariPeriod) CheckDlgButton(IDC_NIWARI, BST_UNCHECKED);
    const bool journal = IsDlgButtonChecked(IDC_METHOD_JOURNAL) == BST_CHECKED;
    const char* const savedChoices = "the saved-return method takes the saved return's choices";
    for (int id : {IDC_SALES_GROUP, IDC_SALES_WARIMODOSHI, IDC_SALES_TSUMIAGE}) {
        frame::EnableControl(GetDlgItem(id), journal, savedChoices);
    }
    const bool general = m_in.taxationType == books::taxation::kGeneral;
    const bool niwari = IsDlgButtonChecked(IDC_NIWARI) == BST_CHECKED;
    // The message names the first cause that holds, checked in this order: not the journal method,
    // not general taxation, then niwari.
    const char* const noPurchases = !journal ? savedChoices
                                    : !general
                                        ? "only general taxation calculates the purchase tax"
                                        : "the 2-wari special rule (1039) takes no purchase tax";
    for (int id : {IDC_PURCHASE_GROUP, IDC_PURCHASE_WARIMODOSHI, IDC_PURCHASE_TSUMIAGE}) {
        // Enabled only under the journal method, general taxation and an unchecked niwari box.
        frame::EnableControl(GetDlgItem(id), journal && general && !niwari, noPurchases);
    }
    frame::EnableControl(GetDlgItem(IDC_NIWARI), niwariPeriod && journal,
                         !niwariPeriod ? "the fiscal period ends before 2023/10/01, before the "
                                         "2-wari special rule applies"
                                       : savedChoices);
    UpdateData(FALSE);
}

// Only greys the edits; OnMethodJournal enables them again with EnableWindow directly.
void ClConditionEntry::GreyMonths() {
    for (CEdit* edit : {&m_startEdit, &m_endEdit}) {
        frame::EnableControl(edit, false,
                             "the saved-return method takes the months of the saved return");
    }
}

// The months put back come from m_nStartMonth and m_nEndMonth, which this file sets in
// OnInitDialog, not from what was typed before switching.
void ClConditionEntry::OnMethodJournal() {
    UpdateData(TRUE);
    // BN_CLICKED also arrives on a radio that is already checked; the check keeps the months from
    // being reset then.
    if (IsDlgButtonChecked(IDC_METHOD_JOURNAL) == BST_CHECKED) {
        m_nMethod = 0;
        SetMonthTexts(m_nStartMonth, m_nEndMonth);
        m_startEdit.EnableWindow(TRUE);
        m_endEdit.EnableWindow(TRUE);
        UpdateData(FALSE);
    }
    UpdateControls();
}

// Loads the saved return's months and choices. The sales radios change only when the saved sales
// value is 0 or 1; any other value leaves them as they were.
void ClConditionEntry::OnMethodSaved() {
    UpdateData(TRUE);
    if (IsDlgButtonChecked(IDC_METHOD_SAVED) == BST_CHECKED) {
        m_nMethod = 1;
        SetMonthTexts(m_in.savedStartMonth, m_in.savedEndMonth);
        GreyMonths();
        m_nNiwari = m_savedNiwari;
        m_nSalesMethod = m_savedSales;
        m_nPurchaseMethod = m_savedPurchase;
        if (m_nSalesMethod == 0 || m_nSalesMethod == 1) {
            CheckDlgButton(IDC_SALES_TSUMIAGE, m_nSalesMethod == 1 ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(IDC_SALES_WARIMODOSHI,
                           m_nSalesMethod == 1 ? BST_UNCHECKED : BST_CHECKED);
        }
        if (m_nNiwari == 0) {
            CheckDlgButton(IDC_NIWARI, BST_UNCHECKED);
            // A saved 2 without niwari is replaced from the sales radio: tsumiage checked gives 1,
            // otherwise 0.
            if (m_nPurchaseMethod == 2) {
                m_nPurchaseMethod = IsDlgButtonChecked(IDC_SALES_TSUMIAGE) == BST_CHECKED ? 1 : 0;
            }
            SetPurchaseRadios(m_nPurchaseMethod);
        } else {
            CheckDlgButton(IDC_NIWARI, BST_CHECKED);
            m_nPurchaseMethod = 2;
            SetPurchaseRadios(2);
        }
        UpdateData(FALSE);
    }
    UpdateControls();
}

// Together with OnPurchaseWarimodoshi, this keeps clicks from producing sales tsumiage with
// purchase warimodoshi: each pulls the other pair into line while that pair's group is enabled.
void ClConditionEntry::OnSalesTsumiage() {
    if (GetDlgItem(IDC_PURCHASE_GROUP)->IsWindowEnabled()) SetPurchaseRadios(1);
}

void ClConditionEntry::OnPurchaseWarimodoshi() {
    if (GetDlgItem(IDC_SALES_GROUP)->IsWindowEnabled()) {
        CheckDlgButton(IDC_SALES_TSUMIAGE, BST_UNCHECKED);
        CheckDlgButton(IDC_SALES_WARIMODOSHI, BST_CHECKED);
    }
}

// Checking clears both purchase radios (method 2). Unchecking with neither radio checked derives
// the method from sales: sales tsumiage checked gives 1.
void ClConditionEntry::OnCheckNiwariTokurei() {
    if (IsDlgButtonChecked(IDC_NIWARI) == BST_CHECKED) {
        m_nPurchaseMethod = 2;
        SetPurchaseRadios(2);
    } else if (IsDlgButtonChecked(IDC_PURCHASE_TSUMIAGE) != BST_CHECKED &&
               IsDlgButtonChecked(IDC_PURCHASE_WARIMODOSHI) != BST_CHECKED) {
        m_nPurchaseMethod = IsDlgButtonChecked(IDC_SALES_TSUMIAGE) == BST_CHECKED ? 1 : 0;
        SetPurchaseRadios(m_nPurchaseMethod);
    }
    UpdateControls();
}

// Default Enter handling goes down the same path as the execute button.
void ClConditionEntry::OnOK() {
    OnExecute();
}

void ClConditionEntry::OnExecute() {
    m_core.Execute(
        IDC_EXECUTE, [this] { return ChecksPass(); }, [this] { TakeChoices(); });
}

// First checks the typed months against the period's months through m_core; the niwari check
// follows only if that passes.
bool ClConditionEntry::ChecksPass() {
    const short start = frame::MonthOfText(m_strStartMonth);
    const short end = frame::MonthOfText(m_strEndMonth);
    const StDATAINFO& data = m_core.Data();
    short first = 0, last = 0;
    frame::GetPeriodMonths(data, &first, &last);
    if (!m_core.AcceptMonths(frame::CheckMonthRange(first, last, start, end), &m_startEdit,
                             m_endEdit)) {
        return false;
    }
    // Checked only when niwari is ticked and the journal is summed: the chosen end month must lie
    // in a period ending at or after kNiwariFirstEnd.
    if (IsDlgButtonChecked(IDC_NIWARI) == BST_CHECKED &&
        IsDlgButtonChecked(IDC_METHOD_JOURNAL) == BST_CHECKED) {
        long monthStart = 0, monthEnd = 0;
        auto* sets = books::GetSet<ClSetData>();
        // The period object is deleted when this check returns.
        std::unique_ptr<ClBkrPeriod> period(sets ? sets->GetBkrPeriod() : nullptr);
        if (period) period->GetPeriodByAMonth(end, &monthStart, &monthEnd, 0);
        // monthEnd stays 0 when no set or period is found, so the niwari period message is shown
        // then too.
        if (monthEnd < kNiwariFirstEnd) {
            MessageBox(kNiwariPeriodMessage, kFormName, MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_EXECUTE));
            return false;
        }
    }
    return true;
}

// Reads the radios themselves, not the members, because the Alt+numpad keys change radios without
// updating the members.
void ClConditionEntry::TakeChoices() {
    m_nNiwari = IsDlgButtonChecked(IDC_NIWARI) == BST_CHECKED ? 1 : 0;
    m_nSalesMethod = IsDlgButtonChecked(IDC_SALES_TSUMIAGE) == BST_CHECKED ? 1 : 0;
    // Stays 2 when neither purchase radio is checked, as under niwari or non-general taxation.
    m_nPurchaseMethod = 2;
    if (IsDlgButtonChecked(IDC_PURCHASE_TSUMIAGE) == BST_CHECKED) {
        m_nPurchaseMethod = 1;
    } else if (IsDlgButtonChecked(IDC_PURCHASE_WARIMODOSHI) == BST_CHECKED) {
        m_nPurchaseMethod = 0;
    }
    // The saved method replaces all three choices with the saved return's bytes, whatever the
    // radios show.
    if (IsDlgButtonChecked(IDC_METHOD_SAVED) == BST_CHECKED) {
        m_nNiwari = m_savedNiwari;
        m_nSalesMethod = m_savedSales;
        m_nPurchaseMethod = m_savedPurchase;
    }
    m_conditions.method = m_nMethod;
    // Under the saved method these texts hold the saved return's months, set by SetMonthTexts.
    m_conditions.startMonth = frame::MonthOfText(m_strStartMonth);
    m_conditions.endMonth = frame::MonthOfText(m_strEndMonth);
    m_conditions.salesMethod = static_cast<BYTE>(m_nSalesMethod);
    m_conditions.purchaseMethod = static_cast<BYTE>(m_nPurchaseMethod);
    m_conditions.niwari = static_cast<BYTE>(m_nNiwari);
    m_conditions.path = m_strOutputPath.str();
}

BOOL ClConditionEntry::PreTranslateMessage(MSG* msg) {
    using frame::EnterDoes;
    // Enter on the radios and check boxes runs execute, as on the execute button; on the cancel
    // button it cancels, as the button says.
    const std::vector<frame::EnterStep> steps{{IDC_START_MONTH, EnterDoes::FocusEdit, &m_endEdit},
                                              {IDC_END_MONTH, EnterDoes::OnToPath},
                                              {IDC_CANCEL, EnterDoes::PassOn}};
    // m_core handles Enter first; TRUE means it used the key and nothing below runs.
    if (m_core.AnswerKey(*msg, {[this] { OnExecute(); }, steps, true})) return TRUE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        // Alt counts whether it arrives as WM_SYSKEYDOWN or is merely held during WM_KEYDOWN.
        const bool alt = msg->message == WM_SYSKEYDOWN || frame::KeyHeld(VK_MENU);
        const int key = static_cast<int>(msg->wParam);
        // Numpad 1 to 4 match the (&1) to (&4) access keys in the calculation radios' captions.
        if (alt && key >= VK_NUMPAD0 + 1 && key <= VK_NUMPAD0 + 4) {
            // These set the radios directly, whatever their state, without the click rules.
            switch (key - VK_NUMPAD0) {
                case 1:
                    GotoDlgCtrl(GetDlgItem(IDC_SALES_WARIMODOSHI));
                    CheckDlgButton(IDC_SALES_WARIMODOSHI, BST_CHECKED);
                    CheckDlgButton(IDC_SALES_TSUMIAGE, BST_UNCHECKED);
                    break;
                case 2:
                    GotoDlgCtrl(GetDlgItem(IDC_SALES_TSUMIAGE));
                    CheckDlgButton(IDC_SALES_WARIMODOSHI, BST_UNCHECKED);
                    CheckDlgButton(IDC_SALES_TSUMIAGE, BST_CHECKED);
                    break;
                case 3:
                    GotoDlgCtrl(GetDlgItem(IDC_PURCHASE_WARIMODOSHI));
                    CheckDlgButton(IDC_PURCHASE_WARIMODOSHI, BST_CHECKED);
                    CheckDlgButton(IDC_PURCHASE_TSUMIAGE, BST_UNCHECKED);
                    break;
                case 4:
                    GotoDlgCtrl(GetDlgItem(IDC_PURCHASE_TSUMIAGE));
                    CheckDlgButton(IDC_PURCHASE_WARIMODOSHI, BST_UNCHECKED);
                    CheckDlgButton(IDC_PURCHASE_TSUMIAGE, BST_CHECKED);
                    break;
            }
            // The key is consumed and UpdateControls is not called, so the members keep their old
            // values until the next read.
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace consumption_tax
