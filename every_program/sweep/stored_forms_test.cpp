// The sweep of stored forms (StoredForms.h) on the demo books: every form of every integer and
// text column stored on a fresh copy, every program of its data set that reads the table run on
// it, and each run held to a refusal naming the value first, to the files of the value the form
// stands for, or to a box that tells it; beside them, each table re-created with every column
// TEXT, whose readers refuse it naming the table or write as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "ReviewedChanges.h"
#include "StoredForms.h"
#include "SweepRun.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

// Shards run side by side, each well within the suite's limit for one test.
constexpr int kFormShards = 12;

// The corporation and the blue-form individual.
const std::vector<int> kFormDataSets = {1, 2};

class StoredFormsSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { m_dir = link_test::MakeTempDir("formsweep_"); }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the programs of `dataNo` that read `table` (every program where it is empty) on the
    // books as they stand, keeping the file each wrote.
    FormRun Run(int dataNo, const std::string& table = {}) {
        FormRun run;
        run.book =
            RunBook(m_home, m_work, dataNo, false, table, m_refusing[dataNo], m_users[dataNo]);
        for (const RunResult& r : run.book.runs) {
            if (!Wrote(r)) continue;
            const fs::path xml = m_work / (r.exe + ".xml");
            run.files[r.exe] =
                link_test::ReadFile(fs::exists(xml) ? xml : m_work / (r.exe + ".csv"));
        }
        return run;
    }

    void Fresh() {
        fs::copy_file(m_pristine, m_home / "books.db", fs::copy_options::overwrite_existing);
    }

    fs::path m_dir, m_home, m_work, m_pristine;
    std::map<int, std::set<std::string>> m_refusing;
    std::map<int, std::string> m_users;
};

TEST_P(StoredFormsSweep, EachFormIsRefusedNamingItFirstWrittenAsMeantOrTold) {
    const int shard = GetParam();
    m_home = m_dir / "home";
    const std::string make =
        (link_test::BinDir() / "MakeDemoHome").string() + " " + m_home.string() + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    m_work = m_dir / "work";
    fs::create_directories(m_work);
    m_pristine = m_dir / "pristine.db";

    std::vector<FormChange> forms;
    std::vector<std::string> tables;
    std::map<std::string, std::vector<Column>> columns;
    std::map<std::string, std::set<int>> dataSetsOf;
    {
        Books books(m_home / "books.db");
        ASSERT_TRUE(books.ok());
        // A tool that re-creates a table may leave NOT NULL out; the sweep's books are such.
        ASSERT_EQ(DropNotNull(books), "");
        forms = EveryForm(books, kFormDataSets);
        // The forms of a column are dealt over the shards, so that each meets every kind.
        std::stable_sort(forms.begin(), forms.end(), [](const FormChange& a, const FormChange& b) {
            return StableHash(Describe(a.change)) < StableHash(Describe(b.change));
        });
        tables = Tables(books);
        for (const std::string& t : tables) {
            columns[t] = Columns(books, t);
            for (int dataNo : kFormDataSets) {
                if (!HasDataNo(columns[t])) {
                    dataSetsOf[t].insert(kFormDataSets.front());
                } else if (books.One("SELECT count(*) FROM \"" + t +
                                     "\" WHERE data_no = " + std::to_string(dataNo)) != "0") {
                    dataSetsOf[t].insert(dataNo);
                }
            }
        }
        for (int dataNo : kFormDataSets) m_users[dataNo] = UserOf(books, dataNo);
        ASSERT_EQ(books.failures(), std::vector<std::string>{});
    }
    fs::copy_file(m_home / "books.db", m_pristine);

    // The books as they stand: the files every form that stands for no other value is held to.
    std::map<int, FormRun> baseline;
    for (int dataNo : kFormDataSets) {
        baseline[dataNo] = Run(dataNo);
        for (const RunResult& r : baseline[dataNo].book.runs) {
            if (r.status == 2 && BookExcused("demo", dataNo, "refused by " + r.exe)) {
                m_refusing[dataNo].insert(r.exe);
            }
        }
    }

    std::map<FormOutcome, long> counts;
    long tried = 0, asInteger = 0, schemaRefused = 0, withFault = 0;
    std::map<std::string, FormRun> meantRuns;
    for (std::size_t i = shard; i < forms.size(); i += kFormShards) {
        const FormChange& f = forms[i];
        SCOPED_TRACE(Describe(f.change));
        ++tried;
        Fresh();
        std::string row;
        {
            Books books(m_home / "books.db");
            row = RowAsNamed(books, columns[f.change.table], f);
            const std::string stored = StoreForm(books, f);
            if (stored == "as it was") {
                // SQLite keeps the form as the integer the column held: the books are the same.
                ++asInteger;
                continue;
            }
            if (stored == "taken") {
                ++schemaRefused;
                continue;
            }
            if (stored != "") {
                ADD_FAILURE() << "the books did not take the form: " << stored;
                continue;
            }
        }
        const FormRun run = Run(f.change.dataNo, f.change.table);
        const FormRun* meant = &baseline[f.change.dataNo];
        std::string meantValue;
        if (!f.meant.empty()) {
            meantValue = Books(m_pristine).One("SELECT quote(" + f.meant + ")");
        }
        if (!meantValue.empty() && meantValue != f.change.from) {
            const std::string key = f.change.table + "|" + WhereRow(f.change.row) + "|" +
                                    f.change.column + "|" + meantValue;
            if (!meantRuns.count(key)) {
                Fresh();
                Books books(m_home / "books.db");
                const std::string stored = StoreForm(books, f, true);
                ASSERT_EQ(stored, "") << "the value meant, " << meantValue;
                meantRuns[key] = Run(f.change.dataNo, f.change.table);
            }
            meant = &meantRuns[key];
        }
        std::vector<std::string> faults;
        for (FormOutcome o : JudgeForm(f, row, run, *meant, &faults)) ++counts[o];
        withFault += faults.empty() ? 0 : 1;
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }

    // Each table re-created as a tool's import makes it, every column TEXT.
    long imported = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (static_cast<int>((forms.size() + t) % kFormShards) != shard) continue;
        const std::string& table = tables[t];
        SCOPED_TRACE(table + " re-created with every column TEXT");
        ++imported;
        Fresh();
        {
            Books books(m_home / "books.db");
            std::string error;
            ASSERT_GE(books.Exec(ImportedTableSql(books, table), &error), 0) << error;
        }
        for (int dataNo : kFormDataSets) {
            // A table of data sets is re-created for each data set that holds rows of it; the
            // books' own tables for the first.
            if (dataSetsOf[table].count(dataNo) == 0) continue;
            const FormRun run = Run(dataNo, table);
            for (const RunResult& r : run.book.runs) {
                const std::string who = r.exe + " on data set " + std::to_string(dataNo) + ": ";
                if (r.status == 2 && FirstReasonNamesTable(r, table) && !r.fileWritten) {
                    ++counts[FormOutcome::Refused];
                    continue;
                }
                const auto file = run.files.find(r.exe);
                const auto before = baseline[dataNo].files.find(r.exe);
                if (file != run.files.end() && before != baseline[dataNo].files.end() &&
                    file->second == before->second) {
                    ++counts[FormOutcome::Same];
                    continue;
                }
                ++counts[FormOutcome::Fault];
                ++withFault;
                ADD_FAILURE() << who << "ended with " << r.status << " and "
                              << (r.status == 2 ? "named first: " + FirstReason(r)
                                                : std::string("its file changed without a word"))
                              << "\n"
                              << r.stderrText.substr(0, 400);
            }
        }
    }
    std::cout << "stored forms shard " << shard << ": " << tried << " forms tried (" << asInteger
              << " kept by SQLite as the integer itself, " << schemaRefused
              << " refused by the books' schema), " << imported
              << " tables re-created; runs refused naming the value "
              << counts[FormOutcome::Refused] << ", written the same " << counts[FormOutcome::Same]
              << ", told " << counts[FormOutcome::Told] << ", faults " << counts[FormOutcome::Fault]
              << " (in " << withFault << " forms or tables)\n";
}

INSTANTIATE_TEST_SUITE_P(Shard, StoredFormsSweep, ::testing::Range(0, kFormShards));

}  // namespace
