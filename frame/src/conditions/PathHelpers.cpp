/*
 * Folder and path helpers for CP932 path text: they end folders in a backslash, cut file names
 * off, create and remove chains of folders, and check a path's characters and the access to its
 * drive or share. Backslash tests go through EndsInRealBackslash or step one character at a time,
 * because a CP932 trail byte can equal the backslash byte. CreateFolderPath and RemoveFolderPath
 * both reduce a path to its folder with StripFileNameOf, end it with EndFolder, and split it with
 * RootAndRest into a drive or share root and the levels below it, which they then walk one
 * backslash at a time.
 */
#include "frame/conditions/PathHelpers.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/mbcs.h"
#include "win/paths.h"

namespace frame {
namespace {

constexpr std::size_t kMaxPath = MAX_PATH;  // 260 bytes of text

// True only when the last byte is a backslash that is not the second byte of a double-byte
// character.
bool EndsInRealBackslash(const std::string& text) {
    return !text.empty() && text.back() == '\\' && !cp932::IsTrailAt(text, text.size() - 1);
}

// The one rule for ending a folder in a backslash.
bool EndFolder(std::string& folder) {
    if (folder.empty()) return false;
    if (EndsInRealBackslash(folder)) return true;
    // A folder is lengthened only while it stays within kMaxPath bytes: a folder of 259 bytes
    // becomes 260, but one of 260 is refused.
    if (folder.size() >= kMaxPath) return false;
    folder += '\\';
    return true;
}

// Keeps the drive and directory parts and drops the file name, so "C:\a\b.txt" becomes "C:\a\".
// Text without a drive or directory, such as "b.txt", fails. "C:" fails as well, because adding
// the backslash would make it longer than the input.
bool StripFileNameOf(std::string& path) {
    if (path.empty()) return false;
    // Each buffer is sized to the whole path, so neither part can overrun it.
    std::vector<char> drive(path.size() + 3), dir(path.size() + 2);
    _splitpath(path.c_str(), drive.data(), dir.data(), nullptr, nullptr);
    std::string joined = std::string(drive.data()) + dir.data();
    if (joined.empty()) return false;
    if (!EndsInRealBackslash(joined)) {
        // The same room rule as AddBackslash with the given path's length plus one as size.
        if (joined.size() >= path.size()) return false;
        joined += '\\';
    }
    path = joined;
    return true;
}

// Splits "C:\a\b\" into the root "C:\" and the rest "a\b\". A path that PathSkipRootA finds no
// root in, such as a relative one, fails. The root returned always ends in a backslash.
bool RootAndRest(const std::string& path, std::string& root, std::string& rest) {
    const char* after = PathSkipRootA(path.c_str());
    if (!after) return false;
    rest = after;
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    if (!PathStripToRootA(buffer.data())) return false;
    root = buffer.data();
    return EndFolder(root);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           _strnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

// Returns FALSE for a null text, a negative position or a position at or past the end.
BOOL IsInDbcsChar(const char* text, int position) {
    if (!text || position < 0) return FALSE;
    std::string_view view(text);
    if (static_cast<std::size_t>(position) >= view.size()) return FALSE;
    return cp932::IsInDoubleByte(view, static_cast<std::size_t>(position)) ? TRUE : FALSE;
}

// size counts the whole buffer including its NUL, so a byte can be added only when length + 2 <=
// size. With size 10, a text of 8 bytes is ended and one of 9 is refused. A text that already ends
// in a real backslash succeeds whatever the size.
BOOL AddBackslash(char* path, std::size_t size) {
    if (!path || !*path) return FALSE;
    std::size_t length = std::strlen(path);
    if (EndsInRealBackslash(path)) return TRUE;
    if (size == 0 || length >= size - 1) return FALSE;
    path[length] = '\\';
    path[length + 1] = '\0';
    return TRUE;
}

BOOL StripFileName(char* path) {
    if (!path || !*path) return FALSE;
    std::string text = path;
    if (!StripFileNameOf(text)) return FALSE;
    // Writing in place is possible because StripFileNameOf never makes the text longer than it
    // was.
    std::memcpy(path, text.c_str(), text.size() + 1);  // never longer than the given path + 1
    return TRUE;
}

BOOL CopyFolderPath(const char* path, char* out, std::size_t size) {
    if (!path || !out || size == 0) return FALSE;
    std::size_t length = std::strlen(path);
    // out must be able to hold the whole input path, even though the folder written to it is
    // shorter.
    if (length + 1 > size) return FALSE;
    std::string text = path;
    if (!StripFileNameOf(text) || text.size() + 1 > size) return FALSE;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return TRUE;
}

// Makes every missing level below the root, top down: "C:\a\b\f.txt" gives root "C:\" and rest
// "a\b\", so "C:\a\" and then "C:\a\b\" are created when they are absent. If any step fails, the
// folders this call made are removed and the call returns FALSE.
BOOL CreateFolderPath(const char* path) {
    if (!path || !*path) return FALSE;
    std::string folder = path;
    if (!StripFileNameOf(folder) || !EndFolder(folder)) return FALSE;
    if (folder.size() > kMaxPath) return FALSE;
    std::string root, rest;
    if (!RootAndRest(folder, root, rest)) return FALSE;
    // Nothing can be made on a drive or share that is not there.
    if (!PathIsDirectoryA(root.c_str())) return FALSE;

    // Undo exactly what this call made, deepest first; a folder that was there before is never
    // touched, even if it appeared while we worked.
    std::vector<std::string> created;
    auto rollback = [&created]() {
        for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryA(it->c_str());
        return FALSE;
    };
    // Stepping by whole characters means each backslash found closes one folder level, and current
    // is that level's full path.
    for (std::size_t i = 0; i < rest.size(); i += cp932::CharLength(rest, i)) {
        if (rest[i] != '\\' || cp932::IsTrailAt(rest, i)) continue;
        std::string current = root + rest.substr(0, i);
        if (!EndFolder(current)) return rollback();
        if (PathIsDirectoryA(current.c_str())) continue;
        if (!CreateDirectoryA(current.c_str(), nullptr)) return rollback();
        created.push_back(current);
    }
    return TRUE;
}

// The three extra arguments are ignored.
BOOL CreateFolderPath(const char* path, int /*grantFlag*/, char* /*out*/, std::size_t /*outSize*/) {
    return CreateFolderPath(path);
}

// Removes folders upward from the deepest level. Without kept, it removes only the deepest level
// that exists and returns at once. With kept, it removes every existing level until it reaches
// kept's own folder, which stays. For "C:\a\b\c\x.txt" with kept "C:\a\", it removes "C:\a\b\c\"
// and then "C:\a\b\", and stops at "a".
BOOL RemoveFolderPath(const char* path, const char* kept) {
    if (!path || !*path) return FALSE;
    std::string folder = path;
    if (!StripFileNameOf(folder) || !EndFolder(folder)) return FALSE;
    std::string keptFolder;
    if (kept) {
        keptFolder = kept;
        if (keptFolder.size() >= kMaxPath + 1 || !StripFileNameOf(keptFolder) ||
            !EndFolder(keptFolder)) {
            return FALSE;
        }
    }
    std::string root, rest;
    if (!RootAndRest(folder, root, rest)) return FALSE;
    if (folder.size() > kMaxPath) return FALSE;
    std::string keptRoot, keptRest;
    if (kept) {
        if (!RootAndRest(keptFolder, keptRoot, keptRest)) return FALSE;
        // kept must be on the same root and be an ancestor of the folder, compared without case;
        // otherwise nothing is removed.
        if (_stricmp(root.c_str(), keptRoot.c_str()) != 0 || !StartsWithNoCase(rest, keptRest)) {
            return FALSE;
        }
    }
    // A rest shorter than two bytes holds no level that could be removed.
    if (rest.size() < 2) return TRUE;
    // Backwards over the part after the root, never taking a trail byte for a backslash.
    std::vector<std::size_t> backslashes;
    for (std::size_t i = 0; i < rest.size(); i += cp932::CharLength(rest, i)) {
        if (rest[i] == '\\' && i >= 1) backslashes.push_back(i);
    }
    for (auto it = backslashes.rbegin(); it != backslashes.rend(); ++it) {
        std::size_t i = *it;
        std::string prefix = rest.substr(0, i);
        if (kept && prefix.size() + 1 == keptRest.size() &&
            _strnicmp(prefix.c_str(), keptRest.c_str(), prefix.size()) == 0) {
            return TRUE;
        }
        std::string current = root + prefix;
        if (!EndFolder(current)) return FALSE;
        if (PathIsDirectoryA(current.c_str())) {
            // Removal fails, and so ends the call, when a folder still holds anything.
            if (!RemoveDirectoryA(current.c_str())) return FALSE;
            if (!kept) return TRUE;
        }
    }
    return TRUE;
}

// Rejects control bytes and doubled backslashes after the start. For "C:\a:b" the text checked is
// the part after the first colon, "\a:b", so a second colon fails. For a path starting with "\\",
// a colon anywhere after that pair fails.
BOOL CheckPathChars(CString path) {
    std::string_view text = path.view();
    // Control bytes are never part of a double-byte character.
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return FALSE;
    }
    std::string_view rest;
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        if (cp932::FindText(text, "\\\\", 3) != cp932::npos) return FALSE;
        rest = text.substr(2);
    } else {
        if (cp932::FindText(text, "\\\\", 1) != cp932::npos) return FALSE;
        std::size_t colon = cp932::Find(text, ':');
        rest = colon == cp932::npos ? text : text.substr(colon + 1);
    }
    return cp932::FindAnyOf(rest, "/:,;*?\"><|") == cp932::npos ? TRUE : FALSE;
}

// The folder part keeps its closing backslash; a path without a backslash gives an empty folder
// part and the whole path as its file part.
CString GetFolderPart(CString path) {
    int last = path.ReverseFind('\\');
    return last < 0 ? CString() : path.Left(last + 1);
}

CString GetFilePart(CString path) {
    int last = path.ReverseFind('\\');
    return last < 0 ? path : path.Mid(last + 1);
}

BOOL IsDriveUsable(char letter, int mode) {
    bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter) return FALSE;
    // Builds the root "X:\" in upper case for the drive-type query and the access check.
    char root[4] = {static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter), ':', '\\', 0};
    switch (GetDriveTypeA(root)) {
        case DRIVE_UNKNOWN:
        case DRIVE_CDROM:
        case DRIVE_RAMDISK:
            return FALSE;
        case DRIVE_REMOVABLE:
        case DRIVE_FIXED:
        case DRIVE_REMOTE:
            // mode is passed straight to _access, so 6 asks for read and write access to the drive
            // root.
            return _access(root, mode) != -1 ? TRUE : FALSE;
        default:
            return TRUE;
    }
}

// For a "\\server\share\..." path, only "\\server\share" is tested for read and write access. For
// any other path, only the first byte is taken as a drive letter, and only that drive's root is
// tested.
BOOL IsPathAccessible(CString path) {
    std::string_view text = path.view();
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        std::size_t serverEnd = cp932::Find(text, '\\', 3);
        if (serverEnd == cp932::npos) return FALSE;
        std::size_t shareEnd = cp932::Find(text, '\\', serverEnd + 1);
        std::string share(text.substr(0, shareEnd == cp932::npos ? text.size() : shareEnd));
        return _access(share.c_str(), 6) != -1 ? TRUE : FALSE;
    }
    std::size_t doubled = cp932::FindText(text, "\\\\", 1);
    if (doubled != cp932::npos) return FALSE;
    if (text.empty()) return FALSE;
    char first = text[0];
    bool isLetter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (!isLetter) return FALSE;
    return IsDriveUsable(first, 6);
}

}  // namespace frame
