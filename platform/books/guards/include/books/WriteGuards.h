// Which files of the accounting product a link program must never write. The books stand-in
// registers its places when it opens the books and hands the class library's file layer a guard
// that asks `GuardedPlaceOf` before every write (`classlib/WriteGuard.h`); the output-path checks
// use the answer to name the place to the user. Paths are Linux paths (UTF-8).
#pragma once

#include <optional>
#include <string>

namespace books {

// The places no write of a link program may land in, registered when the books are opened:
// the books file itself, the home that holds them (everything in it but the folder opened to
// writes), its settings folder and the programs' folder (the files directly in it).
enum class GuardedPlace { None, Books, Home, Settings, Programs };
// Forgets every registered place; the next books opened register theirs.
void ClearWriteGuards();
// Registers a place, resolved (links followed) now.
void GuardFromWrites(const std::string& linuxPath, GuardedPlace place);
// A folder of the home that stays open to writes (its output folder), resolved now; it opens
// nothing when it resolves to the home itself or outside it.
void OpenToWrites(const std::string& linuxFolder);
// Where the path lands, every link followed (a dangling one to the file it would create) and
// ".." taken after the part that exists; a place reached by a second name (a bind mount, another
// case) counts as that place; a path that cannot be resolved counts as the home.
GuardedPlace GuardedPlaceOf(const std::string& linuxPath);
// The same path resolved, or nothing when it cannot be.
std::optional<std::string> ResolvedTarget(const std::string& linuxPath);
// While one lives, writes of its thread may land in the settings folder: only the settings code
// holds one, so a path a user typed never reaches the settings.
class SettingsWrites {
public:
    SettingsWrites();
    ~SettingsWrites();
    SettingsWrites(const SettingsWrites&) = delete;
    SettingsWrites& operator=(const SettingsWrites&) = delete;
};

}  // namespace books
