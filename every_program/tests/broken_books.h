// Books the product itself would never have held, each made by one statement on the demo books,
// and what a run on them must show: result 2 (or the case's own), the row and the rule on standard
// error, the rule as the program's own last word, and no file. Each class of rules keeps its rows
// in a test file of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link_test/AppSupport.h"

namespace every_program {

// `input` drives the conditions dialog where the row is read only by a choice (the ledger), PATH
// standing for the output file of a program started without the caller; `status` is the run's
// result when it is not 2.
struct BrokenBooks {
    const char* program;
    const char* user;
    const char* sql;
    const char* reason;
    const char* input = "key F12\n";
    int status = 2;
    // A second line standard error must hold (how many more rows break the rule).
    const char* also = nullptr;
    // What a box must say of the value at fault, where the rule's own words do not name it: a
    // user started from the desktop reads no standard error.
    const char* box = nullptr;
};

// Runs `c.program` on a copy of the demo home that `c.sql` changed, writing into `work`.
inline void ExpectBooksRefused(const BrokenBooks& c, const std::filesystem::path& home,
                               const std::filesystem::path& work) {
    namespace fs = std::filesystem;
    SCOPED_TRACE(std::string(c.program) + ": " + c.sql);
    const fs::path out = work / "out.xml";
    fs::remove(out);
    const std::string path = cp932::ToUtf8(link_test::Drive(out));
    // A program started without the caller is given the path in its dialog.
    std::string script = c.input;
    std::vector<std::string> args = {"12345,1025,7," + path};
    if (const auto at = script.find("PATH"); at != std::string::npos) {
        script.replace(at, 4, path);
        args.clear();
    }
    const link_test::ChildOutcome run = link_test::RunProgram(link_test::BinDir() / c.program, home,
                                                              c.user, work, args, script, {});
    EXPECT_EQ(run.status, c.status) << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << run.stderrText;
    EXPECT_FALSE(fs::exists(out));
    // A user started from the desktop reads the rule in the box.
    EXPECT_TRUE(link_test::BoxesNameTheBrokenRule(run, c.program)) << run.stderrText;
    if (c.also != nullptr) {
        EXPECT_NE(run.stderrText.find(c.also), std::string::npos) << run.stderrText;
    }
    if (c.box != nullptr) {
        std::string boxes;
        for (const std::string& line : run.transcript) {
            if (line.starts_with("msgbox ")) boxes += line + "\n";
        }
        // The literal is CP932, as every text of the build; the transcript is UTF-8.
        EXPECT_NE(boxes.find(cp932::ToUtf8(c.box)), std::string::npos) << boxes;
    }
    // Each row is counted once, however often a reader asks the rule again.
    if (std::string_view(c.reason).find(" more row") == std::string_view::npos &&
        c.also == nullptr) {
        EXPECT_EQ(run.stderrText.find(" more row"), std::string::npos) << run.stderrText;
    }
    // The rule is the last word: the program's own line names it, no other cause.
    const std::string reason = c.reason;
    if (reason.find("breaks a rule of the books") == std::string::npos) return;
    const std::string own = std::string(c.program) + ": the books break a rule of the product: " +
                            reason.substr(reason.find(' ') + 1);
    EXPECT_NE(run.stderrText.find(own), std::string::npos) << run.stderrText;
    std::size_t lines = 0;
    for (std::size_t at = run.stderrText.find(std::string(c.program) + ": ");
         at != std::string::npos; at = run.stderrText.find(std::string(c.program) + ": ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << run.stderrText;
}

// A run test over cases of books the product could never have held, each made from the demo
// books with their checks off, as a user's own tools would.
class BrokenBooksRun : public link_test::DemoHomeRun {
protected:
    void ExpectRefused(std::span<const BrokenBooks> cases) {
        for (const BrokenBooks& c : cases) {
            ExpectBooksRefused(
                c, HomeWith(std::string("PRAGMA ignore_check_constraints = ON; ") + c.sql), m_work);
        }
    }
};

}  // namespace every_program
