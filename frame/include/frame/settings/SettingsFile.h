// Whole files of the product's settings folder: where the folder is, making it when it is
// missing, reading a file whole and replacing one atomically. The settings-line file stands on
// these; a program that keeps a whole file of its own per user uses them directly.
#pragma once

#include <optional>
#include <string>

#include "win/types.h"

namespace frame {

// ClFileMgr's settings folder (a Windows path ending in "\"); empty when the product names none.
std::string SettingsFolder();
// TRUE when the folder exists or could be made.
bool MakeSettingsFolder(const std::string& folder);
// The whole file, of any size; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The same for a file of `maxBytes` at most; nothing for a larger one, `tooLarge` then set, and
// for one that cannot be opened or read, with the system's reason in `why` when given.
std::optional<std::string> ReadWholeFile(const std::string& path, unsigned long long maxBytes,
                                         bool* tooLarge, std::string* why = nullptr);
// Replaces the file by `content` through a temporary file; FALSE, leaving it as it was, when the
// new content cannot be stored, with the system's reason in `why` when given.
BOOL ReplaceWholeFile(const std::string& path, const std::string& content,
                      std::string* why = nullptr);

}  // namespace frame
