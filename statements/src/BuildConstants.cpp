#include "statements/BuildConstants.h"

#include "statements/Indicator.h"
#include "statements/OutPutXML.h"

namespace statements {
namespace {

// Each program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevelQF54{"QF54", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};
const frame::ProgramLevelRule kLevelQE53{"QE53", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};
const frame::ProgramLevelRule kLevelQP58{"QP58", "1", frame::LevelFolder::CurrentDirectory,
                                         frame::LevelOwner::CallerWindow, "決算書"};

}  // namespace

const BuildConstants kBuildQF54{&kLevelQF54, "Quorvin24ToQF54.env", kGyoumuPrefixQF54, true,
                                true,        &kIndicatorLayout};
const BuildConstants kBuildQE53{&kLevelQE53, "Quorvin24ToQE53.env", kGyoumuPrefixQP58, true,
                                true,        &kIndicatorLayout};
const BuildConstants kBuildQP58{&kLevelQP58, "Quorvin24ToQP58.env", kGyoumuPrefixQP58, false,
                                false,       &kIndicatorLayoutQP58};

const char* const kFormName = "決算書";

}  // namespace statements
