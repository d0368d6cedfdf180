// What every writer of the class library's file layer shares: the signals that end a run, and an
// exclusive lock on a folder that is waited for a limited time only, so that a run never hangs on
// another process that holds the folder.
#pragma once

#include <sys/types.h>
#include <csignal>

#include <string>
#include <utility>

// The signals that end a run: a commit holds them back until its files are settled, and a run's
// temporary files are removed when one of them arrives.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
sigset_t EndingSignalSet();

// Holds the ending signals back for the object's lifetime; they are delivered when it ends.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_old;
};

// How long a folder lock is waited for: 5 s while its holder changes nothing in the folder (as
// long as the books wait for a busy data file), so a stuck holder ends the wait; runs that keep
// committing there one after the other are waited for, a minute at the most in all.
inline constexpr int kFolderLockWaitMs = 5000;
inline constexpr int kFolderLockLongestWaitMs = 60000;

// An exclusive lock on a folder (Linux path) for the object's lifetime. The folder, not a file in
// it, since a commit replaces the files' inodes. Whoever takes the lock first puts right a set
// commit a killed run left in the folder (CFileSet). The folder is opened once; Fd() is that
// handle, for acting on the folder the lock holds whatever its path names later.
class FolderLock {
public:
    explicit FolderLock(const std::string& linuxFolder, int waitMs = kFolderLockWaitMs,
                        int longestWaitMs = kFolderLockLongestWaitMs);
    // The lock of the opened folder `folder`, waited for as above; a folder this thread holds
    // locked already is held at once, under that lock.
    explicit FolderLock(int folder, int waitMs = kFolderLockWaitMs,
                        int longestWaitMs = kFolderLockLongestWaitMs);
    // The lock of the opened folder `folder` taken only when nobody holds it, with no wait: a
    // holder (this thread's own lock included) put the folder right when it took the lock.
    enum IfFree { kIfFree };
    FolderLock(int folder, IfFree);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Why the lock is not held: EWOULDBLOCK when other processes kept it past the wait, else why
    // the folder could not be opened or locked.
    int Error() const { return m_error; }
    int Fd() const { return m_fd; }
    // Why the lock of `folder` (a path, as the user is to be told) is not held.
    std::string Why(const std::string& folder) const;

private:
    void Take(int fd, const std::string& linuxFolder, int waitMs, int longestWaitMs);
    void PutRight(const std::string& linuxFolder);

    int m_fd = -1;
    int m_error = 0;
    bool m_nested = false;  // held already by this thread, under that lock
    std::pair<dev_t, ino_t> m_folder{};
};
