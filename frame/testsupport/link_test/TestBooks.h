// Books made for one test: a home of its own holding a new books.db (output/ and settings/
// beside it), written with the demo builder's book writer or plain SQL while the link reads it,
// and the link connection opened on it as the test's user.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "books/BookWriter.h"
#include "books/SetAccess.h"
#include "books/home.h"
#include "link_test/TempDir.h"

namespace link_test {

// Yen to the ten-thousandths the books store.
constexpr long long Y(long long yen) {
    return tools::Yen(yen);
}

class TestBooks : public ::testing::Test {
protected:
    // `user` is the user the link opens the books as; empty leaves the choice to the test.
    explicit TestBooks(std::string user = {}) : m_user(std::move(user)) {}

    void SetUp() override {
        m_dir = TestFolder("books");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "output");
        std::filesystem::create_directories(m_dir / "settings");
        ASSERT_EQ(sqlite3_open((m_dir / "books.db").c_str(), &m_db), SQLITE_OK);
        std::string error;
        ASSERT_TRUE(books::CreateSchema(m_db, &error)) << error;
        m_books.Attach(m_db);
        setenv("QUORVIN_HOME", m_dir.c_str(), 1);
        if (!m_user.empty()) setenv("LINK_USER", m_user.c_str(), 1);
    }

    void TearDown() override {
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        m_books.Detach();
        sqlite3_close(m_db);
        m_db = nullptr;
        std::filesystem::remove_all(m_dir);
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }

    // Runs SQL (UTF-8, as the books keep text) on the books.
    void Exec(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        const std::string why = message != nullptr ? message : "";
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << why << "\n" << sql;
    }
    void Exec(const char8_t* sql) { Exec(std::string(reinterpret_cast<const char*>(sql))); }

    // Fails the test at the first row the book writer could not write.
    void ExpectWritten() { ASSERT_FALSE(m_books.Failed()) << m_books.Error(); }

    // Opens the link connection and answers the data set the user works on.
    StDATAINFO Connect() {
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        EXPECT_NE(sets, nullptr);
        return sets != nullptr ? *sets->GetSelectedInfo() : StDATAINFO{};
    }

    std::filesystem::path m_dir;
    sqlite3* m_db = nullptr;
    tools::BookWriter m_books;
    std::string m_user;
};

}  // namespace link_test
