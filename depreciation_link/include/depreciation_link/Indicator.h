// The depreciation link's progress dialog: the shared two-bar dialog on the 0..1000 scale under
// resource 131 and bars 1018 and 1019.
#pragma once

#include "frame/run/Indicator.h"

namespace depreciation_link {

using frame::ClIndicator;

inline constexpr int kProgressUnits = 1000;
inline constexpr frame::IndicatorLayout kIndicatorLayout{131,  1018, 1019, kProgressUnits,
                                                         true, false};

}  // namespace depreciation_link
