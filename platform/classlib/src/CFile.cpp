#include "classlib/CFile.h"
#include "classlib/TestHooks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "HiddenFiles.h"
#include "classlib/FolderLock.h"
#include "classlib/WriteGuard.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace {

int CauseOf(int err) {
    switch (err) {
        case ENOENT:
            return CFileException::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return CFileException::badPath;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return CFileException::accessDenied;
        case EMFILE:
        case ENFILE:
            return CFileException::tooManyOpenFiles;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return CFileException::diskFull;
        default:
            return CFileException::genericException;
    }
}

}  // namespace

namespace classlib::detail {

// Tests widen the time between a write's start and its commit (classlib/TestHooks.h).
void HoldBeforeCommit() {
    const std::string hold = classlib::hooks::HoldCommitFile();
    if (hold.empty()) return;
    int fd = ::open(hold.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    for (int tick = 0; tick < 6000 && ::access(hold.c_str(), F_OK) == 0; ++tick) ::usleep(10000);
}

}  // namespace classlib::detail

namespace {

using classlib::detail::HoldBeforeCommit;

// Temporary files of writes not yet committed, each as the folder opened for it and its name
// there, so that a run ended at once removes them wherever their folders' paths lead by then.
// The list is changed only with the ending signals held, so their handler sees it whole.
using PendingFile = std::pair<int, std::string>;
std::set<PendingFile>& PendingFiles() {
    static std::set<PendingFile> pending;
    return pending;
}

void AddPending(int folder, const std::string& name) {
    EndingSignalsHeld held;
    PendingFiles().emplace(folder, name);
}

void ErasePending(int folder, const std::string& name) {
    EndingSignalsHeld held;
    PendingFiles().erase({folder, name});
}

void RemovePendingAndDie(int sig) {
    for (const auto& [folder, name] : PendingFiles()) ::unlinkat(folder, name.c_str(), 0);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The run's start: a hidden temporary file older than this was left by a run that was killed.
const struct timespec kRunStart = [] {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// Every hidden name is the prefix, its kind and 16 hex digits: a temporary file's digits are its
// own inode number, so that no file of a user's, whatever it is called, is ever taken for one.
constexpr char kHiddenPrefix[] = ".~link-";
constexpr std::size_t kHiddenDigits = 16;

std::string HiddenHead(const std::string& kind) {
    return kind.empty() ? std::string(kHiddenPrefix) : kHiddenPrefix + kind + "-";
}

// Removes the temporary files a killed run left in the folder: only regular files named for
// their own inode, or empty files of this user's under a name of passage (a killed run can leave
// one only before it wrote a byte), made before this run started and locked by no run, so a run
// writing beside us keeps its own and a user's file of a like name stays.
void RemoveStaleTempFiles(int folder) {
    for (const std::string& name : classlib::detail::NamesIn(folder)) {
        const std::optional<unsigned long long> inode =
            classlib::detail::HiddenDigits("", name.c_str());
        const bool passage = classlib::detail::HiddenDigits("new", name.c_str()).has_value();
        if (!inode && !passage) continue;
        int file = ::openat(folder, name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat st {};
        struct stat named {};
        // A run still writing its file holds the lock on it until the file has its own name,
        // however long ago it wrote last. The name is checked again once the lock is ours.
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) &&
            (passage ? st.st_size == 0 && st.st_uid == ::geteuid() : st.st_ino == *inode) &&
            classlib::detail::Before(st.st_mtim, kRunStart) &&
            classlib::detail::Before(st.st_ctim, kRunStart) &&
            ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
            classlib::detail::GuardedRemove(folder, name);
        }
        ::close(file);
    }
}

// The folder of a file, opened, and the name of the file in it. A link in the name's place is
// followed once to the file it names, which must exist; every later step works on the opened
// folder, so a folder swapped for another after this cannot redirect the file.
struct OpenedTarget {
    int folder = -1;
    std::string folderPath;  // where the opened folder stands, resolved
    std::string name;
    int error = 0;
};

// Where an open file or folder stands now.
std::string FolderPathOf(int fd) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string out(PATH_MAX + 1, '\0');
    ssize_t n = ::readlink(link.c_str(), out.data(), out.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= out.size()) return {};
    out.resize(static_cast<std::size_t>(n));
    return out;
}

OpenedTarget OpenTarget(const std::string& linuxPath) {
    OpenedTarget out;
    std::size_t slash = linuxPath.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : linuxPath.substr(0, slash);
    out.name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
    for (int hop = 0; hop < 2; ++hop) {
        if (out.name.empty() || out.name == "." || out.name == "..") {
            out.error = EISDIR;
            break;
        }
        out.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (out.folder < 0) {
            out.error = errno;
            break;
        }
        out.folderPath = FolderPathOf(out.folder);
        struct stat st {};
        if (::fstatat(out.folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(st.st_mode)) {
            return out;
        }
        // A link: its target, resolved through the opened folder, must exist.
        std::string through = "/proc/self/fd/" + std::to_string(out.folder) + "/" + out.name;
        std::unique_ptr<char, decltype(&std::free)> real(realpath(through.c_str(), nullptr),
                                                         &std::free);
        ::close(out.folder);
        out.folder = -1;
        if (!real) {
            out.error = EPERM;
            break;
        }
        std::string target = real.get();
        std::size_t cut = target.rfind('/');
        folder = cut == 0 ? "/" : target.substr(0, cut);
        out.name = target.substr(cut + 1);
    }
    if (out.folder >= 0) ::close(out.folder);
    out.folder = -1;
    if (out.error == 0) out.error = ELOOP;
    return out;
}

// Gives the open temporary file `fd` its name in `folder`; 0 or why not.
int NameTempFile(int fd, int folder, std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    name = classlib::detail::HiddenName("", st.st_ino);
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    AddPending(folder, name);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int err = errno;
    // What stands under the name of this file's inode is no run's temporary file, whose name is
    // its own inode's: it is a copy of one (a folder copied or restored with a killed run's file
    // in it). It is given the name of its own inode, where the sweep takes it as it takes any
    // killed run's, and this file its name.
    struct stat there {};
    if (err == EEXIST && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(there.st_mode) && there.st_ino != st.st_ino &&
        classlib::detail::GuardedRename(
            folder, name, classlib::detail::HiddenName("", there.st_ino), true) == 0 &&
        ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    ErasePending(folder, name);
    name.clear();
    return err;
}

}  // namespace

namespace classlib::detail {

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string HiddenName(const std::string& kind, unsigned long long digits) {
    char text[kHiddenDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", digits);
    return HiddenHead(kind) + text;
}

std::optional<unsigned long long> HiddenDigits(const std::string& kind, const char* name) {
    const std::string head = HiddenHead(kind);
    if (std::strncmp(name, head.c_str(), head.size()) != 0 ||
        std::strlen(name) != head.size() + kHiddenDigits) {
        return std::nullopt;
    }
    unsigned long long digits = 0;
    for (const char* c = name + head.size(); *c; ++c) {
        int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        digits = digits * 16 + static_cast<unsigned>(digit);
    }
    return digits;
}

int OpenNewHiddenFile(int folder, std::string& tempName, int& err) {
    tempName.clear();
    // An unnamed file first: a run killed before its commit leaves nothing behind.
    int fd = classlib::hooks::UnnamedFilesRefused()
                 ? (errno = EOPNOTSUPP, -1)
                 : ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        err = errno;
        return -1;
    }
    // No unnamed files here: a name of passage, then at once the file's own name. No ending
    // signal comes between, so a run ended by one leaves neither name; a killed run's is swept.
    EndingSignalsHeld held;
    static std::mt19937_64 generator{std::random_device{}()};
    std::string passage;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        passage = HiddenName("new", generator());
        fd = ::openat(folder, passage.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        err = errno;
        return -1;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else {
        tempName = HiddenName("", st.st_ino);
        AddPending(folder, tempName);
        if (::renameat(folder, passage.c_str(), folder, tempName.c_str()) == 0) return fd;
        err = errno;
        ErasePending(folder, tempName);
        tempName.clear();
    }
    ::unlinkat(folder, passage.c_str(), 0);
    ::close(fd);
    return -1;
}

int NameHiddenFile(int fd, int folder, std::string& tempName, const std::string& name) {
    int err = 0;
    // A hidden file goes only where the write guard lets its name be changed again.
    if (!MayChange(folder, name)) {
        DropHiddenFile(folder, tempName);
        return EPERM;
    }
    if (tempName.empty()) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            err = errno;
        }
        return err;
    }
    // Never over a file that stands under the name already: it is not this file's to replace.
    err = GuardedRename(folder, tempName, name, true);
    if (err != 0) ::unlinkat(folder, tempName.c_str(), 0);
    ErasePending(folder, tempName);
    tempName.clear();
    return err;
}

void DropHiddenFile(int folder, std::string& tempName) {
    if (tempName.empty()) return;
    ::unlinkat(folder, tempName.c_str(), 0);
    ErasePending(folder, tempName);
    tempName.clear();
}

std::string OpenedPath(int fd) {
    return FolderPathOf(fd);
}

bool MayChange(int folder, const std::string& name) {
    const std::string path = FolderPathOf(folder);
    return !path.empty() && classlib::MayWrite((path == "/" ? "" : path) + "/" + name);
}

bool Before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

int GuardedRemove(int folder, const std::string& name) {
    if (!MayChange(folder, name)) return EPERM;
    return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
}

int GuardedRename(int folder, const std::string& from, const std::string& to, bool noReplace) {
    if (!MayChange(folder, from) || !MayChange(folder, to)) return EPERM;
    return ::renameat2(folder, from.c_str(), folder, to.c_str(),
                       noReplace ? RENAME_NOREPLACE : 0) == 0
               ? 0
               : errno;
}

}  // namespace classlib::detail

void CFile::DiscardPendingFiles() {
    EndingSignalsHeld held;
    for (const auto& [folder, name] : PendingFiles()) ::unlinkat(folder, name.c_str(), 0);
    PendingFiles().clear();
}

void CFile::DiscardPendingFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndDie;
    action.sa_mask = EndingSignalSet();
    for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);
}

CFile::~CFile() {
    Discard();
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    auto fail = [&](int cause, int err) {
        if (error) *error = CFileException(cause, err, CString(fileName ? fileName : ""));
        return FALSE;
    };
    if (IsOpen()) Close();
    if (!fileName || !*fileName) return fail(CFileException::badPath, 0);
    auto linuxPath = win::ToLinuxPath(fileName);
    if (!linuxPath) return fail(CFileException::badPath, ENOENT);
    m_path = fileName;
    m_linuxPath = *linuxPath;

    UINT access = openFlags & 0x3;
    bool create = (openFlags & modeCreate) != 0;
    bool truncate = create && !(openFlags & modeNoTruncate);
    if (truncate && access != modeRead) {
        // A new or rewritten file: write beside the target, replace it on Commit only. A link
        // is written through to the file it names, and the file keeps its mode.
        OpenedTarget target = OpenTarget(m_linuxPath);
        if (target.folder < 0) return fail(CauseOf(target.error), target.error);
        m_folder = target.folder;
        m_name = target.name;
        m_targetPath = target.folderPath + "/" + target.name;
        auto refuse = [&](int cause, int err) {
            Discard();
            return fail(cause, err);
        };
        if (target.folderPath.empty() || !classlib::MayWrite(m_targetPath)) {
            return refuse(CFileException::accessDenied, EPERM);
        }
        struct stat st {};
        bool exists = ::fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(st.st_mode)) return refuse(CFileException::accessDenied, EISDIR);
        if (exists && !S_ISREG(st.st_mode)) return refuse(CFileException::accessDenied, EPERM);
        if (exists && (st.st_mode & 0222) == 0) return refuse(CFileException::accessDenied, EACCES);
        // A target removed since it was looked at (as another run's set commit removes a file it
        // no longer writes) is written as a new file, not refused as one that may not be written.
        if (exists && ::faccessat(m_folder, m_name.c_str(), W_OK, 0) != 0) {
            if (errno != ENOENT) return refuse(CFileException::accessDenied, EACCES);
            exists = false;
        }
        mode_t mode = 0;
        if (exists) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        // A run that writes into a folder puts right a set a killed run left torn there, though
        // its own write may fail before its commit; a holder of the lock has done so already.
        { FolderLock putRight(m_folder, FolderLock::kIfFree); }
        RemoveStaleTempFiles(m_folder);
        int err = 0;
        int fd = classlib::detail::OpenNewHiddenFile(m_folder, m_tempName, err);
        if (fd < 0) return refuse(CauseOf(err), err);
        fchmod(fd, mode);
        m_fd = fd;
        m_atomic = true;
        return TRUE;
    }
    int flags = O_CLOEXEC;
    flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT;
    // A file written in place passes the same guards: before the open, so that nothing is
    // created in a guarded place, and on the file opened, wherever its path led.
    const bool writes = access != modeRead;
    if (writes && !classlib::MayWrite(m_linuxPath)) {
        return fail(CFileException::accessDenied, EPERM);
    }
    // Not blocking on a FIFO or device put where a file belongs: only regular files are ours.
    int fd = ::open(m_linuxPath.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) return fail(CauseOf(errno), errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::accessDenied, S_ISDIR(st.st_mode) ? EISDIR : EPERM);
    }
    if (writes) {
        const std::string opened = FolderPathOf(fd);
        if (opened.empty() || !classlib::MayWrite(opened)) {
            ::close(fd);
            return fail(CFileException::accessDenied, EPERM);
        }
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!IsOpen()) throw CFileException(CFileException::invalidFile, 0, m_path);
    auto* out = static_cast<char*>(buffer);
    UINT total = 0;
    while (total < count) {
        ssize_t n = ::read(m_fd, out + total, count - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileException(CauseOf(errno), errno, m_path);
        }
        if (n == 0) break;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Write(const void* buffer, UINT count) {
    if (!IsOpen()) throw CFileException(CFileException::invalidFile, 0, m_path);
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileException(CauseOf(errno), errno, m_path);
        }
        done += static_cast<UINT>(n);
    }
}

void CFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    classlib::detail::DropHiddenFile(m_folder, m_tempName);
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
    m_atomic = false;
}

void CFile::Close() {
    Discard();
}

void CFile::Commit() {
    if (!IsOpen()) throw CFileException(CFileException::invalidFile, 0, m_path);
    if (!m_atomic) {
        // A file opened in place has nothing to replace: closing it is all a commit means.
        int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) throw CFileException(CauseOf(errno), errno, m_path);
        return;
    }
    int err = PrepareCommit();
    std::string why;
    if (err == 0) {
        HoldBeforeCommit();
        // Every write into a folder commits under its lock, waited for as a set's commit waits,
        // so that no run's rename lands in the middle of another's commit there.
        FolderLock lock(m_folder);
        if (lock.Held()) {
            err = LandCommit();
        } else {
            err = lock.Error();
            why = lock.Why(FolderPathOf(m_folder));
        }
    }
    if (err != 0) {
        Discard();
        throw CFileException(CauseOf(err), err, m_path, why);
    }
}

int CFile::PrepareCommit() {
    if (::fsync(m_fd) != 0) return errno;
    // The unnamed file gets a name beside the target only for the rename.
    if (m_tempName.empty()) return NameTempFile(m_fd, m_folder, m_tempName);
    return 0;
}

int CFile::LandCommit() {
    // Both names relative to the folder opened with the file: whatever stands at its path now.
    if (int err = classlib::detail::GuardedRename(m_folder, m_tempName, m_name); err != 0) {
        return err;
    }
    ErasePending(m_folder, m_tempName);
    m_tempName.clear();
    // The file's lock goes only now that it stands under its own name.
    ::close(m_fd);
    m_fd = -1;
    m_atomic = false;
    ::close(m_folder);
    m_folder = -1;
    return 0;
}

unsigned long long CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return 0;
    return static_cast<unsigned long long>(st.st_size);
}

BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status) {
    status = CFileStatus{};
    if (!fileName || !*fileName) return FALSE;
    auto linuxPath = win::ToLinuxPath(fileName);
    struct stat st {};
    if (!linuxPath || stat(linuxPath->c_str(), &st) != 0) return FALSE;
    status.m_size = static_cast<unsigned long long>(st.st_size);
    status.m_attribute = S_ISDIR(st.st_mode) ? directory : 0;
    std::string_view name = cp932::CutAt(fileName, sizeof status.m_szFullName - 1);
    std::memcpy(status.m_szFullName, name.data(), name.size());
    return TRUE;
}

void CFile::Remove(LPCSTR fileName) {
    auto linuxPath = win::ToLinuxPath(fileName ? fileName : "");
    if (!linuxPath) throw CFileException(CFileException::badPath, ENOENT, CString(fileName));
    if (!classlib::MayWrite(*linuxPath)) {
        throw CFileException(CFileException::accessDenied, EPERM, CString(fileName));
    }
    if (::unlink(linuxPath->c_str()) != 0)
        throw CFileException(CauseOf(errno), errno, CString(fileName));
}
