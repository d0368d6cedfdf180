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
