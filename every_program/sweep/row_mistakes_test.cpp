// The sweep of mistakes that span rows (RowMistakes.h) on the demo books: each mistake made on a
// fresh copy, every program of its data set run on it, and each run held to a refusal that names
// the mistake, to the invariants of its files or to the reviewed list; beside them, every program
// a mistake reaches gives the same verdict, refused for the same reason or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "ReviewedChanges.h"
#include "RowMistakes.h"
#include "SweepRun.h"
#include "link_test/AppSupport.h"
#include "link_test/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace sweep;

// Shards run side by side, each well within the suite's limit for one test.
constexpr int kMistakeShards = 6;

// The corporation, the blue-form individual, the individual under general taxation whose refund
// statement sums by department, and the corporation of a year before the 10 % rate.
constexpr int kDataSets[] = {1, 2, 4, 7};

class RowMistakesSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { m_dir = link_test::MakeTempDir("rowsweep_"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(RowMistakesSweep,
       EachMistakeIsRefusedAlikeByEveryProgramItReachesOrWrittenKeepingEveryInvariant) {
    const int shard = GetParam();
    const fs::path home = m_dir / "home";
    const std::string make =
        (link_test::BinDir() / "MakeDemoHome").string() + " " + home.string() + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const fs::path pristine = m_dir / "pristine.db";
    fs::copy_file(home / "books.db", pristine);
    const fs::path work = m_dir / "work";
    fs::create_directories(work);

    std::vector<Mistake> mistakes;
    std::map<int, std::set<std::string>> before, refusing;
    std::map<int, std::string> users;
    {
        Books books(home / "books.db");
        ASSERT_TRUE(books.ok());
        for (int dataNo : kDataSets) {
            for (Mistake& m : FirstOfEachClass(RowMistakes(books, dataNo), FullSweep())) {
                mistakes.push_back(std::move(m));
            }
            users[dataNo] = UserOf(books, dataNo);
        }
        ASSERT_EQ(books.failures(), std::vector<std::string>{});
    }
    for (int dataNo : kDataSets) {
        const BookRun run = RunBook(home, work, dataNo, false, {}, {}, users[dataNo]);
        for (const auto& r : run.runs) {
            if (r.status == 2 && BookExcused("demo", dataNo, "refused by " + r.exe)) {
                refusing[dataNo].insert(r.exe);
            }
        }
        for (const auto& broken : run.broken) {
            before[dataNo].insert(broken.invariant + ": " + broken.detail);
        }
    }
    std::map<std::string, long> kinds;
    long tried = 0, refusedAlike = 0, written = 0, told = 0, faults = 0;
    for (std::size_t i = shard; i < mistakes.size(); i += kMistakeShards) {
        const Mistake& m = mistakes[i];
        SCOPED_TRACE(m.kind + ": " + m.what);
        ++tried;
        ++kinds[m.kind];
        fs::copy_file(pristine, home / "books.db", fs::copy_options::overwrite_existing);
        {
            Books books(home / "books.db");
            std::string error;
            if (books.Exec("BEGIN; " + m.sql + " COMMIT;", &error) < 0) {
                ADD_FAILURE() << "the books did not take the mistake: " << error;
                ++faults;
                continue;
            }
        }
        const BookRun run =
            RunBook(home, work, m.dataNo, false, {}, refusing[m.dataNo], users[m.dataNo]);
        std::vector<std::string> found =
            Judge(m.as, run, RowMistakesReviewed(), before[m.dataNo]).faults;
        bool refused = false, wrote = false;
        for (std::string& f : VerdictFaults(m, run, &refused, &wrote)) found.push_back(f);
        if (refused && !wrote) ++refusedAlike;
        if (wrote) ++written;
        for (const RunResult& r : run.runs) {
            if (r.status == 0 && r.boxShown && Reaches(r.exe, m.table)) {
                ++told;
                break;
            }
        }
        faults += static_cast<long>(!found.empty());
        for (const std::string& f : found) ADD_FAILURE() << f;
    }
    std::cout << "row mistakes shard " << shard << ": " << tried << " mistakes of " << kinds.size()
              << " classes; refused by every program alike " << refusedAlike << ", written "
              << written << " (told in a box " << told << "), with a fault " << faults << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shard, RowMistakesSweep, ::testing::Range(0, kMistakeShards));

}  // namespace
