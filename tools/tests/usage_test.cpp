// The book-making tools tell their usage and never take an option for the folder to make.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Bin() {
    if (const char* bin = std::getenv("LINK_BIN_DIR")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

// Runs `command` in an empty folder; the exit status, and whether the folder stayed empty.
std::pair<int, bool> RunIn(const std::string& command) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tools_usage_XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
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

// What a command prints on standard output.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// The demo users, as the books MakeDemoHome makes hold them, as its --help names them and as
// docs/books.md lists them, are the same.
TEST(ToolsUsage, DemoUsersAgreeWithHelpAndDocs) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tools_users_XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    ASSERT_EQ(std::system(((Bin() / "MakeDemoHome").string() + " '" + (dir / "home").string() +
                           "' >/dev/null")
                              .c_str()),
              0);
    std::set<std::string> books;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "home" / "books.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT user_id FROM users WHERE user_id LIKE 'demo-%'", -1, &query,
                       nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
        books.insert(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    fs::remove_all(dir);

    auto names = [](const std::string& text, const std::regex& pattern) {
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            found.insert((*it)[1]);
        }
        return found;
    };
    const std::string help = Output((Bin() / "MakeDemoHome").string() + " --help");
    std::ifstream docsFile(fs::path(LINK_SOURCE_DIR) / "docs" / "books.md");
    const std::string docs((std::istreambuf_iterator<char>(docsFile)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(books.size(), 7u);
    EXPECT_EQ(names(help, std::regex(R"(\n +(demo-[a-z0-9-]+) )")), books) << help;
    EXPECT_EQ(names(docs, std::regex(R"(\n\| `(demo-[a-z0-9-]+)` \|)")), books);
}

}  // namespace
