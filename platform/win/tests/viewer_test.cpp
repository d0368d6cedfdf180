#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "win/paths.h"
#include "win/winsys.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TextViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "win_viewer_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_list = m_dir / "list.txt";
        std::ofstream(m_list) << "1. a row\n";
        const char* viewer = std::getenv("LINK_TEXT_VIEWER");
        m_hadViewer = viewer != nullptr;
        if (viewer) m_viewer = viewer;
    }
    void TearDown() override {
        if (m_hadViewer) {
            setenv("LINK_TEXT_VIEWER", m_viewer.c_str(), 1);
        } else {
            unsetenv("LINK_TEXT_VIEWER");
        }
        fs::remove_all(m_dir);
    }

    // A viewer of the shell's words, which get the file as $1 and this test's folder as $dir.
    std::string Viewer(const std::string& name, const std::string& body) {
        const fs::path script = m_dir / name;
        std::ofstream(script) << "#!/bin/sh\ndir='" << m_dir.string() << "'\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    bool Open() { return win::OpenInTextViewer(win::ToDrivePath(m_list.string()).c_str()); }

    fs::path m_dir;
    fs::path m_list;
    bool m_hadViewer = false;
    std::string m_viewer;
};

// The list counts as opened only where a viewer took it: one that ends at once with a failure
// (an opener with no handler, a viewer that cannot show the file) or cannot be started did not.
TEST_F(TextViewerTest, OpenedOnlyWhenTheViewerDidNotFail) {
    const struct {
        const char* what;
        const char* body;  // empty: a program that does not exist
        bool opened;
    } cases[] = {
        {"shows the file and ends", "printf '%s' \"$1\" > \"$dir/seen\"; exit 0", true},
        {"an opener with no handler", "exit 4", false},
        {"a viewer that fails", "exit 1", false},
        {"a viewer killed at its start", "kill -9 $$", false},
        {"no such program", "", false},
    };
    for (const auto& c : cases) {
        const std::string viewer = *c.body ? Viewer("viewer", c.body) : (m_dir / "none").string();
        setenv("LINK_TEXT_VIEWER", viewer.c_str(), 1);
        EXPECT_EQ(Open(), c.opened) << c.what;
    }
    EXPECT_EQ(Read(m_dir / "seen"), m_list.string());
}

// A viewer that keeps showing the file (an editor) is opened; the run does not wait for its end,
// and once it has ended it is reaped at the next opening, never left a zombie of the run.
TEST_F(TextViewerTest, AViewerStillRunningIsOpenedAndReapedOnceEnded) {
    const fs::path fifo = m_dir / "release";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open here, so the viewer's read waits until the test writes.
    const int release = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(release, 0);
    setenv("LINK_TEXT_VIEWER",
           Viewer("editor", "echo $$ > \"$dir/pid\"; read line < \"$dir/release\"").c_str(), 1);
    EXPECT_TRUE(Open());
    const pid_t editor = std::stoi(Read(m_dir / "pid"));
    ASSERT_EQ(write(release, "\n", 1), 1);
    close(release);
    // Ended, it waits as a zombie of this process (its state is Z), for a minute at most.
    const auto state = [editor] {
        const std::string stat = Read("/proc/" + std::to_string(editor) + "/stat");
        const std::size_t paren = stat.rfind(')');
        return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
    };
    for (int wait = 0; wait < 6000 && state() != 'Z'; ++wait) usleep(10000);
    ASSERT_EQ(state(), 'Z');
    setenv("LINK_TEXT_VIEWER", Viewer("viewer", "exit 0").c_str(), 1);
    EXPECT_TRUE(Open());
    EXPECT_EQ(state(), '?') << "the ended viewer was not reaped";
}

TEST_F(TextViewerTest, AFileOutsideTheDrivesIsNotOpened) {
    setenv("LINK_TEXT_VIEWER", Viewer("viewer", "exit 0").c_str(), 1);
    EXPECT_FALSE(win::OpenInTextViewer("Q:\\nowhere\\list.txt"));
}

}  // namespace
