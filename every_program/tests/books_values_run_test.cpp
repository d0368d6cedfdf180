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

// Books the product itself would never have held, each made by one statement on the demo books:
// the run refuses them with the row and the rule that is broken, and writes nothing. `input`
// drives the conditions dialog where the row is read only by a choice (the ledger); `status` is
// the run's result when it is not 2.
struct BrokenBooks {
    const char* program;
    const char* user;
    const char* sql;
    const char* reason;
    const char* input = "key F12\n";
    int status = 2;
};

TEST_F(BooksRunFaults, BooksBreakingARuleOfTheProductAreRefusedWithTheRowAndTheRule) {
    constexpr const char* kLedger = "set 1016 4\nset 1000 3\nclick 1019\ncheck 1021 1\nkey F12\n";
    const BrokenBooks cases[] = {
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_code = 9870000 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its debit_code 9870000 is no account of the chart"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET credit_code = 9870000 WHERE data_no = 6 AND txn_no = 2",
         "books: journal_lines of the row data_no 6, txn_no 2, line_no 1 breaks a rule of the "
         "books: its credit_code 9870000 is no account of the chart"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "INSERT INTO opening_balances(data_no, code, dept_code, debit_amount, credit_amount) "
         "VALUES (1, 1119999, 0, 10000, 0)",
         "books: opening_balances of the row data_no 1, code 1119999, dept_code 0 breaks a rule "
         "of the books: its code 1119999 is no account of the chart"},
        {"Quorvin24ToQf54", "demo-corp",
         "DELETE FROM accounts WHERE data_no = 1 AND code = 4120000",
         "books: accounts of the row data_no 1, code 4130000 breaks a rule of the books: the "
         "account stands at class 0x40884400, the class of a group or total line the chart "
         "lacks: a statement would take the account for that line"},
        {"Quorvin24ToQm55_G", "demo-corp",
         "DELETE FROM accounts WHERE data_no = 1 AND code = 1100000",
         "books: accounts of the row data_no 1 breaks a rule of the books: the chart has no group "
         "or total line of class 0x80880000, though the account 1110000 holds amounts under it: "
         "a statement would miss that line's total"},
        {"Quorvin24ToQe53", "demo-corp",
         "UPDATE accounts SET class_code = 0 WHERE data_no = 1 AND code = 1110000",
         "books: accounts of the row data_no 1, code 1110000 breaks a rule of the books: the "
         "account has postings but no classification (class_code 0)"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250230 WHERE data_no = 1 AND txn_no = 202",
         "books: journal_lines of the row data_no 1, txn_no 202, line_no 1 breaks a rule of the "
         "books: its entry_date 20250230 is no calendar date",
         kLedger},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250406 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20250406 lies outside month position 1 (20240401 to 20240430)",
         kLedger},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20240501 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240501 lies outside month position 1 (20240401 to 20240430)",
         kLedger},
        // Read by month position, a line dated in another month would count in the wrong one.
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE journal_lines SET month_pos = 5 WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240406 lies outside month position 5 (20240801 to 20240831)"},
        {"Quorvin24ToQa51", "demo-corp2",
         "UPDATE journal_lines SET month_pos = 12 WHERE data_no = 6 AND txn_no = 2",
         "books: journal_lines of the row data_no 6, txn_no 2, line_no 1 breaks a rule of the "
         "books: its entry_date 20240408 lies outside month position 12 (20250301 to 20250331)"},
        {"Quorvin24ToQp58", "demo-corp",
         "UPDATE journal_lines SET entry_date = 20250230 WHERE data_no = 1 AND txn_no = 202",
         "books: journal_lines of the row data_no 1, txn_no 202, line_no 1 breaks a rule of the "
         "books: its entry_date 20250230 is no calendar date"},
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE journal_lines SET debit_amount = '1,000' WHERE data_no = 1 AND txn_no = 2",
         "books: journal_lines.debit_amount of the row data_no 1, txn_no 2, line_no 1 holds the "
         "text '1,000', not an integer"},
        {"Quorvin24ToQb52", "demo-blue",
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND statement = 0 AND "
         "part = 0 AND line_no = 5",
         "books: individual_statement_lines of the row data_no 2, form 3, statement 0, part 0, "
         "line_no 6 breaks a rule of the books: the profit-and-loss lines of a statement are "
         "numbered 1, 2, 3 ... without a gap"},
        {"Quorvin24ToQb52_G", "demo-blue", "DELETE FROM eras",
         "books: eras breaks a rule of the books: the table holds no era"},
        {"Quorvin24ToQf54", "demo-corp", "DELETE FROM eras",
         "books: eras breaks a rule of the books: the table holds no era", kLedger},
        {"Quorvin24ToQm55_G", "demo-corp",
         "UPDATE accounts SET seq = 32768 WHERE data_no = 1 AND code = 1110000",
         "books: accounts.seq of the row data_no 1, code 1110000 holds 32768, which does not fit "
         "the field it is read into (-32768 to 32767)"},
        {"Quorvin24ToQn57", "demo-corp2",
         "UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-corp2'",
         "books: users of the row user_id 'demo-corp2': the selected data set 99 "
         "(selected_data_no) is not in data_sets",
         "set 1007 PATH\nclick 1005\n"},
    };
    for (const BrokenBooks& c : cases) {
        SCOPED_TRACE(std::string(c.program) + ": " + c.sql);
        fs::remove(m_work / "out.xml");
        const fs::path home =
            HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        // A program started without the caller is given the path in its dialog.
        std::string script = c.input;
        std::vector<std::string> args = {"12345,1025,7," + Path("out.xml")};
        if (const auto at = script.find("PATH"); at != std::string::npos) {
            script.replace(at, 4, Path("out.xml"));
            args.clear();
        }
        const ChildOutcome run = link_test::RunProgram(link_test::BinDir() / c.program, home,
                                                       c.user, m_work, args, script, {});
        EXPECT_EQ(run.status, c.status) << run.stderrText;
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
