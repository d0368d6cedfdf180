// The element tables of the statements: profit-and-loss and manufacturing rows, balance-sheet rows
// and the monthly elements, each with the item code the amount is taken from.
#pragma once

#include <string>
#include <vector>

#include "books/StatementItems.h"

namespace income_tax {

// A row of a profit-and-loss or manufacturing table: an item of the product's statements.
using PLItem = books::StatementItem;

// A row of a balance-sheet table.
struct BSItem {
    std::string name;
    char kind;  // 0 opening balance, 1 closing balance, 3 item name
    int code;
    int named;
};

using PLTable = books::ItemTable;
enum class BSTable { Business, RealEstate, Agriculture };

inline const std::vector<PLItem>& GetPLTable(PLTable table) {
    return books::StatementItems(table);
}
const std::vector<BSItem>& GetBSTable(BSTable table);
// The 28 elements of the monthly sales and purchases.
extern const char* const kMonthlyNames[28];

}  // namespace income_tax
