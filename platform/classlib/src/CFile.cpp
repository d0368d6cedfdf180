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
#include <random>
#include <set>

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

// Tests widen the time between a write's start and its commit (classlib/TestHooks.h).
void HoldBeforeCommit() {
    const std::string hold = classlib::hooks::HoldCommitFile();
    if (hold.empty()) return;
    int fd = ::open(hold.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    for (int tick = 0; tick < 6000 && ::access(hold.c_str(), F_OK) == 0; ++tick) ::usleep(10000);
}

// Temporary files of writes not yet committed, so that a run ended at once leaves none behind.
// The list is changed only with the ending signals blocked, so their handler sees it whole.
std::set<std::string>& PendingFiles() {
    static std::set<std::string> pending;
    return pending;
}

class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }

private:
    sigset_t m_old;
};

void AddPending(const std::string& path) {
    SignalsHeld held;
    PendingFiles().insert(path);
}

void ErasePending(const std::string& path) {
    SignalsHeld held;
    PendingFiles().erase(path);
}

void RemovePendingAndDie(int sig) {
    for (const auto& path : PendingFiles()) ::unlink(path.c_str());
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The run's start: a hidden temporary file older than this was left by a run that was killed.
const struct timespec kRunStart = [] {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool Before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool IsTempName(const char* name) {
    constexpr std::size_t kPrefix = 7;  // ".~link-"
    if (std::strncmp(name, ".~link-", kPrefix) != 0 || std::strlen(name) != kPrefix + 10) {
        return false;
    }
    for (const char* c = name + kPrefix; *c; ++c) {
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z'))) return false;
    }
    return true;
}

// Removes the hidden temporary files a killed run left in the folder: only regular files of
// that name made before this run started, so a run writing beside us keeps its own.
void RemoveStaleTempFiles(int folder) {
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name)) continue;
        int file = ::openat(folder, entry->d_name,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat st {};
        // A run still writing its file holds the lock on it, however long ago it wrote last.
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && Before(st.st_mtim, kRunStart) &&
            Before(st.st_ctim, kRunStart) && ::flock(file, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folder, entry->d_name, 0);
        }
        ::close(file);
    }
    ::closedir(dir);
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

// A name of its own beside the target, short enough for any folder that holds the target.
std::string TempName() {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".~link-";
    for (int i = 0; i < 10; ++i) name += digits[generator() % 36];
    return name;
}

}  // namespace

void CFile::DiscardPendingFiles() {
    SignalsHeld held;
    for (const auto& path : PendingFiles()) ::unlink(path.c_str());
    PendingFiles().clear();
}

void CFile::DiscardPendingFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, sig);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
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
        if (target.folderPath.empty() ||
            win::GuardedPlaceOf(m_targetPath) != win::GuardedPlace::None) {
            return refuse(CFileException::accessDenied, EPERM);
        }
        struct stat st {};
        bool exists = ::fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(st.st_mode)) return refuse(CFileException::accessDenied, EISDIR);
        if (exists && !S_ISREG(st.st_mode)) return refuse(CFileException::accessDenied, EPERM);
        if (exists &&
            ((st.st_mode & 0222) == 0 || ::faccessat(m_folder, m_name.c_str(), W_OK, 0) != 0)) {
            return refuse(CFileException::accessDenied, EACCES);
        }
        mode_t mode = 0;
        if (exists) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        RemoveStaleTempFiles(m_folder);
        // An unnamed file first: a run killed before its commit leaves nothing behind.
        int fd = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return refuse(CauseOf(errno), errno);
        }
        if (fd < 0) {
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                m_tempName = TempName();
                fd = ::openat(m_folder, m_tempName.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) {
                int err = errno;
                m_tempName.clear();
                return refuse(CauseOf(err), err);
            }
            AddPending(TempPath());
        }
        // Held until the file is closed, so that no other run takes it for a killed run's.
        ::flock(fd, LOCK_EX | LOCK_NB);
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
    if (writes && win::GuardedPlaceOf(m_linuxPath) != win::GuardedPlace::None) {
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
        if (opened.empty() || win::GuardedPlaceOf(opened) != win::GuardedPlace::None) {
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
    if (!m_tempName.empty()) {
        ::unlinkat(m_folder, m_tempName.c_str(), 0);
        ErasePending(TempPath());
        m_tempName.clear();
    }
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
    m_atomic = false;
}

std::string CFile::TempPath() const {
    return m_targetPath.substr(0, m_targetPath.rfind('/') + 1) + m_tempName;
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
    int err = 0;
    if (::fsync(m_fd) != 0) err = errno;
    HoldBeforeCommit();
    if (err == 0 && m_tempName.empty()) {
        // The unnamed file gets a name beside the target only for the rename.
        std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_tempName = TempName();
            AddPending(TempPath());
            if (::linkat(AT_FDCWD, self.c_str(), m_folder, m_tempName.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                break;
            }
            int linkErr = errno;
            ErasePending(TempPath());
            m_tempName.clear();
            if (linkErr != EEXIST) {
                err = linkErr;
                break;
            }
        }
        if (err == 0 && m_tempName.empty()) err = EEXIST;
    }
    if (::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
    m_atomic = false;
    // Both names relative to the folder opened with the file: whatever stands at its path now.
    if (err == 0 && ::renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0) {
        err = errno;
    }
    if (err != 0 && !m_tempName.empty()) ::unlinkat(m_folder, m_tempName.c_str(), 0);
    if (!m_tempName.empty()) ErasePending(TempPath());
    m_tempName.clear();
    ::close(m_folder);
    m_folder = -1;
    if (err != 0) throw CFileException(CauseOf(err), err, m_path);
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
    if (::unlink(linuxPath->c_str()) != 0)
        throw CFileException(CauseOf(errno), errno, CString(fileName));
}
