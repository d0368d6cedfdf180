/*
 * Fills the income-tax tables for two individuals' data sets. Statement lines go to
 * individual_statement_lines through Lines, monthly amounts go to individual_monthly_amounts, and
 * saved return forms go to individual_saved_returns as blobs that Record lays out byte by byte at
 * fixed offsets. Statement pads a sparse list of lines into a full numbered statement before Lines
 * writes it. DemoIncomeTax sends the blue data set through all three statements and return parts,
 * and the white one through the general and real-estate parts only. Every SQL statement is built
 * as text and run by BookWriter::Exec one at a time.
 */
#include "DemoIncomeTax.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win/mbcs.h"

namespace tools {

namespace {

// A saved record built field by field; stored as bytes.
class Record {
public:
    // Starts as `size` zero bytes, and any field left unwritten stays zero. A write past the end
    // grows the buffer instead of failing, so the size is only a minimum: Record(56).I32(48, 1)
    // ends at byte 52 and stays 56 bytes long.
    explicit Record(std::size_t size) : m_bytes(size, 0) {}
    Record& I64(std::size_t off, std::int64_t v) { return Put(off, &v, sizeof v); }
    Record& I32(std::size_t off, std::int32_t v) { return Put(off, &v, sizeof v); }
    Record& Byte(std::size_t off, std::uint8_t v) { return Put(off, &v, 1); }
    // The text goes through U and cp932::FromUtf8 and is copied with no terminator or padding. A
    // shorter text ends at the zero fill left by the constructor; a longer one runs on into the
    // bytes after its offset.
    Record& Text(std::size_t off, const char8_t* utf8) {
        const std::string text = cp932::FromUtf8(U(utf8));
        return Put(off, text.data(), text.size());
    }
    // Renders the bytes as an SQL blob literal, two uppercase hex digits per byte with the high
    // nibble first: bytes 0x01, 0xFF give X'01FF'.
    std::string Hex() const {
        static const char* digits = "0123456789ABCDEF";
        std::string hex = "X'";
        for (unsigned char c : m_bytes) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex + "'";
    }

private:
    // Pads with zeros when off + size passes the end, then copies, and returns the record so that
    // writes can be chained.
    Record& Put(std::size_t off, const void* data, std::size_t size) {
        if (off + size > m_bytes.size()) m_bytes.resize(off + size, 0);
        std::memcpy(m_bytes.data() + off, data, size);
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};

// Builds an SQL string literal by doubling each single quote, so it's becomes 'it''s'; no other
// character is escaped.
std::string Quote(const char8_t* utf8) {
    std::string text = U(utf8);
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// One statement line: its position, an item code (0 on the unnamed total lines), the label, and
// the opening and closing amounts in plain yen, before Yen is applied.
struct Line {
    int lineNo;
    int itemCode;
    const char8_t* name;
    std::int64_t openingYen;
    std::int64_t amountYen;
};

// Inserts one row per entry, in list order, all under the same data set, form, statement and part.
// Both amounts pass through Yen here, so callers give plain yen.
void Lines(BookWriter& w, int no, int form, int statement, int part,
           const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        const std::string sql =
            "INSERT INTO individual_statement_lines(data_no, form, statement, part, line_no,"
            " item_code, name, opening, amount) VALUES (" +
            std::to_string(no) + "," + std::to_string(form) + "," + std::to_string(statement) +
            "," + std::to_string(part) + "," + std::to_string(l.lineNo) + "," +
            std::to_string(l.itemCode) + "," + Quote(l.name) + "," +
            std::to_string(Yen(l.openingYen)) + "," + std::to_string(Yen(l.amountYen)) + ")";
        w.Exec(sql.c_str());
    }
}

// `part` and `index` pick the return section and the record within it; the bytes go in as
// Record::Hex's literal.
void Saved(BookWriter& w, int no, int part, int index, const Record& r) {
    const std::string sql =
        "INSERT INTO individual_saved_returns(data_no, part, record, bytes) VALUES (" +
        std::to_string(no) + "," + std::to_string(part) + "," + std::to_string(index) + "," +
        r.Hex() + ")";
    w.Exec(sql.c_str());
}

// A profit-and-loss statement of `lines` lines: the given lines, the others unnamed totals.
std::vector<Line> Statement(int count, const std::vector<Line>& given) {
    std::vector<Line> lines;
    for (int n = 1; n <= count; ++n) {
        Line line{n, 0, u8"", 0, 0};
        for (const Line& g : given) {
            if (g.lineNo == n) line = g;
        }
        lines.push_back(line);
    }
    return lines;
}

// Writes form 3. Part 0 of statements 0, 1 and 2 is padded through Statement, while parts 1 and 2
// (and part 3 of statement 0) go in as given; the monthly amounts follow.
void BlueStatements(BookWriter& w, int no) {
    // General: line 1 sales, line 43 the income before the blue-form deduction.
    Lines(w, no, 3, 0, 0,
          Statement(45, {{1, 101, u8"売上（収入）金額", 0, 6600000},
                         {2, 104, u8"期首商品棚卸高", 0, 300000},
                         {3, 105, u8"仕入金額", 0, 2640000},
                         {4, 106, u8"期末商品棚卸高", 0, 350000},
                         {5, 108, u8"租税公課", 0, 85000},
                         {6, 110, u8"水道光熱費", 0, 198000},
                         {7, 111, u8"旅費交通費", 0, 120000},
                         {8, 112, u8"通信費", 0, 96000},
                         {9, 118, u8"減価償却費", 0, 1025370},
                         {10, 123, u8"地代家賃", 0, 1056000},
                         {11, 125, u8"研修 費", 0, 45000},
                         {12, 126, u8"　会　議　費", 0, 30000},
                         {13, 131, u8"雑費", 0, 12345},
                         {14, 140, u8"専従者給与", 0, 960000},
                         {43, 0, u8"所得金額", 0, 1220000}}));
    Lines(w, no, 3, 0, 1,
          {{1, 201, u8"現金", 300000, 412000},
           {2, 202, u8"当座預金", 1500000, 1893000},
           {3, 206, u8"売掛金", 200000, 250000},
           {4, 217, u8"敷金", 100000, 100000},
           {5, 224, u8"事業主貸", 0, 1800000}});
    Lines(w, no, 3, 0, 2,
          {{1, 226, u8"買掛金", 0, 24000},
           {2, 247, u8"元入金", 2000000, 2000000},
           {24, 0, u8"青色申告特別控除前の所得金額", 0, 1220000}});
    Lines(w, no, 3, 0, 3, {{1, 301, u8"期首原材料棚卸高", 0, 0}, {2, 312, u8"外注 加工費", 0, 0}});
    // Real estate: line 21 the income.
    Lines(w, no, 3, 1, 0,
          Statement(22, {{1, 101, u8"賃貸料", 0, 1440000},
                         {2, 102, u8"礼金・権利金・更新料", 0, 120000},
                         {3, 105, u8"租税公課", 0, 180000},
                         {4, 108, u8"減価償却費", 0, 660000},
                         {5, 109, u8"借入金利子", 0, 120000},
                         {6, 112, u8"管理 費", 0, 200000},
                         {21, 0, u8"所得金額", 0, 200000}}));
    Lines(w, no, 3, 1, 1, {{1, 211, u8"建物", 26700000, 26040000}});
    Lines(w, no, 3, 1, 2,
          {{1, 227, u8"保証金・敷金", 240000, 240000},
           {24, 0, u8"青色申告特別控除前の所得金額", 0, 200000}});
    // Agriculture: line 1 sales, line 46 the income.
    Lines(w, no, 3, 2, 0,
          Statement(47, {{1, 101, u8"販売金額", 0, 2400000},
                         {2, 102, u8"家事消費・事業消費金額", 0, 60000},
                         {3, 109, u8"種苗費", 0, 180000},
                         {4, 111, u8"肥料費", 0, 320000},
                         {5, 120, u8"減価償却費", 0, 357000},
                         {6, 126, u8"出荷 資材費", 0, 150000},
                         {46, 0, u8"所得金額", 0, 400000}}));
    Lines(w, no, 3, 2, 1, {{1, 215, u8"農機具等", 2500000, 2143000}});
    Lines(w, no, 3, 2, 2, {{24, 0, u8"青色申告特別控除前の所得金額", 0, 400000}});

    // Entries 0 to 11 hold the months' sales and entries 15 to 26 their purchases. Sales cycle by
    // m % 3 through 550000, 560000 and 570000 yen, so m = 0, 3, 6 and 9 take 550000.
    for (int m = 0; m < 12; ++m) {
        const std::int64_t sales = Yen(550000 + 10000 * (m % 3));
        const std::int64_t purchases = Yen(220000);
        for (auto [entry, amount] : {std::pair{m, sales}, std::pair{15 + m, purchases}}) {
            w.Exec(("INSERT INTO individual_monthly_amounts(data_no, entry, amount) VALUES (" +
                    std::to_string(no) + "," + std::to_string(entry) + "," +
                    std::to_string(amount) + ")")
                       .c_str());
        }
    }
    // Entries 12 and 13 fill the gap between the two monthly runs. This insert names no columns,
    // so it relies on the table's columns being data_no, entry, amount in that order.
    w.Exec(("INSERT INTO individual_monthly_amounts VALUES (" + std::to_string(no) + ",12," +
            std::to_string(Yen(30000)) + "),(" + std::to_string(no) + ",13," +
            std::to_string(Yen(12000)) + ")")
               .c_str());
}

// Form 4 keeps only part 0 of statements 0 and 1, padded to 38 and 20 lines.
void WhiteStatements(BookWriter& w, int no) {
    Lines(w, no, 4, 0, 0,
          Statement(38, {{1, 1, u8"売上（収入）金額", 0, 2640000},
                         {2, 2, u8"家事消費", 0, 24000},
                         {3, 6, u8"仕入金額", 0, 1056000},
                         {4, 13, u8"減価償却費", 0, 120000},
                         {5, 15, u8"地代家賃", 0, 600000},
                         {6, 32, u8"消耗 品費", 0, 48000},
                         {37, 0, u8"専従者控除", 0, 500000}}));
    Lines(w, no, 4, 1, 0,
          Statement(20, {{1, 1, u8"賃貸料", 0, 960000},
                         {2, 7, u8"減価償却費", 0, 240000},
                         {3, 21, u8"租税公課", 0, 96000},
                         {19, 0, u8"専従者控除", 0, 0}}));
}

// The general part of the return; `blue` adds what only the blue form keeps.
void GeneralReturn(BookWriter& w, int no, bool blue) {
    // Byte 521 of record 0 holds the form flag: 1 on the blue form, 0 on the white.
    Saved(w, no, 0, 0, Record(542).Text(349, u8"商店街振興組合").Byte(521, blue ? 1 : 0));
    Saved(w, no, 0, 1,
          Record(368)
              .I64(16, Yen(0))
              .I64(24, Yen(250000))
              .I64(32, Yen(13750))
              .I64(40, Yen(13750))
              .Text(48, u8"山田 花子")
              .Text(89, u8"妻")
              .I32(96, 42)
              .I32(100, 12)
              .I64(104, Yen(960000)));
    // The named employees' fields sit at the same offsets on both forms. The other-employee fields
    // move with `blue`: 448, 452 and 456 on the blue form, 288, 292 and 296 on the white.
    Saved(w, no, 0, 2,
          Record(480)
              .Text(7, u8"佐藤 一郎")
              .I32(48, 35)
              .I32(52, 12)
              .I64(56, Yen(2400000))
              .I64(64, Yen(300000))
              .I64(72, Yen(62000))
              .Text(87, u8"田中 次郎")
              // The other employees: two persons.
              .I32(blue ? 448 : 288, 2)
              .I32(blue ? 452 : 292, 6)
              .I64(blue ? 456 : 296, Yen(540000)));
    Saved(w, no, 0, 3,
          Record(448)
              .Text(6, u8"東京都中央区銀座1-1")
              .Text(47, u8"みずほ銀行")
              .I64(88, Yen(3000000))
              .I64(96, Yen(45000))
              .I64(104, Yen(45000))
              .Text(230, u8"東京都港区芝2-2 税理士 高橋 誠")
              .I64(312, Yen(330000))
              .I64(320, Yen(330000))
              .I64(328, Yen(33693)));
    Saved(w, no, 0, 4,
          Record(256)
              .Text(0, u8"東京都新宿区西新宿3-3")
              .Text(41, u8"新宿不動産株式会社")
              .Text(82, u8"店舗")
              .Byte(103, 1)
              .I64(104, Yen(88000))
              .I64(112, Yen(1056000))
              .I64(120, Yen(1056000)));
    // Special circumstances: three lines and one longer than the line.
    Saved(w, no, 0, 5,
          Record(979)
              .Text(0,
                    u8"本年は店舗の改装を行い、三月に二週間休業した。\r\n"
                    u8"改装費用は修繕費と減価償却資産に分けて計上している。\r\n"
                    u8"新規顧客向けの割引を実施した。")
              .I64(963, Yen(1200000))
              .I64(971, Yen(480000)));
    // Two counterparties sit in blocks 360 bytes apart: names at 2 and 362, addresses at 23 and
    // 383, amounts at 64 and 424. Further amounts and two identifiers follow from offset 712.
    Saved(w, no, 0, 6,
          Record(927)
              .Text(2, u8"株式会社丸山商事")
              .Text(23, u8"東京都品川区大崎4-4")
              .I64(64, Yen(2400000))
              .I64(352, Yen(4200000))
              .Text(362, u8"有限会社山本食品")
              .Text(383, u8"埼玉県川口市本町5-5")
              .I64(424, Yen(1800000))
              .I64(712, Yen(840000))
              .I64(722, Yen(600000))
              .I64(730, Yen(300000))
              .Text(738, u8"T1234567890123")
              .Text(843, u8"T9876543210987"));
}

// Writes part 1 records 0, 1, 2, 3, 5, 6 and 7; record 4 is never written.
void RealEstateReturn(BookWriter& w, int no) {
    Saved(w, no, 1, 0, Record(360).I64(352, Yen(80000)));
    // Three rental rows of 236 bytes each, with row k starting at 236 * k; every offset below is
    // relative to its row's start.
    Record rentals(236 * 3);
    rentals.I32(4, 1)
        .Text(8, u8"")
        .Text(49, u8"東京都杉並区高円寺南1-2-3 コーポ高円寺101号室")
        .Text(90, u8"伊藤 三郎")
        .Text(131, u8"貸家")
        .Text(142, u8"住宅")
        .I32(164, 20230401)
        .I32(168, 20250331)
        .I64(172, 325050)
        .I64(180, Yen(60000))
        .I64(188, Yen(720000))
        .I64(212, Yen(60000))
        .I64(228, Yen(120000));
    // Unlike the first row, the second leaves the end date at 168 zero and puts its last amount at
    // 196, where the first row uses 212 and 228.
    rentals.I32(236 + 4, 2)
        .Text(236 + 49, u8"東京都杉並区高円寺南1-2-3 コーポ高円寺102号室")
        .Text(236 + 90, u8"渡辺 四郎")
        .Text(236 + 131, u8"貸家")
        .Text(236 + 142, u8"住宅")
        .I32(236 + 164, 20240101)
        .I64(236 + 172, 325050)
        .I64(236 + 180, Yen(60000))
        .I64(236 + 188, Yen(720000))
        .I64(236 + 196, Yen(120000));
    // The third row holds only -1, in the slot where the first two rows hold their numbers 1 and
    // 2; the rest of it stays zero.
    rentals.I32(472 + 4, -1);
    Saved(w, no, 1, 1, rentals);
    Saved(w, no, 1, 2,
          Record(560)
              .Text(6, u8"りそな銀行")
              .I64(88, Yen(120000))
              .I64(96, Yen(8000000))
              .I64(104, Yen(120000)));
    Saved(w, no, 1, 3, Record(328).I32(160, 0));
    Saved(w, no, 1, 5, Record(961).Text(0, u8"本年は一室の入居者が入れ替わった。"));
    Saved(w, no, 1, 6,
          Record(384)
              .Text(5, u8"杉並工務店")
              .Text(87, u8"外壁塗装")
              .I32(108, 20240815)
              .I64(112, Yen(200000))
              .I64(120, Yen(200000)));
    Saved(w, no, 1, 7, Record(56).I32(4, 0).I32(8, 2).I64(16, 0).I32(48, 1));
}

void AgricultureReturn(BookWriter& w, int no) {
    Saved(w, no, 2, 0, Record(354).Text(195, u8"山田農園").I64(346, 0));
    // Fifteen 90-byte rows, of which only the first three are written.
    Record income(90 * 15);
    auto row = [&income](int k, std::int32_t id, const char8_t* category, std::int64_t area,
                         const char8_t* harvest, std::int64_t salesYen) {
        // Row k starts at 90 * k, so row 2 starts at 180 and its number lands at 184.
        const std::size_t o = 90 * static_cast<std::size_t>(k);
        income.I32(o + 4, id).Text(o + 12, category).I64(o + 23, area).Text(o + 31, harvest);
        income.I64(o + 58, Yen(salesYen));
    };
    row(0, 1, u8"米", 305000, u8"1800", 1500000);
    row(1, 2, u8"キャベツ", 120000, u8"3500", 600000);
    // As with the rentals, the row after the last filled one carries -1 as its number.
    row(2, -1, u8"", 0, u8"", 0);
    Saved(w, no, 2, 1, income);
    Saved(w, no, 2, 2,
          Record(387).Text(0, u8"作業受託収入").I64(41, Yen(80000)).Text(49, u8"補助金"));
    Record stock(61 * 21);
    stock.I32(4, 1).Text(12, u8"水稲").Text(23, u8"").I64(34, Yen(50000)).I64(53, Yen(60000));
    stock.I32(61 + 4, -1);
    Saved(w, no, 2, 3, stock);
    Saved(w, no, 2, 4,
          Record(242)
              .Text(0, u8"近藤 五郎")
              .I32(42, 20)
              .I64(46, Yen(200000))
              .I32(210, 3)
              .I32(214, 12)
              .I64(218, Yen(180000)));
    // 4 + 73 * 10 = 734 zero bytes, with only the -1 at offset 4 written.
    Saved(w, no, 2, 7, Record(4 + 73 * 10).I32(4, -1));
    Saved(w, no, 2, 8, Record(961).Text(0, u8"長雨のため収穫量が減少した。"));
}

}  // namespace

// The UPDATE needs data set `whiteNo` to exist already, so IndividualBooks must have created it
// before this call; the business kind given there is replaced by 3.
void DemoIncomeTax(BookWriter& w, int blueNo, int whiteNo) {
    // The white-form individual keeps a general and a real-estate statement.
    w.Exec(("UPDATE data_sets SET business_kind = 3 WHERE data_no = " + std::to_string(whiteNo))
               .c_str());
    BlueStatements(w, blueNo);
    GeneralReturn(w, blueNo, true);
    RealEstateReturn(w, blueNo);
    AgricultureReturn(w, blueNo);
    WhiteStatements(w, whiteNo);
    GeneralReturn(w, whiteNo, false);
    RealEstateReturn(w, whiteNo);
}

}  // namespace tools
