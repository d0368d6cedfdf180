/*
 * Gives a condition field's default: the first or last month of the data's period, the
 * tax-inclusive default, or the stored value for Value and Given.
 */
#include "frame/conditions/ConditionRecord.h"

#include "frame/figures/FiscalMonths.h"
#include "frame/figures/TaxSettings.h"

namespace frame {

long DefaultOf(const FieldDefault& from, const StDATAINFO& data) {
    short first = 0;
    short last = 0;
    switch (from.from) {
        case DefaultFrom::FirstMonth:
            GetPeriodMonths(data, &first, &last);
            return first;
        case DefaultFrom::LastMonth:
            GetPeriodMonths(data, &first, &last);
            // Only the last two digits are kept, so a last month of 103 gives 3.
            return last % 100;
        case DefaultFrom::TaxInclusive:
            return TaxInclusiveByDefault(data);
        case DefaultFrom::Value:
        case DefaultFrom::Given:
            break;
    }
    return from.value;
}

}  // namespace frame
