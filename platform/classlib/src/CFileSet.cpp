#include "classlib/CFileSet.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <random>

#include "win/paths.h"

namespace {

std::string FolderOf(const std::string& linuxPath) {
    std::size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return linuxPath.substr(0, slash);
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A second name for `path` beside it, under the prefix a later run recognises as left behind by
// a killed one; empty when none can be made. A symbolic link is kept as the link itself.
std::string LinkBackup(const std::string& path, int& err) {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = FolderOf(path) + "/.~link-";
        for (int i = 0; i < 10; ++i) name += digits[generator() % 36];
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), 0) == 0) return name;
        if (errno != EEXIST) break;
    }
    err = errno;
    return {};
}

class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0) return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The signals that end a run are delivered only once every target is settled.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_old;
};

}  // namespace

void CFileSet::Replace(CFile& file) {
    Step step;
    step.file = &file;
    if (auto linuxPath = win::ToLinuxPath(file.GetFilePath().view())) step.linuxPath = *linuxPath;
    m_steps.push_back(std::move(step));
}

void CFileSet::Remove(LPCSTR fileName) {
    Step step;
    if (auto linuxPath = win::ToLinuxPath(fileName ? fileName : "")) step.linuxPath = *linuxPath;
    m_steps.push_back(std::move(step));
}

// Lets go of the backups' locks; their names are gone or kept on purpose by then.
void CFileSet::ReleaseBackups() {
    for (Step& step : m_steps) {
        if (step.backupLock >= 0) ::close(step.backupLock);
        step.backupLock = -1;
    }
}

void CFileSet::Undo() {
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        if (step->done) {
            if (!step->backup.empty()) {
                if (::rename(step->backup.c_str(), step->landed.c_str()) == 0) step->backup.clear();
            } else if (step->file != nullptr && !step->landed.empty()) {
                ::unlink(step->landed.c_str());
            }
        }
        if (step->file != nullptr) step->file->Close();
    }
    // A backup of an untouched target is a spare name; one that could not be put back is the
    // only copy of the earlier file and stays.
    for (const Step& step : m_steps) {
        if (!step.done && !step.backup.empty()) ::unlink(step.backup.c_str());
    }
    ReleaseBackups();
}

void CFileSet::Commit(LPCSTR folder) {
    auto fail = [&](int err, LPCSTR name) {
        Undo();
        m_steps.clear();
        return CFileException(
            err == ENOENT ? CFileException::fileNotFound : CFileException::accessDenied, err,
            CString(name ? name : ""));
    };
    auto linuxFolder = win::ToLinuxPath(folder ? folder : "");
    if (!linuxFolder) throw fail(ENOENT, folder);
    for (const Step& step : m_steps) {
        if (step.linuxPath.empty()) throw fail(ENOENT, folder);
    }
    FolderLock lock(*linuxFolder);
    if (!lock.Held()) throw fail(errno, folder);
    EndingSignalsHeld held;

    // Every earlier target gets a second name first, so that any later failure can put it back.
    for (Step& step : m_steps) {
        if (step.file != nullptr) {
            step.landed = RealPath(step.linuxPath);
        } else if (Exists(step.linuxPath)) {
            step.landed = step.linuxPath;
        }
        if (step.landed.empty()) continue;
        int err = 0;
        step.backup = LinkBackup(step.landed, err);
        if (step.backup.empty()) throw fail(err, folder);
        // A run that starts meanwhile would take the backup for a killed run's leftover.
        step.backupLock =
            ::open(step.backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (step.backupLock >= 0) ::flock(step.backupLock, LOCK_EX | LOCK_NB);
    }
    for (Step& step : m_steps) {
        if (step.file != nullptr) {
            try {
                step.file->Commit();
            } catch (const CFileException& e) {
                Undo();
                m_steps.clear();
                throw e;
            }
            step.done = true;
            if (step.landed.empty()) step.landed = RealPath(step.linuxPath);
        } else if (!step.landed.empty()) {
            if (::unlink(step.landed.c_str()) != 0) throw fail(errno, folder);
            step.done = true;
        }
    }
    for (const Step& step : m_steps) {
        if (!step.backup.empty()) ::unlink(step.backup.c_str());
    }
    ReleaseBackups();
    m_steps.clear();
}
