/*
 * Expands compact stem tables into balance-sheet row lists for three tables: Business, RealEstate
 * and Agriculture. Each stem turns into one row per letter of its `rows` string. A numbered stem
 * repeats that once per number, with the name suffixed by the number and the code counting up from
 * the stem's code. GetBSTable expands each table once, into statics on its first call, and returns
 * a reference to the list asked for.
 */
#include "income_tax/Tables.h"

namespace income_tax {

namespace {

// A stem of a balance-sheet table and the rows it yields: N its name, O its opening and C its
// closing balance. A stem with `last` above `first` stands for the numbered stems first..last
// with consecutive codes.
struct BSStem {
    const char* stem;
    int code;
    // Expand reads the letters in order, so "NOC" yields the N, O and C rows in that order; any
    // other letter yields no row.
    const char* rows;
    // Expand only tests `last > 0`, so single stems leave both at 0 and a numbered stem needs
    // `last` of at least 1.
    int first = 0;
    int last = 0;
};

// Numbered stems fill code gaps: SISAN_YOBI 1..7 takes 217–223, so JIGYOUNUSIKASI resumes at 224.
// FUSAISIHON_YOBI 1..7 takes 231–237 and 8..14 takes 239–245, keeping names unique across 238.
const BSStem kBusinessBSStems[] = {
    {"GENKIN", 201, "OC"},
    {"TOUZAYOKIN", 202, "OC"},
    {"TEIKIYOKIN", 203, "OC"},
    {"SONOTANOYOKIN", 204, "OC"},
    {"UKETORITEGATA", 205, "OC"},
    {"URIKAKEKIN", 206, "OC"},
    {"YUUKASYOUKEN", 207, "OC"},
    {"TANAOROSISISAN", 208, "OC"},
    {"MAEBARAIKIN", 209, "OC"},
    {"KASITUKEKIN", 210, "OC"},
    {"TATEMONO", 211, "OC"},
    {"TATEMONOFUZOKUSETUBI", 212, "OC"},
    {"KIKAISOUTI", 213, "OC"},
    {"SYARYOUUNPANGU", 214, "OC"},
    {"KOUGUKIGUBIHIN", 215, "OC"},
    {"TOTI", 216, "OC"},
    {"SISAN_YOBI", 217, "NOC", 1, 7},
    {"JIGYOUNUSIKASI", 224, "C"},
    {"SIHARAITEGATA", 225, "OC"},
    {"KAIKAKEKIN", 226, "OC"},
    {"SYUKUNYUUKIN", 227, "OC"},
    {"MIBARAIKIN", 228, "OC"},
    {"MAIUKEKIN", 229, "OC"},
    {"AZUKARIKIN", 230, "OC"},
    {"FUSAISIHON_YOBI", 231, "NOC", 1, 7},
    {"KASIDAOREHIKIATEKIN", 238, "OC"},
    {"FUSAISIHON_YOBI", 239, "NOC", 8, 14},
    {"JIGYOUNUSIKARI", 246, "C"},
    {"MOTOIREKIN", 247, "OC"},
    {"KOUJYOMAESYOTOKUKINNGAKU", 999, "C"},
};

// SISAN_YOBI 1..5 takes codes 219–223 and FUSAISIHON_YOBI 1..18 takes 228–245, so the next codes
// after each are 224 and 246.
const BSStem kRealEstateBSStems[] = {
    {"GENKIN", 201, "OC"},
    {"FUTUUYOKIN", 202, "OC"},
    {"TEIKIYOKIN", 203, "OC"},
    {"SONOTANOYOKIN", 204, "OC"},
    {"UKETORITEGATA", 205, "OC"},
    {"MISYUUTINTAIRYO", 206, "OC"},
    {"MISYUUKIN", 207, "OC"},
    {"YUUKASYOUKEN", 208, "OC"},
    {"MAEBARAIKIN", 209, "OC"},
    {"KASITUKEKIN", 210, "OC"},
    {"TATEMONO", 211, "OC"},
    {"TATEMONOFUZOKUSETUBI", 212, "OC"},
    {"KOUTIKUBUTU", 213, "OC"},
    {"SENPAKU", 214, "OC"},
    {"KOUGUKIGUBIHIN", 215, "OC"},
    {"TOTI", 216, "OC"},
    {"SYAKUTIKEN", 217, "OC"},
    {"KOUKYOUSISETUFUTANKIN", 218, "OC"},
    {"SISAN_YOBI", 219, "NOC", 1, 5},
    {"JIGYOUNUSIKASI", 224, "C"},
    {"SYUKUNYUUKIN", 225, "OC"},
    {"MIBARAIKIN", 226, "OC"},
    {"HOSYOUKIN_SIKIKIN", 227, "OC"},
    {"FUSAISIHON_YOBI", 228, "NOC", 1, 18},
    {"JIGYOUNUSIKARI", 246, "C"},
    {"MOTOIREKIN", 247, "OC"},
    {"KOUJYOMAESYOTOKUKINNGAKU", 999, "C"},
};

// SISAN_YOBI 1..5 takes 219–223; FUSAISIHON_YOBI 1..8 takes 230–237 and 9..15 takes 239–245 around
// the single stem at 238.
const BSStem kAgricultureBSStems[] = {
    {"GENKIN", 201, "OC"},
    {"FUTUUYOKIN", 202, "OC"},
    {"TEIKIYOKIN", 203, "OC"},
    {"SONOTANOYOKIN", 204, "OC"},
    {"URIKAKEKIN", 205, "OC"},
    {"MISYUUKIN", 206, "OC"},
    {"YUUKASYOUKEN", 207, "OC"},
    {"NOUSANBUTUTO", 208, "OC"},
    {"MISYUKAKUNOUSANBUTUTO", 209, "OC"},
    {"MISEIJYUKUNOKAJYU", 210, "OC"},
    {"HIRYOUSONOTANOTYOZOUHIN", 211, "OC"},
    {"MAEBARAIKIN", 212, "OC"},
    {"KASITUKEKIN", 213, "OC"},
    {"TATEMONO_KOUTIKUBUTU", 214, "OC"},
    {"NOUKIGUTO", 215, "OC"},
    {"KAJYU_GYUUBATO", 216, "OC"},
    {"TOTI", 217, "OC"},
    {"TOTIKAIRYOUJIGYOU_JYUEKISYAFUTANKIN", 218, "OC"},
    {"SISAN_YOBI", 219, "NOC", 1, 5},
    {"JIGYOUNUSIKASI", 224, "C"},
    {"KAIKAKEKIN", 225, "OC"},
    {"SYUKUNYUUKIN", 226, "OC"},
    {"MIBARAIKIN", 227, "OC"},
    {"MAIUKEKIN", 228, "OC"},
    {"AZUKARIKIN", 229, "OC"},
    {"FUSAISIHON_YOBI", 230, "NOC", 1, 8},
    {"KASIDAOREHIKIATEKIN", 238, "OC"},
    {"FUSAISIHON_YOBI", 239, "NOC", 9, 15},
    {"JIGYOUNUSIKARI", 246, "C"},
    {"MOTOIREKIN", 247, "OC"},
    {"KOUJYOMAESYOTOKUKINNGAKU", 999, "C"},
};

// The array-reference template takes each table's length from its type, so the tables need no
// separate count.
template <std::size_t N>
std::vector<BSItem> Expand(const BSStem (&stems)[N]) {
    std::vector<BSItem> rows;
    for (const BSStem& s : stems) {
        const bool numbered = s.last > 0;
        // A single stem runs once; a numbered one runs last - first + 1 times, e.g. 8..14 runs 7
        // times.
        const int count = numbered ? s.last - s.first + 1 : 1;
        for (int i = 0; i < count; ++i) {
            std::string stem = s.stem;
            // Only numbered stems get the suffix, e.g. FUSAISIHON_YOBI with first 8 and i 2
            // becomes FUSAISIHON_YOBI10.
            if (numbered) stem += std::to_string(s.first + i);
            // The code advances with the number: in the business table FUSAISIHON_YOBI10 gets 239
            // + 2 = 241.
            const int code = s.code + i;
            for (const char* r = s.rows; *r; ++r) {
                switch (*r) {
                    case 'N':
                        // Only N rows carry 3 in the second field and 1 in the fourth; O and C
                        // rows carry 0 and 1 there, with 0 in the fourth.
                        rows.push_back({stem + "_KAMOKU", 3, code, 1});
                        break;
                    case 'O':
                        rows.push_back({stem + "_KISYU", 0, code, 0});
                        break;
                    case 'C':
                        rows.push_back({stem + "_KIMATU", 1, code, 0});
                        break;
                }
            }
        }
    }
    return rows;
}

}  // namespace

// The 28 entries are twelve URIAGEKINGAKU names, three more, twelve SIIREKINGAKU names and one
// last name.
const char* const kMonthlyNames[28] = {
    "URIAGEKINGAKU1",
    "URIAGEKINGAKU2",
    "URIAGEKINGAKU3",
    "URIAGEKINGAKU4",
    "URIAGEKINGAKU5",
    "URIAGEKINGAKU6",
    "URIAGEKINGAKU7",
    "URIAGEKINGAKU8",
    "URIAGEKINGAKU9",
    "URIAGEKINGAKU10",
    "URIAGEKINGAKU11",
    "URIAGEKINGAKU12",
    "KAJISYOUHI",
    "ZATUSYUNYU",
    "URIAGE_UTI_KEIGENZEIRITU",
    "SIIREKINGAKU1",
    "SIIREKINGAKU2",
    "SIIREKINGAKU3",
    "SIIREKINGAKU4",
    "SIIREKINGAKU5",
    "SIIREKINGAKU6",
    "SIIREKINGAKU7",
    "SIIREKINGAKU8",
    "SIIREKINGAKU9",
    "SIIREKINGAKU10",
    "SIIREKINGAKU11",
    "SIIREKINGAKU12",
    "SIIRE_UTI_KEIGENZEIRITU",
};

// All three statics are built on the first call, whichever table is asked for, and C++ initialises
// function-local statics once, even across threads.
const std::vector<BSItem>& GetBSTable(BSTable table) {
    static const std::vector<BSItem> business = Expand(kBusinessBSStems);
    static const std::vector<BSItem> realEstate = Expand(kRealEstateBSStems);
    static const std::vector<BSItem> agriculture = Expand(kAgricultureBSStems);
    switch (table) {
        case BSTable::Business:
            return business;
        case BSTable::RealEstate:
            return realEstate;
        case BSTable::Agriculture:
            // Breaking instead of returning sends both Agriculture and any value outside the
            // enumerators to the agriculture list.
            break;
    }
    return agriculture;
}

}  // namespace income_tax
