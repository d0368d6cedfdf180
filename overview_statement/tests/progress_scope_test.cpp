// The overview link's progress dialog opens and closes with the run's work.
#include "link_test/ProgressScopeCheck.h"
#include "overview_statement/Indicator.h"

TEST(OverviewProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(overview_statement::kIndicatorLayout);
}
