// The items of an individual's statements the product keeps, by statement: the codes a line may
// fill and the return's elements that take them.
#include "books/StatementItems.h"

#include <span>
#include <string_view>

namespace books {

namespace {

// Each entry pairs an item name with its code on the statement and a third value. That value is 1
// exactly on the entries whose names contain YOBI, and no caption table below lists those entries.
// Codes rise through each table. The same name may carry other codes in other tables: SIIREKINGAKU
// is 105 here and 6 in kBusinessWhite. So a code only names an item together with its table.
const std::vector<StatementItem> kBusinessBlue = {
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

// The white tables number from 1, the blue ones from 101. Code 998, here and in kRealEstateWhite,
// has no caption, so ItemOfCaption never returns it and it is reached only through StatementItems.
const std::vector<StatementItem> kBusinessWhite = {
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

// The manufacturing codes run from 301, clear of the ranges from 1 and from 101 used by the other
// tables. Every entry here whose third value is 0 has a line in kManufacturingCaptions.
const std::vector<StatementItem> kManufacturing = {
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

// Shares codes from 101 up with kBusinessBlue and kAgriculture, so the table passed in decides
// which item a code names. For example, 101 is TINTAIRYO here but URIAGEKINGAKU in kBusinessBlue.
const std::vector<StatementItem> kRealEstateBlue = {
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

// Laid out like kBusinessWhite and ending in the captionless code 998. Its only spare entry is
// code 24.
const std::vector<StatementItem> kRealEstateWhite = {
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

// Besides the spare entries, codes 132, 133, 137 and 142 have no line in kAgricultureCaptions, so
// a caption lookup cannot find them.
const std::vector<StatementItem> kAgriculture = {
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

// The captions of the items in the docs' tables ("Item codes of the statements"), by table: a line
// named so is that item's line. The spare items, named by the user, have none.
struct ItemCaption {
    // The item's code in the statement table of the same kind. Several captions may share one
    // code, as code 1 does in kBusinessWhiteCaptions.
    int code;
    // A null-terminated UTF-8 literal. ItemOfCaption measures it up to the terminator and compares
    // its bytes, so full-width brackets and middle dots in the name must match exactly.
    const char8_t* caption;
};

// Codes 135 and 141 of kBusinessBlue are not spare but have no line here, so they cannot be found
// by caption.
constexpr ItemCaption kBusinessBlueCaptions[] = {
    {101, u8"売上（収入）金額"}, {104, u8"期首商品棚卸高"},
    {105, u8"仕入金額"},         {106, u8"期末商品棚卸高"},
    {108, u8"租税公課"},         {109, u8"荷造運賃"},
    {110, u8"水道光熱費"},       {111, u8"旅費交通費"},
    {112, u8"通信費"},           {113, u8"広告宣伝費"},
    {114, u8"接待交際費"},       {115, u8"損害保険料"},
    {116, u8"修繕費"},           {117, u8"消耗品費"},
    {118, u8"減価償却費"},       {119, u8"福利厚生費"},
    {120, u8"給料賃金"},         {121, u8"外注工賃"},
    {122, u8"利子割引料"},       {123, u8"地代家賃"},
    {124, u8"貸倒金"},           {131, u8"雑費"},
    {140, u8"専従者給与"},
};
// Has a line for every entry of kRealEstateBlue whose third value is 0.
constexpr ItemCaption kRealEstateBlueCaptions[] = {
    {101, u8"賃貸料"},     {102, u8"礼金・権利金・更新料"},
    {105, u8"租税公課"},   {106, u8"損害保険料"},
    {107, u8"修繕費"},     {108, u8"減価償却費"},
    {109, u8"借入金利子"}, {110, u8"地代家賃"},
    {111, u8"給料賃金"},   {117, u8"その他の経費"},
    {120, u8"専従者給与"},
};
// Searched like the other caption tables: the first match in order wins, and a caption not listed
// yields 0.
constexpr ItemCaption kAgricultureCaptions[] = {
    {101, u8"販売金額"},
    {102, u8"家事消費・事業消費金額"},
    {103, u8"雑収入"},
    {105, u8"農産物の棚卸高（期首）"},
    {106, u8"農産物の棚卸高（期末）"},
    {108, u8"租税公課"},
    {109, u8"種苗費"},
    {110, u8"素畜費"},
    {111, u8"肥料費"},
    {112, u8"飼料費"},
    {113, u8"農具費"},
    {114, u8"農薬・衛生費"},
    {115, u8"諸材料費"},
    {116, u8"修繕費"},
    {117, u8"動力光熱費"},
    {118, u8"作業用衣料費"},
    {119, u8"農業共済掛金"},
    {120, u8"減価償却費"},
    {121, u8"荷造運賃手数料"},
    {122, u8"雇人費"},
    {123, u8"利子割引料"},
    {124, u8"地代・賃借料"},
    {125, u8"土地改良費"},
    {130, u8"雑費"},
    {134, u8"果樹牛馬等の育成費用"},
    {141, u8"専従者給与"},
};
// Has a line for every non-spare entry of kManufacturing, so only the SEIZOUKEIHI_YOBI codes 312
// to 319 are absent.
constexpr ItemCaption kManufacturingCaptions[] = {
    {301, u8"期首原材料棚卸高"},
    {302, u8"原材料仕入高"},
    {304, u8"期末原材料棚卸高"},
    {306, u8"労務費"},
    {307, u8"外注工賃"},
    {308, u8"電力費"},
    {309, u8"水道光熱費"},
    {310, u8"修繕費"},
    {311, u8"減価償却費"},
    {320, u8"雑費"},
    {323, u8"期首半製品・仕掛品棚卸高"},
    {325, u8"期末半製品・仕掛品棚卸高"},
};
// The white form's sales line goes by the blue form's caption as well.
constexpr ItemCaption kBusinessWhiteCaptions[] = {
    {1, u8"収入金額"},       {1, u8"売上（収入）金額"}, {2, u8"家事消費"},
    {3, u8"その他の収入"},   {5, u8"期首商品棚卸高"},   {6, u8"仕入金額"},
    {8, u8"期末商品棚卸高"}, {11, u8"給料賃金"},        {12, u8"外注工賃"},
    {13, u8"減価償却費"},    {14, u8"貸倒金"},          {15, u8"地代家賃"},
    {16, u8"利子割引料"},    {21, u8"租税公課"},        {22, u8"荷造運賃"},
    {23, u8"水道光熱費"},    {24, u8"旅費交通費"},      {25, u8"通信費"},
    {26, u8"広告宣伝費"},    {27, u8"接待交際費"},      {28, u8"損害保険料"},
    {29, u8"修繕費"},        {30, u8"消耗品費"},        {31, u8"福利厚生費"},
    {37, u8"雑費"},
};
// Has a line for every non-spare entry of kRealEstateWhite except 998. Code 24, the spare line, is
// absent.
constexpr ItemCaption kRealEstateWhiteCaptions[] = {
    {1, u8"賃貸料"},           {2, u8"礼金・権利金・更新料"},
    {3, u8"名義書換料その他"}, {6, u8"給料賃金"},
    {7, u8"減価償却費"},       {8, u8"貸倒金"},
    {9, u8"地代家賃"},         {10, u8"借入金利子"},
    {21, u8"租税公課"},        {22, u8"損害保険料"},
    {23, u8"修繕費"},          {25, u8"雑費"},
};

}  // namespace

// Returns a reference to one of the namespace-scope tables rather than a copy, so it stays valid
// for the whole run. The Agriculture case breaks out to the final return, which also answers any
// value that matches no case.
const std::vector<StatementItem>& StatementItems(ItemTable table) {
    switch (table) {
        case ItemTable::BusinessBlue:
            return kBusinessBlue;
        case ItemTable::BusinessWhite:
            return kBusinessWhite;
        case ItemTable::Manufacturing:
            return kManufacturing;
        case ItemTable::RealEstateBlue:
            return kRealEstateBlue;
        case ItemTable::RealEstateWhite:
            return kRealEstateWhite;
        case ItemTable::Agriculture:
            break;
    }
    return kAgriculture;
}

// Finds the code for a caption in the given kind's caption table by a linear scan and returns the
// first match. When nothing matches it returns 0, and since no table uses 0 as a code, 0 always
// means not found. The name must hold the caption's UTF-8 bytes.
int ItemOfCaption(ItemTable table, std::string_view name) {
    // Stays empty if the table value matches no case; the loop then finds nothing and the result
    // is 0.
    std::span<const ItemCaption> captions;
    switch (table) {
        case ItemTable::BusinessBlue:
            captions = kBusinessBlueCaptions;
            break;
        case ItemTable::BusinessWhite:
            captions = kBusinessWhiteCaptions;
            break;
        case ItemTable::Manufacturing:
            captions = kManufacturingCaptions;
            break;
        case ItemTable::RealEstateBlue:
            captions = kRealEstateBlueCaptions;
            break;
        case ItemTable::RealEstateWhite:
            captions = kRealEstateWhiteCaptions;
            break;
        case ItemTable::Agriculture:
            captions = kAgricultureCaptions;
            break;
    }
    for (const ItemCaption& item : captions) {
        // Built from the char8_t pointer, so its length is taken from the terminator.
        const std::u8string_view caption(item.caption);
        // The u8 bytes are viewed as char so they compare with the plain string_view byte for
        // byte. For BusinessWhite, both the white and the blue sales caption return 1.
        if (name ==
            std::string_view(reinterpret_cast<const char*>(caption.data()), caption.size())) {
            return item.code;
        }
    }
    return 0;
}

}  // namespace books
