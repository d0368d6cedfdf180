// Every program answers a failure at each stage of its run the same way: result 2, the program's
// failure box where its run shows one, and exactly one reason line on standard error, whatever
// the stage that broke, naming what failed and the system's reason. The faults are real: books
// the stage cannot read, a dialog resource that is missing, a file-size limit on the written
// file, an output folder that cannot be written in, a MerrowDef.ini the program may not read,
// and a standard error whose reader has gone (which costs the reason line only).
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"
#include "link_test/RunEnd.h"

namespace {

using namespace link_test;

class EveryProgramFault : public DemoHomeRun {};

enum class Stage {
    Books,
    DataSetById,
    Dialog,
    Aggregation,
    Write,
    ReadOnlyFolder,
    LevelUnreadable,
    StderrGone
};

struct Program {
    const char* exe;
    const char* user;
    std::string script;  // executes the conditions dialog on the path it is given
    bool caller;         // started by the test caller with the path on its command line
};

// The program as its row of programs.tsv runs it.
Program Listed(std::string_view exe) {
    for (const every_program::Program& p : every_program::kPrograms) {
        if (exe == p.exe) return {p.exe, p.user, every_program::ExecuteScript(p, "PATH"), p.caller};
    }
    ADD_FAILURE() << exe << " has no row in programs.tsv";
    return {"", "", "", false};
}

struct Row {
    Program program;
    Stage stage;
    const char* sql;           // the damage done to a copy of the books; empty for none
    const char8_t* box;        // a text of the one exclamation box shown; null for none
    const char* reason;        // a part of the reason line; null when there can be none
    const char* answers = "";  // the answers to the run's questions after the dialog
};

// The written file and the system's reason.
constexpr const char* kTooLarge = "out.xml cannot be written: File too large";
constexpr const char* kReadOnly = "ro\\out.xml cannot be written: Permission denied";
constexpr const char* kLevelUnreadable = "MerrowDef.ini cannot be read: Permission denied";

const Program kQf54 = Listed("Quorvin24ToQf54");
const Program kQe53 = Listed("Quorvin24ToQe53");
const Program kQp58 = Listed("Quorvin24ToQp58");
const Program kQb52G = Listed("Quorvin24ToQb52_G");
const Program kQa51 = Listed("Quorvin24ToQa51");
const Program kQm55G = Listed("Quorvin24ToQm55_G");
const Program kQm56U = Listed("Quorvin24ToQm56_U");
const Program kQb52 = Listed("Quorvin24ToQb52");
const Program kQn57 = Listed("Quorvin24ToQn57");

constexpr const char* kUnreadableDataList =
    "ALTER TABLE data_sets RENAME COLUMN depreciation_option TO option_moved";
// The books cannot look a data set up by its ID (the index of the IDs leads to another table),
// while every other read of the data sets goes on: each object the run binds to the data set
// fails to bind, which is no data set missing.
constexpr const char* kIdsUnreadable =
    "PRAGMA writable_schema = ON;"
    "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
    "'users') WHERE name = 'sqlite_autoindex_data_sets_1'";
constexpr const char* kNoJournal = "DROP TABLE journal_lines";
constexpr const char* kDamagedRegister =
    "ALTER TABLE fixed_assets RENAME COLUMN acquisition_cost TO cost_moved";

constexpr const char8_t* kXmlFailed = u8"XMLファイルの出力に失敗しました。";
constexpr const char8_t* kExportFailed = u8"減価償却情報の出力に失敗しました。";

// The data-set stage keeps each program's own answer: the depreciation and consumption-tax links
// end without a box of their own, the overview runs on.
const Row kRows[] = {
    {kQf54, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQf54, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQf54, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be summed"},
    {kQf54, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQe53, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQe53, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQp58, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQp58, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQp58, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be summed"},
    {kQp58, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQb52G, Stage::Books, kUnreadableDataList, nullptr, "the data sets cannot be read"},
    {kQb52G, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQb52G, Stage::Aggregation, kDamagedRegister, kXmlFailed, "fixed-asset register"},
    {kQb52G, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQa51, Stage::Books, kUnreadableDataList, nullptr, "the data sets cannot be read"},
    {kQa51, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    // The pre-output checks meet the damage first; the library shows its own box.
    {kQa51, Stage::Aggregation, kNoJournal, u8"会計データの処理中にエラーが発生しました",
     "the journal lines of business type 6 cannot be counted"},
    // A block that cannot be written asks whether to go on; stopping there is the failure.
    {kQa51, Stage::Write, "", u8"出力を続けますか", kTooLarge, "answer no\n"},
    {kQm55G, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQm55G, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be"},
    {kQm55G, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQm56U, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQm56U, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQm56U, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be read"},
    {kQm56U, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQb52, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQb52, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQb52, Stage::Aggregation,
     "ALTER TABLE individual_statement_lines RENAME COLUMN amount TO amount_moved", kXmlFailed,
     "cannot be read"},
    {kQb52, Stage::Write, "", kXmlFailed, kTooLarge},
    {kQn57, Stage::Books, kUnreadableDataList, kExportFailed, "the data sets cannot be read"},
    {kQn57, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQn57, Stage::Aggregation, kDamagedRegister, kExportFailed, "the register cannot be"},
    {kQn57, Stage::Write, "", kExportFailed, kTooLarge},
    // The first file of the set opened is the error list beside the chosen file.
    {kQn57, Stage::ReadOnlyFolder, "", kExportFailed,
     "ro\\QuorvinQn57SysErr.txt cannot be created: Permission denied"},
    // A collector or block writer that fails names the cause where it finds it.
    {kQf54, Stage::Aggregation, "ALTER TABLE saved_statements RENAME COLUMN content TO moved",
     kXmlFailed, "the saved statement data of kind 100 cannot be read: the books answered -"},
    {kQa51, Stage::Aggregation, kDamagedRegister, kXmlFailed,
     "the refund statements cannot be summed: the assets acquired in the window cannot be read "
     "(-"},
    {kQb52, Stage::Aggregation,
     "DELETE FROM individual_statement_lines WHERE part = 0 AND line_no >= 43", kXmlFailed,
     "the profit-and-loss statement line 43, the base of the blue-return deduction, is missing: "
     "its place holds line 1 of part 1"},
    {kQf54, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "the account totals cannot be summed"},
    {kQp58, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "the account totals cannot be summed"},
    {kQb52G, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "fixed-asset register failed (-1000)"},
    {kQa51, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "the saved return cannot be read"},
    {kQm55G, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "the account totals cannot be summed"},
    {kQm56U, Stage::DataSetById, kIdsUnreadable, kXmlFailed, "the account totals cannot be read"},
    {kQb52, Stage::DataSetById, kIdsUnreadable, kXmlFailed,
     "a saved part of the return cannot be read"},
    {kQn57, Stage::DataSetById, kIdsUnreadable, kExportFailed,
     "the register cannot be read (-1000)"},
    // The output folder is found read-only only when the file is opened, after the aggregation.
    {kQf54, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQe53, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQp58, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQb52G, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQa51, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQm55G, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQm56U, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    {kQb52, Stage::ReadOnlyFolder, "", kXmlFailed, kReadOnly},
    // The level check cannot open its file: the refusal's box, and the reason says why.
    {kQf54, Stage::LevelUnreadable, "", u8"動作環境が不正です", kLevelUnreadable},
    {kQb52G, Stage::LevelUnreadable, "", u8"動作環境が不正です", kLevelUnreadable},
    {kQf54, Stage::StderrGone, "", kXmlFailed, nullptr},
    {kQb52, Stage::StderrGone, "", kXmlFailed, nullptr},
};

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

// The rows are each program's own (its damage, box and reason), so they are written here; every
// program of programs.tsv has at least the stages every run passes.
TEST(EveryProgramFaultRows, EveryProgramOfTheTableHasItsDialogAndWriteRows) {
    for (const every_program::Program& listed : every_program::kPrograms) {
        for (const Stage stage : {Stage::Dialog, Stage::Write}) {
            const bool found = std::any_of(std::begin(kRows), std::end(kRows), [&](const Row& row) {
                return std::string(row.program.exe) == listed.exe && row.stage == stage;
            });
            EXPECT_TRUE(found) << listed.exe << " (programs.tsv) has no " << StageName(stage)
                               << " row in kRows";
        }
    }
}

TEST_F(EveryProgramFault, EachStageEndsWithTwoItsBoxAndOneReason) {
    for (const Row& row : kRows) {
        fs::remove(m_work / "out.xml");
        const Program& p = row.program;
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
