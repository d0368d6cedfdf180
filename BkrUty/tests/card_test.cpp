/*
 * Search-card tests for the S and M families of ClDBProcHpr. A helper keeps its added cards,
 * screens and user lists to itself, and they reach the search_screens and search_cards tables only
 * once the helper is destroyed or switches books, which Count checks through a separate sqlite
 * connection. Other tests cover the codes given for a screen that does not exist, screen numbers
 * outside a byte, the caching of the chosen screen, a list walk that fails partway, and switching
 * to a copy of another data set with SetCopyData.
 */
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BkrUty/DBProcHpr.h"
#include "bkruty_fixture.h"
#include "books/SetAccess.h"

using BkrUty::ClDBProcHpr;

namespace {

StKENSAKUCARDSINFO CardS(const char* name) {
    StKENSAKUCARDSINFO card{};
    // Copying at most size-1 bytes into the zeroed struct always leaves name terminated.
    std::strncpy(card.name, name, sizeof card.name - 1);
    // conditions and extra get distinct values so a round trip can show that both were kept.
    card.conditions[0] = 0x11;
    card.extra = 0x2233;
    return card;
}

StKENSAKUCARDMINFO CardM(const char* name) {
    StKENSAKUCARDMINFO card{};
    std::strncpy(card.name, name, sizeof card.name - 1);
    card.extra = 0x44;
    return card;
}

// One value of the books, read apart from the connection.
long Count(const fs::path& home, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open((home / "books.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // -1 stays when prepare or step fails, so a missing row never reads as a count of 0.
    long value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        // Only the first column of the first row is read.
        value = static_cast<long>(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Deletes every card pointer its array holds when it leaves scope, including when an ASSERT ends
// the test early.
template <class Card>
struct Owned {
    CArray<Card*, Card*> cards;
    ~Owned() {
        for (std::intptr_t i = 0; i < cards.GetSize(); ++i) delete cards[i];
    }
};

}  // namespace

TEST_F(BkrUtyHome, CardsAreAddedToAScreenMadeOnce) {
    {
        // The inner scope ends the helper before the file checks below it run.
        ClDBProcHpr helper(0);
        StKENSAKUCARDSINFO first = CardS("first");
        StKENSAKUCARDSINFO second = CardS("second");
        // The screen does not exist: the first card makes it, the second finds it current (a
        // second screen 7 would be refused by the card set).
        EXPECT_EQ(helper.AddCardS(7, &first), 0);
        EXPECT_EQ(helper.AddCardS(7, &second), 0);
        // Unary plus promotes the field, so it is compared and printed as a number, and cards are
        // numbered 1 and 2 in the order they were added.
        EXPECT_EQ(+first.cardNo, 1);
        EXPECT_EQ(+second.cardNo, 2);
        StKENSAKUCARDMINFO m = CardM("m");
        EXPECT_EQ(helper.AddCardM(7, &m), 0);

        Owned<StKENSAKUCARDSINFO> list;
        int count = -1;
        EXPECT_EQ(helper.GetCardSList(7, &list.cards, &count), 0);
        ASSERT_EQ(count, 2);
        ASSERT_EQ(list.cards.GetSize(), 2);
        EXPECT_STREQ(list.cards[1]->name, "second");
        EXPECT_EQ(list.cards[1]->extra, 0x2233);
        EXPECT_EQ(list.cards[1]->conditions[0], 0x11);

        // The change to conditions is what the reloaded card must show as 0x55 after the
        // reconnect.
        second.conditions[0] = 0x55;
        EXPECT_EQ(helper.EditCardS(7, &second), 0);
        // Screens 3 and 7 are given in that order, and GetCardSScrNo reads 7 back as the second
        // entry.
        StCARDSCRINFO screens[] = {{3}, {7}};
        EXPECT_EQ(helper.SetCardSScrNo(7, &second, screens, 2), 0);
        StCARDUSERINFO users[1] = {};
        std::strcpy(users[0].userId, "tester");
        EXPECT_EQ(helper.SetCardSUserId(7, &second, users, 1), 0);
        EXPECT_EQ(helper.RemoveCardS(7, &first), 0);
        // Nothing is written before the helper goes away.
        EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards"), 0);
    }
    // There is a single S screen even though AddCardS was called twice for 7.
    EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_screens WHERE family = 'S'"), 1);
    EXPECT_EQ(Count(m_dir, "SELECT screen_no FROM search_screens WHERE family = 'S'"), 7);
    EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards WHERE family = 'S'"), 1);
    EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards WHERE family = 'M'"), 1);
    // The M card is stored under data set 2, the one the fixture selects for tester.
    EXPECT_EQ(Count(m_dir, "SELECT data_no FROM search_cards WHERE family = 'M'"), 2);

    // The statement changes nothing, and Change is used here only to reconnect so the connection
    // reads what the helper wrote.
    Change("SELECT 1");
    ClDBProcHpr helper(0);
    Owned<StKENSAKUCARDSINFO> list;
    int count = 0;
    EXPECT_EQ(helper.GetCardSList(7, &list.cards, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list.cards[0]->name, "second");
    EXPECT_EQ(list.cards[0]->conditions[0], 0x55);
    StCARDSCRINFO* screens = nullptr;
    unsigned long n = 0;
    EXPECT_EQ(helper.GetCardSScrNo(7, list.cards[0], &screens, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(+screens[1].screenNo, 7);
    StCARDUSERINFO* users = nullptr;
    EXPECT_EQ(helper.GetCardSUserId(7, list.cards[0], &users, &n), 0);
    ASSERT_EQ(n, 1u);
    EXPECT_STREQ(users[0].userId, "tester");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyHome, MissingScreenCodes) {
    ClDBProcHpr helper(0);
    StKENSAKUCARDSINFO card = CardS("c");
    StKENSAKUCARDMINFO cardM = CardM("c");
    StCARDSCRINFO* screens = nullptr;
    StCARDUSERINFO* users = nullptr;
    unsigned long n = 0;
    StCARDSCRINFO entry{1};
    struct Case {
        const char* what;
        long result;
        long recorded;  // the last error afterwards (-1 is not recorded over the screen choice)
    };
    // Every call names screen 9, which does not exist, and the last column gives the error code
    // recorded afterwards.
    const std::vector<std::pair<Case, std::function<long()>>> cases = {
        {{"get user IDs S", -1, 0}, [&] { return helper.GetCardSUserId(9, &card, &users, &n); }},
        {{"get user IDs M", -1, 0}, [&] { return helper.GetCardMUserId(9, &cardM, &users, &n); }},
        {{"remove S", 5010, 5010}, [&] { return helper.RemoveCardS(9, &card); }},
        {{"remove M", 5010, 5010}, [&] { return helper.RemoveCardM(9, &cardM); }},
        {{"edit S", -5021, -5021}, [&] { return helper.EditCardS(9, &card); }},
        {{"get screens M", -5021, -5021},
         [&] { return helper.GetCardMScrNo(9, &cardM, &screens, &n); }},
        {{"set screens S", -5021, -5021},
         [&] { return helper.SetCardSScrNo(9, &card, &entry, 1); }},
        {{"set users M", -5021, -5021},
         [&] { return helper.SetCardMUserId(9, &cardM, nullptr, 0); }},
        {{"no card", -1003, -1003}, [&] { return helper.EditCardS(9, nullptr); }},
    };
    // Six of these cases, the 5010 and -5021 ones, each put up a box, while the -1 and -1003 ones
    // do not, as the box count below shows.
    for (const auto& [c, call] : cases) {
        EXPECT_EQ(call(), c.result) << c.what;
        EXPECT_EQ(LastError(), c.recorded) << c.what;
    }
    // Listing a missing screen appends nothing and is no failure.
    Owned<StKENSAKUCARDSINFO> list;
    int count = -1;
    // For a screen that does not exist, count is still set to 0 and the array is left as it was.
    EXPECT_EQ(helper.GetCardSList(9, &list.cards, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.cards.GetSize(), 0);
    // The codes raised for a missing screen are shown as the library's failures.
    EXPECT_EQ(m_boxes.size(), 6u);
}

TEST_F(BkrUtyHome, ScreenIsLookedUpOnlyWhenItsNumberChanges) {
    // The card set is reached directly, outside the helper.
    auto* cards = books::GetSet<ClSetKensakuCardS>(ClSetMgr::Inst());
    ASSERT_NE(cards, nullptr);
    ClDBProcHpr helper(0);
    StKENSAKUCARDSINFO card = CardS("c");
    // Choosing a screen that does not exist is accepted with 0.
    EXPECT_EQ(helper.SelectGamenS(7), 0);
    // Screen 7 appears behind the helper's back: choosing 7 again does not look for it.
    StKENSAKUGAMENSINFO screen{7, {}};
    // The screen is added straight to the card set, so the helper does not know about it.
    ASSERT_EQ(cards->AddGamenS(&screen, nullptr), 0);
    EXPECT_EQ(helper.SelectGamenS(7), 0);
    // The same code a missing screen gives, because the helper kept its earlier lookup of 7.
    EXPECT_EQ(helper.EditCardS(7, &card), -5021);
    // 8 and then 7 again looks it up: the card set now answers for an unknown card.
    EXPECT_EQ(helper.SelectGamenS(8), 0);
    EXPECT_EQ(helper.SelectGamenS(7), 0);
    // The screen is found now, and 5000 comes from the card set for card c, which it does not
    // hold.
    EXPECT_EQ(helper.EditCardS(7, &card), 5000);
}

TEST_F(BkrUtyHome, ScreenNumbersOutsideAByteAreRefused) {
    {
        ClDBProcHpr helper(0);
        StKENSAKUCARDSINFO card = CardS("c");
        EXPECT_EQ(helper.AddCardS(7, &card), 0);
        // All three values lie outside 0 to 255 and are refused by both the add and the select.
        for (int screenNo : {300, -1, 256}) {
            StKENSAKUCARDSINFO other = CardS("x");
            EXPECT_EQ(helper.AddCardS(screenNo, &other), -1003) << screenNo;
            EXPECT_EQ(helper.SelectGamenS(screenNo), -1003) << screenNo;
        }
        Owned<StKENSAKUCARDSINFO> list;
        int count = 0;
        // 300 minus 256 is 44, so an empty list for 44 and a single screen 7 in the file show that
        // 300 was not cut down to a byte.
        EXPECT_EQ(helper.GetCardSList(44, &list.cards, &count), 0);
        EXPECT_EQ(count, 0);
    }
    // Screen 300 did not become screen 44.
    EXPECT_EQ(Count(m_dir, "SELECT group_concat(screen_no) FROM search_screens"), 7);
}

TEST_F(BkrUtyHome, CardListThatFailsLeavesTheArray) {
    // Screen 7 holds a card named good and a card named damaged, whose data blob is far shorter,
    // and the list walk is expected to fail on the second.
    Change(
        "INSERT INTO search_screens VALUES (2, 'M', 7);"
        "INSERT INTO search_cards VALUES (2, 'M', 1, 7, 'good', zeroblob(552));"
        "INSERT INTO search_cards VALUES (2, 'M', 2, 7, 'damaged', zeroblob(10))");
    ClDBProcHpr helper(0);
    Owned<StKENSAKUCARDMINFO> list;
    // A card already in the array before the call, owned by Owned like every other entry.
    StKENSAKUCARDMINFO* mine = new StKENSAKUCARDMINFO(CardM("mine"));
    list.cards.Add(mine);
    int count = -1;
    // The failure gives -1000 with count 0, and neither card is appended, so only the card already
    // there remains.
    EXPECT_EQ(helper.GetCardMList(7, &list.cards, &count), -1000);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(list.cards.GetSize(), 1);
    EXPECT_EQ(list.cards[0], mine);
    EXPECT_EQ(LastError(), -1000);
    EXPECT_EQ(m_boxes.size(), 1u);
    // The screen stays usable: the cursor of the failed walk was released.
    StKENSAKUCARDMINFO card = CardM("new");
    EXPECT_EQ(helper.AddCardM(7, &card), 0);
    // Card numbers go on after the two stored cards, so the new one is 3.
    EXPECT_EQ(+card.cardNo, 3);
}

TEST_F(BkrUtyHome, CopyChangesOnlyAfterCursorsAndCardsAreLetGo) {
    // Account 1130000 goes into data set 2 only, which tells the two books apart below.
    Change(
        "INSERT INTO accounts(data_no, code, formal_name, side, class_code) VALUES "
        "(2, 1130000, 'a', 1, 0)");
    {
        ClDBProcHpr helper(0);
        StKAMOKUINFO account{};
        EXPECT_EQ(helper.OpenKmkLookup(), 0);
        StFINDINFO all{};
        // The same find condition that AllCodes builds in the master tests.
        all.item = 2;
        all.comparison = 4;
        all.valueType = 3;
        EXPECT_EQ(helper.WalkKmk(&all, &account, 1), 0);
        StKENSAKUCARDSINFO card = CardS("current");
        EXPECT_EQ(helper.AddCardS(7, &card), 0);

        // The copy of the year before replaces the current books.
        EXPECT_EQ(helper.SetCopyData(1), 0);
        // The switch closes every cursor slot.
        for (int slot = 0; slot < ClDBProcHpr::kCursorSlots; ++slot) {
            EXPECT_EQ(helper.GetCursorHandle(slot), ClDBProcHpr::kNoCursor) << slot;
        }
        // The card made before the switch is written under data set 2 during the switch, not only
        // when the helper ends.
        EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards WHERE data_no = 2"), 1);
        EXPECT_EQ(helper.WalkKmk(&all, &account, 1), 0);
        // 1110000 is the only account of data set 1.
        EXPECT_EQ(+account.code, 1110000);
        EXPECT_EQ(helper.OpenKmkLookup(), 0);
        StKENSAKUCARDSINFO copied = CardS("copy");
        EXPECT_EQ(helper.AddCardS(7, &copied), 0);
        // The copy has its own card numbering, which starts again at 1.
        EXPECT_EQ(+copied.cardNo, 1);

        // Back to the current books: the copy's cursors and cards go before the copy does.
        EXPECT_EQ(helper.SetCopyData(0), 0);
        EXPECT_EQ(helper.GetCursorHandle(ClDBProcHpr::kKmkLookup), ClDBProcHpr::kNoCursor);
        // Going back writes the copy's card under data set 1.
        EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards WHERE data_no = 1"), 1);
        EXPECT_EQ(helper.WalkKmk(&all, &account, 1), 0);
        // The walk reads the current books again, whose only account is 1130000.
        EXPECT_EQ(+account.code, 1130000);
        EXPECT_EQ(helper.Init(0, "", 1), 1);
        EXPECT_EQ(helper.AddCardS(8, &copied), 0);
    }
    // After Init, the card for screen 8 is also written under data set 1, which gives two rows
    // there.
    EXPECT_EQ(Count(m_dir, "SELECT count(*) FROM search_cards WHERE data_no = 1"), 2);
    EXPECT_TRUE(m_boxes.empty());
}
