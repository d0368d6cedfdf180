// The sales and returns by business type under every tax rate, with an amount in every type and
// every rate: each type's leaf carries its own type's amount, and the remainder leaf is the rate
// total less all six types, so a type left out of the remainder or read from its neighbour shows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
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

void Set(void* record, int offset, std::int64_t value) {
    std::memcpy(static_cast<BYTE*>(record) + offset, &value, sizeof value);
}

// Whole yen of a type's amount: a power of two per type, so that any set of types left out of a
// sum leaves its own difference; the offset and rate make every amount distinct.
std::int64_t TypeYen(int rate, int type, int offset) {
    return (std::int64_t{1} << type) * 1000000 + offset * 100 + rate;
}
// Whole yen of a rate's total at `offset` of group 0.
std::int64_t TotalYen(int rate, int offset) {
    return 900000000 + rate * 10000 + offset;
}

class BusinessTypes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ctax_types_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_report.rates.assign(kRateGroups * kRateCount, StTAXREPORTRATEINFO{});
        m_report.types.assign(kBusinessTypes * kRateCount, StTAXREPORTBUSINESSTYPEINFO{});
        m_report.settings.taxationType = 2;
        m_report.settings.roundingKind = 0;
        m_data.form = 0;
        for (int r = 0; r < kRateCount; ++r) {
            for (int offset = 13; offset <= 445; offset += 8) {
                Set(&m_report.rates[r], offset, Y(TotalYen(r, offset)));
            }
            for (int t = 0; t < kBusinessTypes; ++t) {
                for (int offset = 8; offset <= 48; offset += 8) {
                    Set(&m_report.types[r * kBusinessTypes + t], offset, Y(TypeYen(r, t, offset)));
                }
            }
        }
    }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    std::map<std::string, std::string> Write(BYTE sales) {
        const fs::path path = m_dir / "types.xml";
        CFile file;
        frame::ClXMLWriter writer;
        EXPECT_EQ(writer.Open(&file, path.c_str()), 0);
        EXPECT_EQ(ClTaxWriter(m_report, m_data, 1).OutputDataBySum(&writer, 0, sales, 0), 1);
        EXPECT_TRUE(writer.Commit());
        return Leaves(link_test::ReadFile(path));
    }

    fs::path m_dir;
    TaxReport m_report;
    StDATAINFO m_data{};
};

TEST_F(BusinessTypes, EveryTypeAndTheRemainderUnderEveryRate) {
    int checked = 0;
    for (BYTE sales : {0, 1}) {
        const FillRule filled = sales == 1 ? FillRule::SalesTsumiage : FillRule::SalesWarimodoshi;
        std::map<std::string, std::string> leaves = Write(sales);
        for (const DataSection& section : DataSections()) {
            const int r = section.rateIndex;
            for (const DataLeaf& leaf : section.leaves) {
                const AmountSource& s = leaf.source;
                if (leaf.rule != filled || r < 0) continue;
                std::int64_t yen = 0;
                if (s.kind == SourceKind::BusinessType) {
                    yen = TypeYen(r, s.group - 1, s.offset);
                } else if (s.kind == SourceKind::Remainder) {
                    yen = TotalYen(r, s.offset);
                    for (int t = 0; t < kBusinessTypes; ++t) yen -= TypeYen(r, t, s.typeOffset);
                } else {
                    continue;
                }
                EXPECT_EQ(leaves[leaf.name], std::to_string(yen)) << leaf.name << " rate " << r;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
    // The 10 % leaves spelled out: type 3's sales without tax, and what the six types leave of
    // the rate's total (offset 13 less every type's offset 24).
    int ten = -1;
    for (const DataSection& section : DataSections()) {
        for (const DataLeaf& leaf : section.leaves) {
            if (leaf.name == "KAZEIURIAGEZEROZEINUKI10_WARIMODOSHI") ten = section.rateIndex;
        }
    }
    ASSERT_GE(ten, 0);
    std::map<std::string, std::string> leaves = Write(0);
    EXPECT_EQ(leaves["KAZEIURIAGE3SHUZEINUKI10_WARIMODOSHI"],
              std::to_string(4 * 1000000 + 2400 + ten));
    EXPECT_EQ(leaves["KAZEIURIAGEZEROZEINUKI10_WARIMODOSHI"],
              std::to_string(900000000 + ten * 10000 + 13 - (63 * 1000000 + 6 * (2400 + ten))));
}

}  // namespace
}  // namespace consumption_tax
