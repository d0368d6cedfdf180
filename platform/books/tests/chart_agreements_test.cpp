// Agreements between the data set's own fields and the rows that depend on them, each side of
// their boundaries: an individual's year, and the statements an individual's business kind holds.
#include <gtest/gtest.h>

#include <string>

#include "books/BookRules.h"
#include "books_fixture.h"

namespace {

// Rows of data set 7 that break `rule`, in a run of its own, what they say on standard error left
// aside.
long Breaks(sqlite3* db, const books::BookRule& rule) {
    books::ForgetRuleChecks();
    testing::internal::CaptureStderr();
    const long found = books::StateRuleBreaks(db, 7, rule);
    testing::internal::GetCapturedStderr();
    return found;
}

TEST_F(BooksHome, AnIndividualsYearIsACalendarYearAndACorporationsAnyYear) {
    const struct {
        int form, start, end;
        bool kept;
    } cases[] = {
        {3, 20240101, 20241231, true},  {4, 20240101, 20241231, true},
        {3, 20240102, 20241231, false}, {3, 20240101, 20241230, false},
        {4, 20231231, 20241230, false}, {3, 20240401, 20250331, false},
        {0, 20240401, 20250331, true},  {1, 20240101, 20241231, true},
        {3, 20250101, 20251231, true},
    };
    std::string said;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + ": " + std::to_string(c.start) + " to " +
                     std::to_string(c.end));
        Exec("UPDATE data_sets SET form = " + std::to_string(c.form) +
             ", companies_act = 0, business_kind = 1, period_start = " + std::to_string(c.start) +
             ", period_end = " + std::to_string(c.end) + " WHERE data_no = 7");
        bool kept = true;
        for (const books::BookRule& rule : books::BookRules()) {
            if (std::string_view(rule.table) == "data_sets" && rule.Stated()) {
                kept = kept && Breaks(m_db, rule) == 0;
            }
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(BooksHome, AStatementLineIsOfAnIncomeTheBusinessKindHolds) {
    // Statement 0 business, 1 real estate, 2 agriculture, by business kind 1 to 6.
    constexpr bool kHolds[7][3] = {{},
                                   {true, false, false},
                                   {false, true, false},
                                   {true, true, false},
                                   {true, false, true},
                                   {false, true, true},
                                   {true, true, true}};
    const books::BookRule& rule = books::RuleOf("individual_statement_lines", "form, statement");
    Exec(
        "UPDATE data_sets SET form = 3, companies_act = 0, period_start = 20240101, "
        "period_end = 20241231 WHERE data_no = 7");
    for (int kind = 1; kind <= 6; ++kind) {
        for (int statement = 0; statement <= 2; ++statement) {
            SCOPED_TRACE("business_kind " + std::to_string(kind) + ", statement " +
                         std::to_string(statement));
            Exec("UPDATE data_sets SET business_kind = " + std::to_string(kind) +
                 " WHERE data_no = 7; DELETE FROM individual_statement_lines; INSERT INTO "
                 "individual_statement_lines(data_no, form, statement, part, line_no) VALUES (7, "
                 "3, " +
                 std::to_string(statement) + ", 1, 1)");
            EXPECT_EQ(Breaks(m_db, rule), kHolds[kind][statement] ? 0 : 1);
        }
    }
    // A line of the other form, or in a corporation's books, is none of the data set's.
    Exec("UPDATE individual_statement_lines SET form = 4, statement = 0");
    EXPECT_EQ(Breaks(m_db, rule), 1);
    Exec("UPDATE data_sets SET form = 4 WHERE data_no = 7");
    EXPECT_EQ(Breaks(m_db, rule), 0);
    Exec("UPDATE data_sets SET form = 0 WHERE data_no = 7");
    EXPECT_EQ(Breaks(m_db, rule), 1);
}

}  // namespace

// The lines a statement line's rules spare, each beside a line they do not: the sales line the
// collector gives item 101 and the white family-employee deductions, the blue real-estate rent
// (a rule of its own), the income lines taken by their place, the balance sheet's lines (no items),
// a line holding no amount. Each case is the data set's only line, asked of every rule over a line.
TEST_F(BooksHome, EachLineRuleSparesOnlyTheLinesItExcepts) {
    struct Case {
        int form, statement, part, line;
        int item;
        const char8_t* name;
        int opening, amount;
        const char* broken;  // the columns of the one rule it breaks, or nullptr
    };
    constexpr const char* kNamed = "name, item_code";
    constexpr const char* kNoItem = "statement, part, line_no, item_code";
    constexpr const char* kIncome = "line_no, item_code";
    const Case cases[] = {
        // The blue business and agricultural sales lines, at 0 or at an item of no statement.
        {3, 0, 0, 1, 0, u8"売上（収入）金額", 0, 5000, nullptr},
        {3, 0, 0, 2, 0, u8"売上（収入）金額", 0, 5000, kNamed},
        {3, 0, 0, 1, 133, u8"売上", 0, 5000, nullptr},
        {3, 0, 0, 2, 133, u8"売上", 0, 5000, kNoItem},
        {3, 2, 0, 1, 0, u8"販売金額", 7000, 0, nullptr},
        {3, 2, 0, 2, 0, u8"販売金額", 7000, 0, kNamed},
        // The blue real-estate rent is item 101 by a rule of its own, at line 1 only.
        {3, 1, 0, 1, 0, u8"賃貸料", 0, 6000, kNoItem},
        {3, 1, 0, 1, 101, u8"賃貸料", 0, 6000, nullptr},
        {3, 1, 0, 2, 0, u8"賃貸料", 0, 6000, kNamed},
        // The white family-employee deductions: business line 37, real-estate line 19.
        {4, 0, 0, 37, 0, u8"雑費", 0, 800, nullptr},
        {4, 0, 0, 36, 0, u8"雑費", 0, 800, kNamed},
        {4, 0, 0, 37, 9, u8"控除額", 0, 800, nullptr},
        {4, 0, 0, 36, 9, u8"控除額", 0, 800, kNoItem},
        {4, 1, 0, 19, 0, u8"雑費", 900, 0, nullptr},
        {4, 1, 0, 18, 0, u8"雑費", 900, 0, kNamed},
        {4, 1, 0, 20, 0, u8"雑費", 900, 0, kNamed},
        // The income lines 43, 21 and 46 are taken by their place, at item 0 only.
        {3, 0, 0, 43, 0, u8"減価償却費", 0, 300, nullptr},
        {3, 0, 0, 42, 0, u8"減価償却費", 0, 300, kNamed},
        {3, 0, 0, 43, 118, u8"減価償却費", 0, 300, kIncome},
        {3, 1, 0, 21, 0, u8"修繕費", 0, 400, nullptr},
        {3, 1, 0, 22, 0, u8"修繕費", 0, 400, kNamed},
        {3, 1, 0, 21, 107, u8"修繕費", 0, 400, kIncome},
        {3, 2, 0, 46, 0, u8"雑費", 0, 500, nullptr},
        {3, 2, 0, 45, 0, u8"雑費", 0, 500, kNamed},
        {3, 2, 0, 46, 130, u8"雑費", 0, 500, kIncome},
        // The manufacturing cost's line 1 and the balance sheet's lines.
        {3, 0, 3, 1, 0, u8"期首原材料棚卸高", 0, 100, kNamed},
        {3, 0, 1, 1, 0, u8"売上（収入）金額", 0, 100, nullptr},
        // A named line holding nothing is a heading.
        {3, 0, 0, 2, 0, u8"売上（収入）金額", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.form) + ", statement " +
                     std::to_string(c.statement) + ", part " + std::to_string(c.part) +
                     ", line_no " + std::to_string(c.line) + ", item_code " +
                     std::to_string(c.item));
        Exec("UPDATE data_sets SET form = " + std::to_string(c.form) +
             ", business_kind = 6, companies_act = 0, period_start = 20240101, period_end = "
             "20241231 WHERE data_no = 7; DELETE FROM individual_statement_lines; INSERT INTO "
             "individual_statement_lines(data_no, form, statement, part, line_no, item_code, name, "
             "opening, amount) VALUES (7, " +
             std::to_string(c.form) + ", " + std::to_string(c.statement) + ", " +
             std::to_string(c.part) + ", " + std::to_string(c.line) + ", " +
             std::to_string(c.item) + ", '" + reinterpret_cast<const char*>(c.name) + "', " +
             std::to_string(c.opening) + ", " + std::to_string(c.amount) + ")");
        std::string broken;
        for (const books::BookRule& rule : books::BookRules()) {
            if (std::string_view(rule.table) == "individual_statement_lines" &&
                rule.test != nullptr && Breaks(m_db, rule) != 0) {
                broken += std::string(broken.empty() ? "" : "; ") + rule.columns;
            }
        }
        EXPECT_EQ(broken, c.broken == nullptr ? "" : c.broken);
    }
}
