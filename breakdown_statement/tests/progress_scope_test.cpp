// The breakdown link's progress dialog opens and closes with the run's work.
#include "breakdown_statement/Indicator.h"
#include "link_test/ProgressScopeCheck.h"

TEST(BreakdownProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(breakdown_statement::kIndicatorLayout);
}
