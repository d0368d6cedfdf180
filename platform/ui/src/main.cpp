#include "ui/Session.h"

int main(int argc, char** argv) {
    return ui::RunApplication(argc, argv);
}

// The toolkit keeps caches for the life of the process; a sanitizer build reports only our leaks.
// The leak checker reads these from the executable at start, before the GUI host module is
// opened, so they live here and not in the module.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\n"
           "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n"
           "leak:libwx_\nleak:libatk\nleak:libdbus\nleak:libepoxy\nleak:libgdk_pixbuf\n";
}
