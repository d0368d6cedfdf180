// The consumption-tax link on the demo books and the guide's books: for every user, windows of
// each kind and both sales methods, the run that takes the lines that are no taxable purchase
// from the journal's one read writes the same file, tells the same and steps through as many
// lines as the run that walks them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../sweep/GuideBooks.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Told {
    int status = -1;
    std::string file;
    std::vector<std::string> transcript, captions;
    std::string stderrText;
    std::vector<std::pair<std::string, long long>> passes;
};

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

    Told Run(const fs::path& home, const std::string& user, int from, int to, int method,
             bool walked) {
        fs::create_directories(m_work);
        fs::remove(m_work / "out.xml");
        fs::remove(m_work / "passes.txt");
        fs::remove_all(home / "settings");
        fs::create_directories(home / "settings");
        const std::string script =
            "set 1014 " + std::to_string(from) + "\nset 1016 " + std::to_string(to) + "\nclick " +
            std::to_string(method) + "\nset 1008 " +
            cp932::ToUtf8(link_test::Drive(m_work / "out.xml")) + "\nkey F12\n";
        link_test::ChildOptions options;
        options.cwd = m_work;
        options.timeoutSeconds = 120;
        if (walked) options.env.push_back("LINK_JOURNAL_WALKED=1");
        options.env.push_back("LINK_JOURNAL_WALK_REPORT=" + (m_work / "passes.txt").string());
        const link_test::ChildOutcome run = link_test::RunProgram(
            link_test::BinDir() / "Quorvin24ToQa51", home, user, m_work, {}, script, options);
        Told told{run.status, "", run.transcript, run.captions, run.stderrText, {}};
        if (fs::exists(m_work / "out.xml")) told.file = link_test::ReadFile(m_work / "out.xml");
        std::ifstream passes(m_work / "passes.txt");
        std::string way;
        long long lines = 0;
        while (passes >> way >> lines) told.passes.emplace_back(way, lines);
        return told;
    }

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
                const Told walked = Run(home, user, w.from, w.to, w.method, true);
                const Told read = Run(home, user, w.from, w.to, w.method, false);
                EXPECT_EQ(walked.status, 0) << walked.stderrText;
                EXPECT_FALSE(walked.file.empty());
                EXPECT_EQ(read.status, walked.status);
                EXPECT_EQ(read.file, walked.file);
                EXPECT_EQ(read.transcript, walked.transcript);
                EXPECT_EQ(read.captions, walked.captions);
                EXPECT_EQ(read.stderrText, walked.stderrText);
                EXPECT_EQ(walked.passes.size(), 1u);
                EXPECT_EQ(read.passes.size(), 1u);
                if (walked.passes.size() != 1 || read.passes.size() != 1) continue;
                EXPECT_EQ(walked.passes[0].first, "walked");
                EXPECT_EQ(read.passes[0].first, "read");
                EXPECT_EQ(read.passes[0].second, walked.passes[0].second);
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
