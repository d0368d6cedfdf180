// Every fixed-offset field of the saved records' rows read into its own element: each field of
// each row holds a value no other field holds, so a field read at its neighbour's offset, a row
// read at the wrong stride or a row list started at the wrong place shows.
#include <functional>
#include <map>

#include "writer_support.h"

namespace {

using namespace income_test;

// Amounts are stored at 10000 units per yen, so Yen(12) is 120000; Fill adds a fraction below one
// yen to this to see how the writer treats it.
constexpr long long Yen(long long yen) {
    return yen * 10000;
}

// Selects both how Fill stores a field (width and encoding) and the text it expects the writer to
// produce from the stored value.
enum class Kind {
    Text,    // text of `width` bytes
    Yen,     // 64-bit amount, written in whole yen
    Count,   // 32-bit number
    // Fill stores n * 100 + 15 and expects only n back, so the low two digits must be dropped: n =
    // 13 is stored as 1315 and expected as "13".
    Date,    // 32-bit date, written as year and month
    Area1,   // 64-bit area with one decimal
    Area2,   // 64-bit area with two decimals
    Amount,  // quantity text of digits
};

// One saved field of a row list: the element it should appear under, how it is stored and where.
struct Field {
    const char* element;
    Kind kind;
    std::size_t offset;  // within the row
    // Read only for Text and Amount; the bounds check in Fill takes 4 bytes for Count and Date and
    // 8 bytes for the other kinds.
    std::size_t width = 0;
    // A field kept beside the rows rather than in them: its own start and stride.
    std::size_t ownBase = 0;
    // A nonzero stride makes Fill place row k's value at ownBase + ownStride * k and ignore
    // offset; the sales registration numbers at 738 with stride 21 land at 738, 759, 780 and 801
    // for four rows.
    std::size_t ownStride = 0;
};

// One run of equal-sized rows in a saved record, with the section and row elements the written
// text should show them under.
struct RowList {
    const char* section;
    // With no row element, Check searches the whole section for the fields and does not count
    // rows.
    const char* row;  // nullptr: the items stand in the section itself
    // part and record name the saved record for every write and for the size lookup.
    int part, record;
    // Row k starts at base + stride * k; with a single row the stride is never used, which is why
    // those lists pass 0.
    std::size_t base, stride;
    // Also the number of row elements Check requires when row is set.
    int rows;
    std::vector<Field> fields;
    // When set, Fill writes k + 1 at this offset in row k, and -1 at the same offset of the slot
    // after the last row if that slot still fits in the record.
    int idOffset = -1;  // a list whose rows end at the first identifier -1
};

// Writes chosen values into saved records through the writer base, runs the write and looks each
// value up in the produced text; m_next carries across calls, so every field in a test gets a
// value not used before.
class SavedRows : public IncomeWriter {
protected:
    // Fills every field of every row with its own value; answers the expected texts, per list,
    // row and element.
    using Expected = std::vector<std::vector<std::map<std::string, std::string>>>;
    // Keeps one map per row, keyed by element, in the same order as the lists, so Check can pair
    // expected[l][k] with list l and row k.
    Expected Fill(const std::vector<RowList>& lists) {
        Expected expected;
        for (const RowList& list : lists) {
            // The record's size bounds every field written below and decides whether the end
            // marker fits.
            const std::size_t size = books::FindSavedLayout(list.part, list.record)->size;
            auto& rows = expected.emplace_back();
            for (int k = 0; k < list.rows; ++k) {
                auto& row = rows.emplace_back();
                // For salary rows of 80 bytes from 0, the third row (k = 2) starts at 160.
                const std::size_t start = list.base + list.stride * k;
                // The identifier goes in before the fields, so a field at the same offset would
                // overwrite it.
                if (list.idOffset >= 0) I32(list.part, list.record, start + list.idOffset, k + 1);
                for (const Field& f : list.fields) {
                    // Numbers start at 11 and only grow, so no two fields anywhere share a value.
                    const int n = m_next++;
                    const std::size_t at =
                        f.ownStride != 0 ? f.ownBase + f.ownStride * k : start + f.offset;
                    const bool text = f.kind == Kind::Text || f.kind == Kind::Amount;
                    const bool narrow = f.kind == Kind::Count || f.kind == Kind::Date;
                    // Fails the test but still goes on to write the field; the message names the
                    // element whose offset or width runs past the record.
                    EXPECT_LE(at + (text ? f.width : narrow ? 4 : 8), size) << f.element;
                    const std::string number = std::to_string(n);
                    switch (f.kind) {
                        case Kind::Text:
                            // The "t" prefix keeps a text field's value apart from every numeric
                            // one, so a number read where a text belongs fails the comparison.
                            Text(list.part, list.record, at, "t" + number);
                            row[f.element] = "t" + number;
                            break;
                        case Kind::Amount:
                            // Quantities are written as bare digits; n is at least 11, so there is
                            // neither a leading zero nor a zero, which the quantity rule writes as
                            // shorter or empty texts.
                            Text(list.part, list.record, at, number);
                            row[f.element] = number;
                            break;
                        case Kind::Yen:
                            // 9999 is the largest fraction below one yen: n = 12 is stored as
                            // 129999, and expecting "12" shows the fraction is cut, not rounded.
                            I64(list.part, list.record, at, Yen(n) + 9999);
                            row[f.element] = number;
                            break;
                        case Kind::Count:
                            I32(list.part, list.record, at, n);
                            row[f.element] = number;
                            break;
                        case Kind::Date:
                            I32(list.part, list.record, at, n * 100 + 15);
                            row[f.element] = number;
                            break;
                        case Kind::Area1:
                            // n = 14 is stored as 142000, which at one decimal reads "14.2".
                            I64(list.part, list.record, at, Yen(n) + 2000);
                            row[f.element] = number + ".2";
                            break;
                        case Kind::Area2:
                            // n = 15 is stored as 152500, which at two decimals reads "15.25".
                            I64(list.part, list.record, at, Yen(n) + 2500);
                            row[f.element] = number + ".25";
                            break;
                    }
                }
            }
            // The -1 after the last row ends the list, so the writer should emit exactly list.rows
            // rows; when the marker would fall outside the record nothing is written.
            if (list.idOffset >= 0) {
                // For two rows of 90 bytes from 0 with the identifier at 4, the marker goes at
                // 184.
                const std::size_t end = list.base + list.stride * list.rows + list.idOffset;
                if (end + 4 <= size) I32(list.part, list.record, end, -1);
            }
        }
        return expected;
    }

    // Finds each list's section, cuts out each numbered row and compares every expected element
    // within it, so a value found only in another row or section fails.
    void Check(const std::string& text, const std::vector<RowList>& lists,
               const Expected& expected) {
        for (std::size_t l = 0; l < lists.size(); ++l) {
            const RowList& list = lists[l];
            const std::string open = std::string("<") + list.section + ">\r\n";
            // Takes the first section with this name; two lists naming the same section are both
            // checked in it.
            const std::size_t from = text.find(open);
            ASSERT_NE(from, std::string::npos) << list.section;
            // The section ends at a closing tag on a line indented by three tabs; if none follows,
            // to is npos and the substring runs to the end of the text.
            const std::size_t to = text.find(std::string("\n\t\t\t</") + list.section + ">", from);
            const std::string section = text.substr(from, to - from);
            for (int k = 0; k < list.rows; ++k) {
                // A list without a row element searches the whole section.
                std::string row = section;
                if (list.row) {
                    // Rows are told apart by their COUNT attribute, numbered from 1 as the
                    // identifiers are.
                    const std::string head =
                        std::string("<") + list.row + " COUNT=\"" + std::to_string(k + 1) + "\">";
                    const std::size_t at = section.find(head);
                    ASSERT_NE(at, std::string::npos) << head;
                    // The row ends at the next closing tag of its own element, so values of the
                    // following rows lie outside it.
                    row = section.substr(at, section.find(std::string("</") + list.row, at) - at);
                }
                for (const auto& [element, value] : expected[l][k]) {
                    EXPECT_EQ(Value(row, element), value)
                        << list.section << " row " << k + 1 << " " << element;
                }
            }
            if (list.row) {
                // Counts the row's opening tags followed by a blank, so a writer that emits more
                // or fewer rows than were filled fails.
                EXPECT_EQ(Count(section, std::string("<") + list.row + " "),
                          static_cast<std::size_t>(list.rows))
                    << list.section;
            }
        }
    }

    // Fill has to run before Write, since the write reads the records filled here.
    void WriteAndCheck(short kind, const std::vector<RowList>& lists) {
        const Expected expected = Fill(lists);
        const std::string text = Write(kind);
        // A result of "<failed>" stops the test before any section is searched.
        ASSERT_NE(text, "<failed>");
        Check(text, lists, expected);
    }

    // Starting above zero keeps every amount and count nonzero; zero amounts and counts are
    // written as empty texts, which would hide a misread field.
    int m_next = 11;
};

// Salary rows: a 41-byte name at 7, two 32-bit counts at 48 and 52 and three amounts at 56, 64 and
// 72, filling an 80-byte row.
const std::vector<Field> kSalary = {
    {"SIMEI", Kind::Text, 7, 41}, {"NENREI", Kind::Count, 48}, {"JUUJITUKISUU", Kind::Count, 52},
    {"KYUURYOU", Kind::Yen, 56},  {"SYOUYO", Kind::Yen, 64},   {"GENSENZEIGAKU", Kind::Yen, 72},
};
// The same offsets as the salary rows without the name, filled as one row of its own.
const std::vector<Field> kOtherEmployees = {
    {"SONOTA_NINBUN", Kind::Count, 48},      {"SONOTA_JUUJITUKISUU", Kind::Count, 52},
    {"SONOTA_KYUURYOU", Kind::Yen, 56},      {"SONOTA_SYOUYO", Kind::Yen, 64},
    {"SONOTA_GENSENZEIGAKU", Kind::Yen, 72},
};
// Family rows put the name at 0 and a 7-byte relation at 41; the numbers keep the salary rows'
// offsets.
const std::vector<Field> kFamily = {
    {"SIMEI", Kind::Text, 0, 41},      {"ZOKUGARA", Kind::Text, 41, 7}, {"NENREI", Kind::Count, 48},
    {"JUUJITUKISUU", Kind::Count, 52}, {"KYUURYOU", Kind::Yen, 56},     {"SYOUYO", Kind::Yen, 64},
    {"GENSENZEIGAKU", Kind::Yen, 72},
};
// Interest and tax-accountant rows of 112 bytes.
const std::vector<Field> kInterest = {
    {"JUUSYO_SIMEI_JOUDAN", Kind::Text, 6, 41}, {"JUUSYO_SIMEI_GEDAN", Kind::Text, 47, 41},
    {"KARIIREKIN_KINGAKU", Kind::Yen, 88},      {"RISIWARIBIKIRYOU", Kind::Yen, 96},
    {"HITUYOUKEIHIGAKU", Kind::Yen, 104},
};
// Same layout as the interest rows; only the three amounts' elements differ.
const std::vector<Field> kTaxAccountant = {
    {"JUUSYO_SIMEI_JOUDAN", Kind::Text, 6, 41}, {"JUUSYO_SIMEI_GEDAN", Kind::Text, 47, 41},
    {"HOUSYUU_KINGAKU", Kind::Yen, 88},         {"HITUYOUKEIHIGAKU", Kind::Yen, 96},
    {"GENSENZEIGAKU", Kind::Yen, 104},
};
// Rows of 106 bytes in the agricultural part.
const std::vector<Field> kInterest106 = {
    {"JUUSYO_SIMEI_JOUDAN", Kind::Text, 0, 41}, {"JUUSYO_SIMEI_GEDAN", Kind::Text, 41, 41},
    {"KARIIREKIN_KINGAKU", Kind::Yen, 82},      {"RISIWARIBIKIRYOU", Kind::Yen, 90},
    {"HITUYOUKEIHIGAKU", Kind::Yen, 98},
};
// The 112-byte layouts moved down by 6: texts at 0 and 41, amounts at 82, 90 and 98.
const std::vector<Field> kTaxAccountant106 = {
    {"JUUSYO_SIMEI_JOUDAN", Kind::Text, 0, 41}, {"JUUSYO_SIMEI_GEDAN", Kind::Text, 41, 41},
    {"HOUSYUU_KINGAKU", Kind::Yen, 82},         {"HITUYOUKEIHIGAKU", Kind::Yen, 90},
    {"GENSENZEIGAKU", Kind::Yen, 98},
};
// The deposit kind byte (103) left 0: the deposit is key money.
std::vector<Field> LandRent(bool numbered) {
    // numbered picks the numbered element names for the three texts, as the blue real-estate write
    // uses; the third text ends at 103, leaving that byte to the deposit kind.
    return {{numbered ? "JUUSYO_SIMEI_1" : "JUUSYO_SIMEI_JOUDAN", Kind::Text, 0, 41},
            {numbered ? "JUUSYO_SIMEI_2" : "JUUSYO_SIMEI_GEDAN", Kind::Text, 41, 41},
            {numbered ? "TINSYAKUBUKKEN_1" : "TINSYAKUBUKKEN_JOUDAN", Kind::Text, 82, 21},
            {"KENRIKIN", Kind::Yen, 104},
            {"TINSYAKURYOU", Kind::Yen, 112},
            {"HITUYOUKEIHIGAKU", Kind::Yen, 120}};
}

TEST_F(SavedRows, BusinessPartOfTheBlueForm) {
    ProfitAndLoss(43, 43, 0);
    // Sales and purchases each take three lists: four 72-byte rows, registration numbers kept
    // apart at their own offsets, and one total at 352 or 712 looked up anywhere in the same
    // section.
    const std::vector<RowList> lists = {
        {"KYUURYOUTINGIN", "KYUURYOU_UTIWAKE", 0, 2, 0, 80, 4, kSalary},
        {"KYUURYOUTINGIN", nullptr, 0, 2, 400, 80, 1, kOtherEmployees},
        {"SENJUUSYA", "SENJUUSYA_UTIWAKE", 0, 1, 48, 80, 4, kFamily},
        {"KASIDAOREKURIIRE",
         nullptr,
         0,
         1,
         0,
         0,
         1,
         {{"KOBETU_KURIIREGAKU", Kind::Yen, 16},
          {"IKKATU_KURIIREGOUKEIGAKU", Kind::Yen, 24},
          {"IKKATU_KURIIREGENDOGAKU", Kind::Yen, 32},
          {"IKKATU_KURIIREGAKU", Kind::Yen, 40}}},
        {"RISIWARIBIKIRYOU", "RISI_UTIWAKE", 0, 3, 0, 112, 2, kInterest},
        {"ZEIRISIHOUSYUU", "ZEIRISI_UTIWAKE", 0, 3, 224, 112, 2, kTaxAccountant},
        {"TIDAIYATIN", "TIDAI_UTIWAKE", 0, 4, 0, 128, 2, LandRent(false)},
        {"URIAGEMEISAI",
         "URIAGE_UTIWAKE",
         0,
         6,
         0,
         72,
         4,
         {{"URIAGESAKIMEI", Kind::Text, 2, 21},
          {"SYOZAITI", Kind::Text, 23, 41},
          {"URIAGEKINGAKU", Kind::Yen, 64},
          {"TOUROKUBANGOU_HOUJINBANGOU", Kind::Text, 0, 21, 738, 21}}},
        {"SIIREMEISAI",
         "SIIRE_UTIWAKE",
         0,
         6,
         360,
         72,
         4,
         {{"SIIRESAKIMEI", Kind::Text, 2, 21},
          {"SYOZAITI", Kind::Text, 23, 41},
          {"SIIREKINGAKU", Kind::Yen, 64},
          {"TOUROKUBANGOU_HOUJINBANGOU", Kind::Text, 0, 21, 843, 21}}},
        {"URIAGEMEISAI", nullptr, 0, 6, 352, 0, 1, {{"JOUKIIGAI_URIAGESAKIKEI", Kind::Yen, 0}}},
        {"SIIREMEISAI", nullptr, 0, 6, 712, 0, 1, {{"JOUKIIGAI_SIIRESAKIKEI", Kind::Yen, 0}}},
        {"OTHER", nullptr, 0, 0, 349, 0, 1, {{"KANYUUDANTAIMEI", Kind::Text, 0, 193}}},
    };
    WriteAndCheck(1, lists);
}

TEST_F(SavedRows, RealEstatePartOfBothForms) {
    Byte(0, 0, 521, 1);
    // The order of fields does not matter, since each carries its own offset; the trailing 4 puts
    // identifiers at offset 4, with the end marker at 476 after two 236-byte rows.
    const RowList rentals = {"FUDOUSANSYUUNYUU",
                             "FUDOUSAN_UTIWAKE",
                             1,
                             1,
                             0,
                             236,
                             2,
                             {{"KASIYA_KASITI", Kind::Text, 131, 11},
                              {"YOUTO", Kind::Text, 142, 22},
                              {"SYOZAITI_JOUDAN", Kind::Text, 49, 41},
                              {"JUUSYO_SIMEI_JOUDAN", Kind::Text, 90, 41},
                              {"JUUSYO_SIMEI_GEDAN", Kind::Text, 8, 41},
                              {"KEIYAKUKIKAN_FROM", Kind::Date, 164},
                              {"KEIYAKUKIKAN_TO", Kind::Date, 168},
                              {"KASITUKEMENSEKI", Kind::Area2, 172},
                              {"TINTAIRYOU_TUKIGAKU", Kind::Yen, 180},
                              {"TINTAIRYOU_NENGAKU", Kind::Yen, 188},
                              {"REIKIN", Kind::Yen, 196},
                              {"KENRIKIN", Kind::Yen, 204},
                              {"KOUSINRYOU", Kind::Yen, 212},
                              {"MEIGISYOKANRYOU_SONOTA", Kind::Yen, 220},
                              {"HOSYOUKIN_SIKIKIN", Kind::Yen, 228}},
                             4};
    // Here the loan amount sits at 96 and the interest at 88, the reverse of the business part's
    // interest rows.
    const RowList loans = {"KARIIREKINRISI",
                           "KARIIRE_UTIWAKE",
                           1,
                           2,
                           0,
                           112,
                           3,
                           {{"JUUSYO_SIMEI_JOUDAN", Kind::Text, 6, 41},
                            {"JUUSYO_SIMEI_GEDAN", Kind::Text, 47, 41},
                            {"KARIIREKIN_KINGAKU", Kind::Yen, 96},
                            {"KARIIREKINRISI", Kind::Yen, 88},
                            {"HITUYOUKEIHIGAKU", Kind::Yen, 104}}};
    // A single amount at 352 of the part's record 0, looked up anywhere in the profit-and-loss
    // section.
    const RowList debtInterest = {
        "SONEKIKEISANSYO", nullptr, 1, 0, 352, 0, 1, {{"FUSAIRISIGAKU", Kind::Yen, 0}}};
    WriteAndCheck(3, {
                         rentals,
                         {"KYUURYOUTINGIN", "KYUURYOU_UTIWAKE", 1, 3, 0, 80, 2, kSalary},
                         {"SENJUUSYA", nullptr, 1, 3, 168, 80, 1, kFamily},
                         {"TIDAIYATIN", "TIDAI_UTIWAKE", 1, 4, 0, 128, 2, LandRent(true)},
                         loans,
                         {"ZEIRISIHOUSYUU", "ZEIRISI_UTIWAKE", 1, 2, 336, 112, 2, kTaxAccountant},
                         debtInterest,
                     });

    // The white form: one salary row and the others, two family rows, the repairs and the
    // properties.
    m_data.form = 4;
    // The white form gets one loan row fewer; the list keeps its other settings.
    RowList whiteLoans = loans;
    whiteLoans.rows = 2;
    std::vector<Field> family = kFamily;
    family.erase(family.begin() + 4, family.end());  // no amounts in the white form
    // The same records are filled again for the white form; m_next goes on from the first write,
    // so no value left from it can satisfy these checks.
    WriteAndCheck(3, {
                         rentals,
                         {"KYUURYOUTINGIN", nullptr, 1, 3, 0, 80, 1, kSalary},
                         {"KYUURYOUTINGIN",
                          nullptr,
                          1,
                          3,
                          80,
                          80,
                          1,
                          {{"SONOTA_JUUJITUKISUU", Kind::Count, 52},
                           {"SONOTA_KYUURYOU", Kind::Yen, 56},
                           {"SONOTA_SYOUYO", Kind::Yen, 64},
                           {"SONOTA_GENSENZEIGAKU", Kind::Yen, 72},
                           {"SONOTA_NINBUN", Kind::Count, 80}}},
                         {"SENJUUSYA", "SENJUUSYA_UTIWAKE", 1, 3, 168, 80, 2, family},
                         {"TIDAIYATIN", "TIDAI_UTIWAKE", 1, 4, 0, 128, 2, LandRent(false)},
                         whiteLoans,
                         {"ZEIRISIHOUSYUU", "ZEIRISI_UTIWAKE", 1, 2, 336, 112, 2, kTaxAccountant},
                         debtInterest,
                         {"SYUUZENHI",
                          "SYUUZENHI_UTIWAKE",
                          1,
                          6,
                          0,
                          128,
                          3,
                          {{"JUUSYO_SIMEI_JOUDAN", Kind::Text, 5, 41},
                           {"JUUSYO_SIMEI_GEDAN", Kind::Text, 46, 41},
                           {"KOUJIMEI_SIZAIMEI_JOUDAN", Kind::Text, 87, 21},
                           {"SIHARAINENGAPPI", Kind::Count, 108},
                           {"SIHARAIKINGAKU", Kind::Yen, 112},
                           {"HITUYOUKEIHIGAKU", Kind::Yen, 120}}},
                         {"KASITUKEFUDOUSAN",
                          nullptr,
                          1,
                          7,
                          0,
                          0,
                          1,
                          {{"JUUTAKU_TATEMONO_IKKODATE", Kind::Count, 4},
                           {"JUUTAKU_TATEMONO_IKKODATEIGAI", Kind::Count, 8},
                           {"JUUTAKU_TOTI_KEIYAKU", Kind::Count, 12},
                           {"JUUTAKU_TOTI_SOUMENSEKI", Kind::Area2, 16},
                           {"JUUTAKUIGAI_TATEMONO_IKKODATE", Kind::Count, 28},
                           {"JUUTAKUIGAI_TATEMONO_IKKODATEIGAI", Kind::Count, 32},
                           {"JUUTAKUIGAI_TOTI_KEIYAKU", Kind::Count, 36},
                           {"JUUTAKUIGAI_TOTI_SOUMENSEKI", Kind::Area2, 40},
                           {"CHUUSYAJOU_YANETUKI", Kind::Count, 48},
                           {"CHUUSYAJOU_AOZORA", Kind::Count, 52}}},
                     });
}

TEST_F(SavedRows, AgriculturalPart) {
    ProfitAndLoss(46, 46, 0);
    // Crop and stock rows carry identifiers at 4; the orchard and livestock rows start at 4 with
    // their identifier at the row's start, so its end marker goes at 4 + 73 * 2 = 150, and the
    // bad-debt amounts skip offset 228.
    WriteAndCheck(
        4,
        {
            {"SYUUNYUUKINGAKU",
             "TAHATA_UTIWAKE",
             2,
             1,
             0,
             90,
             2,
             {{"KUBUN_JOUDAN", Kind::Text, 12, 11},
              {"SAKUDUKEMENSEKI", Kind::Area1, 23},
              {"SYUUKAKURYOU", Kind::Amount, 31, 11},
              {"KISYU_SUURYOU", Kind::Amount, 42, 8},
              {"KISYU_KINGAKU", Kind::Yen, 50},
              {"HANBAIKINGAKU", Kind::Yen, 58},
              {"KAJISYOUHI", Kind::Yen, 66},
              {"KIMATU_SUURYOU", Kind::Amount, 74, 8},
              {"KIMATU_KINGAKU", Kind::Yen, 82}},
             4},
            {"SYUUNYUUKINGAKU",
             "ZATU_UTIWAKE",
             2,
             2,
             0,
             49,
             3,
             {{"KUBUN", Kind::Text, 0, 41}, {"KINGAKU", Kind::Yen, 41}}},
            {"NOUSANBUTUIGAITANAOROSI",
             "MISYUUKAKU_UTIWAKE",
             2,
             3,
             0,
             61,
             2,
             {{"KUBUN", Kind::Text, 12, 11},
              {"KISYU_SUURYOU", Kind::Amount, 23, 11},
              {"KISYU_KINGAKU", Kind::Yen, 34},
              {"KIMATU_SUURYOU", Kind::Amount, 42, 11},
              {"KIMATU_KINGAKU", Kind::Yen, 53}},
             4},
            {"YATOININHI",
             "YATOININHI_UTIWAKE",
             2,
             4,
             0,
             70,
             3,
             {{"SIMEI_JUUSYO_JOUDAN", Kind::Text, 0, 21},
              {"SIMEI_JUUSYO_GEDAN", Kind::Text, 21, 21},
              {"NISSUU", Kind::Count, 42},
              {"GENKIN", Kind::Yen, 46},
              {"GENBUTU", Kind::Yen, 54},
              {"GENSENZEIGAKU", Kind::Yen, 62}}},
            {"YATOININHI",
             nullptr,
             2,
             4,
             210,
             0,
             1,
             {{"SONOTA_NINBUN", Kind::Count, 0},
              {"SONOTA_NISSUU", Kind::Count, 4},
              {"SONOTA_GENKIN", Kind::Yen, 8},
              {"SONOTA_GENBUTU", Kind::Yen, 16},
              {"SONOTA_GENSENZEIGAKU", Kind::Yen, 24}}},
            {"SENJUUSYA",
             "SENJUUSYA_UTIWAKE",
             2,
             2,
             147,
             60,
             4,
             {{"SIMEI", Kind::Text, 0, 21},
              {"ZOKUGARA", Kind::Text, 21, 7},
              {"NENREI", Kind::Count, 28},
              {"JUUJITUKISUU", Kind::Count, 32},
              {"KYUURYOU", Kind::Yen, 36},
              {"SYOUYO", Kind::Yen, 44},
              {"GENSENZEIGAKU", Kind::Yen, 52}}},
            {"KAJUGYUUBAHIYOU",
             "KAJUGYUUBA_UTIWAKE",
             2,
             7,
             4,
             73,
             2,
             {{"MEISYOU_JOUDAN", Kind::Text, 4, 21},
              {"SYUTOKU_NENGAPPI", Kind::Count, 25},
              {"KURIKOSIGAKU", Kind::Yen, 29},
              {"SYUBYOUHI_TANETUKERYOU", Kind::Yen, 37},
              {"HIRYOU_TOUKAHIYOU", Kind::Yen, 45},
              {"SYUUNYUU", Kind::Yen, 53},
              {"SYUTOKUKAGAKU", Kind::Yen, 61}},
             0},
            {"TINSYAKURYOU",
             "TINSYAKURYOU_UTIWAKE",
             2,
             5,
             0,
             105,
             2,
             {{"JUUSYO_SIMEI_JOUDAN", Kind::Text, 0, 41},
              {"JUUSYO_SIMEI_GEDAN", Kind::Text, 41, 41},
              {"KOSAKURYOU_TINKOURYOU", Kind::Text, 82, 11},
              {"MENSEKISUURYOU", Kind::Count, 93},
              {"SIHARAIGAKU", Kind::Yen, 97}}},
            {"RISIWARIBIKIRYOU", "RISI_UTIWAKE", 2, 5, 210, 106, 2, kInterest106},
            {"ZEIRISIHOUSYUU", "ZEIRISI_UTIWAKE", 2, 6, 0, 106, 2, kTaxAccountant106},
            {"KASIDAOREKURIIRE",
             nullptr,
             2,
             6,
             212,
             0,
             1,
             {{"KOBETU_KURIIREGAKU", Kind::Yen, 0},
              {"IKKATU_KURIIREGOUKEIGAKU", Kind::Yen, 8},
              {"IKKATU_KURIIREGAKU", Kind::Yen, 24}}},
            {"SONEKIKEISANSYO", nullptr, 2, 0, 346, 0, 1, {{"NIKUYOUGYUU_TOKUREI", Kind::Yen, 0}}},
            {"OTHER", nullptr, 2, 0, 195, 0, 1, {{"NOUENMEI", Kind::Text, 0, 159}}},
        });
}

}  // namespace
