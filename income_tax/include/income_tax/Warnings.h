// The warnings the run shows after a written file: limits exceeded and characters the target
// cannot import, by income kind, form and the flags the section writers set.
#pragma once

#include <string>
#include <vector>

#include "income_tax/Records.h"
#include "win/types.h"

namespace income_tax {

// The texts of the boxes, in the order they are shown.
std::vector<std::string> WarningTexts(short incomeKind, BYTE form, const WarningFlags& flags);
// Shows them, owned by `owner`, captioned "所得税", with the warning icon.
void ShowWarnings(HWND owner, short incomeKind, BYTE form, const WarningFlags& flags);

}  // namespace income_tax
