// The sweep's own machinery: a change is applied to the books it names (and put back), a run on
// it is judged by what it ended with, and a reviewed entry excuses only the invariant it names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "RowMistakes.h"
#include "StoredForms.h"
#include "SweepRun.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

class SweepHarness : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_home = new link_test::TempHome; }
    static void TearDownTestSuite() {
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_home->ok());
        m_work = s_home->dir() / "work";
        fs::create_directories(m_work);
    }
    void TearDown() override { fs::remove_all(m_work); }

    // The change of `column` of the demo corporation's first journal line to `to`.
    static Change FirstLine(const std::string& column, const std::string& to) {
        Books books(s_home->home() / "books.db");
        const std::int64_t rowid = std::stoll(
            books.One("SELECT min(rowid) FROM journal_lines WHERE data_no = 1 AND txn_no = 2"));
        const std::string from =
            books.One("SELECT quote(" + column +
                      ") FROM journal_lines WHERE rowid = " + std::to_string(rowid));
        return {"journal_lines",
                {{"rowid", std::to_string(rowid)}},
                "data_no 1, txn_no 2, line_no 1",
                column,
                from,
                to,
                "test",
                1};
    }

    static inline link_test::TempHome* s_home = nullptr;
    fs::path m_work;
};

// Each change reaches the programs as the books' own value: a line moved onto no account is
// refused by every program of the data set, and once put back the books write again.
TEST_F(SweepHarness, AChangeIsAppliedToTheBooksTheProgramsReadAndPutBack) {
    const Change c = FirstLine("debit_code", "9870000");
    {
        Books books(s_home->home() / "books.db");
        ASSERT_EQ(Apply(books, c), "");
        EXPECT_EQ(
            books.One("SELECT debit_code FROM journal_lines WHERE rowid = " + c.row.front().second),
            "9870000");
    }
    const BookRun changed = RunBook(s_home->home(), m_work, 1, false, c.table);
    const Verdict verdict = Judge(c, changed, {}, {});
    ASSERT_EQ(verdict.outcomes.size(), changed.runs.size());
    for (std::size_t i = 0; i < changed.runs.size(); ++i) {
        // The asset export reads no journal.
        const bool reads = changed.runs[i].exe != "Quorvin24ToQn57";
        EXPECT_EQ(verdict.outcomes[i], reads ? Outcome::Refused : Outcome::Kept)
            << changed.runs[i].exe;
    }
    EXPECT_EQ(verdict.faults, std::vector<std::string>{});
    {
        Books books(s_home->home() / "books.db");
        ASSERT_EQ(Restore(books, c), "");
    }
    const BookRun restored = RunBook(s_home->home(), m_work, 1, false, c.table);
    for (const RunResult& r : restored.runs) EXPECT_EQ(r.status, 0) << r.exe << r.stderrText;
    EXPECT_TRUE(restored.broken.empty());
}

// A change that leaves the value as it was, or names no row, is never taken for one swept.
TEST_F(SweepHarness, AChangeTheBooksDidNotTakeIsNoChange) {
    Books books(s_home->home() / "books.db");
    Change same = FirstLine("debit_code", "");
    same.to = same.from;
    EXPECT_NE(Apply(books, same), "");
    Change nowhere = FirstLine("debit_code", "9870000");
    nowhere.row = {{"rowid", "999999999"}};
    EXPECT_EQ(Apply(books, nowhere), "0 rows changed");
}

// Every table holding rows of the swept data set has changes, a table WITHOUT ROWID by its
// primary key, and a change of a key column is put back at the row's new key.
TEST_F(SweepHarness, EveryTableWithRowsIsSweptByItsKey) {
    Books books(s_home->home() / "books.db");
    const std::vector<Change> changes = AllChanges(books, {1}, false);
    ASSERT_EQ(books.failures(), std::vector<std::string>{});
    for (const std::string& table : Tables(books)) {
        const bool perSet = HasDataNo(Columns(books, table));
        const std::string rows = books.One("SELECT count(*) FROM \"" + table + "\"" +
                                           (perSet ? " WHERE data_no = 1" : ""));
        const bool swept = std::any_of(changes.begin(), changes.end(),
                                       [&](const Change& c) { return c.table == table; });
        EXPECT_EQ(swept, rows != "0") << table << " holds " << rows << " rows";
    }
    for (const char* column : {"code", "name"}) {
        SCOPED_TRACE(column);
        const auto at = std::find_if(changes.begin(), changes.end(), [&](const Change& c) {
            return c.table == "accounts" && c.column == column;
        });
        ASSERT_NE(at, changes.end());
        EXPECT_EQ(at->row.size(), 2u);
        const std::string count = "SELECT count(*) FROM accounts WHERE " + WhereRow(at->row);
        ASSERT_EQ(books.One(count), "1");
        const std::string applied = Apply(books, *at);
        if (applied == "taken") continue;
        ASSERT_EQ(applied, "");
        EXPECT_EQ(books.One(count), at->column == std::string("code") ? "0" : "1");
        ASSERT_EQ(Restore(books, *at), "");
        EXPECT_EQ(books.One("SELECT count(*) FROM accounts WHERE " + WhereRow(at->row) +
                            " AND quote(\"" + column + "\") = " + Quoted(at->from)),
                  "1");
    }
    EXPECT_EQ(books.failures(), std::vector<std::string>{});
}

// The suite's sweep tries a share of the changes a full one tries, but meets every kind of change
// somewhere in the books it sweeps, every column in each data set it sweeps, each kind's family (a
// bit set, a day after a bound, ...) in every table that has it, and every row swept of every
// table holding rows of each books.
TEST_F(SweepHarness, TheSuitesShareMeetsEveryKindColumnAndRow) {
    Books books(s_home->home() / "books.db");
    // The same books twice, as two books swept together: a kind or a column met in one is not
    // sought in the other, but every row of each is.
    std::vector<Change> every = EveryChange(books, {1, 2}, false, "one");
    for (Change& c : EveryChange(books, {1, 2}, false, "other")) every.push_back(std::move(c));
    const std::vector<Change> tried = SweptChanges(every, false);
    ASSERT_EQ(books.failures(), std::vector<std::string>{});
    EXPECT_LT(tried.size() * 4, every.size());
    // What a list of changes reaches: each kind anywhere, each column by data set, each kind's
    // family by table, each row by its books and table.
    auto reached = [](const std::vector<Change>& changes) {
        std::set<std::string> r;
        for (const Change& c : changes) {
            r.insert("kind " + KindOf(c.kind));
            r.insert("column " + c.table + "." + c.column + " " + std::to_string(c.dataNo));
            r.insert("family " + c.table + " " + FamilyOf(c.kind));
            r.insert("row " + c.books + " " + c.table + " " + WhereRow(c.row));
            r.insert("table " + c.books + " " + c.table);
        }
        return r;
    };
    const std::set<std::string> all = reached(every), met = reached(tried);
    for (const std::string& r : all) EXPECT_TRUE(met.count(r)) << r;
    EXPECT_TRUE(met.count("table other fixed_assets"));
    // The kinds each of which the books give a value to somewhere.
    for (const char* kind :
         {"0", "1", "the value -1", "+1", "-1", "another row's", "another account", "no account",
          "empty", "bit 0x80000000", "bit 0x00000008", "a day before the year's end",
          "on the month's closing day", "a day after the invoices' first day"}) {
        EXPECT_TRUE(all.count(std::string("kind ") + kind)) << kind;
    }
    for (const char* family : {"accounts a bit set", "accounts a bit cleared",
                               "journal_lines a day before a bound", "fixed_assets on a bound"}) {
        EXPECT_TRUE(all.count(std::string("family ") + family)) << family;
    }
    // Each change counted is one of the full list, applied as it stands there.
    std::set<std::string> everyOne;
    for (const Change& c : every) everyOne.insert(c.books + " " + Describe(c));
    for (const Change& c : tried) {
        EXPECT_TRUE(everyOne.count(c.books + " " + Describe(c))) << Describe(c);
    }
}

// A reviewed entry excuses the invariant it names for its column and value, and nothing else the
// same change breaks.
TEST(SweepJudge, AReviewedEntryExcusesOnlyItsOwnInvariantAndValue) {
    const Change toClearing{"journal_lines",
                            {{"rowid", "1"}},
                            "data_no 1, txn_no 1, line_no 1",
                            "debit_code",
                            "1110000",
                            "9990000",
                            "another account",
                            1};
    Change toOther = toClearing;
    toOther.to = "1120000";
    Change creditToClearing = toClearing;
    creditToClearing.column = "credit_code";
    const Reviewed list[] = {
        {"journal_lines", "debit_code", "balance-sheet-balances", "the docs' sentence", "9990000"},
    };
    BookRun run;
    run.runs.push_back({"Quorvin24ToQf54", 0, true, "", true, true});
    run.broken.push_back({"balance-sheet-balances", "Assets = Liabilities + NetAssets"});
    struct Case {
        const char* what;
        Change change;
        std::vector<link_test::Broken> broken;
        std::size_t faults;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the listed break alone", toClearing, {run.broken[0]}, 0, Outcome::Listed},
        {"the listed break and a second one",
         toClearing,
         {run.broken[0], {"ledger-runs", "ledger of cash closing balance"}},
         1,
         Outcome::Listed},
        {"the listed break at another value", toOther, {run.broken[0]}, 1, Outcome::Kept},
        {"the listed break at another column", creditToClearing, {run.broken[0]}, 1, Outcome::Kept},
        {"nothing broken", toClearing, {}, 0, Outcome::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookRun r = run;
        r.broken = c.broken;
        const Verdict v = Judge(c.change, r, list, {});
        EXPECT_EQ(v.faults.size(), c.faults);
        ASSERT_EQ(v.outcomes.size(), 1u);
        EXPECT_EQ(v.outcomes[0], c.outcome);
    }
}

// An entry that asks for a box excuses its invariant only where the program whose file breaks it
// warned of the changed account itself.
TEST(SweepJudge, AnEntryWithABoxExcusesOnlyARunThatWarnedOfTheChangedAccount) {
    const Change sales{"accounts",
                       {{"data_no", "1"}, {"code", "4010000"}},
                       "data_no 1, code 4010000",
                       "class_code",
                       "1082687744",
                       "1074299136",
                       "bit 23",
                       1};
    const Reviewed list[] = {
        {"accounts", "class_code", "income-statement-steps", "the docs' sentence", nullptr,
         u8"見直す"},
    };
    const link_test::Broken steps{"income-statement-steps",
                                  "Quorvin24ToQf54: NetIncome: 4992600 where its steps give 0"};
    // The box as the transcript holds it: the program's CP932 text, written out in UTF-8.
    auto box = [](const char* code) {
        return link_test::MsgBoxLine(
            link_test::U8(u8"決算書"), "exclamation", "ok",
            link_test::Cp(u8"科目性格を見直す必要があります。\r\n\r\n科目コード\t： ") + code +
                link_test::Cp(u8"\r\n正式名称\t： 売上高\r\n"),
            "ok");
    };
    struct Case {
        const char* what;
        const char* exe;
        std::vector<std::string> boxes;
        Outcome outcome;
        std::size_t faults;
    };
    const Case cases[] = {
        {"warned of the account", "Quorvin24ToQf54", {box("401")}, Outcome::Listed, 0},
        {"warned of another account", "Quorvin24ToQf54", {box("402")}, Outcome::Kept, 1},
        {"warned of an account whose code begins alike",
         "Quorvin24ToQf54",
         {box("4011")},
         Outcome::Kept,
         1},
        {"no box", "Quorvin24ToQf54", {}, Outcome::Kept, 1},
        {"another program warned", "Quorvin24ToQe53", {box("401")}, Outcome::Kept, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BookRun r;
        RunResult run{k.exe, 0, true, "", true, !k.boxes.empty()};
        run.boxes = k.boxes;
        r.runs.push_back(run);
        r.broken.push_back(steps);
        const Verdict v = Judge(sales, r, list, {});
        ASSERT_EQ(v.outcomes.size(), 1u);
        EXPECT_EQ(v.outcomes[0], k.outcome);
        EXPECT_EQ(v.faults.size(), k.faults);
    }
}

// What a run ended with decides its verdict: a refusal names the value, in a box too, and leaves
// no file; a decline says why; any other end is a fault.
TEST(SweepJudge, ARunIsRefusedNamedDeclinedInABoxOrWritten) {
    const Change c{"journal_lines",
                   {{"rowid", "1"}},
                   "data_no 1, txn_no 2, line_no 1",
                   "debit_code",
                   "1110000",
                   "9870000",
                   "no account",
                   1};
    const std::string named =
        "books: journal_lines of the row data_no 1, txn_no 2, line_no 1 breaks a rule\n";
    struct Case {
        const char* what;
        RunResult run;
        Outcome outcome;
        std::size_t faults;
    };
    const Case cases[] = {
        {"refused, named", {"Quorvin24ToQf54", 2, false, named, true, true}, Outcome::Refused, 0},
        {"refused, unnamed",
         {"Quorvin24ToQf54", 2, false, "no\n", true, true},
         Outcome::Refused,
         1},
        {"refused with a file",
         {"Quorvin24ToQf54", 2, true, named, true, true},
         Outcome::Refused,
         1},
        {"refused, no rule in its box",
         {"Quorvin24ToQf54", 2, false, named, false, true},
         Outcome::Refused,
         1},
        {"declined in a box", {"Quorvin24ToQf54", 1, false, "", true, true}, Outcome::Declined, 0},
        {"declined without a word",
         {"Quorvin24ToQf54", 1, false, "", true, false},
         Outcome::Declined,
         1},
        {"written", {"Quorvin24ToQf54", 0, true, "", true, false}, Outcome::Kept, 0},
        {"the asset export with its error list",
         {"Quorvin24ToQn57", 3, true, "", true, true},
         Outcome::Kept,
         0},
        {"ended by a sanitizer",
         {"Quorvin24ToQf54", 23, false, "", true, false},
         Outcome::Failed,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BookRun r;
        r.runs.push_back(k.run);
        const Verdict v = Judge(c, r, {}, {});
        ASSERT_EQ(v.outcomes.size(), 1u);
        EXPECT_EQ(v.outcomes[0], k.outcome);
        EXPECT_EQ(v.faults.size(), k.faults);
    }
}

}  // namespace

namespace {

// One book, one verdict: the programs a mistake reaches are refused alike, for one reason, or all
// write; a program the mistake does not reach is no party to it.
TEST(RowMistakeVerdicts, EveryProgramAMistakeReachesGivesTheSameVerdict) {
    const auto refused = [](const std::string& exe, const std::string& reason) {
        return RunResult{exe, 2, false,
                         exe + ": the books break a rule of the product: " + reason + "\n"};
    };
    const auto wrote = [](const std::string& exe) { return RunResult{exe, 0, true, ""}; };
    const std::string balance = "journal_lines of the row data_no 1, txn_no 3 breaks a rule";
    const std::string codes = "journal_lines of the row data_no 1, txn_no 4 breaks a rule";
    const struct {
        const char* runs;
        std::vector<RunResult> given;
        Expect expect;
        std::vector<std::string> faults;  // the start of each fault, after the mistake's name
    } cases[] = {
        {"all refused for one reason",
         {refused("Quorvin24ToQf54", balance), refused("Quorvin24ToQa51", balance),
          wrote("Quorvin24ToQn57")},
         Expect::Refused,
         {}},
        {"one summing program written",
         {refused("Quorvin24ToQf54", balance), wrote("Quorvin24ToQm55_G")},
         Expect::Refused,
         {"two verdicts on one book", "written by Quorvin24ToQm55_G"}},
        {"refused for two reasons",
         {refused("Quorvin24ToQf54", balance), refused("Quorvin24ToQa51", codes)},
         Expect::Either,
         {"refused for different reasons"}},
        {"all written", {wrote("Quorvin24ToQf54"), wrote("Quorvin24ToQa51")}, Expect::Written, {}},
        {"refused where a file was expected",
         {refused("Quorvin24ToQf54", balance), refused("Quorvin24ToQa51", balance)},
         Expect::Written,
         {"refused by Quorvin24ToQf54, Quorvin24ToQa51"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        Mistake m{"m", "kind", 1, "", "journal_lines", c.expect, {}};
        BookRun run;
        run.runs = c.given;
        bool isRefused = false, isWritten = false;
        const std::vector<std::string> faults = VerdictFaults(m, run, &isRefused, &isWritten);
        ASSERT_EQ(faults.size(), c.faults.size()) << (faults.empty() ? "" : faults[0]);
        for (std::size_t i = 0; i < faults.size(); ++i) {
            EXPECT_TRUE(faults[i].starts_with("m: " + c.faults[i])) << faults[i];
        }
    }
}

}  // namespace

// A run on a stored form beside the run on the value it stands for: refused naming the form's
// row first where it stands for none, the meant value's file, or a fault.
TEST(StoredFormJudge, ARunIsRefusedNamingTheRowWrittenAsMeantOrAFault) {
    const std::string row = "data_no '', txn_no 2, line_no 1";
    const std::string named =
        "books: journal_lines.data_no of the row " + row + " holds the text '', not an integer\n";
    const std::string otherRow =
        "books: journal_lines.data_no of the row data_no 1, txn_no 3, line_no 1 holds the text "
        "''\n";
    const RunResult wrote{"Quorvin24ToQf54", 0, true, "", true, false};
    struct Case {
        const char* what;
        const char* meant;  // the value the form stands for; empty: none
        RunResult run;
        std::string file;  // what the run wrote; the meant run wrote "meant"
        FormOutcome outcome;
    };
    const Case cases[] = {
        {"refused naming its row",
         "",
         {"Quorvin24ToQf54", 2, false, named, true, true},
         "",
         FormOutcome::Refused},
        {"refused naming another row",
         "",
         {"Quorvin24ToQf54", 2, false, otherRow, true, true},
         "",
         FormOutcome::Fault},
        {"refused with a file",
         "",
         {"Quorvin24ToQf54", 2, true, named, true, true},
         "",
         FormOutcome::Fault},
        {"refused where the value meant is written",
         "1",
         {"Quorvin24ToQf54", 2, false, named, true, true},
         "",
         FormOutcome::Fault},
        {"written as meant", "1", wrote, "meant", FormOutcome::Same},
        {"written otherwise without a word", "", wrote, "other", FormOutcome::Fault},
        {"written otherwise, told in a box naming the column",
         "",
         {"Quorvin24ToQf54", 0, true, "", true, true, {"msgbox text=\"data_no\""}},
         "other",
         FormOutcome::Told},
        {"declined where the value meant is written",
         "",
         {"Quorvin24ToQf54", 1, false, "", true, true, {"msgbox text=\"other\""}},
         "",
         FormOutcome::Fault},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FormChange f;
        f.change = Change{"journal_lines",
                          {{"rowid", "1"}},
                          "data_no 1, txn_no 2, line_no 1",
                          "data_no",
                          "1",
                          "''",
                          "an integer as an empty cell",
                          1};
        f.meant = k.meant;
        FormRun run, meant;
        run.book.runs = {k.run};
        if (!k.file.empty()) run.files[k.run.exe] = k.file;
        meant.book.runs = {wrote};
        meant.files[wrote.exe] = "meant";
        std::vector<std::string> faults;
        EXPECT_EQ(JudgeForm(f, row, run, meant, &faults), std::vector<FormOutcome>{k.outcome});
        EXPECT_EQ(faults.size(), k.outcome == FormOutcome::Fault ? 1u : 0u);
    }
}
