// The DATA block of the consumption-tax file as one table: the 37 sections in file order, and
// for every leaf its name and how the aggregation method fills it (when, and from which amounts).
#pragma once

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

struct DataLeaf {
    std::string name;
    FillRule rule;
    AmountSource source;
};

struct DataSection {
    std::string code;
    int rateIndex;  // 0..4, or -1 for the sections that hold no rate
    std::vector<DataLeaf> leaves;
};

// The sections in the order of the block, their leaves with the rate's token in their names.
const std::vector<DataSection>& DataSections();

}  // namespace consumption_tax
