// The DATA block of the consumption-tax file as one table: the 37 sections in file order, and
// for every leaf its name and how each method fills it (when, and from which amounts): the
// aggregation from its sums, the saved-return method from the saved return's offsets.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace consumption_tax {

// When a leaf of the aggregation method carries its amount.
enum class FillRule {
    Always,
    Never,               // always written empty
    SalesTsumiage,       // sales-tax method 1
    SalesWarimodoshi,    // any other sales-tax method
    PurchaseTsumiage,    // purchase choice 1
    PurchaseWarimodoshi  // any other purchase choice
};

// Where the amount of a leaf comes from in the aggregation method.
enum class SourceKind {
    None,
    Rate,          // the rate record of `group` at `offset`
    KanbenTax,     // the tax at `offset` of groups 2 and 1, each rounded, added
    KanbenIncl,    // the tax-excluded amount at `offset` and the tax after it, of groups 2 and 1
    BusinessType,  // the business-type record of type `group` at `offset`
    Remainder      // the rate record at `offset` less the six business types at `typeOffset`
};

struct AmountSource {
    SourceKind kind = SourceKind::None;
    int group = 0;
    int offset = 0;
    int typeOffset = 0;
};

// When a leaf of the saved-return method carries its amount: the taxation type (general or
// not), then the sales method, the purchase choice or byte 3 of the saved return.
enum class SaveRule {
    Never,
    General,
    NotGeneral,
    GeneralSales1,
    GeneralSalesNot1,
    GeneralPurchase1,
    GeneralPurchaseNot1,
    NotGeneralSales1,
    NotGeneralSalesNot1,
    GeneralByte3Is1,
    NotGeneralByte3Not1
};

// Where the amount of a leaf comes from in the saved return.
enum class SaveSourceKind {
    None,
    Offset,   // the amount at offsets[0]
    Times20,  // twenty times the amount at offsets[0]
    Sum       // the exact sum of the amounts at the non-zero offsets, left to right
};

struct SaveSource {
    SaveSourceKind kind = SaveSourceKind::None;
    std::array<int, 4> offsets{};
};

struct DataLeaf {
    std::string name;
    FillRule rule;
    AmountSource source;
    SaveRule saveRule = SaveRule::Never;
    SaveSource saveSource{};
};

struct DataSection {
    std::string code;
    int rateIndex;  // 0..4, or -1 for the sections that hold no rate
    std::vector<DataLeaf> leaves;
};

// The sections in the order of the block, their leaves with the rate's token in their names.
const std::vector<DataSection>& DataSections();

}  // namespace consumption_tax
