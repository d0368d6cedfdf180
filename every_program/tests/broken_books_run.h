// Books the product itself would never have held, each made by one statement on the demo books,
// seen from a whole program run: result 2 (or the case's own), no file, the row and the rule on
// standard error, and the program's own line naming that rule and no other cause.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "link_test/AppSupport.h"

namespace link_test {

// `input` drives the conditions dialog where the row is read only by a choice (the ledger), and
// PATH in it stands for the output file of a program started without the caller; `status` is the
// run's result when it is not 2.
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
    void ExpectRefused(std::span<const BrokenBooks> cases) {
        for (const BrokenBooks& c : cases) {
            SCOPED_TRACE(std::string(c.program) + ": " + c.sql);
            std::filesystem::remove(m_work / "out.xml");
            const std::filesystem::path home =
                HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql);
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
            if (reason.find("breaks a rule of the books") == std::string::npos) continue;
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
