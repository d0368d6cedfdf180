// The overview-statement link's progress dialog: the shared dialog under resource 133 with the
// main bar 1000 and the activity bar 1001 on the 0..1000 scale.
#pragma once

#include "frame/run/Indicator.h"

namespace overview_statement {

using frame::ClIndicator;

inline constexpr frame::IndicatorLayout kIndicatorLayout{133, 1000, 1001, 1000, false, false};

}  // namespace overview_statement
