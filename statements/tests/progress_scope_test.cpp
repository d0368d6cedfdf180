// Both scales of the statement links' progress dialog open and close with the run's work.
#include "link_test/ProgressScopeCheck.h"
#include "statements/Indicator.h"

TEST(StatementProgress, ClosesOnEveryPath) {
    link_test::ExpectProgressScopeCloses(statements::kIndicatorLayout);
    link_test::ExpectProgressScopeCloses(statements::kIndicatorLayoutQP58);
}
