// The sweep of every value of the demo books and the guide's books, in shards: each shard takes
// every Nth change, makes one copy of the books, and for each change runs every program of the
// changed data set that reads the changed table on it. The suite's sweep takes a share of the
// changes that meets every kind of change, column and row (SweptChanges); LINK_SWEEP=full sweeps
// every data set, every change, every bit and every program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "GuideBooks.h"
#include "ReviewedChanges.h"
#include "SweepRun.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

// As many shards as the machine the suite is measured on has cores, so they end together.
constexpr int kShards = 8;

// The books swept: the demo's and the guide's, each with the data sets it sweeps.
struct SweptBooks {
    const char* name;
    std::vector<int> dataNos;
    std::vector<int> fullDataNos;
};

// A copy of the books of `which` in `dir`/home.
fs::path MakeHome(const std::string& which, const fs::path& dir) {
    const fs::path home = dir / "home";
    if (which == "demo") {
        const std::string command =
            (link_test::BinDir() / "MakeDemoHome").string() + " " + home.string() + " >/dev/null";
        if (std::system(command.c_str()) != 0) return {};
    } else if (!MakeGuideHome(home)) {
        return {};
    }
    return home;
}

class BooksSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { m_dir = link_test::MakeTempDir("sweep_"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(BooksSweep, EveryValueChangedIsRefusedNamedOrWrittenKeepingEveryInvariant) {
    const bool full = FullSweep();
    const int shard = GetParam();
    std::map<Outcome, long> counts;
    long tried = 0, takenKeys = 0;
    const SweptBooks swept[] = {SweptBooks{"demo", {1, 2}, {1, 2, 3, 4, 5, 6, 7}},
                                SweptBooks{"guide", {1, 2}, {1, 2, 3, 4}}};
    // The changes of both books are chosen together, so a kind of change or a column met in one
    // is not sought again in the other.
    std::vector<Change> every;
    std::map<std::string, fs::path> homes;
    for (const SweptBooks& b : swept) {
        homes[b.name] = MakeHome(b.name, m_dir / b.name);
        ASSERT_FALSE(homes[b.name].empty()) << b.name;
        Books books(homes[b.name] / "books.db");
        ASSERT_TRUE(books.ok());
        for (Change& c : EveryChange(books, full ? b.fullDataNos : b.dataNos, full, b.name)) {
            every.push_back(std::move(c));
        }
        // A read the sweep could not make would leave a table unswept without a word.
        ASSERT_EQ(books.failures(), std::vector<std::string>{}) << b.name;
    }
    const std::vector<Change> all = SweptChanges(std::move(every), full);
    for (const SweptBooks& b : swept) {
        const fs::path home = homes[b.name];
        const fs::path work = m_dir / b.name / "work";
        fs::create_directories(work);
        const std::vector<int>& dataNos = full ? b.fullDataNos : b.dataNos;
        std::vector<Change> changes;
        for (const Change& c : all) {
            if (c.books == b.name) changes.push_back(c);
        }
        std::cout << b.name << ": " << changes.size() << " changes\n";
        // The unchanged books: what their runs break is theirs, never a change's.
        std::map<int, std::set<std::string>> before;
        std::map<int, std::set<std::string>> refusing;
        // Each data set is worked by its user of the unchanged books, whatever a change selects.
        std::map<int, std::string> users;
        for (int dataNo : dataNos) {
            users[dataNo] = UserOf(Books(home / "books.db"), dataNo);
            const BookRun run = RunBook(home, work, dataNo, full, {}, {}, users[dataNo]);
            for (const auto& r : run.runs) {
                // A data set a program does not take (a corporation not kept in the
                // Companies-Act form) is declined with its box; one it cannot write at all is
                // the data set's own matter, and no change of it is held to that program.
                if (r.status == 2 && BookExcused(b.name, dataNo, "refused by " + r.exe)) {
                    refusing[dataNo].insert(r.exe);
                    continue;
                }
                EXPECT_TRUE(r.status == 0 || (r.status == 3 && r.exe == "Quorvin24ToQn57") ||
                            (r.status == 1 && r.boxShown))
                    << b.name << " data set " << dataNo << ": " << r.exe << " ended with "
                    << r.status << ": " << r.stderrText;
            }
            for (const auto& broken : run.broken) {
                before[dataNo].insert(broken.invariant + ": " + broken.detail);
                EXPECT_TRUE(BookExcused(b.name, dataNo, broken.invariant))
                    << b.name << " data set " << dataNo << " as it stands breaks "
                    << broken.invariant << ": " << broken.detail;
            }
        }
        for (std::size_t i = shard; i < changes.size(); i += kShards) {
            const Change& c = changes[i];
            SCOPED_TRACE(std::string(b.name) + ": " + Describe(c));
            ++tried;
            Books books(home / "books.db");
            const std::string applied = Apply(books, c);
            if (applied == "taken") {
                // A key the table holds already: books that cannot hold the value at all.
                ++takenKeys;
                continue;
            }
            // A change the books did not take is no change swept.
            ASSERT_EQ(applied, "");
            const int dataNo = c.dataNo ? c.dataNo : dataNos.front();
            const BookRun run =
                RunBook(home, work, dataNo, full, c.table, refusing[dataNo], users[dataNo]);
            const Verdict verdict = Judge(c, run, ReviewedList(), before[dataNo]);
            for (Outcome o : verdict.outcomes) ++counts[o];
            for (const std::string& fault : verdict.faults) ADD_FAILURE() << fault;
            ASSERT_EQ(Restore(books, c), "");
        }
    }
    std::cout << "sweep shard " << shard << ": " << tried << " changes tried (" << takenKeys
              << " a key the books' schema refuses); runs refused " << counts[Outcome::Refused]
              << ", declined " << counts[Outcome::Declined] << ", kept " << counts[Outcome::Kept]
              << ", listed " << counts[Outcome::Listed] << ", failed " << counts[Outcome::Failed]
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shard, BooksSweep, ::testing::Range(0, kShards));

}  // namespace
