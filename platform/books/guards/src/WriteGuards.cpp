// The places of the product no write may land in, and the guard the class library's file layer
// asks before every write. Registering them is the open books' work when they open.
#include "books/WriteGuards.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace books {
namespace {

struct Guard {
    std::string path;
    GuardedPlace place;
};
std::mutex guardMutex;
std::vector<Guard> guards;
std::vector<std::string> openFolders;
thread_local int settingsWrites = 0;

bool IsAtOrUnder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    std::string prefix = folder == "/" ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The longest part of the path that exists through realpath, the rest appended with "." and
// ".." taken as written (nothing of it exists, so no link can stand in it).
std::optional<std::string> ResolveExistingPart(const std::string& linuxPath) {
    std::string existing = linuxPath;
    std::vector<std::string> rest;
    while (!existing.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(existing.c_str(), nullptr),
                                                         &std::free);
        if (real) {
            std::string out = real.get();
            for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
                if (it->empty() || *it == ".") continue;
                if (*it == "..") {
                    out = ParentOf(out);
                } else {
                    out += (out == "/" ? "" : "/") + *it;
                }
            }
            return out;
        }
        std::size_t slash = existing.rfind('/');
        if (slash == std::string::npos) {
            // Not even the current folder resolves (it was removed): nothing to resolve against.
            if (existing == ".") return std::nullopt;
            rest.push_back(existing);
            existing = ".";
            continue;
        }
        rest.push_back(existing.substr(slash + 1));
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolvedTarget(const std::string& linuxPath) {
    std::string path = linuxPath;
    for (int depth = 0; depth < 40; ++depth) {
        std::optional<std::string> resolved = ResolveExistingPart(path);
        if (!resolved) return std::nullopt;
        struct stat st {};
        // Only a dangling link is left unresolved by realpath: follow it to what it would create.
        if (lstat(resolved->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return resolved;
        std::string target(PATH_MAX + 1, '\0');
        ssize_t n = readlink(resolved->c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : ParentOf(*resolved) + "/" + target;
    }
    return std::nullopt;
}

void ClearWriteGuards() {
    std::lock_guard lock(guardMutex);
    guards.clear();
    openFolders.clear();
}

void GuardFromWrites(const std::string& linuxPath, GuardedPlace place) {
    std::string resolved = ResolvedTarget(linuxPath).value_or(linuxPath);
    std::lock_guard lock(guardMutex);
    guards.push_back({resolved, place});
}

void OpenToWrites(const std::string& linuxFolder) {
    std::optional<std::string> resolved = ResolvedTarget(linuxFolder);
    if (!resolved) return;
    std::lock_guard lock(guardMutex);
    openFolders.push_back(*resolved);
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The target as the registered places name it: a place reached by a second name (a bind mount,
// or another case on a file system that ignores case) is still that place, so the target is
// taken from its nearest folder that is one, guarded places before open ones.
std::string AsRegistered(const std::string& target) {
    std::vector<std::pair<std::string, struct stat>> places;
    auto add = [&](const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) places.emplace_back(path, st);
    };
    for (const Guard& guard : guards) add(guard.path);
    for (const std::string& folder : openFolders) add(folder);
    std::string path = target;
    std::string rest;
    for (;;) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            for (const auto& [place, id] : places) {
                if (SameFile(st, id)) return place + rest;
            }
        }
        std::size_t slash = path.rfind('/');
        if (path == "/" || slash == std::string::npos) return target;
        rest = path.substr(slash) + rest;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

GuardedPlace GuardedPlaceOf(const std::string& linuxPath) {
    std::optional<std::string> target = ResolvedTarget(linuxPath);
    std::lock_guard lock(guardMutex);
    if (!target) return guards.empty() ? GuardedPlace::None : GuardedPlace::Home;
    target = AsRegistered(*target);
    for (const Guard& guard : guards) {
        if (guard.place == GuardedPlace::Books && *target == guard.path) return guard.place;
    }
    for (const Guard& guard : guards) {
        if (guard.place == GuardedPlace::Settings && IsAtOrUnder(*target, guard.path)) {
            return settingsWrites > 0 && *target != guard.path ? GuardedPlace::None : guard.place;
        }
    }
    for (const Guard& guard : guards) {
        if (guard.place == GuardedPlace::Programs &&
            (*target == guard.path || ParentOf(*target) == guard.path)) {
            return guard.place;
        }
    }
    for (const Guard& guard : guards) {
        if (guard.place != GuardedPlace::Home || !IsAtOrUnder(*target, guard.path)) continue;
        // Only a folder that stands inside the home opens part of it; the settings never.
        bool open = std::any_of(openFolders.begin(), openFolders.end(), [&](const auto& folder) {
            return folder != guard.path && IsAtOrUnder(folder, guard.path) &&
                   IsAtOrUnder(*target, folder) && *target != folder;
        });
        if (!open) return guard.place;
    }
    return GuardedPlace::None;
}

SettingsWrites::SettingsWrites() {
    ++settingsWrites;
}

SettingsWrites::~SettingsWrites() {
    --settingsWrites;
}

}  // namespace books
