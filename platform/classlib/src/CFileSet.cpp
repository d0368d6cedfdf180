#include "classlib/CFileSet.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "HiddenFiles.h"
#include "classlib/FolderLock.h"
#include "win/paths.h"

namespace {

using classlib::detail::Before;
using classlib::detail::GuardedRemove;
using classlib::detail::GuardedRename;
using classlib::detail::HiddenDigits;
using classlib::detail::HiddenName;
using classlib::detail::NamesIn;
using classlib::detail::WrittenFile;

constexpr char kRecordKind[] = "set";
constexpr char kBackupKind[] = "backup";
constexpr char kAsideKind[] = "aside";
constexpr char kCourseKind[] = "right";
constexpr char kOutKind[] = "out";
constexpr char kRecordMagic[] = "link-set-record";
constexpr char kCourseMagic[] = "link-set-right";
// Version 3 tells each earlier file as the commit set it aside, as version 2 began to tell the
// set's new files (by more than their inode) and named backups so that no later record takes
// their names. Records of versions 2 and 1 are still read as they were written: an earlier file
// they name is known by its inode alone, so its backup is never removed, and a file a record of
// version 1 names as new is the set's own only with its inode and a time of the last write no
// later than the record's.
constexpr unsigned long long kRecordVersion = 3;
constexpr unsigned long long kSecondRecordVersion = 2;
constexpr unsigned long long kFirstRecordVersion = 1;
// No commit writes a larger record, so none larger is read: a name is at most NAME_MAX bytes, and
// a set is a few files.
constexpr std::size_t kRecordLimit = 1 << 20;
// What a commit records before its first backup: the folders it works in (the first the locked
// one, which holds the record, the others by path: a file of the set written through a link into
// another folder) and, for each target, the earlier file and its backup, and the new file with
// its temporary name. The put-right trusts a record with the record's own folder only: a folder
// named by path is one anyone can name, so a commit killed across folders is left to a person.
struct RecordedFolder {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    std::string path;
};
struct RecordedStep {
    unsigned long long folder = 0;  // 0: the record's own; else one of the others, from 1
    bool replaces = false;          // false: the target is removed
    std::string name;
    std::string backup;   // empty: no earlier target
    WrittenFile earlier;  // before version 3 its device and inode only
    std::string temp;     // the new file's temporary name
    WrittenFile written;
};
struct Record {
    unsigned long long version = kRecordVersion;
    unsigned long long dev = 0;  // the folder's
    unsigned long long ino = 0;
    std::vector<RecordedFolder> others;
    bool otherFolders = false;     // read back: it names a folder besides its own
    unsigned long long nonce = 0;  // in every backup's name, which no later record can then take
    std::vector<RecordedStep> steps;
};

// Backups are named for their record, so that one the record cannot tell of is still known, and
// (from version 2) for the record's random number too: a record removed by hand leaves backups
// whose names a later record given the freed inode would otherwise meet.
std::string BackupName(const Record& record, unsigned long long number, std::size_t index,
                       const std::string& name) {
    std::string backup = HiddenName(kBackupKind, number) + "-";
    if (record.version != kFirstRecordVersion) {
        char nonce[17];
        std::snprintf(nonce, sizeof nonce, "%016llx", record.nonce);
        backup += std::string(nonce) + "-";
    }
    backup += std::to_string(index);
    // The name says which target it keeps, where it fits.
    if (backup.size() + 1 + name.size() <= NAME_MAX) backup += "-" + name;
    return backup;
}

constexpr unsigned long long kChecksumStart = 14695981039346656037ull;

unsigned long long Checksum(std::string_view bytes, unsigned long long hash = kChecksumStart) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// What `st` says of a file: all the record keeps of it but the digest.
WrittenFile StatusOf(const struct stat& st) {
    WrittenFile file;
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.size = static_cast<unsigned long long>(st.st_size);
    file.mtimeSec = static_cast<unsigned long long>(st.st_mtim.tv_sec);
    file.mtimeNsec = static_cast<unsigned long long>(st.st_mtim.tv_nsec);
    return file;
}

// Whether `st` is the file recorded as `file`, its digest aside.
bool SameStatus(const struct stat& st, const WrittenFile& file) {
    WrittenFile now = StatusOf(st);
    now.digest = file.digest;
    now.digested = file.digested;
    now.bytewise = file.bytewise;
    return now == file;
}

// A file's digest: eight bytes at a time, each word mixed in by a rotation and a multiplication
// (each a one-to-one step, so a change of one word always changes it), the bytes after the last
// whole word one at a time.
unsigned long long WordDigest(std::string_view bytes, unsigned long long hash) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        unsigned long long word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        hash ^= word;
        hash = (hash << 29 | hash >> 35) * 1099511628211ull;
    }
    return Checksum(bytes.substr(at), hash);
}

// The digest of the `size` bytes of the open file `fd` (a record of version 2 took it a byte at a
// time); nothing when they cannot all be read. The file is read in whole words but at its end.
std::optional<unsigned long long> DigestOf(int fd, unsigned long long size, bool bytewise) {
    unsigned long long hash = kChecksumStart;
    unsigned long long done = 0;
    char buffer[65536];
    while (done < size) {
        // The buffer is filled whole before it is taken in, however the reads fall, so the words
        // are the same words at every reading.
        std::size_t filled = 0;
        while (filled < sizeof buffer && done + filled < size) {
            const ssize_t n = ::pread(fd, buffer + filled, sizeof buffer - filled,
                                      static_cast<off_t>(done + filled));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            filled += static_cast<std::size_t>(n);
        }
        const std::string_view read(buffer, std::min<std::size_t>(filled, size - done));
        hash = bytewise ? Checksum(read, hash) : WordDigest(read, hash);
        done += filled;
    }
    if (done != size) return std::nullopt;
    return hash;
}

// The open file `fd` as a commit records what it wrote; with `expected`, the digest is read only
// when everything else is the same and the record holds one, so a file of another size is never
// read through.
std::optional<WrittenFile> WrittenFileOf(int fd, const WrittenFile* expected = nullptr) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    WrittenFile file = StatusOf(st);
    if (expected != nullptr) {
        if (!SameStatus(st, *expected)) return std::nullopt;
        if (!expected->digested) return *expected;
    }
    const bool bytewise = expected != nullptr && expected->bytewise;
    const std::optional<unsigned long long> digest = DigestOf(fd, file.size, bytewise);
    if (!digest || (expected != nullptr && *digest != expected->digest)) return std::nullopt;
    file.digest = *digest;
    file.digested = true;
    return file;
}

// The earlier target `name` in `folder`, standing as `st`, as a commit records what it sets
// aside: a regular file by its bytes whatever its size, a link by the path it holds, anything
// else by its status alone.
WrittenFile EarlierFileOf(int folder, const std::string& name, const struct stat& st) {
    WrittenFile file = StatusOf(st);
    if (S_ISLNK(st.st_mode)) {
        // The size a link reports is the folder's word, so the path is read only as far as any
        // link can hold.
        std::string text(PATH_MAX + 1, '\0');
        const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
        if (n >= 0 && static_cast<std::size_t>(n) < text.size() &&
            static_cast<unsigned long long>(n) == file.size) {
            text.resize(static_cast<std::size_t>(n));
            file.digest = WordDigest(text, kChecksumStart);
            file.digested = true;
        }
        return file;
    }
    if (!S_ISREG(st.st_mode)) return file;
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return file;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && SameStatus(opened, file)) {
        if (const auto digest = DigestOf(fd, file.size, false)) {
            file.digest = *digest;
            file.digested = true;
        }
    }
    ::close(fd);
    return file;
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

// The record's first line, without its line end.
std::string HeaderOf(unsigned long long version, std::string_view body) {
    char header[96];
    std::snprintf(header, sizeof header, "%s %llu %zu %016llx", kRecordMagic, version, body.size(),
                  Checksum(body));
    return header;
}

std::string Encode(const Record& record) {
    std::string body;
    Put(body, 1 + record.others.size());
    Put(body, record.dev);
    Put(body, record.ino);
    Put(body, "");
    for (const RecordedFolder& f : record.others) {
        Put(body, f.dev);
        Put(body, f.ino);
        Put(body, f.path);
    }
    Put(body, record.nonce);
    Put(body, record.steps.size());
    for (const RecordedStep& s : record.steps) {
        Put(body, s.folder);
        Put(body, s.replaces ? 1 : 0);
        Put(body, s.name);
        Put(body, s.backup);
        Put(body, s.earlier.dev);
        Put(body, s.earlier.ino);
        Put(body, s.temp);
        for (unsigned long long field :
             {s.written.dev, s.written.ino, s.written.size, s.written.mtimeSec, s.written.mtimeNsec,
              s.written.digest, s.earlier.size, s.earlier.mtimeSec, s.earlier.mtimeNsec,
              s.earlier.digested ? 1ull : 0ull, s.earlier.digest}) {
            Put(body, field);
        }
    }
    return HeaderOf(kRecordVersion, body) + "\n" + body;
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

// The record in `bytes`, of this version or an earlier one; nothing when it is torn, damaged or
// of another version.
std::optional<Record> Decode(std::string_view bytes) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string header(bytes.substr(0, newline));
    const std::string_view body = bytes.substr(newline + 1);
    Record record;
    record.version = 0;
    for (unsigned long long version : {kRecordVersion, kSecondRecordVersion, kFirstRecordVersion}) {
        if (header == HeaderOf(version, body)) record.version = version;
    }
    if (record.version == 0) return std::nullopt;
    const bool identity = record.version != kFirstRecordVersion;
    const bool earlierIdentity = record.version == kRecordVersion;
    FieldReader in(body);
    const unsigned long long folders = in.Number();
    for (unsigned long long i = 0; in.Ok() && i < folders; ++i) {
        RecordedFolder f;
        f.dev = in.Number();
        f.ino = in.Number();
        f.path = in.Text();
        if (i == 0) {
            record.dev = f.dev;
            record.ino = f.ino;
            if (!f.path.empty()) record.otherFolders = true;
        } else {
            record.otherFolders = true;
            // Only ever shown, to tell a person where a file of the set lies.
            record.others.push_back(f);
        }
    }
    if (folders == 0) return std::nullopt;
    if (identity) record.nonce = in.Number();
    const unsigned long long steps = in.Number();
    for (unsigned long long i = 0; in.Ok() && i < steps; ++i) {
        RecordedStep s;
        s.folder = in.Number();
        if (s.folder != 0) record.otherFolders = true;
        s.replaces = in.Number() == 1;
        s.name = in.Text();
        s.backup = in.Text();
        s.earlier.dev = in.Number();
        s.earlier.ino = in.Number();
        s.temp = in.Text();
        s.written.dev = in.Number();
        s.written.ino = in.Number();
        if (identity) {
            s.written.size = in.Number();
            s.written.mtimeSec = in.Number();
            s.written.mtimeNsec = in.Number();
            s.written.digest = in.Number();
            // A removal step wrote no new file, so it holds no digest of one.
            s.written.digested = s.replaces;
            s.written.bytewise = s.replaces && !earlierIdentity;
        }
        if (earlierIdentity) {
            s.earlier.size = in.Number();
            s.earlier.mtimeSec = in.Number();
            s.earlier.mtimeNsec = in.Number();
            s.earlier.digested = in.Number() == 1;
            s.earlier.digest = in.Number();
        }
        record.steps.push_back(std::move(s));
    }
    if (!in.Ok() || !in.AtEnd()) return std::nullopt;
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
int WriteRecordOnce(int folder, Record& record, const std::vector<std::size_t>& backedUp,
                    std::string& name, int& fd) {
    std::string temp;
    int err = 0;
    fd = classlib::detail::OpenNewHiddenFile(folder, temp, err);
    if (fd < 0) return err;
    struct stat st {};
    if (::fstat(fd, &st) != 0) err = errno;
    if (err == 0) {
        static std::mt19937_64 generator{std::random_device{}()};
        record.nonce = generator();
        for (std::size_t index : backedUp) {
            record.steps[index].backup =
                BackupName(record, st.st_ino, index, record.steps[index].name);
        }
        const std::string bytes = Encode(record);
        if (bytes.size() > kRecordLimit) err = EFBIG;
        for (std::size_t done = 0; err == 0 && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR) err = errno;
            if (n == 0) err = EIO;  // no progress: never loop on it
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0) {
        // The record goes only where the set's files may (naming it asks the write guard): a
        // folder swapped for a link to a guarded place since the files were opened gets none.
        name = HiddenName(kRecordKind, st.st_ino);
        err = classlib::detail::NameHiddenFile(fd, folder, temp, name);
        if (err != 0) name.clear();
    }
    classlib::detail::DropHiddenFile(folder, temp);
    if (err == 0 && ::fsync(folder) != 0) {
        err = errno;
        ::unlinkat(folder, name.c_str(), 0);
        name.clear();
    }
    return err;
}

// As above; a name taken already (by a user's file or folder, or a record of a copied folder that
// could not be set aside) is passed by for the name of another file, the one refused held open
// meanwhile so that its inode is not given again.
int WriteRecord(int folder, Record& record, const std::vector<std::size_t>& backedUp,
                std::string& name) {
    std::vector<int> passed;
    int err = EEXIST;
    for (int attempt = 0; attempt < 32 && err == EEXIST; ++attempt) {
        int fd = -1;
        err = WriteRecordOnce(folder, record, backedUp, name, fd);
        if (fd >= 0) passed.push_back(fd);
    }
    for (int fd : passed) ::close(fd);
    return err;
}

// Reads the whole of `fd` into `bytes` when it holds no more than a record can; false when it
// holds more, with `err` 0, or when it cannot be read, with `err` why.
bool ReadRecordBytes(int fd, std::string& bytes, int& err) {
    err = 0;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            return false;
        }
        if (n == 0) return true;
        if (bytes.size() + static_cast<std::size_t>(n) > kRecordLimit) return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Whether `name` is one of the file layer's own hidden names, which no commit targets.
bool IsHiddenName(const std::string& name) {
    for (const char* kind : {"", "new", kRecordKind, kAsideKind, kCourseKind}) {
        if (HiddenDigits(kind, name.c_str())) return true;
    }
    // A backup's name, or a put-right's name of a file taken out: its kind's head, whatever
    // digits and rest follow.
    for (const char* kind : {kBackupKind, kOutKind}) {
        const std::string head = HiddenName(kind, 0);
        if (name.compare(0, head.rfind('-') + 1, head, 0, head.rfind('-') + 1) == 0) return true;
    }
    return false;
}

// Where a put-right moves what stands under the name of step `index` of the record `number` to
// act on it: a name of its own, which no save lands on, so that what it then finds there is what
// it acts on.
std::string OutName(unsigned long long number, std::size_t index) {
    return HiddenName(kOutKind, number) + "-" + std::to_string(index);
}

// Whether a commit can name `name` as a target: a name in its folder, no path.
bool IsTargetName(const std::string& name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           !IsHiddenName(name);
}

// A name read from a record, as a line of standard error can show it.
std::string Shown(const std::string& name) {
    std::string out = "\"";
    for (char c : name.substr(0, NAME_MAX + 1)) {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return out + "\"";
}

// Where the record says the set's folder `index` lies, for a person to look: the record's own
// folder as opened, another as the record names it.
std::string FolderOfStep(const Record& record, unsigned long long index,
                         const std::string& folderPath) {
    if (index == 0) return folderPath;
    return index <= record.others.size() ? record.others[index - 1].path : "(a folder it names)";
}

// Where each earlier file of the record's set is kept, for a person to look: each clause after a
// "; ", for a backup that stands as the folder is now (in the record's own folder, opened as
// `folder`; in another, at the path the record names), since a commit killed before its backups
// were made, or a put-right that moved some back, leaves fewer than the record names.
std::string WhereKept(int folder, const Record& record, const std::string& folderPath) {
    std::string kept;
    for (const RecordedStep& s : record.steps) {
        if (s.backup.empty()) continue;
        const std::string in = FolderOfStep(record, s.folder, folderPath);
        struct stat st {};
        const bool stands = s.folder == 0 ? Standing(folder, s.backup).has_value()
                                          : s.folder <= record.others.size() &&
                                                ::fstatat(AT_FDCWD, (in + "/" + s.backup).c_str(),
                                                          &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!stands) continue;
        kept += "; the earlier file of " + Shown(in + "/" + s.name) + " is kept as " +
                Shown(in + "/" + s.backup);
    }
    return kept;
}

// Why the record `number` that stands in `folder` is not one a commit of this folder writes, or
// empty when it is: written for this folder, its names the ones its commit makes, its targets
// names the commit could have written.
std::string Untrusted(int folder, const std::string& folderPath, unsigned long long number,
                      const Record& record) {
    struct stat here {};
    if (::fstat(folder, &here) != 0 || !Is(here, record.dev, record.ino)) {
        return "it was written for another folder";
    }
    if (record.otherFolders) {
        // A folder named by path is one anyone can name, so nothing is put back there; the
        // person who looks is told where each earlier file is kept.
        return "it names a folder besides its own" + WhereKept(folder, record, folderPath);
    }
    // A commit of no files writes no record; and one where the write guard would refuse its
    // removal is none a commit wrote, so the put-right writes nothing there.
    if (record.steps.empty()) return "it describes no steps";
    if (!classlib::detail::MayChange(folder, HiddenName(kRecordKind, number))) {
        return "it stands where no write of this program may be made";
    }
    std::set<std::string> targets;
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const RecordedStep& s = record.steps[i];
        if (!IsTargetName(s.name)) return "it names " + Shown(s.name) + ", which no commit writes";
        if (!targets.insert(s.name).second) return "it names " + Shown(s.name) + " twice";
        if (!s.backup.empty() && s.backup != BackupName(record, number, i, s.name)) {
            return "it names " + Shown(s.backup) + " as a backup, which is not its own";
        }
        const bool ownTemp = s.replaces ? s.temp == HiddenName("", s.written.ino)
                                        : s.temp.empty() && s.written == WrittenFile{};
        if (!ownTemp) return "it names " + Shown(s.temp) + " as a new file, which is not its own";
        if (!classlib::detail::MayChange(folder, s.name)) {
            return "it names " + Shown(s.name) + ", which no write of this program may replace";
        }
    }
    return {};
}

// Renames the record `name` (number `number`) that the put-right will not trust to a name no run
// reads, and says so with the folder and why; it stays where it is when the rename is refused.
void SetAside(int folder, const std::string& folderPath, const std::string& name,
              unsigned long long number, const std::string& why) {
    const std::string aside = HiddenName(kAsideKind, number);
    const bool moved = GuardedRename(folder, name, aside, true) == 0;
    if (moved) ::fsync(folder);
    std::fprintf(stderr,
                 "the commit record %s in %s is not one a commit of this folder writes: %s; "
                 "nothing it names is touched, and it %s\n",
                 name.c_str(), folderPath.c_str(), why.c_str(),
                 moved ? ("is set aside as " + aside).c_str() : "stays where it is");
}

// A file of the folder held open while the put-right acts on its name, so that its inode, and
// with it the name of a temporary file, cannot pass to another file meanwhile.
class HeldFile {
public:
    HeldFile() = default;
    explicit HeldFile(int fd) : m_fd(fd) {}
    HeldFile(HeldFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    HeldFile& operator=(HeldFile&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~HeldFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    explicit operator bool() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The descriptor, now the caller's to close.
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The file under `name` when it is the one recorded as `file` (its inode, size, time of the last
// write and, where recorded, its digest), held open.
HeldFile FileAsRecorded(int folder, const std::string& name, const WrittenFile& file,
                        struct stat& st) {
    if (name.empty()) return {};
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    HeldFile held(fd);
    if (::fstat(fd, &st) != 0 || !WrittenFileOf(fd, &file)) return {};
    return held;
}

// The file under `name` when it is the one a commit wrote as `written`, held open: the owner given
// (whoever wrote the record), the inode, size, time of the last write and digest it recorded;
// with `unlocked`, also one no living run holds (a run keeps its file locked until it is in
// place).
HeldFile OwnFile(int folder, const std::string& name, const WrittenFile& written, uid_t owner,
                 bool unlocked) {
    struct stat st {};
    HeldFile held = FileAsRecorded(folder, name, written, st);
    if (!held || st.st_uid != owner) return {};
    if (unlocked && ::flock(held.Fd(), LOCK_EX | LOCK_NB) != 0) return {};
    return held;
}

// Whether this run has not yet named the backup `name` (inode `ino`) in `folder`; from now on it
// has.
bool FirstTelling(int folder, const std::string& name, ino_t ino) {
    static std::mutex mutex;
    static std::set<std::tuple<dev_t, ino_t, std::string, ino_t>> told;
    struct stat here {};
    if (::fstat(folder, &here) != 0) return true;
    std::lock_guard lock(mutex);
    return told.emplace(here.st_dev, here.st_ino, name, ino).second;
}

// What the put-right can tell of a file against the earlier file its commit set aside.
enum class Earlier { Is, IsNot, CannotTell };

// Whether what stands under `name` is the earlier file recorded as `earlier`: by its bytes, or a
// link by the path it holds, where the record holds their digest; where it does not (a record
// written before every earlier file was digested), a file of the same status cannot be told from
// one saved over it that kept its size and time.
Earlier EarlierState(int folder, const std::string& name, const WrittenFile& earlier) {
    const auto st = Standing(folder, name);
    if (!st || !SameStatus(*st, earlier)) return Earlier::IsNot;
    if (!earlier.digested) return Earlier::CannotTell;
    return EarlierFileOf(folder, name, *st) == earlier ? Earlier::Is : Earlier::IsNot;
}

std::string Why(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// Which way a put-right takes a set: back to its earlier files, or on to its new ones.
enum class Way { Undo = 1, Complete = 2 };

// A put-right's course, kept beside the record it puts right: the way it takes the set, written
// durably before it changes anything, then a line for each step it has finished. A run that finds
// it goes on that way from where the last one stopped, and never judges the set again from what
// that run left; each line is checked, so a line cut short by a kill counts as not written.
struct Course {
    Way way = Way::Undo;
    std::vector<bool> done;
    int fd = -1;  // open to add lines to
    std::string name;
    Course() = default;
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;
    ~Course() {
        if (fd >= 0) ::close(fd);
    }
};

std::string CheckedLine(const std::string& text) {
    char sum[24];
    std::snprintf(sum, sizeof sum, " %016llx\n", Checksum(text));
    return text + sum;
}

// The course's first line: the record it belongs to (by the digest of its bytes) and its way.
std::string CourseHead(unsigned long long recordDigest, Way way) {
    char text[96];
    std::snprintf(text, sizeof text, "%s 1 %016llx %d", kCourseMagic, recordDigest,
                  static_cast<int>(way));
    return CheckedLine(text);
}

std::string CourseStep(std::size_t index) {
    return CheckedLine("done " + std::to_string(index));
}

// Whether `bytes` begin as a file of the layout whose first word is `magic`.
bool OfLayout(std::string_view bytes, const char* magic) {
    const std::string head = std::string(magic) + " ";
    return bytes.substr(0, head.size()) == head;
}

enum class CourseFound { None, Found, NotOurs, CannotOpen };

// Reads the course of the record whose bytes digest to `recordDigest` (owner `owner`) into
// `course`. None also when a course of ours left for a record since removed (whose number a new
// record has) stood under its name and is gone; NotOurs when anything else stands there, which
// stays; CannotOpen, with `err` why, when what stands there cannot be opened to be written on, or
// read (a course another user's run left, a folder on a read-only mount, no descriptor left): it
// is not known for anyone's, and is left as it is.
CourseFound ReadCourse(int folder, unsigned long long number, unsigned long long recordDigest,
                       std::size_t steps, uid_t owner, Course& course, int& err) {
    course.name = HiddenName(kCourseKind, number);
    const int fd = ::openat(folder, course.name.c_str(),
                            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        if (err == ENOENT) return CourseFound::None;
        // A link, a folder or anything else that is no file is someone else's.
        struct stat st {};
        const bool file = ::fstatat(folder, course.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                          S_ISREG(st.st_mode);
        return file ? CourseFound::CannotOpen : CourseFound::NotOurs;
    }
    HeldFile held(fd);
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return CourseFound::CannotOpen;
    }
    if (!S_ISREG(st.st_mode) || (st.st_uid != owner && st.st_uid != ::geteuid())) {
        return CourseFound::NotOurs;
    }
    // A course too large for one is someone else's; one that cannot be read is not known for
    // anyone's.
    if (!ReadRecordBytes(fd, bytes, err)) {
        return err != 0 ? CourseFound::CannotOpen : CourseFound::NotOurs;
    }
    std::size_t at = bytes.find('\n');
    bool found = false;
    for (Way way : {Way::Undo, Way::Complete}) {
        if (at != std::string::npos &&
            bytes.compare(0, at + 1, CourseHead(recordDigest, way)) == 0) {
            course.way = way;
            found = true;
        }
    }
    if (!found) {
        const bool gone = OfLayout(bytes, kCourseMagic) && GuardedRemove(folder, course.name) == 0;
        return gone ? CourseFound::None : CourseFound::NotOurs;
    }
    course.done.assign(steps, false);
    ++at;
    for (std::size_t end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = bytes.substr(at, end + 1 - at);
        unsigned long long index = steps;
        if (std::sscanf(line.c_str(), "done %llu ", &index) != 1 || index >= steps ||
            line != CourseStep(index)) {
            break;
        }
        course.done[index] = true;
    }
    // A line cut short by a kill is dropped, so the next line starts whole.
    if (at < bytes.size() && ::ftruncate(fd, static_cast<off_t>(at)) != 0) {
        err = errno;
        return CourseFound::CannotOpen;
    }
    // The descriptor it was read through is the one lines are added through: a run with no
    // descriptor to spare still goes on with it.
    course.fd = held.Release();
    return CourseFound::Found;
}

// Writes the course of a put-right that takes its set `way` beside the record, durably, before
// anything is changed: 0 or why not.
int WriteCourse(int folder, unsigned long long recordDigest, std::size_t steps, Way way,
                Course& course) {
    std::string temp;
    int err = 0;
    const int fd = classlib::detail::OpenNewHiddenFile(folder, temp, err);
    if (fd < 0) return err;
    const std::string head = CourseHead(recordDigest, way);
    if (::write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size())) {
        err = errno != 0 ? errno : EIO;
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0) err = classlib::detail::NameHiddenFile(fd, folder, temp, course.name);
    classlib::detail::DropHiddenFile(folder, temp);
    if (err == 0 && ::fsync(folder) != 0) err = errno;
    if (err != 0) {
        ::close(fd);
        return err;
    }
    course.way = way;
    course.done.assign(steps, false);
    course.fd = fd;
    return 0;
}

// Adds to the course that step `index` is finished. A line that does not land is no harm: every
// step done twice comes to the same end.
void MarkDone(Course& course, std::size_t index) {
    course.done[index] = true;
    const std::string line = CourseStep(index);
    const off_t end = ::lseek(course.fd, 0, SEEK_END);
    if (end < 0 ||
        ::pwrite(course.fd, line.data(), line.size(), end) != static_cast<ssize_t>(line.size())) {
        return;
    }
    ::fsync(course.fd);
}

// The new file under `name` of a record of the first version, which holds its inode alone: the
// file with that inode and owner when it was last written before the record was, as the commit
// wrote its files before its record, and no save made since the kill was.
HeldFile FirstVersionOwnFile(int folder, const std::string& name, const WrittenFile& written,
                             const struct stat& recordFile, bool unlocked) {
    if (name.empty()) return {};
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    HeldFile held(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Is(st, written.dev, written.ino) ||
        st.st_uid != recordFile.st_uid) {
        return {};
    }
    if (Before(recordFile.st_mtim, st.st_mtim)) return {};
    if (unlocked && ::flock(fd, LOCK_EX | LOCK_NB) != 0) return {};
    return held;
}

// Which way a set is taken when no put-right has begun on it: complete when the new set stands
// whole, or when the commit was seen removing its backups; else undone.
Way FirstWay(int folder, const Record& record,
             const std::function<HeldFile(const std::string&, const RecordedStep&)>& ownFile,
             const std::function<bool(const RecordedStep&)>& earlierBack) {
    // The new set stands whole when every new file is under its target's name and every removed
    // target is gone: the commit only had its backups left to remove.
    bool landed = true;
    for (const RecordedStep& s : record.steps) {
        if (s.replaces ? !ownFile(s.name, s) : (!s.backup.empty() && Standing(folder, s.name))) {
            landed = false;
        }
    }
    if (landed) return Way::Complete;
    // Backups are all made, in the set's order, before the first rename, and removed in that order
    // after the last: a backup gone while a later one stands, or while a new file of the set is in
    // place, was removed by the commit, which had then renamed every new file in; unless a rename
    // is seen not made (a target still one file with its backup, or a new file still under its
    // temporary name). No put-right has changed anything yet: it writes its course first. A record
    // of the first version is not trusted with that order.
    if (record.version == kFirstRecordVersion) return Way::Undo;
    bool newInPlace = false;
    bool backupGone = false;
    bool backupRemoved = false;
    bool renameLeft = false;
    for (const RecordedStep& s : record.steps) {
        if (ownFile(s.name, s)) newInPlace = true;
        if (ownFile(s.temp, s)) renameLeft = true;
        if (s.backup.empty()) continue;
        const auto backup = Standing(folder, s.backup);
        if (!backup) {
            // A backup gone while its earlier file stands under the target's name again was not
            // made yet, or was put back (by a person, or by a put-right whose course is gone):
            // no sign that the commit went on to remove it.
            if (!earlierBack(s)) backupGone = true;
            continue;
        }
        if (backupGone) backupRemoved = true;
        if (Is(Standing(folder, s.name), backup->st_dev, backup->st_ino)) renameLeft = true;
    }
    return !renameLeft && (backupRemoved || (backupGone && newInPlace)) ? Way::Complete : Way::Undo;
}

// What came of taking a file out from under its name to act on it.
enum class Out {
    Taken,    // the file proved, now under the put-right's own name
    Nothing,  // nothing stood under the name
    NotIt,    // another file stood there (a save since the proof), and is back under the name
    Stuck,    // another file, which cannot go back, another having come under the name meanwhile
    Failed    // the move was refused, `err` why
};

// Moves what stands under `name` to the put-right's own name `out`, where no save lands, and then
// asks whether it is the file held open as `held` that was proved, `stillProven` proving it again
// there (a save in place since the first proof changed its bytes): the put-right then acts on the
// very file it proved, and a file a user saved under the name at any moment before is back under
// it untouched.
Out TakeOut(int folder, const std::string& name, const std::string& out, int held,
            const std::function<bool()>& stillProven, int& err) {
    err = GuardedRename(folder, name, out, true);
    if (err == ENOENT) return Out::Nothing;
    if (err != 0) return Out::Failed;
    struct stat there {};
    struct stat proven {};
    if (::fstatat(folder, out.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(held, &proven) == 0 && there.st_dev == proven.st_dev &&
        there.st_ino == proven.st_ino && stillProven()) {
        return Out::Taken;
    }
    err = GuardedRename(folder, out, name, true);
    return err == 0 ? Out::NotIt : Out::Stuck;
}

// Removes what stands under `name` when it is the file held open as `held`, proved again by
// `stillProven` once taken out to `out`; a file that came under the name since stays. 0, or why
// not; `stuck` when what was taken out cannot go back under its name.
int RemoveProven(int folder, const std::string& name, const std::string& out, int held,
                 const std::function<bool()>& stillProven, bool& stuck) {
    int err = 0;
    switch (TakeOut(folder, name, out, held, stillProven, err)) {
        case Out::Taken:
            return GuardedRemove(folder, out);
        case Out::Nothing:
        case Out::NotIt:
            return 0;
        case Out::Stuck:
            stuck = true;
            return EEXIST;
        case Out::Failed:
            break;
    }
    return err;
}

// The file or link under `name`, held open by itself (a link not followed) so that it can be
// told by its inode whatever its name is later.
HeldFile HoldAsItIs(int folder, const std::string& name) {
    return HeldFile(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// The most descriptors a put-right holds open at once besides its folder's: its course, a file
// held while it is taken out, others read to be proved, and what the write guard opens, with room
// to spare.
constexpr int kPutRightDescriptors = 12;

// 0 when `count` more descriptors can be had now, else why not.
int DescriptorsSpare(int folder, int count) {
    std::vector<int> spare;
    int err = 0;
    while (static_cast<int>(spare.size()) < count) {
        const int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            err = errno;
            break;
        }
        spare.push_back(fd);
    }
    for (const int fd : spare) ::close(fd);
    return err;
}

// Puts one interrupted commit right from its record, which stands as `recordFile` and reads as
// `recordBytes`; false when it could not be, the record, its course and what they name then
// staying for the next holder of the lock. The way is decided once, by the first run, and
// written down before anything changes. A file under a set's name that the commit cannot be
// proved to have written is someone's, and stays; an earlier file is removed only when its bytes
// prove it the very file set aside, and said to be back only when it is that file. A file is
// removed or replaced only once it has been taken out from under its name and proved there, so a
// save that comes under the name at any moment stays.
bool PutRight(int folder, const std::string& folderPath, const std::string& recordName,
              unsigned long long number, const Record& record, const struct stat& recordFile,
              const std::string& recordBytes) {
    auto at = [&](const std::string& name) { return Shown(folderPath + "/" + name); };
    auto ownFile = [&](const std::string& name, const RecordedStep& s, bool unlocked) {
        if (!s.replaces) return HeldFile{};
        if (record.version == kFirstRecordVersion) {
            return FirstVersionOwnFile(folder, name, s.written, recordFile, unlocked);
        }
        return OwnFile(folder, name, s.written, recordFile.st_uid, unlocked);
    };
    // Whether the open file `fd` is still the new file of `s` as the commit wrote it.
    auto stillOwn = [&](int fd, const RecordedStep& s) {
        if (record.version != kFirstRecordVersion) return WrittenFileOf(fd, &s.written).has_value();
        struct stat st {};
        return ::fstat(fd, &st) == 0 && !Before(recordFile.st_mtim, st.st_mtim);
    };
    // Whether the file under `name` is the earlier file of `s`, to move it or to say it is back.
    // A record before version 3 holds its inode alone: a backup with it is the earlier file, since
    // only the commit makes that name, but a file under the target's name with it may have been
    // saved in place since, or made anew on the inode the commit freed, unless it was last written
    // before the record.
    auto earlierIn = [&](const std::string& name, const RecordedStep& s, bool backup) {
        if (record.version == kRecordVersion) {
            return EarlierState(folder, name, s.earlier) == Earlier::IsNot ? Earlier::IsNot
                                                                           : Earlier::Is;
        }
        const auto st = Standing(folder, name);
        if (!Is(st, s.earlier.dev, s.earlier.ino)) return Earlier::IsNot;
        return backup || Before(st->st_mtim, recordFile.st_mtim) ? Earlier::Is
                                                                 : Earlier::CannotTell;
    };
    // Whether the earlier file of `s` under `name` may be removed: its bytes prove it the file set
    // aside.
    auto provablyEarlier = [&](const std::string& name, const RecordedStep& s) {
        return record.version == kRecordVersion &&
               EarlierState(folder, name, s.earlier) == Earlier::Is;
    };

    const unsigned long long digest = Checksum(recordBytes);
    Course course;
    std::vector<std::string> stays;  // what keeps the record, each with what to look at
    int courseErr = 0;
    // A file that cannot be opened for want of descriptors would be taken for one that is not
    // the set's: the put-right judges nothing without the descriptors it holds at most at once.
    const int spare = DescriptorsSpare(folder, kPutRightDescriptors);
    const CourseFound found = spare != 0 ? CourseFound::CannotOpen
                                         : ReadCourse(folder, number, digest, record.steps.size(),
                                                      recordFile.st_uid, course, courseErr);
    if (spare != 0) {
        stays.push_back(Why("this run has too few file descriptors left to put it right", spare));
    } else if (found == CourseFound::NotOurs) {
        stays.push_back(at(course.name) + " stands where its put-right is written, and is not its");
    } else if (found == CourseFound::CannotOpen) {
        // Whose it is and why it cannot be opened, never taken for another record's: a course
        // left as it is keeps every later run from judging the set again.
        std::string whose;
        if (const auto st = Standing(folder, course.name); st && st->st_uid != ::geteuid()) {
            whose = " (the file is user " + std::to_string(st->st_uid) + "'s)";
        }
        stays.push_back(Why(at(course.name) +
                                " holds its put-right's course, which this run "
                                "cannot open to write on" +
                                whose,
                            courseErr));
    } else if (found == CourseFound::None) {
        const Way way = FirstWay(
            folder, record,
            [&](const std::string& name, const RecordedStep& s) { return ownFile(name, s, false); },
            [&](const RecordedStep& s) { return earlierIn(s.name, s, true) == Earlier::Is; });
        if (int err = WriteCourse(folder, digest, record.steps.size(), way, course); err != 0) {
            stays.push_back(Why("its put-right cannot be written down first", err));
        }
    }
    const bool complete = course.way == Way::Complete;
    std::vector<std::string> kept;  // files left as they are, each with why
    bool everyEarlierBack = true;   // undone, each earlier file under its name as set aside
    bool everyBackupGone = true;    // completed, each backup removed
    // Nothing is changed unless the course is written down.
    const bool mayAct = stays.empty();
    for (std::size_t i = record.steps.size(); mayAct && i-- > 0;) {
        const RecordedStep* s = &record.steps[i];
        const std::string out = OutName(number, i);
        auto savedSince = [&] {
            return Shown(s->name) +
                   " was saved since the commit began and is kept; its earlier "
                   "file is kept as " +
                   at(s->backup);
        };
        bool stuck = false;  // what the put-right took out cannot go back under its name
        auto stuckLine = [&] {
            return at(out) + " holds what stood under " + Shown(s->name) +
                   " as the put-right took it out, another file having come under that name "
                   "since; look at both";
        };
        // The killed run's temporary file, never a living run's that has come by its name (one
        // that held it when the step was done may have let it go since).
        if (!complete) {
            if (const HeldFile temp = ownFile(s->temp, *s, true)) GuardedRemove(folder, s->temp);
        }
        bool movedBack = false;  // the backup, the earlier file, given its name by this run
        if (!course.done[i]) {
            // A put-right ended between taking a file out and acting on it: what it took goes
            // back under its name to be judged again, unless the name holds it already or it is
            // the set's own new file, both of which it would have removed.
            if (const auto left = Standing(folder, out)) {
                const auto now = Standing(folder, s->name);
                int err = EEXIST;
                if (!now) {
                    err = GuardedRename(folder, out, s->name, true);
                } else if (Is(now, left->st_dev, left->st_ino) || ownFile(out, *s, false)) {
                    err = GuardedRemove(folder, out);
                }
                if (err != 0) {
                    stays.push_back(err == EEXIST ? stuckLine()
                                                  : Why(at(out) + " cannot be moved", err));
                    continue;
                }
            }
            const auto backup = Standing(folder, s->backup);
            const auto now = Standing(folder, s->name);
            // Until its rename a target and its backup are one file, the backup its second name.
            const bool secondName = backup && Is(now, backup->st_dev, backup->st_ino);
            if (backup && !secondName && earlierIn(s->backup, *s, true) != Earlier::Is) {
                stays.push_back(at(s->backup) + " is not the earlier file of " + Shown(s->name) +
                                " the record names; look at it, and remove it if it is no one's");
                continue;
            }
            int err = 0;
            if (complete) {
                // A target the set removes that the commit had not come to yet goes now, its
                // backup still a name of it; a file saved under its name meanwhile stays.
                if (secondName && !s->replaces) {
                    const HeldFile earlier = HoldAsItIs(folder, s->backup);
                    err = earlier
                              ? RemoveProven(
                                    folder, s->name, out, earlier.Fd(), [] { return true; }, stuck)
                              : errno;
                }
                if (stuck) {
                    stays.push_back(stuckLine());
                    continue;
                }
                if (err != 0) {
                    stays.push_back(Why(Shown(s->name) + " cannot be removed", err));
                    continue;
                }
                if (backup && (secondName && s->replaces)) {
                    err = GuardedRemove(folder, s->backup);
                } else if (backup &&
                           (secondName ? provablyEarlier(s->backup, *s)
                                       : record.version == kRecordVersion && s->earlier.digested)) {
                    // A backup apart from the target was read above against the earlier file:
                    // past that check, one of a record of this version is proved it wherever the
                    // record holds its digest, and is not read through again.
                    err = GuardedRemove(folder, s->backup);
                } else if (backup) {
                    everyBackupGone = false;
                    FirstTelling(folder, s->backup, backup->st_ino);
                    kept.push_back(at(s->backup) +
                                   " is kept: the record cannot tell whether it is still the "
                                   "earlier file of " +
                                   Shown(s->name) +
                                   "; look at it, and remove it once it is not wanted");
                }
                if (err != 0) {
                    stays.push_back(Why("the backup " + at(s->backup) + " cannot be removed", err));
                    continue;
                }
            } else if (s->backup.empty()) {
                // Only the set's own new file goes, never one that came after it.
                if (const HeldFile held = now ? ownFile(s->name, *s, false) : HeldFile{}) {
                    err = RemoveProven(
                        folder, s->name, out, held.Fd(), [&] { return stillOwn(held.Fd(), *s); },
                        stuck);
                }
                if (stuck) {
                    stays.push_back(stuckLine());
                    continue;
                }
                if (err != 0) {
                    stays.push_back(Why("the new file " + at(s->name) + " cannot be removed", err));
                    continue;
                }
            } else if (backup) {
                // What stands under the name (the set's own new file, or the earlier file itself
                // where the commit had not renamed yet) is taken out, and the backup given the
                // name only while nothing has come there since.
                const HeldFile held = secondName ? HoldAsItIs(folder, s->backup)
                                      : now      ? ownFile(s->name, *s, false)
                                                 : HeldFile{};
                if (now && !held) {
                    // A file saved there since the killed run is the user's, and stays.
                    stays.push_back(savedSince());
                    continue;
                }
                Out taken = Out::Nothing;
                if (held) {
                    taken = TakeOut(
                        folder, s->name, out, held.Fd(),
                        [&] { return secondName || stillOwn(held.Fd(), *s); }, err);
                }
                if (taken == Out::NotIt || taken == Out::Stuck || taken == Out::Failed) {
                    stays.push_back(taken == Out::NotIt ? savedSince()
                                    : taken == Out::Stuck
                                        ? stuckLine()
                                        : Why(at(s->name) + " cannot be moved", err));
                    continue;
                }
                err = GuardedRename(folder, s->backup, s->name, true);
                if (err != 0 && taken == Out::Taken && err != EEXIST) {
                    // Left as it was found.
                    GuardedRename(folder, out, s->name, true);
                } else if (taken == Out::Taken) {
                    GuardedRemove(folder, out);
                }
                if (err == EEXIST) {
                    stays.push_back(savedSince());
                    continue;
                }
                if (err != 0) {
                    stays.push_back(Why(Shown(s->name) +
                                            " cannot be given back its earlier file, kept as " +
                                            at(s->backup),
                                        err));
                    continue;
                }
                movedBack = true;
            }
            ::fsync(folder);
            MarkDone(course, i);
        }
        // What stands under the name now, said as it is.
        const auto now = Standing(folder, s->name);
        if (complete) {
            // The commit had put every new file in place and removed every target it removes:
            // anything else under a name came there since, the earlier file too.
            const bool own = now && ownFile(s->name, *s, false);
            if (now && s->replaces && !own && earlierIn(s->name, *s, false) == Earlier::Is) {
                kept.push_back(Shown(s->name) +
                               " holds its earlier file again, put back since the commit gave "
                               "it the new one, and is kept");
            } else if (now && !own) {
                kept.push_back(Shown(s->name) + " was saved since the commit began and is kept");
            } else if (!now && s->replaces) {
                kept.push_back(Shown(s->name) + " was removed since the commit began");
            }
            continue;
        }
        if (s->backup.empty()) {
            if (now) {
                kept.push_back(Shown(s->name) + " was saved since the commit began and is kept");
            }
            continue;
        }
        const Earlier earlier = now ? earlierIn(s->name, *s, movedBack) : Earlier::IsNot;
        if (earlier == Earlier::Is) continue;
        everyEarlierBack = false;
        if (!now) {
            kept.push_back(Shown(s->name) + " is gone, and no copy of its earlier file is left");
        } else if (ownFile(s->name, *s, false)) {
            kept.push_back(Shown(s->name) + " keeps the new file, its backup " + at(s->backup) +
                           " being gone");
        } else if (earlier == Earlier::CannotTell) {
            kept.push_back(Shown(s->name) +
                           " is kept as it is: a record of an earlier version cannot tell whether "
                           "it is still its earlier file");
        } else {
            kept.push_back(Shown(s->name) +
                           " is neither its earlier file nor the new one and is kept as it is, no "
                           "copy of its earlier file being left");
        }
    }
    ::fsync(folder);
    if (stays.empty()) {
        // The record first: a course left without it is known for no record's, and goes.
        if (int err = GuardedRemove(folder, recordName); err != 0) {
            stays.push_back(Why("the record cannot be removed", err));
        } else {
            ::fsync(folder);
            GuardedRemove(folder, course.name);
        }
        ::fsync(folder);
    }
    std::string said = "an interrupted commit of " + std::to_string(record.steps.size()) +
                       " files in " + folderPath;
    if (!stays.empty()) {
        said += " cannot be put right whole";
        for (const std::string& why : stays) said += "; " + why;
        said += "; its record " + recordName +
                " stays for the next run writing into the folder, with every backup of it that "
                "still stands";
    } else if (complete) {
        said += everyBackupGone ? " was completed: the new files stay and their backups are removed"
                                : " was completed: the new files stay";
    } else if (everyEarlierBack) {
        said += " was undone: the earlier files are back";
    } else {
        said +=
            " was put right as far as it can be: every earlier file of it not named here is back";
    }
    for (const std::string& why : kept) said += "; " + why;
    std::fprintf(stderr, "%s\n", said.c_str());
    return stays.empty();
}

// Records this process has judged already, as the file each was when judged: one that stays is
// told once per run, not at every lock the run takes, and never acted on again by the run.
bool JudgedBefore(const struct stat& st) {
    static std::mutex mutex;
    static std::set<std::tuple<dev_t, ino_t, long long, long long, off_t>> judged;
    std::lock_guard lock(mutex);
    return !judged
                .emplace(st.st_dev, st.st_ino, static_cast<long long>(st.st_mtim.tv_sec),
                         static_cast<long long>(st.st_mtim.tv_nsec), st.st_size)
                .second;
}

// The number of the record a backup is named for, when `name` is a backup's name as a commit
// makes it: its kind's head and its record's number, "-", the record's random number and "-" (from
// version 2), the target's place in the set in digits, and "-" and the target's name where it
// fits; else nothing.
std::optional<unsigned long long> BackupRecordNumber(const std::string& name) {
    const std::size_t numbered = HiddenName(kBackupKind, 0).size();
    if (name.size() <= numbered || name[numbered] != '-') return std::nullopt;
    const auto number = HiddenDigits(kBackupKind, name.substr(0, numbered).c_str());
    if (!number) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(numbered + 1);
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    auto digits = [](std::string_view text) {
        std::size_t n = 0;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
        return n;
    };
    auto placeAndName = [&](std::string_view text) {
        const std::size_t n = digits(text);
        return n > 0 && (n == text.size() || (text[n] == '-' && n + 1 < text.size()));
    };
    const bool named =
        (rest.size() > 17 && rest[16] == '-' && std::all_of(rest.begin(), rest.begin() + 16, hex) &&
         placeAndName(rest.substr(17))) ||
        placeAndName(rest);
    return named ? number : std::nullopt;
}

// Tells, once per run, of the backups in `folder` (its names `names`) whose record is not beside
// them: removed by hand, or kept in another folder by a set written across folders. Each may be
// the only copy of an earlier file, so nothing removes it; a person is told where it lies.
void TellBackupsWithoutRecord(int folder, const std::string& folderPath,
                              const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        const auto number = BackupRecordNumber(name);
        if (!number || Standing(folder, HiddenName(kRecordKind, *number)) ||
            Standing(folder, HiddenName(kAsideKind, *number))) {
            continue;
        }
        // A backup is a second name of the earlier file, or link, the set replaced or removed: a
        // folder or anything else of the name is a user's.
        const auto st = Standing(folder, name);
        if (!st || !(S_ISREG(st->st_mode) || S_ISLNK(st->st_mode))) continue;
        if (!FirstTelling(folder, name, st->st_ino)) continue;
        list += (list.empty() ? "" : ", ") + Shown(folderPath + "/" + name);
    }
    if (list.empty()) return;
    std::fprintf(stderr,
                 "%s holds backups of earlier files that an interrupted commit kept, whose record "
                 "is not beside them: %s; nothing removes them, as each may be the only copy of "
                 "its file: look at each, and remove it once it is not wanted\n",
                 folderPath.c_str(), list.c_str());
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
                if (GuardedRename(step->folder, step->backup, step->name) == 0) {
                    step->backup.clear();
                } else {
                    whole = false;
                }
            } else if (step->file != nullptr) {
                // A target new to the folder goes only while the file there is the one written.
                if (const HeldFile own =
                        OwnFile(step->folder, step->name, step->written, ::geteuid(), false)) {
                    GuardedRemove(step->folder, step->name);
                }
            }
        }
        if (step->file != nullptr) step->file->Close();
    }
    // A backup of an untouched target is a spare name; one that could not be put back is the
    // only copy of the earlier file and stays.
    for (const Step& step : m_steps) {
        if (!step.done && !step.backup.empty()) GuardedRemove(step.folder, step.backup);
    }
    for (const Step& step : m_steps) {
        if (step.folder >= 0) ::fsync(step.folder);
    }
    if (whole && !m_record.empty()) GuardedRemove(m_recordFolder, m_record);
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
    if (!lock.Held()) {
        CFileException busy = fail(lock.Error(), folder);
        busy.m_reason = lock.Why(*linuxFolder);
        throw busy;
    }
    // A set of no files changes nothing, and so records nothing.
    if (m_steps.empty()) return;

    // Each target's folder as opened: a file's where its write began, a removal's now, under the
    // lock.
    Record record;
    struct stat locked {};
    if (::fstat(lock.Fd(), &locked) != 0) throw fail(errno, folder);
    record.dev = locked.st_dev;
    record.ino = locked.st_ino;
    std::vector<std::size_t> backedUp;
    std::vector<std::unique_ptr<FolderLock>> otherLocks;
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
        // The put-right never touches a name of the file layer's own.
        if (!IsTargetName(step.name)) throw fail(EINVAL, folder);
        RecordedStep recorded;
        if (!Is(in, record.dev, record.ino)) {
            recorded.folder = record.others.size() + 1;
            for (std::size_t f = 0; f < record.others.size(); ++f) {
                if (Is(in, record.others[f].dev, record.others[f].ino)) recorded.folder = f + 1;
            }
            if (recorded.folder == record.others.size() + 1) {
                const std::string path = classlib::detail::OpenedPath(step.folder);
                if (path.empty()) throw fail(ENOENT, folder);
                // The set's backups there are made and removed under that folder's lock too, so
                // that no run writing there meanwhile finds them without their record.
                auto& other = otherLocks.emplace_back(std::make_unique<FolderLock>(step.folder));
                if (!other->Held()) {
                    CFileException busy = fail(other->Error(), folder);
                    busy.m_reason = other->Why(path);
                    throw busy;
                }
                record.others.push_back({static_cast<unsigned long long>(in.st_dev),
                                         static_cast<unsigned long long>(in.st_ino), path});
            }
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
            const std::optional<WrittenFile> written = WrittenFileOf(step.file->m_fd);
            if (!written) throw fail(errno != 0 ? errno : EIO, folder);
            step.written = *written;
            recorded.written = *written;
            recorded.temp = step.file->m_tempName.empty() ? HiddenName("", written->ino)
                                                          : step.file->m_tempName;
        }
        if (const auto earlier = Standing(step.folder, step.name)) {
            step.earlier = EarlierFileOf(step.folder, step.name, *earlier);
            recorded.earlier = step.earlier;
            backedUp.push_back(i);
        } else if (errno != ENOENT) {
            throw fail(errno, folder);
        }
        record.steps.push_back(std::move(recorded));
    }
    // Nothing is changed before the record is written: an ending signal is held from there on,
    // not while the folders' locks are waited for.
    EndingSignalsHeld held;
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
        // A target replaced or written since it was recorded is not the one the record can put
        // back.
        const auto kept = Standing(step.folder, backup);
        if (!kept || !SameStatus(*kept, step.earlier)) {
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
            classlib::detail::HoldBeforeCommit();
            if (int err = step.file->LandCommit(); err != 0) throw fail(err, folder);
        } else if (!step.backup.empty()) {
            if (int err = GuardedRemove(step.folder, step.name); err != 0) throw fail(err, folder);
        }
        step.done = true;
    }
    for (const Step& step : m_steps) ::fsync(step.folder);
    for (const Step& step : m_steps) {
        if (step.backup.empty()) continue;
        // Until its rename the target and its backup were one file: one saved in place meanwhile
        // holds the save under the backup's name alone, and stays. Its bytes tell, since a save
        // may keep the size and the time of the last write.
        if (const auto kept = Standing(step.folder, step.backup);
            kept && !(EarlierFileOf(step.folder, step.backup, *kept) == step.earlier)) {
            const std::string in = classlib::detail::OpenedPath(step.folder);
            std::fprintf(stderr,
                         "%s was written to while the new one took its place; what it held then "
                         "is kept as %s: look at it, and remove it once it is not wanted\n",
                         Shown(in + "/" + step.name).c_str(),
                         Shown(in + "/" + step.backup).c_str());
            continue;
        }
        GuardedRemove(step.folder, step.backup);
    }
    for (const Step& step : m_steps) ::fsync(step.folder);
    GuardedRemove(lock.Fd(), m_record);
    m_record.clear();
    m_recordFolder = -1;
    CloseFolders();
    m_steps.clear();
}

void CFileSet::PutRightInterruptedCommits(int folder, const std::string& folderPath) {
    // A put-right ended midway leaves its set as torn as the commit did, so it is carried through
    // with the ending signals held, as the commit is.
    EndingSignalsHeld held;
    std::vector<std::pair<std::string, unsigned long long>> records;
    const std::vector<std::string> names = NamesIn(folder);
    for (const std::string& name : names) {
        if (auto number = HiddenDigits(kRecordKind, name.c_str()))
            records.emplace_back(name, *number);
    }
    // Whatever stands under a record's name may have been left by anyone: only a regular file that
    // begins as a record is one, it is read only when it can be a record of this folder, and
    // trusted only once every name in it is its own. A folder, a link or a file of a user's under
    // such a name is not ours, and is neither touched nor named.
    for (const auto& [name, number] : records) {
        const int file = ::openat(folder, name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) {
            struct stat st {};
            if ((errno == EACCES || errno == EPERM) &&
                ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && !JudgedBefore(st)) {
                std::fprintf(stderr,
                             "the commit record %s in %s cannot be read by this run: %s; nothing "
                             "it names is touched, and it stays for a run of its owner's (user "
                             "%u) writing into the folder to put right\n",
                             name.c_str(), folderPath.c_str(), std::strerror(EACCES),
                             static_cast<unsigned>(st.st_uid));
            }
            continue;
        }
        struct stat st {};
        // One judged before in this run and still the same stays as it was judged.
        if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || JudgedBefore(st)) {
            ::close(file);
            continue;
        }
        std::string bytes;
        int err = 0;
        const bool read = ReadRecordBytes(file, bytes, err);
        ::close(file);
        if (err == 0 && !OfLayout(bytes, kRecordMagic)) continue;
        if (!read) {
            SetAside(folder, folderPath, name, number,
                     err != 0 ? std::string("it cannot be read: ") + std::strerror(err)
                              : "it is larger than any record a commit writes");
            continue;
        }
        const std::optional<Record> record = Decode(bytes);
        // A record is named for its own inode; one that is not the file it was written as was
        // copied (the folder copied or restored since), and its names are not this folder's.
        if (static_cast<unsigned long long>(st.st_ino) != number) {
            const std::string kept =
                record ? WhereKept(folder, *record, folderPath) : std::string();
            SetAside(
                folder, folderPath, name, number,
                "it is a copy of a record, the folder having been copied or restored since "
                "it was written" +
                    kept +
                    (kept.empty() ? "" : "; look at each, and remove it once it is not wanted"));
            continue;
        }
        if (record) {
            const std::string why = Untrusted(folder, folderPath, number, *record);
            if (why.empty()) {
                PutRight(folder, folderPath, name, number, *record, st, bytes);
            } else {
                SetAside(folder, folderPath, name, number, why);
            }
            continue;
        }
        // A record is named only once it is whole and durable: one that does not read whole was
        // damaged since, or never written by a commit. Its backups may be the only copies of
        // earlier files, so they stay where they are with it.
        SetAside(folder, folderPath, name, number, "it does not read as a whole record");
    }
    // A put-right's course whose record is gone was left by a run ended between removing the one
    // and the other: it names nothing any more.
    for (const std::string& name : names) {
        const auto number = HiddenDigits(kCourseKind, name.c_str());
        if (!number || Standing(folder, HiddenName(kRecordKind, *number))) continue;
        const int file = ::openat(folder, name.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat st {};
        char head[sizeof kCourseMagic] = {};
        const bool ours =
            ::fstat(file, &st) == 0 && S_ISREG(st.st_mode) &&
            ::pread(file, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
            OfLayout(std::string_view(head, sizeof head), kCourseMagic);
        ::close(file);
        if (ours) GuardedRemove(folder, name);
    }
    TellBackupsWithoutRecord(folder, folderPath, names);
}
