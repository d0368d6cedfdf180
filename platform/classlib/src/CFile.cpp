#include "classlib/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string BaseOf(const std::string& linuxPath) {
    std::size_t slash = linuxPath.rfind('/');
    return slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
}

// Temporary files of writes not yet committed, so that a run ended at once leaves none behind.
std::set<std::string>& PendingFiles() {
    static std::set<std::string> pending;
    return pending;
}

}  // namespace

void CFile::DiscardPendingFiles() {
    for (const auto& path : PendingFiles()) ::unlink(path.c_str());
    PendingFiles().clear();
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
        // A new or rewritten file: write beside the target, replace it on Commit only.
        struct stat st {};
        if (stat(m_linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return fail(CFileException::accessDenied, EISDIR);
        }
        std::string pattern = FolderOf(m_linuxPath) + "/." + BaseOf(m_linuxPath) + ".XXXXXX";
        std::string buffer = pattern;
        int fd = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0) return fail(CauseOf(errno), errno);
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_fd = fd;
        m_tempPath = buffer;
        PendingFiles().insert(m_tempPath);
        return TRUE;
    }
    int flags = O_CLOEXEC;
    flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT;
    int fd = ::open(m_linuxPath.c_str(), flags, 0666);
    if (fd < 0) return fail(CauseOf(errno), errno);
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::accessDenied, EISDIR);
    }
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
        PendingFiles().erase(m_tempPath);
        m_tempPath.clear();
    }
}

void CFile::Close() {
    Discard();
}

void CFile::Commit() {
    if (!IsOpen()) throw CFileException(CFileException::invalidFile, 0, m_path);
    if (m_tempPath.empty()) {
        // A file opened in place has nothing to replace: closing it is all a commit means.
        int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) throw CFileException(CauseOf(errno), errno, m_path);
        return;
    }
    int err = 0;
    if (::fsync(m_fd) != 0) err = errno;
    if (::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
    if (err == 0 && ::rename(m_tempPath.c_str(), m_linuxPath.c_str()) != 0) err = errno;
    PendingFiles().erase(m_tempPath);
    if (err != 0) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        throw CFileException(CauseOf(err), err, m_path);
    }
    m_tempPath.clear();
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
