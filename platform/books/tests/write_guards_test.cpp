// Where a write would land, as the file layer asks before every write.
#include "books/WriteGuards.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using books::GuardedPlace;

namespace {

// Each test gets a fresh temporary tree: a home with its books.db and its settings and output
// folders, a programs folder with a subfolder, and a folder named elsewhere that nothing guards,
// for links and outside paths.
class WriteGuards : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "write_guards_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern then names the
        // created folder; a failure stops the test before any guard is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directories(Home() / "settings");
        fs::create_directories(Home() / "output");
        fs::create_directories(m_dir / "programs" / "sub");
        fs::create_directories(m_dir / "elsewhere");
        std::ofstream(Home() / "books.db") << "books";
        // The guards are kept between calls rather than in the fixture, so clearing first drops
        // any left by an earlier test before this tree's guards are registered.
        books::ClearWriteGuards();
        // The books file is guarded on its own as well as inside the guarded home, and the cases
        // expect it to answer Books rather than Home.
        books::GuardFromWrites((Home() / "books.db").string(), GuardedPlace::Books);
        books::GuardFromWrites(Home().string(), GuardedPlace::Home);
        books::GuardFromWrites((Home() / "settings").string(), GuardedPlace::Settings);
        books::GuardFromWrites((m_dir / "programs").string(), GuardedPlace::Programs);
        // The output folder is opened inside the guarded home; the cases expect paths under it to
        // answer None while the folder itself still answers Home.
        books::OpenToWrites((Home() / "output").string());
    }
    void TearDown() override {
        // Clearing here too keeps this tree's guards from reaching the next test once its folders
        // are deleted.
        books::ClearWriteGuards();
        fs::remove_all(m_dir);
    }
    fs::path Home() const { return m_dir / "home"; }

    fs::path m_dir;
};

TEST_F(WriteGuards, EveryPathLandsInItsPlace) {
    // Four links in the unguarded folder: one to the books file, one to a home file that does not
    // exist, one to the output folder, and one that points to itself and so never resolves.
    fs::create_symlink(Home() / "books.db", m_dir / "elsewhere" / "alias.xml");
    fs::create_symlink(Home() / "new.xml", m_dir / "elsewhere" / "dangling.xml");
    fs::create_symlink(Home() / "output", m_dir / "elsewhere" / "out");
    fs::create_symlink("loop.xml", m_dir / "elsewhere" / "loop.xml");
    const struct {
        fs::path path;
        bool settingsCode;
        GuardedPlace place;
    } cases[] = {
        {Home() / "books.db", false, GuardedPlace::Books},
        {Home() / "output" / ".." / "books.db", false, GuardedPlace::Books},
        {m_dir / "elsewhere" / "alias.xml", false, GuardedPlace::Books},
        // The settings code may write in its folder, never the folder itself nor the books.
        {Home() / "books.db", true, GuardedPlace::Books},
        {Home() / "settings" / "a.env", false, GuardedPlace::Settings},
        {Home() / "settings" / "a.env", true, GuardedPlace::None},
        {Home() / "settings", true, GuardedPlace::Settings},
        {Home() / "new.xml", false, GuardedPlace::Home},
        {m_dir / "elsewhere" / "dangling.xml", false, GuardedPlace::Home},
        {Home() / "output", false, GuardedPlace::Home},
        {Home() / "output" / "a.xml", false, GuardedPlace::None},
        {m_dir / "elsewhere" / "out" / "a.xml", false, GuardedPlace::None},
        {Home() / "output" / "new" / ".." / ".." / "b.xml", false, GuardedPlace::Home},
        // Only the files directly in the programs' folder are theirs.
        {m_dir / "programs" / "Link", false, GuardedPlace::Programs},
        {m_dir / "programs" / "sub" / "a.xml", false, GuardedPlace::None},
        {m_dir / "elsewhere" / "a.xml", false, GuardedPlace::None},
        // A path that cannot be resolved might be anything: it counts as the home.
        {m_dir / "elsewhere" / "loop.xml", false, GuardedPlace::Home},
    };
    for (const auto& c : cases) {
        std::optional<books::SettingsWrites> settings;
        // Emplacing constructs a SettingsWrites that lives until the end of this iteration; the
        // cases expect a file in the settings folder to answer None only while it exists, while
        // the folder itself and the books keep their place.
        if (c.settingsCode) settings.emplace();
        // The streamed path, and whether the settings code was active, name the failing case in
        // the test output.
        EXPECT_EQ(books::GuardedPlaceOf(c.path.string()), c.place)
            << c.path << (c.settingsCode ? " from the settings code" : "");
    }
}

TEST_F(WriteGuards, NothingIsGuardedBeforeTheBooksAreOpened) {
    fs::create_symlink("loop.xml", m_dir / "loop.xml");
    // After clearing, even the path that cannot be resolved answers None, unlike the Home it
    // answers in the first test.
    books::ClearWriteGuards();
    EXPECT_EQ(books::GuardedPlaceOf((Home() / "books.db").string()), GuardedPlace::None);
    EXPECT_EQ(books::GuardedPlaceOf((m_dir / "loop.xml").string()), GuardedPlace::None);
}

// An output folder that points back into the home, or at it, opens nothing of it.
TEST_F(WriteGuards, AnOutputFolderOutsideTheHomeOpensNothingInIt) {
    books::ClearWriteGuards();
    books::GuardFromWrites(Home().string(), GuardedPlace::Home);
    // Only the home is guarded here; opening a folder outside it and opening the home itself must
    // both leave files in the home guarded.
    books::OpenToWrites((m_dir / "elsewhere").string());
    books::OpenToWrites(Home().string());
    EXPECT_EQ(books::GuardedPlaceOf((Home() / "a.xml").string()), GuardedPlace::Home);
    EXPECT_EQ(books::GuardedPlaceOf((m_dir / "elsewhere" / "a.xml").string()), GuardedPlace::None);
}

}  // namespace
