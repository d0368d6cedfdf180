// docs/books.md lists the rules the books keep as the library holds them: the same rules, in the
// same words, in the same order, so what a user reads is what refuses their books.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "books/BookRules.h"
#include "win/mbcs.h"

namespace {

std::string RuleRow(const books::BookRule& rule) {
    std::string columns;
    std::stringstream list(rule.columns);
    for (std::string column; std::getline(list, column, ',');) {
        if (column.starts_with(" ")) column.erase(0, 1);
        columns += (columns.empty() ? "`" : ", `") + column + "`";
    }
    // The box's words are CP932 in the library, as every text of the programs is.
    std::string box = cp932::ToUtf8(rule.ja);
    if (rule.fix != nullptr) box += " " + cp932::ToUtf8(rule.fix);
    return "| `" + std::string(rule.table) + "` | " + columns + " | " + rule.words + " | " +
           rule.where + " | " + box + " |";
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
    std::string table =
        "| table | columns | rule | where it is read | the box of a refused run says |\n"
        "|---|---|---|---|---|\n";
    for (const books::BookRule& rule : books::BookRules()) {
        rules.push_back(RuleRow(rule));
        table += rules.back() + "\n";
    }
    EXPECT_EQ(documented, rules) << "the table as the library has it:\n" << table;
}

}  // namespace

#include "books/BkrAoSiro.h"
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

// Each other rule of the data set's row on each side of its boundaries, over a corporation that
// keeps them all (form 0, taxed in general, closing on the 31st, interim closing).
TEST_F(BooksHome, TheDataSetIsHeldToEachRuleOfItsRowOnEachSideOfItsBoundaries) {
    const struct {
        const char* set;
        const char* named;  // what the refusal names; nullptr where the row keeps every rule
    } cases[] = {
        {"form = 1", nullptr},
        {"form = 3, business_kind = 1, companies_act = 0, period_start = 20240101, "
         "period_end = 20241231",
         nullptr},
        {"form = 4, business_kind = 6, companies_act = 0, period_start = 20240101, "
         "period_end = 20241231",
         nullptr},
        {"form = 2", "its form is 2"},
        {"form = 5, business_kind = 1", "its form is 5"},
        {"business_kind = 6", nullptr},
        {"business_kind = 7", "its business_kind is 7 (form 0)"},
        {"form = 3", "its business_kind is 0 (form 3)"},
        {"taxation_type = 0", nullptr},
        {"taxation_type = 3", "its taxation_type is 3"},
        {"taxation_type = -1", "its taxation_type is -1"},
        {"taxation_type = 1, main_business_type = 1", nullptr},
        {"taxation_type = 1, main_business_type = 6", nullptr},
        {"taxation_type = 1", "its main_business_type is 0 (taxation_type 1)"},
        {"main_business_type = 7", "its main_business_type is 7 (taxation_type 2)"},
        {"closing_day = 1", nullptr},
        {"closing_day = 0", "its closing_day is 0"},
        {"closing_day = 32", "its closing_day is 32"},
        {"interim_closing = 0, manufacturing_cost = 1, companies_act = 0, tax_inclusive = 1, "
         "tax_paid_code = 0, tax_received_code = 0",
         nullptr},
        {"tax_inclusive = 1, tax_paid_code = 1190000, tax_received_code = 0",
         "its tax_inclusive is 1, and its tax_paid_code 1190000, tax_received_code 0"},
        {"tax_inclusive = 1, tax_paid_code = 0, tax_received_code = 2140000",
         "its tax_inclusive is 1, and its tax_paid_code 0, tax_received_code 2140000"},
        {"tax_paid_code = 1190000, tax_received_code = 2140000", nullptr},
        {"interim_closing = 2", "its interim_closing is 2"},
        {"manufacturing_cost = -1", "its manufacturing_cost is -1"},
        {"companies_act = 2", "its companies_act is 2"},
        {"tax_inclusive = 2", "its tax_inclusive is 2"},
        {"intro_month = 12", nullptr},
        {"intro_month = 99", nullptr},
        {"intro_month = 13", "its intro_month is 13"},
        {"intro_month = 98", "its intro_month is 98"},
        {"intro_month = -1", "its intro_month is -1"},
        // A value of another type than the column's.
        {"taxation_type = 'x'",
         "data_sets.taxation_type of the row data_no 7 holds the text 'x', not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Exec(std::string("UPDATE data_sets SET ") + c.set + " WHERE data_no = 7");
        testing::internal::CaptureStderr();
        OpenSelected();
        const bool read = m_data->GetSelectedInfo()->dataNo == 7;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.named == nullptr) << said;
        if (c.named != nullptr) {
            // A value of another type is named before any rule reads it.
            if (std::string_view(c.named).starts_with("its ")) {
                EXPECT_NE(said.find("data_sets of the row data_no 7 breaks a rule of the books"),
                          std::string::npos)
                    << said;
            }
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        ClBkrConnect::Inst()->Terminate();
        Exec(
            "UPDATE data_sets SET form = 0, business_kind = 0, taxation_type = 2, "
            "main_business_type = 0, closing_day = 31, interim_closing = 1, "
            "manufacturing_cost = 0, companies_act = 1, tax_inclusive = 0, intro_month = 0, "
            "period_start = 20240401, period_end = 20250331 WHERE data_no = 7");
    }
}

// Each rule of a statement line on each side of its boundaries: the statement's reader refuses
// the lines of the data set where one breaks a rule, whichever form's statement it reads. The data
// set is an individual's of every income, of the line's form.
TEST_F(BooksHome, AStatementLineIsHeldToEachRuleOfItsRowOnEachSideOfItsBoundaries) {
    Exec(
        "UPDATE data_sets SET business_kind = 6, companies_act = 0, period_start = 20240101, "
        "period_end = 20241231 WHERE data_no = 7");
    const struct {
        int form, statement, part, item;
        const char* named;  // what the refusal names; nullptr where the line keeps every rule
    } cases[] = {
        {3, 0, 0, 0, nullptr},
        {3, 0, 3, 301, nullptr},
        {3, 2, 3, 301, "its part is 3 in statement 2"},
        {3, 1, 3, 301, "its part is 3 in statement 1"},
        {4, 1, 0, 25, nullptr},
        {4, 1, 0, 37, "its item_code is 37 in statement 1, part 0 of form 4"},
        {4, 1, 0, 4, "its item_code is 4 in statement 1, part 0 of form 4"},
        {3, 1, 0, 101, nullptr},
        {3, 1, 0, 104, "its item_code is 104 in statement 1, part 0 of form 3"},
        {3, 1, 0, 0, "its item_code is 0 in statement 1, part 0 of form 3"},
        {3, 2, 0, 104, nullptr},
        {3, 0, 3, 303, "its item_code is 303 in statement 0, part 3 of form 3"},
        {4, 0, 0, 1, nullptr},
        {3, 3, 0, 101, "its form is 3, statement 3, part 0"},
        {3, 0, 4, 0, "its form is 3, statement 0, part 4"},
        {3, -1, 0, 101, "its form is 3, statement -1, part 0"},
        {4, 2, 0, 1, "its form is 4, statement 2, part 0"},
        {4, 0, 1, 1, "its form is 4, statement 0, part 1"},
        {5, 0, 0, 1, "its form is 5, statement 0, part 0"},
        {3, 0, 0, 101, nullptr},
        {3, 0, 0, 144, nullptr},
        {3, 0, 0, 100, "its item_code is 100"},
        {3, 0, 0, 145, "its item_code is 145"},
        {3, 0, 1, 201, nullptr},
        {3, 0, 1, 224, nullptr},
        {3, 0, 1, 225, "its item_code is 225"},
        {3, 0, 2, 225, nullptr},
        {3, 0, 2, 247, nullptr},
        {3, 0, 2, 224, "its item_code is 224"},
        {3, 0, 3, 325, nullptr},
        {3, 0, 3, 326, "its item_code is 326"},
        {3, 0, 3, 300, "its item_code is 300"},
        {4, 0, 0, 38, "its item_code is 38"},
        {4, 0, 0, -1, "its item_code is -1"},
    };
    for (const auto& c : cases) {
        const std::string line = std::to_string(c.form) + ", " + std::to_string(c.statement) +
                                 ", " + std::to_string(c.part) + ", " + std::to_string(c.item);
        SCOPED_TRACE(line);
        // The product's own checks keep such lines out; the books it could never hold are the
        // point here.
        Exec("UPDATE data_sets SET form = " + std::to_string(c.form == 4 ? 4 : 3) +
             " WHERE data_no = 7; PRAGMA ignore_check_constraints = ON; DELETE FROM "
             "individual_statement_lines; "
             "INSERT INTO individual_statement_lines(data_no, form, statement, part, item_code, "
             "line_no) VALUES (7, " +
             line + ", 1)");
        // A blue profit and loss holds its lines up to the income (totals here).
        if (c.form == 3 && c.part == 0 && c.statement >= 0 && c.statement <= 2) {
            Exec(
                "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 46) "
                "INSERT INTO individual_statement_lines(data_no, form, statement, part, "
                "line_no) SELECT 7, 3, " +
                std::to_string(c.statement) + ", 0, i FROM n");
        }
        testing::internal::CaptureStderr();
        OpenSelected();
        ClRuleAo statement;
        Bind(statement);
        const StAOSUMCONDITION whole{};
        const long read = statement.Ready(&whole, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read == 0, c.named == nullptr) << said;
        if (c.named != nullptr) {
            EXPECT_NE(
                said.find("individual_statement_lines of the row data_no 7, form " +
                          std::to_string(c.form) + ", statement " + std::to_string(c.statement)),
                std::string::npos)
                << said;
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        }
        ClBkrConnect::Inst()->Terminate();
    }
}
