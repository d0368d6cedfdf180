// The home is absolute from the moment it is opened and must have a drive form that leads back
// to it; a value of the wrong type in an integer column fails the walk that reads it.
#include <unistd.h>

#include <cstring>
#include <string>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrFileMgr.h"
#include "books/BkrLedger.h"
#include "books/SetAccess.h"
#include "books/WriteGuards.h"
#include "books_fixture.h"
#include "win/paths.h"

namespace {

StFINDINFO Months(int comparison, int value, int connector) {
    StFINDINFO c{};
    c.item = 17;
    c.comparison = static_cast<std::int16_t>(comparison);
    c.valueType = 2;
    c.value16 = static_cast<std::int16_t>(value);
    c.connector = static_cast<std::int16_t>(connector);
    return c;
}

class HomeAndValues : public BooksHome {
protected:
    void TearDown() override {
        if (!m_cwd.empty()) {
            EXPECT_EQ(chdir(m_cwd.c_str()), 0);
        }
        BooksHome::TearDown();
    }
    void RememberCwd() { m_cwd = fs::current_path(); }

    // The account totals of the whole year, as the statement links ask for them.
    long SumWalk() {
        // A data set refused as it is read refuses the walk.
        auto* data = books::GetSet<ClSetData>();
        if (!data) return -1;
        ClRuleKamoku rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        if (const long rc = rule.SetCurDataID(data->GetSelectedInfo()); rc != 0) return rc;
        rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        const StFINDINFO year[4] = {Months(4, 1, 1), Months(6, 12, 2), Months(1, 18, 0), {}};
        return rule.MoveReady(1, 0, 0, year, nullptr, 0);
    }

    // The ledger of an account over the year.
    long LedgerWalk(std::int32_t code) {
        // A data set refused as it is read refuses the walk.
        auto* data = books::GetSet<ClSetData>();
        if (!data) return -1;
        ClRuleMotocho rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        if (const long rc = rule.SetCurDataID(data->GetSelectedInfo()); rc != 0) return rc;
        rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        StMOTOCHOHYOJIINFO display{};
        display.code = code;
        display.firstDay = 20240401;
        display.lastDay = 20250331;
        const StFINDINFO notInterim = Months(2, 15, 0);
        long rc = rule.MoveReady(&notInterim, nullptr, &display, 0);
        if (rc != 0) return rc;
        // The lines are read as the walk moves: a bad one fails the step that reaches it.
        StMOTOCHOINFO info;
        for (rc = rule.MoveFirst(&info); rc == 0; rc = rule.MoveNext(&info)) {
        }
        return rc == BKR_NO_RECORD ? 0 : rc;
    }

    fs::path m_cwd;
};

TEST_F(HomeAndValues, ARelativeHomeIsMadeAbsoluteWhenOpened) {
    RememberCwd();
    ASSERT_EQ(chdir(m_dir.parent_path().c_str()), 0);
    setenv("QUORVIN_HOME", m_dir.filename().c_str(), 1);
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    // The programs change their folder after the start: the settings stay beside the books.
    ASSERT_EQ(chdir("/"), 0);
    std::string settings = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderSettings);
    EXPECT_EQ(win::ToLinuxPath(settings), fs::canonical(m_dir).string() + "/settings");
}

TEST_F(HomeAndValues, TheOpenBooksAreProtectedFromWrites) {
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    EXPECT_EQ(books::GuardedPlaceOf((m_dir / "books.db").string()), books::GuardedPlace::Books);
    EXPECT_EQ(books::GuardedPlaceOf((m_dir / "output" / "a.xml").string()),
              books::GuardedPlace::None);
}

TEST_F(HomeAndValues, AHomeWithoutAFaithfulDriveFormIsRefused) {
    // A backslash in a folder name turns into a separator in the drive form.
    const fs::path odd = m_dir / "a\\b";
    fs::create_directories(odd / "settings");
    fs::copy_file(m_dir / "books.db", odd / "books.db");
    setenv("QUORVIN_HOME", odd.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_NE(ClBkrConnect::Inst()->Initiate(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("drive form"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(m_dir / "a" / "b"));
}

TEST_F(HomeAndValues, AValueOfTheWrongTypeFailsTheWalk) {
    const char* spoils[] = {
        "UPDATE journal_lines SET debit_amount = '1,000' WHERE rowid = (SELECT min(rowid) FROM "
        "journal_lines)",
        "UPDATE journal_lines SET credit_amount = 1.5 WHERE rowid = (SELECT min(rowid) FROM "
        "journal_lines)",
        "UPDATE journal_lines SET debit_code = 'cash' WHERE rowid = (SELECT min(rowid) FROM "
        "journal_lines)",
    };
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    ASSERT_EQ(SumWalk(), 0);
    for (const char* spoil : spoils) {
        ClBkrConnect::Inst()->Terminate();
        sqlite3_close(m_db);
        SetUp();
        Exec(spoil);
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        EXPECT_NE(SumWalk(), 0) << spoil;
    }
}

TEST_F(HomeAndValues, ATextAmountFailsTheLedger) {
    Exec(
        "UPDATE journal_lines SET debit_amount = 'x' WHERE rowid = (SELECT min(rowid) FROM "
        "journal_lines)");
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    const std::string code = [&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT debit_code FROM journal_lines ORDER BY rowid LIMIT 1", -1,
                           &s, nullptr);
        std::string out = sqlite3_step(s) == SQLITE_ROW
                              ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                              : "";
        sqlite3_finalize(s);
        return out;
    }();
    ASSERT_FALSE(code.empty());
    EXPECT_NE(LedgerWalk(std::stoi(code)), 0);
}

}  // namespace
