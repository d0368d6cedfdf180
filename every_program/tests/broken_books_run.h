// Books the product itself would never have held, each made by one statement on the demo books,
// and what a run of a program on them must do: result 2 (or the case's), the row and the rule on
// standard error as the run's last word, and no file written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_test/AppSupport.h"

namespace link_test {

// `input` drives the conditions dialog where the row is read only by a choice (the ledger);
// `status` is the run's result when it is not 2.
struct BrokenBooks {
    const char* program;
    const char* user;
    const char* sql;
    const char* reason;
    const char* input = "key F12\n";
    int status = 2;
};

class BrokenBooksRun : public DemoHomeRun {
protected:
    // Runs the case's program on a copy of the demo books changed by its statement.
    void ExpectRefused(const BrokenBooks& c) {
        SCOPED_TRACE(std::string(c.program) + ": " + c.sql);
        std::filesystem::remove(m_work / "out.xml");
        const std::filesystem::path home =
            HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
        // A program started without the caller is given the path in its dialog.
        std::string script = c.input;
        std::vector<std::string> args = {"12345,1025,7," + Path("out.xml")};
        if (const auto at = script.find("PATH"); at != std::string::npos) {
            script.replace(at, 4, Path("out.xml"));
            args.clear();
        }
        const ChildOutcome run =
            RunProgram(BinDir() / c.program, home, c.user, m_work, args, script, {});
        EXPECT_EQ(run.status, c.status) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
        EXPECT_FALSE(std::filesystem::exists(m_work / "out.xml"));
        // The rule is the last word: the program's own line names it, no other cause.
        const std::string reason = c.reason;
        if (reason.find("breaks a rule of the books") != std::string::npos) {
            const std::string own =
                std::string(c.program) +
                ": the books break a rule of the product: " + reason.substr(reason.find(' ') + 1);
            EXPECT_NE(run.stderrText.find(own), std::string::npos) << run.stderrText;
            std::size_t lines = 0;
            for (std::size_t at = run.stderrText.find(std::string(c.program) + ": ");
                 at != std::string::npos;
                 at = run.stderrText.find(std::string(c.program) + ": ", at + 1)) {
                ++lines;
            }
            EXPECT_EQ(lines, 1u) << run.stderrText;
        }
    }
};

}  // namespace link_test
