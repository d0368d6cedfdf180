// Books a user filled with their own tools, faulty in several rows at once: one run names every
// row at fault, so that the books are put right in one pass, and its box tells a desktop user, in
// the accountant's words, what is at fault, what to put right and where the whole list is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The rows standard error names that say `what`, a line each.
std::size_t RowsSaid(const link_test::ChildOutcome& run, const std::string& what) {
    std::size_t said = 0;
    for (std::size_t at = 0; at < run.stderrText.size();) {
        const std::size_t end = run.stderrText.find('\n', at);
        const std::string line = run.stderrText.substr(at, end - at);
        if (line.starts_with("books: ") && line.find(what) != std::string::npos) ++said;
        at = end == std::string::npos ? end : end + 1;
    }
    return said;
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
        const char* program = "Quorvin24ToQf54";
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
        // Month positions of none: the lines of different accounts and months, where the walk
        // reads them and where the sums by account meet them first.
        {"a month position of none",
         "UPDATE journal_lines SET month_pos = 13 WHERE data_no = 1 AND txn_no IN " + Entries(4, 3),
         "holds 13, which does not fit the field it is read into (a month position", 3},
        {"a month position of none, met by the sums",
         "UPDATE journal_lines SET month_pos = 13 WHERE data_no = 1 AND txn_no IN " + Entries(4, 3),
         "holds 13, which does not fit the field it is read into (a month position", 3,
         "Quorvin24ToQm56_U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const fs::path home = HomeWith("PRAGMA ignore_check_constraints = ON; " + c.sql);
        const link_test::ChildOutcome run = Run(c.program, home);
        EXPECT_EQ(run.status, 2) << run.stderrText;
        EXPECT_EQ(RowsSaid(run, c.row), c.rows) << run.stderrText;
        EXPECT_TRUE(link_test::BoxesNameTheBrokenRule(run, c.program)) << run.stderrText;
        const std::string list = link_test::ReadFile(home / "output" / "broken_rows.txt");
        // Each row as standard error gives it, and what it holds (内容) in the accountant's words.
        std::size_t stated = 0;
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = list.find('\n', at);
            const std::string line = list.substr(at, end - at);
            if (!line.starts_with(link_test::U8(u8"内容："))) {
                stated += line.find(c.row) != std::string::npos ? 1 : 0;
            }
            at = end == std::string::npos ? end : end + 1;
        }
        EXPECT_EQ(stated, c.rows) << list;
        EXPECT_EQ(Count(list, link_test::U8(u8"内容：")), c.rows) << list;
        // The box counts every row, and the list names each in the accountant's words too.
        const std::string counted =
            link_test::U8(u8"（") + std::to_string(c.rows) + link_test::U8(u8" 行）");
        EXPECT_NE(Boxes(run).find(counted), std::string::npos) << Boxes(run);
        EXPECT_EQ(Count(list, link_test::U8(u8"直し方：")), c.rows) << list;
    }
}

// Standard error names twenty rows and counts the rest; the list names every row, however many,
// and the box counts them all: lines at no month position (values that do not fit their column)
// and lines dated on no day of the calendar (a rule a reader holds).
TEST_F(EveryRow, StandardErrorNamesTwentyRowsTheListEvery) {
    struct Case {
        const char* set;  // what makes a line of a single-line entry break the rule
        const char* program;
        const char* named;  // what each named row says
        const char* more;   // what the line of how many more says after its count
    };
    const Case cases[] = {
        {"month_pos = 13", "Quorvin24ToQm56_U", "holds 13, which does not fit",
         "of journal_lines of data_no 1 hold no month position"},
        {"entry_date = 20240230", "Quorvin24ToQf54", "is no calendar date",
         "of journal_lines of data_no 1 break the same rule (entry_date, month_pos)"},
    };
    for (const Case& c : cases) {
        for (const int lines : {20, 21, 40}) {
            SCOPED_TRACE(std::string(c.set) + ", " + std::to_string(lines) + " lines");
            const fs::path home = HomeWith(
                std::string("PRAGMA ignore_check_constraints = ON; UPDATE journal_lines SET ") +
                c.set +
                " WHERE data_no = 1 AND txn_no IN (SELECT txn_no FROM journal_lines WHERE "
                "data_no = 1 GROUP BY txn_no HAVING count(*) = 1 AND max(month_pos) BETWEEN 1 AND "
                "12 ORDER BY txn_no LIMIT " +
                std::to_string(lines) + ")");
            const link_test::ChildOutcome run = Run(c.program, home);
            EXPECT_EQ(RowsSaid(run, c.named), 20u) << run.stderrText;
            std::string more = c.more;
            if (lines == 21) more = std::regex_replace(more, std::regex(" (hold|break) "), " $1s ");
            more = "books: and " + std::to_string(lines - 20) + " more row" +
                   (lines == 21 ? " " : "s ") + more + "\n";
            EXPECT_EQ(Count(run.stderrText, more), lines > 20 ? 1u : 0u) << run.stderrText;
            const std::string counted =
                link_test::U8(u8"（") + std::to_string(lines) + link_test::U8(u8" 行）");
            EXPECT_NE(Boxes(run).find(counted), std::string::npos) << Boxes(run);
            const std::string list = link_test::ReadFile(home / "output" / "broken_rows.txt");
            const auto all = static_cast<std::size_t>(lines);
            EXPECT_EQ(Count(list, c.named), all) << list;
            EXPECT_EQ(Count(list, link_test::U8(u8"内容：")), all) << list;
            EXPECT_NE(list.find("\n" + std::to_string(lines) + ". "), std::string::npos) << list;
            EXPECT_EQ(list.find("\n" + std::to_string(lines + 1) + ". "), std::string::npos)
                << list;
        }
    }
}

// A list that cannot be written (a folder stands where it goes) is given whole on standard error,
// after the twenty rows standard error names of a rule, and the box says it is there: no row is
// named nowhere.
TEST_F(EveryRow, AListThatCannotBeWrittenIsWholeOnStandardError) {
    const int lines = 40;
    const fs::path home = HomeWith(
        "PRAGMA ignore_check_constraints = ON; UPDATE journal_lines SET entry_date = 20240230 "
        "WHERE data_no = 1 AND txn_no IN (SELECT txn_no FROM journal_lines WHERE data_no = 1 "
        "GROUP BY txn_no HAVING count(*) = 1 AND max(month_pos) BETWEEN 1 AND 12 ORDER BY txn_no "
        "LIMIT " +
        std::to_string(lines) + ")");
    fs::create_directories(home / "output" / "broken_rows.txt");
    const link_test::ChildOutcome run = Run("Quorvin24ToQf54", home);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_TRUE(fs::is_empty(home / "output" / "broken_rows.txt"));
    // Twenty rows said, then why the list is not written, and every row of it with its reason.
    EXPECT_EQ(RowsSaid(run, "is no calendar date"), 20u) << run.stderrText;
    const std::string why = "books: the list of the " + std::to_string(lines) +
                            " rows at fault could not be written to " +
                            (home / "output" / "broken_rows.txt").string();
    const std::size_t at = run.stderrText.find(why);
    ASSERT_NE(at, std::string::npos) << run.stderrText;
    const std::string list = run.stderrText.substr(at);
    EXPECT_EQ(Count(list, "is no calendar date"), static_cast<std::size_t>(lines)) << list;
    EXPECT_EQ(Count(list, link_test::U8(u8"内容：")), static_cast<std::size_t>(lines)) << list;
    for (int row = 1; row <= lines; ++row) {
        EXPECT_NE(list.find("\n" + std::to_string(row) + ". "), std::string::npos) << row;
    }
    EXPECT_NE(
        Boxes(run).find(link_test::U8(u8"規則に反する行の一覧は、標準エラー出力にあります。")),
        std::string::npos)
        << Boxes(run);
}

// The list is written whole and committed before the viewer is started on it: a stand-in viewer,
// run to its end as it is started, copies what it finds under the name it is given.
TEST_F(EveryRow, TheViewerOpensTheWholeList) {
    const fs::path viewer = m_work / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\ncp \"$1\" \"$0.seen\" || echo none > \"$0.seen\"\n";
    fs::permissions(viewer, fs::perms::owner_all);
    const fs::path home = HomeWith(
        "PRAGMA ignore_check_constraints = ON; UPDATE journal_lines SET entry_date = 20240230 "
        "WHERE data_no = 1 AND txn_no IN " +
        Entries(11, 3));
    link_test::ChildOptions options;
    options.env = {"LINK_TEXT_VIEWER=" + viewer.string(), "LINK_SCRIPT_RUNS_PROCESSES=1"};
    const link_test::ChildOutcome run = link_test::RunProgram(
        link_test::BinDir() / "Quorvin24ToQf54", home, "demo-corp", m_work,
        {"12345,1025,7," + cp932::ToUtf8(link_test::Drive(m_work / "out.xml"))}, "key F12\n",
        options);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    const std::string list = link_test::ReadFile(home / "output" / "broken_rows.txt");
    EXPECT_EQ(Count(list, "is no calendar date"), 3u) << list;
    const std::string seen = link_test::ReadFile(m_work / "viewer.sh.seen");
    EXPECT_TRUE(seen == list) << "the viewer found: " << seen;
}

// What a row holds is told in the accountant's words: a value a reader cannot take (a text amount)
// as the row holds it, amounts in yen, dates as dates, the sums of a data set's balances, and what
// a reader found of a line's date with the days of its month.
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
          u8"、伝票番号 12、行番号 1、借方 ", u8"内容：借方金額 文字列「1,000」\\n",
          u8"直し方：借方金額（debit_amount）には、その列に収まる整数を入れてください。",
          u8"表と列：journal_lines の debit_amount（data_no 1, txn_no 12, line_no 1）"}},
        {"Quorvin24ToQf54",
         "UPDATE journal_lines SET debit_tax = 900000000 WHERE data_no = 1 AND txn_no = 12 AND "
         "line_no = 1",
         "its debit_tax 90,000 yen on a side of debit_tax_class 0",
         {u8"規則：消費税額は、税のかかる税区分の側にだけ入れます。",
          u8"内容：借方消費税額 90,000 円、貸方消費税額 0 円\\n",
          u8"表と列：journal_lines の debit_tax, credit_tax（data_no 1, txn_no 12, line_no 1）"}},
        // A column's term is its table's; a column of another table is named by its own, and an
        // apostrophe opens no quoted value.
        {"Quorvin24ToQf54",
         "UPDATE opening_balances SET debit_amount = debit_amount + 10000 WHERE data_no = 1 AND "
         "code = 1110000",
         "its debit_amount add up to",
         {u8"行：会計データ番号 1 のすべての行\\n",
          u8"内容：期首借方残高の合計 27,500,001 円、期首貸方残高の合計 27,500,000 円（13 "
          u8"行）\\n"}},
        {"Quorvin24ToQf54",
         "UPDATE journal_lines SET month_pos = 1 WHERE data_no = 1 AND txn_no = (SELECT "
         "min(txn_no) FROM journal_lines WHERE data_no = 1 AND month_pos = 5)",
         "lies outside month position 1",
         {u8"内容：伝票日付 2024/08/05 は、月区分 1 の月（2024/04/01～2024/04/30）の外です（"
          u8"会計データの期首日 2024/04/01、期末日 2025/03/31、締め日 31）\\n"}},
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

// A row is named as the accountant knows it, by its number and its name: an asset of the
// register, a line of an individual's statements, a breakdown under its asset.
TEST_F(EveryRow, EachRowIsNamedByItsNumberAndName) {
    const every_program::BrokenBooks cases[] = {
        {"Quorvin24ToQn57", "demo-corp",
         "UPDATE fixed_assets SET accumulated_depreciation = 700000000000 WHERE data_no = 1 AND "
         "asset_no = 1",
         "books: fixed_assets of the row data_no 1, asset_no 1 breaks a rule",
         "set 1007 PATH\nclick 1005\n", 2, nullptr, "行：資産番号 1「本社社屋」"},
        {"Quorvin24ToQb52", "demo-blue",
         "UPDATE individual_statement_lines SET item_code = 130 WHERE data_no = 2 AND form = 3 AND "
         "statement = 0 AND part = 0 AND line_no = 43",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 43 breaks a rule",
         "key F12\n", 2, nullptr, "行：青色申告決算書（一般用）の損益計算書 43 行目「"},
    };
    for (const every_program::BrokenBooks& c : cases) {
        every_program::ExpectBooksRefused(c, HomeWith(c.sql), m_work);
    }
}

}  // namespace
