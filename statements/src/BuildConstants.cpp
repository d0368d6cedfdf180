#include "statements/BuildConstants.h"

#include "statements/Indicator.h"
#include "statements/OutPutXML.h"

namespace statements {

const BuildConstants kBuildQF54{
    &frame::kLevelQF54, "Quorvin24ToQF54.env", kGyoumuPrefixQF54, true, true, &kIndicatorLayout};
const BuildConstants kBuildQE53{
    &frame::kLevelQE53, "Quorvin24ToQE53.env", kGyoumuPrefixQP58, true, true, &kIndicatorLayout};
const BuildConstants kBuildQP58{
    &frame::kLevelQP58,   "Quorvin24ToQP58.env", kGyoumuPrefixQP58, false, false,
    &kIndicatorLayoutQP58};

const char* const kFormName = "決算書";

}  // namespace statements
