#include "classlib/CFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "classlib/FolderLock.h"
#include "win/paths.h"

namespace {

// A second name for `name` in `folder`, made there and nowhere else; empty when none can be
// made. Its name says which target it keeps, and no sweep of temporary files ever takes it: a
// backup that could not be put back is the only copy of the earlier file. A symbolic link is kept
// as the link itself.
std::string LinkBackup(int folder, const std::string& name, int& err) {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string backup = ".~link-backup-";
        for (int i = 0; i < 10; ++i) backup += digits[generator() % 36];
        if (backup.size() + 1 + name.size() <= NAME_MAX) backup += "-" + name;
        if (::linkat(folder, name.c_str(), folder, backup.c_str(), 0) == 0) return backup;
        if (errno != EEXIST) break;
    }
    err = errno;
    return {};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

void CFileSet::CloseFolders() {
    for (Step& step : m_steps) {
        if (step.folder >= 0) ::close(step.folder);
        step.folder = -1;
    }
}

// Every name touched is one this set made or was given, in the folder opened for it: a folder
// swapped for a link meanwhile leads nowhere.
void CFileSet::Undo() {
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        if (step->done) {
            if (!step->backup.empty()) {
                if (::renameat(step->folder, step->backup.c_str(), step->folder,
                               step->name.c_str()) == 0) {
                    step->backup.clear();
                }
            } else if (step->file != nullptr) {
                // A target new to the folder goes only while the file there is the one written.
                struct stat now {};
                if (::fstatat(step->folder, step->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                    SameFile(now, step->written)) {
                    ::unlinkat(step->folder, step->name.c_str(), 0);
                }
            }
        }
        if (step->file != nullptr) step->file->Close();
    }
    // A backup of an untouched target is a spare name; one that could not be put back is the
    // only copy of the earlier file and stays.
    for (const Step& step : m_steps) {
        if (!step.done && !step.backup.empty()) {
            ::unlinkat(step.folder, step.backup.c_str(), 0);
        }
    }
    CloseFolders();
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
        if (step.file != nullptr && (!step.file->m_atomic || step.file->m_folder < 0)) {
            throw fail(EBADF, folder);
        }
    }
    FolderLock lock(*linuxFolder);
    if (!lock.Held()) throw fail(lock.Error(), folder);
    EndingSignalsHeld held;

    // Each target's folder as opened: a file's where its write began, a removal's now, under the
    // lock. Every earlier target gets a second name first, so that any later failure can put it
    // back.
    for (Step& step : m_steps) {
        if (step.file != nullptr) {
            step.folder = ::fcntl(step.file->m_folder, F_DUPFD_CLOEXEC, 0);
            step.name = step.file->m_name;
        } else {
            const std::size_t slash = step.linuxPath.rfind('/');
            const std::string parent = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : step.linuxPath.substr(0, slash);
            step.name = slash == std::string::npos ? step.linuxPath
                                                   : step.linuxPath.substr(slash + 1);
            step.folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (step.folder < 0) throw fail(errno, folder);
        struct stat earlier {};
        if (::fstatat(step.folder, step.name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            throw fail(errno, folder);
        }
        int err = 0;
        step.backup = LinkBackup(step.folder, step.name, err);
        if (step.backup.empty()) throw fail(err, folder);
    }
    // Every new file durable and named, then every folder, before the first rename: a run killed
    // between the renames leaves whole files and the backups that put the set back.
    for (Step& step : m_steps) {
        if (step.file == nullptr) continue;
        if (int err = step.file->PrepareCommit(); err != 0) throw fail(err, folder);
        if (::fstat(step.file->m_fd, &step.written) != 0) throw fail(errno, folder);
    }
    if (::fsync(lock.Fd()) != 0) throw fail(errno, folder);
    for (const Step& step : m_steps) {
        if (::fsync(step.folder) != 0) throw fail(errno, folder);
    }
    for (Step& step : m_steps) {
        if (step.file != nullptr) {
            if (int err = step.file->LandCommit(); err != 0) throw fail(err, folder);
        } else if (!step.backup.empty()) {
            if (::unlinkat(step.folder, step.name.c_str(), 0) != 0) throw fail(errno, folder);
        }
        step.done = true;
    }
    for (const Step& step : m_steps) ::fsync(step.folder);
    for (const Step& step : m_steps) {
        if (!step.backup.empty()) ::unlinkat(step.folder, step.backup.c_str(), 0);
    }
    CloseFolders();
    m_steps.clear();
}
