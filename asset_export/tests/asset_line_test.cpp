/*
 * Tests ClCSVEdit from outside. Most cases open the error list and the asset file on one path in a
 * fresh temporary folder, write one or more asset records, then close and commit both files. The
 * CSV is then read back, each line is converted from cp932 to UTF-8 and split into 156 columns,
 * and chosen columns and the number of error entries are checked. Other tests call the duplicate
 * and character checks, amount formatting, companion paths and the kind file writer directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "asset_export/CSVEdit.h"
#include "link_test/AppSupport.h"

using namespace asset_export;
using link_test::Cp;
using link_test::U8;
namespace fs = std::filesystem;

namespace {

// Splits on every comma with no quoting, so n commas give n + 1 columns and an empty line gives
// one empty column. A comma left inside a field would push every later column one place right,
// which is why Finish checks for exactly 156.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Zero-fills the field first, then copies at most N - 1 bytes, so the text always ends in a
// terminator. Longer text is cut: with N = 8, "ABCDEFGHI" keeps "ABCDEFG".
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// An ordinary straight-line asset; each case changes what it tests.
struct AssetBuilder {
    // Amounts here are whole units times 10000, as FormatAmount shows, and businessRatio 10000
    // reads back as 100.00 percent.
    StKOTEISHISANINFO a{};
    StKOTEINENINFO y{};
    AssetBuilder() {
        SetText(a.code, "A1");
        a.kindCode = 4;
        SetText(a.name, "Car");
        SetText(a.quantity, "1");
        a.method = 6;
        a.usefulLife = 6;
        a.rate = 167;
        a.acquisitionDate = 20200401;
        a.serviceDate = 20200401;
        a.acquisitionCost = 1000000 * 10000LL;
        a.businessRatio = 10000;
        a.months = 12;
        a.monthsDivisor = 12;
    }
};

// One ClCSVEdit writing the asset file and the error list into a folder of its own.
class Lines : public ::testing::Test {
protected:
    // mkdtemp replaces the six X's so each test gets its own folder. The error list is opened
    // before the asset file, and both are given the CSV path. The error list then lands beside the
    // CSV, as CompanionPath shows.
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "asset_line_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_path = link_test::Drive(m_dir / "assets.csv");
        ASSERT_EQ(m_edit.OpenFile(ClCSVEdit::kErrorFile, m_path.c_str()), 1);
        ASSERT_EQ(m_edit.OpenFile(ClCSVEdit::kAssetFile, m_path.c_str()), 1);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Every record shares a period of 20240101 to 20241231 and an empty month record. A null
    // breakdown writes an ordinary asset; lump-sum cases pass one breakdown per call.
    void Write(const AssetBuilder& b, const StIKKATSUINFO* breakdown = nullptr) {
        StDATAINFO data{};
        data.periodStart = 20240101;
        data.periodEnd = 20241231;
        StKOTEITSUKIINFO month{};
        ASSERT_EQ(m_edit.WriteAssetRecord(&b.a, &b.y, &month, breakdown, &data), 1);
    }
    // The lines written (as columns) and the error list, UTF-8.
    std::vector<std::vector<std::string>> Finish() {
        // Both files are closed before either is committed; the error list is only read after its
        // commit.
        EXPECT_EQ(m_edit.CloseFile(ClCSVEdit::kAssetFile), 1);
        EXPECT_EQ(m_edit.CloseFile(ClCSVEdit::kErrorFile), 1);
        EXPECT_EQ(m_edit.CommitFile(ClCSVEdit::kAssetFile), 1);
        EXPECT_EQ(m_edit.CommitFile(ClCSVEdit::kErrorFile), 1);
        m_errors = link_test::ReadUtf8(m_dir / "QuorvinQn57SysErr.txt");
        std::vector<std::vector<std::string>> lines;
        for (std::string line : link_test::ReadLines(m_dir / "assets.csv")) {
            // Each line must end in '\r'; it is dropped before conversion so the last column is
            // not polluted.
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            lines.push_back(Split(cp932::ToUtf8(line)));
            EXPECT_EQ(lines.back().size(), 156u) << "a line shifted";
        }
        return lines;
    }
    // The single line of one asset.
    std::vector<std::string> One(const AssetBuilder& b) {
        // One asset, one line. If nothing was written, 156 empty columns are returned so the
        // column checks fail on values instead of indexing past the end.
        Write(b);
        auto lines = Finish();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::vector<std::string>(156) : lines[0];
    }
    // Counts error entries by the full-width "＜" each one carries. Restarting one byte past a
    // match is enough, since the next find skips the rest of that multi-byte marker.
    int Entries() const {
        int n = 0;
        for (std::size_t p = 0; (p = m_errors.find(U8(u8"＜"), p)) != std::string::npos; ++p) ++n;
        return n;
    }

    fs::path m_dir;
    std::string m_path;
    ClCSVEdit m_edit;
    std::string m_errors;
};

// The cost reads back as 50000 in column 24. Quantity is in hundredths, so 123456 becomes
// "1234.56".
StIKKATSUINFO Breakdown(const char* number, const char* name = "part", int quantity = 100) {
    StIKKATSUINFO b{};
    SetText(b.number, number);
    SetText(b.name, name);
    b.acquisitionDate = 20240105;
    b.acquisitionCost = 50000 * 10000LL;
    b.quantity = quantity;
    return b;
}

}  // namespace

// Codes shorter than six characters are left-padded with '0'. Longer ones keep their last six, so
// "ABC1234" becomes "BC1234" and is reported. "A-1" is padded but reported, and the second "A12"
// is written yet reported as a duplicate. A lump-sum breakdown appends its two-digit number, e.g.
// "Z9" and "7" give "0000Z907". That code clashes with the earlier asset Z9, and asset Q1 clashes
// with the earlier breakdown "0000Q107", giving five entries.
TEST_F(Lines, CodesArePaddedCutAndChecked) {
    AssetBuilder b;
    for (const char* code : {"A12", "ABC1234", "A-1", "A12", "Z9"}) {
        SetText(b.a.code, code);
        Write(b);
    }
    // Breakdowns after their own asset code, and an asset after a breakdown code.
    AssetBuilder lump;
    lump.a.method = 4;
    SetText(lump.a.code, "Z9");
    StIKKATSUINFO seven = Breakdown("7");
    Write(lump, &seven);
    SetText(lump.a.code, "Q1");
    Write(lump, &seven);
    SetText(b.a.code, "Q1");
    Write(b);
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 8u);
    const std::vector<std::string> codes = {"000A12", "BC1234",   "000A-1",   "000A12",
                                            "0000Z9", "0000Z907", "0000Q107", "0000Q1"};
    for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(lines[i][0], codes[i]) << i;
    EXPECT_NE(m_errors.find(U8(u8"資産コード｢ABC1234｣は、連携可能最大桁数")), std::string::npos);
    EXPECT_NE(m_errors.find(U8(u8"資産コード｢000A-1｣には、半角英数以外")), std::string::npos);
    EXPECT_NE(m_errors.find(U8(u8"資産コード｢A12｣は、他の資産コードと重複")), std::string::npos);
    EXPECT_NE(m_errors.find(U8(u8"資産コード+内訳付番｢0000Z907｣は、\n資産コード｢Z9｣")),
              std::string::npos);
    EXPECT_NE(m_errors.find(U8(u8"資産コード｢Q1｣は、他の資産コードと重複")), std::string::npos)
        << "an asset after a breakdown of its code";
    EXPECT_EQ(Entries(), 5);
}

// 0 means new, 1 an exact repeat, 2 a code equal to another plus two trailing characters, in
// either order of arrival. Class 3 takes only ASCII letters and digits, rejecting '_', a
// full-width letter and the byte 0xB1. Class 2 rejects "a1", and class 1 accepts "a-1".
TEST(CheckDuplicateCode, FindsBothOrders) {
    ClCSVEdit edit;
    EXPECT_EQ(edit.CheckDuplicateCode("ABC123"), 0);
    EXPECT_EQ(edit.CheckDuplicateCode("ABC123"), 1);
    EXPECT_EQ(edit.CheckDuplicateCode("ABC12301"), 2);
    EXPECT_EQ(edit.CheckDuplicateCode("XYZ12301"), 0);
    EXPECT_EQ(edit.CheckDuplicateCode("XYZ12301"), 1);
    EXPECT_EQ(edit.CheckDuplicateCode("XYZ123"), 2);
    EXPECT_EQ(edit.CheckCharClass(3, "aZ09"), 1);
    EXPECT_EQ(edit.CheckCharClass(3, "a_1"), 0);
    EXPECT_EQ(edit.CheckCharClass(3, Cp(u8"Ａ1").c_str()), 0);
    EXPECT_EQ(edit.CheckCharClass(3, "\xB1"), 0) << "a half-width katakana is no letter";
    EXPECT_EQ(edit.CheckCharClass(2, "a1"), 0);
    EXPECT_EQ(edit.CheckCharClass(1, "a-1"), 1);
}

// Checks n distinct codes, asset codes with a breakdown code after each (the lookups a register
// of n/2 lump-sum assets makes), then each of them again; answers the written codes the checks
// compared. Every second check finds its clash by a comparison, so a check that compares nothing
// counts as wrong as one that walks every earlier code.
std::size_t DuplicateCheckComparisons(int n) {
    // For i = 3 the pair is "000003" and "B0000301". The second looks like a breakdown of
    // "B00003", which is never checked, so the first pass finds no clash. The second pass repeats
    // every code and must find exactly n. With odd n, only n - 1 codes are made.
    ClCSVEdit edit;
    std::vector<std::string> codes;
    for (int i = 0; i < n / 2; ++i) {
        char six[16];
        std::snprintf(six, sizeof six, "%06d", i);
        codes.push_back(six);
        codes.push_back(std::string("B") + (six + 1) + "01");
    }
    int clashes = 0;
    for (const std::string& code : codes) clashes += edit.CheckDuplicateCode(code.c_str()) != 0;
    EXPECT_EQ(clashes, 0);
    for (const std::string& code : codes) clashes += edit.CheckDuplicateCode(code.c_str()) != 0;
    EXPECT_EQ(clashes, n);
    return edit.CodeComparisons();
}

// The allowed range is n to 4n comparisons, so 20,000 to 80,000 at n = 20,000.
TEST(CheckDuplicateCode, WorkGrowsWithTheCodesNotTheirSquare) {
    // A walk of every earlier code would compare about n * n / 2 times: 12.5 million at 5,000.
    for (int n : {5000, 20000}) {
        const std::size_t compared = DuplicateCheckComparisons(n);
        EXPECT_GE(compared, static_cast<std::size_t>(n)) << n << " codes";
        EXPECT_LE(compared, static_cast<std::size_t>(4 * n)) << n << " codes";
    }
}

// Kind 123 is written as "12" and reported once. Column 22 holds the 250% declining-balance text
// only for method 5 acquired from 20120401 to 20130331 inclusive. Method 8 and dates on either
// side leave it empty.
TEST_F(Lines, KindCodesAndTheTransitionalMeasure) {
    struct Case {
        int kind, method, acquired;
        std::string kindText, method22;
    };
    const Case cases[] = {
        {5, 5, 20120401, "05", U8(u8"250%定率法")},
        {123, 5, 20130331, "12", U8(u8"250%定率法")},
        {5, 5, 20120331, "05", ""},
        {5, 5, 20130401, "05", ""},
        {5, 8, 20120401, "05", ""},
    };
    for (const Case& c : cases) {
        AssetBuilder b;
        b.a.kindCode = c.kind;
        b.a.method = static_cast<std::int16_t>(c.method);
        b.a.acquisitionDate = c.acquired;
        // &c - cases is the case's index, giving codes K0 to K4 so no case trips the duplicate
        // check.
        SetText(b.a.code, "K" + std::to_string(&c - cases));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i][2], cases[i].kindText) << i;
        EXPECT_EQ(lines[i][22], cases[i].method22) << i;
    }
    EXPECT_NE(m_errors.find(U8(u8"資産種類コード｢123｣は")), std::string::npos);
    EXPECT_EQ(Entries(), 1);
}

// The table gives, per method and pair of dates, whether columns 67 and 68 are filled. For method
// 5 either a service date before 20070401 or an acquisition from 20130401 fills them. When filled,
// column 68 is depreciation plus special depreciation: 1,230,000 + 75,000 = 1,305,000, i.e. 130.5,
// shown truncated as "130".
TEST_F(Lines, CurrentPeriodDepreciationByMethodAndDates) {
    struct Case {
        int method, service, acquired;
        long long expense;
        bool written;
    };
    const Case cases[] = {
        {5, 20070401, 20120401, 0, false}, {5, 20070331, 20120401, 0, true},
        {5, 20070401, 20130401, 0, true},  {5, 20070401, 20130331, 0, false},
        {1, 20070401, 20070401, 0, true},  {2, 20070401, 20070401, 0, true},
        {2, 20070331, 20070331, 0, false}, {1, 20070331, 20070331, 0, false},
        {6, 20070331, 20070331, 0, true},  {6, 20070401, 20070401, 0, false},
        {8, 20070401, 20130331, 0, true},  {8, 20070401, 20130401, 0, false},
        {7, 20070331, 20070331, 5, false}, {6, 20200101, 20200101, 5, true},
    };
    for (const Case& c : cases) {
        AssetBuilder b;
        b.a.method = static_cast<std::int16_t>(c.method);
        b.a.serviceDate = c.service;
        b.a.acquisitionDate = c.acquired;
        b.y.depreciation = 123 * 10000LL;
        b.y.specialDepreciation = 7 * 10000LL + 5000;
        b.y.expenseAmount = c.expense;
        SetText(b.a.code, "C" + std::to_string(&c - cases));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i][67], cases[i].written ? "*" : "") << i;
        EXPECT_EQ(lines[i][68], cases[i].written ? "130" : "") << i;
    }
}

TEST_F(Lines, InheritedValueAndDatesOfService) {
    // An inherited asset shows the taken-over value only when its service began in the period
    // (January to December 2024); kind 11 shows its acquisition date as the date of service.
    struct Case {
        // Column 13 always shows the acquisition date 20190702; column 14 shows the service date
        // except for kind 11.
        int kind;
        long service;
        const char* opening;
        const char* serviceColumn;
    };
    const Case cases[] = {
        {4, 20231231, "333", "20231231"},  {4, 20240101, "222", "20240101"},
        {4, 20241231, "222", "20241231"},  {4, 20250101, "333", "20250101"},
        {11, 20240601, "222", "20190702"},
    };
    for (const Case& c : cases) {
        AssetBuilder b;
        b.a.kindCode = c.kind;
        b.a.acquisitionDate = 20190702;
        b.a.serviceDate = c.service;
        b.a.inherited = 1;
        b.a.inheritedBookValue = 222 * 10000LL;
        b.a.openingBookValue = 333 * 10000LL;
        SetText(b.a.code, "I" + std::to_string(&c - cases));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i][13], "20190702") << i;
        EXPECT_EQ(lines[i][14], cases[i].serviceColumn) << i;
        EXPECT_EQ(lines[i][42], "*") << i;
        EXPECT_EQ(lines[i][43], cases[i].opening) << i;
    }
}

// Only kinds 2, 3 and 5 name a declaration class in column 94; every other kind shown writes the
// same "no declaration" text.
TEST_F(Lines, DeclarationColumnByKind) {
    const std::pair<int, std::string> cases[] = {
        {1, U8(u8"申告なし")},  {2, U8(u8"構築物")},           {3, U8(u8"機械及び装置")},
        {4, U8(u8"申告なし")},  {5, U8(u8"工具器具及び備品")}, {6, U8(u8"申告なし")},
        {10, U8(u8"申告なし")}, {11, U8(u8"申告なし")},
    };
    for (const auto& [kind, text] : cases) {
        AssetBuilder b;
        b.a.kindCode = kind;
        SetText(b.a.code, "D" + std::to_string(kind));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i][94], cases[i].second) << cases[i].first;
    }
}

// Each figure lands in its own column, revised cost in 49 through special depreciation in 64, in
// whole units after dividing by 10000.
TEST_F(Lines, YearFiguresEachInTheirOwnColumn) {
    AssetBuilder b;
    b.y.depreciation = 123 * 10000LL;
    b.y.increasedDepreciation = 45 * 10000LL;
    b.y.specialDepreciation = 67 * 10000LL;
    b.a.revisedCost = 89 * 10000LL;
    b.a.baseAmount = 91 * 10000LL;
    b.a.method = 8;
    const std::vector<std::string> line = One(b);
    EXPECT_EQ(line[49], "89");
    EXPECT_EQ(line[52], "91");
    EXPECT_EQ(line[54], "123");
    EXPECT_EQ(line[58], "45");
    EXPECT_EQ(line[64], "67");
}

// Method 6 with service before 20070401 fills the current-period columns. A zero sum writes "0"
// there, unlike FormatAmount, which leaves zero empty. Adding two INT64_MAX values is out of
// range, and the result shows as asterisks: eleven in column 68, twelve in the depreciation column
// 54.
TEST_F(Lines, ZeroAndOverflowingCurrentPeriodSums) {
    AssetBuilder zero;
    zero.a.method = 6;
    zero.a.serviceDate = 20070101;
    zero.a.acquisitionDate = 20070101;
    Write(zero);
    AssetBuilder huge = zero;
    SetText(huge.a.code, "H1");
    huge.y.depreciation = INT64_MAX;
    huge.y.specialDepreciation = INT64_MAX;
    Write(huge);
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][68], "0");
    // The text column holds eleven characters: enough for every sum within the limits.
    EXPECT_EQ(lines[1][68], "***********");
    EXPECT_EQ(lines[1][54], "************");
    EXPECT_EQ(Entries(), 3);
}

// With monthsInput set, column 41 holds the derived months and column 40 a "*" whenever 41 has a
// value. 6 over 12 gives 6, 12 over 6 gives 24, and 5 over 7 gives 5. A divisor of 0, and 12 over
// 1 (144 months), leave both columns empty and are reported.
TEST_F(Lines, MonthsFromFactorAndDivisor) {
    struct Case {
        int factor, divisor;
        std::string months;
    };
    const Case cases[] = {{6, 12, "6"}, {12, 6, "24"}, {5, 7, "5"}, {12, 0, ""}, {12, 1, ""}};
    for (const Case& c : cases) {
        AssetBuilder b;
        b.a.monthsInput = 1;
        b.a.months = static_cast<std::int16_t>(c.factor);
        b.a.monthsDivisor = static_cast<std::int16_t>(c.divisor);
        SetText(b.a.code, "M" + std::to_string(&c - cases));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i][41], cases[i].months) << i;
        EXPECT_EQ(lines[i][40], cases[i].months.empty() ? "" : "*") << i;
    }
    EXPECT_EQ(Entries(), 2) << "a divisor of 0 and 144 months are reported";
}

// A 41-character memo is split 20 and 20 over columns 154 and 155 and reported in full. The name
// keeps its 31 single-byte characters and drops the two-byte one rather than cutting it in half.
// Comma, CR and LF are removed from "a,b\r\nc", leaving "abc", which is reported; three entries in
// all.
TEST_F(Lines, NamesMemosAndSeparators) {
    AssetBuilder b;
    const std::string memo(41, 'm');
    SetText(b.a.memo, memo);
    SetText(b.a.name, std::string(31, 'n') + Cp(u8"あ"));
    Write(b);
    AssetBuilder c;
    SetText(c.a.code, "S1");
    SetText(c.a.name, "a,b\r\nc");
    Write(c);
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][154], std::string(20, 'm'));
    EXPECT_EQ(lines[0][155], std::string(20, 'm'));
    EXPECT_EQ(lines[0][10], std::string(31, 'n')) << "never half a character";
    EXPECT_NE(m_errors.find(U8(u8"メモ欄｢") + memo), std::string::npos);
    EXPECT_EQ(lines[1][10], "abc");
    EXPECT_NE(m_errors.find(U8(u8"｢abc｣には、カンマまたは改行")), std::string::npos);
    EXPECT_EQ(Entries(), 3);
}

// The leading figure becomes column 15 with two decimals, and the text after it becomes the unit
// in column 16. A unit with no figure reads as 0.00. "1e20" leaves both columns empty, and 2500000
// is written but reported.
TEST_F(Lines, QuantitiesAndUnits) {
    struct Case {
        std::string text, quantity, unit;
    };
    const Case cases[] = {
        // The register's quantity field holds eight bytes.
        {Cp(u8"1,234台"), "1234.00", U8(u8"台")},
        {Cp(u8"34.5台"), "34.50", U8(u8"台")},
        {"3", "3.00", ""},
        {Cp(u8"個"), "0.00", U8(u8"個")},
        // Keyed in full width: the figure as meant.
        {Cp(u8"１棟"), "1.00", U8(u8"棟")},
        {Cp(u8"２．５"), "2.50", ""},
        {"1e20", "", ""},
        {"2500000", "2500000.00", ""},
        // Half up at two places, on each side of the point.
        {"2.3449", "2.34", ""},
        {"2.345", "2.35", ""},
        {"2.3451", "2.35", ""},
    };
    for (const Case& c : cases) {
        AssetBuilder b;
        SetText(b.a.quantity, c.text);
        SetText(b.a.code, "Q" + std::to_string(&c - cases));
        Write(b);
    }
    auto lines = Finish();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i][15], cases[i].quantity) << i;
        EXPECT_EQ(lines[i][16], cases[i].unit) << i;
    }
    EXPECT_NE(m_errors.find(U8(u8"数量｢2500000.00｣")), std::string::npos);
    EXPECT_EQ(Entries(), 2);
}

// Method 4 writes one line per breakdown, code plus two-digit number. Numbers 100, 101 and 0 write
// no line, so 7 and the full-width 8 give the two lines. Column 13 takes the breakdown's
// acquisition date and column 14 the asset's service date. Ratios are hundredths of a percent:
// 8000 is "80.00", sgaShare 70 is "70.00", and column 88 is the remaining 100 - 70 = "30.00".
TEST_F(Lines, LumpSumBreakdowns) {
    AssetBuilder lump;
    lump.a.method = 4;
    SetText(lump.a.code, "L1");
    lump.a.businessRatio = 8000;
    lump.a.sgaShare = 70;
    for (const char* number : {"7", "100", "101", "0"}) {
        StIKKATSUINFO b = Breakdown(number, "part", 123456);
        Write(lump, &b);
    }
    // Numbered in full width: the breakdown 8.
    StIKKATSUINFO big = Breakdown("８", "big", 200000000);
    Write(lump, &big);
    auto lines = Finish();
    ASSERT_EQ(lines.size(), 2u);
    const auto& line = lines[0];
    EXPECT_EQ(line[0], "0000L107");
    EXPECT_EQ(line[4], U8(u8"一括決算"));
    EXPECT_EQ(line[13], "20240105");
    EXPECT_EQ(line[14], "20200401");
    EXPECT_EQ(line[15], "1234.56");
    EXPECT_EQ(line[24], "50000");
    EXPECT_EQ(line[71], "80.00");
    EXPECT_EQ(line[72], "100.00");
    EXPECT_EQ(line[85], "70.00");
    EXPECT_EQ(line[88], "30.00");
    EXPECT_EQ(line[87], "");
    EXPECT_EQ(lines[1][0], "0000L108");
    // Quantity 200000000 hundredths is 2,000,000.00, written and reported as the third entry.
    EXPECT_EQ(lines[1][15], "2000000.00");
    // 100 and 101 give one limit warning for the asset, 0 one of its own; then the quantity.
    EXPECT_EQ(Entries(), 3);
}

// Amounts are divided by 10000 and truncated toward zero, so -123456789 gives "-12345" and -5000
// gives "0", never "-0". Zero alone is empty, while 1 gives "0". The limits are eleven digits, or
// ten plus a minus sign. One unit beyond either writes twelve asterisks and adds to ErrorCount.
TEST(FormatAmount, KeepsTheTwelveCharacterColumn) {
    ClCSVEdit edit;
    struct Case {
        std::int64_t amount;
        std::string text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "0"},
        {-5000, "0"},
        {-123456789, "-12345"},
        {999'999'999'990'000, "99999999999"},
        {999'999'999'990'001, "************"},
        {-99'999'999'990'000, "-9999999999"},
        {-99'999'999'990'001, "************"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit.FormatAmount(&c.amount), c.text) << c.amount;
    EXPECT_EQ(edit.ErrorCount(), 2);
}

TEST(CompanionPath, BesideTheCsv) {
    struct Case {
        std::string path, kinds;
    };
    // A backslash inside this two-byte character must not be taken as a folder separator. So
    // "D:\x表.csv" keeps only "D:\" and the character's folder in the fourth case stays whole.
    const std::string table = Cp(u8"表");  // its second byte is a backslash
    const Case cases[] = {
        {"D:\\out\\assets.csv", "D:\\out\\syurui.SSC"},
        {"assets.csv", "syurui.SSC"},
        {"D:assets.csv", "D:syurui.SSC"},
        {"D:\\" + table + "\\a.csv", "D:\\" + table + "\\syurui.SSC"},
        {"D:\\x" + table + ".csv", "D:\\syurui.SSC"},
    };
    for (const Case& c : cases) {
        // The file name after the last backslash or drive colon is replaced; a bare name is
        // replaced entirely.
        EXPECT_EQ(ClCSVEdit::CompanionPath(c.path, kKindFileName), c.kinds) << c.path;
    }
    EXPECT_EQ(ClCSVEdit::CompanionPath("D:\\out\\assets.csv", kErrorListName),
              "D:\\out\\QuorvinQn57SysErr.txt");
}

TEST(KindLines, ElevenKinds) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kind_lines_XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const std::string path = link_test::Drive(dir / "a.csv");
    {
        ClCSVEdit edit;
        ASSERT_EQ(edit.OpenFile(ClCSVEdit::kErrorFile, path.c_str()), 1);
        ASSERT_EQ(edit.OpenFile(ClCSVEdit::kKindFile, path.c_str()), 1);
        StDATAINFO data{};
        data.form = 2;
        ASSERT_EQ(edit.WriteKindHeader(&data), 1);
        for (int kind = 1; kind <= 11; ++kind) {
            StSHISANKUBUNINFO row{};
            row.kindCode = kind;
            SetText(row.name, kind == 5 ? Cp(u8"工具器具及び備品") : "Kind" + std::to_string(kind));
            row.method = static_cast<std::int16_t>(kind == 9 ? 2 : 1);
            ASSERT_EQ(edit.WriteKindRecord(&row), 1);
        }
        ASSERT_EQ(edit.CommitFile(ClCSVEdit::kKindFile), 1);
    }
    std::vector<std::string> lines;
    for (std::string line : link_test::ReadLines(dir / "syurui.SSC")) {
        // Drops each line's last byte, the trailing '\r', without checking it, unlike Finish.
        line.pop_back();
        lines.push_back(cp932::ToUtf8(line));
    }
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[2], "") << "neither corporation nor individual";
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[16], "[SisanSyurui]");
    EXPECT_EQ(lines[17], U8(u8"01,Kind1,有形固定資産,償却資産,定率法,除却日まで償却,10,5,"
                            u8"申告なし,0.00,100.00,100.00,100.00,0.00,100.00,該当しない"));
    EXPECT_EQ(lines[21], U8(u8"05,工具器具及び,有形固定資産,償却資産,定率法,除却日まで償却,10,5,"
                            u8"工具器具及び備品,0.00,100.00,100.00,100.00,0.00,100.00,該当しない"));
    EXPECT_EQ(lines[25], U8(u8"09,Kind9,繰延資産,償却資産,均等償却,除却日まで償却,0,0,申告なし,"
                            u8"0.00,100.00,100.00,100.00,0.00,100.00,該当しない"));
    EXPECT_EQ(lines[26], U8(u8"10,Kind10,有形固定資産,償却資産,定率法,除却日まで償却,10,10,"
                            u8"申告なし,0.00,100.00,100.00,100.00,0.00,100.00,該当しない"));
    EXPECT_EQ(lines[27], U8(u8"11,Kind11,有形固定資産,非償却資産,,,0,0,申告なし,0.00,0.00,0.00,"
                            u8"0.00,0.00,0.00,該当しない"));
    fs::remove_all(dir);
}
