// The demo books of the consumption-tax link beside the other programs' ones.
#pragma once

#include "books/BookWriter.h"

namespace tools {

// An individual under general taxation whose departments stand for business and real-estate
// income (data set 4, user demo-general), a simplified-taxation individual selling under several
// business types (data set 5, user demo-simple) and a corporation that acquired fixed and
// deferred assets in its year (data set 6, user demo-corp2).
void DemoConsumptionTax(BookWriter& w);

}  // namespace tools
