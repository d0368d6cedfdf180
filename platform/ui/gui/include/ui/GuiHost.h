// The GUI host (LINK_UI=gui): shows the window model as real windows with wxWidgets on GTK and
// feeds what the user does back through classlib/Actions.h, so keys reach the program's
// PreTranslateMessage first and the class library's dialog keys after it, as under the script
// host. It is built as the module link_ui_gui.so, which a program opens from its own folder only
// when it shows windows (see ui/GuiModule.h).
#pragma once

#include <memory>
#include <string>

#include "ui/Session.h"

namespace ui {

// Null with `error` set when no display can be opened.
std::unique_ptr<Host> MakeGuiHost(std::string& error);

}  // namespace ui
