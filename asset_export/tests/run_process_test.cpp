// Starting a program from a command line: the folder and arguments it gets, waiting for it only
// with the wait flag 1, and 0 for a program or folder that is not there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "asset_export/ControlZVN57.h"
#include "link_test/AppSupport.h"

using asset_export::ClControlZVN57;
using link_test::Drive;
using link_test::ReadFile;
namespace fs = std::filesystem;

namespace {

class RunProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "run_process_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        fs::create_directories(m_dir / "start in");
        // Writes its folder and arguments, one a line, and "done" once the test opens its gate
        // (a file beside the output), or after a minute without it.
        std::ofstream(m_dir / "child.sh")
            << "#!/bin/sh\nout=$1\nshift\npwd > \"$out\"\nfor a in \"$@\"; do echo \"[$a]\" >> "
               "\"$out\"; done\ni=0\nwhile [ ! -e \"$out.go\" ] && [ $i -lt 600 ]; do sleep 0.1; "
               "i=$((i+1)); done\necho done >> \"$out\"\n";
        chmod((m_dir / "child.sh").c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string CommandLine() const {
        return "\"" + Drive(m_dir / "child.sh") + "\" " + (m_dir / "out.txt").string() +
               " \"two words\" a\\\"quote";
    }

    fs::path m_dir;
};

TEST_F(RunProcess, StartsInTheFolderWithTheArgumentsAndWaitsOnlyWhenAsked) {
    const std::string expected =
        (m_dir / "start in").string() + "\n[two words]\n[a\"quote]\ndone\n";
    struct Case {
        BYTE wait;
        bool waited;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(int{c.wait});
        fs::remove(m_dir / "out.txt");
        // A waited run finds its gate open; the others only once the test has looked.
        fs::remove(m_dir / "out.txt.go");
        if (c.waited) std::ofstream(m_dir / "out.txt.go") << "";
        ASSERT_EQ(ClControlZVN57::RunProcess(CommandLine().c_str(),
                                             Drive(m_dir / "start in").c_str(), c.wait),
                  1);
        if (c.waited) {
            EXPECT_EQ(ReadFile(m_dir / "out.txt"), expected);
            continue;
        }
        EXPECT_EQ(ReadFile(m_dir / "out.txt").find("done"), std::string::npos);
        std::ofstream(m_dir / "out.txt.go") << "";
        // Two minutes at the least: a loaded machine may start the shell late.
        for (int i = 0; i < 12000 && ReadFile(m_dir / "out.txt") != expected; ++i) usleep(10000);
        EXPECT_EQ(ReadFile(m_dir / "out.txt"), expected);
    }
}

TEST_F(RunProcess, AnswersZeroForAProgramOrFolderThatIsNotThere) {
    const std::string folder = Drive(m_dir);
    EXPECT_EQ(ClControlZVN57::RunProcess(Drive(m_dir / "missing.sh").c_str(), folder.c_str(), 1),
              0);
    EXPECT_EQ(ClControlZVN57::RunProcess("no-such-program-here", folder.c_str(), 0), 0);
    EXPECT_EQ(ClControlZVN57::RunProcess(CommandLine().c_str(), Drive(m_dir / "gone").c_str(), 1),
              0);
    EXPECT_FALSE(fs::exists(m_dir / "out.txt"));
}

}  // namespace
