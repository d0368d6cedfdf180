// The consumption-tax link run unattended over a window, either walking the journal lines that
// are no taxable purchase or taking them from the journal's one read, and what each run told:
// the tests that hold the one read to the walk compare the two.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "link_test/AppSupport.h"

namespace link_test {

// What a run left the user: its result, its file, its boxes and captions, its standard error;
// and, for the test, each pass over the lines that are no taxable purchase: the way it went
// ("read" or "walked") and the lines it stepped the activity bar through.
struct WalkRunTold {
    int status = -1;
    std::string file;
    std::vector<std::string> transcript, captions;
    std::string stderrText;
    std::vector<std::pair<std::string, long long>> passes;
};

// Runs the link as `user` on the books of `home` over the calendar months `from` to `to`, sales
// summed by `method` (the radio 1034 or 1035), walking the journal where `walked`; its file and
// script go to `work`, outside the books' folder. Every run starts from no saved settings.
inline WalkRunTold RunWalkOrRead(const std::filesystem::path& home, const std::string& user,
                                 const std::filesystem::path& work, int from, int to, int method,
                                 bool walked) {
    namespace fs = std::filesystem;
    fs::create_directories(work);
    fs::remove(work / "out.xml");
    fs::remove(work / "passes.txt");
    fs::remove_all(home / "settings");
    fs::create_directories(home / "settings");
    const std::string script = "set 1014 " + std::to_string(from) + "\nset 1016 " +
                               std::to_string(to) + "\nclick " + std::to_string(method) +
                               "\nset 1008 " + cp932::ToUtf8(Drive(work / "out.xml")) +
                               "\nkey F12\n";
    ChildOptions options;
    options.cwd = work;
    options.timeoutSeconds = 120;
    if (walked) options.env.push_back("LINK_JOURNAL_WALKED=1");
    options.env.push_back("LINK_JOURNAL_WALK_REPORT=" + (work / "passes.txt").string());
    const ChildOutcome run =
        RunProgram(BinDir() / "Quorvin24ToQa51", home, user, work, {}, script, options);
    WalkRunTold told{run.status, "", run.transcript, run.captions, run.stderrText, {}};
    if (fs::exists(work / "out.xml")) told.file = ReadFile(work / "out.xml");
    std::ifstream passes(work / "passes.txt");
    std::string way;
    long long lines = 0;
    while (passes >> way >> lines) told.passes.emplace_back(way, lines);
    return told;
}

// The run that may take the one read told what the walking run told and stepped through as
// many lines; `way` is how it passed over the lines ("read", "walked", or none where the run
// ended before the pass), so that what is compared is the way the case is about.
inline void ExpectToldAsWalked(const WalkRunTold& read, const WalkRunTold& walked,
                               const std::string& way) {
    EXPECT_EQ(read.status, walked.status);
    EXPECT_EQ(read.file, walked.file);
    EXPECT_EQ(read.transcript, walked.transcript);
    EXPECT_EQ(read.captions, walked.captions);
    EXPECT_EQ(read.stderrText, walked.stderrText);
    const std::size_t passes = way.empty() ? 0 : 1;
    EXPECT_EQ(read.passes.size(), passes);
    EXPECT_EQ(walked.passes.size(), passes);
    if (passes == 0 || read.passes.size() != 1 || walked.passes.size() != 1) return;
    EXPECT_EQ(read.passes[0].first, way);
    EXPECT_EQ(walked.passes[0].first, "walked");
    EXPECT_EQ(read.passes[0].second, walked.passes[0].second);
}

}  // namespace link_test
