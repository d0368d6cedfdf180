// The DATA block of the aggregation method: which leaf carries which amount under which method,
// the sums of the _KANBEN and remainder leaves, and the refund statements' codes and categories.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "consumption_tax/TaxAmounts.h"
#include "consumption_tax/TaxWriter.h"
#include "data_leaves.h"
#include "link_test/AppSupport.h"

namespace consumption_tax {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t Y(std::int64_t yen) {
    return yen * 10000;
}

// The amount a test puts at an offset: as many yen as the offset.
constexpr std::int64_t o(int offset) {
    return Y(offset);
}

void Set(void* record, int offset, std::int64_t value) {
    std::memcpy(static_cast<BYTE*>(record) + offset, &value, sizeof value);
}

class DataWriter : public ::testing::Test {
protected:
    void SetUp() override {
        m_report.rates.assign(15, StTAXREPORTRATEINFO{});
        m_report.types.assign(30, StTAXREPORTBUSINESSTYPEINFO{});
        // A folder of its own: a file written straight into the shared temporary folder meets
        // other runs' clean-up of that folder.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ctax_writer_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = m_dir / "writer.xml";
        m_data.form = 0;
        Taxation(2, 0);
    }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    std::map<std::string, std::string> Write(BYTE niwari, BYTE sales, BYTE purchase) {
        CFile file;
        frame::ClXMLWriter writer;
        EXPECT_EQ(writer.Open(&file, m_path.c_str()), 0);
        EXPECT_EQ(
            ClTaxWriter(m_report, m_data, 1).OutputDataBySum(&writer, niwari, sales, purchase), 1);
        EXPECT_TRUE(writer.Commit());
        m_text = link_test::ReadFile(m_path);
        return Leaves(m_text);
    }

    void Taxation(BYTE type, BYTE rounding) {
        m_report.settings.taxationType = type;
        m_report.settings.roundingKind = rounding;
    }

    TaxReport m_report;
    StDATAINFO m_data{};
    fs::path m_dir;
    fs::path m_path;
    std::string m_text;
};

TEST_F(DataWriter, EveryLeafOfARateTakesItsOwnOffset) {
    // Every amount of the 10 % record of group 0 distinct: offset o holds o yen.
    for (int offset = 13; offset <= 445; offset += 8) Set(&m_report.rates[0], offset, o(offset));
    Set(&m_report.rates[0], 481, o(481));
    Set(&m_report.rates[0], 489, o(489));
    for (int offset = 13; offset <= 445; offset += 8)
        Set(&m_report.rates[5], offset, o(offset) * 10);
    std::map<std::string, std::string> s0 = Write(0, 0, 0);
    const std::map<std::string, int> offsets = {{"KAZEIURIAGEZEINUKI10_WARIMODOSHI", 13},
                                                {"KAZEIURIAGEZEIKOMI10_WARIMODOSHI", 29},
                                                {"HIKAZEIURIAGEYUUKAZEINUKI10", 37},
                                                {"MENZEIURIAGEZEINUKI10", 45},
                                                {"HIKAZEIURIAGEYUUKAIGAIZEINUKI10", 53},
                                                {"HIKAZEISHISANYUSHUTSUZEINUKI10", 61},
                                                {"KAZEIURIAGEHENKANZEIGAKU10_WARIMODOSHI", 77},
                                                {"HIKAZEIURIAGEHENKANZEINUKI10", 93},
                                                {"MENZEIURIAGEHENKANZEINUKI10", 101},
                                                {"SHIIREKAZEIZEINUKI10_WARIMODOSHI", 109},
                                                {"SHIIREHIKAZEIZEIGAKU10_WARIMODOSHI", 141},
                                                {"SHIIREKYOTUUZEIKOMI10_WARIMODOSHI", 173},
                                                {"YUNYUSHIIREKAZEIZEIGAKU10", 189},
                                                {"YUNYUSHIIREHIKAZEIZEIGAKU10", 213},
                                                {"YUNYUSHIIREKYOTUUZEIGAKU10", 237},
                                                {"SHIIREHENKANKAZEIZEINUKI10_WARIMODOSHI", 261},
                                                {"SHIIREHENKANKYOTUUZEIKOMI10_WARIMODOSHI", 325},
                                                {"YUNYUHENKANKAZEIZEIGAKU10", 341},
                                                {"YUNYUHENKANKYOTUUZEIGAKU10", 389},
                                                {"KASHIDAOREZEINUKI10_WARIMODOSHI", 405},
                                                {"KASHIDAOREKAISHUZEIKOMI10_WARIMODOSHI", 445},
                                                {"YUNYUSHIIRETIHO10", 481},
                                                {"YUNYUHENKANTIHO10", 489}};
    for (const auto& [name, offset] : offsets) {
        EXPECT_EQ(s0[name], std::to_string(offset)) << name;
    }
    EXPECT_EQ(s0["MENZEIURIAGEZEINUKI10#2"], "45");
    EXPECT_EQ(s0["MENZEIURIAGEHENKANZEINUKI10#2"], "101");
    // Group 1 under the 80 % names; its ZEIKOMI whatever the method.
    EXPECT_EQ(s0["SHIIREHIKAZEIZEIGAKU10_INVOICEIGAI_WARIMODOSHI80"], "1410");
    EXPECT_EQ(s0["HIKAZEISHISANHENKANZEINUKI10"], "");
    EXPECT_EQ(s0["KAZEIURIAGEZEINUKI10_TSUMIAGE"], "");
    EXPECT_EQ(s0["SHIIREKAZEIZEINUKI10_TSUMIAGE"], "");

    std::map<std::string, std::string> s1 = Write(0, 1, 1);
    EXPECT_EQ(s1["KAZEIURIAGEZEINUKI10_TSUMIAGE"], "13");
    EXPECT_EQ(s1["KAZEIURIAGEZEINUKI10_WARIMODOSHI"], "");
    EXPECT_EQ(s1["SHIIREKAZEIZEINUKI10_TSUMIAGE"], "109");
    EXPECT_EQ(s1["SHIIREKAZEIZEINUKI10_INVOICEIGAI_WARIMODOSHI80"], "");
    EXPECT_EQ(s1["SHIIREKAZEIZEIKOMI10_INVOICEIGAI_WARIMODOSHI80"], "1250");
    // _KANBEN ZEIGAKU: the tax of groups 2 and 1; ZEIKOMI: their amounts and taxes.
    EXPECT_EQ(s1["SHIIREKAZEIZEIGAKU10_INVOICEIGAI_TSUMIAGE_KANBEN"], "1170");
    EXPECT_EQ(s1["SHIIREKAZEIZEIKOMI10_INVOICEIGAI_TSUMIAGE_KANBEN"], std::to_string(1090 + 1170));
    EXPECT_EQ(s1["SHIIREKAZEIZEIGAKU10_INVOICEIGAI_TSUMIAGE_GENSOKU"], "");

    // Simplified taxation and the 2割特例: the purchases follow the sales method.
    Taxation(1, 0);
    EXPECT_EQ(Write(0, 0, 1)["SHIIREKAZEIZEINUKI10_WARIMODOSHI"], "109");
    Taxation(2, 0);
    EXPECT_EQ(Write(1, 0, 1)["SHIIREKAZEIZEINUKI10_WARIMODOSHI"], "109");
    EXPECT_EQ(Write(0, 0, 2)["SHIIREKAZEIZEINUKI10_WARIMODOSHI"], "109");
    EXPECT_EQ(link_test::XmlCheck(m_path), "parsed");
}

TEST_F(DataWriter, ByTypeRemainderAndKanbenRounding) {
    Taxation(2, 0);
    // Sales of 100 yen, of which type 1 holds 60.4 and type 2 39.4: the exact remainder 0.2 yen
    // rounds to nothing.
    Set(&m_report.rates[0], 13, 1000000);
    m_report.types[0].salesExcl = 604000;
    m_report.types[1].salesExcl = 394000;
    m_report.types[2].returnTax = 77777;  // type 3 returns, 10 %: 7.7777 yen
    // Tax amounts of 0.5 yen in groups 1 and 2: each rounds to 1 before they are added.
    Set(&m_report.rates[5], 117, 5000);
    Set(&m_report.rates[10], 117, 5000);
    std::map<std::string, std::string> leaves = Write(0, 0, 1);
    EXPECT_EQ(leaves["KAZEIURIAGE1SHUZEINUKI10_WARIMODOSHI"], "60");
    EXPECT_EQ(leaves["KAZEIURIAGE2SHUZEINUKI10_WARIMODOSHI"], "39");
    EXPECT_EQ(leaves["KAZEIURIAGEZEROZEINUKI10_WARIMODOSHI"], "");
    EXPECT_EQ(leaves["KAZEIHENKAN3SHUZEIGAKU10_WARIMODOSHI"], "8");
    EXPECT_EQ(leaves["KAZEIHENKANZEROZEIGAKU10_WARIMODOSHI"], "-8");
    EXPECT_EQ(leaves["SHIIREKAZEIZEIGAKU10_INVOICEIGAI_TSUMIAGE_KANBEN"], "2");
    // A remainder below the types is negative: -99.8 yen.
    m_report.types[0].salesExcl = 1604000;
    EXPECT_EQ(Write(0, 0, 1)["KAZEIURIAGEZEROZEINUKI10_WARIMODOSHI"], "-100");
    // An amount outside the fixed-point range leaves the block as the overflow, which the
    // document answers as a failed block.
    Set(&m_report.rates[0], 13, 999999999999999999LL);
    m_report.types[0].salesExcl = -999999999999999999LL;
    CFile file;
    frame::ClXMLWriter writer;
    writer.Open(&file, m_path.c_str());
    EXPECT_THROW(ClTaxWriter(m_report, m_data, 1).OutputDataBySum(&writer, 0, 0, 1),
                 frame::AmountOverflow);
}

TEST_F(DataWriter, RefundStatementsCodesAndCategories) {
    m_report.hojin[kShohinShiire] = {Y(100), Y(40)};
    m_report.koteiShisan = 0;
    m_report.kurinobeShisan = 0;
    m_report.settings.taxInclusive = 1;
    std::map<std::string, std::string> corp = Write(0, 0, 0);
    EXPECT_EQ(corp["SHOHINSHIIRE1"], "100");
    EXPECT_EQ(corp["SHOHINSHIIRE2"], "40");
    const std::size_t hojin = m_text.find("<KANPUH>");
    EXPECT_NE(m_text.find("<KESSANZEIKUBUN>1</KESSANZEIKUBUN>", hojin), std::string::npos);
    EXPECT_NE(m_text.find("<SHISANZEIKUBUN></SHISANZEIKUBUN>", hojin), std::string::npos);
    // Only assets: the first code empty, the second by the bookkeeping.
    m_report.hojin[kShohinShiire] = {};
    m_report.koteiShisan = Y(5);
    m_report.settings.taxInclusive = 0;
    Write(0, 0, 0);
    EXPECT_NE(m_text.find("<KESSANZEIKUBUN></KESSANZEIKUBUN>"), std::string::npos);
    EXPECT_NE(m_text.find("<SHISANZEIKUBUN>2</SHISANZEIKUBUN>"), std::string::npos);
    EXPECT_NE(m_text.find("<KOTEISHISAN1>5</KOTEISHISAN1>"), std::string::npos);

    // An individual of business kind 1: the business leaves carry their amounts, zero as "0".
    m_data.form = 3;
    m_data.businessKind = 1;
    m_report.kojin[kJigyoShiire] = {Y(7), 0};
    m_report.kojin[kJigyoKoteiShisan] = {Y(3), Y(9)};
    m_report.kojin[kFudousanHitsuyou] = {Y(11), 0};
    std::map<std::string, std::string> kojin = Write(0, 0, 0);
    EXPECT_EQ(kojin["JIGYOSHIIRE1"], "7");
    EXPECT_EQ(kojin["JIGYOSHIIRE2"], "0");
    EXPECT_EQ(kojin["JIGYOKOTEISHISAN2"], "");
    EXPECT_EQ(kojin["FUDOUSANHITSUYOU1"], "");
    EXPECT_EQ(kojin["SONOTASHIIRE1"], "");
    EXPECT_EQ(kojin["SHOHINSHIIRE1"], "");
    // Business kind 2 fills the real-estate leaves; simplified taxation none.
    m_data.businessKind = 2;
    kojin = Write(0, 0, 0);
    EXPECT_EQ(kojin["FUDOUSANHITSUYOU1"], "11");
    EXPECT_EQ(kojin["JIGYOSHIIRE1"], "");
    Taxation(1, 0);
    kojin = Write(0, 0, 0);
    EXPECT_EQ(kojin["FUDOUSANHITSUYOU1"], "");
    EXPECT_EQ(link_test::XmlCheck(m_path), "parsed");
}

}  // namespace
}  // namespace consumption_tax
