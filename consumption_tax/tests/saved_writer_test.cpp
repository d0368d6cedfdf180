// The DATA block of the saved-return method: each leaf's own offset, the twentyfold and summed
// leaves, the fill rules per taxation type and method, the refund statements from the saved
// return, and an amount out of range failing the block.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "consumption_tax/DataElements.h"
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

class SavedWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: a file written straight into the shared temporary folder meets
        // other runs' clean-up of that folder.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ctax_saved_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = m_dir / "saved.xml";
        Taxation(2, 0);
        Saved()[save::kTaxationKind] = 1;
    }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    BYTE* Saved() { return m_bytes.data(); }
    void Put(int offset, std::int64_t value) { std::memcpy(Saved() + offset, &value, 8); }

    // The block's answer, or kOverflowed when a figure left the amount's range.
    static constexpr int kOverflowed = -1;
    int WriteBlock(BYTE niwari, BYTE sales, BYTE purchase) {
        CFile file;
        frame::ClXMLWriter writer;
        EXPECT_EQ(writer.Open(&file, m_path.c_str()), 0);
        // The return is taken apart as the run takes it, from the bytes the case put.
        m_report.saved = SavedReturn(m_bytes);
        int written = kOverflowed;
        try {
            written =
                ClTaxWriter(m_report, m_data, 1).OutputDataBySave(&writer, niwari, sales, purchase);
        } catch (const frame::AmountOverflow&) {
        }
        // A commit that failed would leave the previous case's file to be read.
        EXPECT_TRUE(writer.Commit());
        m_text = link_test::ReadFile(m_path);
        return written;
    }
    std::map<std::string, std::string> Write(BYTE niwari, BYTE sales, BYTE purchase) {
        EXPECT_EQ(WriteBlock(niwari, sales, purchase), 1);
        return Leaves(m_text);
    }

    void Taxation(BYTE type, BYTE rounding) {
        m_report.settings.taxationType = type;
        m_report.settings.roundingKind = rounding;
    }

    std::vector<BYTE> m_bytes = std::vector<BYTE>(kSaveTaxInfoSize, 0);
    TaxReport m_report;
    StDATAINFO m_data{};
    fs::path m_dir;
    fs::path m_path;
    std::string m_text;
};

// Every offset any leaf reads.
std::set<int> SourceOffsets() {
    std::set<int> offsets;
    for (const DataSection& section : DataSections()) {
        for (const DataLeaf& leaf : section.leaves) {
            for (int offset : leaf.saveSource.offsets) {
                if (offset != 0) offsets.insert(offset);
            }
        }
    }
    return offsets;
}

TEST(SavedElementTable, EveryLeafHasItsRuleAndAnInRangeSource) {
    int leaves = 0, never = 0;
    for (const DataSection& section : DataSections()) {
        for (const DataLeaf& leaf : section.leaves) {
            ++leaves;
            if (leaf.saveRule == SaveRule::Never) {
                ++never;
                EXPECT_EQ(leaf.saveSource.kind, SaveSourceKind::None) << leaf.name;
                continue;
            }
            EXPECT_NE(leaf.saveSource.kind, SaveSourceKind::None) << leaf.name;
            for (int offset : leaf.saveSource.offsets) {
                EXPECT_LE(offset + 8, static_cast<int>(kSaveTaxInfoSize)) << leaf.name;
            }
        }
    }
    EXPECT_EQ(leaves, 1193);
    EXPECT_GT(never, 0);
    // No two amounts overlap: a test may give every offset its own amount.
    int last = -8;
    for (int offset : SourceOffsets()) {
        EXPECT_GE(offset, last + 8) << offset;
        last = offset;
    }
}

TEST_F(SavedWriter, EveryLeafCarriesTheAmountOfItsOwnOffset) {
    // Offset n holds n yen; each leaf is checked against its source, and a few against the
    // offsets of the return form written out by hand.
    for (int offset : SourceOffsets()) Put(offset, Y(offset));
    struct Method {
        BYTE taxation, sales, purchase;
    };
    for (const Method m : {Method{2, 1, 1}, Method{2, 0, 0}, Method{1, 1, 1}, Method{1, 0, 0}}) {
        Taxation(m.taxation, 0);
        Saved()[save::kTaxationKind] = m.taxation == 2 ? 1 : 2;
        std::map<std::string, int> seen;
        Write(0, m.sales, m.purchase);
        std::size_t at = 0;
        for (const DataSection& section : DataSections()) {
            for (const DataLeaf& leaf : section.leaves) {
                const std::string open = "\t\t\t<" + leaf.name + ">";
                at = m_text.find(open, at);
                ASSERT_NE(at, std::string::npos) << leaf.name;
                const std::size_t from = at + open.size();
                const std::string value = m_text.substr(from, m_text.find("</", from) - from);
                std::int64_t expected = 0;
                const SaveSource& src = leaf.saveSource;
                for (int offset : src.offsets) expected += offset;
                if (src.kind == SaveSourceKind::Times20) expected *= 20;
                if (!value.empty()) {
                    EXPECT_EQ(value, std::to_string(expected)) << leaf.name;
                }
                at = from;
            }
        }
    }
    Taxation(2, 0);
    Saved()[save::kTaxationKind] = 1;
    auto l = Write(0, 1, 1);
    EXPECT_EQ(l["KAZEIURIAGEZEINUKI8K_TSUMIAGE"], "14340");
    EXPECT_EQ(l["KAZEIURIAGEZEIGAKU3_TSUMIAGE"], "677");
    EXPECT_EQ(l["HIKAZEIURIAGEYUUKAZEINUKI10"], std::to_string(20 * 12643));
    EXPECT_EQ(l["SHIIREKAZEIZEIGAKU10_INVOICEIGAI_TSUMIAGE_KANBEN"], std::to_string(17941 + 18661));
    EXPECT_EQ(l["SHIIREKAZEIZEIKOMI10_INVOICEIGAI_TSUMIAGE_KANBEN"],
              std::to_string(17933 + 17941 + 18653 + 18661));
    EXPECT_EQ(l["TOKUTEISHIIREKAZEIZEINUKI10"], "14291");
    EXPECT_EQ(l["KASHIDAOREKAISHUZEIKOMI5_TSUMIAGE"], "1397");  // D020131
    EXPECT_EQ(l["KASHIDAOREKAISHUZEIKOMI5_TSUMIAGE#2"], "");    // D020231, not general
    Taxation(1, 0);
    Saved()[save::kTaxationKind] = 2;
    l = Write(0, 0, 0);
    EXPECT_EQ(l["KAZEIHENKAN6SHUZEIKOMI10_WARIMODOSHI"], "14203");
    EXPECT_EQ(l["MENZEIURIAGEHENKANZEINUKI10"], "");  // general only: D020114
    EXPECT_EQ(l["MENZEIURIAGEHENKANZEINUKI10#2"], "12683");
    EXPECT_EQ(l["MENZEIKIKANKAZEIURIAGE"], "");
    EXPECT_EQ(l["MENZEIKIKANKAZEIURIAGE#2"], "17349");
}

TEST_F(SavedWriter, FillRulesPerTaxationAndMethod) {
    Put(12611, Y(1));  // sales without tax, 10 %
    Put(13347, Y(2));  // simplified bad debts, 10 %
    Put(17349, Y(3));  // taxable sales of the exempt period
    struct Case {
        BYTE taxation, kind, niwari, sales, purchase;
        const char* tsumiage;     // KAZEIURIAGEZEINUKI10_TSUMIAGE
        const char* warimodoshi;  // KAZEIURIAGEZEINUKI10_WARIMODOSHI
        const char* simplified;   // KASHIDAOREZEINUKI10_TSUMIAGE of D020234
        const char* d02300;
        const char* d02400;
    };
    const Case cases[] = {
        {2, 1, 0, 1, 0, "1", "", "", "3", ""},
        {2, 1, 0, 0, 1, "", "1", "", "3", ""},
        {1, 2, 0, 1, 0, "", "", "2", "", "3"},
        {1, 1, 0, 1, 0, "", "", "2", "", ""},  // byte 3 is 1 under simplified taxation
        {0, 2, 0, 0, 0, "", "", "", "", "3"},
    };
    for (const Case& c : cases) {
        Taxation(c.taxation, 0);
        Saved()[save::kTaxationKind] = c.kind;
        auto l = Write(c.niwari, c.sales, c.purchase);
        const std::string at = std::to_string(c.taxation) + "/" + std::to_string(c.sales);
        EXPECT_EQ(l["KAZEIURIAGEZEINUKI10_TSUMIAGE"], c.tsumiage) << at;
        EXPECT_EQ(l["KAZEIURIAGEZEINUKI10_WARIMODOSHI"], c.warimodoshi) << at;
        EXPECT_EQ(l["KASHIDAOREZEINUKI10_TSUMIAGE#2"], c.simplified) << at;
        EXPECT_EQ(l["MENZEIKIKANKAZEIURIAGE"], c.d02300) << at;
        EXPECT_EQ(l["MENZEIKIKANKAZEIURIAGE#2"], c.d02400) << at;
    }
}

// The saved-return offset of a leaf of the 10 % sections.
int SourceOf(const std::string& name) {
    for (const DataSection& s : DataSections())
        for (const DataLeaf& leaf : s.leaves)
            if (leaf.name == name) return leaf.saveSource.offsets[0];
    return 0;
}

TEST_F(SavedWriter, PurchaseChoiceFollowsSalesOnlyWithNiwariOnAGeneralReturn) {
    Put(SourceOf("SHIIREKAZEIZEINUKI10_TSUMIAGE"), Y(5));
    Put(SourceOf("SHIIREKAZEIZEIKOMI10_INVOICEIGAI_WARIMODOSHI80"), Y(7));
    struct Case {
        BYTE niwari, kind;
        const char* tsumiage;
        const char* warimodoshi;
    };
    const Case cases[] = {{1, 1, "5", ""}, {0, 1, "", "5"}, {1, 2, "", "5"}};
    for (const Case& c : cases) {
        Saved()[save::kTaxationKind] = c.kind;
        auto l = Write(c.niwari, 1, 0);
        EXPECT_EQ(l["SHIIREKAZEIZEINUKI10_TSUMIAGE"], c.tsumiage) << int(c.niwari) << int(c.kind);
        EXPECT_EQ(l["SHIIREKAZEIZEINUKI10_WARIMODOSHI"], c.warimodoshi);
        // The tax-included 80 % leaf follows the taxation type alone.
        EXPECT_EQ(l["SHIIREKAZEIZEIKOMI10_INVOICEIGAI_WARIMODOSHI80"], "7");
    }
}

TEST_F(SavedWriter, AmountsRoundAndOverflowFailsTheBlock) {
    Put(12611, Y(-123));
    Put(12619, 5000);
    for (BYTE kind : {0, 1, 2}) {
        Taxation(2, kind);
        auto l = Write(0, 1, 0);
        EXPECT_EQ(l["KAZEIURIAGEZEINUKI10_TSUMIAGE"], "-123");
        EXPECT_EQ(l["KAZEIURIAGEZEIGAKU10_TSUMIAGE"], kind == 1 ? "" : "1");
    }
    // Twenty times an amount beyond the fixed-point range, then a four-term sum beyond it.
    Put(12643, Y(100000000000000LL) / 10);
    EXPECT_EQ(WriteBlock(0, 1, 0), kOverflowed);
    EXPECT_EQ(m_text.find("</DATA>"), std::string::npos);
    Put(12643, 0);
    for (int offset : {17933, 17941, 18653, 18661}) Put(offset, 400000000000000000LL);
    EXPECT_EQ(WriteBlock(0, 1, 1), kOverflowed);
    // A suppressed leaf forms its sum too: out of range, it fails the block all the same.
    EXPECT_EQ(WriteBlock(0, 1, 0), kOverflowed);
    EXPECT_EQ(m_text.find("</DATA>"), std::string::npos);
    // Just within the range the same sums pass, filled or suppressed.
    for (int offset : {17933, 17941, 18653, 18661}) Put(offset, 249999999999999999LL);
    EXPECT_EQ(WriteBlock(0, 1, 0), 1);
    EXPECT_EQ(WriteBlock(0, 1, 1), 1);
}

TEST_F(SavedWriter, RefundStatementsFromTheSavedReturn) {
    for (int i = 0; i < 16; ++i) Put(9868 + 8 * i, Y(i + 1));
    struct Case {
        BYTE form, taxation, codeByte;
        const char* hojinCode;  // KESSANZEIKUBUN of KANPUH
        const char* kojinCode;
        const char* shohin1;
        const char* jigyo1;
    };
    const Case cases[] = {
        {0, 2, 0, "1", "", "1", ""}, {0, 2, 2, "2", "", "1", ""}, {0, 2, 3, "1", "", "1", ""},
        {0, 1, 2, "", "", "", ""},   {3, 2, 2, "", "2", "", "1"}, {3, 1, 2, "", "", "", ""},
    };
    for (const Case& c : cases) {
        m_data.form = c.form;
        Taxation(c.taxation, 0);
        Saved()[save::kKojinCode] = c.codeByte;
        Saved()[save::kHojinCode] = c.codeByte;
        Write(0, 1, 1);
        const std::size_t k = m_text.find("<KANPUK>");
        const auto h = Leaves(m_text.substr(0, k).substr(m_text.find("<KANPUH>")));
        const auto j = Leaves(m_text.substr(k));
        const std::string at = std::to_string(c.form) + "/" + std::to_string(c.taxation);
        EXPECT_EQ(h.at("KESSANZEIKUBUN"), c.hojinCode) << at;
        EXPECT_EQ(h.at("SHOHINSHIIRE1"), c.shohin1) << at;
        EXPECT_EQ(j.at("KESSANZEIKUBUN"), c.kojinCode) << at;
        EXPECT_EQ(j.at("JIGYOSHIIRE1"), c.jigyo1) << at;
        if (c.form == 0 && c.taxation == 2) {
            EXPECT_EQ(h.at("SONOTASONEKI2"), "8");
            EXPECT_EQ(h.at("KOTEISHISAN1"), "9");
            EXPECT_EQ(h.at("SONOTASISAN2"), "14");
            EXPECT_EQ(h.at("SHISANZEIKUBUN"), "1");  // byte 9867 left 0
        }
        if (c.form == 3 && c.taxation == 2) {
            EXPECT_EQ(j.at("SONOTAKOTEISHISAN2"), "16");
            EXPECT_EQ(j.at("JIGYOKOTEISHISAN2"), "6");
        }
    }
    // Only the asset amounts held: the first code is empty, the asset code follows byte 9867.
    for (int i = 0; i < 8; ++i) Put(9868 + 8 * i, 0);
    m_data.form = 0;
    Taxation(2, 0);
    Saved()[save::kAssetCode] = 2;
    Write(0, 1, 1);
    const auto h = Leaves(m_text.substr(m_text.find("<KANPUH>")));
    EXPECT_EQ(h.at("KESSANZEIKUBUN"), "");
    EXPECT_EQ(h.at("SHISANZEIKUBUN"), "2");
}

}  // namespace
}  // namespace consumption_tax
