// The consumption-tax link's conditions dialog (its resource is its row's in programs.tsv): the
// method (the journal entries of a range of months, or the return saved in the accounting product
// when it fits the data set), the months, how the sales and purchase taxes are computed, the
// 2割特例 and the output file, each checked before the run goes on. The last conditions are kept in
// the program's settings file.
#pragma once

#include <memory>
#include <string>

#include "books/BkrToolTip.h"
#include "classlib/classlib.h"
#include "consumption_tax/ProgramRow.h"
#include "frame/conditions/ConditionCore.h"
#include "frame/conditions/ConditionRecord.h"

namespace consumption_tax {

constexpr UINT IDD_CONDITION_ENTRY = row::kDialog;
constexpr int IDC_DEDUCTION_LABEL = 1003;
constexpr int IDC_EXECUTE = 1005;
constexpr int IDC_CANCEL = 1006;
constexpr int IDC_OUTPUT_GROUP = 1007;
constexpr int IDC_OUTPUT_PATH = 1008;
constexpr int IDC_BROWSE = 1009;
constexpr int IDC_COMPANY = 1010;
constexpr int IDC_PERIOD = 1011;
constexpr int IDC_TAXATION = 1012;
constexpr int IDC_DEDUCTION = 1013;
constexpr int IDC_START_MONTH = 1014;
constexpr int IDC_START_LABEL = 1015;
constexpr int IDC_END_MONTH = 1016;
constexpr int IDC_END_LABEL = 1017;
constexpr int IDC_METHOD_JOURNAL = 1029;
constexpr int IDC_METHOD_GROUP = 1030;
constexpr int IDC_METHOD_SAVED = 1031;
constexpr int IDC_TOOLTIP_ANCHOR = 1032;
constexpr int IDC_SALES_GROUP = 1033;
constexpr int IDC_SALES_TSUMIAGE = 1034;
constexpr int IDC_SALES_WARIMODOSHI = 1035;
constexpr int IDC_PURCHASE_GROUP = 1036;
constexpr int IDC_PURCHASE_TSUMIAGE = 1037;
constexpr int IDC_PURCHASE_WARIMODOSHI = 1038;
constexpr int IDC_NIWARI = 1039;
// Beside the saved-return radio: why it cannot be chosen, while it cannot.
constexpr int IDC_METHOD_SAVED_WHY = 1040;

extern const char* const kFormName;
extern const char* const kSettingsFile;
extern const char* const kNiwariPeriodMessage;
extern const char* const kTaxExemptRefusal;
extern const char* const kCancelNotice;
extern const char* const kSavedMethodUnusable;

// The conditions of a run, as the dialog hands them to the run and the settings line keeps them.
struct Conditions {
    int method = 0;  // 0 the journal entries of the months, 1 the return saved in the product
    short startMonth = 0;
    short endMonth = 0;
    BYTE salesMethod = 0;     // 0 割り戻し, 1 積み上げ
    BYTE purchaseMethod = 0;  // 0 割り戻し, 1 積み上げ, 2 not chosen
    BYTE niwari = 0;          // 1: the return applies the 2割特例
    std::string path;         // the output file
};
// The settings line's numbers in their order, each with its range and default.
extern const frame::ConditionField<Conditions> kConditionFields[6];

// What the run gives the dialog before it is shown besides the facts: the saved return's months
// and choices and whether it fits the data set, and the consumption-tax texts.
struct ConditionInputs {
    short savedStartMonth = 0;
    short savedEndMonth = 0;
    int savedUsable = 0;
    // Why the saved return cannot be used (empty when it can): naming the value of
    // `saved_tax_returns` that does not fit, and in the dialog's words.
    std::string savedMisfit;
    std::string savedMisfitShown;
    std::string texts[3];  // taxation, deduction label, deduction value
    short taxationType = 0;
    int savedNiwari = 0;
    int savedSales = 0;
    int savedPurchase = 0;
};

class ClConditionEntry : public CDialog {
public:
    ClConditionEntry(CWnd* parent, const ConditionInputs& inputs);
    ~ClConditionEntry() override;

    // What it shows of the data set and the run, handed over once before it opens.
    void TakeFacts(frame::ConditionFacts facts) { m_core.TakeFacts(std::move(facts)); }

    // The conditions chosen, valid once DoModal answered the execute result.
    const Conditions& GetConditions() const { return m_conditions; }

    // Stores `conditions` with `path`; a null path, or a path the caller fixed, stores the path
    // read when the dialog opened. FALSE when the warning was shown.
    BOOL SaveLastCondition(const Conditions& conditions, const char* path) {
        return m_stored.Save(conditions, path);
    }
    // The line of this user and data set into `conditions` (a number missing or out of its
    // range keeps its field); FALSE, leaving it alone, when there is none.
    BOOL LoadLastCondition(Conditions* conditions) { return m_stored.Load(conditions); }

    static void RegisterResource();

protected:
    // Every way of asking for IDOK ends in the execute action.
    DECLARE_CONDITION_HANDLERS(IDC_CANCEL)
    afx_msg void OnMethodJournal();
    afx_msg void OnMethodSaved();
    afx_msg void OnSalesTsumiage();
    afx_msg void OnPurchaseWarimodoshi();
    afx_msg void OnCheckNiwariTokurei();
    afx_msg void OnExecute();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateControls();
    // Greys the month edits, which show the saved return's months under its method.
    void GreyMonths();
    // Says why the saved-return method cannot be used: to a script that clicks its radio, and in
    // a box and on standard error when the settings kept it (`kept`).
    void TellSavedMethodUnusable(bool kept);
    // The execute checks of the months and the 2割特例: false keeps the dialog open.
    bool ChecksPass();
    // The choices the run reads, once every check passed.
    void TakeChoices();
    void SetMonthTexts(short start, short end);
    void SetPurchaseRadios(int method);

    ConditionInputs m_in;
    Conditions m_conditions;
    CString m_strStartMonth;
    CString m_strEndMonth;
    CString m_strOutputPath;
    int m_nMethod = 0;
    int m_nNiwari = 0;
    int m_nSalesMethod = 0;
    int m_nPurchaseMethod = 0;
    short m_nStartMonth = 0;
    short m_nEndMonth = 0;
    BYTE m_savedNiwari = 0;
    BYTE m_savedSales = 0;
    BYTE m_savedPurchase = 0;
    ClToolTipMgr m_toolTip;

    CEdit m_pathEdit;
    CEdit m_startEdit;
    CEdit m_endEdit;
    CButton m_executeButton;
    frame::ConditionCore m_core;
    frame::StoredConditions<Conditions> m_stored{m_core, kConditionFields};
};

}  // namespace consumption_tax
