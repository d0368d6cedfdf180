// The statement programs' progress dialog: the shared one under their resource 131 and bars 1016
// and 1017, on the 0..10000 scale of the corporate-tax program and its group-aggregation build or
// on the 0..1000 scale of the consolidated-tax program.
#pragma once

#include "frame/run/Indicator.h"

namespace statements {

using frame::ClIndicator;

constexpr UINT IDD_INDICATOR = 131;
constexpr int IDC_MAIN_BAR = 1016;
constexpr int IDC_ACTIVITY_BAR = 1017;
constexpr int kProgressUnits = 10000;
inline constexpr frame::IndicatorLayout kIndicatorLayout{
    IDD_INDICATOR, IDC_MAIN_BAR, IDC_ACTIVITY_BAR, kProgressUnits, false, true};
inline constexpr frame::IndicatorLayout kIndicatorLayoutQP58{
    IDD_INDICATOR, IDC_MAIN_BAR, IDC_ACTIVITY_BAR, 1000, false, true};

}  // namespace statements
