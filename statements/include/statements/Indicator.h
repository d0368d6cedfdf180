// The statement links' progress dialog: the shared one on the 0..10000 scale under their
// resource 131 and bars 1016 and 1017.
#pragma once

#include "frame/Indicator.h"

namespace statements {

using frame::ClIndicator;

constexpr UINT IDD_INDICATOR = frame::kStatementIndicator.templateId;
constexpr int IDC_MAIN_BAR = frame::kStatementIndicator.mainBarId;
constexpr int IDC_ACTIVITY_BAR = frame::kStatementIndicator.activityBarId;
constexpr int kProgressUnits = frame::kStatementIndicator.units;
inline constexpr const frame::IndicatorLayout& kIndicatorLayout = frame::kStatementIndicator;

}  // namespace statements
