#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "books/BkrLink.h"
#include "books_fixture.h"

// Books another program holds locked are reported as locked, not as something else.
TEST_F(BooksHome, LockedBooksSayTheyAreLocked) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        sqlite3* db = nullptr;
        char byte = 0;
        const bool locked =
            sqlite3_open((m_dir / "books.db").c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        byte = locked ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        _exit(locked ? 0 : 1);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1) << "the second process could not lock the books";

    ::testing::internal::CaptureStderr();
    const long answer = ClBkrConnect::Inst()->Initiate();
    const std::string said = ::testing::internal::GetCapturedStderr();
    char byte = 0;
    (void)!write(done[1], &byte, 1);
    int status = 0;
    waitpid(holder, &status, 0);

    EXPECT_EQ(answer, -1001);
    EXPECT_NE(said.find("books.db is locked by another program"), std::string::npos) << said;
    EXPECT_EQ(said.find("is not a books database"), std::string::npos) << said;
    // Once let go of, the same books open.
    EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
}
