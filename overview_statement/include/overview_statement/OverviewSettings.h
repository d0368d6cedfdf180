// The overview settings file: one per user, data set and edition in the product's settings
// folder, holding the last to month, the tax-inclusive choice, the output path and the user's
// account-to-item assignments. It is rewritten whole on every save.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "overview_statement/Records.h"

namespace overview_statement {

// "QM59_G_%s_%d_%s.env" or "QM55_G_%s_%d_%s.env" of user, first selected number and data-ID text.
std::string SettingsFileName(int edition, const std::string& userId, long firstNo,
                             const std::string& dataIdText);

// The whole file text: `conditions` is the values line of the conditions, "to month/tax-inclusive
// flag/business kind/path", as the conditions dialog composes it.
std::string FormatSettings(const std::string& conditions, const AssignmentList& assignments);

struct ParsedSettings {
    // The values line under "[P1]", when it is there with its three numbers and "[終了]" after it.
    std::optional<std::string> conditions;
    bool assignmentsFound = false;  // "[P2/P3]" closed by "[終了]"
    AssignmentList assignments;
};
// Reads what the file holds; a damaged part is read as far as it goes.
ParsedSettings ParseSettings(std::string_view text);

}  // namespace overview_statement
