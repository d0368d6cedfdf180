/*
 * Answers GetPrivateProfileStringA from INI-style text read from a Windows path mapped onto Linux.
 * ReadWholeFile maps the path with ToLinuxPath, opens it without blocking, accepts only a regular
 * file and reads it to the end. IsReadableProfile reports only whether that read succeeds.
 * FindValue scans the text line by line for a section header and a key, comparing names without
 * regard to ASCII case and searching CP932-aware so a trail byte never passes for ']' or '='. The
 * file is read again on every lookup; nothing is cached between calls.
 */
#include "win/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "win/mbcs.h"
#include "win/paths.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole file, or nothing with the system's error in `error` (0 for a file that is no regular
// file or a path with no place on Linux).
std::optional<std::string> ReadWholeFile(LPCSTR fileName, int* error = nullptr) {
    int ignored = 0;
    // err points at the caller's slot or at a local, so later assignments need no null test.
    int& err = error ? *error : ignored;
    // A null or empty name returns at once with this ENOENT.
    err = ENOENT;
    if (!fileName || !*fileName) return std::nullopt;
    auto linuxPath = win::ToLinuxPath(fileName);
    if (!linuxPath) return std::nullopt;
    // Only a regular file: a FIFO in its place would block for ever.
    int fd = ::open(linuxPath->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    struct stat st {};
    const bool statFailed = fstat(fd, &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
        // A failed fstat reports errno; a file that is not regular reports 0, so a caller can tell
        // it apart from a missing file.
        err = statFailed ? errno : 0;
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Appends raw bytes, so NUL bytes in the file are kept.
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    err = 0;
    return text;
}

}  // namespace

bool IsReadableProfile(LPCSTR fileName, int* error) {
    // The whole file is read and then discarded; only success counts.
    return ReadWholeFile(fileName, error).has_value();
}

namespace {

// The value of `key` in the first section named `section` that has it.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        // Lines end at either '\r' or '\n'; a "\r\n" pair leaves an empty line, which the next
        // step skips.
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The search starts after '[' and is CP932-aware; with no ']' the rest of the line is
            // taken as the name.
            std::size_t close = cp932::Find(line, ']', 1);
            std::string_view name = line.substr(1, close == cp932::npos ? cp932::npos : close - 1);
            // Every header sets inSection again, so a later section of the same name is searched
            // as well.
            inSection = cp932::EqualsNoCase(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = cp932::Find(line, '=');
        // The key is the trimmed text before the first '='; a line without '=' is skipped.
        if (eq == cp932::npos || !cp932::EqualsNoCase(Trim(line.substr(0, eq)), key)) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // One pair of matching quotes is stripped: "a b" gives a b, while "x' is kept as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0) return 0;
    std::string_view value = defaultValue ? defaultValue : "";
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    std::optional<std::string> text;
    // With a null section or key the file is not read, and the default is returned.
    if (section && key) text = ReadWholeFile(fileName);
    if (text) {
        if (auto found = FindValue(*text, section, key)) value = *found;
    }
    // Room is left for the NUL, and the cut never splits a character: size 3 and "a表b" allow 2
    // bytes, which leaves "a", and the call returns 1.
    value = cp932::CutAt(value, size - 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = '\0';
    return static_cast<DWORD>(value.size());
}
