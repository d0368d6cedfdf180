// The atomic write of CFile against the targets a user may have: a file that keeps its mode, a
// symbolic link, a read-only file, a name at the file-name limit, a protected file, and a FIFO
// where a file to read belongs. A pending write shows no file beside the target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/CFile.h"
#include "win/paths.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/cfile_test_XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    void TearDown() override {
        chmod((m_dir / "ro.xml").c_str(), 0644);
        fs::remove_all(m_dir);
    }

    // Writes `text` to `path` through CFile; false when the open, write or commit fails.
    static bool Write(const fs::path& path, const std::string& text) {
        CFile file;
        std::string drive = win::ToDrivePath(path.string());
        if (!file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite)) return false;
        try {
            file.Write(text.data(), static_cast<UINT>(text.size()));
            file.Commit();
        } catch (const CFileException&) {
            return false;
        }
        return true;
    }

    fs::path m_dir;
};

TEST_F(AtomicWrite, RewriteKeepsTheModeOfTheTarget) {
    for (mode_t mode : {0600, 0640, 0755}) {
        fs::path target = m_dir / "keep.xml";
        std::ofstream(target) << "old";
        chmod(target.c_str(), mode);
        ASSERT_TRUE(Write(target, "new"));
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Slurp(target), "new");
    }
}

TEST_F(AtomicWrite, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    fs::create_directories(m_dir / "real");
    std::ofstream(m_dir / "real" / "target.xml") << "old";
    fs::create_symlink("real/target.xml", m_dir / "link.xml");
    ASSERT_TRUE(Write(m_dir / "link.xml", "new"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.xml"));
    EXPECT_EQ(Slurp(m_dir / "real" / "target.xml"), "new");
    EXPECT_EQ(Names(m_dir), (std::vector<std::string>{"link.xml", "real"}));
    EXPECT_EQ(Names(m_dir / "real"), std::vector<std::string>{"target.xml"});
}

TEST_F(AtomicWrite, AReadOnlyTargetIsAFailureAndStaysAsItWas) {
    fs::path target = m_dir / "ro.xml";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0444);
    EXPECT_FALSE(Write(target, "new"));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"ro.xml"});
}

TEST_F(AtomicWrite, NamesUpToTheFileNameLimitAreWritten) {
    for (std::size_t length : {248u, 250u, 255u}) {
        std::string name = std::string(length - 4, 'n') + ".xml";
        ASSERT_TRUE(Write(m_dir / name, "text")) << length;
        EXPECT_EQ(Slurp(m_dir / name), "text");
        fs::remove(m_dir / name);
    }
    EXPECT_TRUE(Names(m_dir).empty());
}

TEST_F(AtomicWrite, APendingWriteShowsNothingBesideTheTargetAndLeavesNothingWhenDropped) {
    std::ofstream(m_dir / "out.xml") << "old";
    {
        CFile file;
        std::string drive = win::ToDrivePath((m_dir / "out.xml").string());
        ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("new", 3);
        // A run killed now would leave no file of its own to clean up.
        EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
    }
    EXPECT_EQ(Slurp(m_dir / "out.xml"), "old");
    EXPECT_EQ(Names(m_dir), std::vector<std::string>{"out.xml"});
}

TEST_F(AtomicWrite, AProtectedFileIsNeverReplacedNorThroughALink) {
    fs::path books = m_dir / "books.db";
    std::ofstream(books) << "books";
    fs::create_symlink(books, m_dir / "alias.xml");
    win::GuardFromWrites(books.string(), win::GuardedPlace::Books);
    EXPECT_FALSE(Write(books, "xml"));
    EXPECT_FALSE(Write(m_dir / "alias.xml", "xml"));
    EXPECT_EQ(Slurp(books), "books");
    EXPECT_TRUE(Write(m_dir / "other.xml", "xml"));
}

TEST_F(AtomicWrite, OnlyRegularFilesAreOpenedToRead) {
    ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder");
    for (const char* name : {"fifo", "folder"}) {
        CFile file;
        std::string drive = win::ToDrivePath((m_dir / name).string());
        // Would block for ever on the FIFO if it were opened as a file.
        EXPECT_FALSE(file.Open(drive.c_str(), CFile::modeRead)) << name;
    }
    std::ofstream(m_dir / "plain") << "x";
    CFile file;
    std::string drive = win::ToDrivePath((m_dir / "plain").string());
    ASSERT_TRUE(file.Open(drive.c_str(), CFile::modeRead));
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'x');
}

}  // namespace
