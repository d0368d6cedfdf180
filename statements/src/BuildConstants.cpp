/*
 * Defines the build constants of the three statement programs. Each one pairs its program's level
 * rule with that row's settings file, a GYOUMUPREFIX, two flags and an indicator layout. Every
 * level rule uses the same value "1", the current directory and the caller window as owner, and
 * takes its caption from its own row. QF54 and QE53 set both flags and share kIndicatorLayout,
 * while QP58 clears both flags and uses its own layout.
 */
#include "statements/BuildConstants.h"

#include "statements/Indicator.h"
#include "statements/OutPutXML.h"
#include "statements/ProgramRow.h"

namespace statements {
namespace {

// Each program's key in MerrowDef.ini.
const frame::ProgramLevelRule kLevelQF54{
    row::kQuorvin24ToQf54.level, "1", frame::LevelFolder::CurrentDirectory,
    frame::LevelOwner::CallerWindow, row::kQuorvin24ToQf54.caption};
const frame::ProgramLevelRule kLevelQE53{
    row::kQuorvin24ToQe53.level, "1", frame::LevelFolder::CurrentDirectory,
    frame::LevelOwner::CallerWindow, row::kQuorvin24ToQe53.caption};
const frame::ProgramLevelRule kLevelQP58{
    row::kQuorvin24ToQp58.level, "1", frame::LevelFolder::CurrentDirectory,
    frame::LevelOwner::CallerWindow, row::kQuorvin24ToQp58.caption};

}  // namespace

const BuildConstants kBuildQF54{
    &kLevelQF54, row::kQuorvin24ToQf54.settings, kGyoumuPrefixQF54, true, true, &kIndicatorLayout};
// QE53 takes the QP58 prefix, so its file carries the same GYOUMUPREFIX as the group-aggregation
// build while keeping the QF54 flags and layout.
const BuildConstants kBuildQE53{
    &kLevelQE53, row::kQuorvin24ToQe53.settings, kGyoumuPrefixQP58, true, true, &kIndicatorLayout};
const BuildConstants kBuildQP58{
    &kLevelQP58, row::kQuorvin24ToQp58.settings, kGyoumuPrefixQP58, false,
    false,       &kIndicatorLayoutQP58};

// The three builds share the dialog, and with it its caption.
const char* const kFormName = row::kQuorvin24ToQf54.caption;

}  // namespace statements
