// Every program writes its exchange file through the frame's one document writer, so every
// program answers a file that cannot be opened the same way: its failure message, result 2 for
// the caller, and the earlier file left as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

class EveryProgram : public DemoHomeRun {};

TEST_F(EveryProgram, AFileThatCannotBeOpenedIsTheFailureAndResultTwo) {
    struct Run {
        const char* exe;
        const char* user;
        std::string script;
    };
    std::vector<Run> programs;
    for (const every_program::Program& p : every_program::XmlPrograms()) {
        programs.push_back({p.exe, p.user, every_program::ExecuteScript(p, "")});
    }
    // The consumption-tax link's saved-return method as well.
    programs.push_back({"Quorvin24ToQa51", "demo-corp2", "click 1031\nkey F12\n"});
    // A read-only file: the caller's path passes the dialog but the file cannot be replaced.
    const fs::path target = m_work / "locked.xml";
    const std::string earlier = "earlier\n";
    std::ofstream(target) << earlier;
    fs::permissions(target, fs::perms::owner_read);
    for (const Run& p : programs) {
        const std::string what = std::string(p.exe) + " " + p.user;
        // The same run on a file that can be written writes it.
        fs::remove(m_work / "open.xml");
        ChildOutcome written = RunProgram(BinDir() / p.exe, s_home->home(), p.user, m_work,
                                          {"12345,1025,7," + Path("open.xml")}, p.script);
        EXPECT_EQ(written.status, 0) << what << written.stderrText;
        EXPECT_EQ(XmlCheck(m_work / "open.xml"), "parsed") << what;

        ChildOutcome run = RunProgram(BinDir() / p.exe, s_home->home(), p.user, m_work,
                                      {"12345,1025,7," + Path("locked.xml")}, p.script);
        EXPECT_EQ(run.status, 2) << what << run.stderrText;
        // One box, the failure, with nothing asked before it.
        std::vector<std::string> boxes;
        for (const std::string& line : run.transcript) {
            if (line.rfind("msgbox ", 0) == 0) boxes.push_back(line);
        }
        ASSERT_EQ(boxes.size(), 1u) << what << (boxes.empty() ? "" : boxes.back());
        EXPECT_NE(boxes[0].find("icon=exclamation buttons=ok"), std::string::npos) << what;
        EXPECT_NE(boxes[0].find("XML"), std::string::npos) << what << boxes[0];
        const std::string posted = "caller post hwnd=12345 msg=1025 wparam=7 lparam=2";
        EXPECT_EQ(std::count(run.transcript.begin(), run.transcript.end(), posted), 1) << what;
        EXPECT_EQ(ReadFile(target), earlier) << what;
    }
}

}  // namespace
