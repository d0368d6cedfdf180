#include "income_tax/Tables.h"

namespace income_tax {

namespace {

const std::vector<PLItem> kBusinessBlue = {
    {"URIAGEKINGAKU", 101, 0},
    {"KISYUSYOHINTANAOROSIDAKA", 104, 0},
    {"SIIREKINGAKU", 105, 0},
    {"KIMATUSYOHINTANAOROSIDAKA", 106, 0},
    {"SOZEIKOUKA", 108, 0},
    {"NIZUKURIUNTIN", 109, 0},
    {"SUIDOUKOUNETUHI", 110, 0},
    {"RYOHIKOUTUUHI", 111, 0},
    {"TUUSINHI", 112, 0},
    {"KOUKOKUSENDENHI", 113, 0},
    {"SETTAIKOUSAIHI", 114, 0},
    {"SONGAIHOKENRYOU", 115, 0},
    {"SYUUZENHI", 116, 0},
    {"SYOUMOUHINHI", 117, 0},
    {"GENKASHOUKYAKUHI", 118, 0},
    {"FUKURIKOUSEIHI", 119, 0},
    {"KYUURYOUTINGIN", 120, 0},
    {"GAICHUUKOUTIN", 121, 0},
    {"RISIWARIBIKIRYOU", 122, 0},
    {"TIDAIYATIN", 123, 0},
    {"KASIDAOREKIN", 124, 0},
    {"KEIHI_YOBI1", 125, 1},
    {"KEIHI_YOBI2", 126, 1},
    {"KEIHI_YOBI3", 127, 1},
    {"KEIHI_YOBI4", 128, 1},
    {"KEIHI_YOBI5", 129, 1},
    {"KEIHI_YOBI6", 130, 1},
    {"ZAPPI", 131, 0},
    {"KURIMODOSI_KASIDAOREHIKIATEKIN", 135, 0},
    {"KURIMODOSI_YOBI1", 136, 1},
    {"KURIMODOSI_YOBI2", 137, 1},
    {"SENJYUUSYAKYUUYO", 140, 0},
    {"KURIIRE_KASIDAOREHIKIATEKIN", 141, 0},
    {"KURIIRE_YOBI1", 142, 1},
    {"KURIIRE_YOBI2", 143, 1},
};

const std::vector<PLItem> kBusinessWhite = {
    {"SYUNYUGAKU", 1, 0},
    {"KAJISYOUHI", 2, 0},
    {"SONOTASYUNYU", 3, 0},
    {"KISYUSYOHINTANAOROSIDAKA", 5, 0},
    {"SIIREKINGAKU", 6, 0},
    {"KIMATUSYOHINTANAOROSIDAKA", 8, 0},
    {"KYUURYOUTINGIN", 11, 0},
    {"GAICHUUKOUTIN", 12, 0},
    {"GENKASHOUKYAKUHI", 13, 0},
    {"KASIDAOREKIN", 14, 0},
    {"TIDAIYATIN", 15, 0},
    {"RISIWARIBIKIRYOU", 16, 0},
    {"SOZEIKOUKA", 21, 0},
    {"NIZUKURIUNTIN", 22, 0},
    {"SUIDOUKOUNETUHI", 23, 0},
    {"RYOHIKOUTUUHI", 24, 0},
    {"TUUSINHI", 25, 0},
    {"KOUKOKUSENDENHI", 26, 0},
    {"SETTAIKOUSAIHI", 27, 0},
    {"SONGAIHOKENRYOU", 28, 0},
    {"SYUUZENHI", 29, 0},
    {"SYOUMOUHINHI", 30, 0},
    {"FUKURIKOUSEIHI", 31, 0},
    {"KEIHI_YOBI1", 32, 1},
    {"KEIHI_YOBI2", 33, 1},
    {"KEIHI_YOBI3", 34, 1},
    {"KEIHI_YOBI4", 35, 1},
    {"KEIHI_YOBI5", 36, 1},
    {"ZAPPI", 37, 0},
    {"SENJYUSYAKOUJYO", 998, 0},
};

const std::vector<PLItem> kManufacturing = {
    {"KISYUGENZAIRYOUTANAOROSIDAKA", 301, 0},
    {"GENZAIRYOUSIIREDAKA", 302, 0},
    {"KIMATUGENZAIRYOUTANAOROSIDAKA", 304, 0},
    {"ROUMUHI", 306, 0},
    {"GAICHUUKOUTIN", 307, 0},
    {"DENNRYOKUHI", 308, 0},
    {"SUIDOUKOUNETUHI", 309, 0},
    {"SYUZENHI", 310, 0},
    {"GENKASYOUKYAKUHI", 311, 0},
    {"SEIZOUKEIHI_YOBI1", 312, 1},
    {"SEIZOUKEIHI_YOBI2", 313, 1},
    {"SEIZOUKEIHI_YOBI3", 314, 1},
    {"SEIZOUKEIHI_YOBI4", 315, 1},
    {"SEIZOUKEIHI_YOBI5", 316, 1},
    {"SEIZOUKEIHI_YOBI6", 317, 1},
    {"SEIZOUKEIHI_YOBI7", 318, 1},
    {"SEIZOUKEIHI_YOBI8", 319, 1},
    {"ZAPPI", 320, 0},
    {"KISYUHANSEIHIN", 323, 0},
    {"KIMATUHANSEIHIN", 325, 0},
};

const std::vector<PLItem> kRealEstateBlue = {
    {"TINTAIRYO", 101, 0},
    {"REIKIN_KENRIKIN_KOUSINRYOU", 102, 0},
    {"SYUUNYUUKINGAKU_YOBI", 103, 1},
    {"SOZEIKOUKA", 105, 0},
    {"SONGAIHOKENRYOU", 106, 0},
    {"SYUUZENHI", 107, 0},
    {"GENKASHOUKYAKUHI", 108, 0},
    {"SYAKUNYUUKINRISI", 109, 0},
    {"TIDAIYATIN", 110, 0},
    {"KYUURYOUTINGIN", 111, 0},
    {"HITUYOUKEIHI_YOBI1", 112, 1},
    {"HITUYOUKEIHI_YOBI2", 113, 1},
    {"HITUYOUKEIHI_YOBI3", 114, 1},
    {"HITUYOUKEIHI_YOBI4", 115, 1},
    {"HITUYOUKEIHI_YOBI5", 116, 1},
    {"SONOTANOKEIHI", 117, 0},
    {"SENJYUUSYAKYUUYO", 120, 0},
};

const std::vector<PLItem> kRealEstateWhite = {
    {"TINTAIRYO", 1, 0},
    {"REIKIN_KENRIKIN_KOUSINRYOU", 2, 0},
    {"MEIGIKAKIKAERYOU_SONOTA", 3, 0},
    {"KYUURYOUTINGIN", 6, 0},
    {"GENKASHOUKYAKUHI", 7, 0},
    {"KASIDAOREKIN", 8, 0},
    {"TIDAIYATIN", 9, 0},
    {"SYAKUNYUUKINRISI", 10, 0},
    {"SOZEIKOUKA", 21, 0},
    {"SONGAIHOKENRYOU", 22, 0},
    {"SYUUZENHI", 23, 0},
    {"HITUYOUKEIHI_YOBI", 24, 1},
    {"ZAPPI", 25, 0},
    {"SENJYUSYAKOUJYO", 998, 0},
};

const std::vector<PLItem> kAgriculture = {
    {"HANBAIKINGAKU", 101, 0},
    {"KAJISYOUHI_JIGYOUSYOUHIKINGAKU", 102, 0},
    {"ZASYUUNYUU", 103, 0},
    {"NOUSANBUTUNOTANAOROSIDAKA_KISYU", 105, 0},
    {"NOUSANBUTUNOTANAOROSIDAKA_KIMATU", 106, 0},
    {"SOZEIKOUKA", 108, 0},
    {"SYUBYOUHI", 109, 0},
    {"SOTIKUHI", 110, 0},
    {"HIRYOUHI", 111, 0},
    {"SIRYOUHI", 112, 0},
    {"NOUGUHI", 113, 0},
    {"NOUYAKUEISEIHI", 114, 0},
    {"SYOZAIRYOUHI", 115, 0},
    {"SYUUZENHI", 116, 0},
    {"DOURYOKUKOUNETUHI", 117, 0},
    {"SAGYOUYOUIRYOUHI", 118, 0},
    {"NOUGYOUKYOUSAIKAKEKIN", 119, 0},
    {"GENKASHOUKYAKUHI", 120, 0},
    {"NIZUKURIUNTINTESUURYOU", 121, 0},
    {"KONINHI", 122, 0},
    {"RISIWARIBIKIRYOU", 123, 0},
    {"TIDAI_TINSYAKURYOU", 124, 0},
    {"TOTIKAIRYOUHI", 125, 0},
    {"KEIHI_YOBI1", 126, 1},
    {"KEIHI_YOBI2", 127, 1},
    {"KEIHI_YOBI3", 128, 1},
    {"KEIHI_YOBI4", 129, 1},
    {"ZAPPI", 130, 0},
    {"NOUSANBUTUIGAINOTANAOROSIDAKA_KISYU", 132, 0},
    {"NOUSANBUTUIGAINOTANAOROSIDAKA_KIMATU", 133, 0},
    {"KAJYUGYUUBATONOIKUSEIHIYOU", 134, 0},
    {"KURIMODOSI_KASIDAOREHIKIATEKIN", 137, 0},
    {"KURIMODOSI_YOBI1", 138, 1},
    {"KURIMODOSI_YOBI2", 139, 1},
    {"SENJYUUSYAKYUUYO", 141, 0},
    {"KURIIRE_KASIDAOREHIKIATEKIN", 142, 0},
    {"KURIIRE_YOBI1", 143, 1},
    {"KURIIRE_YOBI2", 144, 1},
};

// A stem of a balance-sheet table and the rows it yields: N its name, O its opening and C its
// closing balance. A stem with `last` above `first` stands for the numbered stems first..last
// with consecutive codes.
struct BSStem {
    const char* stem;
    int code;
    const char* rows;
    int first = 0;
    int last = 0;
};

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

template <std::size_t N>
std::vector<BSItem> Expand(const BSStem (&stems)[N]) {
    std::vector<BSItem> rows;
    for (const BSStem& s : stems) {
        const bool numbered = s.last > 0;
        const int count = numbered ? s.last - s.first + 1 : 1;
        for (int i = 0; i < count; ++i) {
            std::string stem = s.stem;
            if (numbered) stem += std::to_string(s.first + i);
            const int code = s.code + i;
            for (const char* r = s.rows; *r; ++r) {
                switch (*r) {
                    case 'N':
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

const std::vector<PLItem>& GetPLTable(PLTable table) {
    switch (table) {
        case PLTable::BusinessBlue:
            return kBusinessBlue;
        case PLTable::BusinessWhite:
            return kBusinessWhite;
        case PLTable::Manufacturing:
            return kManufacturing;
        case PLTable::RealEstateBlue:
            return kRealEstateBlue;
        case PLTable::RealEstateWhite:
            return kRealEstateWhite;
        case PLTable::Agriculture:
            break;
    }
    return kAgriculture;
}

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
            break;
    }
    return agriculture;
}

}  // namespace income_tax
