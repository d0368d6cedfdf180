// The consumption-tax link's progress dialog, which stays a window of its own, opens and closes
// with the run's work.
#include "consumption_tax/ControlZVA51.h"
#include "link_test/ProgressScopeCheck.h"

TEST(ConsumptionTaxProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(consumption_tax::kAddTaxLayout, false);
}
