// The income-tax link's progress dialog opens and closes with the run's work.
#include "income_tax/ControlZVQB52.h"
#include "link_test/ProgressScopeCheck.h"

TEST(IncomeProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(income_tax::kIndicatorLayout);
}
