#include "classlib/CFileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "HiddenFiles.h"
#include "classlib/FolderLock.h"
#include "win/paths.h"

namespace {

using classlib::detail::HiddenDigits;
using classlib::detail::HiddenName;
using classlib::detail::NamesIn;

constexpr char kRecordKind[] = "set";
constexpr char kBackupKind[] = "backup";
constexpr char kRecordMagic[] = "link-set-record";
constexpr unsigned long long kRecordVersion = 1;

// What a commit records before its first backup: the folders it works in (the first the locked
// one, the others found again by path and checked to be the same folder) and, for each target,
// the earlier file and its backup, and the new file with its temporary name.
struct RecordedFolder {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    std::string path;  // empty for the locked folder
};
struct RecordedStep {
    unsigned long long folder = 0;  // index into the folders
    bool replaces = false;          // false: the target is removed
    std::string name;
    std::string backup;  // empty: no earlier target
    unsigned long long earlierDev = 0;
    unsigned long long earlierIno = 0;
    std::string temp;  // the new file's temporary name
    unsigned long long writtenDev = 0;
    unsigned long long writtenIno = 0;
};
struct Record {
    std::vector<RecordedFolder> folders;
    std::vector<RecordedStep> steps;
};

// Backups are named for their record, so that one the record cannot tell of is still known.
std::string BackupHead(unsigned long long record) {
    return HiddenName(kBackupKind, record) + "-";
}

std::string BackupName(unsigned long long record, std::size_t index, const std::string& name) {
    std::string backup = BackupHead(record) + std::to_string(index);
    // The name says which target it keeps, where it fits.
    if (backup.size() + 1 + name.size() <= NAME_MAX) backup += "-" + name;
    return backup;
}

unsigned long long Checksum(std::string_view bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The record's body is a row of fields, each its length, ':', its bytes and ','; a header line
// in front gives the version, the body's length and its checksum, so that a torn or damaged
// record is never taken for a whole one.
void Put(std::string& out, std::string_view field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += ',';
}

void Put(std::string& out, unsigned long long number) {
    Put(out, std::to_string(number));
}

std::string Encode(const Record& record) {
    std::string body;
    Put(body, record.folders.size());
    for (const RecordedFolder& f : record.folders) {
        Put(body, f.dev);
        Put(body, f.ino);
        Put(body, f.path);
    }
    Put(body, record.steps.size());
    for (const RecordedStep& s : record.steps) {
        Put(body, s.folder);
        Put(body, s.replaces ? 1 : 0);
        Put(body, s.name);
        Put(body, s.backup);
        Put(body, s.earlierDev);
        Put(body, s.earlierIno);
        Put(body, s.temp);
        Put(body, s.writtenDev);
        Put(body, s.writtenIno);
    }
    char header[96];
    std::snprintf(header, sizeof header, "%s %llu %zu %016llx\n", kRecordMagic, kRecordVersion,
                  body.size(), Checksum(body));
    return header + body;
}

class FieldReader {
public:
    explicit FieldReader(std::string_view body) : m_rest(body) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_rest.empty(); }

    std::string Text() {
        std::size_t colon = m_rest.find(':');
        unsigned long long length = 0;
        if (!m_ok || colon == std::string_view::npos || !Digits(m_rest.substr(0, colon), length) ||
            length > m_rest.size() - colon - 1 || m_rest.size() - colon - 1 - length < 1 ||
            m_rest[colon + 1 + length] != ',') {
            m_ok = false;
            return {};
        }
        std::string field(m_rest.substr(colon + 1, length));
        m_rest.remove_prefix(colon + 2 + length);
        return field;
    }
    unsigned long long Number() {
        unsigned long long n = 0;
        if (!Digits(Text(), n)) m_ok = false;
        return n;
    }

    static bool Digits(std::string_view text, unsigned long long& n) {
        n = 0;
        if (text.empty() || text.size() > 20) return false;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            const unsigned long long next = n * 10 + static_cast<unsigned>(c - '0');
            if (next / 10 != n) return false;
            n = next;
        }
        return true;
    }

private:
    std::string_view m_rest;
    bool m_ok = true;
};

// The record in `bytes`; nothing when it is torn, damaged or of another version.
std::optional<Record> Decode(std::string_view bytes) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string header(bytes.substr(0, newline));
    const std::string_view body = bytes.substr(newline + 1);
    char expected[96];
    std::snprintf(expected, sizeof expected, "%s %llu %zu %016llx", kRecordMagic, kRecordVersion,
                  body.size(), Checksum(body));
    if (header != expected) return std::nullopt;
    Record record;
    FieldReader in(body);
    const unsigned long long folders = in.Number();
    for (unsigned long long i = 0; in.Ok() && i < folders; ++i) {
        RecordedFolder f;
        f.dev = in.Number();
        f.ino = in.Number();
        f.path = in.Text();
        record.folders.push_back(std::move(f));
    }
    const unsigned long long steps = in.Number();
    for (unsigned long long i = 0; in.Ok() && i < steps; ++i) {
        RecordedStep s;
        s.folder = in.Number();
        s.replaces = in.Number() == 1;
        s.name = in.Text();
        s.backup = in.Text();
        s.earlierDev = in.Number();
        s.earlierIno = in.Number();
        s.temp = in.Text();
        s.writtenDev = in.Number();
        s.writtenIno = in.Number();
        if (s.folder >= record.folders.size()) return std::nullopt;
        record.steps.push_back(std::move(s));
    }
    if (!in.Ok() || !in.AtEnd() || record.folders.empty()) return std::nullopt;
    return record;
}

// The file or link that stands under `name` in `folder`, when one does.
std::optional<struct stat> Standing(int folder, const std::string& name) {
    struct stat st {};
    if (name.empty() || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return st;
}

bool Is(const std::optional<struct stat>& st, unsigned long long dev, unsigned long long ino) {
    return st && static_cast<unsigned long long>(st->st_dev) == dev &&
           static_cast<unsigned long long>(st->st_ino) == ino;
}

// Writes `record` into `folder` under its record name, durably: a file with no name until it is
// whole and synced, then named, then the folder synced. The record's number (its inode) names
// its backups, so it is taken before the record is written; 0 or why it failed.
int WriteRecord(int folder, Record& record, const std::vector<std::size_t>& backedUp,
                std::string& name) {
    std::string temp;
    int err = 0;
    const int fd = classlib::detail::OpenNewHiddenFile(folder, temp, err);
    if (fd < 0) return err;
    struct stat st {};
    if (::fstat(fd, &st) != 0) err = errno;
    if (err == 0) {
        for (std::size_t index : backedUp) {
            record.steps[index].backup = BackupName(st.st_ino, index, record.steps[index].name);
        }
        const std::string bytes = Encode(record);
        for (std::size_t done = 0; err == 0 && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR) err = errno;
            if (n == 0) err = EIO;  // no progress: never loop on it
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0) {
        name = HiddenName(kRecordKind, st.st_ino);
        err = classlib::detail::NameHiddenFile(fd, folder, temp, name);
        if (err != 0) name.clear();
    }
    classlib::detail::DropHiddenFile(folder, temp);
    ::close(fd);
    if (err == 0 && ::fsync(folder) != 0) {
        err = errno;
        ::unlinkat(folder, name.c_str(), 0);
        name.clear();
    }
    return err;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Removes the backups named for the record `number` in `folder`: with no whole record to tell of
// them, the commit never got to its first rename, so they are spare names of the targets (and its
// new files, left to the sweep, were never more than temporary files).
void RemoveBackupsOf(int folder, unsigned long long number) {
    const std::string head = BackupHead(number);
    for (const std::string& name : NamesIn(folder)) {
        if (name.compare(0, head.size(), head) == 0) ::unlinkat(folder, name.c_str(), 0);
    }
}

// Puts one interrupted commit right from its record; false when it could not be, the record and
// what it names then staying for the next holder of the lock. Says on standard error what it did.
bool PutRight(int lockFolder, const std::string& folderPath, const std::string& recordName,
              const Record& record) {
    std::vector<int> folders;
    auto closeFolders = [&] {
        for (int fd : folders) ::close(fd);
    };
    for (const RecordedFolder& f : record.folders) {
        const int fd = f.path.empty() ? ::fcntl(lockFolder, F_DUPFD_CLOEXEC, 0)
                                      : ::open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !Is(st, f.dev, f.ino)) {
            if (fd >= 0) ::close(fd);
            closeFolders();
            std::fprintf(stderr,
                         "an interrupted commit in %s cannot be put right: the folder %s it "
                         "wrote in is no longer there; its record %s stays\n",
                         folderPath.c_str(), f.path.c_str(), recordName.c_str());
            return false;
        }
        folders.push_back(fd);
    }
    // The new set stands whole when every new file is under its target's name and every removed
    // target is gone: the commit only had its backups left to remove.
    bool landed = true;
    for (const RecordedStep& s : record.steps) {
        const auto now = Standing(folders[s.folder], s.name);
        if (s.replaces ? !Is(now, s.writtenDev, s.writtenIno) : (!s.backup.empty() && now)) {
            landed = false;
        }
    }
    bool whole = true;
    for (auto s = record.steps.rbegin(); s != record.steps.rend(); ++s) {
        const int folder = folders[s->folder];
        const auto backup = Standing(folder, s->backup);
        if (landed) {
            if (Is(backup, s->earlierDev, s->earlierIno)) ::unlinkat(folder, s->backup.c_str(), 0);
            continue;
        }
        if (s->replaces && Is(Standing(folder, s->temp), s->writtenDev, s->writtenIno)) {
            ::unlinkat(folder, s->temp.c_str(), 0);
        }
        const auto now = Standing(folder, s->name);
        if (s->backup.empty()) {
            // Only the set's own new file goes, never one that came after it.
            if (s->replaces && Is(now, s->writtenDev, s->writtenIno)) {
                ::unlinkat(folder, s->name.c_str(), 0);
            }
        } else if (Is(now, s->earlierDev, s->earlierIno)) {
            if (Is(backup, s->earlierDev, s->earlierIno)) ::unlinkat(folder, s->backup.c_str(), 0);
        } else if ((now && !(s->replaces && Is(now, s->writtenDev, s->writtenIno))) ||
                   !Is(backup, s->earlierDev, s->earlierIno) ||
                   ::renameat(folder, s->backup.c_str(), folder, s->name.c_str()) != 0) {
            whole = false;
        }
    }
    for (int fd : folders) ::fsync(fd);
    closeFolders();
    if (!whole) {
        std::fprintf(stderr,
                     "an interrupted commit in %s cannot be put right: an earlier file cannot be "
                     "put back in its place; its record %s and the backups it names stay\n",
                     folderPath.c_str(), recordName.c_str());
        return false;
    }
    ::unlinkat(lockFolder, recordName.c_str(), 0);
    ::fsync(lockFolder);
    std::fprintf(stderr,
                 landed ? "an interrupted commit of %zu files in %s was completed: the new files "
                          "stay and their backups are removed\n"
                        : "an interrupted commit of %zu files in %s was undone: the earlier files "
                          "are back\n",
                 record.steps.size(), folderPath.c_str());
    return true;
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
// swapped for a link meanwhile leads nowhere. The record goes only once every earlier target is
// back; else it stays for the next holder of the lock, with the backups it names.
void CFileSet::Undo() {
    bool whole = true;
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        if (step->done) {
            if (!step->backup.empty()) {
                if (::renameat(step->folder, step->backup.c_str(), step->folder,
                               step->name.c_str()) == 0) {
                    step->backup.clear();
                } else {
                    whole = false;
                }
            } else if (step->file != nullptr) {
                // A target new to the folder goes only while the file there is the one written.
                if (Is(Standing(step->folder, step->name), step->written.st_dev,
                       step->written.st_ino)) {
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
    for (const Step& step : m_steps) {
        if (step.folder >= 0) ::fsync(step.folder);
    }
    if (whole && !m_record.empty()) ::unlinkat(m_recordFolder, m_record.c_str(), 0);
    m_record.clear();
    m_recordFolder = -1;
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
    // lock.
    Record record;
    struct stat locked {};
    if (::fstat(lock.Fd(), &locked) != 0) throw fail(errno, folder);
    record.folders.push_back({static_cast<unsigned long long>(locked.st_dev),
                              static_cast<unsigned long long>(locked.st_ino),
                              {}});
    std::vector<std::size_t> backedUp;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        Step& step = m_steps[i];
        if (step.file != nullptr) {
            step.folder = ::fcntl(step.file->m_folder, F_DUPFD_CLOEXEC, 0);
            step.name = step.file->m_name;
        } else {
            const std::size_t slash = step.linuxPath.rfind('/');
            const std::string parent = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : step.linuxPath.substr(0, slash);
            step.name =
                slash == std::string::npos ? step.linuxPath : step.linuxPath.substr(slash + 1);
            step.folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (step.folder < 0) throw fail(errno, folder);
        struct stat in {};
        if (::fstat(step.folder, &in) != 0) throw fail(errno, folder);
        RecordedStep recorded;
        recorded.folder = record.folders.size();
        for (std::size_t f = 0; f < record.folders.size(); ++f) {
            if (Is(in, record.folders[f].dev, record.folders[f].ino)) recorded.folder = f;
        }
        if (recorded.folder == record.folders.size()) {
            const std::string path = classlib::detail::OpenedPath(step.folder);
            if (path.empty()) throw fail(ENOENT, folder);
            record.folders.push_back({static_cast<unsigned long long>(in.st_dev),
                                      static_cast<unsigned long long>(in.st_ino), path});
        }
        // Two steps on one file would leave the set's files to whichever came last.
        for (std::size_t j = 0; j < i; ++j) {
            if (record.steps[j].folder == recorded.folder && m_steps[j].name == step.name) {
                throw fail(EINVAL, folder);
            }
        }
        recorded.replaces = step.file != nullptr;
        recorded.name = step.name;
        if (step.file != nullptr) {
            if (::fstat(step.file->m_fd, &step.written) != 0) throw fail(errno, folder);
            recorded.temp = step.file->m_tempName.empty() ? HiddenName("", step.written.st_ino)
                                                          : step.file->m_tempName;
            recorded.writtenDev = step.written.st_dev;
            recorded.writtenIno = step.written.st_ino;
        }
        if (const auto earlier = Standing(step.folder, step.name)) {
            step.earlier = *earlier;
            recorded.earlierDev = earlier->st_dev;
            recorded.earlierIno = earlier->st_ino;
            backedUp.push_back(i);
        } else if (errno != ENOENT) {
            throw fail(errno, folder);
        }
        record.steps.push_back(std::move(recorded));
    }
    // The record first, then a second name for every earlier target, so that any later failure,
    // or the next holder of the lock after a run killed meanwhile, can put the set back.
    m_recordFolder = lock.Fd();
    if (int err = WriteRecord(lock.Fd(), record, backedUp, m_record); err != 0) {
        throw fail(err, folder);
    }
    for (std::size_t i : backedUp) {
        Step& step = m_steps[i];
        const std::string& backup = record.steps[i].backup;
        if (::linkat(step.folder, step.name.c_str(), step.folder, backup.c_str(), 0) != 0) {
            throw fail(errno, folder);
        }
        step.backup = backup;
        // A target replaced since it was recorded is not the one the record can put back.
        if (!Is(Standing(step.folder, backup), step.earlier.st_dev, step.earlier.st_ino)) {
            throw fail(EAGAIN, folder);
        }
    }
    // Every new file durable and named, then every folder, before the first rename: a run killed
    // between the renames leaves whole files, the backups and the record that puts the set back.
    for (Step& step : m_steps) {
        if (step.file == nullptr) continue;
        if (int err = step.file->PrepareCommit(); err != 0) throw fail(err, folder);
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
    for (const Step& step : m_steps) ::fsync(step.folder);
    ::unlinkat(lock.Fd(), m_record.c_str(), 0);
    m_record.clear();
    m_recordFolder = -1;
    CloseFolders();
    m_steps.clear();
}

void CFileSet::PutRightInterruptedCommits(int folder, const std::string& folderPath) {
    std::vector<std::pair<std::string, unsigned long long>> records;
    for (const std::string& name : NamesIn(folder)) {
        if (auto number = HiddenDigits(kRecordKind, name.c_str()))
            records.emplace_back(name, *number);
    }
    for (const auto& [name, number] : records) {
        const int file = ::openat(folder, name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat st {};
        // Only a file named for its own inode is a record of ours.
        if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<unsigned long long>(st.st_ino) != number) {
            ::close(file);
            continue;
        }
        const std::string bytes = ReadAll(file);
        ::close(file);
        if (const std::optional<Record> record = Decode(bytes)) {
            PutRight(folder, folderPath, name, *record);
            continue;
        }
        // A record is named only once it is whole and durable, and no backup is made before:
        // one that does not read whole was cut short before any target was touched.
        RemoveBackupsOf(folder, number);
        classlib::detail::SweepStaleTempFiles(folder);
        ::unlinkat(folder, name.c_str(), 0);
        ::fsync(folder);
        std::fprintf(stderr,
                     "an interrupted commit in %s had not begun: its damaged record and its "
                     "backups are removed, the earlier files stay\n",
                     folderPath.c_str());
    }
}
