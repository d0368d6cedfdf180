/*
 * Keeps lines of saved conditions in a settings file, keyed by user, first number and data id.
 * Read takes the value for a key from the whole file. Write takes the folder lock, rereads the
 * file, rewrites the key's line and replaces the file, all under that one lock. Every write step
 * returns an empty string on success or a reason, and Unsaved turns a reason into an explained
 * line and a warning box. CurrentSettingsOwner gathers the key's parts from the current user and
 * the selected data set.
 */
#include "frame/settings/SettingsLine.h"

#include <cerrno>
#include <cstring>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrFileMgr.h"
#include "books/BkrLink.h"
#include "books/SetAccess.h"
#include "classlib/CFile.h"
#include "classlib/FolderLock.h"
#include "frame/conditions/PathHelpers.h"
#include "frame/run/Fault.h"
#include "frame/settings/SettingsFile.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/window.h"

namespace frame {

const char* const kSettingsNotSavedMessage = "前回の条件を保存できませんでした。";

// MakeSettingsKey("u1", 3, "D7") gives "u1/3/D7:", and a null part is left empty.
std::string MakeSettingsKey(const char* userId, long firstNo, const char* dataIdText) {
    return std::string(userId ? userId : "") + "/" + std::to_string(firstNo) + "/" +
           (dataIdText ? dataIdText : "") + ":";
}

namespace {

// Why the settings folder's lock is not held, or nothing when it is.
std::string LockFailure(const FolderLock& lock, const std::string& linuxFolder) {
    return lock.Held() ? std::string() : lock.Why(linuxFolder);
}

}  // namespace

std::string SettingsLineFile::FilePath() const {
    std::string folder = SettingsFolder();
    // No known settings folder means no path, so Read finds nothing.
    return folder.empty() ? std::string() : folder + m_fileName;
}

std::optional<std::string> SettingsLineFile::ReadWhole() const {
    const std::string path = FilePath();
    // A missing file, an unreadable one and one over kSettingsFileLimit all read as no value.
    if (path.empty() || !PathFileExistsA(path.c_str())) return std::nullopt;
    return ReadWholeFile(path, kSettingsFileLimit, nullptr);
}

std::optional<std::string> SettingsLineFile::Read(const std::string& key) const {
    const std::optional<std::string> text = ReadWhole();
    if (!text) return std::nullopt;
    return FindSettingsValue(*text, key);
}

BOOL SettingsLineFile::Write(const std::string& key, const std::string& values) const {
    const std::string folder = SettingsFolder();
    // Without a settings folder the bare file name is used, so the reported path still names the
    // file.
    const std::string path = folder.empty() ? m_fileName : folder + m_fileName;
    return Unsaved(path, Store(folder, path, key, values));
}

BOOL SettingsLineFile::WriteWhole(const std::string& text) const {
    const std::string folder = SettingsFolder();
    const std::string path = folder.empty() ? m_fileName : folder + m_fileName;
    // WriteWhole replaces the file without reading it, but still takes the folder lock.
    if (!MakeSettingsFolder(folder)) return Unsaved(path, "the settings folder cannot be made");
    const std::optional<std::string> linuxFolder = win::ToLinuxPath(folder);
    if (!linuxFolder) return Unsaved(path, "the settings folder cannot be locked");
    FolderLock lock(*linuxFolder);
    if (const std::string why = LockFailure(lock, *linuxFolder); !why.empty())
        return Unsaved(path, why);
    std::string why;
    return Unsaved(path, ReplaceWholeFile(path, text, &why)
                             ? std::string()
                             : "the settings file cannot be written: " + why);
}

BOOL SettingsLineFile::Unsaved(const std::string& path, const std::string& why) const {
    // An empty reason means the write succeeded.
    if (why.empty()) return TRUE;
    // The run's own result stands (its file is written), but the user learns that the next run
    // will not offer these conditions.
    Explain("the settings line cannot be saved in " + path + ": " + why);
    ClBkrConnect* link = ClBkrConnect::Inst();
    const std::string text = std::string(kSettingsNotSavedMessage) + "\n\n" + path;
    ::MessageBoxA(link->GetOwner(), text.c_str(), link->GetCaption(), MB_ICONWARNING | MB_OK);
    return FALSE;
}

std::string SettingsLineFile::Store(const std::string& folder, const std::string& path,
                                    const std::string& key, const std::string& values) const {
    // Each failure returns at once as a reason, and the lock is released on return.
    if (!MakeSettingsFolder(folder)) return "the settings folder cannot be made";
    // Held from the read to the rename, so that concurrent rewrites of any user never lose each
    // other's lines.
    const std::optional<std::string> linuxFolder = win::ToLinuxPath(folder);
    if (!linuxFolder) return "the settings folder cannot be locked";
    FolderLock lock(*linuxFolder);
    if (std::string why = LockFailure(lock, *linuxFolder); !why.empty()) return why;
    std::string before;
    if (PathFileExistsA(path.c_str())) {
        // A file that cannot be read whole is left alone: rewriting it would lose other users'
        // lines.
        bool tooLarge = false;
        std::string why;
        std::optional<std::string> text = ReadWholeFile(path, kSettingsFileLimit, &tooLarge, &why);
        // Checked before the empty result, because a too-large file also comes back empty, with no
        // reason text.
        if (tooLarge) return "the settings file is larger than a settings file can be";
        if (!text) return "the settings file cannot be read: " + why;
        before = std::move(*text);
    }
    // A missing file starts from empty text, so the key's line is its only content.
    const std::string kept = RewriteSettingsText(before, key, values);
    std::string why;
    if (!ReplaceWholeFile(path, kept, &why)) return "the settings file cannot be written: " + why;
    return {};
}

// Without a user the id stays empty and the numbers keep SettingsOwner's defaults; without sets
// the data id is left unset.
SettingsOwner CurrentSettingsOwner(ClSetData* sets) {
    SettingsOwner owner;
    char userId[kUserIdSize] = {};
    if (ClSysUser* user = ClDataMgr::Inst(nullptr)->GetSysUserObject()) {
        user->GetCurUserID(userId);
        user->GetSelectedNo(userId, &owner.firstNo, &owner.selectedNo);
    }
    owner.userId = userId;
    if (!sets) sets = books::GetSet<ClSetData>();
    if (sets) owner.dataIdText = ClUtyDBHpr::Inst()->MakeIDStr(sets->GetSelectedInfo()->dataId);
    return owner;
}

}  // namespace frame
