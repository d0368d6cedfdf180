// The consumption-tax link on the demo books and the guide's books: for every user, windows of
// each kind and both sales methods, the run that takes the lines that are no taxable purchase
// from the journal's one read writes the same file, tells the same and steps through as many
// lines as the run that walks them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "../sweep/GuideBooks.h"
#include "link_test/AppSupport.h"
#include "link_test/JournalWalkRuns.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The calendar month the first month of the user's selected year ends in, as the window's
// spinners name it: a year that starts after its closing day ends its first month in the next.
int FirstMonth(const fs::path& home, const std::string& user) {
    sqlite3* db = nullptr;
    int month = 0;
    if (sqlite3_open_v2((home / "books.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT d.period_start, d.closing_day FROM users u JOIN data_sets d "
                           "ON d.data_no = u.selected_data_no WHERE u.user_id = ?1",
                           -1, &q, nullptr);
        sqlite3_bind_text(q, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q) == SQLITE_ROW) {
            const long start = static_cast<long>(sqlite3_column_int64(q, 0));
            const long closing = static_cast<long>(sqlite3_column_int64(q, 1));
            month = static_cast<int>(start / 100 % 100);
            if (start % 100 > closing) month = month % 12 + 1;
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return month;
}

class OneReadBooks : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(m_work); }

    // Each user's year, whole (by either sales method), its halves, a month inside it and its
    // last month: both ways tell the same, and the one read is what the walk is compared with.
    void ExpectSameAsWalked(const fs::path& home, const std::vector<std::string>& users) {
        for (const std::string& user : users) {
            const int first = FirstMonth(home, user);
            ASSERT_NE(first, 0) << user;
            const auto month = [&](int after) { return (first - 1 + after) % 12 + 1; };
            const struct {
                int from, to, method;
            } windows[] = {{month(0), month(11), 1034}, {month(0), month(11), 1035},
                           {month(0), month(5), 1034},  {month(6), month(11), 1034},
                           {month(2), month(2), 1034},  {month(11), month(11), 1034}};
            for (const auto& w : windows) {
                SCOPED_TRACE(user + " window " + std::to_string(w.from) + " to " +
                             std::to_string(w.to) + " method " + std::to_string(w.method));
                const link_test::WalkRunTold walked =
                    link_test::RunWalkOrRead(home, user, m_work, w.from, w.to, w.method, true);
                const link_test::WalkRunTold read =
                    link_test::RunWalkOrRead(home, user, m_work, w.from, w.to, w.method, false);
                EXPECT_EQ(walked.status, 0) << walked.stderrText;
                EXPECT_FALSE(walked.file.empty());
                link_test::ExpectToldAsWalked(read, walked, "read");
            }
        }
    }

    const fs::path m_work = link_test::TestFolder("oneread");
};

// The users whose data sets are exempt from the tax (demo-white, the guide's sakura and kenichi)
// are refused at the link's first check, by either way alike.
TEST_F(OneReadBooks, DemoBooksAsWalked) {
    link_test::TempHome demo;
    ASSERT_TRUE(demo.ok());
    ExpectSameAsWalked(demo.home(), {"demo-corp", "demo-blue", "demo-general", "demo-simple",
                                     "demo-corp2", "demo-corp-2017"});
}

TEST_F(OneReadBooks, GuideBooksAsWalked) {
    const fs::path home = m_work / "guide";
    ASSERT_TRUE(sweep::MakeGuideHome(home));
    ExpectSameAsWalked(home, {"komorebi", "yamabiko", "minori"});
}

}  // namespace
