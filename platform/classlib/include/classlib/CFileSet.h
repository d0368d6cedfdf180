// Files that replace their targets as one set, so that a reader never finds the new version of
// one beside the old version of another. The set is committed under an exclusive lock on its
// folder (two programs writing sets into one folder commit one after the other), with the ending
// signals held until the last rename, and a failure in any step puts back every target the set
// had already replaced or removed.
#pragma once

#include <string>
#include <vector>

#include "classlib/CFile.h"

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
    // unlocks. Throws CFileException when a step fails; every target is then as it was before
    // and the files not yet committed are discarded.
    void Commit(LPCSTR folder);

private:
    struct Step {
        CFile* file = nullptr;  // replaces its target; NULL: the target is removed
        std::string linuxPath;  // the path as named, on Linux
        std::string landed;     // where the target lies (links followed), once known
        std::string backup;     // a second name of the earlier target, empty when none
        int backupLock = -1;    // holds the backup's lock, so no other run sweeps it away
        bool done = false;
    };
    void Undo();
    void ReleaseBackups();

    std::vector<Step> m_steps;
};
