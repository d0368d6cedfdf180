#include "classlib/FolderLock.h"

#include "HiddenFiles.h"
#include "classlib/CFileSet.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>
#include <vector>

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndingSignals) sigaddset(&set, sig);
    return set;
}

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t set = EndingSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

namespace {

long long NowMs() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folders this thread holds locked, each by device and inode: a write into one of them
// commits under that lock instead of waiting for itself.
thread_local std::vector<std::pair<dev_t, ino_t>> t_held;

}  // namespace

FolderLock::FolderLock(const std::string& linuxFolder, int waitMs, int longestWaitMs) {
    Take(::open(linuxFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), linuxFolder, waitMs,
         longestWaitMs);
}

FolderLock::FolderLock(int folder, int waitMs, int longestWaitMs) {
    // A new opening of the folder: a lock of another opening is another holder's.
    Take(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, waitMs, longestWaitMs);
}

void FolderLock::Take(int fd, const std::string& linuxFolder, int waitMs, int longestWaitMs) {
    if (fd < 0) {
        m_error = errno;
        return;
    }
    const long long start = NowMs();
    long long changed = start;
    struct stat seen {};
    ::fstat(fd, &seen);
    m_folder = {seen.st_dev, seen.st_ino};
    for (const auto& held : t_held) {
        if (held == m_folder) {
            // This thread holds it already and put it right when it took it.
            m_fd = fd;
            m_nested = true;
            return;
        }
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        const long long now = NowMs();
        // A holder that names, renames or removes a file in the folder is getting on.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !SameTime(st.st_ctim, seen.st_ctim)) {
            seen = st;
            changed = now;
        }
        if (err != EWOULDBLOCK || now - changed >= waitMs || now - start >= longestWaitMs) {
            m_error = err;
            ::close(fd);
            return;
        }
        ::usleep(10000);
    }
    m_fd = fd;
    t_held.push_back(m_folder);
    PutRight(linuxFolder);
}

FolderLock::FolderLock(int folder, IfFree) {
    // A new opening of the folder: a lock of another opening, even this thread's own, is busy.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        m_error = errno;
        ::close(fd);
        return;
    }
    struct stat st {};
    ::fstat(fd, &st);
    m_folder = {st.st_dev, st.st_ino};
    m_fd = fd;
    t_held.push_back(m_folder);
    PutRight({});
}

void FolderLock::PutRight(const std::string& linuxFolder) {
    const std::string opened = classlib::detail::OpenedPath(m_fd);
    CFileSet::PutRightInterruptedCommits(m_fd, opened.empty() ? linuxFolder : opened);
}

std::string FolderLock::Why(const std::string& folder) const {
    if (m_error == EWOULDBLOCK) {
        return "another run is writing into the folder " + folder +
               " and kept it locked past the wait; try again once it has ended";
    }
    return "the folder " + folder + " cannot be locked: " + std::strerror(m_error);
}

FolderLock::~FolderLock() {
    if (m_fd < 0) return;
    if (!m_nested) {
        for (auto held = t_held.rbegin(); held != t_held.rend(); ++held) {
            if (*held != m_folder) continue;
            t_held.erase(std::next(held).base());
            break;
        }
    }
    ::close(m_fd);
}
