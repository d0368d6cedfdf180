// Books another process holds locked: they say so, and a read fails instead of finding nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "books/BkrCmnMenu.h"
#include "books/BkrLedger.h"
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

// With the books held locked by another program past their time limit, each read that asks
// whether something is there answers a failure, never "not there"; once let go of, the same
// read finds what is there.
TEST_F(BooksHome, ReadsOfLockedBooksFailInsteadOfFindingNothing) {
    Exec(
        "INSERT INTO menus VALUES (1, 2, 30, 4);"
        "INSERT INTO user_rights VALUES ('tanaka', 30, 0, 0);"
        "INSERT INTO look_params VALUES ('tanaka', zeroblob(224));");
    OpenSelected();
    const StDATAINFO* selected = m_data->GetSelectedInfo();
    ClRuleKamoku boundBefore;
    Bind(boundBefore);

    // What the read answered: a library code, or 1 for a set or record handed out and 0 for none.
    struct Read {
        const char* what;
        std::function<long()> read;
        long whenLocked;
        long whenFree;
    };
    const std::vector<Read> reads = {
        {"a rule bound to a data set by its ID",
         [&] {
             ClRuleKamoku rule;
             return rule.SetCurDataID(selected);
         },
         BKR_ERR_IO, BKR_OK},
        {"a saved record bound to a data set by its ID",
         [&] {
             ClSaveKessansho saved;
             return saved.SetCurDataID(selected);
         },
         BKR_ERR_IO, BKR_OK},
        {"a set bound to a data set by its ID",
         [&] { return ClDataMgr::Inst()->GetSetObject(5, 1)->SetCurDataID(selected); }, BKR_ERR_IO,
         BKR_OK},
        {"the accounts of the selected data set",
         [&] {
             ClSetBase* accounts = ClDataMgr::Inst()->GetSetObject(1, 1);
             long handle = 0;
             return accounts == nullptr ? 0 : accounts->GetCursor(&handle);
         },
         BKR_ERR_IO, BKR_OK},
        {"the tax accounts of a rule's data set",
         [&] { return boundBefore.MoveReady(1, 0, 0, nullptr, nullptr, 0); }, BKR_ERR_IO, BKR_OK},
        {"a menu entry",
         [&] {
             long answer = 0;
             const StMNKINFO* entry = ClMenuMgr::Inst()->GetMenuInfo(1, 2, &answer);
             return entry != nullptr ? 1 : answer;
         },
         BKR_ERR_IO, 1},
        {"a user's right", [&] { return ClFilterMgr::Inst()->FilterCheckKengen(30); }, BKR_ERR_IO,
         0},
        {"the display parameters",
         [&] { return ClLookMgr::Inst()->GetLookParam() != nullptr ? 1 : 0; }, 0, 1},
    };

    BooksLockedElsewhere holder(m_dir / "books.db");
    ASSERT_TRUE(holder.Locked()) << "the second process could not lock the books";
    for (const Read& r : reads) EXPECT_EQ(r.read(), r.whenLocked) << r.what;
    holder.LetGo();
    for (const Read& r : reads) EXPECT_EQ(r.read(), r.whenFree) << r.what << ", let go of";
}
