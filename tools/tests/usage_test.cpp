// The book-making tools tell their usage and never take an option for the folder to make.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Bin() {
    if (const char* bin = std::getenv("LINK_BIN_DIR")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

// Runs `command` in an empty folder; the exit status, and whether the folder stayed empty.
std::pair<int, bool> RunIn(const std::string& command) {
    char pattern[] = "/tmp/tools_usage_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const int status =
        std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
    const bool empty = fs::is_empty(dir);
    fs::remove_all(dir);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, empty};
}

TEST(ToolsUsage, HelpAndUnknownOptionsMakeNothing) {
    const std::string demo = (Bin() / "MakeDemoHome").string();
    const std::string synth = (Bin() / "MakeSyntheticBooks").string();
    struct Case {
        std::string command;
        int status;
    } cases[] = {
        {demo + " --help", 0},
        {demo + " -x", 2},
        {demo, 2},
        {synth + " --help", 0},
        {synth + " --lines 10", 2},        // no folder: "10" is the value, not the folder
        {synth + " --lines ten home", 2},  // not a number
        {synth + " --rows 10 home", 2},    // unknown option
        {synth + " home other", 2},        // two folders
    };
    for (const Case& c : cases) {
        const auto [status, empty] = RunIn(c.command);
        EXPECT_EQ(status, c.status) << c.command;
        EXPECT_TRUE(empty) << c.command << " made something";
    }
    // Options may stand before the folder.
    const auto [status, empty] = RunIn(synth + " --lines 10 --accounts 20 --departments 2 home");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(empty);
}

}  // namespace
