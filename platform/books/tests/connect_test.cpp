// The product's connection: the books opened or refused with the reason, the user and data set,
// the folders and messages it hands out; and the fiscal period's months.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrFileMgr.h"
#include "books/BkrLink.h"
#include "books/BkrMsgMgr.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/mbcs.h"
#include "win/window.h"

// Each case spoils one thing about the home, the books file or the user. Initiate must then fail,
// say "cannot start" on standard error, and leave no connection, data set object or system user
// behind.
TEST_F(BooksHome, InitiateFailsWhenTheHomeCannotBeUsed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& home)> spoil;
    };
    // The environment cases change QUORVIN_HOME or LINK_USER; the file cases change books.db
    // inside the home. The 65-byte user is one byte past the 64-byte name that
    // UserSelectionAndDataSetWalk accepts.
    const std::vector<Case> cases = {
        {"no QUORVIN_HOME", [](const fs::path&) { unsetenv("QUORVIN_HOME"); }},
        {"missing home",
         [](const fs::path& t) { setenv("QUORVIN_HOME", (t / "nowhere").c_str(), 1); }},
        {"home is a file",
         [](const fs::path& t) { setenv("QUORVIN_HOME", (t / "books.db").c_str(), 1); }},
        {"missing database", [](const fs::path& t) { fs::remove(t / "books.db"); }},
        {"damaged database",
         [](const fs::path& t) {
             // 4096 'x' bytes are a file of database size that carries no SQLite header.
             fs::remove(t / "books.db");
             std::ofstream(t / "books.db") << std::string(4096, 'x');
         }},
        {"empty database",
         [](const fs::path& t) {
             fs::remove(t / "books.db");
             // The stream is created and destroyed in one expression, which leaves a zero-length
             // file.
             std::ofstream(t / "books.db");
         }},
        {"user with a slash", [](const fs::path&) { setenv("LINK_USER", "a/b", 1); }},
        {"user with a colon", [](const fs::path&) { setenv("LINK_USER", "a:b", 1); }},
        {"user with a control character", [](const fs::path&) { setenv("LINK_USER", "a\tb", 1); }},
        {"user of 65 bytes",
         [](const fs::path&) { setenv("LINK_USER", std::string(65, 'u').c_str(), 1); }},
        {"user not in the books", [](const fs::path&) { setenv("LINK_USER", "sato", 1); }},
    };
    // Each pass closes the test's handle and runs the fixture's SetUp again. The new handle is
    // then closed and nulled, so the spoiling step and Initiate find no test connection open on
    // the books.
    for (const Case& c : cases) {
        sqlite3_close(m_db);
        SetUp();
        sqlite3_close(m_db);
        m_db = nullptr;
        c.spoil(m_dir);
        // Standard error is captured so the reason for refusing can be checked, and so it does not
        // clutter the output.
        testing::internal::CaptureStderr();
        EXPECT_NE(ClBkrConnect::Inst()->Initiate(), 0) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot start"), std::string::npos) << c.what;
        EXPECT_FALSE(ClBkrConnect::Inst()->IsConnected()) << c.what;
        // A failed Initiate must leave nothing a later call could mistake for an open data set or
        // a logged-in user.
        EXPECT_EQ(books::GetSet<ClSetData>(), nullptr) << c.what;
        EXPECT_EQ(ClDataMgr::Inst()->GetSysUserObject(), nullptr) << c.what;
    }
}

// A 64-character user name, the longest accepted, must connect. The test then terminates and
// reconnects as tanaka, so a second Initiate after Terminate must work as well.
TEST_F(BooksHome, UserSelectionAndDataSetWalk) {
    setenv("LINK_USER", std::string(64, 'u').c_str(), 1);
    Exec(("INSERT INTO users VALUES ('" + std::string(64, 'u') + "', '', 1, 7)").c_str());
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    ClBkrConnect::Inst()->Terminate();
    setenv("LINK_USER", "tanaka", 1);
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);

    // 64 characters plus the terminator.
    char user[65] = {};
    ClSysUser* sys = ClDataMgr::Inst()->GetSysUserObject();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetCurUserID(user), 0);
    EXPECT_STREQ(user, "tanaka");
    long first = -1, selected = -1;
    // Tanaka's users row holds 3 and 7, and these come back as first and selected.
    EXPECT_EQ(sys->GetSelectedNo(user, &first, &selected), 0);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(selected, 7);

    auto* sets = books::GetSet<ClSetData>();
    ASSERT_NE(sets, nullptr);
    // The walk's order is get a cursor, ready it, walk it until BKR_NO_RECORD, then release it.
    long cursor = 0;
    ASSERT_EQ(sets->GetDatCursor(&cursor), 0);
    ASSERT_EQ(sets->ReadyDat(cursor, 0), 0);
    StDATAINFO d{};
    ASSERT_EQ(sets->WalkDat(&d, cursor), 0);
    EXPECT_EQ(d.dataNo, 7);
    EXPECT_STREQ(d.companyName, "株式会社テスト");
    EXPECT_EQ(d.periodStart, 20240401);
    EXPECT_EQ(d.periodEnd, 20250331);
    EXPECT_EQ(d.interimClosing, 1);
    EXPECT_EQ(d.companiesAct, 1);
    // The last byte of the fixture's data_id, x'…FF'.
    EXPECT_EQ(d.dataId[15], 0xFF);
    // The fixture holds one data set, so the second step ends the walk.
    EXPECT_EQ(sets->WalkDat(&d, cursor), BKR_NO_RECORD);
    EXPECT_EQ(sets->ReleaseDatCursor(cursor), 0);
    EXPECT_EQ(sets->GetSelectedInfo()->dataNo, 7);
    // The 16 ID bytes come out as 32 upper-case hex digits inside braces.
    EXPECT_EQ(ClUtyDBHpr::Inst()->MakeIDStr(sets->GetSelectedInfo()->dataId),
              "{00112233445566778899AABBCCDDEEFF}");

    auto* tax = books::GetSet<ClSetShohizei>();
    ASSERT_NE(tax, nullptr);
    // The tax set is bound in the same order as BooksHome::Bind: manager first, then the data ID.
    tax->AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    ASSERT_EQ(tax->SetCurDataID(sets->GetSelectedInfo()), 0);
    StSHOHIZEIINFO t{};
    ASSERT_EQ(tax->Get(&t), 0);
    EXPECT_EQ(t.taxationType, 2);
    EXPECT_EQ(t.taxInclusive, 0);
}

TEST_F(BooksHome, DataSetsThatCannotBeReadFailTheWalkUntilReadAgain) {
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    // The test's own handle holds an exclusive transaction while GetSet builds the set. The set
    // object is still returned, but its read of the data sets has failed.
    Exec("BEGIN EXCLUSIVE");
    auto* sets = books::GetSet<ClSetData>();
    Exec("COMMIT");
    ASSERT_NE(sets, nullptr);
    long cursor = 0;
    // After the COMMIT the books are free again, yet the cursor, the walk and Select still answer
    // BKR_ERR_IO until the set is asked for again.
    EXPECT_EQ(sets->GetDatCursor(&cursor), BKR_ERR_IO);
    StDATAINFO d{};
    EXPECT_EQ(sets->WalkDat(&d, cursor), BKR_ERR_IO);
    EXPECT_EQ(sets->Select(7), BKR_ERR_IO);

    // Asked for again once the books can be read, the connection's set reads them in place.
    EXPECT_EQ(books::GetSet<ClSetData>(), sets);
    ASSERT_EQ(sets->GetDatCursor(&cursor), 0);
    ASSERT_EQ(sets->WalkDat(&d, cursor), 0);
    EXPECT_EQ(d.dataNo, 7);
    EXPECT_EQ(sets->WalkDat(&d, cursor), BKR_NO_RECORD);
    EXPECT_EQ(sets->GetSelectedInfo()->dataNo, 7);
}

// The user "nobody" selects data set 99, which does not exist. The selected info stays all zero,
// and no period, account set or tax set is handed out.
TEST_F(BooksHome, UnknownSelectedDataSetIsFoundNowhere) {
    setenv("LINK_USER", "nobody", 1);
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    auto* sets = books::GetSet<ClSetData>();
    ASSERT_NE(sets, nullptr);
    StDATAINFO zero{};
    EXPECT_EQ(std::memcmp(sets->GetSelectedInfo(), &zero, sizeof zero), 0);
    EXPECT_EQ(sets->GetBkrPeriod(), nullptr);
    EXPECT_EQ(books::GetSet<ClSetKamoku>(), nullptr);
    EXPECT_EQ(books::GetSet<ClSetShohizei>(), nullptr);
    ClRuleKamoku rule;
    // With no data ID the rule refuses, and its later calls fail instead of reading an unset data
    // set.
    EXPECT_NE(rule.SetCurDataID(sets->GetSelectedInfo()), 0);
    EXPECT_NE(rule.MoveReady(1, 0, 0, nullptr, nullptr, 0), 0);
    DWORD count = 0;
    EXPECT_NE(rule.GetSumCount(&count), 0);
}

TEST_F(BooksHome, ExpSysLinkAnswersWhatTheBooksSay) {
    // Each value is stored as text in product_settings and must come back from ExpSysLink as the
    // same number; each pass pairs one Initiate with one Terminate.
    for (const char* answer : {"0", "1", "2"}) {
        Exec((std::string("INSERT OR REPLACE INTO product_settings VALUES ('exp_sys_link', '") +
              answer + "')")
                 .c_str());
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        EXPECT_EQ(ClBkrConnect::Inst()->ExpSysLink(), std::stol(answer));
        ClBkrConnect::Inst()->Terminate();
    }
}

TEST_F(BooksHome, FoldersAreWindowsPathsEndingInABackslash) {
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    std::string out = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput);
    std::string settings = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderSettings);
    EXPECT_EQ(out.substr(0, 3), "Z:\\");
    EXPECT_EQ(out.substr(out.size() - 8), "\\output\\");
    EXPECT_EQ(settings.substr(settings.size() - 10), "\\settings\\");
    ClBkrConnect::Inst()->Terminate();
    EXPECT_STREQ(ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput), "");
}

TEST_F(BooksHome, MessagesGoThroughTheMessageBox) {
    std::vector<std::string> shown;
    // The handler records caption|text and answers IDOK, so no dialog is shown and each message
    // can be checked.
    win::SetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR caption, UINT) {
        shown.push_back(std::string(caption) + "|" + text);
        return IDOK;
    });
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    ClBkrConnect::Inst()->SetCaption("決算書");
    ClMsgMgr* msg = ClMsgMgr::Inst();
    // Codes 0 and 5000 count as no fatal error and show nothing. Code -1001 shows one message
    // under the caption set by SetCaption, with the code in its text.
    EXPECT_EQ(msg->CheckFatalErrorWithMsg(0, -1, 1, nullptr), 0);
    EXPECT_EQ(msg->CheckFatalErrorWithMsg(5000, -1, 1, nullptr), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(msg->CheckFatalErrorWithMsg(-1001, -1, 1, nullptr), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("決算書|", 0), 0u);
    EXPECT_NE(shown[0].find("-1001"), std::string::npos);
    // SetLastError hands back the code it was given.
    EXPECT_EQ(msg->SetLastError(-1003, "CmnProcHpr", 12), -1003);

    // The placeholder at the start of the text is replaced by the product's name before it is
    // shown.
    ClBkrConnect::Inst()->DispMsg(nullptr, "ES_KOVPACKAGENAMEを起動してください。", "決算書",
                                  MB_ICONEXCLAMATION);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "決算書|Ledomarを起動してください。");
    // The handler captures `shown` by reference, so it is removed before the vector goes out of
    // scope.
    win::SetMessageBoxHandler(nullptr);
}

// In an April-to-March year, the closing day is taken from the end date's day (31, or 20 for a
// 20th). March, calendar month 3, is position 12. February 2025 has no 29th, so asking for
// 20250229 is an argument error, while the 28th is position 11.
TEST(BkrPeriod, AccountingMonthsAndMonthKinds) {
    ClBkrPeriod p;
    ASSERT_EQ(p.SetPeriod(20240401, 20250331), 0);
    EXPECT_EQ(p.GetClosingDayByEndDate(20250331, 0), 31);
    EXPECT_EQ(p.GetClosingDayByEndDate(20250320, 0), 20);
    short month = 0;
    EXPECT_EQ(p.GetAMonthByDate(20240401, &month, 0), 0);
    EXPECT_EQ(month, 4);
    long start = 0, end = 0;
    EXPECT_EQ(p.GetPeriodByMonthKind(15, &start, &end, 0), 0);
    EXPECT_EQ(start, 20240901);
    EXPECT_EQ(end, 20240930);
    EXPECT_EQ(p.GetPeriodByMonthKind(18, &start, &end, 0), 0);
    EXPECT_EQ(start, 20250301);
    EXPECT_EQ(end, 20250331);
    EXPECT_EQ(p.GetPeriodByMonthKind(0, &start, &end, 0), 0);
    EXPECT_EQ(end, 20250331);
    short kind = 0;
    EXPECT_EQ(p.GetMonthKindByAMonth(3, &kind), 0);
    EXPECT_EQ(kind, 12);
    EXPECT_EQ(p.GetMonthKindByDate(20250229, 0, &kind), BKR_ERR_ARGUMENT);
    EXPECT_EQ(p.GetMonthKindByDate(20250228, 0, &kind), 0);
    EXPECT_EQ(kind, 11);

    // Closing on the 20th: the month that closes on 20 May starts on 21 April.
    ClBkrPeriod q;
    // The closing day is taken from the end date, the 20th. 21 April 2024 falls in the month
    // closing on 20 May, which is named 5. Month 2 runs from 21 January to 20 February, and April,
    // closing on 20 April, is position 12.
    ASSERT_EQ(q.SetPeriod(20240421, 20250420), 0);
    ASSERT_EQ(q.SetClosingDay(q.GetClosingDayByEndDate(20250420, 0)), 0);
    EXPECT_EQ(q.GetAMonthByDate(20240421, &month, 0), 0);
    EXPECT_EQ(month, 5);
    EXPECT_EQ(q.GetPeriodByAMonth(2, &start, &end, 0), 0);
    EXPECT_EQ(start, 20250121);
    EXPECT_EQ(end, 20250220);
    EXPECT_EQ(q.GetMonthKindByAMonth(4, &kind), 0);
    EXPECT_EQ(kind, 12);

    // A first year to 31 January closing on the 20th: its eleventh month, 21 to 31 January,
    // closes in January with the tenth, and the name spans them both.
    ClBkrPeriod r;
    // Days from 21 to 31 January close at the year's end, in January. So position 11 is named 1
    // and there is no position 12. The name January spans 21 December to 31 January, while month
    // kind 18 covers 21 to 31 January alone.
    ASSERT_EQ(r.SetPeriod(20240401, 20250131), 0);
    ASSERT_EQ(r.SetClosingDay(20), 0);
    EXPECT_EQ(r.GetAMonthByDate(20250125, &month, 0), 0);
    EXPECT_EQ(month, 1);
    long lMonth = 0, aMonth = 0;
    EXPECT_EQ(r.GetAMonthByLMonth(11, &aMonth), 0);
    EXPECT_EQ(aMonth, 1);
    EXPECT_EQ(r.GetAMonthByLMonth(12, &aMonth), BKR_NO_RECORD);
    EXPECT_EQ(r.GetPeriodByAMonth(1, &start, &end, 0), 0);
    EXPECT_EQ(start, 20241221);
    EXPECT_EQ(end, 20250131);
    EXPECT_EQ(r.GetPeriodByMonthKind(18, &start, &end, 0), 0);
    EXPECT_EQ(start, 20250121);
    EXPECT_EQ(end, 20250131);
    EXPECT_EQ(r.GetLMonthByDate(20250131, &lMonth), 0);
    EXPECT_EQ(lMonth, 11);
    // Past the year a date is named by the closing day alone.
    EXPECT_EQ(r.GetAMonthByDate(20250221, &month, 0), 0);
    // 21 February is past the year. It closes on 20 March, so it is named 3.
    EXPECT_EQ(month, 3);
}

namespace {

// Dates as the books write them (yyyymmdd), counted a day at a time.
long DaysInMonth(long date) {
    // Takes any day of the month. For example, 20240215 gives y 2024 and m 2, a leap year, so the
    // answer is 29.
    const long y = date / 10000, m = date / 100 % 100;
    static constexpr long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : kDays[m - 1];
}
long DayAfter(long date) {
    // At a month's last day the date rolls over: 20240229 becomes 20240301, and 20241231 becomes
    // 20250101.
    if (date % 100 < DaysInMonth(date)) return date + 1;
    return date / 100 % 100 == 12 ? (date / 10000 + 1) * 10000 + 101 : date / 100 * 100 + 101;
}
long DayBefore(long date) {
    if (date % 100 > 1) return date - 1;
    // On the 1st it steps back to the last day of the month before. For example, 20250101 gives
    // month 202412 and the answer 20241231.
    const long month = date / 100 % 100 == 1 ? (date / 10000 - 1) * 100 + 12 : date / 100 - 1;
    return month * 100 + DaysInMonth(month * 100 + 1);
}
// The days from `first` to `last`.
std::vector<long> Days(long first, long last) {
    std::vector<long> days;
    // Both ends are included; if first is after last, the result is empty.
    for (long d = first; d <= last; d = DayAfter(d)) days.push_back(d);
    return days;
}

}  // namespace

// Every closing day, and years that start and end on every side of it (a short first month, a
// short last month, a year of thirteen months whose ends share a name): a day at either end of the
// year is named by the calendar month its accounting month closes in, found by walking on to the
// month's closing day or the year's last day, whichever comes first, and every way of asking for
// its month agrees.
TEST(BkrPeriod, EveryDayAtTheYearsEndsIsNamedByTheMonthItClosesIn) {
    // For each closing day, years start on chosen days of December 2023 or February 2024 and end
    // on chosen days of December 2024 or February 2025. This makes years of about ten to fourteen
    // months.
    for (short closing = 1; closing <= 31; ++closing) {
        // Days of a month on each side of the closing day, and the month's first and last days.
        const auto around = [&](long month) {
            std::vector<long> days;
            for (long d : Days(month * 100 + 1, month * 100 + DaysInMonth(month * 100 + 1))) {
                // Keeps the 1st, the month's last day and the days within one of the closing day.
                if (d % 100 == 1 || d % 100 == DaysInMonth(d) || std::abs(d % 100 - closing) <= 1) {
                    days.push_back(d);
                }
            }
            return days;
        };
        std::vector<long> starts = around(202312), ends = around(202412);
        for (long d : around(202402)) starts.push_back(d);
        for (long d : around(202502)) ends.push_back(d);
        for (const long start : starts) {
            for (const long end : ends) {
                ClBkrPeriod period;
                ASSERT_EQ(period.SetPeriod(start, end), 0);
                ASSERT_EQ(period.SetClosingDay(closing), 0);
                // The day the accounting month holding `day` closes on.
                const auto closes = [&](long day) {
                    // A closing day past the month's end closes on its last day. For example,
                    // closing 31 in February 2025 stops at 20250228. With closing 20, the day
                    // 20241225 walks on to 20250120.
                    while (day != end && day % 100 != std::min<long>(closing, DaysInMonth(day))) {
                        day = DayAfter(day);
                    }
                    return day;
                };
                const long firstClose = closes(start);
                long lastOpen = end;
                // lastOpen steps back to the first day of the accounting month that closes on the
                // year's last day.
                while (lastOpen > start && closes(DayBefore(lastOpen)) == end) {
                    lastOpen = DayBefore(lastOpen);
                }
                for (const long date : {start, DayAfter(start), firstClose, DayAfter(firstClose),
                                        DayBefore(lastOpen), lastOpen, DayBefore(end), end}) {
                    if (date < start || date > end) continue;
                    // The expected name is the calendar month of the closing day the date walks
                    // to.
                    const short name = static_cast<short>(closes(date) / 100 % 100);
                    SCOPED_TRACE("year " + std::to_string(start) + " to " + std::to_string(end) +
                                 " closing on the " + std::to_string(closing) + ", day " +
                                 std::to_string(date));
                    short aMonth = 0, kind = 0;
                    long position = 0, positionName = 0, first = 0, last = 0;
                    // All four routes must agree: the name by date, the name by position, the
                    // month kind equal to the position, and the named month's period holding the
                    // date.
                    ASSERT_EQ(period.GetAMonthByDate(date, &aMonth, 0), 0);
                    EXPECT_EQ(aMonth, name);
                    ASSERT_EQ(period.GetLMonthByDate(date, &position), 0);
                    ASSERT_EQ(period.GetAMonthByLMonth(position, &positionName), 0);
                    EXPECT_EQ(positionName, name);
                    ASSERT_EQ(period.GetMonthKindByDate(date, 0, &kind), 0);
                    EXPECT_EQ(kind, position);
                    ASSERT_EQ(period.GetPeriodByAMonth(name, &first, &last, 0), 0);
                    EXPECT_TRUE(first <= date && date <= last) << first << " to " << last;
                    // The first failure ends the whole test, so one wrong rule does not repeat
                    // across thousands of years.
                    if (HasFailure()) return;
                }
            }
        }
    }
}
