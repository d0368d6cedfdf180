/*
 * Emulates Windows ANSI path and file calls on Linux by mapping drive letters and "\\server\share"
 * roots to Linux folders. The mapping table is parsed on first use from the LINK_DRIVES
 * environment variable, a ';'-separated list of "key=/folder[:type]" entries, and is held in a
 * shared_ptr under a mutex; ReloadDriveTable swaps in a freshly parsed table. ToLinuxPath splits a
 * Windows path into its root and components, looks up the root's folder and joins the components
 * under it, converting CP932 names to UTF-8. ToDrivePath goes the other way by picking the mapping
 * with the longest root that contains the path. The exported Win32 and C runtime functions convert
 * their arguments with these two and then call POSIX stat, mkdir, rmdir, access, chdir, getcwd or
 * readlink.
 */
#include "win/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "win/mbcs.h"

namespace win {
namespace {

// One table entry: a nonzero letter makes it a drive, otherwise server and share name a UNC root;
// the root is stored already normalized.
struct Mapping {
    char letter = 0;     // 'A'..'Z'; 0 for a share
    std::string server;  // CP932, for a share
    std::string share;
    std::string root;  // Linux folder, "/" or without a trailing '/'
    // The value GetDriveTypeA reports; ParseEntry switches the default to DRIVE_REMOTE for shares
    // and to any type word given after the folder.
    UINT type = DRIVE_FIXED;
};

using DriveTable = std::vector<Mapping>;

// Only ASCII letters count, so bytes of double-byte CP932 characters are never taken as drive
// letters.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char UpperLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Collapses repeated '/', "." and ".." (never above the root) of an absolute Linux path.
std::string NormalizeLinux(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    // Walks the slices between slashes; empty slices from "//" and "." are dropped and ".." pops
    // one. Example: "/a//b/../c/." keeps a and c, giving "/a/c".
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    // Every slice dropped, as for "/" or "/..", leaves the root itself.
    return out.empty() ? "/" : out;
}

// Words accepted after the last ':' of an entry; anything else returns nullopt, so that colon
// stays part of the folder.
std::optional<UINT> TypeFromWord(std::string_view word) {
    if (word == "fixed") return DRIVE_FIXED;
    if (word == "removable") return DRIVE_REMOVABLE;
    if (word == "remote") return DRIVE_REMOTE;
    if (word == "cdrom") return DRIVE_CDROM;
    if (word == "ramdisk") return DRIVE_RAMDISK;
    return std::nullopt;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits "\\server\share" (either separator) into its two names; false for anything else.
bool SplitShareName(std::string_view text, std::string& server, std::string& share) {
    if (text.size() < 2 || !IsSeparator(text[0]) || !IsSeparator(text[1])) return false;
    std::size_t sep = cp932::FindAnyOf(text, "\\/", 2);
    if (sep == cp932::npos) return false;
    server = std::string(text.substr(2, sep - 2));
    share = std::string(text.substr(sep + 1));
    // The share name may hold no further separator, so "\\srv\a\b" is rejected as a key.
    return !server.empty() && !share.empty() && cp932::FindAnyOf(share, "\\/") == cp932::npos;
}

// Parses one "key=target" entry; a one-character key is a drive letter, a longer one a share.
// Example: "d=/mnt/data:removable" gives letter D, root "/mnt/data", type DRIVE_REMOVABLE, while
// "\\srv\pub=/srv/pub" gives a DRIVE_REMOTE share.
std::optional<Mapping> ParseEntry(std::string_view entry) {
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = entry.substr(0, eq);
    std::string_view target = entry.substr(eq + 1);
    Mapping m;
    bool isShare = key.size() > 1;
    m.type = isShare ? DRIVE_REMOTE : DRIVE_FIXED;
    // Linux paths may hold ':', so only a known word after the last one is a type.
    if (std::size_t colon = target.rfind(':'); colon != std::string_view::npos) {
        if (auto type = TypeFromWord(target.substr(colon + 1))) {
            m.type = *type;
            target = target.substr(0, colon);
        }
    }
    // The folder must be absolute once any type word is removed.
    if (target.empty() || target[0] != '/') return std::nullopt;
    m.root = NormalizeLinux(target);
    if (!isShare) {
        if (key.size() != 1 || !IsAsciiLetter(key[0])) return std::nullopt;
        m.letter = UpperLetter(key[0]);
        return m;
    }
    // The key is converted from UTF-8 to CP932 so it compares against the CP932 paths callers pass
    // in.
    if (!SplitShareName(cp932::FromUtf8(key), m.server, m.share)) return std::nullopt;
    return m;
}

bool SameKey(const Mapping& a, const Mapping& b) {
    // A drive and a share never match, since one letter is zero and the other is not.
    if (a.letter || b.letter) return a.letter == b.letter;
    return cp932::EqualsNoCase(a.server, b.server) && cp932::EqualsNoCase(a.share, b.share);
}

// A null spec yields only the default Z: entry. Entries are trimmed of spaces, bad ones are
// reported on stderr and skipped, and a later entry with the same key replaces the earlier one in
// place.
DriveTable ParseDriveTable(const char* spec) {
    DriveTable table;
    std::string_view rest = spec ? spec : "";
    while (!rest.empty()) {
        std::size_t semi = rest.find(';');
        std::string_view entry = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (entry.empty()) continue;
        auto m = ParseEntry(entry);
        if (!m) {
            std::fprintf(stderr, "LINK_DRIVES: ignoring \"%.*s\"\n", static_cast<int>(entry.size()),
                         entry.data());
            continue;
        }
        auto same = std::find_if(table.begin(), table.end(),
                                 [&](const Mapping& e) { return SameKey(e, *m); });
        if (same != table.end()) {
            *same = *m;
        } else {
            table.push_back(*m);
        }
    }
    // When no entry maps Z:, Z: is added for "/", so every absolute Linux path lies under some
    // root.
    if (std::none_of(table.begin(), table.end(),
                     [](const Mapping& e) { return e.letter == 'Z'; })) {
        Mapping z;
        z.letter = 'Z';
        z.root = "/";
        table.push_back(z);
    }
    return table;
}

// Guards loadedTable; callers take a shared_ptr copy, so a table swapped out by ReloadDriveTable
// stays alive until its last holder drops it.
std::mutex tableMutex;
std::shared_ptr<const DriveTable> loadedTable;

// Parses the table on first call, under the lock so concurrent first calls parse it once.
std::shared_ptr<const DriveTable> Table() {
    std::lock_guard lock(tableMutex);
    if (!loadedTable) {
        loadedTable =
            std::make_shared<const DriveTable>(ParseDriveTable(std::getenv("LINK_DRIVES")));
    }
    return loadedTable;
}

const Mapping* FindDrive(const DriveTable& table, char letter) {
    for (const auto& m : table) {
        // Shares have letter 0 and are skipped; the wanted letter is compared upper-cased.
        if (m.letter && m.letter == UpperLetter(letter)) return &m;
    }
    return nullptr;
}

const Mapping* FindShare(const DriveTable& table, std::string_view server, std::string_view share) {
    for (const auto& m : table) {
        if (!m.letter && cp932::EqualsNoCase(m.server, server) &&
            cp932::EqualsNoCase(m.share, share)) {
            return &m;
        }
    }
    return nullptr;
}

// A Windows path taken apart: its root and the components after it.
struct WinPath {
    // Drive is "C:\x", Share "\\srv\pub\x", DriveRelative "C:x" or "C:", CurrentRoot "\x",
    // Relative "x".
    enum class Kind { Drive, Share, DriveRelative, CurrentRoot, Relative } kind = Kind::Relative;
    char letter = 0;
    std::string server, share;
    // A view into the parsed path, so that path must outlive the WinPath.
    std::string_view rest;  // after the root
};

// Example: "\\srv\pub\a\b" gives server "srv", share "pub", rest "a\b"; "\\srv\pub" gives an empty
// rest, while "\\srv" or "\\\pub" gives nullopt.
std::optional<WinPath> ParseWinPath(std::string_view path) {
    WinPath wp;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        wp.kind = WinPath::Kind::Share;
        std::size_t s1 = cp932::FindAnyOf(path, "\\/", 2);
        if (s1 == cp932::npos) return std::nullopt;
        std::size_t s2 = cp932::FindAnyOf(path, "\\/", s1 + 1);
        wp.server = std::string(path.substr(2, s1 - 2));
        wp.share = std::string(path.substr(s1 + 1, s2 == cp932::npos ? cp932::npos : s2 - s1 - 1));
        if (wp.server.empty() || wp.share.empty()) return std::nullopt;
        wp.rest = s2 == cp932::npos ? std::string_view() : path.substr(s2 + 1);
    } else if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        wp.letter = UpperLetter(path[0]);
        // "C:" alone is not rooted, so it becomes DriveRelative with an empty rest.
        bool rooted = path.size() >= 3 && IsSeparator(path[2]);
        wp.kind = rooted ? WinPath::Kind::Drive : WinPath::Kind::DriveRelative;
        wp.rest = path.substr(rooted ? 3 : 2);
    } else if (!path.empty() && IsSeparator(path[0])) {
        wp.kind = WinPath::Kind::CurrentRoot;
        wp.rest = path.substr(1);
    } else {
        wp.rest = path;
    }
    return wp;
}

std::vector<std::string_view> SplitComponents(std::string_view rest) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    // Using <= lets the last component, which has no separator after it, be taken; empty pieces
    // from doubled or trailing separators are dropped, so "a\\b/" gives a and b.
    while (i <= rest.size()) {
        std::size_t end = cp932::FindAnyOf(rest, "\\/", i);
        if (end == cp932::npos) end = rest.size();
        if (end > i) parts.push_back(rest.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// The Linux path below `root` for the components of `rest`; ".." never climbs above the root,
// as on Windows.
std::string JoinUnderRoot(const std::string& root, std::string_view rest) {
    std::vector<std::string_view> kept;
    for (auto part : SplitComponents(rest)) {
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (part != ".") {
            kept.push_back(part);
        }
    }
    std::string out = root;
    for (auto part : kept) {
        // Only the root "/" already ends in '/', so this avoids "//" there and adds the separator
        // elsewhere. Example: root "/mnt/d" with rest "a\..\..\b" keeps only b and gives
        // "/mnt/d/b".
        if (out.back() != '/') out += '/';
        out += cp932::ToUtf8(part);
    }
    return out;
}

std::optional<std::string> CurrentDrivePath() {
    // getcwd with a null buffer allocates the result, which the unique_ptr frees.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd) return std::nullopt;
    std::string drive = ToDrivePath(cwd.get());
    // An empty drive path means no mapping covers the current folder.
    if (drive.empty()) return std::nullopt;
    return drive;
}

// The root of a drive path such as "X:\..." or "\\server\share\...", ending in a backslash.
std::string RootOf(std::string_view drivePath) {
    if (drivePath.size() >= 2 && drivePath[1] == ':')
        return std::string(drivePath.substr(0, 2)) + "\\";
    // Share form: finds the separators after the server and after the share. Example:
    // "\\srv\pub\a" has them at 5 and 9, giving "\\srv\pub\"; with no second one the whole text
    // plus "\" is returned.
    std::size_t s1 = cp932::Find(drivePath, '\\', 2);
    std::size_t s2 = s1 == cp932::npos ? cp932::npos : cp932::Find(drivePath, '\\', s1 + 1);
    if (s2 == cp932::npos) return std::string(drivePath) + "\\";
    return std::string(drivePath.substr(0, s2 + 1));
}

std::optional<std::string> LinuxPathOf(LPCSTR path) {
    // Rejects a null pointer before a string_view is built from it.
    if (!path || !*path) return std::nullopt;
    return ToLinuxPath(path);
}

bool IsMappingRoot(const std::string& linuxPath) {
    if (linuxPath.empty() || linuxPath[0] != '/') return false;
    // Normalizing lets "/mnt/d/" or "/mnt/d/." match the stored root "/mnt/d".
    std::string normal = NormalizeLinux(linuxPath);
    auto table = Table();
    return std::any_of(table->begin(), table->end(),
                       [&](const Mapping& m) { return m.root == normal; });
}

// Copies `text` with its NUL when it fits in `size` bytes.
bool CopyOut(const std::string& text, char* buffer, std::size_t size) {
    // Writes nothing when the buffer is null or too small.
    if (!buffer || text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// The C runtime folds to lower case, which orders '_' and the like before letters.
std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    // Steps by whole characters so a trail byte that falls in 'A'..'Z' is never folded; only
    // single-byte letters are lowered.
    for (std::size_t i = 0; i < out.size(); i += cp932::CharLength(out, i)) {
        if (out[i] >= 'A' && out[i] <= 'Z' && cp932::CharLength(out, i) == 1) out[i] += 'a' - 'A';
    }
    return out;
}

// Compares at most n bytes of each string after folding, as unsigned bytes. Example: "abc" against
// "ABD" returns 'c' - 'd', that is -1.
int CompareNoCase(const char* a, const char* b, std::size_t n) {
    if (!a || !b) {
        errno = EINVAL;
        return INT_MAX;  // the C runtime's comparison error
    }
    std::string fa = ToLowerAscii(std::string_view(a, strnlen(a, n)));
    std::string fb = ToLowerAscii(std::string_view(b, strnlen(b, n)));
    for (std::size_t i = 0;; ++i) {
        int ca = i < fa.size() ? static_cast<unsigned char>(fa[i]) : 0;
        int cb = i < fb.size() ? static_cast<unsigned char>(fb[i]) : 0;
        // The bytes are equal here, so ca == 0 means both strings ended together.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

}  // namespace

void ReloadDriveTable() {
    // Parses outside the lock so readers are not held up, then swaps the pointer under it.
    auto fresh = std::make_shared<const DriveTable>(ParseDriveTable(std::getenv("LINK_DRIVES")));
    std::lock_guard lock(tableMutex);
    loadedTable = std::move(fresh);
}

// Returns nullopt for an empty path, a malformed share or an unmapped drive or share.
std::optional<std::string> ToLinuxPath(std::string_view winPath) {
    if (winPath.empty()) return std::nullopt;
    auto wp = ParseWinPath(winPath);
    if (!wp) return std::nullopt;
    auto table = Table();
    switch (wp->kind) {
        case WinPath::Kind::Drive: {
            const Mapping* m = FindDrive(*table, wp->letter);
            if (!m) return std::nullopt;
            return JoinUnderRoot(m->root, wp->rest);
        }
        case WinPath::Kind::Share: {
            const Mapping* m = FindShare(*table, wp->server, wp->share);
            if (!m) return std::nullopt;
            return JoinUnderRoot(m->root, wp->rest);
        }
        case WinPath::Kind::CurrentRoot: {
            auto cwd = CurrentDrivePath();
            if (!cwd) return std::nullopt;
            // "\x" is resolved against the current drive's root, e.g. "D:\x" when the current
            // folder is "D:\work"; the rebuilt path is of Drive or Share kind, so the recursion
            // ends there.
            return ToLinuxPath(RootOf(*cwd) + std::string(wp->rest));
        }
        case WinPath::Kind::DriveRelative: {
            // "X:name" is relative to the current folder when that is on X, else to X's root.
            auto cwd = CurrentDrivePath();
            // Example: with the current folder "C:\work", "C:a" becomes "C:\work\a" and "D:a"
            // becomes "D:\a".
            std::string base = std::string(1, wp->letter) + ":\\";
            if (cwd && cwd->size() >= 2 && (*cwd)[1] == ':' &&
                UpperLetter((*cwd)[0]) == wp->letter) {
                base = *cwd + "\\";
            }
            return ToLinuxPath(base + std::string(wp->rest));
        }
        case WinPath::Kind::Relative:
            break;
    }
    // A relative path stays relative, with "." and ".." passed through for the kernel to resolve
    // against the current folder; "a\b" gives "a/b" and an empty rest gives ".".
    std::string out;
    for (auto part : SplitComponents(wp->rest)) {
        if (!out.empty()) out += '/';
        out += cp932::ToUtf8(part);
    }
    return out.empty() ? std::string(".") : out;
}

// A relative path is made absolute against the current folder and normalized before matching; an
// empty result means no root contains it.
std::string ToDrivePath(std::string_view linuxPath) {
    if (linuxPath.empty()) return {};
    std::string absolute(linuxPath);
    if (absolute[0] != '/') {
        std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
        if (!cwd) return {};
        absolute = std::string(cwd.get()) + "/" + absolute;
    }
    std::string normal = NormalizeLinux(absolute);
    auto table = Table();
    const Mapping* best = nullptr;
    for (const auto& m : *table) {
        bool under =
            m.root == "/" || normal == m.root ||
            (normal.compare(0, m.root.size(), m.root) == 0 && normal[m.root.size()] == '/');
        // The longest containing root wins. Example: with D: at "/mnt/d" and Z: at "/",
        // "/mnt/d/x/y" picks D: and becomes "D:\x\y".
        if (under && (!best || m.root.size() > best->root.size())) best = &m;
    }
    if (!best) return {};
    // For the root "/" only the leading '/' is dropped; for longer roots the next line drops the
    // separator that follows the root.
    std::string rest = normal.substr(best->root == "/" ? 1 : best->root.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::string out = best->letter ? std::string(1, best->letter) + ":\\"
                                   : "\\\\" + best->server + "\\" + best->share + "\\";
    std::string name = cp932::FromUtf8(rest);
    std::replace(name.begin(), name.end(), '/', '\\');
    return out + name;
}

}  // namespace win

// Splits a path into "X:", the folder up to and including the last separator, the name, and the
// extension from the name's last dot; null outputs are skipped. Example: "C:\a\b.tar.gz" gives
// "C:", "\a\", "b.tar" and ".gz".
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    std::string_view p = path ? path : "";
    auto put = [](char* out, std::string_view text, std::size_t size) {
        if (!out) return;
        // Each field is cut to leave room for its NUL within the _MAX_ size given.
        text = cp932::CutAt(text, size - 1);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = '\0';
    };
    std::string_view d;
    if (p.size() >= 2 && p[1] == ':') {
        d = p.substr(0, 2);
        p.remove_prefix(2);
    }
    std::size_t lastSep = cp932::npos;
    for (std::size_t i = cp932::FindAnyOf(p, "\\/"); i != cp932::npos;
         i = cp932::FindAnyOf(p, "\\/", i + 1)) {
        lastSep = i;
    }
    std::string_view folder =
        lastSep == cp932::npos ? std::string_view() : p.substr(0, lastSep + 1);
    std::string_view name = lastSep == cp932::npos ? p : p.substr(lastSep + 1);
    std::size_t dot = cp932::ReverseFind(name, '.');
    put(drive, d, _MAX_DRIVE);
    put(dir, folder, _MAX_DIR);
    // With no dot, substr up to npos keeps the whole name and the extension is empty.
    put(fname, name.substr(0, dot), _MAX_FNAME);
    put(ext, dot == cp932::npos ? std::string_view() : name.substr(dot), _MAX_EXT);
}

// Returns a pointer just past the root: "C:\x" gives "x" and "\\srv\pub\x" gives "x", "\\srv\pub"
// gives its end; other forms, including "\\srv", give null. Only backslashes count here.
LPSTR PathSkipRootA(LPCSTR path) {
    if (!path) return nullptr;
    std::string_view p(path);
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        std::size_t s1 = cp932::Find(p, '\\', 2);
        if (s1 == cp932::npos) return nullptr;
        std::size_t s2 = cp932::Find(p, '\\', s1 + 1);
        return const_cast<LPSTR>(path + (s2 == cp932::npos ? p.size() : s2 + 1));
    }
    if (p.size() >= 3 && win::IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\') {
        return const_cast<LPSTR>(path + 3);
    }
    return nullptr;
}

// Truncates in place to the root: "C:\a\b" becomes "C:\", "\\srv\pub\a" becomes "\\srv\pub" and
// "\a" becomes "\"; "\\srv" is left as it is but still returns TRUE.
BOOL PathStripToRootA(LPSTR path) {
    if (!path || !*path) return FALSE;
    std::string_view p(path);
    if (p.size() >= 3 && win::IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\') {
        path[3] = '\0';
        return TRUE;
    }
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        std::size_t s1 = cp932::Find(p, '\\', 2);
        std::size_t s2 = s1 == cp932::npos ? cp932::npos : cp932::Find(p, '\\', s1 + 1);
        if (s2 != cp932::npos) path[s2] = '\0';
        return TRUE;
    }
    // The check above rules out an empty string, so p[0] exists.
    if (p[0] == '\\') {
        path[1] = '\0';
        return TRUE;
    }
    return FALSE;
}

BOOL PathIsDirectoryA(LPCSTR path) {
    auto os = win::LinuxPathOf(path);
    struct stat st;
    // stat follows symbolic links; an unmapped path gives FALSE.
    return os && stat(os->c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL PathFileExistsA(LPCSTR path) {
    auto os = win::LinuxPathOf(path);
    struct stat st;
    return os && stat(os->c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
    auto os = win::LinuxPathOf(path);
    // Security attributes are ignored; the 0777 mode is still reduced by the process umask.
    return os && mkdir(os->c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    auto os = win::LinuxPathOf(path);
    // The folder a drive or share stands for is its root, which Windows never removes.
    if (!os || win::IsMappingRoot(*os)) return FALSE;
    return rmdir(os->c_str()) == 0 ? TRUE : FALSE;
}

int _access(const char* path, int mode) {
    // Accepts only 0 (exists), 2 (write), 4 (read) and 6 (read and write).
    if (mode != 0 && mode != 2 && mode != 4 && mode != 6) {
        errno = EINVAL;
        return -1;
    }
    auto os = win::LinuxPathOf(path);
    if (!os) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    // On a stat failure errno is left as stat set it.
    if (stat(os->c_str(), &st) != 0) return -1;
    // Read access is granted once stat succeeds, and a folder passes any mode, so only write on a
    // file is checked with access(W_OK).
    if (S_ISDIR(st.st_mode) || (mode & 2) == 0) return 0;
    return access(os->c_str(), W_OK) == 0 ? 0 : -1;
}

// A null root means the current drive's root. "C:\", "C:" and "\\srv\pub\" report the mapping's
// type; a path with components after the root, or an unmapped root, gives DRIVE_NO_ROOT_DIR, so
// "C:\Windows" does, and relative or "\x" forms give DRIVE_UNKNOWN.
UINT GetDriveTypeA(LPCSTR rootPath) {
    std::string root;
    if (rootPath) {
        root = rootPath;
    } else {
        auto cwd = win::CurrentDrivePath();
        if (!cwd) return DRIVE_NO_ROOT_DIR;
        root = win::RootOf(*cwd);
    }
    auto wp = win::ParseWinPath(root);
    if (!wp) return DRIVE_UNKNOWN;
    auto table = win::Table();
    const win::Mapping* m = nullptr;
    using Kind = win::WinPath::Kind;
    if (wp->kind == Kind::Drive || (wp->kind == Kind::DriveRelative && wp->rest.empty())) {
        m = win::FindDrive(*table, wp->letter);
    } else if (wp->kind == Kind::Share) {
        m = win::FindShare(*table, wp->server, wp->share);
    } else {
        return DRIVE_UNKNOWN;
    }
    if (!m || !win::SplitComponents(wp->rest).empty()) return DRIVE_NO_ROOT_DIR;
    return m->type;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR, or "/tmp" when it is unset or empty, returned as a drive path.
    std::string path = win::ToDrivePath(tmp && *tmp ? tmp : "/tmp");
    if (path.empty()) return 0;
    // A final '\' that is the trail byte of a double-byte character is not a separator, so one is
    // still appended.
    if (path.back() != '\\' || cp932::IsTrailAt(path, path.size() - 1)) path += '\\';
    // When it does not fit, the needed size including the NUL is returned; on success, the length
    // without it.
    if (!win::CopyOut(path, buffer, bufferLength)) return static_cast<DWORD>(path.size() + 1);
    return static_cast<DWORD>(path.size());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    // Only the calling executable, a null module, is handled.
    if (module || !buffer || size == 0) return 0;
    std::string target(256, '\0');
    for (;;) {
        // readlink writes no NUL and truncates silently, so a result that fills the buffer is
        // retried with twice the space until it is shorter.
        ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0) return 0;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    std::string path = win::ToDrivePath(target);
    if (path.empty()) return 0;
    if (win::CopyOut(path, buffer, size)) return static_cast<DWORD>(path.size());
    // Too small: Windows fills the buffer with what fits and answers its size.
    std::string_view cut = cp932::CutAt(path, size - 1);
    std::copy(cut.begin(), cut.end(), buffer);
    buffer[cut.size()] = '\0';
    return size;
}

char* _getcwd(char* buffer, int maxLen) {
    auto cwd = win::CurrentDrivePath();
    if (!cwd) {
        errno = ENOENT;
        return nullptr;
    }
    // With a null buffer the result is allocated with malloc, at least maxLen bytes, and the
    // caller frees it with free.
    if (!buffer) {
        std::size_t size = std::max(cwd->size() + 1, static_cast<std::size_t>(std::max(maxLen, 0)));
        auto* out = static_cast<char*>(std::malloc(size));
        if (!out) return nullptr;
        std::memcpy(out, cwd->c_str(), cwd->size() + 1);
        return out;
    }
    // A buffer given with a size of zero or less, or too small for the path and its NUL, is an
    // ERANGE error.
    if (maxLen <= 0 || !win::CopyOut(*cwd, buffer, static_cast<std::size_t>(maxLen))) {
        errno = ERANGE;
        return nullptr;
    }
    return buffer;
}

int _chdir(const char* path) {
    auto os = win::LinuxPathOf(path);
    if (!os) {
        errno = ENOENT;
        return -1;
    }
    // chdir's own errno is kept on failure.
    return chdir(os->c_str()) == 0 ? 0 : -1;
}

int _stricmp(const char* a, const char* b) {
    // The largest size_t lets strnlen read the whole string.
    return win::CompareNoCase(a, b, static_cast<std::size_t>(-1));
}

int _strnicmp(const char* a, const char* b, std::size_t n) {
    return win::CompareNoCase(a, b, n);
}
