// The schema docs/books.md gives as SQL is the schema the code makes: the same tables, indexes
// and version, so a user who makes books from the document gets books the programs read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "books/home.h"

namespace {

std::string DocumentedSchema() {
    std::ifstream in(std::string(LINK_SOURCE_DIR) + "/docs/books.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    const std::size_t section = doc.find("\n## The schema as SQL\n");
    if (section == std::string::npos) return {};
    constexpr std::string_view kOpen = "<<'SQL'\n";
    const std::size_t start = doc.find(kOpen, section);
    if (start == std::string::npos) return {};
    const std::size_t end = doc.find("\nSQL\n", start);
    if (end == std::string::npos) return {};
    return doc.substr(start + kOpen.size(), end - start - kOpen.size());
}

// The first column of every row `sql` answers, as text.
void AddRows(sqlite3* db, const char* sql, std::vector<std::string>& lines) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
}

// Every entry of sqlite_master, the version and the reference rows every home needs, as lines
// to compare.
std::vector<std::string> SchemaOf(sqlite3* db) {
    std::vector<std::string> entries;
    AddRows(db,
            "SELECT type || ' ' || name || ' ON ' || tbl_name || ': ' || coalesce(sql, '') "
            "FROM sqlite_master ORDER BY type, name",
            entries);
    AddRows(db, "SELECT 'user_version ' || user_version FROM pragma_user_version", entries);
    AddRows(db,
            "SELECT 'era ' || start_date || ' ' || name || ' ' || letter FROM eras "
            "UNION ALL SELECT 'tax rate ' || start_date || ' ' || rate FROM tax_rate_days",
            entries);
    return entries;
}

TEST(SchemaDocument, TheDocumentedSqlMakesTheSchemaTheCodeMakes) {
    const std::string sql = DocumentedSchema();
    ASSERT_FALSE(sql.empty()) << "docs/books.md has no SQL block under \"The schema as SQL\"";

    sqlite3* documented = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &documented), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(documented, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);

    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &made), SQLITE_OK);
    std::string why;
    EXPECT_TRUE(books::CreateSchema(made, &why)) << why;

    const std::vector<std::string> code = SchemaOf(made);
    EXPECT_EQ(SchemaOf(documented), code);
    EXPECT_NE(std::find(code.begin(), code.end(),
                        "user_version " + std::to_string(books::kSchemaVersion)),
              code.end());
    EXPECT_NE(
        std::find(code.begin(), code.end(), reinterpret_cast<const char*>(u8"era 20190501 令和 R")),
        code.end());
    EXPECT_NE(std::find(code.begin(), code.end(), "tax rate 20191001 10"), code.end());
    sqlite3_close(documented);
    sqlite3_close(made);
}

}  // namespace
