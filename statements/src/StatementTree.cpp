/*
 * Writes the balance sheet, income statement and manufacturing cost schedule of the aggregated
 * account items as XML, each driven by a constant table of steps. RunSteps first warns about each
 * non-zero account of the statement that no step would place, then runs the steps in order. Group
 * and total steps take their label and amount from the item whose class code equals the step's
 * code. Item steps write every account whose class code holds all the step's mask bits and whose
 * whole-yen closing amount is not zero. The check and the writers share these masks, so what is
 * counted as placed is what is written.
 */
#include "statements/StatementTree.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string>

#include "books/Vocabulary.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace statements {
namespace {

// Pairs a class mask with the display name GetAccountClassName returns for it.
struct ClassName {
    std::uint32_t mask;
    const char* name;
};

// The first mask whose bits are all set names the class.
constexpr ClassName kClassNames[] = {
    {books::cls::kCurrentAssets, "流動資産"},
    {books::cls::kNoncurrentAssets, "固定資産"},
    {books::cls::kDeferredAssets, "繰延資産"},
    {books::cls::kCurrentAssetsSecond, "流動資産"},
    {books::cls::kAssets, "資産の部"},
    {books::cls::kCurrentLiabilities, "流動負債"},
    {books::cls::kNoncurrentLiabilities, "固定負債"},
    {books::cls::kLiabilities, "負債の部"},
    {books::cls::kShareholdersEquity, "株主資本"},
    {books::cls::kValuationDifferences, "評価･換算差額等"},
    {books::cls::kStockAcquisitionRights, "新株予約権"},
    {books::cls::kNetAssets, "純資産の部"},
    {books::cls::kLiabilitiesAndNetAssets, "負債・純資産合計"},
    {books::cls::kBalanceSheet, "貸借対照表"},
    {books::cls::kNetSales, "売上高"},
    {books::cls::kCostOfSales, "売上原価"},
    {books::cls::kSellingAdmin, "販管費"},
    {books::cls::kOperatingIncome, "営業損益"},
    {books::cls::kNonOperatingIncome, "営業外収益"},
    {books::cls::kNonOperatingExpenses, "営業外費用"},
    {books::cls::kNonOperating, "営業外損益"},
    {books::cls::kExtraordinaryIncome, "特別利益"},
    {books::cls::kExtraordinaryLoss, "特別損失"},
    {books::cls::kOrdinaryIncome, "経常損益"},
    {books::cls::kExtraordinary, "特別損益"},
    {books::cls::kIncomeTaxesGroup, "差引損益"},
    {books::cls::kIncomeStatement, "損益計算書"},
    {books::cls::kMaterialCost, "材料費"},
    {books::cls::kLaborCost, "労務費"},
    {books::cls::kOverheadExpenses, "製造経費"},
    {books::cls::kWorkInProcess, "仕掛品"},
    {books::cls::kProductionCostUtilized, "製造原価"},
    {books::cls::kManufacturingCost, "製造原価報告書"},
    {books::cls::kSpecial, "特別勘定"},
    {books::cls::kExcluded, "集計対象外"},
};

// Non-current accounts without a sub-group, written under each of the three sub-groups.
constexpr std::uint32_t kUnclassifiedFixedAssetCodes[] = {
    books::cls::kNoncurrentAssets, books::cls::kNoncurrentUnclassified,
    books::cls::kNoncurrentUnclassifiedSecond};

// Income-tax group lines that are totals of their own, not tax accounts.
constexpr std::uint32_t kIncomeTaxTotals[] = {books::cls::kIncomeBeforeTaxes,
                                              books::cls::kProfitBroughtForward,
                                              books::cls::kUnappropriatedProfit};

// Which accounts each kind of group writes. The writers and the unclassified-account check both
// ask these, so an account the check counts as placed is always one a group writes.
bool TakenByMask(std::uint32_t mask, std::uint32_t code) {
    // True when every bit of the mask is set in the code: with a mask of 0b0110, code 0b0111 is
    // taken and 0b0100 is not. A mask of 0 takes every code.
    return (code & mask) == mask;
}

// An income-tax item holds all the group's bits but is none of the three total codes.
bool IsIncomeTaxItem(std::uint32_t code) {
    if (!TakenByMask(books::cls::kIncomeTaxesGroup, code)) return false;
    for (std::uint32_t total : kIncomeTaxTotals) {
        if (code == total) return false;
    }
    return true;
}

// Exact code match only, so a non-current account with a sub-group bit added is not unclassified.
bool IsUnclassifiedFixedAsset(std::uint32_t code) {
    for (std::uint32_t c : kUnclassifiedFixedAssetCodes) {
        if (code == c) return true;
    }
    return false;
}

enum class StepKind {
    Open,            // group element with the label and amount of its total line
    // Writes the closing tag of `name` at `depth`.
    Close,           //
    Group,           // group element holding the items of its code
    OptionalGroup,   // the same, only when a line of exactly that code exists
    Total,           // one element with the label and amount of its total line
    PlainOpen,       // opening tag without attributes
    Items,           // the items of the code
    // The accounts IsIncomeTaxItem accepts, without a wrapping element of their own.
    IncomeTaxItems,  //
    Unclassified,    // the unclassified non-current accounts; `warn` raises their warning
};

// `code` is 0 and `name` is null for kinds that do not read them; only the Unclassified kind reads
// `warn`.
struct Step {
    StepKind kind;
    const char* name;
    std::uint32_t code;
    int depth;
    bool warn = false;
};

// The unclassified non-current accounts are written under each of the three sub-groups, but only
// the first of those steps warns, so each such account is reported once while appearing three
// times.
constexpr Step kBalanceSheet[] = {
    {StepKind::PlainOpen, "BalanceSheet", 0, 2},
    {StepKind::Open, "Assets", books::cls::kAssets, 3},
    {StepKind::Group, "CurrentAssets", books::cls::kCurrentAssets, 4},
    {StepKind::Open, "NoncurrentAssets", books::cls::kNoncurrentAssets, 4},
    {StepKind::Open, "PropertyPlantAndEquipment", books::cls::kTangibleAssets, 5},
    {StepKind::Items, nullptr, books::cls::kTangibleAssets, 6},
    {StepKind::Unclassified, nullptr, 0, 6, true},
    {StepKind::Close, "PropertyPlantAndEquipment", 0, 5},
    {StepKind::Open, "IntangibleAssets", books::cls::kIntangibleAssets, 5},
    {StepKind::Items, nullptr, books::cls::kIntangibleAssets, 6},
    {StepKind::Unclassified, nullptr, 0, 6},
    {StepKind::Close, "IntangibleAssets", 0, 5},
    {StepKind::Open, "InvestmentsAndOtherAssets", books::cls::kInvestments, 5},
    {StepKind::Items, nullptr, books::cls::kInvestments, 6},
    {StepKind::Unclassified, nullptr, 0, 6},
    {StepKind::Close, "InvestmentsAndOtherAssets", 0, 5},
    {StepKind::Close, "NoncurrentAssets", 0, 4},
    {StepKind::Group, "DeferredAssets", books::cls::kDeferredAssets, 4},
    {StepKind::Close, "Assets", 0, 3},
    {StepKind::Open, "Liabilities", books::cls::kLiabilities, 3},
    {StepKind::Group, "CurrentLiabilities", books::cls::kCurrentLiabilities, 4},
    {StepKind::Group, "NoncurrentLiabilities", books::cls::kNoncurrentLiabilities, 4},
    {StepKind::Close, "Liabilities", 0, 3},
    {StepKind::Group, "NetAssets", books::cls::kNetAssets, 3},
    {StepKind::Close, "BalanceSheet", 0, 2},
};

// IncomeTaxes is a PlainOpen, so it carries no Label or Amount attribute, unlike the Group
// elements around it.
constexpr Step kIncomeStatement[] = {
    {StepKind::PlainOpen, "IncomeStatement", 0, 2},
    {StepKind::Group, "NetSales", books::cls::kNetSales, 3},
    {StepKind::Group, "CostOfSales", books::cls::kCostOfSales, 3},
    {StepKind::Total, "GrossProfit", books::cls::kGrossProfit, 3},
    {StepKind::Group, "SellingGeneralAndAdministrativeExpenses", books::cls::kSellingAdmin, 3},
    {StepKind::Total, "OperatingIncome", books::cls::kOperatingIncome, 3},
    {StepKind::Group, "NonOperatingIncome", books::cls::kNonOperatingIncome, 3},
    {StepKind::Group, "NonOperatingExpenses", books::cls::kNonOperatingExpenses, 3},
    {StepKind::Total, "OrdinaryIncome", books::cls::kOrdinaryIncome, 3},
    {StepKind::Group, "ExtraordinaryIncome", books::cls::kExtraordinaryIncome, 3},
    {StepKind::Group, "ExtraordinaryLoss", books::cls::kExtraordinaryLoss, 3},
    {StepKind::Total, "IncomeBeforeIncomeTaxes", books::cls::kIncomeBeforeTaxes, 3},
    {StepKind::PlainOpen, "IncomeTaxes", 0, 3},
    {StepKind::IncomeTaxItems, nullptr, books::cls::kIncomeTaxesGroup, 4},
    {StepKind::Close, "IncomeTaxes", 0, 3},
    {StepKind::Total, "NetIncome", books::cls::kNetIncome, 3},
    {StepKind::Close, "IncomeStatement", 0, 2},
};

// SubcontractCost is optional: without an item of exactly its code the element is left out, and
// StepTakes then does not count its accounts as placed either.
constexpr Step kScheduleCostGoodsManufactured[] = {
    {StepKind::PlainOpen, "ScheduleCostGoodsManufactured", 0, 2},
    {StepKind::Group, "MaterialCost", books::cls::kMaterialCost, 3},
    {StepKind::Group, "LaborCost", books::cls::kLaborCost, 3},
    {StepKind::OptionalGroup, "SubcontractCost", books::cls::kSubcontractCost, 3},
    {StepKind::Group, "OverheadExpenses", books::cls::kOverheadExpenses, 3},
    {StepKind::Total, "TotalProductionCostUtilized", books::cls::kProductionCostUtilized, 3},
    {StepKind::Group, "WorkProcessBeginningInventories", books::cls::kWorkInProcessBeginning, 3},
    {StepKind::Total, "SubtotalScheduleCostGoodsManufactured", books::cls::kManufacturingSubtotal,
     3},
    {StepKind::Group, "WorkProcessClosingInventories", books::cls::kWorkInProcessClosing, 3},
    {StepKind::Total, "CostFinishedGoods", books::cls::kCostFinishedGoods, 3},
    {StepKind::Close, "ScheduleCostGoodsManufactured", 0, 2},
};

// Only items of kind 0 or 3 are collected, checked or written; every writer here passes over items
// of any other kind, though FindItemByCode still finds them.
bool IsAccount(const StKESSANITEM& item) {
    return item.kind == 0 || item.kind == 3;
}

// Clears `copies` and fills it with copies of the account items the predicate accepts, in list
// order; it returns FALSE only when no vector is given.
template <typename Select>
BOOL Collect(const ItemList& items, ItemCopies* copies, Select select) {
    if (!copies) return FALSE;
    // Memory running out ends the run with its own reason.
    copies->clear();
    for (const StKESSANITEM& item : items) {
        if (IsAccount(item) && select(item.classCode)) copies->push_back(item);
    }
    return TRUE;
}

// The Amount attribute: empty for zero yen.
std::string AmountText(long long tenThousandths) {
    // Zero yen gives an empty attribute rather than "0"; 1234 yen gives "1234".
    long long yen = ToYen(tenThousandths);
    return yen == 0 ? std::string() : YenDigits(yen);
}

// Whether the step writes accounts of `code` as items.
bool StepTakes(const Step& step, const ItemList& items, std::uint32_t code) {
    // Open, Close, Total and PlainOpen write no items, so they never take an account.
    switch (step.kind) {
        case StepKind::OptionalGroup:
            return FindItemByCode(items, step.code) && TakenByMask(step.code, code);
        case StepKind::Group:
        case StepKind::Items:
            return TakenByMask(step.code, code);
        case StepKind::IncomeTaxItems:
            return IsIncomeTaxItem(code);
        case StepKind::Unclassified:
            return IsUnclassifiedFixedAsset(code);
        default:
            return false;
    }
}

template <std::size_t N>
bool TakenBySteps(const ItemList& items, const Step (&steps)[N], std::uint32_t code) {
    for (const Step& step : steps) {
        if (StepTakes(step, items, code)) return true;
    }
    return false;
}

// `statement` is the class bit of the statement's accounts. Its accounts that no group takes
// still count in the totals above them, so the user is told which ones the file leaves out.
template <std::size_t N>
BOOL RunSteps(ClStatementWriter& tree, frame::ClXMLWriter* writer, const ItemList& items,
              std::uint32_t statement, const Step (&steps)[N]) {
    // The check runs over all items before the first step writes, so every warning comes before
    // the statement's elements. The steps then run in table order, and the first failure returns
    // FALSE at once.
    if (!writer) return FALSE;
    for (const StKESSANITEM& item : items) {
        // A warned account belongs to this statement, is of an account kind, has a non-zero
        // whole-yen closing amount and is taken by no step; zero-yen accounts are never written,
        // so they need no warning.
        if (IsAccount(item) && (item.classCode & statement) != 0 && ToYen(item.closing) != 0 &&
            !TakenBySteps(items, steps, item.classCode)) {
            tree.WarnUnclassifiedAccount(item);
        }
    }
    for (const Step& step : steps) {
        BOOL ok = TRUE;
        switch (step.kind) {
            case StepKind::Open:
                ok = tree.OpenGroupElement(writer, step.code, step.name, step.depth);
                break;
            case StepKind::Close:
                ok = writer->CloseTag(step.name, step.depth);
                break;
            case StepKind::OptionalGroup:
                // An optional group without an item of exactly its code writes nothing and counts
                // as success.
                if (!FindItemByCode(items, step.code)) break;
                [[fallthrough]];
            case StepKind::Group:
                ok = tree.OpenGroupElement(writer, step.code, step.name, step.depth) &&
                     tree.OutputItemsByMask(writer, step.code, step.depth + 1) &&
                     writer->CloseTag(step.name, step.depth);
                break;
            case StepKind::Total:
                ok = tree.OutputTotalElement(writer, step.code, step.name, step.depth);
                break;
            case StepKind::PlainOpen:
                ok = writer->OpenTag(step.name, step.depth);
                break;
            case StepKind::Items:
                ok = tree.OutputItemsByMask(writer, step.code, step.depth);
                break;
            case StepKind::IncomeTaxItems:
                ok = tree.OutputIncomeTaxItems(writer, step.depth);
                break;
            case StepKind::Unclassified:
                ok = tree.OutputUnclassifiedFixedAssets(writer, step.depth, step.warn);
                break;
        }
        if (!ok) return FALSE;
    }
    return TRUE;
}

}  // namespace

// Plain decimal digits, with a leading minus sign for a negative amount.
std::string YenDigits(long long yen) {
    return std::to_string(yen);
}

// The first entry whose mask bits are all in the code wins, so a mask whose bits include another
// entry's must come before that entry to ever be chosen; a code matching no entry gets an empty
// name.
const char* GetAccountClassName(std::uint32_t code) {
    for (const ClassName& entry : kClassNames) {
        if ((code & entry.mask) == entry.mask) return entry.name;
    }
    return "";
}

// Copies of the account items holding every bit of the mask.
BOOL CollectItemsByMask(const ItemList& items, std::uint32_t mask, ItemCopies* copies) {
    return Collect(items, copies, [mask](std::uint32_t code) { return TakenByMask(mask, code); });
}

// Copies of the account items whose class code equals `code` exactly.
BOOL CollectItemsByCode(const ItemList& items, std::uint32_t code, ItemCopies* copies) {
    return Collect(items, copies, [code](std::uint32_t c) { return c == code; });
}

// Returns the first item with exactly that code, of any kind, or nullptr; a later item with the
// same code is never returned.
const StKESSANITEM* FindItemByCode(const ItemList& items, std::uint32_t code) {
    for (const StKESSANITEM& item : items) {
        if (item.classCode == code) return &item;
    }
    return nullptr;
}

// Lists every non-zero code the step tables and the two code arrays use, in first-seen order and
// each once; kTangibleAssets, used by two balance-sheet steps, appears once.
std::vector<std::uint32_t> StatementTableCodes() {
    std::vector<std::uint32_t> codes;
    auto add = [&codes](std::uint32_t code) {
        if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) {
            codes.push_back(code);
        }
    };
    for (const Step& step : kBalanceSheet) add(step.code);
    for (const Step& step : kIncomeStatement) add(step.code);
    for (const Step& step : kScheduleCostGoodsManufactured) add(step.code);
    for (std::uint32_t code : kUnclassifiedFixedAssetCodes) add(code);
    for (std::uint32_t code : kIncomeTaxTotals) add(code);
    return codes;
}

// The statement bit chooses which accounts RunSteps checks for a missing place.
BOOL ClStatementWriter::OutputBalanceSheet(frame::ClXMLWriter* writer) {
    return RunSteps(*this, writer, m_items, books::cls::kBalanceSheet, kBalanceSheet);
}

BOOL ClStatementWriter::OutputIncomeStatement(frame::ClXMLWriter* writer) {
    return RunSteps(*this, writer, m_items, books::cls::kIncomeStatement, kIncomeStatement);
}

BOOL ClStatementWriter::OutputScheduleCostGoodsManufactured(frame::ClXMLWriter* writer) {
    return RunSteps(*this, writer, m_items, books::cls::kManufacturingCost,
                    kScheduleCostGoodsManufactured);
}

// Without an item of the exact code, the element opens with no attributes. With one, Label is its
// name without name markers and Amount is its whole-yen closing amount, empty for zero.
BOOL ClStatementWriter::OpenGroupElement(frame::ClXMLWriter* writer, std::uint32_t code,
                                         const char* name, int depth) {
    if (!writer) return FALSE;
    const StKESSANITEM* total = FindItemByCode(m_items, code);
    if (!total) return writer->OpenTag(name, depth);
    std::string label = frame::RemoveNameTokens(total->name, kNameMarkers);
    std::string amount = AmountText(total->closing);
    return writer->OpenTag(name, depth, "Label", label.c_str(), "Amount", amount.c_str());
}

// A total with no item of its code writes nothing and succeeds. The label is the second name when
// that is not empty after markers are removed, otherwise the main name; the element's own text is
// empty.
BOOL ClStatementWriter::OutputTotalElement(frame::ClXMLWriter* writer, std::uint32_t code,
                                           const char* name, int depth) {
    if (!writer) return FALSE;
    const StKESSANITEM* total = FindItemByCode(m_items, code);
    if (!total) return TRUE;
    std::string label = frame::RemoveNameTokens(total->secondName, kNameMarkers);
    if (label.empty()) label = frame::RemoveNameTokens(total->name, kNameMarkers);
    std::string amount = AmountText(total->closing);
    return writer->WriteElement(name, "", depth, "Label", label.c_str(), "Amount", amount.c_str());
}

// The element's text is the whole-yen closing amount, even 0; every caller here skips zero-yen
// items before calling.
BOOL ClStatementWriter::WriteItem(frame::ClXMLWriter* writer, const StKESSANITEM& item, int depth) {
    std::string label = frame::RemoveNameTokens(item.name, kNameMarkers);
    std::string value = YenDigits(ToYen(item.closing));
    return writer->WriteElement("Item", value.c_str(), depth, "Label", label.c_str());
}

BOOL ClStatementWriter::OutputItemsByMask(frame::ClXMLWriter* writer, std::uint32_t mask,
                                          int depth) {
    return WriteItemsWhere(writer, depth,
                           [mask](std::uint32_t code) { return TakenByMask(mask, code); });
}

BOOL ClStatementWriter::OutputIncomeTaxItems(frame::ClXMLWriter* writer, int depth) {
    return WriteItemsWhere(writer, depth, IsIncomeTaxItem);
}

// Collects the taken accounts into a local copy first, then writes, in list order, each one whose
// whole-yen amount is not zero.
BOOL ClStatementWriter::WriteItemsWhere(frame::ClXMLWriter* writer, int depth,
                                        const std::function<bool(std::uint32_t)>& taken) {
    if (!writer) return FALSE;
    ItemCopies copies;
    if (!Collect(m_items, &copies, taken)) return FALSE;
    for (const StKESSANITEM& item : copies) {
        if (ToYen(item.closing) != 0 && !WriteItem(writer, item, depth)) return FALSE;
    }
    return TRUE;
}

// Writes the accounts of each unclassified code in the array's order, exact codes only, skipping
// zero-yen ones; when `warn` is set, each written account is also reported just before it is
// written.
BOOL ClStatementWriter::OutputUnclassifiedFixedAssets(frame::ClXMLWriter* writer, int depth,
                                                      BOOL warn) {
    if (!writer) return FALSE;
    for (std::uint32_t code : kUnclassifiedFixedAssetCodes) {
        ItemCopies copies;
        if (!CollectItemsByCode(m_items, code, &copies)) return FALSE;
        for (const StKESSANITEM& item : copies) {
            if (ToYen(item.closing) == 0) continue;
            if (warn == 1) WarnUnclassifiedAccount(item);
            if (!WriteItem(writer, item, depth)) return FALSE;
        }
    }
    return TRUE;
}

// Shows a modal warning box naming the account's number and name; with no owner window nothing is
// shown. It only informs: nothing here changes what is written.
void ClStatementWriter::WarnUnclassifiedAccount(const StKESSANITEM& item) {
    if (!m_owner) return;
    std::string text =
        "以下の科目は、正しい分類に出力することができません。\r\n"
        "科目性格を見直す必要があります。\r\n\r\n科目コード\t： ";
    text += std::to_string(books::AccountOf(item.code));
    text += "\r\n正式名称\t： ";
    text += item.name;
    text +=
        "\r\n\r\nLedomarの勘定科目設定画面にて、科目性格を\r\n"
        " [有形固定資産] [無形固定資産] [投資その他の資産]\r\n"
        "のいずれかに設定し、もう一度処理を行ってください。\r\n";
    MessageBoxA(m_owner, text.c_str(), "決算書", MB_OK | MB_ICONWARNING);
}

}  // namespace statements
