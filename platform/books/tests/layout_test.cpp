// The books library's rooms as docs/layout.md maps them ("The books library"), held to the tree:
// each room a folder, every file in one, includes only from a room listed before its own, every
// file opening with what it holds, and a broken rule told only by the rules' room.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBooks = fs::path(LINK_SOURCE_DIR) / "platform" / "books";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rooms of the map's table, lowest first: each a folder relative to platform/books/, ending
// in a slash.
std::vector<std::string> MappedRooms() {
    std::istringstream doc(ReadWhole(fs::path(LINK_SOURCE_DIR) / "docs" / "layout.md"));
    std::vector<std::string> rooms;
    std::string line;
    bool inSection = false;
    static const std::regex kRow(R"(^\| `([^`]+)` \|)");
    while (std::getline(doc, line)) {
        if (line.starts_with("## ")) inSection = line == "## The books library";
        std::smatch m;
        if (inSection && std::regex_search(line, m, kRow)) rooms.push_back(m[1]);
    }
    return rooms;
}

struct SourceFile {
    fs::path path;     // relative to platform/books/
    std::string room;  // the mapped room it lies in, or empty
    std::string text;
};

// The room of `relative`: the longest mapped folder it lies under.
std::string RoomOf(const std::string& relative, const std::vector<std::string>& rooms) {
    std::string best;
    for (const std::string& room : rooms) {
        if (relative.starts_with(room) && room.size() > best.size()) best = room;
    }
    return best;
}

class BooksLayout : public ::testing::Test {
protected:
    void SetUp() override {
        rooms = MappedRooms();
        ASSERT_FALSE(rooms.empty()) << "docs/layout.md maps no room of platform/books";
        for (const auto& entry : fs::recursive_directory_iterator(kBooks)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string relative = fs::relative(entry.path(), kBooks).generic_string();
            files.push_back({relative, RoomOf(relative, rooms), ReadWhole(entry.path())});
        }
        std::sort(files.begin(), files.end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    }

    int Rank(const std::string& room) const {
        return static_cast<int>(std::find(rooms.begin(), rooms.end(), room) - rooms.begin());
    }

    std::vector<std::string> rooms;
    std::vector<SourceFile> files;
};

TEST_F(BooksLayout, TheMapIsTrueOfTheTree) {
    for (const std::string& room : rooms) {
        EXPECT_TRUE(room.ends_with("/") && fs::is_directory(kBooks / room))
            << "docs/layout.md maps platform/books/" << room << ", which is no folder";
        EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                [&](const SourceFile& f) { return f.room == room; }))
            << "the room platform/books/" << room << " holds no source";
        EXPECT_EQ(std::count(rooms.begin(), rooms.end(), room), 1)
            << "docs/layout.md maps platform/books/" << room << " twice";
    }
    for (const SourceFile& f : files) {
        EXPECT_FALSE(f.room.empty()) << "platform/books/" << f.path.generic_string()
                                     << " lies in no room of docs/layout.md's map";
    }
}

// A header is found by the room that holds it: "books/X.h" in a room's include/books/, a bare
// name by its file name, which the private include path makes unique across the rooms.
TEST_F(BooksLayout, NoRoomIncludesOneAboveIt) {
    std::map<std::string, std::string> roomOfHeader;
    for (const SourceFile& f : files) {
        if (f.path.extension() != ".h" || f.room.empty()) continue;
        const std::string relative = f.path.generic_string();
        const std::size_t face = relative.rfind("include/books/");
        const std::string name = face != std::string::npos
                                     ? relative.substr(face + std::string("include/").size())
                                     : f.path.filename().string();
        const auto [at, added] = roomOfHeader.emplace(name, f.room);
        EXPECT_TRUE(added) << "two headers of platform/books are included as \"" << name
                           << "\": in " << at->second << " and in " << f.room;
    }
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const SourceFile& f : files) {
        if (f.room.empty()) continue;
        std::istringstream lines(f.text);
        std::string line;
        while (std::getline(lines, line)) {
            std::smatch m;
            if (line.find("include") == std::string::npos) continue;
            if (!std::regex_search(line, m, kInclude)) continue;
            const auto header = roomOfHeader.find(m[1]);
            if (header == roomOfHeader.end()) continue;  // another folder's header
            EXPECT_LE(Rank(header->second), Rank(f.room))
                << "platform/books/" << f.path.generic_string() << " (room " << f.room
                << ") includes \"" << m[1].str() << "\" of the room " << header->second
                << ", which docs/layout.md's map lists after it";
        }
    }
}

TEST_F(BooksLayout, EveryFileOpensWithWhatItHolds) {
    for (const SourceFile& f : files) {
        EXPECT_TRUE(f.text.starts_with("// ") && f.text.find('\n') > 3)
            << "platform/books/" << f.path.generic_string()
            << " does not open with a comment saying what it holds";
    }
}

// A broken rule's reason is composed where it is stated, by the rules' StateBroken, which keeps
// it for the box as it says it on standard error: a reason noted for the box elsewhere would be
// one the line on standard error may not match.
TEST_F(BooksLayout, OnlyTheRulesRoomTellsABrokenRule) {
    for (const SourceFile& f : files) {
        if (f.room == "src/rules/" || f.room == "include/books/" || f.room == "tests/") continue;
        for (const char* told : {"NoteBrokenRow(", "BrokenReason("}) {
            EXPECT_EQ(f.text.find(told), std::string::npos)
                << "platform/books/" << f.path.generic_string() << " calls " << told
                << ") itself instead of telling a broken rule by StateBroken";
        }
    }
}

}  // namespace
