// The constants by which the statement programs differ: the corporate-tax program, its
// group-aggregation build and the consolidated-tax program are the same sources run with one row
// or another.
#pragma once

#include "frame/run/ProgramLevel.h"

namespace frame {
struct IndicatorLayout;
}

namespace statements {

struct BuildConstants {
    const frame::ProgramLevelRule* level;  // the program's key in MerrowDef.ini
    const char* settingsFile;              // in the product's settings folder
    const char* gyoumuPrefix;              // GYOUMUPREFIX of the exchange file
    // The conditions offer the general-ledger detail, and the settings line keeps that choice.
    bool ledgerChoice;
    // A window that does not open the year adds the retained earnings brought into it to the
    // profit-brought-forward line.
    bool broughtForward;
    const frame::IndicatorLayout* indicator;  // the progress dialog and its scale
};

extern const BuildConstants kBuildQF54;
extern const BuildConstants kBuildQE53;
extern const BuildConstants kBuildQP58;

// The form name: caption of the link connection and of every message box of the programs.
extern const char* const kFormName;

}  // namespace statements
