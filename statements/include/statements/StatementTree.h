// The statements of the exchange files, written from an item list alone: balance sheet, income
// statement, manufacturing-cost schedule and the statement of changes in net assets, with the
// selection, naming and amount rules they share. Every statement link that writes these elements
// uses these pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/document/ItemTexts.h"
#include "frame/document/XMLWriter.h"
#include "statements/Records.h"
#include "win/types.h"

namespace statements {

using ItemCopies = std::vector<StKESSANITEM>;

// Whole yen of an amount in ten-thousandths, truncated toward zero.
constexpr long long ToYen(long long tenThousandths) {
    return tenThousandths / 10000;
}
std::string YenDigits(long long yen);

// What an account's name loses in the statements (frame::RemoveNameTokens): its blanks, brackets
// and product markers, tried in this order at every character; the last six go with their
// brackets.
inline constexpr std::string_view kNameMarkers[] = {
    " ",  "　", "【",   "】",   "《",   "》",   "（",   "）",
    "［", "］", "(製)", "[製]", "(完)", "[完]", "(未)", "[未]",
};
// The class of an account for the ledger detail, "" when no rule holds.
const char* GetAccountClassName(std::uint32_t code);

// Copies of the accounts (kinds 0 and 3) whose code holds every bit of `mask`, respectively
// equals `code`, in list order. `copies` is emptied first; FALSE when it is null or memory runs
// out.
BOOL CollectItemsByMask(const ItemList& items, std::uint32_t mask, ItemCopies* copies);
BOOL CollectItemsByCode(const ItemList& items, std::uint32_t code, ItemCopies* copies);
// The first record of exactly that code, of any kind; null when there is none.
const StKESSANITEM* FindItemByCode(const ItemList& items, std::uint32_t code);

// Every class code the statement tables name (groups, totals, the non-current accounts without
// a sub-group, the total lines the income-tax group leaves out), for checks that walk them.
std::vector<std::uint32_t> StatementTableCodes();

// Writes the statements of one item list. Each Output answers TRUE, or FALSE at the first failed
// write or when the writer is null.
class ClStatementWriter {
public:
    // `owner` owns the warning about unclassified non-current assets; null shows none.
    explicit ClStatementWriter(const ItemList& items, HWND owner = nullptr)
        : m_items(items), m_owner(owner) {}

    BOOL OutputBalanceSheet(frame::ClXMLWriter* writer);
    BOOL OutputIncomeStatement(frame::ClXMLWriter* writer);
    BOOL OutputScheduleCostGoodsManufactured(frame::ClXMLWriter* writer);
    // `statementType` is written as Select: 1 shareholders' equity, 2 members' equity. Fails
    // also when retained earnings have amounts and the item list holds no net-income line.
    BOOL OutputStatementChangesNetAssets(frame::ClXMLWriter* writer, short statementType);

    BOOL OpenGroupElement(frame::ClXMLWriter* writer, std::uint32_t code, const char* name,
                          int depth);
    BOOL OutputTotalElement(frame::ClXMLWriter* writer, std::uint32_t code, const char* name,
                            int depth);
    BOOL OutputItemsByMask(frame::ClXMLWriter* writer, std::uint32_t mask, int depth);
    BOOL OutputIncomeTaxItems(frame::ClXMLWriter* writer, int depth);
    // Accounts classified only as non-current, written under each non-current group; with `warn`
    // each raises the owner's warning box first.
    BOOL OutputUnclassifiedFixedAssets(frame::ClXMLWriter* writer, int depth, BOOL warn);
    // The owner's warning naming an account the file cannot place; none without an owner.
    void WarnUnclassifiedAccount(const StKESSANITEM& item);

private:
    BOOL WriteItemsWhere(frame::ClXMLWriter* writer, int depth,
                         const std::function<bool(std::uint32_t)>& taken);
    BOOL WriteItem(frame::ClXMLWriter* writer, const StKESSANITEM& item, int depth);

    const ItemList& m_items;
    HWND m_owner;
};

}  // namespace statements
