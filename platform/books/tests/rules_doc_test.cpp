// docs/books.md lists the rules the books keep as the library holds them: the same rules, in the
// same words, in the same order, so what a user reads is what refuses their books.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "books/BookRules.h"

namespace {

std::string RuleRow(const books::BookRule& rule) {
    std::string columns;
    std::stringstream list(rule.columns);
    for (std::string column; std::getline(list, column, ',');) {
        if (column.starts_with(" ")) column.erase(0, 1);
        columns += (columns.empty() ? "`" : ", `") + column + "`";
    }
    return "| `" + std::string(rule.table) + "` | " + columns + " | " + rule.words + " | " +
           rule.where + " |";
}

TEST(RulesDoc, TheDocumentedTableIsTheLibrarysTable) {
    std::ifstream in(std::string(LINK_SOURCE_DIR) + "/docs/books.md");
    std::vector<std::string> documented;
    bool inSection = false, inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) inSection = line == "## Rules the books keep";
        if (!inSection) continue;
        if (line.starts_with("| table | columns | rule |")) {
            inTable = true;
            continue;
        }
        if (inTable && line.starts_with("|---")) continue;
        if (inTable && !line.starts_with("|")) break;
        if (inTable) documented.push_back(line);
    }
    std::vector<std::string> rules;
    std::string table = "| table | columns | rule | where it is read |\n|---|---|---|---|\n";
    for (const books::BookRule& rule : books::BookRules()) {
        rules.push_back(RuleRow(rule));
        table += rules.back() + "\n";
    }
    EXPECT_EQ(documented, rules) << "the table as the library has it:\n" << table;
}

}  // namespace
