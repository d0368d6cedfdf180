// docs/books.md lists the rules the books keep as the library holds them: the same rules, in the
// same words, in the same order, so what a user reads is what refuses their books.
#include <gtest/gtest.h>

#include <string>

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

#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books_fixture.h"

// A period's days and its length, each side of every boundary: the data set a run works on is
// refused where its period breaks a rule, and read where it keeps them.
TEST_F(BooksHome, APeriodIsHeldToItsDaysAndToAYear) {
    const struct {
        int start, end;
        bool kept;
    } cases[] = {
        {20240401, 20250331, true},  {20240401, 20250401, false}, {20240401, 20240401, true},
        {20240401, 20240331, false}, {20240229, 20250228, true},  {20240229, 20250301, false},
        {20230301, 20240229, true},  {20230301, 20240301, false}, {20240230, 20250228, false},
        {20240401, 20250431, false}, {0, 20250331, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        Exec("UPDATE data_sets SET period_start = " + std::to_string(c.start) +
             ", period_end = " + std::to_string(c.end) + " WHERE data_no = 7");
        testing::internal::CaptureStderr();
        OpenSelected();
        const bool read = m_data->GetSelectedInfo()->dataNo == 7;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.kept) << said;
        EXPECT_EQ(said.find("data_sets of the row data_no 7 breaks a rule of the books") ==
                      std::string::npos,
                  c.kept)
            << said;
        ClBkrConnect::Inst()->Terminate();
    }
}
