/*
 * Tests against the demo books, reached through the process-wide connection. The fixture points
 * the environment at a temporary home and user. Connect initiates the connection and returns the
 * selected data set's record. TearDown terminates and releases the singleton, so each test
 * connects afresh. The tests walk assets and their breakdown lines through a rule object, store
 * and reload a text accessor's column order per format name and data set, and check how the
 * selected record is copied out.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "asset_export/ControlZVN57.h"
#include "asset_export/TextAccessor.h"
#include "books/BkrAsset.h"
#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrLink.h"
#include "books/BkrTextIO.h"
#include "books/SetAccess.h"
#include "link_test/AppSupport.h"
#include "win/comalloc.h"

using namespace link_test;

namespace {

// The demo books, connected in this process as the demo corporation's user.
class DemoBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.ok());
        // The last argument 1 overwrites any inherited value, and both variables are set in SetUp
        // so they are in place before a test calls Connect.
        setenv("QUORVIN_HOME", m_home.home().c_str(), 1);
        setenv("LINK_USER", "demo-blue", 1);
    }
    void TearDown() override {
        // Terminate comes before Release, and the variables are removed afterwards so no later
        // test in the process inherits this home or user.
        ClBkrConnect::Inst()->Terminate();
        ClBkrConnect::Inst()->Release();
        unsetenv("QUORVIN_HOME");
        unsetenv("LINK_USER");
    }
    StDATAINFO Connect() {
        EXPECT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* sets = books::GetSet<ClSetData>();
        // With no set manager the caller gets an all-zero record instead of a null dereference,
        // and the test then fails on its later expectations.
        return sets != nullptr ? *sets->GetSelectedInfo() : StDATAINFO{};
    }

    TempHome m_home;
};

}  // namespace

TEST_F(DemoBooks, BreakdownsAndKindsOfTheRegister) {
    const StDATAINFO data = Connect();
    ClRuleGenkashokyaku rule;
    rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    ASSERT_EQ(rule.SetCurDataID(&data), 0);
    BYTE unknown[16] = {};
    // Before MoveReady has started the asset walk, the breakdown walk is refused with
    // BKR_ERR_NO_OBJECT for any id.
    EXPECT_EQ(rule.MoveReadyIkkatsu(unknown), BKR_ERR_NO_OBJECT) << "no asset walk yet";
    ASSERT_EQ(rule.MoveReady(nullptr, 0, 0), 0);
    StKOTEISHISANINFO asset{};
    StKOTEINENINFO year{};
    StKOTEITSUKIINFO month{};
    // In the demo books the asset at walk index 8 is the one that has breakdown lines: method 4,
    // code D009.
    ASSERT_EQ(rule.Move(8, &asset, &year, &month), 0);
    ASSERT_EQ(asset.method, 4);
    EXPECT_STREQ(asset.code, "D009");
    // Even with the asset walk ready, the unknown id is still refused as no object rather than
    // answered with BKR_NO_RECORD.
    EXPECT_EQ(rule.MoveReadyIkkatsu(unknown), BKR_ERR_NO_OBJECT);
    ASSERT_EQ(rule.MoveReadyIkkatsu(asset.assetId), 0);
    long count = 0;
    ASSERT_EQ(rule.GetIkkatsuCount(&count), 0);
    EXPECT_EQ(count, 3);
    StIKKATSUINFO line{};
    // Indexes count from 0, so 2 is the last of the 3 lines (numbered "3") and 3 is one past the
    // end.
    ASSERT_EQ(rule.MoveIkkatsu(2, &line), 0);
    EXPECT_STREQ(line.number, "3");
    EXPECT_EQ(std::int32_t{line.quantity}, 200);
    EXPECT_EQ(rule.MoveIkkatsu(3, &line), BKR_NO_RECORD);
    // Another asset has none; an ended walk gives nothing.
    ASSERT_EQ(rule.Move(0, &asset, &year, &month), 0);
    // An asset with no breakdown lines answers BKR_NO_RECORD, while an ended walk answers
    // BKR_ERR_NO_OBJECT.
    EXPECT_EQ(rule.MoveReadyIkkatsu(asset.assetId), BKR_NO_RECORD);
    rule.MoveFinish();
    EXPECT_EQ(rule.MoveIkkatsu(0, &line), BKR_ERR_NO_OBJECT);

    StSHISANKUBUNINFO* rows = nullptr;
    ASSERT_EQ(rule.LoadShisanKubunInfo(&rows, &count), 0);
    ASSERT_EQ(count, 11);
    EXPECT_EQ(std::int32_t{rows[10].kindCode}, 11);
    EXPECT_EQ(rows[7].name, Cp(u8"一括償却資産"));
    // The rows are allocated for the caller and freed with CoTaskMemFree; count is reused and
    // holds 11 kinds, so rows[10] is the last one, with kind code 11.
    CoTaskMemFree(rows);
}

TEST_F(DemoBooks, TextOrdersAreStoredPerFormat) {
    const StDATAINFO data = Connect();
    asset_export::StTAFORMAT rows[3] = {};
    for (int i = 0; i < 3; ++i) {
        rows[i].width = 1;
        rows[i].offset = i;
        rows[i].size = 1;
    }
    char record[3] = {};
    asset_export::ClTextAccessor a("G_TEST", rows, 3, record, sizeof record);
    // Nothing has been stored for the format name "G_TEST" under this data set yet.
    EXPECT_EQ(a.LoadOrder(&data), -1) << "nothing stored yet";
    const asset_export::StTAORDER order[] = {2, 0};
    ASSERT_EQ(a.SetOrder(order, 2), 0);
    ASSERT_EQ(a.SaveOrder(&data), 0);
    // A fresh accessor with the same name finds the order that a saved, so the order lives in the
    // data set and not in the object.
    asset_export::ClTextAccessor b("G_TEST", rows, 3, record, sizeof record);
    ASSERT_EQ(b.LoadOrder(&data), 0);
    ASSERT_EQ(b.GetOrderCount(), 2);
    EXPECT_EQ(b.GetOrder()[0], 2);
    // A stored order that names an item the table does not have is refused.
    asset_export::ClTextAccessor small("G_TEST", rows, 2, record, sizeof record);
    // With only 2 table rows, item 2 of the stored order is out of range, so the whole order is
    // refused and left empty.
    EXPECT_EQ(small.LoadOrder(&data), -1);
    EXPECT_EQ(small.GetOrderCount(), 0);
}

// The selected data set's record, whatever the record held before; a selected number that names
// no data set leaves it zeroed and still answers 1.
TEST_F(DemoBooks, SelectedDataInfoIsTheSelectedSet) {
    const StDATAINFO expected = Connect();
    ASSERT_EQ(expected.dataNo, 2);
    StDATAINFO data;
    {
        asset_export::ClControlZVN57 app;
        // A null pointer answers 0; a valid pointer answers 1 even when no set matches.
        EXPECT_EQ(app.GetSelectedDataInfo(nullptr), 0);
        // Filling with 0x5A makes any byte the call leaves unwritten show up in the memcmp.
        std::memset(&data, 0x5A, sizeof data);
        ASSERT_EQ(app.GetSelectedDataInfo(&data), 1);
        EXPECT_EQ(std::memcmp(&data, &expected, sizeof data), 0);
    }
    ClBkrConnect::Inst()->Terminate();
    // The connection is terminated before the database is changed, then remade so that it runs
    // with selected number 99.
    ExecSql(m_home.home(), "UPDATE users SET selected_data_no = 99 WHERE user_id = 'demo-blue'");
    Connect();
    asset_export::ClControlZVN57 app;
    std::memset(&data, 0x5A, sizeof data);
    ASSERT_EQ(app.GetSelectedDataInfo(&data), 1);
    const StDATAINFO zero{};
    EXPECT_EQ(std::memcmp(&data, &zero, sizeof data), 0);
}
