/*
 * Reads test switches from environment variables on every call, so a change to the environment
 * takes effect at the next call; an unset variable reads as empty.
 */
#include "classlib/TestHooks.h"

#include <cstdlib>

namespace classlib::hooks {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool DialogMissing(UINT id) {
    const std::string listed = Variable("LINK_MISSING_DIALOGS");
    if (listed.empty()) return false;
    // Wrapping both sides in commas matches whole ids only: in "12,34", id 3 is not found but 34
    // is.
    const std::string list = "," + listed + ",";
    return list.find("," + std::to_string(id) + ",") != std::string::npos;
}

std::string HoldCommitFile() {
    return Variable("LINK_HOLD_COMMIT");
}

bool UnnamedFilesRefused() {
    return Variable("LINK_NO_UNNAMED_FILES") == "1";
}

std::string GuiReportFile() {
    return Variable("LINK_GUI_REPORT");
}

std::string ScriptReportFile() {
    return Variable("LINK_SCRIPT_REPORT");
}

bool JournalWalked() {
    return Variable("LINK_JOURNAL_WALKED") == "1";
}

}  // namespace classlib::hooks
