// Every program answers a failure at each stage of its run the same way: result 2, the program's
// failure box where its run shows one, and exactly one reason line on standard error, whatever
// the stage that broke. The faults are real: books the stage cannot read, a dialog resource that
// is missing, a file-size limit on the written file.
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramRows.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;

class EveryProgramFault : public DemoHomeRun {};

enum class Stage { Books, DataSetById, Dialog, Aggregation, Write };

struct Program {
    const char* exe;
    const char* user;
    const char* script;  // executes the conditions dialog on the path it is given
    bool caller;         // started by the test caller with the path on its command line
};

struct Row {
    Program program;
    Stage stage;
    const char* sql;     // the damage done to a copy of the books; empty for none
    const char8_t* box;  // a text of the one exclamation box shown; null for none
    const char* reason;
    const char* answers = "";  // the answers to the run's questions after the dialog
};

const Program kQf54{"Quorvin24ToQf54", "demo-corp", "key F12\n", true};
const Program kQe53{"Quorvin24ToQe53", "demo-corp", "key F12\n", true};
const Program kQp58{"Quorvin24ToQp58", "demo-corp", "key F12\n", true};
const Program kQb52G{"Quorvin24ToQb52_G", "demo-blue", "key F12\n", true};
const Program kQa51{"Quorvin24ToQa51", "demo-corp", "key F12\n", true};
const Program kQm55G{"Quorvin24ToQm55_G", "demo-corp", "key F12\n", true};
const Program kQm56U{"Quorvin24ToQm56_U", "demo-corp", "key F12\n", true};
const Program kQb52{"Quorvin24ToQb52", "demo-blue", "key F12\n", true};
const Program kQn57{"Quorvin24ToQn57", "demo-corp", "set 1007 PATH\nclick 1005\n", false};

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
    {kQf54, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQe53, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQe53, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQp58, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQp58, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQp58, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be summed"},
    {kQp58, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQb52G, Stage::Books, kUnreadableDataList, nullptr, "the data sets cannot be read"},
    {kQb52G, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQb52G, Stage::Aggregation, kDamagedRegister, kXmlFailed, "fixed-asset register"},
    {kQb52G, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQa51, Stage::Books, kUnreadableDataList, nullptr, "the data sets cannot be read"},
    {kQa51, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    // The pre-output checks meet the damage first; the library shows its own box.
    {kQa51, Stage::Aggregation, kNoJournal, u8"会計データの処理中にエラーが発生しました",
     "the journal lines of business type 6 cannot be counted"},
    // A block that cannot be written asks whether to go on; stopping there is the failure.
    {kQa51, Stage::Write, "", u8"出力を続けますか", "block cannot be written", "answer no\n"},
    {kQm55G, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQm55G, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be"},
    {kQm55G, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQm56U, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQm56U, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQm56U, Stage::Aggregation, kNoJournal, kXmlFailed, "the account totals cannot be read"},
    {kQm56U, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQb52, Stage::Books, kUnreadableDataList, kXmlFailed, "the data sets cannot be read"},
    {kQb52, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQb52, Stage::Aggregation,
     "ALTER TABLE individual_statement_lines RENAME COLUMN amount TO amount_moved", kXmlFailed,
     "cannot be read"},
    {kQb52, Stage::Write, "", kXmlFailed, "the exchange file cannot be written"},
    {kQn57, Stage::Books, kUnreadableDataList, kExportFailed, "the data sets cannot be read"},
    {kQn57, Stage::Dialog, "", nullptr, "the conditions dialog cannot be created"},
    {kQn57, Stage::Aggregation, kDamagedRegister, kExportFailed, "the register cannot be"},
    {kQn57, Stage::Write, "", kExportFailed, "cannot be written"},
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
        if (row.stage == Stage::Write) options.fileSizeLimit = 4096;
        const std::string target = Path("out.xml");
        std::string script = std::string(p.script) + row.answers;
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
        const std::string prefix = std::string(p.exe) + ": ";
        std::vector<std::string> reasons;
        for (std::string line; const char c : run.stderrText) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind(prefix, 0) == 0) reasons.push_back(line);
            line.clear();
        }
        EXPECT_EQ(reasons.size(), 1u) << run.stderrText;
        if (!reasons.empty()) {
            EXPECT_NE(reasons[0].find(row.reason), std::string::npos) << reasons[0];
        }
        EXPECT_FALSE(fs::exists(m_work / "out.xml"));
        if (p.caller) {
            const std::string posted = "caller post hwnd=12345 msg=1025 wparam=7 lparam=2";
            EXPECT_EQ(std::count(run.transcript.begin(), run.transcript.end(), posted), 1);
        }
        fs::remove_all(m_work / "home");
    }
}

}  // namespace
