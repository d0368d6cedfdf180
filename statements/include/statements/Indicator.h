// The statement programs' progress dialog: the shared one under their resource 131 and bars 1016
// and 1017, on the 0..10000 scale of the corporate-tax program and its group-aggregation build or
// on the 0..1000 scale of the consolidated-tax program.
#pragma once

#include "frame/Indicator.h"

namespace statements {

using frame::ClIndicator;

constexpr UINT IDD_INDICATOR = frame::kStatementIndicator.templateId;
constexpr int IDC_MAIN_BAR = frame::kStatementIndicator.mainBarId;
constexpr int IDC_ACTIVITY_BAR = frame::kStatementIndicator.activityBarId;
constexpr int kProgressUnits = frame::kStatementIndicator.units;
inline constexpr const frame::IndicatorLayout& kIndicatorLayout = frame::kStatementIndicator;
inline constexpr frame::IndicatorLayout kIndicatorLayoutQP58{
    IDD_INDICATOR, IDC_MAIN_BAR, IDC_ACTIVITY_BAR, 1000, false, true};

}  // namespace statements
