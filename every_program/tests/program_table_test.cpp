// What stays written by hand beside programs.tsv is checked against it: the program levels shipped
// in MerrowDef.ini (and that each program reads its level there) and the demo users of the demo
// home. And the write guard the books register with the class library's file layer holds in a
// real run, where no dialog check stands before the write.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "ProgramRows.h"
#include "frame/settings/SettingsLine.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using every_program::kPrograms;
using every_program::Program;

// The keys of one section of an INI file.
std::set<std::string> KeysOf(const fs::path& ini, const std::string& section) {
    std::set<std::string> keys;
    std::ifstream in(ini, std::ios::binary);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
        } else if (inSection && line.find('=') != std::string::npos) {
            keys.insert(line.substr(0, line.find('=')));
        }
    }
    return keys;
}

TEST(ProgramTable, MerrowDefHoldsTheLevelOfEveryProgramAndNoOther) {
    const fs::path ini = fs::path(LINK_SOURCE_DIR) / "data" / "MerrowDef.ini";
    const std::set<std::string> shipped = KeysOf(ini, "ProgramLevel");
    ASSERT_FALSE(shipped.empty()) << ini << " has no [ProgramLevel] keys";
    std::set<std::string> listed;
    for (const Program& p : kPrograms) {
        listed.insert(p.level);
        EXPECT_TRUE(shipped.count(p.level))
            << "data/MerrowDef.ini has no [ProgramLevel] key " << p.level << " for " << p.exe;
    }
    for (const std::string& key : shipped) {
        EXPECT_TRUE(listed.count(key)) << "data/MerrowDef.ini's [ProgramLevel] key " << key
                                       << " is no program's of programs.tsv";
    }
}

class ProgramTableOnDemoHome : public DemoHomeRun {};

// Each program reads its level from the key its row names: level 2 there refuses the run as too
// new a link, level 1 lets it go on (an absent key counts as another level in some programs and
// as 1 in others, so both runs are needed to tell the key is the one read).
TEST_F(ProgramTableOnDemoHome, EveryProgramReadsItsLevelFromTheKeyOfItsRow) {
    const std::string tooNew = U8(u8"連動コンポーネントの最新版を入手");
    for (const Program& p : kPrograms) {
        for (const char* level : {"2", "1"}) {
            const fs::path folder = m_work / (std::string(p.exe) + "-" + level);
            ChildOptions options;
            options.exe = OwnProgramFolder(
                folder, p.exe, "[ProgramLevel]\r\n" + std::string(p.level) + "=" + level + "\r\n");
            options.cwd = folder;
            const ChildOutcome run =
                RunProgram(BinDir() / p.exe, s_home->home(), p.user, m_work, {}, "", options);
            const bool refused = std::any_of(
                run.transcript.begin(), run.transcript.end(),
                [&](const std::string& line) { return line.find(tooNew) != std::string::npos; });
            EXPECT_EQ(refused, std::string(level) == "2")
                << p.exe << " with " << p.level << "=" << level
                << " (programs.tsv): " << ::testing::PrintToString(run.transcript);
        }
    }
}

// Every program reads the files delivered beside it from its own folder, wherever it is started:
// the folder it is started in holds a MerrowDef.ini that refuses every program and a SUPPORT.INF
// of another version, and no assignment files.
TEST_F(ProgramTableOnDemoHome, EveryProgramReadsTheFilesBesideItWhereverItIsStarted) {
    const fs::path started = m_work / "started";
    fs::create_directories(started);
    {
        std::ofstream refusing(started / "MerrowDef.ini", std::ios::binary);
        refusing << "[ProgramLevel]\r\n";
        for (const Program& p : kPrograms) refusing << p.level << "=2\r\n";
    }
    std::ofstream(started / "SUPPORT.INF", std::ios::binary)
        << Cp(u8"[製品情報]\r\n[=製品名=]Ledomar２４ VUD\r\n[=製品ﾊﾞｰｼﾞｮﾝ=]24.00.07\r\n");
    for (const Program& p : kPrograms) {
        ChildOptions options;
        options.exe = OwnProgramFolder(m_work / p.exe, p.exe);
        options.cwd = started;
        const std::string output = Path(std::string(p.exe) + "-" + p.output);
        const std::vector<std::string> args =
            p.caller ? std::vector<std::string>{"12345,1025,7," + output}
                     : std::vector<std::string>{};
        const ChildOutcome run = RunProgram(BinDir() / p.exe, s_home->home(), p.user, m_work, args,
                                            every_program::ExecuteScript(p, output), options);
        EXPECT_EQ(run.status, 0) << p.exe << ": " << run.stderrText
                                 << ::testing::PrintToString(run.transcript);
        if (!every_program::WritesXml(p)) continue;
        const std::string file = ReadFile(m_work / (std::string(p.exe) + "-" + p.output));
        EXPECT_NE(file.find("<PROGRAMVER>24.00.01</PROGRAMVER>"), std::string::npos)
            << p.exe << " did not read the SUPPORT.INF beside it";
    }
}

TEST_F(ProgramTableOnDemoHome, EveryProgramsDemoUserIsInTheDemoBooks) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((s_home->home() / "books.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM users WHERE user_id = ?", -1, &stmt, nullptr),
        SQLITE_OK);
    for (const Program& p : kPrograms) {
        sqlite3_bind_text(stmt, 1, p.user, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(stmt, 0), 1)
            << p.exe << "'s demo user " << p.user << " (programs.tsv) is not made by MakeDemoHome";
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The settings line is written by the frame's settings code, which no dialog check stands
// before: a settings file that is a link to the books is refused by the file layer's guard alone.
// The run ends well with the warning that the conditions were not saved, and the books stay as
// they were.
TEST_F(ProgramTableOnDemoHome, ASettingsFileLinkedToTheBooksIsNotWrittenThrough) {
    const fs::path books = s_home->home() / "books.db";
    const std::string before = ReadFile(books);
    fs::create_symlink(books, s_home->settings() / "Quorvin24ToQF54.env");
    const ChildOutcome run = RunProgram(BinDir() / "Quorvin24ToQf54", s_home->home(), "demo-corp",
                                        m_work, {"12345,1025,7," + Path("out.xml")}, "key F12\n");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(m_work / "out.xml"));
    const std::string warning = cp932::ToUtf8(frame::kSettingsNotSavedMessage);
    EXPECT_TRUE(std::any_of(
        run.transcript.begin(), run.transcript.end(),
        [&](const std::string& line) { return line.find(warning) != std::string::npos; }))
        << ::testing::PrintToString(run.transcript);
    EXPECT_TRUE(fs::is_symlink(s_home->settings() / "Quorvin24ToQF54.env"));
    EXPECT_TRUE(ReadFile(books) == before) << "the books were written";
}

}  // namespace
