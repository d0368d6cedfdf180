// The file layer's own hidden files in a folder: a write's temporary file, the name of passage
// that stands for it where the file system has no unnamed files, a set commit's record and the
// backups that record names. Every one is named ".~link-", its kind, and 16 hex digits, so that
// a sweep or a recovery tells them from any file of a user's.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace classlib::detail {

// The kinds of hidden names: "" a temporary file (the digits its own inode), "new" a name of
// passage (random digits), "set" a set's record (its own inode), "backup" a backup of a target
// (the digits its record's inode, followed by "-" and more), "aside" a record the put-right
// would not trust, set aside where no run reads it (its inode), "right" a put-right's course
// beside the record it puts right (the record's digits).
std::string HiddenName(const std::string& kind, unsigned long long digits);
// The digits of `name` when it is a hidden name of `kind` with nothing after them; else nothing.
std::optional<unsigned long long> HiddenDigits(const std::string& kind, const char* name);

// A new file in `folder` to write, locked against sweeps until it stands under its own name:
// unnamed where the file system allows (`tempName` left empty), else under a temporary name
// that the ending signals remove. The descriptor, or -1 with `err` set.
int OpenNewHiddenFile(int folder, std::string& tempName, int& err);
// Gives the file `fd`, written and durable, the name `name` in `folder` and answers 0, or why
// not (EEXIST when something stands under it); a temporary name it had is gone either way.
int NameHiddenFile(int fd, int folder, std::string& tempName, const std::string& name);

// Removes the temporary name `tempName` of a file given up, if it has one.
void DropHiddenFile(int folder, std::string& tempName);

// The names in the opened folder `folder` as it is read now (without "." and ".."); empty when it
// cannot be read. Read whole before anything is removed, so no entry is skipped.
std::vector<std::string> NamesIn(int folder);

// Where an open file or folder stands now; empty when that cannot be told.
std::string OpenedPath(int fd);

// Waits while a test holds commits (LINK_HOLD_COMMIT), just before a file's rename into place.
void HoldBeforeCommit();

// Whether the time `a` comes before `b`.
bool Before(const struct timespec& a, const struct timespec& b);

// Whether the write guard lets `name` in the opened folder `folder` be removed or replaced; a
// folder whose place cannot be told is never changed.
bool MayChange(int folder, const std::string& name);
// A removal and a rename in the opened folder, each asking the write guard first for every name
// it changes; 0, or why not (EPERM when the guard refuses).
int GuardedRemove(int folder, const std::string& name);
// A rename with `noReplace` fails (EEXIST) where something stands under `to`.
int GuardedRename(int folder, const std::string& from, const std::string& to,
                  bool noReplace = false);

}  // namespace classlib::detail
