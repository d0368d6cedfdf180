// The breakdown statement's progress dialog: resource 131 with the main bar 1016 and the activity
// bar 1017, counting the run in 1000 units.
#pragma once

#include "frame/run/Indicator.h"

namespace breakdown_statement {

using frame::ClIndicator;

inline constexpr frame::IndicatorLayout kIndicatorLayout{131, 1016, 1017, 1000, false, true};
inline constexpr int kProgressUnits = kIndicatorLayout.units;

}  // namespace breakdown_statement
