// What the fault test's rows are written in: every program folder keeps the rows of its programs
// in its own tests/fault_rows.inc, an array `kRows` of `Row` (with any constant of its own before
// it), and the build includes each folder's file in a namespace named from the folder, so the
// file includes nothing itself (every_program_fault_test.cpp). A row names the stage that breaks,
// the damage done to a copy of the books, the box shown and a part of the reason line; the
// damages and texts several folders' rows use are here.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "ProgramRows.h"

namespace every_program::fault_rows {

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

struct ProgramRun {
    const char* exe;
    const char* folder;
    const char* user;
    std::string script;  // executes the conditions dialog on the path it is given
    bool caller;         // started by the test caller with the path on its command line
};

// The program as its row of programs.tsv runs it.
inline ProgramRun Listed(std::string_view exe) {
    for (const Program& p : kPrograms) {
        if (exe == p.exe) return {p.exe, p.folder, p.user, ExecuteScript(p, "PATH"), p.caller};
    }
    ADD_FAILURE() << exe << " has no row in programs.tsv";
    return {"", "", "", "", false};
}

struct Row {
    ProgramRun program;
    Stage stage;
    const char* sql;           // the damage done to a copy of the books; empty for none
    const char8_t* box;        // a text of the one exclamation box shown; null for none
    const char* reason;        // a part of the reason line; null when there can be none
    const char* answers = "";  // the answers to the run's questions after the dialog
};

// One program folder's rows, from its tests/fault_rows.inc.
struct FolderRows {
    const char* folder;
    std::span<const Row> rows;
};

// The written file and the system's reason.
constexpr const char* kTooLarge = "out.xml cannot be written: File too large";
constexpr const char* kReadOnly = "ro\\out.xml cannot be written: Permission denied";
constexpr const char* kLevelUnreadable = "MerrowDef.ini cannot be read: Permission denied";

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
// The level check's refusal.
constexpr const char8_t* kEnvironmentInvalid = u8"動作環境が不正です";

}  // namespace every_program::fault_rows
