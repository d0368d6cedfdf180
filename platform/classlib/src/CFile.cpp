#include "classlib/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string FolderOf(const std::string& linuxPath) {
    std::size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return linuxPath.substr(0, slash);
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

// Follows symbolic links to the file a write must replace; a dangling link names the file it
// would create. The path itself when it is no link.
std::string FinalTarget(const std::string& linuxPath) {
    std::string path = linuxPath;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1,
                           '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// A name of its own beside the target, short enough for any folder that holds the target.
std::string TempNameIn(const std::string& folder) {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + "/.~link-";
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
        std::string target = FinalTarget(m_linuxPath);
        struct stat st {};
        bool exists = stat(target.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) return fail(CFileException::accessDenied, EISDIR);
        if (win::IsProtectedFromWrites(target)) return fail(CFileException::accessDenied, EPERM);
        if (exists && !S_ISREG(st.st_mode)) return fail(CFileException::accessDenied, EPERM);
        if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
            return fail(CFileException::accessDenied, EACCES);
        }
        mode_t mode = 0;
        if (exists) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        std::string folder = FolderOf(target);
        // An unnamed file first: a run killed before its commit leaves nothing behind.
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return fail(CauseOf(errno), errno);
        }
        if (fd < 0) {
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                m_tempPath = TempNameIn(folder);
                fd = ::open(m_tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) {
                int err = errno;
                m_tempPath.clear();
                return fail(CauseOf(err), err);
            }
            AddPending(m_tempPath);
        }
        fchmod(fd, mode);
        m_fd = fd;
        m_targetPath = target;
        m_atomic = true;
        return TRUE;
    }
    int flags = O_CLOEXEC;
    flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT;
    // Not blocking on a FIFO or device put where a file belongs: only regular files are ours.
    int fd = ::open(m_linuxPath.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) return fail(CauseOf(errno), errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::accessDenied, S_ISDIR(st.st_mode) ? EISDIR : EPERM);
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
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        ErasePending(m_tempPath);
        m_tempPath.clear();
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
    int err = 0;
    if (::fsync(m_fd) != 0) err = errno;
    if (err == 0 && m_tempPath.empty()) {
        // The unnamed file gets a name beside the target only for the rename.
        std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        std::string folder = FolderOf(m_targetPath);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TempNameIn(folder);
            AddPending(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_tempPath = name;
                break;
            }
            int linkErr = errno;
            ErasePending(name);
            if (linkErr != EEXIST) {
                err = linkErr;
                break;
            }
        }
        if (err == 0 && m_tempPath.empty()) err = EEXIST;
    }
    if (::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
    m_atomic = false;
    if (err == 0 && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) err = errno;
    if (err != 0) {
        if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    }
    if (!m_tempPath.empty()) ErasePending(m_tempPath);
    m_tempPath.clear();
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
