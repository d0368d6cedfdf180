// A run whose books connection cannot start tells the user why in the library's own box, in the
// program's caption, and ends with 2: nothing posted to the caller, nothing written or made in
// the home.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

// Adds two helpers to DemoHomeRun: a record of a folder tree to compare before and after a run,
// and the box line a failed start is expected to show.
class ConnectionFailure : public DemoHomeRun {
protected:
    // Every entry under `dir` with its size and modification time: what a run may not change.
    static std::map<std::string, std::string> Snapshot(const fs::path& dir) {
        std::map<std::string, std::string> entries;
        std::error_code error;
        // A folder that does not exist yields an empty map, so a run that creates it makes the two
        // snapshots differ.
        if (!fs::exists(dir, error)) return entries;
        // A path naming a plain file is recorded by its size alone, under its own path.
        if (!fs::is_directory(dir, error)) {
            entries[dir.string()] = std::to_string(fs::file_size(dir, error));
            return entries;
        }
        // The error_code overload means a folder that cannot be opened leaves the map empty rather
        // than throwing.
        for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
            // Directories record a size of 0, so for them only the modification time can change.
            const auto size = entry.is_regular_file() ? entry.file_size() : 0;
            // The raw tick count is kept, so a rewrite that leaves the size the same still changes
            // the entry.
            const auto time = entry.last_write_time().time_since_epoch().count();
            entries[entry.path().string()] = std::to_string(size) + " " + std::to_string(time);
        }
        return entries;
    }

    // The box line of the transcript for `text` (UTF-8) in `caption`.
    static std::string Box(const char8_t* caption, const std::string& textUtf8) {
        // The text is converted from UTF-8 to cp932 before the line is built, so both sides of the
        // comparison share one encoding.
        return MsgBoxLine(U8(caption), "exclamation", "ok", cp932::FromUtf8(textUtf8), "ok");
    }
};

TEST_F(ConnectionFailure, EachCauseShowsItsBoxAndEndsWithTwo) {
    // 4096 bytes of 'x': a non-empty file that is not a database, unlike the empty file of the
    // "books empty" case.
    const std::string corrupt(4096, 'x');
    struct Case {
        const char* what;
        // Spoils the home (a fresh copy of the demo home) and answers QUORVIN_HOME for the run.
        std::function<std::string(const fs::path& home)> spoil;
        const char* user;
        const char8_t* text;  // the message; the path or user it names follows after a blank line
        std::function<std::string(const fs::path& home)> subject;
    };
    // Serves two cases: "home a file" points QUORVIN_HOME at books.db itself, and the books cases
    // name it as the subject of their message.
    auto books = [](const fs::path& home) { return (home / "books.db").string(); };
    // Removes books.db before writing it, then leaves QUORVIN_HOME on the home folder, so only the
    // file's content differs from the demo home.
    auto replaceBooks = [](const fs::path& home, const std::string& content) {
        fs::remove(home / "books.db");
        std::ofstream(home / "books.db", std::ios::binary) << content;
        return home.string();
    };
    // In each case, spoil spoils the home and returns the QUORVIN_HOME value, and subject gives
    // the path or user named after the message; an empty subject adds nothing.
    const std::vector<Case> cases = {
        {"QUORVIN_HOME unset", [](const fs::path&) { return std::string(); }, "demo-corp",
         u8"会計データのフォルダが指定されていないため、起動できません。\n"
         u8"環境変数 QUORVIN_HOME に会計データのフォルダを指定してください。",
         [](const fs::path&) { return std::string(); }},
        {"home missing", [](const fs::path& home) { return (home / "none").string(); }, "demo-corp",
         u8"会計データのフォルダが見つからないため、起動できません。\n"
         u8"環境変数 QUORVIN_HOME の指定を確認してください。",
         [](const fs::path& home) { return (home / "none").string(); }},
        {"home a file", [&](const fs::path& home) { return books(home); }, "demo-corp",
         u8"会計データの場所に指定されたものがフォルダではないため、起動できません。\n"
         u8"環境変数 QUORVIN_HOME の指定を確認してください。",
         books},
        {"books missing",
         [](const fs::path& home) {
             // With the folder present but books.db gone, the run reaches the check for the file
             // itself.
             fs::remove(home / "books.db");
             return home.string();
         },
         "demo-corp", u8"会計データ（books.db）が見つからないため、起動できません。", books},
        {"books empty", [&](const fs::path& home) { return replaceBooks(home, ""); }, "demo-corp",
         u8"会計データ（books.db）が空か、壊れているか、会計データの形式ではないため、起動できま"
         u8"せん。",
         books},
        {"books damaged", [&](const fs::path& home) { return replaceBooks(home, corrupt); },
         "demo-corp",
         u8"会計データ（books.db）が空か、壊れているか、会計データの形式ではないため、起動できま"
         u8"せん。",
         books},
        {"books of another schema",
         [](const fs::path& home) {
             // Dropping one table leaves a valid SQLite file whose schema is not the expected one.
             ExecSql(home, "DROP TABLE users");
             return home.string();
         },
         "demo-corp",
         u8"会計データ（books.db）が空か、壊れているか、会計データの形式ではないため、起動できま"
         u8"せん。",
         books},
        {"user not valid", [](const fs::path& home) { return home.string(); }, "demo/corp",
         u8"ユーザーIDが正しくないため、起動できません。\n"
         u8"ユーザーIDは64バイト以内で、「/」「\\」「:」や制御文字を含まないものにしてください。",
         [](const fs::path&) { return std::string("demo/corp"); }},
        {"user unknown", [](const fs::path& home) { return home.string(); }, "demo-nobody",
         u8"ユーザーが会計データに登録されていないため、起動できません。\n"
         u8"会計データのユーザーを環境変数 LINK_USER に指定してください。",
         [](const fs::path&) { return std::string("demo-nobody"); }},
    };
    for (const Case& c : cases) {
        // A fresh home for each case, so one case's damage never carries into the next.
        const fs::path home = HomeWith("");
        ChildOptions options;
        options.env = {"QUORVIN_HOME=" + c.spoil(home), std::string("LINK_USER=") + c.user};
        // Taken after spoiling, so only changes made by the run itself count.
        const auto before = Snapshot(home);
        ChildOutcome run = RunProgram(BinDir() / "Quorvin24ToQf54", home, c.user, m_work,
                                      {"12345,1025,7,"}, "", options);
        EXPECT_EQ(run.status, 2) << c.what << run.stderrText;
        const std::string subject = c.subject(home);
        // For "home missing" this is the two-line message, a blank line, then the home's "none"
        // path.
        const std::string text = U8(c.text) + (subject.empty() ? "" : "\n\n" + subject);
        EXPECT_EQ(run.transcript, std::vector<std::string>{Box(u8"決算書", text)}) << c.what;
        // The cause also reaches standard error under a fixed English prefix.
        EXPECT_NE(run.stderrText.find("books: cannot start the link connection: "),
                  std::string::npos)
            << c.what << run.stderrText;
        EXPECT_EQ(Snapshot(home), before) << c.what;
    }
}

// Books another program holds locked: the run waits its time, then says so and that trying again
// later helps.
TEST_F(ConnectionFailure, LockedBooksSayTryAgainLater) {
    const fs::path home = HomeWith("");
    sqlite3* holder = nullptr;
    // The connection is held open for the whole run so the exclusive transaction keeps the file
    // locked.
    ASSERT_EQ(sqlite3_open((home / "books.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = Snapshot(home);
    ChildOutcome run =
        RunProgram(BinDir() / "Quorvin24ToQf54", home, "demo-corp", m_work, {"12345,1025,7,"}, "");
    // Taken before the rollback, so releasing the lock cannot count as a change made by the run.
    const auto after = Snapshot(home);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(run.status, 2) << run.stderrText;
    EXPECT_EQ(run.transcript,
              std::vector<std::string>{Box(
                  u8"決算書",
                  U8(u8"会計データ（books.db）を他のプログラムが使用中のため、起動できません。\n"
                     u8"しばらくしてから、もう一度実行してください。\n\n") +
                      (home / "books.db").string())});
    EXPECT_NE(run.stderrText.find("is locked by another program"), std::string::npos)
        << run.stderrText;
    EXPECT_EQ(after, before);
}

// Each program's box carries the caption that program gave the connection.
TEST_F(ConnectionFailure, EveryProgramsBoxCarriesItsCaption) {
    // This folder is never created; each run must leave it absent.
    const fs::path none = m_work / "none";
    // Each program passes its own caption, which the expected box must carry.
    for (const every_program::Program& p : every_program::kPrograms) {
        const std::string exe = p.exe;
        ChildOutcome run = RunProgram(BinDir() / exe, none, "demo-corp", m_work, {}, "");
        EXPECT_EQ(run.status, 2) << exe << run.stderrText;
        EXPECT_EQ(run.transcript,
                  std::vector<std::string>{Box(
                      p.caption, U8(u8"会計データのフォルダが見つからないため、起動できません。\n"
                                    u8"環境変数 QUORVIN_HOME の指定を確認してください。\n\n") +
                                     none.string())})
            << exe;
        EXPECT_FALSE(fs::exists(none)) << exe;
    }
}

}  // namespace
