// Values of the books that do not fit their fields, and books that cannot be read where they lie,
// seen from a whole program run: result 2, no file, and the books' own reason on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "link_test/AppSupport.h"

namespace {

namespace fs = std::filesystem;

using link_test::ChildOptions;
using link_test::ChildOutcome;
using link_test::DemoHomeRun;

// Books in WAL mode need their -wal and -shm files beside them even to be read: in a folder the
// program may not write, the reason says so, with the folder and the system's why.
class BooksRunFaults : public DemoHomeRun {
protected:
    // A run of `program` as `user` on `home` writing `out.xml` of the work folder.
    ChildOutcome RunOn(const char* program, const fs::path& home, const char* user,
                       const ChildOptions& options = {}) {
        return link_test::RunProgram(link_test::BinDir() / program, home, user, m_work,
                                     {"12345,1025,7," + Path("out.xml")}, "key F12\n", options);
    }
};

// One value of the demo books that does not fit, and the reason a run on them gives.
struct SpoiledBooks {
    const char* program;
    const char* user;
    const char* sql;
    const char* reason;
};

TEST_F(BooksRunFaults, AValueThatDoesNotFitEndsTheRunWithItsReason) {
    const SpoiledBooks cases[] = {
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = -1 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.class_code of the row data_no 1, code 1110000 holds -1, which does not "
         "fit the field it is read into (0 to 4294967295)"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET class_code = 4294967296 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.class_code of the row data_no 1, code 1110000 holds 4294967296,"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE accounts SET side = 256 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.side of the row data_no 1, code 1110000 holds 256,"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE users SET selected_data_no = 'one' WHERE user_id = 'demo-corp'",
         "users.selected_data_no of the row user_id 'demo-corp' holds the text 'one', not an "
         "integer"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET txn_no = 2147483648 WHERE data_no = 6 AND txn_no = 2 AND "
         "line_no = 1",
         "books: journal_lines.txn_no of the row data_no 6, txn_no 2147483648, line_no 1 holds "
         "2147483648, which does not fit the field it is read into (-2147483648 to 2147483647)"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET line_no = -2147483649 WHERE data_no = 6 AND txn_no = 2 AND "
         "line_no = 1",
         "books: journal_lines.line_no of the row data_no 6, txn_no 2, line_no -2147483649 holds "
         "-2147483649,"},
    };
    for (const SpoiledBooks& c : cases) {
        SCOPED_TRACE(c.sql);
        const fs::path home =
            HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        const ChildOutcome run = RunOn(c.program, home, c.user);
        EXPECT_EQ(run.status, 2) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        EXPECT_FALSE(fs::exists(m_work / "out.xml"));
    }
}

TEST_F(BooksRunFaults, WalBooksInAFolderNoOneMayWriteSayWhy) {
    const fs::path home = HomeWith("PRAGMA journal_mode = WAL");
    ChildOptions options;
    std::vector<std::string> args = {"12345,1025,7," + Path("out.xml")};
    const fs::path exe = link_test::BinDir() / "Quorvin24ToQf54";
    // The superuser writes anywhere: the program runs as nobody, who owns the books but not
    // the folder they are in.
    // Every folder above the work and the home is opened for passage to nobody while it runs.
    std::vector<std::pair<fs::path, mode_t>> closed;
    auto openForPassage = [&](const fs::path& folder) {
        for (fs::path at = folder.parent_path(); at != at.root_path(); at = at.parent_path()) {
            struct stat st {};
            if (stat(at.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) {
                closed.emplace_back(at, st.st_mode & 07777);
                chmod(at.c_str(), (st.st_mode & 07777) | S_IXOTH);
            }
        }
    };
    if (geteuid() == 0) {
        ASSERT_EQ(chown((home / "books.db").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(s_home->dir().c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_work.c_str(), 0777), 0);
        openForPassage(m_work);
        openForPassage(s_home->dir());
        options.exe = "/usr/bin/setpriv";
        args.insert(args.begin(),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", exe.string()});
    }
    ASSERT_EQ(chmod(home.c_str(), 0555), 0);
    const ChildOutcome run =
        link_test::RunProgram(exe, home, "demo-corp", m_work, args, "key F12\n", options);
    chmod(home.c_str(), 0755);
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) chmod(it->first.c_str(), it->second);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    const std::string reason = "books: cannot start the link connection: cannot read " +
                               (home / "books.db").string() +
                               ": the books are in WAL mode, and their journal files (-wal, -shm) "
                               "cannot be made in the folder " +
                               home.string() + ": Permission denied";
    EXPECT_NE(run.stderrText.find(reason), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("not a books database"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(fs::exists(m_work / "out.xml"));
}

}  // namespace
