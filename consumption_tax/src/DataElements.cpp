/*
 * Builds, once, the list of output sections for the consumption-tax data. Each family of codes
 * yields one section per tax rate. Each of its leaves names an amount, the method rule under which
 * it is filled, and where in the rate or business-type records it is read. Leaf names are built
 * with the token "10" and matched by that name against the saved-return rows to take their save
 * rule and source; only then do they get the rate's own token. Two single sections with rate -1
 * close the two halves of the list, and DataSections hands out the same built list on every call.
 */
#include "consumption_tax/DataElements.h"

#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "consumption_tax/TaxAmounts.h"

namespace consumption_tax {

namespace {

// The family picks the leaf builder for a section; two code sets may share one, as both bad-debt
// sets do.
enum class Family { Sales, Purchases, BadDebts, Adjustments, SalesByType, ReturnsByType };

// Section codes by family (rows) and rate (columns, in the order of the rate records).
struct FamilyCodes {
    Family family;
    std::array<const char*, kRateCount> codes;
};
constexpr FamilyCodes kSalesCodes{Family::Sales,
                                  {"D020114", "D020113", "D020110", "D020111", "D020112"}};
constexpr FamilyCodes kPurchaseCodes{Family::Purchases,
                                     {"D020124", "D020123", "D020120", "D020121", "D020122"}};
constexpr FamilyCodes kBadDebtCodes{Family::BadDebts,
                                    {"D020134", "D020133", "D020130", "D020131", "D020132"}};
constexpr FamilyCodes kAdjustmentCodes{Family::Adjustments,
                                       {"D02204", "D02203", "D02200", "D02201", "D02202"}};
constexpr FamilyCodes kSalesByTypeCodes{Family::SalesByType,
                                        {"D020214", "D020213", "D020210", "D020211", "D020212"}};
constexpr FamilyCodes kReturnsByTypeCodes{Family::ReturnsByType,
                                          {"D020224", "D020223", "D020220", "D020221", "D020222"}};
constexpr FamilyCodes kBadDebt2Codes{Family::BadDebts,
                                     {"D020234", "D020233", "D020230", "D020231", "D020232"}};

// One row per leaf name, with one saved-return source per rate column; the section's rate index
// picks the column.
struct SavedRow {
    const char* name;  // the 10 % name
    SaveRule rule;
    SaveSource sources[kRateCount];
};
struct SavedTable {
    const char* firstCode;  // the 10 % section of the family, or the single section
    const SavedRow* rows;
    std::size_t count;
};
#include "SavedElements.inc"

// Gives every leaf of a section (names still with "10") its saved-return rule and source; a leaf
// the saved-return rows do not name would be written from nowhere, so the table refuses it.
void AttachSaved(std::vector<DataLeaf>& leaves, const char* firstCode, int column) {
    // The loop does not stop at a match, so the last table with this first code wins; with no
    // match, every leaf is refused below.
    const SavedTable* table = nullptr;
    for (const SavedTable& t : kSavedTables) {
        if (std::strcmp(t.firstCode, firstCode) == 0) table = &t;
    }
    for (DataLeaf& leaf : leaves) {
        const SavedRow* row = nullptr;
        for (std::size_t i = 0; table && i < table->count; ++i) {
            if (leaf.name == table->rows[i].name) row = &table->rows[i];
        }
        // A Never save rule needs no source; any other rule needs a source in this column, or the
        // whole build throws before any section is handed out.
        if (!row ||
            (row->rule != SaveRule::Never && row->sources[column].kind == SaveSourceKind::None)) {
            throw std::logic_error("no saved-return source for " + leaf.name);
        }
        leaf.saveRule = row->rule;
        leaf.saveSource = row->sources[column];
    }
}

constexpr const char* kAmounts[] = {"ZEINUKI", "ZEIGAKU", "ZEIKOMI"};
constexpr const char* kKinds[] = {"KAZEI", "HIKAZEI", "KYOTUU"};

// The fourth field stays 0 here; only the ZERO leaves of the by-type sections set it.
AmountSource Rate(int offset, int group = 0) {
    return {SourceKind::Rate, group, offset, 0};
}

// Leaves of the 10 % section; the other rates replace the token "10".
using Leaves = std::vector<DataLeaf>;

// Three amounts (tax excluded, tax, included) at `offset` under one method rule each.
void AddTriple(Leaves& out, const std::string& stem, const char* suffix, FillRule rule,
               int offset) {
    // Amounts lie 8 bytes apart: with stem KAZEIURIAGE, suffix _TSUMIAGE and offset 13, this gives
    // KAZEIURIAGEZEINUKI10_TSUMIAGE at 13, ...ZEIGAKU... at 21 and ...ZEIKOMI... at 29.
    for (int a = 0; a < 3; ++a) {
        out.push_back({stem + kAmounts[a] + "10" + suffix, rule, Rate(offset + 8 * a)});
    }
}

Leaves SalesLeaves() {
    Leaves l;
    AddTriple(l, "KAZEIURIAGE", "_TSUMIAGE", FillRule::SalesTsumiage, 13);
    // Both methods read the same offsets; only the fill rule decides which method writes the leaf.
    AddTriple(l, "KAZEIURIAGE", "_WARIMODOSHI", FillRule::SalesWarimodoshi, 13);
    l.push_back({"MENZEIURIAGEZEINUKI10", FillRule::Always, Rate(45)});
    l.push_back({"HIKAZEIURIAGEYUUKAZEINUKI10", FillRule::Always, Rate(37)});
    l.push_back({"HIKAZEIURIAGEYUUKAIGAIZEINUKI10", FillRule::Always, Rate(53)});
    l.push_back({"HIKAZEISHISANYUSHUTSUZEINUKI10", FillRule::Always, Rate(61)});
    AddTriple(l, "KAZEIURIAGEHENKAN", "_TSUMIAGE", FillRule::SalesTsumiage, 69);
    AddTriple(l, "KAZEIURIAGEHENKAN", "_WARIMODOSHI", FillRule::SalesWarimodoshi, 69);
    l.push_back({"MENZEIURIAGEHENKANZEINUKI10", FillRule::Always, Rate(101)});
    l.push_back({"HIKAZEIURIAGEHENKANZEINUKI10", FillRule::Always, Rate(93)});
    // A Never leaf carries an empty source and is read from no offset.
    l.push_back({"HIKAZEISHISANHENKANZEINUKI10", FillRule::Never, {}});
    return l;
}

// One half of a purchase section: the purchases (base 109) or their returns (base 261).
void AddPurchaseHalf(Leaves& l, int rateIndex, bool returns) {
    const std::string stem = returns ? "SHIIREHENKAN" : "SHIIRE";
    const int base = returns ? 261 : 109;
    // Each kind takes 24 bytes and each amount 8: for purchases, HIKAZEI ZEIGAKU is at 109 + 24 +
    // 8 = 141; for returns, KYOTUU ZEIKOMI is at 261 + 48 + 16 = 325.
    auto offset = [base](int kind, int amount) { return base + 24 * kind + 8 * amount; };
    // Eighteen leaves: two methods, three kinds, three amounts.
    for (bool tsumiage : {true, false}) {
        for (int k = 0; k < 3; ++k) {
            for (int a = 0; a < 3; ++a) {
                l.push_back({stem + kKinds[k] + kAmounts[a] + "10" +
                                 (tsumiage ? "_TSUMIAGE" : "_WARIMODOSHI"),
                             tsumiage ? FillRule::PurchaseTsumiage : FillRule::PurchaseWarimodoshi,
                             Rate(offset(k, a))});
            }
        }
    }
    // Non-invoice leaves under GENSOKU exist only for the tax and included amounts (a = 1, 2) and
    // are never filled.
    for (int k = 0; k < 3; ++k) {
        for (int a = 1; a < 3; ++a) {
            l.push_back({stem + kKinds[k] + kAmounts[a] + "10_INVOICEIGAI_TSUMIAGE_GENSOKU",
                         FillRule::Never,
                         {}});
        }
    }
    // The KANBEN tax leaf reads the kind's tax offset, and its included leaf reads the kind's
    // tax-excluded offset, each through its own source kind.
    for (int k = 0; k < 3; ++k) {
        l.push_back({stem + kKinds[k] + "ZEIGAKU10_INVOICEIGAI_TSUMIAGE_KANBEN",
                     FillRule::PurchaseTsumiage,
                     {SourceKind::KanbenTax, 0, offset(k, 1), 0}});
        l.push_back({stem + kKinds[k] + "ZEIKOMI10_INVOICEIGAI_TSUMIAGE_KANBEN",
                     FillRule::PurchaseTsumiage,
                     {SourceKind::KanbenIncl, 0, offset(k, 0), 0}});
    }
    // The 80 and 50 leaves read the same offsets in rate groups 1 and 2. The included amount is
    // filled under any method; the other two only under the warimodoshi purchase rule.
    for (int group : {1, 2}) {
        const char* suffix =
            group == 1 ? "_INVOICEIGAI_WARIMODOSHI80" : "_INVOICEIGAI_WARIMODOSHI50";
        for (int k = 0; k < 3; ++k) {
            for (int a = 0; a < 3; ++a) {
                l.push_back({stem + kKinds[k] + kAmounts[a] + "10" + suffix,
                             a == 2 ? FillRule::Always : FillRule::PurchaseWarimodoshi,
                             Rate(offset(k, a), group)});
            }
        }
    }
    // Specific-purchase leaves are made only for rate indexes 0 and 2 and are never filled.
    if (rateIndex == 0 || rateIndex == 2) {
        const std::string tokutei = returns ? "TOKUTEISHIIREHENKAN" : "TOKUTEISHIIRE";
        for (int k = 0; k < 3; ++k) {
            l.push_back({tokutei + kKinds[k] + "ZEINUKI10", FillRule::Never, {}});
        }
    }
    // Rate indexes 0 to 2 get import taxes by kind, 24 bytes apart (189, 213, 237, or 341, 365,
    // 389 for returns), plus the local tax at 481 (489 for returns).
    if (rateIndex <= 2) {
        const std::string yunyu = returns ? "YUNYUHENKAN" : "YUNYUSHIIRE";
        const int taxes[] = {returns ? 341 : 189, returns ? 365 : 213, returns ? 389 : 237};
        for (int k = 0; k < 3; ++k) {
            l.push_back({yunyu + kKinds[k] + "ZEIGAKU10", FillRule::Always, Rate(taxes[k])});
        }
        l.push_back({yunyu + "TIHO10", FillRule::Always, Rate(returns ? 489 : 481)});
    }
}

Leaves BadDebtLeaves() {
    Leaves l;
    AddTriple(l, "KASHIDAORE", "_TSUMIAGE", FillRule::SalesTsumiage, 405);
    AddTriple(l, "KASHIDAORE", "_WARIMODOSHI", FillRule::SalesWarimodoshi, 405);
    AddTriple(l, "KASHIDAOREKAISHU", "_TSUMIAGE", FillRule::SalesTsumiage, 429);
    AddTriple(l, "KASHIDAOREKAISHU", "_WARIMODOSHI", FillRule::SalesWarimodoshi, 429);
    return l;
}

Leaves AdjustmentLeaves() {
    Leaves l;
    for (const char* name :
         {"GIMUMENJOKAZEI10", "GIMUMENJOHIKAZEI10", "GIMUMENJOKYOTUU10", "KAZEIURIAGEWARIAIHENDO10",
          "KAZEIGYOMUYOTENYO10", "KYOJUYOCHINTAI10"}) {
        l.push_back({name, FillRule::Never, {}});
    }
    return l;
}

// Sales (or their returns) by business type: the rate record's offsets of the three amounts,
// the business-type record's offsets (tax included first) and the last leaf.
Leaves ByTypeLeaves(bool returns) {
    const std::string stem = returns ? "KAZEIHENKAN" : "KAZEIURIAGE";
    const int rateBase = returns ? 69 : 13;
    const int typeBase = returns ? 48 : 24;  // tax excluded; the tax and included lie below it
    Leaves l;
    // The loop runs one past the last business type: at t == kBusinessTypes the part is ZERO and
    // the leaves take a Remainder source.
    for (int t = 0; t <= kBusinessTypes; ++t) {
        const std::string part = t < kBusinessTypes ? std::to_string(t + 1) + "SHU" : "ZERO";
        for (bool tsumiage : {true, false}) {
            for (int a = 0; a < 3; ++a) {
                // The business-type record holds tax included first, so the offset falls as a
                // rises: for sales, ZEINUKI 24, ZEIGAKU 16, ZEIKOMI 8. A ZERO leaf carries both
                // offsets, e.g. sales ZEIGAKU 21 in the rate record and 16 in the type record.
                AmountSource source =
                    t < kBusinessTypes
                        ? AmountSource{SourceKind::BusinessType, t + 1, typeBase - 8 * a, 0}
                        : AmountSource{SourceKind::Remainder, 0, rateBase + 8 * a,
                                       typeBase - 8 * a};
                l.push_back(
                    {stem + part + kAmounts[a] + "10" + (tsumiage ? "_TSUMIAGE" : "_WARIMODOSHI"),
                     tsumiage ? FillRule::SalesTsumiage : FillRule::SalesWarimodoshi, source});
            }
        }
    }
    l.push_back({returns ? "MENZEIURIAGEHENKANZEINUKI10" : "MENZEIURIAGEZEINUKI10",
                 FillRule::Always, Rate(returns ? 101 : 45)});
    return l;
}

// Two purchase halves make one purchase section: purchases first, then their returns.
Leaves FamilyLeaves(Family family, int rateIndex) {
    switch (family) {
        case Family::Sales:
            return SalesLeaves();
        case Family::Purchases: {
            Leaves l;
            AddPurchaseHalf(l, rateIndex, false);
            AddPurchaseHalf(l, rateIndex, true);
            return l;
        }
        case Family::BadDebts:
            return BadDebtLeaves();
        case Family::Adjustments:
            return AdjustmentLeaves();
        case Family::SalesByType:
            return ByTypeLeaves(false);
        case Family::ReturnsByType:
            return ByTypeLeaves(true);
    }
    // Reached only for a value outside the enum, which gives a section with no leaves.
    return {};
}

void AddFamily(std::vector<DataSection>& sections, const FamilyCodes& codes) {
    for (int r = 0; r < kRateCount; ++r) {
        DataSection section{codes.codes[r], r, FamilyLeaves(codes.family, r)};
        // The match must happen before the token is replaced, since the saved rows are keyed by
        // the 10 % name and the 10 % section code.
        AttachSaved(section.leaves, codes.codes[0], r);
        for (DataLeaf& leaf : section.leaves) {
            // Only the first "10" is replaced, so every family leaf must hold its rate token
            // before any other "10" in its name.
            const std::size_t at = leaf.name.find("10");
            leaf.name.replace(at, 2, kTaxRates[r].token);
        }
        sections.push_back(std::move(section));
    }
}

std::vector<DataSection> MakeSections() {
    std::vector<DataSection> sections;
    for (const FamilyCodes* codes :
         {&kSalesCodes, &kPurchaseCodes, &kBadDebtCodes, &kAdjustmentCodes}) {
        AddFamily(sections, *codes);
    }
    // A single section has rate -1, yet takes saved column 0.
    sections.push_back({"D02300", -1, {{"MENZEIKIKANKAZEIURIAGE", FillRule::Never, {}}}});
    AttachSaved(sections.back().leaves, "D02300", 0);
    // The second bad-debt set reuses the bad-debt leaves, but its saved rows are looked up by its
    // own first code, D020234.
    for (const FamilyCodes* codes : {&kSalesByTypeCodes, &kReturnsByTypeCodes, &kBadDebt2Codes}) {
        AddFamily(sections, *codes);
    }
    sections.push_back({"D02400", -1, {{"MENZEIKIKANKAZEIURIAGE", FillRule::Never, {}}}});
    AttachSaved(sections.back().leaves, "D02400", 0);
    return sections;
}

}  // namespace

const std::vector<DataSection>& DataSections() {
    // Built on the first call with thread-safe static initialization. If MakeSections throws, the
    // static is left uninitialized and the next call tries again.
    static const std::vector<DataSection> sections = MakeSections();
    return sections;
}

}  // namespace consumption_tax
