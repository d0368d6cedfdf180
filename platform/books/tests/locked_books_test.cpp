#include <gtest/gtest.h>

#include <string>

#include "books/BkrLink.h"
#include "books_fixture.h"

// Books another program holds locked are reported as locked, not as something else.
TEST_F(BooksHome, LockedBooksSayTheyAreLocked) {
    BooksLockedElsewhere holder(m_dir / "books.db");
    ASSERT_TRUE(holder.Locked()) << "the second process could not lock the books";

    ::testing::internal::CaptureStderr();
    const long answer = ClBkrConnect::Inst()->Initiate();
    const std::string said = ::testing::internal::GetCapturedStderr();
    holder.LetGo();

    EXPECT_EQ(answer, -1001);
    EXPECT_NE(said.find("books.db is locked by another program"), std::string::npos) << said;
    EXPECT_EQ(said.find("is not a books database"), std::string::npos) << said;
    // Once let go of, the same books open.
    EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
}
