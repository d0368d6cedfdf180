// Books a user filled with their own tools, faulty in several rows at once: one run names every
// row at fault, so that the books are put right in one pass, and its box tells a desktop user, in
// the accountant's words, what is at fault, what to put right and where the whole list is.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "broken_books.h"

namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The single-line entries of month position P of the demo corporation, the first N of them.
std::string Entries(int pos, int n, const char* also = "1") {
    return "(SELECT txn_no FROM journal_lines WHERE data_no = 1 AND month_pos = " +
           std::to_string(pos) + " GROUP BY txn_no HAVING count(*) = 1 AND " + also +
           " ORDER BY txn_no LIMIT " + std::to_string(n) + ")";
}

class EveryRow : public every_program::BrokenBooksRun {
protected:
    // The texts of the run's boxes, as the transcript quotes them.
    static std::string Boxes(const link_test::ChildOutcome& run) {
        std::string boxes;
        for (const std::string& line : run.transcript) {
            if (line.starts_with("msgbox ")) boxes += line + "\n";
        }
        return boxes;
    }

    link_test::ChildOutcome Run(const char* program, const fs::path& home) {
        return link_test::RunProgram(
            link_test::BinDir() / program, home, "demo-corp", m_work,
            {"12345,1025,7," + cp932::ToUtf8(link_test::Drive(m_work / "out.xml"))}, "key F12\n");
    }
};

// Each rule a reader holds on its own, broken by several rows: every row is named on standard
// error and in the list the box opens, and the box counts them.
TEST_F(EveryRow, EveryRowThatBreaksARuleIsNamedInOneRun) {
    struct Case {
        const char* rule;  // the rule, as the case's trace names it
        std::string sql;
        const char* row;  // what each named row says
        std::size_t rows;
    };
    const Case cases[] = {
        {"a date that is no day of the calendar",
         "UPDATE journal_lines SET entry_date = 20240230 WHERE data_no = 1 AND txn_no IN " +
             Entries(11, 3),
         "its entry_date 20240230 is no calendar date", 3},
        {"a date outside its month position",
         "UPDATE journal_lines SET month_pos = 1 WHERE data_no = 1 AND txn_no IN " + Entries(5, 4),
         "lies outside month position 1 (20240401 to 20240430)", 4},
        {"an account the chart lacks",
         "UPDATE journal_lines SET debit_code = 9870000 WHERE data_no = 1 AND txn_no IN " +
             Entries(6, 3, "max(debit_code) <> 0"),
         "its debit_code 9870000 is no account of the chart", 3},
        {"an account with postings and no classification",
         "UPDATE accounts SET class_code = 0 WHERE data_no = 1 AND code IN (SELECT DISTINCT "
         "debit_code FROM journal_lines WHERE data_no = 1 AND debit_code % 10000 = 0 AND "
         "debit_code <> 0 ORDER BY debit_code LIMIT 3)",
         "the account has postings but no classification", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const fs::path home = HomeWith("PRAGMA ignore_check_constraints = ON; " + c.sql);
        const link_test::ChildOutcome run = Run("Quorvin24ToQf54", home);
        EXPECT_EQ(run.status, 2) << run.stderrText;
        std::size_t named = 0;
        for (std::size_t at = 0; at < run.stderrText.size();) {
            const std::size_t end = run.stderrText.find('\n', at);
            const std::string line = run.stderrText.substr(at, end - at);
            if (line.starts_with("books: ") && line.find(c.row) != std::string::npos) ++named;
            at = end == std::string::npos ? end : end + 1;
        }
        EXPECT_EQ(named, c.rows) << run.stderrText;
        EXPECT_TRUE(link_test::BoxesNameTheBrokenRule(run, "Quorvin24ToQf54")) << run.stderrText;
        const std::string list = link_test::ReadFile(home / "output" / "broken_rows.txt");
        // Each row twice: in the accountant's words, and as standard error gives it.
        EXPECT_EQ(Count(list, c.row), 2 * c.rows) << list;
        // The box counts every row, and the list names each in the accountant's words too.
        const std::string counted =
            link_test::U8(u8"（") + std::to_string(c.rows) + link_test::U8(u8" 行）");
        EXPECT_NE(Boxes(run).find(counted), std::string::npos) << Boxes(run);
        EXPECT_EQ(Count(list, link_test::U8(u8"直し方：")), c.rows) << list;
    }
}

// A value a reader cannot take (a text amount) is named in the box as in standard error, with its
// column in the accountant's words and the books'; an amount a reason gives is given in yen.
TEST_F(EveryRow, TheBoxNamesWhatIsAtFaultInTheUsersWords) {
    struct Case {
        const char* program;
        const char* sql;
        const char* stderrLine;
        std::vector<const char8_t*> box;
    };
    const Case cases[] = {
        {"Quorvin24ToQf54",
         "UPDATE journal_lines SET debit_amount = '1,000' WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "books: journal_lines.debit_amount of the row data_no 1, txn_no 12, line_no 1 holds the "
         "text '1,000', not an integer",
         {u8"XMLファイルの出力に失敗しました。",
          u8"規則：整数の列には、その列に収まる整数を入れます。", u8"行：伝票日付 ",
          u8"、伝票番号 12、行番号 1、借方 ", u8"内容：holds the text '1,000', not an integer",
          u8"直し方：借方金額（debit_amount）には、その列に収まる整数を入れてください。",
          u8"表と列：journal_lines の debit_amount（data_no 1, txn_no 12, line_no 1）"}},
        {"Quorvin24ToQf54",
         "UPDATE journal_lines SET debit_tax = 900000000 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "its debit_tax 90,000 yen on a side of debit_tax_class 0",
         {u8"規則：消費税額は、税のかかる税区分の側にだけ入れます。",
          u8"内容：its debit_tax 90,000 yen on a side of debit_tax_class 0",
          u8"表と列：journal_lines の debit_tax, credit_tax（data_no 1, txn_no 12, line_no 1）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const link_test::ChildOutcome run =
            Run(c.program, HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql));
        EXPECT_EQ(run.status, 2) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.stderrLine), std::string::npos) << run.stderrText;
        for (const char8_t* words : c.box) {
            EXPECT_NE(Boxes(run).find(link_test::U8(words)), std::string::npos)
                << link_test::U8(words) << "\n"
                << Boxes(run);
        }
    }
    // The sums of an entry out of balance, in yen with their fraction.
    const link_test::ChildOutcome run = Run(
        "Quorvin24ToQa51",
        HomeWith("UPDATE journal_lines SET debit_amount = debit_amount + 5 WHERE data_no = 1 AND "
                 "txn_no = 12 AND line_no = 1"));
    EXPECT_TRUE(std::regex_search(run.stderrText,
                                  std::regex("its lines' debit_amount add up to [0-9,]+\\.0005 "
                                             "yen and their credit_amount to [0-9,]+ yen")))
        << run.stderrText;
}

}  // namespace
