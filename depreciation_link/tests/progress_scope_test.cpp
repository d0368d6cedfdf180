// The depreciation link's progress dialog opens and closes with the run's work.
#include "depreciation_link/Indicator.h"
#include "link_test/ProgressScopeCheck.h"

TEST(DepreciationProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(depreciation_link::kIndicatorLayout);
}
