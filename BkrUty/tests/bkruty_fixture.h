// A small home with the demo books' era master and one company's three fiscal years (data sets
// 1 to 3 of group 10) beside another company (data set 4, group 20), built fresh for each test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BkrUty/LocalTime.h"
#include "books/BkrLink.h"
#include "books/BkrMsgMgr.h"
#include "books/BookWriter.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace fs = std::filesystem;

class BkrUtyHome : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name carries the process id and the test name, so separate processes and
        // tests never share a home, and remove_all clears anything left by an earlier run.
        m_dir = fs::temp_directory_path() /
                ("bkruty-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        tools::BookWriter w;
        std::string error;
        ASSERT_TRUE(w.Create(m_dir.string(), &error)) << error;
        // Index 0 is never used, because these arrays are read by data set number 1 to 4.
        const char* names[] = {"", tools::U(u8"株式会社みなと精機"),
                               tools::U(u8"株式会社みなと精機"), tools::U(u8"株式会社みなと精機"),
                               tools::U(u8"有限会社やまびこ")};
        // Dates are yyyymmdd numbers, and data set 4's year runs from January to December while
        // the others start in April.
        const int starts[] = {0, 20220401, 20230401, 20240401, 20240101};
        const int ends[] = {0, 20230331, 20240331, 20250331, 20241231};
        for (int no = 1; no <= 4; ++no) {
            tools::DataSetRow row{no, names[no], starts[no], ends[no]};
            row.interimClosing = no == 4 ? 0 : 1;
            w.DataSet(row);
        }
        // These group ids are what the offset tests rely on: sets 1 to 3 are one group and set 4
        // stands alone.
        w.Exec("UPDATE data_sets SET group_id = 10 WHERE data_no <= 3");
        w.Exec("UPDATE data_sets SET group_id = 20 WHERE data_no = 4");
        w.Account(1, {1110000, 1, tools::U(u8"現金"), "", 0, 1, 0x80888010});
        w.User("tester", "", 1, 2);
        ASSERT_FALSE(w.Failed()) << w.Error();
        ASSERT_TRUE(w.Commit(&error)) << error;
        // The home and user are set in the environment before Initiate, which opens the books they
        // name.
        setenv("QUORVIN_HOME", m_dir.c_str(), 1);
        setenv("LINK_USER", "tester", 1);
        // Message boxes are never shown: each one answers IDOK and its text is kept as UTF-8 in
        // m_boxes, so tests can count them and read them.
        win::SetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
            m_boxes.push_back(cp932::ToUtf8(text));
            return IDOK;
        });
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    }

    void TearDown() override {
        // The clock source and the box handler are reset as well, so the next test starts with the
        // system clock and no handler.
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        win::SetMessageBoxHandler(nullptr);
        BkrUty::SetLocalTimeSource(nullptr);
        fs::remove_all(m_dir);
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }

    // Changes the books (UTF-8 SQL) and reconnects, since a connection reads its sets once.
    void Change(const char* sql) {
        // The connection is ended before the file is written, and Initiate at the end makes it
        // read its sets again.
        ClBkrConnect::Inst()->Terminate();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir / "books.db").c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        // message stays null on success, and its text is copied before sqlite3_free releases it.
        std::string why = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        // The assertion comes after sqlite3_close, so the database is closed even when the
        // statement failed.
        ASSERT_EQ(rc, SQLITE_OK) << why;
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    }

    void Select(int dataNo) {
        // The update has no WHERE clause and changes every user row, which is only tester in these
        // books.
        Change(("UPDATE users SET selected_data_no = " + std::to_string(dataNo)).c_str());
    }

    static long LastError() { return ClMsgMgr::Inst()->GetLastError(); }

    fs::path m_dir;
    std::vector<std::string> m_boxes;
};

// CP932 result text as UTF-8, for comparing with the expectations written in the tests.
inline std::string U8(const char* cp932Text) {
    return cp932::ToUtf8(cp932Text);
}
