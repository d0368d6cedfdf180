#include "ui/GuiModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "win/mbcs.h"
#include "win/paths.h"

namespace ui {
namespace {

std::optional<std::filesystem::path> ExecutableFolder() {
    std::vector<char> buffer(512);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::optional<std::string> linuxPath = win::ToLinuxPath(buffer.data());
    if (!linuxPath) return std::nullopt;
    return std::filesystem::path(*linuxPath).parent_path();
}

}  // namespace

GuiHostFactory LoadGuiHostModule(std::string& error) {
    static GuiHostFactory loaded = nullptr;
    if (loaded) return loaded;
    std::optional<std::filesystem::path> folder = ExecutableFolder();
    if (!folder) {
        error = "the GUI host cannot be loaded: the program's own folder is unknown";
        return nullptr;
    }
    std::string path = (*folder / kGuiHostModule).string();
    // Bound now, so a symbol the module misses is reported here and not as a crash later; never
    // closed, because the toolkit's exit handlers and the leak check need its code till the end.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        error = "the GUI host cannot be loaded from " + path + ": " +
                (reason ? reason : "unknown error") +
                "; set LINK_UI=script:FILE to run the program from a script";
        return nullptr;
    }
    using Entry = GuiHostFactory (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, "LinkGuiHostFactory"));
    GuiHostFactory factory = entry ? entry() : nullptr;
    if (!factory) {
        error = "the GUI host cannot be loaded from " + path + ": it has no host factory";
        return nullptr;
    }
    loaded = factory;
    return loaded;
}

}  // namespace ui
