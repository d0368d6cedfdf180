// Running the programs of a data set on books and judging what they ended with: the pieces of
// the sweep that hold a run to the invariants, apart from the choice of changes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "link_test/AppSupport.h"
#include "link_test/OutputInvariants.h"
#include "link_test/XmlTree.h"

namespace sweep {

// What one program's run ended with.
struct RunResult {
    std::string exe;
    int status = -1;
    bool fileWritten = false;
    std::string stderrText;
    bool boxNamesRule = true;
    bool boxShown = false;
    std::vector<std::string> boxes{};  // the transcript's line of each box the run showed
};

// The runs of every program of a data set on one state of the books, and the invariants their
// files broke.
struct BookRun {
    std::vector<RunResult> runs;
    std::vector<link_test::Broken> broken;
};

// The user a data set is worked by: one whose selected data set it is.
inline std::string UserOf(const Books& books, int dataNo) {
    return books.One("SELECT user_id FROM users WHERE selected_data_no = " +
                     std::to_string(dataNo) + " ORDER BY user_id LIMIT 1");
}

inline bool IsCorporation(const Books& books, int dataNo) {
    const std::string form =
        books.One("SELECT form FROM data_sets WHERE data_no = " + std::to_string(dataNo));
    return form == "0" || form == "1";
}

// Checks the files of one book's runs together; `files` maps each program to its file.
inline std::vector<link_test::Broken> CheckFiles(const std::map<std::string, fs::path>& files,
                                                 const link_test::BookFacts& facts) {
    link_test::OutputChecks checks(facts);
    // The ledger and the statements first: the others are compared with them.
    for (const char* statements : {"Quorvin24ToQf54", "Quorvin24ToQe53", "Quorvin24ToQp58"}) {
        const auto at = files.find(statements);
        if (at == files.end()) continue;
        const auto root = link_test::ParseXml(link_test::ReadUtf8(at->second));
        if (!root) {
            checks.Break("file-shape", std::string(statements) + ": not XML");
            continue;
        }
        checks.Statements(statements, *root);
    }
    for (const auto& [exe, file] : files) {
        const std::string text = link_test::ReadUtf8(file);
        if (exe == "Quorvin24ToQn57") {
            // Columns of the asset CSV: the cost, then the book value at the year's start and
            // end and the accumulated depreciation.
            checks.AssetCsv(text, 24, {43, 82, 84});
            continue;
        }
        const auto root = link_test::ParseXml(text);
        if (!root) {
            checks.Break("file-shape", exe + ": not XML");
            continue;
        }
        if (exe == "Quorvin24ToQm56_U") checks.Breakdown(*root);
        if (exe == "Quorvin24ToQm55_G") checks.Overview(*root);
        if (exe == "Quorvin24ToQa51") checks.ConsumptionTax(*root);
        if (exe == "Quorvin24ToQb52_G") checks.Register(*root);
        if (exe == "Quorvin24ToQb52") checks.IncomeReturn(*root);
    }
    checks.Across();
    return checks.broken();
}

// The sanitizer options of the sweep's runs: the test's own, without the leak check at exit,
// which takes a seventh of a run's time. The run tests of each program check its leaks with the
// same programs on the same books, on every rule's refusal and on every row they keep.
inline std::string RunAsanOptions() {
    const char* own = std::getenv("ASAN_OPTIONS");
    const std::string options = own && *own ? std::string(own) + ":" : std::string();
    return "ASAN_OPTIONS=" + options + "detect_leaks=0";
}

// Runs the programs of data set `dataNo` on the books of `home`, each writing into `work`, and
// checks the files written.
// `table` (empty: every program) narrows the runs to the programs that read it, but in a full
// sweep.
// `asUser` (empty: the data set's user as the books now stand) keeps a change of the users'
// selection from choosing another user, or none.
inline BookRun RunBook(const fs::path& home, const fs::path& work, int dataNo, bool full,
                       const std::string& table = {}, const std::set<std::string>& skipped = {},
                       const std::string& asUser = {}) {
    BookRun result;
    std::string user = asUser;
    bool corporation = false;
    {
        Books books(home / "books.db");
        if (user.empty()) user = UserOf(books, dataNo);
        corporation = IsCorporation(books, dataNo);
    }
    const auto& programs = corporation ? CorporationPrograms(full) : IndividualPrograms(full);
    std::map<std::string, fs::path> files;
    for (const ProgramRun& p : programs) {
        if ((!full && !table.empty() && !Reads(p.exe, table)) || skipped.count(p.exe)) continue;
        fs::remove_all(home / "settings");
        fs::create_directories(home / "settings");
        const fs::path out = work / (std::string(p.exe) + (p.writesXml ? ".xml" : ".csv"));
        fs::remove(out);
        fs::remove(work / "syurui.SSC");
        fs::remove(work / "QuorvinQn57SysErr.txt");
        const std::string path = cp932::ToUtf8(link_test::Drive(out));
        std::string script = p.script;
        std::vector<std::string> args;
        if (p.callerGivesPath) {
            args = {"12345,1025,7," + path};
        } else if (const auto at = script.find("PATH"); at != std::string::npos) {
            script.replace(at, 4, path);
        }
        link_test::ChildOptions options;
        options.timeoutSeconds = 300;
        options.env = {"LINK_TEXT_VIEWER=true", RunAsanOptions()};
        const link_test::ChildOutcome run = link_test::RunProgram(
            link_test::BinDir() / p.exe, home, user, work, args, script, options);
        RunResult r;
        r.exe = p.exe;
        r.status = run.status;
        r.fileWritten = fs::exists(out);
        r.stderrText = run.stderrText;
        r.boxNamesRule = link_test::BoxesNameTheBrokenRule(run, p.exe);
        for (const std::string& line : run.transcript) {
            if (line.starts_with("msgbox ")) {
                r.boxShown = true;
                r.boxes.push_back(line);
            }
        }
        // The asset export ends with 3 where its files are written with an error list.
        if ((run.status == 0 || (run.status == 3 && !p.writesXml)) && r.fileWritten) {
            files[p.exe] = out;
        }
        result.runs.push_back(std::move(r));
    }
    result.broken =
        CheckFiles(files, link_test::ReadBookFacts((home / "books.db").string(), dataNo));
    return result;
}

// Whether a refusal names the changed value on standard error: its column, or the row it stands
// in where the key names one row (a data set's number alone names a whole book), or its table
// with the value itself.
inline bool NamesTheValue(const RunResult& r, const Change& c) {
    const std::string& e = r.stderrText;
    auto has = [&](const std::string& t) { return !t.empty() && e.find(t) != std::string::npos; };
    if (has(c.column)) return true;
    if (c.rowKey.find(", ") != std::string::npos && has(c.rowKey)) return true;
    auto unquoted = [](std::string v) {
        if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
        return v.size() >= 3 ? v : std::string();
    };
    return has(c.table) && (has(unquoted(c.from)) || has(unquoted(c.to)));
}

// The rule a refusal names on standard error, as the frame says it.
inline std::string RefusalReason(const RunResult& r) {
    const std::string said = r.exe + ": the books break a rule of the product: ";
    const std::size_t at = r.stderrText.find(said);
    if (at == std::string::npos) return {};
    const std::size_t from = at + said.size();
    return r.stderrText.substr(from, r.stderrText.find('\n', from) - from);
}

// The verdict of one change: what each run ended with and, for a run that should not have, why.
struct Verdict {
    std::vector<Outcome> outcomes;
    std::vector<std::string> faults;  // empty when the change passes
};

// The account of a change's row as the boxes write it (the row's code 1110000 is account 111), or
// an empty text where the row has no code.
inline std::string AccountOfRow(const Change& c) {
    for (const auto& [column, literal] : c.row) {
        if (column != "code" || literal.empty() ||
            literal.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        return std::to_string(std::stoll(literal) / 10000);
    }
    return {};
}

// Whether the run of the program a broken invariant's figures name (they begin with its name)
// showed a box holding `text` (UTF-8) and naming the changed row's account; a change of many
// rows (one that names no row) is warned of by the text alone.
inline bool WarnedOfTheRow(const Change& c, const BookRun& run, const link_test::Broken& b,
                           const std::string& text) {
    const std::string account = AccountOfRow(c);
    if (account.empty() && !c.row.empty()) return false;
    // The box's line of the account's code, as the transcript (UTF-8) escapes it:
    // 科目コード\t： 111\r
    const std::string named =
        account.empty() ? std::string() : link_test::U8(u8"\\t： ") + account + "\\r";
    for (const RunResult& r : run.runs) {
        if (!b.detail.starts_with(r.exe + ":")) continue;
        for (const std::string& box : r.boxes) {
            if (box.find(text) != std::string::npos && box.find(named) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

inline bool Excused(const Change& c, const std::string& invariant, std::span<const Reviewed> list,
                    const BookRun* run = nullptr, const link_test::Broken* broken = nullptr) {
    for (const Reviewed& r : list) {
        if (c.table == r.table && c.column == r.column && invariant == r.invariant &&
            (r.to == nullptr || c.to == r.to) &&
            (r.box == nullptr ||
             (run && broken && WarnedOfTheRow(c, *run, *broken, link_test::U8(r.box))))) {
            return true;
        }
    }
    return false;
}

// Holds one change's runs to what a run may end with. `before` are the invariants the unchanged
// book already breaks (its own reviewed entries), which a change is not blamed for.
inline Verdict Judge(const Change& c, const BookRun& run, std::span<const Reviewed> list,
                     const std::set<std::string>& before) {
    Verdict v;
    for (const RunResult& r : run.runs) {
        const std::string who = r.exe + " on " + Describe(c) + ": ";
        if (r.status == 2) {
            v.outcomes.push_back(Outcome::Refused);
            if (r.fileWritten) v.faults.push_back(who + "refused but wrote its file");
            if (!r.boxNamesRule) v.faults.push_back(who + "refused, but its box names no rule");
            if (!NamesTheValue(r, c) && !Excused(c, "refusal-names-the-value", list)) {
                v.faults.push_back(who + "refused without naming " + c.table + "." + c.column +
                                   ": " + r.stderrText.substr(0, 600));
            }
        } else if (r.status == 1) {
            // The program's own refusal (a data set it does not take), said in a box.
            v.outcomes.push_back(Outcome::Declined);
            if (r.fileWritten) v.faults.push_back(who + "declined but wrote its file");
            if (!r.boxShown) v.faults.push_back(who + "ended with 1 and no word");
        } else if (r.status == 0 || (r.status == 3 && r.exe == "Quorvin24ToQn57")) {
            v.outcomes.push_back(Outcome::Kept);
        } else {
            v.outcomes.push_back(Outcome::Failed);
            v.faults.push_back(who + "ended with " + std::to_string(r.status) + ": " +
                               r.stderrText.substr(0, 600));
        }
    }
    bool listed = false;
    for (const link_test::Broken& b : run.broken) {
        if (before.count(b.invariant + ": " + b.detail)) continue;
        if (Excused(c, b.invariant, list, &run, &b)) {
            listed = true;
            continue;
        }
        v.faults.push_back(Describe(c) + " broke " + b.invariant + ": " + b.detail);
    }
    if (listed) {
        for (Outcome& o : v.outcomes) {
            if (o == Outcome::Kept) o = Outcome::Listed;
        }
    }
    return v;
}

}  // namespace sweep
