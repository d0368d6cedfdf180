// The items of an individual's statements the product keeps: each profit-and-loss and
// manufacturing line's item code, and the return's element that takes it. The books hold a
// statement line to the items of its own statement; the income-tax return link writes them.
#pragma once

#include <vector>

namespace books {

struct StatementItem {
    const char* name;  // the element of the return that takes the item
    int code;
    int named;  // 1: a spare item, whose name precedes it as name + "_KAMOKU"
};

enum class ItemTable {
    BusinessBlue,
    BusinessWhite,
    Manufacturing,
    RealEstateBlue,
    RealEstateWhite,
    Agriculture,
};

const std::vector<StatementItem>& StatementItems(ItemTable table);

}  // namespace books
