// The environment variables through which tests reach inside a run, read here and nowhere else.
// None of them is set in a user's run; each only widens or records what the run does anyway.
//
//   LINK_MISSING_DIALOGS=ID[,ID...]  the dialog resources of these ids count as missing, so a
//                                    dialog cannot be created (the failure a damaged program
//                                    would meet).
//   LINK_HOLD_COMMIT=FILE            every commit of a written file first creates FILE and waits,
//                                    a minute at most, until the test removes it.
//   LINK_NO_UNNAMED_FILES=1          every file written is made as on a file system without unnamed
//                                    files: under a name of passage, then its temporary name.
//   LINK_GUI_REPORT=FILE             the screen host appends what each shown window holds to FILE.
//   LINK_SCRIPT_REPORT=FILE          the script host appends to FILE what the modal window holds
//                                    as it opens and after each action: every control's place,
//                                    styles, state and focus.
//   LINK_JOURNAL_WALKED=1            the consumption-tax link walks the journal lines that are no
//                                    taxable purchase itself, as it does where their sums could
//                                    reach the amount's limit, instead of taking those sums from
//                                    the journal's one read.
#pragma once

#include <string>

#include "win/types.h"

namespace classlib::hooks {

// Whether the test made the dialog resource `id` missing.
bool DialogMissing(UINT id);
// The file a commit holds on; empty when commits do not wait.
std::string HoldCommitFile();
// Whether writes take the way of a file system without unnamed files.
bool UnnamedFilesRefused();
// The file the screen host reports into; empty when it reports nothing.
std::string GuiReportFile();
// The file the script host reports into; empty when it reports nothing.
std::string ScriptReportFile();
// Whether the consumption-tax link walks the journal instead of announcing its walk.
bool JournalWalked();

}  // namespace classlib::hooks
