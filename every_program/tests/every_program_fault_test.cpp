// Every program answers a failure at each stage of its run the same way: result 2, the program's
// failure box where its run shows one, and exactly one reason line on standard error, whatever
// the stage that broke, naming what failed and the system's reason. The faults are real: books
// the stage cannot read, a dialog resource that is missing, a file-size limit on the written
// file, an output folder that cannot be written in, a MerrowDef.ini the program may not read,
// and a standard error whose reader has gone (which costs the reason line only).
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault_rows.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"
// Every program folder's rows, from its tests/fault_rows.inc: the build lists the folders of
// programs.tsv.
#include "FaultRows.inc"

namespace {

using namespace link_test;
using namespace every_program::fault_rows;

class EveryProgramFault : public DemoHomeRun {};

const char* StageName(Stage stage) {
    switch (stage) {
        case Stage::Books:
            return "books";
        case Stage::DataSetById:
            return "data set by ID";
        case Stage::Dialog:
            return "dialog";
        case Stage::Aggregation:
            return "aggregation";
        case Stage::Write:
            return "write";
        case Stage::ReadOnlyFolder:
            return "read-only folder";
        case Stage::LevelUnreadable:
            return "MerrowDef.ini unreadable";
        case Stage::StderrGone:
            return "standard error gone";
    }
    return "";
}

// The rows of every folder, one after another.
std::vector<Row> EveryRow() {
    std::vector<Row> rows;
    for (const FolderRows& folder : kFolderRows)
        rows.insert(rows.end(), folder.rows.begin(), folder.rows.end());
    return rows;
}

// The rows are each program's own (its damage, box and reason), so its folder writes them; every
// program of programs.tsv has at least the stages every run passes, in its own folder's file.
TEST(EveryProgramFaultRows, EveryProgramOfTheTableHasItsDialogAndWriteRows) {
    for (const FolderRows& folder : kFolderRows) {
        for (const Row& row : folder.rows) {
            EXPECT_STREQ(row.program.folder, folder.folder)
                << row.program.exe << "'s " << StageName(row.stage) << " row is in "
                << folder.folder << "/tests/fault_rows.inc, not in its own folder's";
        }
    }
    const std::vector<Row> rows = EveryRow();
    for (const every_program::Program& listed : every_program::kPrograms) {
        for (const Stage stage : {Stage::Dialog, Stage::Write}) {
            const bool found = std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
                return std::string(row.program.exe) == listed.exe && row.stage == stage;
            });
            EXPECT_TRUE(found) << listed.exe << " (programs.tsv) has no " << StageName(stage)
                               << " row in " << listed.folder << "/tests/fault_rows.inc";
        }
    }
}

TEST_F(EveryProgramFault, EachStageEndsWithTwoItsBoxAndOneReason) {
    for (const Row& row : EveryRow()) {
        fs::remove(m_work / "out.xml");
        const ProgramRun& p = row.program;
        const std::string what = std::string(p.exe) + " " + StageName(row.stage);
        SCOPED_TRACE(what);
        ChildOptions options;
        options.env = {"QUORVIN_HOME=" + HomeWith(row.sql).string()};
        if (row.stage == Stage::Dialog) options.env.push_back("LINK_MISSING_DIALOGS=130");
        // Every file these programs write on the demo books is larger than this; the transcript
        // of a run stays below it.
        if (row.stage == Stage::Write || row.stage == Stage::StderrGone) {
            options.fileSizeLimit = 4096;
        }
        options.stderrReaderGone = row.stage == Stage::StderrGone;
        if (row.stage == Stage::LevelUnreadable) {
            options.exe = OwnProgramFolder(m_work / "programs", p.exe);
            fs::permissions(m_work / "programs" / "MerrowDef.ini", fs::perms::none);
        }
        const fs::path readOnly = m_work / "ro";
        if (row.stage == Stage::ReadOnlyFolder) {
            fs::create_directories(readOnly);
            fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        }
        options.permissionsHold =
            row.stage == Stage::ReadOnlyFolder || row.stage == Stage::LevelUnreadable;
        const std::string target =
            row.stage == Stage::ReadOnlyFolder ? Path("ro/out.xml") : Path("out.xml");
        std::string script = p.script + row.answers;
        if (const auto at = script.find("PATH"); at != std::string::npos) {
            script.replace(at, 4, target);
        }
        std::vector<std::string> args;
        if (p.caller) args.push_back("12345,1025,7," + target);
        ChildOutcome run =
            RunProgram(BinDir() / p.exe, m_work / "home", p.user, m_work, args, script, options);

        EXPECT_EQ(run.status, 2) << run.stderrText;
        std::vector<std::string> boxes;
        for (const std::string& line : run.transcript) {
            if (line.rfind("msgbox ", 0) == 0 &&
                line.find("icon=exclamation") != std::string::npos) {
                boxes.push_back(line);
            }
        }
        EXPECT_EQ(boxes.size(), row.box ? 1u : 0u);
        if (row.box && !boxes.empty()) {
            EXPECT_NE(boxes[0].find(U8(row.box)), std::string::npos) << boxes[0];
        }
        const std::vector<std::string> reasons = ReasonLines(run, p.exe);
        EXPECT_EQ(reasons.size(), row.reason ? 1u : 0u) << run.stderrText;
        if (row.reason && !reasons.empty()) {
            EXPECT_NE(reasons[0].find(row.reason), std::string::npos) << reasons[0];
        }
        EXPECT_FALSE(fs::exists(m_work / "out.xml"));
        // The end of the file's progress is never shown for a file that is not in place.
        EXPECT_EQ(std::count(run.captions.begin(), run.captions.end(), PercentCaption(100)), 0);
        if (row.stage == Stage::ReadOnlyFolder) {
            EXPECT_TRUE(fs::is_empty(readOnly));
            fs::permissions(readOnly, fs::perms::owner_all);
        }
        if (p.caller) {
            const std::string posted = "caller post hwnd=12345 msg=1025 wparam=7 lparam=2";
            EXPECT_EQ(std::count(run.transcript.begin(), run.transcript.end(), posted), 1);
        }
        fs::remove_all(m_work / "home");
        fs::remove_all(m_work / "programs");
    }
}

}  // namespace
