/*
 * Tests how the helpers reach data sets other than the selected one. GetDataInfo moves by offset
 * only within a company group, while ClCmnProcHpr and ClDBProcHpr built with a non-zero offset, or
 * switched with SetCopyData, open a copy of that data set's sets. ClDBMgr::CopiesAlive and
 * CopiesMade count the private database managers made and still open, so each test compares them
 * before and after. The last test checks data sets by number and by offset, and writes a data-set
 * record back.
 */
#include <sqlite3.h>

#include <string>
#include <vector>

#include "BkrUty/CmnProcHpr.h"
#include "bkruty_fixture.h"
#include "books/BkrDBMgr.h"

using BkrUty::ClCmnProcHpr;
using BkrUty::ClDBProcHpr;

TEST_F(BkrUtyHome, DataSetByOffsetStaysInsideTheCompanyGroup) {
    struct Case {
        int selected;
        long offset;
        long result;
        int dataNo;
    };
    // Data sets 1 to 3 are one company's years; 4 is another company.
    const std::vector<Case> cases = {
        {2, 0, 0, 2},    {2, 1, 0, 1},     {2, -1, 0, 3}, {2, 2, 5000, 0}, {2, -2, 5000, 0},
        {1, 1, 5000, 0}, {3, -1, 5000, 0}, {3, 2, 0, 1},  {4, 1, 5000, 0}, {4, 0, 0, 4},
    };
    int selected = 2;
    for (const Case& c : cases) {
        // Select reconnects, so it runs only when the selection changes.
        if (c.selected != selected) Select(selected = c.selected);
        ClDBProcHpr helper(0);
        StDATAINFO info{};
        EXPECT_EQ(helper.GetDataInfo(&info, c.offset), c.result)
            << "selected " << c.selected << " offset " << c.offset;
        EXPECT_EQ(LastError(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(+info.dataNo, c.dataNo);
        }
        ClCmnProcHpr outer(0);
        // ClCmnProcHpr's GetDataInfo gives -1 for every failure that the inner helper reports with
        // a code.
        EXPECT_EQ(outer.GetDataInfo(&info, static_cast<int>(c.offset)), c.result == 0 ? 0 : -1);
    }
    // A selection the books do not hold has no neighbours; the connection alone told the user so,
    // in its box.
    Select(99);
    ClDBProcHpr helper(0);
    StDATAINFO info{};
    // Data set 99 is not in the books, so offset 1 also gives 5000, and the only box comes from
    // the connection and names data number 99.
    EXPECT_EQ(helper.GetDataInfo(&info, 1), 5000);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(reinterpret_cast<const char*>(u8"データ番号 99")), std::string::npos)
        << m_boxes[0];
}

TEST_F(BkrUtyHome, CopiedDataSetIsOpenedAndClosed) {
    for (const char* dbType : {"0", "1"}) {
        // INSERT OR REPLACE lets the second pass overwrite the row written by the first.
        Change(("INSERT OR REPLACE INTO product_settings VALUES ('app_db_type', '" +
                std::string(dbType) + "')")
                   .c_str());
        const long alive = ClDBMgr::CopiesAlive();
        {
            // Offset 1 opens the copy of data set 1, which the data number and the period 20220401
            // to 20230331 confirm.
            ClCmnProcHpr helper(nullptr, "", 1);
            EXPECT_EQ(LastError(), 0) << dbType;
            ASSERT_NE(helper.GetSetMgr(), nullptr) << dbType;
            // The copy has its own set manager, not the global one.
            EXPECT_NE(helper.GetSetMgr(), ClSetMgr::Inst());
            ASSERT_NE(helper.GetSetData(), nullptr);
            EXPECT_EQ(+helper.GetSetData()->GetSelectedInfo()->dataNo, 1);
            // A private database manager only for database type 1.
            EXPECT_EQ(ClDBMgr::CopiesAlive(), alive + (*dbType == '1' ? 1 : 0));

            long start = 0, end = 0;
            EXPECT_EQ(helper.GetPeriod(&start, &end), 0);
            EXPECT_EQ(start, 20220401);
            EXPECT_EQ(end, 20230331);
            EXPECT_EQ(U8(helper.FormatDate(20190501, 5, 0)), U8("令和元年5月1日"));
            // The copy's own sets: the account only data set 1 holds.
            auto* accounts =
                dynamic_cast<ClSetKamoku*>(helper.GetSetMgr()->GetSetObject(BkrUty::kSetKamoku, 0));
            ASSERT_NE(accounts, nullptr);
            // The copy holds exactly one account, 1110000, the one the fixture wrote to data set
            // 1.
            ASSERT_EQ(accounts->Entries().size(), 1u);
            EXPECT_EQ(+accounts->Entries()[0].code, 1110000);
            // What the outer object delegates still works on the current data set.
            StDATAINFO info{};
            EXPECT_EQ(helper.GetDataInfo(&info, 0), 0);
            EXPECT_EQ(+info.dataNo, 2);
        }
        // Leaving the scope closes the copy.
        EXPECT_EQ(ClDBMgr::CopiesAlive(), alive) << dbType;
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyHome, FailedCopyLeavesNothingToUse) {
    Change("INSERT INTO product_settings VALUES ('app_db_type', '1')");
    const long alive = ClDBMgr::CopiesAlive();
    {
        // No data set of the group lies two years back.
        ClCmnProcHpr helper(nullptr, "", 2);
        // After a failed copy, the helper holds no set manager and no set data.
        EXPECT_EQ(helper.GetSetMgr(), nullptr);
        EXPECT_EQ(helper.GetSetData(), nullptr);
        long start = 1, end = 1;
        EXPECT_EQ(helper.GetPeriod(&start, &end), -1);
        // start is set to 0 on failure.
        EXPECT_EQ(start, 0);
        EXPECT_EQ(LastError(), -1001);
        // Without a copy, style 0 gives empty text while style 2 still formats the date.
        EXPECT_EQ(U8(helper.FormatDate(20190501, 0, 0)), U8(""));
        EXPECT_EQ(U8(helper.FormatDate(20190501, 2, 0)), U8("2019/5/1"));
        EXPECT_EQ(helper.SetCopyData(2), 5000);
    }
    {
        // The database of the data set one year back does not open.
        Change("UPDATE data_sets SET db_key = 0 WHERE data_no = 1");
        ClDBProcHpr helper(1);
        // The failed open leaves -1003 recorded and no copy alive.
        EXPECT_EQ(LastError(), -1003);
        EXPECT_EQ(helper.GetSetMgr(), nullptr);
        EXPECT_EQ(ClDBMgr::CopiesAlive(), alive);
        BkrUty::StDATEMONTHINFO info{};
        EXPECT_NE(helper.GetDateMonthInfo(&info, 20230401), 0);
    }
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive);
}

TEST_F(BkrUtyHome, SwitchingTheCopyClosesTheOldOne) {
    Change("INSERT INTO product_settings VALUES ('app_db_type', '1')");
    const long alive = ClDBMgr::CopiesAlive();
    ClDBProcHpr helper(0);
    EXPECT_EQ(helper.SetCopyData(1), 0);
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive + 1);
    BkrUty::StDATEMONTHINFO info{};
    // 20230115 gives yearMonth 20230100: the day is set to 00 and the month is kept.
    EXPECT_EQ(helper.GetDateMonthInfo(&info, 20230115), 0);
    EXPECT_EQ(+info.yearMonth, 20230100);
    EXPECT_EQ(helper.SetCopyData(-1), 0);
    // Switching to another offset replaces the copy, so the live count stays one above the start.
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive + 1);
    // Offset -1 from data set 2 is data set 3.
    EXPECT_EQ(+helper.GetSetData()->GetSelectedInfo()->dataNo, 3);
    EXPECT_EQ(helper.SetCopyData(0), 0);
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive);
    // Offset 0 closes the copy and brings back the global set manager.
    EXPECT_EQ(helper.GetSetMgr(), ClSetMgr::Inst());

    ClCmnProcHpr outer(0);
    // Init with offset 1 answers -1 but still leaves one copy alive, which Init with offset 0
    // closes.
    EXPECT_EQ(outer.Init(nullptr, "", 1), -1);
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive + 1);
    EXPECT_EQ(outer.Init(nullptr, "", 0), -1);
    EXPECT_EQ(ClDBMgr::CopiesAlive(), alive);
}

TEST_F(BkrUtyHome, OffsetZeroTouchesNothing) {
    // With the connection ended, building both helpers with offset 0 makes no copy and shows no
    // box.
    ClBkrConnect::Inst()->Terminate();
    const long made = ClDBMgr::CopiesMade();
    {
        ClCmnProcHpr helper(0);
        ClDBProcHpr data(0);
    }
    EXPECT_EQ(ClDBMgr::CopiesMade(), made);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyHome, ProbeAndWriteBackDataSets) {
    ClDBProcHpr helper(0);
    const long made = ClDBMgr::CopiesMade();
    // Data set 0 gives -1003 without making a copy.
    EXPECT_EQ(helper.CheckDataOpen(0), -1003);
    EXPECT_EQ(ClDBMgr::CopiesMade(), made);
    EXPECT_EQ(helper.CheckDataOpen(1), 0);
    EXPECT_EQ(helper.CheckDataOpen(99), 5000);
    // Successful and failed probes both leave no copy alive.
    EXPECT_EQ(ClDBMgr::CopiesAlive(), 0);

    StDATAINFO info{};
    // The two calls differ only in their last argument, and the expected data sets are 1 and 3.
    EXPECT_EQ(helper.CheckDataByOffset(1, &info, 0), 0);
    EXPECT_EQ(+info.dataNo, 1);
    EXPECT_EQ(helper.CheckDataByOffset(1, &info, 1), 0);
    EXPECT_EQ(+info.dataNo, 3);
    EXPECT_EQ(helper.CheckDataByOffset(-1, &info, 1), -1003);
    // Checking by number reaches data set 4 in the other group.
    EXPECT_EQ(helper.CheckDataByNo(4, 0, &info), 0);
    EXPECT_EQ(+info.dataNo, 4);
    EXPECT_EQ(helper.CheckDataByNo(9, 0, &info), 5000);

    // Offset 1 reads data set 1, whose edited row is then read straight from the file.
    ASSERT_EQ(helper.GetDataInfo(&info, 1), 0);
    info.depreciationOption = 1;
    info.rounding = 2;
    EXPECT_EQ(helper.EditDataInfo(&info), 0);
    EXPECT_EQ(helper.EditDataInfo(nullptr), -1003);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_dir / "books.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT depreciation_option, rounding, company_name FROM "
                                 "data_sets WHERE data_no = 1",
                                 -1, &q, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 1);
    EXPECT_EQ(sqlite3_column_int(q, 1), 2);
    // The company name stays as it was, so the edit changed only the fields that were set.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 2))),
              U8("株式会社みなと精機"));
    sqlite3_finalize(q);
    sqlite3_close(db);
}
