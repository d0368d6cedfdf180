// The amount rules, the rate level, the name cut, the transitional-rate test and the shape of the
// DATA element table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "consumption_tax/AddTax.h"
#include "consumption_tax/ConditionEntry.h"
#include "consumption_tax/DataElements.h"
#include "consumption_tax/TaxAmounts.h"
#include "frame/conditions/MonthChecks.h"
#include "frame/run/Fault.h"
#include "link_test/AppSupport.h"

namespace consumption_tax {
namespace {

// Results are the amount divided by 10,000: kind 0 rounds in a cascade, digit by digit from the
// lowest, so 4445 becomes 4450, then 4500, then 5000, and gives 1, while 4444 gives 0. Kind 2
// rounds any remainder away from zero, and kind 1 and the other kinds truncate.
TEST(RoundTaxAmount, EveryKindTheCascadeAndNegatives) {
    struct Case {
        std::int64_t amount;
        BYTE kind;
        std::int64_t yen;
    };
    // 12345678 under kind 0 carries up through 12345680, 12345700 and 12346000 to 12350000, so it
    // gives 1235. Negative amounts mirror the positive ones, and INT64_MIN under truncation must
    // equal the language's own division toward zero.
    const Case cases[] = {
        {4999, 0, 1},        {4445, 0, 1},          {4444, 0, 0},
        {5000, 0, 1},        {15000, 0, 2},         {0, 0, 0},
        {12345678, 0, 1235}, {12345678, 2, 1235},   {12345678, 1, 1234},
        {1, 2, 1},           {10000, 2, 1},         {10001, 2, 2},
        {19999, 1, 1},       {10000, 0, 1},         {4999, 2, 1},
        {4999, 1, 0},        {19999, 7, 1},  // any other kind truncates
        {-4445, 0, -1},      {-4444, 0, 0},         {-10001, 2, -2},
        {-19999, 1, -1},     {-12345678, 0, -1235}, {INT64_MIN, 1, INT64_MIN / 10000},
    };
    for (const Case& c : cases) {
        // int{c.kind} makes the kind print as a number rather than as a character.
        EXPECT_EQ(RoundTaxAmount(c.amount, c.kind), c.yen) << c.amount << " kind " << int{c.kind};
    }
}

// The factor is 20, and the limit is the 18-digit range, not just the 64-bit one.
// 49999999999999999 gives 999999999999999980, but 50000000000000000 would give 1e18 and throws.
// 461168601842738791 times 20 exceeds INT64_MAX.
TEST(ScaleSecuritiesAmount, TwentyfoldExactAndOverflowReported) {
    EXPECT_EQ(ScaleSecuritiesAmount(0), 0);
    EXPECT_EQ(ScaleSecuritiesAmount(-123456), -2469120);
    EXPECT_EQ(ScaleSecuritiesAmount(123456), 2469120);
    EXPECT_EQ(ScaleSecuritiesAmount(9999), 199980);
    EXPECT_EQ(ScaleSecuritiesAmount(49999999999999999), 999999999999999980);
    EXPECT_THROW(ScaleSecuritiesAmount(50000000000000000), frame::AmountOverflow);
    EXPECT_THROW(ScaleSecuritiesAmount(INT64_MIN), frame::AmountOverflow);
    EXPECT_THROW(ScaleSecuritiesAmount(461168601842738791), frame::AmountOverflow);
}

// The cases pin each boundary by one day. Type 2 over 20130401..20140331 gives 500, but ending on
// 20140401 gives 800. Type 2 ending on 20190930 still gives 800, while type 1 ending on 20191001
// gives 1000.
TEST(GetTargetRateLevel, EdgeDates) {
    struct Case {
        long first, last;
        BYTE type;
        long level;
    };
    const Case cases[] = {
        {19900101, 19900131, 0, 1000},  // tax-exempt: the newest target whatever the dates
        {20150401, 20150930, 2, 800},  {20150401, 20151031, 2, 800},  {20151001, 20160331, 1, 800},
        {20151001, 20160331, 2, 800},  {20190401, 20191001, 1, 1000}, {20230401, 20231001, 2, 1000},
        {20130401, 20140331, 2, 500},  {20130401, 20140401, 2, 800},  {20130401, 20140331, 1, 500},
        {20200101, 20200331, 2, 1000}, {20150301, 20150331, 1, 800},  {20190401, 20190930, 2, 800},
    };
    // Each failure reports the period and the type, so the failing case can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(GetTargetRateLevel(c.first, c.last, c.type), c.level)
            << c.first << ".." << c.last << " type " << int{c.type};
    }
}

// The rates hold three groups of five records, one record per kTaxRates entry. The check must
// report 1 for an amount at an old rate in any group, and 0 for amounts only at 10 % and 8 %
// reduced.
TEST(HasTransitionalRateAmounts, OnlyOldRatesInAnyGroupCount) {
    std::vector<StTAXREPORTRATEINFO> rates(15);
    std::vector<StTAXREPORTBUSINESSTYPEINFO> types(30);
    for (int g = 0; g < 3; ++g) {
        for (int r = 0; r < 5; ++r) {
            // Each record carries the rate and the reduced flag of its kTaxRates slot, so the
            // function can tell which records are old rates.
            rates[g * 5 + r].rate = static_cast<std::int32_t>(kTaxRates[r].rate);
            rates[g * 5 + r].reduced = kTaxRates[r].reduced;
        }
    }
    // memcpy writes the 64-bit amount at a raw byte offset, so offsets that are not aligned, such
    // as 13, are written without an aligned store.
    auto set = [](void* record, int offset, std::int64_t v) {
        std::memcpy(static_cast<BYTE*>(record) + offset, &v, sizeof v);
    };
    // With every amount zero, nothing is transitional.
    EXPECT_EQ(HasTransitionalRateAmounts(rates.data(), types.data(), 5), 0);
    set(&rates[0], 13, 100);   // 10 %
    set(&rates[6], 445, 100);  // 8 % reduced, group 1
    set(&types[5], 8, 100);    // 10 %, business type 6
    set(&types[11], 48, 100);  // 8 % reduced
    // Amounts only at current rates, in rate records or business-type records, still give 0.
    EXPECT_EQ(HasTransitionalRateAmounts(rates.data(), types.data(), 5), 0);
    for (int offset : {13, 445, 37}) {
        for (int record : {2, 7, 14}) {  // 8 % group 0, 8 % group 1, 3 % group 2
            // A fresh copy per case keeps exactly one old-rate amount set, so each offset and
            // record is tested alone. A negative amount must count as well as a positive one.
            std::vector<StTAXREPORTRATEINFO> copy = rates;
            set(&copy[record], offset, -1);
            EXPECT_EQ(HasTransitionalRateAmounts(copy.data(), types.data(), 5), 1)
                << record << " at " << offset;
        }
    }
    // An amount at offset 40 of business-type records 12 and 29 must also count as transitional.
    for (int record : {12, 29}) {
        std::vector<StTAXREPORTBUSINESSTYPEINFO> copy = types;
        set(&copy[record], 40, 1);
        EXPECT_EQ(HasTransitionalRateAmounts(rates.data(), copy.data(), 5), 1) << record;
    }
}

// The table must hold 37 distinct section codes and 1193 leaves in all, and no leaf name may
// repeat within a section.
TEST(DataElements, ThirtySevenSectionsOfTheRightSizesAndNames) {
    const std::vector<DataSection>& sections = DataSections();
    ASSERT_EQ(sections.size(), 37u);
    std::map<std::string, std::size_t> sizes;
    std::size_t leaves = 0;
    std::set<std::string> codes;
    for (const DataSection& s : sections) {
        sizes[s.code] = s.leaves.size();
        leaves += s.leaves.size();
        codes.insert(s.code);
        std::set<std::string> names;
        for (const DataLeaf& leaf : s.leaves) {
            EXPECT_TRUE(names.insert(leaf.name).second) << s.code << " " << leaf.name;
            // Sections with rateIndex 0 are exempt. The others must name their rate's token in
            // every leaf and must never contain "10", so no leaf of an old-rate section is
            // mistaken for a 10 % one.
            if (s.rateIndex > 0) {
                const std::string token = kTaxRates[s.rateIndex].token;
                EXPECT_NE(leaf.name.find(token), std::string::npos) << leaf.name;
                EXPECT_EQ(leaf.name.find("10"), std::string::npos) << leaf.name;
            }
        }
    }
    EXPECT_EQ(codes.size(), 37u);
    EXPECT_EQ(leaves, 1193u);
    const std::map<std::string, std::size_t> expected = {
        {"D020114", 19}, {"D020113", 19}, {"D020124", 110}, {"D020120", 110}, {"D020123", 104},
        {"D020121", 96}, {"D020122", 96}, {"D020134", 12},  {"D02204", 6},    {"D020214", 43},
        {"D020224", 43}, {"D020232", 12}, {"D02300", 1},    {"D02400", 1}};
    // A code absent from the table reads as size 0 through operator[], so a missing section fails
    // here instead of passing.
    for (const auto& [code, size] : expected) EXPECT_EQ(sizes[code], size) << code;
    // The codes are checked by position too, since the sections are written out in vector order.
    EXPECT_EQ(sections[20].code, "D02300");
    EXPECT_EQ(sections[36].code, "D02400");
    EXPECT_EQ(sections[5].leaves[0].name, "SHIIREKAZEIZEINUKI10_TSUMIAGE");
    EXPECT_EQ(sections[6].leaves.back().name, "YUNYUHENKANTIHO8K");
}

// The edit a failed range check of the dialog selects: 0 when the months pass.
int CheckMonthWindow(short firstMonth, short lastMonth, short start, short end) {
    // Each failing field maps to the edit it selects, and None falls through to 0.
    switch (frame::CheckMonthRange(firstMonth, lastMonth, start, end).field) {
        case frame::MonthField::Start:
            return IDC_START_MONTH;
        case frame::MonthField::End:
            return IDC_END_MONTH;
        case frame::MonthField::None:
            break;
    }
    return 0;
}

TEST(ConditionMonths, RangeTestsSelectTheEditThePartNames) {
    // An April-to-March year: first month 4, last month 3 + 100.
    struct Case {
        short start, end;
        int field;
    };
    const Case cases[] = {{4, 3, 0},
                          {12, 1, 0},
                          {1, 3, 0},
                          {3, 4, IDC_END_MONTH},
                          {5, 4, IDC_END_MONTH},
                          {13, 3, IDC_START_MONTH},
                          {4, 0, IDC_END_MONTH},
                          {0, 3, IDC_START_MONTH}};
    for (const Case& c : cases) {
        // The last month is 103, so December-to-January and January-to-March pass. Only a start
        // outside 1..12 or a start after the end fails.
        EXPECT_EQ(CheckMonthWindow(4, 103, c.start, c.end), c.field) << c.start << ".." << c.end;
    }
    // A calendar year.
    EXPECT_EQ(CheckMonthWindow(1, 12, 1, 12), 0);
    // In a calendar year, a start after the end is blamed on the start edit.
    EXPECT_EQ(CheckMonthWindow(1, 12, 6, 5), IDC_START_MONTH);
    // A short year from July to December.
    EXPECT_EQ(CheckMonthWindow(7, 12, 6, 12), IDC_START_MONTH);
}

// Without a department, the business kind alone decides. With one, department kind 2 always gives
// only other, and a category that is not a business category gives other. Category 3 gives
// business under business kind 1 but real estate under 5.
TEST(KojinRules, IncomeKindOfAnAmount) {
    auto dept = [](BYTE kind, std::int32_t code, BYTE category) {
        StBUMONINFO d{};
        d.kind = kind;
        d.code = code;
        d.incomeCategory = category;
        return d;
    };
    struct Case {
        int businessKind;
        bool hasDept;
        StBUMONINFO d;
        bool business, realEstate, other;
    };
    const Case cases[] = {
        {1, true, dept(0, 5, 3), true, false, false},
        {2, false, {}, false, true, false},
        {4, false, {}, true, false, false},
        {3, true, dept(1, 5, 1), true, false, true},   // mark B: both
        {5, true, dept(0, 7, 3), false, true, false},  // real estate only
        {5, true, dept(0, 7, 2), false, false, true},  // other only
        {6, true, dept(2, 9, 1), false, false, true},  // calculation department
        {3, true, dept(1, 0, 4), true, false, false},  // mark A
        {3, true, dept(1, 5, 4), false, false, true},  // mark B without a business category
        {4, true, dept(0, 6, 8), true, false, false},  // business category 8
        {5, true, dept(2, 9, 3), false, false, true},  // calculation department of real estate
        {4, true, dept(0, 6, 2), false, false, true},  // no business category
    };
    for (const Case& c : cases) {
        // A null department pointer is the no-department case.
        const KojinRules r = RulesFor(c.businessKind, c.hasDept ? &c.d : nullptr);
        EXPECT_EQ(r.business, c.business) << c.businessKind;
        EXPECT_EQ(r.realEstate, c.realEstate) << c.businessKind;
        EXPECT_EQ(r.other, c.other) << c.businessKind;
    }
    // AssetRulesFor takes the business kind first. Under kind 4 the second argument chooses, 3
    // giving business and 2 giving real estate only.
    EXPECT_TRUE(AssetRulesFor(1, 2).business);
    EXPECT_TRUE(AssetRulesFor(2, 1).realEstate);
    EXPECT_TRUE(AssetRulesFor(4, 3).business);
    EXPECT_TRUE(AssetRulesFor(4, 2).realEstate);
    EXPECT_FALSE(AssetRulesFor(4, 2).business);
}

}  // namespace
}  // namespace consumption_tax
