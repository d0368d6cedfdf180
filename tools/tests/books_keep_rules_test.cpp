// Every book the repository makes keeps every rule of the books: the demo home and the synthetic
// books, each data set of them held to each rule's own statement.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "books/BookRules.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The rows of every rule that `db` breaks, by data set; empty when it keeps them all.
void ExpectEveryRuleKept(const fs::path& books) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(books.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<long> dataNos;
    {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT data_no FROM data_sets", -1, &q, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(q) == SQLITE_ROW) dataNos.push_back(sqlite3_column_int64(q, 0));
        sqlite3_finalize(q);
    }
    EXPECT_FALSE(dataNos.empty());
    for (const long dataNo : dataNos) {
        for (const books::BookRule& rule : books::BookRules()) {
            if (!rule.Stated()) continue;
            EXPECT_EQ(books::StateRuleBreaks(db, dataNo, rule), 0)
                << books << ", data_no " << dataNo << ": " << rule.table << " (" << rule.columns
                << ") " << rule.words;
        }
    }
    sqlite3_close(db);
}

class BooksKeepRules : public ::testing::Test {
protected:
    void SetUp() override { m_dir = link_test::MakeTempDir("books_rules_"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(BooksKeepRules, TheDemoHomeAndTheSyntheticBooksKeepEveryRule) {
    const fs::path bin = link_test::BinDir();
    ASSERT_EQ(std::system(("'" + (bin / "MakeDemoHome").string() + "' '" +
                           (m_dir / "demo").string() + "' >/dev/null")
                              .c_str()),
              0);
    ExpectEveryRuleKept(m_dir / "demo" / "books.db");
    ASSERT_EQ(std::system(("'" + (bin / "MakeSyntheticBooks").string() +
                           "' --lines 3000 --accounts 200 --departments 5 --assets 40 '" +
                           (m_dir / "synthetic").string() + "' >/dev/null")
                              .c_str()),
              0);
    ExpectEveryRuleKept(m_dir / "synthetic" / "books.db");
}

}  // namespace
