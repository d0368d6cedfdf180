// The items of an individual's statements the product keeps: each profit-and-loss and
// manufacturing line's item code, and the return's element that takes it. The books hold a
// statement line to the items of its own statement; the income-tax return link writes them.
#pragma once

#include <string_view>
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

// The code of the item of `table` whose caption (docs/books.md, "Item codes of the statements") is
// `name` (UTF-8, as the books store it), or 0 where no item has that caption.
int ItemOfCaption(ItemTable table, std::string_view name);

}  // namespace books
