// The machinery that holds books to their rules, asked as the readers ask it: every rule of a
// table tried, a look-up that cannot run never taken for a rule kept, each data set held to a rule
// on its own, twenty lines then how many more, and each row named and counted once however often
// a rule is asked in a run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "books/BookRules.h"
#include "books_fixture.h"

namespace {

class RulesMachinery : public BooksHome {
protected:
    void TearDown() override {
        if (m_reader != nullptr) sqlite3_close(m_reader);
        BooksHome::TearDown();
    }

    // A connection of the reader's own, opened once the books are as the test wants them; the
    // closing of the link's books before it starts a new run: nothing held, nothing stated.
    sqlite3* Reader() {
        if (m_reader == nullptr) {
            ClBkrConnect::Inst()->Terminate();
            EXPECT_EQ(sqlite3_open_v2((m_dir / "books.db").c_str(), &m_reader, SQLITE_OPEN_READONLY,
                                      nullptr),
                      SQLITE_OK);
        }
        return m_reader;
    }
    // A new run on the same connection.
    void NewRun() { ClBkrConnect::Inst()->Terminate(); }

    // What `ask` stated on standard error.
    static std::string Said(const std::function<void()>& ask) {
        ::testing::internal::CaptureStderr();
        ask();
        return ::testing::internal::GetCapturedStderr();
    }

    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    // Writes over the first page of `table`'s tree with what no page holds: the table is damaged
    // where a statement reads it, the rest of the books are whole.
    void Damage(const char* table) {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1,
                                     &q, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(q, 1, table, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        const long page = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        ASSERT_EQ(sqlite3_prepare_v2(m_db, "PRAGMA page_size", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        const long size = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        std::fstream books(m_dir / "books.db", std::ios::in | std::ios::out | std::ios::binary);
        books.seekp((page - 1) * size);
        const std::string garbage(size, '\xff');
        books.write(garbage.data(), garbage.size());
        ASSERT_TRUE(books.good());
    }

    sqlite3* m_reader = nullptr;
};

const books::BookRule& DepartmentKind() {
    return books::RuleOf("departments", "kind");
}

// A row breaking one rule of a table and another row breaking another: both are named, the first
// rule of the table's order is the run's first broken rule, and the table is not kept.
TEST_F(RulesMachinery, EveryRuleATableBreaksIsNamed) {
    struct Case {
        const char* table;
        const char* sql;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"accounts",
         "UPDATE accounts SET kind = 0 WHERE data_no = 7 AND code = 1120001;"
         "UPDATE accounts SET side = 3 WHERE data_no = 7 AND code = 1110000",
         "accounts of the row data_no 7, code 1120001 breaks a rule of the books: an account's "
         "kind is 0",
         "accounts of the row data_no 7, code 1110000 breaks a rule of the books: an account's "
         "side is 1"},
        {"departments",
         "UPDATE departments SET parent_code = 9 WHERE data_no = 7 AND code = 2;"
         "UPDATE departments SET kind = 5 WHERE data_no = 7 AND code = 3",
         "departments of the row data_no 7, code 2 breaks a rule of the books: a department's "
         "parent",
         "departments of the row data_no 7, code 3 breaks a rule of the books: a department's "
         "kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Exec(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        NewRun();
        bool kept = true;
        const std::string said = Said([&] { kept = books::TableKeepsRules(Reader(), 7, c.table); });
        EXPECT_FALSE(kept);
        EXPECT_NE(said.find(c.first), std::string::npos) << said;
        EXPECT_NE(said.find(c.second), std::string::npos) << said;
        EXPECT_TRUE(books::FirstBrokenRule().starts_with(c.first)) << books::FirstBrokenRule();
        // Asked again in the run, the table is still not kept.
        EXPECT_FALSE(books::TableKeepsRules(Reader(), 7, c.table));
    }
}

// Books another program holds locked, or a table damaged where a rule's statement reads it: the
// rule is not known to be kept, the look-up says why, and once the books can be read again the
// same rule is asked anew.
TEST_F(RulesMachinery, ALookUpThatCannotRunIsNoRuleKept) {
    {
        sqlite3* reader = Reader();
        BooksLockedElsewhere holder(m_dir / "books.db");
        ASSERT_TRUE(holder.Locked()) << "the second process could not lock the books";
        const std::string said = Said([&] {
            EXPECT_FALSE(books::RuleKept(reader, 7, DepartmentKind())) << "busy, one rule";
            EXPECT_FALSE(books::TableKeepsRules(reader, 7, "departments")) << "busy, the table";
        });
        EXPECT_NE(said.find("departments of data_no 7 cannot be held to the rule on kind: "),
                  std::string::npos)
            << said;
        holder.LetGo();
        EXPECT_TRUE(books::RuleKept(reader, 7, DepartmentKind())) << "once let go of";
        EXPECT_TRUE(books::TableKeepsRules(reader, 7, "departments")) << "once let go of";
    }
    sqlite3_close(m_reader);
    m_reader = nullptr;
    Damage("departments");
    sqlite3* reader = Reader();
    const std::string said = Said([&] {
        EXPECT_FALSE(books::TableKeepsRules(reader, 7, "departments")) << "damaged, the table";
        // A rule of another table whose statement reads the damaged one.
        EXPECT_FALSE(
            books::RuleKept(reader, 7, books::RuleOf("journal_lines", "debit_dept, credit_dept")))
            << "damaged, a rule reading it";
    });
    EXPECT_NE(said.find("departments of data_no 7 cannot be held to the rule on kind: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("journal_lines of data_no 7 cannot be held to the rule on debit_dept, "
                        "credit_dept: "),
              std::string::npos)
        << said;
}

// Two data sets of one run, one keeping a rule and the other breaking it, asked in either order:
// each answers for itself.
TEST_F(RulesMachinery, EachDataSetIsHeldToARuleOnItsOwn) {
    Exec(
        u8"INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, form, "
        u8"companies_act) VALUES (8, x'00112233445566778899AABBCCDDEE00', '株式会社別', 20240401, "
        u8"20250331, 0, 1);"
        u8"INSERT INTO departments(data_no, code, seq, name, parent_code, kind) VALUES "
        u8"(8, 1, 1, '本社', 0, 5);");
    const std::vector<long> orders[] = {{7, 8}, {8, 7}};
    for (const std::vector<long>& order : orders) {
        SCOPED_TRACE(std::to_string(order[0]) + " first");
        NewRun();
        for (const long dataNo : order) {
            for (int asked = 0; asked < 2; ++asked) {
                Said([&] {
                    EXPECT_EQ(books::RuleKept(Reader(), dataNo, DepartmentKind()), dataNo == 7)
                        << dataNo;
                    EXPECT_EQ(books::TableKeepsRules(Reader(), dataNo, "departments"), dataNo == 7)
                        << dataNo;
                    EXPECT_EQ(books::StateRuleBreaks(Reader(), dataNo, DepartmentKind()),
                              dataNo == 7 ? 0 : 1)
                        << dataNo;
                });
            }
        }
    }
}

// Twenty lines of rows in a run, then how many more; a rule asked again in the run names and
// counts no row a second time, whichever reader asks.
TEST_F(RulesMachinery, TwentyLinesThenHowManyMoreEachRowOnce) {
    struct Case {
        int rows;
        const char* more;  // the last line, or nullptr for none
    };
    const Case cases[] = {
        {1, nullptr},
        {20, nullptr},
        {21, "and 1 more row of departments of data_no 7 breaks the same rule (kind)"},
        {23, "and 3 more rows of departments of data_no 7 break the same rule (kind)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Exec("DELETE FROM departments WHERE code >= 100");
        for (int i = 0; i < c.rows; ++i) {
            Exec("INSERT INTO departments(data_no, code, seq, name, kind) VALUES (7, " +
                 std::to_string(100 + i) + ", 0, 'x', 5)");
        }
        NewRun();
        std::string said;
        for (int asked = 0; asked < 25; ++asked) {
            said += Said([&] {
                EXPECT_FALSE(books::RuleKept(Reader(), 7, DepartmentKind()));
                EXPECT_FALSE(books::TableKeepsRules(Reader(), 7, "departments"));
                EXPECT_EQ(books::StateRuleBreaks(Reader(), 7, DepartmentKind()), c.rows);
            });
        }
        EXPECT_EQ(Count(said, "breaks a rule of the books: a department's kind"),
                  static_cast<std::size_t>(std::min(c.rows, 20)))
            << said;
        EXPECT_EQ(Count(said, " more row"), c.more != nullptr ? 1u : 0u) << said;
        if (c.more != nullptr) {
            EXPECT_NE(said.find(c.more), std::string::npos) << said;
        }
    }
}

}  // namespace
