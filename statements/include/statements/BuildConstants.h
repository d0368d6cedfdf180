// The constants by which the corporate-tax program and its group-aggregation build differ; the
// two executables are the same sources with one row or the other.
#pragma once

#include "frame/ProgramLevel.h"

namespace statements {

struct BuildConstants {
    const frame::ProgramLevelRule* level;  // the program's key in MerrowDef.ini
    const char* settingsFile;              // in the product's settings folder
    const char* gyoumuPrefix;              // GYOUMUPREFIX of the exchange file
};

extern const BuildConstants kBuildQF54;
extern const BuildConstants kBuildQE53;

// The form name: caption of the link connection and of every message box of both builds.
extern const char* const kFormName;

}  // namespace statements
