/*
 * Tests the query helpers against the fixture's books, which each test alters through Change. The
 * tests cover extension fields, the once-only tax-kind mark, key numbers, path buffers,
 * transaction line numbers, user and ledger environments, company codes, data-set settings, the
 * depreciation option kind, menu rights and journal sources. For books that cannot be read, each
 * test checks both the returned code and LastError.
 */
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BkrUty/CmnProcHpr.h"
#include "bkruty_fixture.h"
#include "books/BkrFileMgr.h"

using BkrUty::ClCmnProcHpr;
using BkrUty::ClDBProcHpr;

namespace {

// Reads the tax-kind mark kept under extension key 7 of a record.
long Mark(const StDATAINFO& info) {
    long value = -1;
    ClCmnProcHpr::GetExtItem(info, 7, &value);
    return value;
}

// Reads the selected data set's record afresh; the call's return value is ignored.
StDATAINFO Selected() {
    ClCmnProcHpr helper(0);
    StDATAINFO info{};
    helper.GetDataInfo(&info, 0);
    return info;
}

}  // namespace

TEST_F(BkrUtyHome, ExtensionFieldsByKey) {
    StDATAINFO info{};
    struct Case {
        int key;
        long value;
        int offset;
        int size;
    };
    // Each key has its own offset and byte size in the extension, for example key 5 holds -2 in
    // four bytes at offset 4 and key 4 holds 255 in one byte at offset 3.
    const std::vector<Case> cases = {
        {1, 3, 0, 1},     {4, 255, 3, 1}, {5, -2, 4, 4},
        {6, 70000, 8, 4}, {7, 1, 12, 1},  {21, 9, 26, 1},
    };
    for (const Case& c : cases) {
        std::memset(info.extension, 0, sizeof info.extension);
        ASSERT_TRUE(ClCmnProcHpr::SetExtItem(info, c.key, c.value)) << c.key;
        long back = 0;
        ASSERT_TRUE(ClCmnProcHpr::GetExtItem(info, c.key, &back));
        EXPECT_EQ(back, c.value) << c.key;
        // Every byte outside the key's own slot must stay zero, so no setter spills into a
        // neighbour.
        for (int i = 0; i < 256; ++i) {
            if (i < c.offset || i >= c.offset + c.size) {
                EXPECT_EQ(info.extension[i], 0) << c.key;
            }
        }
    }
    long value = 0;
    // Keys 0 and 22, on either side of the 1..21 used above, and -1 are refused.
    EXPECT_FALSE(ClCmnProcHpr::GetExtItem(info, 0, &value));
    EXPECT_FALSE(ClCmnProcHpr::GetExtItem(info, 22, &value));
    EXPECT_FALSE(ClCmnProcHpr::SetExtItem(info, -1, 1));
}

TEST_F(BkrUtyHome, TaxKindIsAnsweredOncePerDataSet) {
    Change("UPDATE data_sets SET taxation_type = 1, main_business_type = 5");
    StDATAINFO info = Selected();
    ASSERT_EQ(+info.dataNo, 2);
    ClCmnProcHpr helper(0);
    // The first call on a qualifying data set answers 1 and marks the record; later calls see the
    // mark and answer 0.
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&info), 1);
    EXPECT_EQ(Mark(info), 1);
    // The re-read record carries the mark, in this connection and in the books.
    StDATAINFO again = Selected();
    EXPECT_EQ(Mark(again), 1);
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&again), 0);
    // A no-op Change before reading again checks that the mark was kept in the books too.
    Change("SELECT 1");
    again = Selected();
    EXPECT_EQ(Mark(again), 1);
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&again), 0);

    // Past-results data is marked and answers 0; so do periods before the new kinds and other
    // settings.
    struct Case {
        const char* sql;
        long answer;
        long mark;
    };
    // Past-results data (intro_month 99) and business type 3 are marked but answer 0. A period
    // starting before 20150401 is neither marked nor answered. Taxation type 2 answers 0.
    const std::vector<Case> cases = {
        {"UPDATE data_sets SET intro_month = 99", 0, 1},
        {"UPDATE data_sets SET period_start = 20150331, period_end = 20160330", 0, 0},
        {"UPDATE data_sets SET period_start = 20150401, period_end = 20160331", 1, 1},
        {"UPDATE data_sets SET main_business_type = 3", 0, 1},
        {"UPDATE data_sets SET taxation_type = 2, main_business_type = 4", 0, 1},
        {"UPDATE data_sets SET main_business_type = 4", 1, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from settings that would answer 1, with no mark, and changes one thing.
        Change(
            "UPDATE data_sets SET extension = NULL, intro_month = 0, period_start = 20230401, "
            "period_end = 20240331, taxation_type = 1, main_business_type = 5");
        Change(c.sql);
        StDATAINFO record = Selected();
        EXPECT_EQ(helper.MarkAndCheckTaxKind(&record), c.answer) << c.sql;
        EXPECT_EQ(Mark(record), c.mark) << c.sql;
        Change("SELECT 1");
        EXPECT_EQ(Mark(Selected()), c.mark) << c.sql;
    }
    StDATAINFO none{};
    none.dataNo = -1;
    // A record with no data set and a null record both answer 0 without any message.
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&none), 0);
    EXPECT_EQ(helper.MarkAndCheckTaxKind(nullptr), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(BkrUtyHome, TaxKindMarkIsNotLostByAFailure) {
    Change("UPDATE data_sets SET taxation_type = 1, main_business_type = 5");
    ClCmnProcHpr helper(0);
    // The books refuse the write: the caller's record stays unmarked.
    Change("CREATE TRIGGER refuse BEFORE UPDATE ON data_sets BEGIN SELECT RAISE(ABORT, 'no'); END");
    StDATAINFO info = Selected();
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&info), -1);
    EXPECT_EQ(Mark(info), 0);
    // The settings cannot be read (books of a tool that made them without the column, and without
    // the index of mistyped rows, which holds every column): nothing is written.
    Change(
        "DROP TRIGGER refuse; DROP INDEX data_sets_mistyped; ALTER TABLE data_sets DROP COLUMN "
        "main_business_type");
    info = Selected();
    // With the column gone the settings read fails with -1000 before any write.
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&info), -1);
    EXPECT_EQ(LastError(), -1000);
    EXPECT_EQ(Mark(info), 0);
    Change("SELECT 1");
    EXPECT_EQ(Mark(Selected()), 0);
    // Once the books are sound again the one answer still comes.
    Change("ALTER TABLE data_sets ADD COLUMN main_business_type INTEGER NOT NULL DEFAULT 5");
    info = Selected();
    EXPECT_EQ(helper.MarkAndCheckTaxKind(&info), 1);
    EXPECT_EQ(Mark(info), 1);
}

TEST_F(BkrUtyHome, KeyNumbers) {
    struct Case {
        UINT message;
        WPARAM key;
        int answer;
    };
    // 0x30-0x39 and 0x60-0x69 are the main-row and numpad digit keys. WM_KEYUP counts, since 0x30
    // gives 0 and not the default, while WM_SYSKEYUP, mouse messages and other keys give the
    // default -9.
    const std::vector<Case> cases = {
        {WM_KEYDOWN, 0x37, 7},    {WM_KEYDOWN, 0x67, 7},   {WM_KEYUP, 0x30, 0},
        {WM_SYSKEYDOWN, 0x69, 9}, {WM_KEYDOWN, VK_F5, -9}, {WM_KEYDOWN, VK_F1, -9},
        {WM_KEYDOWN, 'A', -9},    {WM_SYSKEYUP, 0x37, -9}, {0x0201 /* button down */, 0x37, -9},
    };
    for (const Case& c : cases) {
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(ClCmnProcHpr::GetKeyNumber(msg, -9), c.answer) << c.message << " " << c.key;
    }
}

TEST_F(BkrUtyHome, AppFilePathFitsWithItsNul) {
    ClCmnProcHpr helper(0);
    const std::string joined =
        std::string(ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput)) + "a.txt";
    std::vector<char> buffer(joined.size() + 1, 'x');
    // A buffer exactly the path's length has no room for the NUL: the call answers 0, zeroes the
    // given bytes and leaves the byte after them alone.
    EXPECT_EQ(helper.GetAppFilePath("a.txt", buffer.data(), static_cast<unsigned>(joined.size())),
              0);
    EXPECT_EQ(std::string(buffer.data(), joined.size()), std::string(joined.size(), '\0'));
    EXPECT_EQ(buffer.back(), 'x');
    // One more byte lets the whole path and its NUL fit, and the call answers 1.
    EXPECT_EQ(helper.GetAppFilePath("a.txt", buffer.data(), static_cast<unsigned>(buffer.size())),
              1);
    EXPECT_EQ(std::string(buffer.data()), joined);
}

TEST_F(BkrUtyHome, LargestLineNumberOfATransaction) {
    Change(
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos) VALUES "
        "(2, 5, 1, 20230501, 2), (2, 5, 3, 20230501, 2), (1, 6, 4, 20220501, 2)");
    {
        ClDBProcHpr helper(0);
        EXPECT_EQ(helper.GetMaxTorihikinaiJun(5), 3);
        // Transaction 6 has lines only in another data set.
        EXPECT_EQ(helper.GetMaxTorihikinaiJun(6), 1);
        EXPECT_EQ(helper.GetMaxTorihikinaiJun(7), 1);
        EXPECT_EQ(LastError(), 0);
    }
    // Books that cannot be read answer the failure, not a line number.
    Change("DROP TABLE journal_lines");
    ClDBProcHpr helper(0);
    // The failure code is returned in place of a line number and shown once.
    EXPECT_EQ(helper.GetMaxTorihikinaiJun(5), -1000);
    EXPECT_EQ(LastError(), -1000);
    EXPECT_EQ(m_boxes.size(), 1u);
    // Without the data set to bind the rule to, the rule is never made.
    ClDBProcHpr nowhere(2);
    EXPECT_EQ(nowhere.GetMaxTorihikinaiJun(5), -1001);
    EXPECT_EQ(nowhere.CreateRuleShiwake(), -1001);
}

TEST_F(BkrUtyHome, UserEnvironmentText) {
    ClCmnProcHpr helper(0);
    char text[8] = "x";
    long value = 9;
    // Nothing stored is no failure: an empty text and 0.
    EXPECT_EQ(helper.GetUserEnvItem(text, &value), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(value, 0);

    Change(
        tools::U(u8"INSERT INTO user_environments(user_id, text, value) VALUES "
                 u8"('tester', '会計事務所', 7)"));
    // 会計事務所 is ten bytes in CP932, so eleven bytes hold it with its NUL.
    char fits[11];
    EXPECT_EQ(helper.GetUserEnvItem(fits, &value), 0);
    EXPECT_EQ(U8(fits), tools::U(u8"会計事務所"));
    // The stored 7 comes back multiplied by 1000.
    EXPECT_EQ(value, 7000);
    // Ten bytes and a NUL do not fit ten bytes.
    char shortBuffer[10] = "x";
    // On a too-small buffer both outputs are cleared, -1 is returned and -1003 is recorded.
    EXPECT_EQ(helper.GetUserEnvItem(shortBuffer, &value), -1);
    EXPECT_STREQ(shortBuffer, "");
    EXPECT_EQ(value, 0);
    EXPECT_EQ(LastError(), -1003);

    StRYKINFO env{};
    ClDBProcHpr db(0);
    EXPECT_EQ(db.GetUserEnv(&env), 0);
    EXPECT_EQ(+env.value, 7);
    // A value written through the ClDBProcHpr record is read back by the other helper as 12000,
    // with the text kept.
    env.value = 12;
    EXPECT_EQ(db.SetUserEnv(&env), 0);
    EXPECT_EQ(helper.GetUserEnvItem(fits, &value), 0);
    EXPECT_EQ(value, 12000);
    EXPECT_EQ(U8(fits), tools::U(u8"会計事務所"));
}

TEST_F(BkrUtyHome, LedgerEnvironmentsAndSelections) {
    ClCmnProcHpr helper(0);
    StCHOBOENVINFO env{};
    env.bytes[0] = 5;
    env.bytes[95] = 6;
    EXPECT_EQ(helper.SetChoboEnv(2, &env), 0);
    StCHOBOENVINFO back{};
    EXPECT_EQ(helper.GetChoboEnv(2, &back), 0);
    // The ledger environment record comes back byte for byte, first and last byte included.
    EXPECT_EQ(std::memcmp(&env, &back, sizeof env), 0);
    StCHOBOSELECTINFO selection{};
    selection.bytes[51] = 9;
    EXPECT_EQ(helper.SetChoboSelectInfo(1, 3, &selection), 0);
    Change("SELECT 1");
    StCHOBOSELECTINFO read{};
    EXPECT_EQ(helper.GetChoboSelectInfo(1, 3, &read), 0);
    EXPECT_EQ(read.bytes[51], 9);
    // A stored record of the wrong size is a failure.
    Change(
        "DROP TABLE ledger_environments; CREATE TABLE ledger_environments(user_id, kind, record)"
        "; INSERT INTO ledger_environments VALUES ('tester', 2, x'01')");
    EXPECT_EQ(helper.GetChoboEnv(2, &back), -1);
    EXPECT_EQ(LastError(), -1000);
}

TEST_F(BkrUtyHome, CompanyCodes) {
    // The data set's company has codes 12 and 345, formatted as two four-digit groups joined by a
    // hyphen.
    Change("INSERT INTO companies VALUES (10, 'a', 12, 345), (20, 'b', 1, 2)");
    {
        ClCmnProcHpr helper(0);
        short code1 = 0, code2 = 0;
        EXPECT_EQ(helper.GetCompanyCodes(&code1, &code2), 0);
        EXPECT_EQ(code1, 12);
        EXPECT_EQ(code2, 345);
        EXPECT_EQ(std::string(helper.FormatCompanyCodes()), "0012-0345");
    }
    // A company whose codes do not fit breaks the walk before the data set's company is reached.
    Change("INSERT INTO companies VALUES (5, 'c', 70000, 0)");
    ClCmnProcHpr helper(0);
    short code1 = 1, code2 = 1;
    EXPECT_EQ(helper.GetCompanyCodes(&code1, &code2), -1001);
    EXPECT_EQ(code1, 0);
    EXPECT_EQ(code2, 0);
    EXPECT_EQ(LastError(), -1001);
    EXPECT_EQ(std::string(helper.FormatCompanyCodes()), "");
    // No company of the group: codes 0, no failure.
    Change("DELETE FROM companies");
    short none1 = 1, none2 = 1;
    EXPECT_EQ(helper.GetCompanyCodes(&none1, &none2), 0);
    EXPECT_EQ(none1, 0);
}

TEST_F(BkrUtyHome, SettingsOfTheSelectedDataSet) {
    Change(
        "UPDATE data_sets SET taxation_type = 1, main_business_type = 2, tax_rounding = 2, "
        "intro_month = 4, manufacturing_cost = 1 WHERE data_no = 2");
    ClCmnProcHpr helper(0);
    EXPECT_EQ(helper.GetTaxationType(), 1);
    EXPECT_EQ(helper.GetShohizeiFlag2(), 2);
    long day = 0;
    // The day answered is the rate day in force on the asked date, 20191001 for 20231001; the 1989
    // date fails with 5000.
    EXPECT_EQ(helper.GetTaxRateDay(20231001, &day), 0);
    EXPECT_EQ(day, 20191001);
    EXPECT_EQ(helper.GetTaxRateDay(19890331, &day), -1);
    EXPECT_EQ(LastError(), 5000);
    short month = 0;
    EXPECT_EQ(helper.GetDataStartMonth(&month), 0);
    EXPECT_EQ(month, 4);
    int flag = 0;
    EXPECT_EQ(helper.GetManufacturingFlag(&flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(helper.GetInterimFlag(&flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(U8(helper.GetCompanyName()), tools::U(u8"株式会社みなと精機"));
    // Without a copy to read from, the settings are a failure.
    ClCmnProcHpr nowhere(nullptr, "", 2);
    EXPECT_EQ(nowhere.GetTaxationType(), -1);
    EXPECT_EQ(LastError(), -1001);
}

TEST_F(BkrUtyHome, DepreciationOptionKind) {
    ClCmnProcHpr helper(0);
    struct Case {
        const char* sql;
        long kind;
    };
    // The cases build on each other: option 0 gives kind 1 and option 1 gives 2. A row in
    // depreciation_options for data set 2 then gives 0, and option16 = 300 in that row gives -1.
    const std::vector<Case> cases = {
        {"UPDATE data_sets SET depreciation_option = 0", 1},
        {"UPDATE data_sets SET depreciation_option = 1", 2},
        {"INSERT INTO depreciation_options VALUES (2, 1)", 0},
        {"UPDATE depreciation_options SET option16 = 300", -1},
    };
    for (const Case& c : cases) {
        Change(c.sql);
        StDATAINFO info = Selected();
        EXPECT_EQ(helper.GetGenkaOptKind(&info), c.kind) << c.sql;
    }
    EXPECT_EQ(helper.GetGenkaOptKind(nullptr), 0);
}

TEST_F(BkrUtyHome, MenuRights) {
    Change(
        "INSERT INTO menus VALUES (1, 2, 30, 4), (1, 3, 31, 5);"
        "INSERT INTO user_rights VALUES ('tester', 30, 0, 0), ('tester', 30, 8, 1);"
        "INSERT INTO user_filters VALUES ('tester', 31, 5, 0)");
    ClCmnProcHpr helper(0);
    // Menu 30 has a rights row with value 0 for the default level and 1 for level 8. Menu 31 has
    // no rights row and answers 1, while its filter row makes CheckMenuFilter answer 0.
    EXPECT_EQ(helper.CheckMenuKengen(1, 2), 0);
    EXPECT_EQ(helper.CheckMenuKengen(1, 2, 8), 1);
    EXPECT_EQ(helper.CheckMenuKengen(1, 3), 1);
    EXPECT_EQ(helper.CheckMenuFilter(1, 3), 0);
    EXPECT_EQ(helper.CheckMenuFilter(1, 2), 1);
    EXPECT_EQ(helper.CheckMenuKengen(9, 9), 0);
    // 446 hex zeros are 223 bytes, so the 07 lands in byte 223.
    Change(
        ("INSERT INTO look_params VALUES ('tester', x'" + std::string(446, '0') + "07')").c_str());
    StLOOKPARAMS params{};
    EXPECT_EQ(helper.GetLookParam(&params), 0);
    EXPECT_EQ(params.bytes[223], 7);

    // Books whose menus, rights or display parameters cannot be read give no answer of allowed,
    // refused or none: the helper records the failure.
    struct Unreadable {
        const char* table;
        std::function<long()> ask;
    };
    const std::vector<Unreadable> unreadable = {
        {"menus", [&] { return helper.CheckMenuKengen(1, 2); }},
        {"user_rights", [&] { return helper.CheckMenuKengen(1, 2, 8); }},
        {"user_filters", [&] { return helper.CheckMenuFilter(1, 3); }},
        {"look_params", [&] { return helper.GetLookParam(&params); }},
    };
    // Each table is renamed away and back in turn, so only one is unreadable at a time and each
    // query must answer -1.
    for (const Unreadable& u : unreadable) {
        const std::string table = u.table;
        Change(("ALTER TABLE " + table + " RENAME TO moved").c_str());
        EXPECT_EQ(u.ask(), -1) << table;
        Change(("ALTER TABLE moved RENAME TO " + table).c_str());
    }
}

TEST_F(BkrUtyHome, JournalSourcesAndSavedAuxiliaryData) {
    Change(
        tools::U(u8"INSERT INTO journal_sources VALUES (2, 20, '振替伝票'), (2, 10, '入力'), "
                 u8"(1, 30, 'x')"));
    {
        ClDBProcHpr helper(0);
        StSHIWAKEMOTOINFO* table = nullptr;
        // Asking for the table before counting it fails with -1004.
        EXPECT_EQ(helper.GetSCRInfo(&table), -1004);
        unsigned long count = 0;
        EXPECT_EQ(helper.GetSCRInfoCount(&count), 0);
        // Only data set 2's two sources are counted, and the table comes sorted by code, 10 before
        // 20.
        EXPECT_EQ(count, 2u);
        ASSERT_EQ(helper.GetSCRInfo(&table), 0);
        EXPECT_EQ(+table[0].code, 10);
        EXPECT_EQ(U8(table[1].name), tools::U(u8"振替伝票"));
        StSHJTINFO saved{};
        saved.bytes[0] = 1;
        EXPECT_EQ(helper.GetSonotaHojo(&saved), 0);
        // With nothing saved the record is zeroed.
        EXPECT_EQ(saved.bytes[0], 0);
        Change(
            ("INSERT INTO saved_auxiliary VALUES (2, x'" + std::string(54, '0') + "05')").c_str());
        EXPECT_EQ(helper.GetSonotaHojo(&saved), 0);
        EXPECT_EQ(saved.bytes[27], 5);
    }
    // A copy that could not be opened has no set or save objects to ask.
    ClDBProcHpr nowhere(2);
    unsigned long count = 0;
    // Without an opened copy both calls fail with -1001.
    EXPECT_EQ(nowhere.GetSCRInfoCount(&count), -1001);
    StSHJTINFO saved{};
    EXPECT_EQ(nowhere.GetSonotaHojo(&saved), -1001);
}
