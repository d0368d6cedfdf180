// The income-tax return file written in process: the frame, the item tables, the blue-form
// deduction of both sections, the list sections' rows and the warning flags of the agricultural
// quantities, and the runs that fail instead of writing.
#include "writer_support.h"

namespace {

using namespace income_test;

// Amounts are held in ten-thousandths of a yen: Yen(1000) is 10,000,000, written back as 1000.
constexpr long long Yen(long long yen) {
    return yen * 10000;
}

TEST_F(IncomeWriter, FrameAndItemTables) {
    m_data.form = 4;
    Line(0, 1, 1, "", 0, Yen(1000));
    // Blanks inside and around the name are dropped in the output, and 9,999 is too small to write
    // a yen.
    Line(0, 2, 32, Cp(u8"　消耗 品"), 0, 9999);
    std::string text = Write(2);
    EXPECT_EQ(Value(text, "AOSIROKUBUN"), "2");
    EXPECT_EQ(Value(text, "SYOTOKUSYURUI"), "2");
    EXPECT_NE(
        text.find("\t\t<SONOTASYOTOKU>\r\n\t\t\t<SONEKIKEISANSYO>\r\n\t\t\t\t<SYUNYUGAKU>1000<"),
        std::string::npos);
    EXPECT_EQ(Value(text, "KEIHI_YOBI1_KAMOKU"), U8(u8"消耗品"));
    EXPECT_EQ(Value(text, "KEIHI_YOBI1"), "");  // 9,999 ten-thousandths
    EXPECT_EQ(Value(text, "KEIHI_YOBI2_KAMOKU"), "");
    // The white form keeps none of the blue sections; its family rows have four items.
    for (const char* blueOnly : {"TUKIBETUURIAGESHIIRE", "KASIDAOREKURIIRE", "AOIROKOUJO",
                                 "TAISYAKUTAISYOUHYO", "SEIZOUGENKA"}) {
        EXPECT_EQ(text.find(blueOnly), std::string::npos) << blueOnly;
    }
    // Three family rows, each with a name element and none with a salary element.
    EXPECT_EQ(Count(Section(text, "SENJUUSYA"), "<SENJUUSYA_UTIWAKE COUNT="), 3u);
    EXPECT_EQ(Count(Section(text, "SENJUUSYA"), "<SIMEI>"), 3u);
    EXPECT_EQ(Count(Section(text, "SENJUUSYA"), "<KYUURYOU>"), 0u);
    EXPECT_EQ(Count(Section(text, "TOKUSYUJIJOU"), "<TOKUSYUJIJOU"), 14u);  // section + 13
    EXPECT_EQ(Value(text, "UKINOUTI_KEIGENZEIRITU"), "");

    // A corporation's data: AOSIROKUBUN 1, the kind element open and empty.
    m_data.form = 0;
    text = Write(1);
    EXPECT_EQ(Value(text, "AOSIROKUBUN"), "1");
    EXPECT_NE(text.find("\t\t<EIGYOUSYOTOKU>\r\n\t\t</EIGYOUSYOTOKU>"), std::string::npos);
}

TEST_F(IncomeWriter, BalanceSheetStartsWithItsWayAndCleansNames) {
    ProfitAndLoss(43, 43, Yen(100));
    Line(1, 1, 217, Cp(u8" 敷　金 "), Yen(5), Yen(7));
    std::string bs = Section(Write(1), "TAISYAKUTAISYOUHYO");
    // The method element comes first inside the section, holding 0.
    EXPECT_NE(bs.find("<TAISYAKUTAISYOUHYO>\r\n\t\t\t\t<TAISYAKUTAISYOUHYO_KISAIHOUHOU>0<"),
              std::string::npos);
    EXPECT_EQ(Value(bs, "SISAN_YOBI1_KAMOKU"), U8(u8"敷金"));
    EXPECT_EQ(Value(bs, "SISAN_YOBI1_KISYU"), "5");
    EXPECT_EQ(Value(bs, "SISAN_YOBI1_KIMATU"), "7");
    EXPECT_EQ(Value(bs, "SISAN_YOBI2_KAMOKU"), "");
}

// One run of a deduction test: the real-estate amount and the choice byte go to the first general
// record, the base to one profit-and-loss line, the other income to the figures; the last three
// are the expected texts, "" meaning an empty element.
struct DeductionCase {
    const char* name;
    long long realEstateYen;
    long long baseYen;
    long long otherYen;  // agricultural income (business kinds 4 and 6)
    int businessKind;
    int choice;
    const char* sentaku;
    const char* koujo;
    const char* joukiigai;
};

TEST_F(IncomeWriter, BusinessDeduction) {
    // The amounts trace a 650,000 ceiling lowered by real-estate income and capped at the base:
    // 650,000 − 700,000 gives 0, 650,000 − 200,000 = 450,000 stops at 300,000, and for kind 4 a
    // 400,000 agricultural loss cuts 500,000 to 100,000. Choice 2 writes 3 and 550,000; choice 0
    // writes 2, an empty deduction and 50,000 in the last element.
    const DeductionCase cases[] = {
        {"real estate above the limit", 700000, 1000000, 0, 1, 1, "1", "0", ""},
        {"stops at the business income", 200000, 300000, 0, 1, 1, "1", "300000", ""},
        {"agricultural loss", 0, 500000, -400000, 4, 1, "1", "100000", ""},
        {"agriculture ignored for kind 1", 0, 500000, -400000, 1, 1, "1", "500000", ""},
        {"550,000", 0, 2000000, 0, 6, 2, "3", "550000", ""},
        {"100,000", 50000, 2000000, 0, 1, 0, "2", "", "50000"},
        {"negative base", -100000, -300000, 0, 1, 1, "1", "0", ""},
    };
    for (const DeductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_items.clear();
        ProfitAndLoss(45, 43, Yen(c.baseYen));
        // Offsets 534 and 521 of the first general record hold the real-estate amount and the
        // choice.
        I64(0, 0, 534, Yen(c.realEstateYen));
        Byte(0, 0, 521, c.choice);
        m_figures[4] = Yen(c.otherYen);
        m_data.businessKind = static_cast<BYTE>(c.businessKind);
        std::string section = Section(Write(1), "AOIROKOUJO");
        // Both incomes are written clamped at zero, so the negative case shows 0 for each.
        EXPECT_EQ(Value(section, "FUDOUSANSYOTOKU"),
                  std::to_string(std::max(0LL, c.realEstateYen)));
        EXPECT_EQ(Value(section, "AOIROKOUJOMAESYOTOKU"), std::to_string(std::max(0LL, c.baseYen)));
        EXPECT_EQ(Value(section, "AOIROKOUJO_SENTAKU"), c.sentaku);
        EXPECT_EQ(Value(section, "AOIROKOUJO_KOUJYOGAKU"), c.koujo);
        EXPECT_EQ(Value(section, "JOUKIIGAI_KOUJYOGAKU"), c.joukiigai);
        // Five closing tags: in every case the section has five child elements, empty ones
        // included.
        EXPECT_EQ(Count(section, "</"), 5u);
    }
}

// The agricultural section with the business income taking its share first: 650,000 − 200,000 =
// 450,000, less 300,000 of business, leaves 150,000; 900,000 of business leaves 0; kind 5 ignores
// it and gives 650,000; a 50,000 business loss cuts the base of 100,000 to 50,000.
TEST_F(IncomeWriter, AgriculturalDeduction) {
    const DeductionCase cases[] = {
        // The business income takes its share first.
        {"business first", 200000, 1000000, 300000, 4, 1, "1", "150000", ""},
        {"business takes it all", 0, 1000000, 900000, 6, 1, "1", "0", ""},
        {"business ignored for kind 5", 0, 1000000, 900000, 5, 1, "1", "650000", ""},
        {"business loss", 0, 100000, -50000, 4, 1, "1", "50000", ""},
        {"100,000", 0, 1000000, 0, 4, 0, "2", "", "100000"},
    };
    for (const DeductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_items.clear();
        ProfitAndLoss(47, 46, Yen(c.baseYen));
        I64(0, 0, 534, Yen(c.realEstateYen));
        Byte(0, 0, 521, c.choice);
        m_figures[1] = Yen(c.otherYen);
        m_data.businessKind = static_cast<BYTE>(c.businessKind);
        std::string section = Section(Write(4), "AOIROKOUJO");
        // Compared without clamping: every base here is positive.
        EXPECT_EQ(Value(section, "AOIROKOUJOMAESYOTOKU"), std::to_string(c.baseYen));
        EXPECT_EQ(Value(section, "AOIROKOUJO_SENTAKU"), c.sentaku);
        EXPECT_EQ(Value(section, "AOIROKOUJO_KOUJYOGAKU"), c.koujo);
        EXPECT_EQ(Value(section, "JOUKIIGAI_KOUJYOGAKU"), c.joukiigai);
    }
}

TEST_F(IncomeWriter, DeductionFailsWithoutItsOwnLine) {
    struct Case {
        const char* name;
        short kind;
        int lines;
        int part;
        int choice;
    } cases[] = {
        {"42 lines", 1, 42, 0, 1},
        {"the 43rd is an asset line", 1, 0, 1, 1},
        {"45 lines for agriculture", 4, 45, 0, 1},
        {"unknown choice", 1, 43, 0, 3},
        {"unknown choice in real estate", 3, 43, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_items.clear();
        if (c.lines > 0) {
            ProfitAndLoss(c.lines, c.lines, Yen(1));
        } else {
            ProfitAndLoss(42, 42, Yen(1));
            Line(c.part, 43, 0, "", 0, Yen(1));
        }
        Byte(0, 0, 521, c.choice);
        // "<failed>" comes back only when OutputXml raised the fault, and Write has checked that
        // no file was left.
        EXPECT_EQ(Write(c.kind), "<failed>");
    }
}

TEST_F(IncomeWriter, BusinessListRows) {
    ProfitAndLoss(43, 43, 0);
    // Salary rows: a name only; an age of 35 without months.
    Text(0, 2, 7, "A");
    I32(0, 2, 80 + 48, 35);
    // Land rent with deposit kinds 0, 2.
    I64(0, 4, 104, Yen(10));
    Byte(0, 4, 128 + 103, 2);
    I64(0, 4, 128 + 104, Yen(20));
    // Special circumstances: eleven lines in the blue form.
    std::string special;
    // Eleven lines joined by CRLF without a trailing one; the blue form keeps ten, so the section
    // holds itself plus ten line elements.
    for (int i = 1; i <= 11; ++i) special += "L" + std::to_string(i) + "\r\n";
    Text(0, 5, 0, special.substr(0, special.size() - 2));
    std::string text = Write(1);
    std::string salaries = Section(text, "KYUURYOUTINGIN");
    std::size_t second = salaries.find("COUNT=\"2\"");
    // Row 0, a name without an age, writes empty age and months but 0 for both amounts; row 1
    // writes 35 and 0 months; row 2 writes no salary; four rows in all.
    EXPECT_EQ(Value(salaries, "NENREI"), "");
    EXPECT_EQ(Value(salaries, "JUUJITUKISUU"), "");
    EXPECT_EQ(Value(salaries, "KYUURYOU"), "0");
    EXPECT_EQ(Value(salaries, "GENSENZEIGAKU"), "0");
    EXPECT_EQ(Value(salaries, "NENREI", second), "35");
    EXPECT_EQ(Value(salaries, "JUUJITUKISUU", second), "0");
    EXPECT_EQ(Value(salaries, "KYUURYOU", salaries.find("COUNT=\"3\"")), "");
    EXPECT_EQ(Value(salaries, "SONOTA_KYUURYOU"), "");
    EXPECT_EQ(Count(salaries, "<KYUURYOU_UTIWAKE "), 4u);

    std::string rent = Section(text, "TIDAIYATIN");
    // Only the kind-0 amount shows: 10 in its element, the other element empty, one of each.
    EXPECT_EQ(Value(rent, "KENRIKIN"), "10");
    EXPECT_EQ(Value(rent, "KOUSINRYOU"), "");
    EXPECT_EQ(Count(rent, "<KENRIKIN>"), 1u);
    EXPECT_EQ(Count(rent, "<KOUSINRYOU>"), 1u);

    std::string lines = Section(text, "TOKUSYUJIJOU");
    EXPECT_EQ(Value(lines, "TOKUSYUJIJOU10"), "L10");
    EXPECT_EQ(Count(lines, "<TOKUSYUJIJOU"), 11u);
    EXPECT_EQ(m_flags[12], 1);
}

TEST_F(IncomeWriter, SpecialTextWithoutItsEndStaysInsideItsRecord) {
    // A text without its NUL runs up to the reduced-rate amounts behind it: the scan stops at
    // 960 bytes, inside the record, and the amounts never enter a line.
    m_data.form = 4;
    // 963 bytes of text, then eight bytes at 963 that would appear as B characters if the scan
    // overran.
    Text(0, 5, 0, std::string(963, 'a'));
    I64(0, 5, 963, 0x4242424242424242LL);
    std::string lines = Section(Write(1), "TOKUSYUJIJOU");
    EXPECT_EQ(Value(lines, "TOKUSYUJIJOU13"), std::string(30, 'a'));
    EXPECT_EQ(lines.find('B'), std::string::npos);
    EXPECT_EQ(m_flags[12], 1);
}

TEST_F(IncomeWriter, RealEstateRows) {
    Byte(0, 0, 521, 2);
    const std::string location = std::string(29, 'x') + Cp(u8"東京都");
    // Rental rows are 236 bytes: row 0 has number 1, a location of 29 single-byte characters then
    // a multibyte place name, a date and an area; row 1 has 2 and row 2 ends the list with -1.
    I32(1, 1, 4, 1);
    Text(1, 1, 49, location);
    I32(1, 1, 164, 20230415);
    I64(1, 1, 172, 325050);
    I32(1, 1, 236 + 4, 2);
    I32(1, 1, 2 * 236 + 4, -1);
    std::string special;
    for (int i = 1; i <= 30; ++i) special += "R" + std::to_string(i) + "\r\n";
    Text(1, 5, 0, special);
    std::string text = Write(3);
    EXPECT_EQ(Value(text, "AOIROKOUJO_SENTAKU"), "3");
    std::string rentals = Section(text, "FUDOUSANSYUUNYUU");
    EXPECT_EQ(Count(rentals, "<FUDOUSAN_UTIWAKE "), 2u);
    // The upper location part holds only the 29 single-byte characters; the date 20230415 becomes
    // 202304, and the area 325050 is written 32.51.
    EXPECT_EQ(Value(rentals, "SYOZAITI_JOUDAN"), std::string(29, 'x'));
    EXPECT_EQ(Value(rentals, "KEIYAKUKIKAN_FROM"), "202304");
    EXPECT_EQ(Value(rentals, "KEIYAKUKIKAN_TO"), "");
    EXPECT_EQ(Value(rentals, "KASITUKEMENSEKI"), "32.51");
    EXPECT_EQ(Count(Section(text, "KYUURYOUTINGIN"), "<KYUURYOU_UTIWAKE "), 2u);
    EXPECT_EQ(Section(text, "KYUURYOUTINGIN").find("SONOTA_"), std::string::npos);
    // Thirty lines give the section plus 25 line elements, and flag 12 stays 0.
    EXPECT_EQ(Count(Section(text, "TOKUSYUJIJOU"), "<TOKUSYUJIJOU"), 26u);
    EXPECT_EQ(m_flags[12], 0);

    // White form: the single salary row without its wrapping element, then the others.
    m_data.form = 4;
    // White form: offset 160 of record (1, 3) holds 3, written as SONOTA_NINBUN; the special
    // section now holds seven lines.
    I32(1, 3, 160, 3);
    text = Write(3);
    std::string salaries = Section(text, "KYUURYOUTINGIN");
    EXPECT_EQ(salaries.find("KYUURYOU_UTIWAKE"), std::string::npos);
    EXPECT_NE(salaries.find("\t\t\t\t<SIMEI></SIMEI>"), std::string::npos);
    EXPECT_EQ(Value(salaries, "SONOTA_NINBUN"), "3");
    EXPECT_EQ(Value(salaries, "SONOTA_KYUURYOU"), "0");
    EXPECT_EQ(Count(Section(text, "TOKUSYUJIJOU"), "<TOKUSYUJIJOU"), 8u);
    EXPECT_NE(text.find("<KASITUKEFUDOUSAN>"), std::string::npos);
}

TEST_F(IncomeWriter, RentalRowsStopAtTheCap) {
    // A record without its end row: 9,999 rows are written, never more.
    for (int k = 0; k < 10000; ++k) I32(1, 1, 236 * k + 4, k + 1);
    Byte(0, 0, 521, 1);
    std::string text = Write(3);
    EXPECT_EQ(Count(text, "<FUDOUSAN_UTIWAKE "), 9999u);
}

TEST_F(IncomeWriter, AgricultureQuantitiesAndRows) {
    ProfitAndLoss(46, 46, 0);
    auto income = [&](int row, int id, const char* category, long long area, const char* harvest,
                      const char* opening) {
        // Field income rows are 90 bytes: number at 4, category at 12, area at 23, harvest at 31,
        // opening quantity at 42.
        I32(2, 1, 90 * row + 4, id);
        Text(2, 1, 90 * row + 12, category);
        I64(2, 1, 90 * row + 23, area);
        Text(2, 1, 90 * row + 31, harvest);
        Text(2, 1, 90 * row + 42, opening);
    };
    income(0, 1, "a", 305000, "12345678", "99999999");  // limit flag 0, no flag for opening
    income(1, 2, "b", 0, "1234567", "1x");              // character flag 4
    income(2, 3, "c", 0, "12a", "");                    // character flag 2
    income(12, 4, "d", 35000, "50", "");                // livestock: 3 "a", kg
    income(13, 5, "e", 9999, "", "");                   // below one unit
    // Miscellaneous income: a category with less than a yen writes "0".
    Text(2, 2, 0, "m");
    I64(2, 2, 41, 5000);
    // Other inventory: rows 17 and 19 filled.
    Text(2, 3, 61 * 17 + 12, "o1");
    Text(2, 3, 61 * 19 + 12, "o2");
    // Three fruit-tree rows.
    for (int k = 0; k < 3; ++k) I32(2, 7, 4 + 73 * k, k + 1);
    I32(2, 7, 4 + 73 * 3, -1);
    Byte(0, 0, 521, 1);
    std::string text = Write(4);
    EXPECT_EQ(m_flags[0], 1);
    EXPECT_EQ(m_flags[2], 1);
    EXPECT_EQ(m_flags[4], 1);
    EXPECT_EQ(m_flags[1] + m_flags[3] + m_flags[5] + m_flags[10], 0);
    EXPECT_EQ(m_flags[11], 1);
    std::string income1 = Section(text, "SYUUNYUUKINGAKU");
    // The oversized values are still written in full, and the area 305000 is written 30.5.
    EXPECT_EQ(Value(income1, "SYUUKAKURYOU"), "12345678");
    EXPECT_EQ(Value(income1, "KISYU_SUURYOU"), "99999999");
    EXPECT_EQ(Value(income1, "SAKUDUKEMENSEKI"), "30.5");
    std::string livestock = Section(income1, "TIKUSANBUTU_UTIWAKE");
    // Row 12 writes area 35000 as 3; row 13, with 9999, writes empty area and units.
    EXPECT_EQ(Value(livestock, "SAKUDUKEMENSEKI"), "3");
    EXPECT_EQ(Value(livestock, "SAKUDUKE_TANNI"), "a");
    EXPECT_EQ(Value(livestock, "SYUUKAKU_TANNI"), "kg");
    std::size_t second = income1.find("TIKUSANBUTU_UTIWAKE COUNT=\"2\"");
    EXPECT_EQ(Value(income1, "SAKUDUKEMENSEKI", second), "");
    EXPECT_EQ(Value(income1, "SAKUDUKE_TANNI", second), "");
    EXPECT_EQ(Value(income1, "SYUUKAKU_TANNI", second), "");
    // Row 0 of record (2, 2): category at 0, amount 5000 at 41, half a yen.
    EXPECT_EQ(Value(Section(income1, "ZATU_UTIWAKE"), "KINGAKU"), "0");
    EXPECT_EQ(Value(income1, "KINGAKU", income1.find("ZATU_UTIWAKE COUNT=\"2\"")), "");

    std::string stock = Section(text, "NOUSANBUTUIGAITANAOROSI");
    // Other inventory rows are 61 bytes with the name at 12; rows 17 and 19 come out as two rows
    // in order after seven SYUBYOU rows.
    EXPECT_EQ(Count(stock, "<SYUBYOU_UTIWAKE "), 7u);
    EXPECT_EQ(Count(stock, "<SONOTA_UTIWAKE "), 2u);
    EXPECT_NE(stock.find("<SONOTA_UTIWAKE COUNT=\"2\">\r\n\t\t\t\t\t<KUBUN>o2<"),
              std::string::npos);
    EXPECT_EQ(Count(Section(text, "KAJUGYUUBAHIYOU"), "<KAJUGYUUBA_UTIWAKE "), 2u);

    // All four other rows filled: three written, flag 10. A -1 in the fourth income row ends
    // the income groups after three field rows.
    Text(2, 3, 61 * 18 + 12, "o3");
    Text(2, 3, 61 * 20 + 12, "o4");
    income(3, -1, "", 0, "", "");
    text = Write(4);
    EXPECT_EQ(Count(Section(text, "NOUSANBUTUIGAITANAOROSI"), "<SONOTA_UTIWAKE "), 3u);
    EXPECT_EQ(m_flags[10], 1);
    income1 = Section(text, "SYUUNYUUKINGAKU");
    EXPECT_EQ(Count(income1, "<TAHATA_UTIWAKE "), 3u);
    // The livestock rows 12 and 13 are no longer reached once the field rows end at row 3.
    EXPECT_EQ(Count(income1, "<TIKUSANBUTU_UTIWAKE "), 0u);
    EXPECT_EQ(Count(income1, "<ZATU_UTIWAKE "), 3u);
}

}  // namespace
