// Files that replace their targets as one set, so that a reader never finds the new version of
// one beside the old version of another. The set is committed under an exclusive lock on its
// folder, and on every other folder a file of it lies in (two programs writing sets into one folder
// commit one after the other; a lock another process keeps for the whole wait is a failure), with
// the ending signals held until the last rename, and a failure in any step puts back every target
// the set had already replaced or removed. Before it makes a backup, the commit records in the
// folder, durably, what it replaces, where the backups go, and the earlier and the new files as it
// found and wrote them; a run killed during the commit leaves that record, and whoever next takes
// the folder's lock puts the set right from it: the earlier set back whole, or the new one kept
// once every file of it had landed (the commit then only removing its backups), the backups and the
// record removed either way, as a database rolls back a hot journal when it is next opened. The
// put-right decides which way once, and writes that down beside the record before it changes
// anything, with a line for each file it finishes: a later run goes on that way from where it
// stopped, never judging the set again from what a put-right ended midway left. Every step and
// its undo act on the folders opened for the set, on names the set made or was given, each
// rename and removal asking the write guard; a symbolic link the set replaces or removes is kept
// and put back as the link itself. A record found in a folder may have been left by anyone: it is
// read only up to the size a commit writes, and trusted only when every name in it is one its own
// commit makes in its own folder (compared by handle) and every target one the guard lets be
// replaced; any other is set aside where no run reads it, and named. The put-right never removes or
// replaces a file that came under a set's name after the killed run: the set's own new files, and
// the earlier files it set aside, are told by their inode, size, time of the last write and digest
// as recorded, which a save in place or a new file given a freed inode does not keep; an earlier
// file is removed only when its digest proves it the one set aside; what it says of each file is
// what it found, never an earlier file called back that is not the very one set aside. Only a
// regular file that begins as a record is taken for one. A record stays until every backup it
// names is gone (or left, and named, as one it cannot prove the earlier file), and a backup goes
// only with its record; a record that stays is judged once per run, and a backup whose record is
// not beside it (removed by hand) is never removed, but named once per run.
#pragma once

#include <string>
#include <vector>

#include "classlib/CFile.h"

namespace classlib::detail {

// A file a commit wrote or set aside, as neither a save in place nor a new file that gets its
// freed inode keeps it: besides the inode, its size, the time of its last write and, where it was
// read, a digest of its bytes.
struct WrittenFile {
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    unsigned long long size = 0;
    unsigned long long mtimeSec = 0;
    unsigned long long mtimeNsec = 0;
    unsigned long long digest = 0;
    bool digested = false;  // false: told by its status alone (not readable, or so recorded before)
    bool bytewise = false;  // a digest of a record of version 2, taken a byte at a time
    bool operator==(const WrittenFile&) const = default;
};

}  // namespace classlib::detail

class CFileSet {
public:
    CFileSet() = default;
    CFileSet(const CFileSet&) = delete;
    CFileSet& operator=(const CFileSet&) = delete;

    // A file opened to create and write, complete and ready to replace its target.
    void Replace(CFile& file);
    // A target (Windows path) the set removes when it commits; a missing one is no failure.
    void Remove(LPCSTR fileName);

    // Locks `folder` (Windows path), replaces and removes the targets in the order given, and
    // unlocks. Throws CFileException when a step fails, or when two steps name one file; every
    // target is then as it was before and the files not yet committed are discarded.
    void Commit(LPCSTR folder);

    // Puts right every commit interrupted in the folder opened as `folder` (Linux path
    // `folderPath`, for what is said on standard error), whose lock the caller holds, and sets
    // aside every record there that it will not trust.
    static void PutRightInterruptedCommits(int folder, const std::string& folderPath);

private:
    struct Step {
        CFile* file = nullptr;  // replaces its target; NULL: the target is removed
        std::string linuxPath;  // the path as named, on Linux
        int folder = -1;        // the folder the target lies in, opened
        std::string name;       // the target's name in it (a link followed for a file)
        std::string backup;     // a second name of the earlier target there, empty when none
        classlib::detail::WrittenFile earlier;  // the earlier target, when there was one
        classlib::detail::WrittenFile written;  // the new file
        bool done = false;
    };
    void Undo();
    void CloseFolders();

    std::vector<Step> m_steps;
    int m_recordFolder = -1;  // where the commit's record stands, while it does
    std::string m_record;     // its name there
};
