// The GUI host lives in a module of its own beside the programs, so a scripted run never maps
// the toolkit's libraries.
#pragma once

#include <string>

#include "ui/Session.h"

namespace ui {

// The module's file name; it is looked for in the executable's folder.
inline constexpr const char* kGuiHostModule = "link_ui_gui.so";

// Opens the module beside the executable and answers its host factory; null with `error` set
// when the module is missing or cannot be loaded. The module stays loaded for the process's life.
GuiHostFactory LoadGuiHostModule(std::string& error);

}  // namespace ui
