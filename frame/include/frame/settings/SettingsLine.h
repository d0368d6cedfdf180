// The settings file of a link program in the product's settings folder: one line per user and
// data set, "KEY" immediately followed by values separated by "/", the output path last, each
// line ended by a line feed (a line ended by a carriage return and line feed, or a carriage
// return alone, is read as a line too). A line is found by its whole key at the start of a line; a
// rewrite replaces the file atomically, moves the key's line to the end and keeps every other line
// byte for byte. Lines and values may be of any length.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

class ClSetData;

namespace frame {

// The warning shown when a settings line cannot be saved; the file's path follows it.
extern const char* const kSettingsNotSavedMessage;

// The largest settings-line file read (16 MiB, some fifty thousand lines): a larger one is never
// rewritten, since a rewrite must hold the whole file, and no line is read from it.
inline constexpr unsigned long long kSettingsFileLimit = 16ull << 20;

// "%s/%d/%s:" of the user ID, the first data number and the data-ID text.
std::string MakeSettingsKey(const char* userId, long firstNo, const char* dataIdText);

// The product's user ID buffer, terminator included.
inline constexpr std::size_t kUserIdSize = 65;

// Whose settings line a run reads and writes: the current user, the user's first and selected
// data numbers, and the data-ID text of the selected data set.
struct SettingsOwner {
    std::string userId;
    long firstNo = 0;
    long selectedNo = 0;
    std::string dataIdText;
};
// Read afresh from the product; `sets` is the data-set object of the selected data (kind 5), or
// null to take it from the data manager. Missing objects leave their parts empty or 0.
SettingsOwner CurrentSettingsOwner(ClSetData* sets = nullptr);

// The text after `key` on the first line of `text` that starts with it, up to the end of that line
// (a carriage return before the line feed is not part of it); nothing when no line has the key.
std::optional<std::string> FindSettingsValue(std::string_view text, const std::string& key);
// `text` with every line that starts with `key` left out, every other line kept byte for byte (the
// last one ended by a line feed), and key + values appended as the last line.
std::string RewriteSettingsText(std::string_view text, const std::string& key,
                                const std::string& values);
// The lines of `text`, each without its line end, by the same rule.
std::vector<std::string_view> SettingsTextLines(std::string_view text);

class SettingsLineFile {
public:
    // `fileName`, the program's own ".env" file, kept in ClFileMgr::GetAppFolderPath(1).
    explicit SettingsLineFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    // The full path (Windows form); empty when the product names no settings folder.
    std::string FilePath() const;
    // The text after the key up to the end of its line (a carriage return before the line feed
    // is not part of it); nothing when the file or the line is missing or cannot be read.
    std::optional<std::string> Read(const std::string& key) const;
    // Stores key + values as the file's last line. FALSE, leaving the file as it was, when the
    // settings folder cannot be made or locked (another process holding it for 5 s), or the file
    // cannot be read whole (or is larger than kSettingsFileLimit) or written; the failure is then
    // shown in a warning box of the connection's caption and said on standard error.
    BOOL Write(const std::string& key, const std::string& values) const;
    // The whole file, for a program that keeps a file of its own per user; nothing when it is
    // missing, cannot be read or is larger than kSettingsFileLimit.
    std::optional<std::string> ReadWhole() const;
    // The file replaced whole by `text`, for a program that keeps a file of its own per user:
    // the same folder lock and the same warning when it cannot be stored.
    BOOL WriteWhole(const std::string& text) const;

private:
    // The warning and the line on standard error for a file that could not be stored.
    BOOL Unsaved(const std::string& path, const std::string& why) const;
    // Nothing when stored, else why not.
    std::string Store(const std::string& folder, const std::string& path, const std::string& key,
                      const std::string& values) const;

    std::string m_fileName;
};

}  // namespace frame
