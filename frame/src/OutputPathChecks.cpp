/*
 * Checks and dialogs for the output path a link program writes to. CheckOutputPath runs its checks
 * in a fixed order: empty path, characters, drive, protected target, file name, folder, existing
 * file. It shows one message for the first that fails and returns a verdict saying whether to
 * accept, browse or focus the edit. The protected-target test maps the Windows path to Linux and
 * resolves links, so the program folder, the settings and everything beside the output folder in
 * its parent are refused wherever a link points.
 */
#include "frame/OutputPathChecks.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "books/BkrFileMgr.h"
#include "frame/PathHelpers.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace frame {

const char* const kPathEmptyMessage =
    "データ出力先が指定されていません。\n\n出力先を指定してください。";
const char* const kPathCharsMessage =
    "データの出力先に不正な文字が含まれています。\n\n出力先を再入力してください。";
const char* const kDriveMessage =
    "ドライブ名が有効でありません。\n\n有効なドライブを指定してください。";
const char* const kNoFileNameMessage = "ファイル名が指定されていません。";
const char* const kCreateFolderQuestion =
    "指定されたフォルダは存在しません。\n\n作成してもよろしいですか？";
const char* const kCreateFolderFailedMessage =
    "フォルダの作成に失敗しました。\n\n出力先を再入力してください。";
const char* const kOverwriteQuestion =
    "同名のファイルが存在します。\n\n上書きしてもよろしいですか？";

namespace {

constexpr UINT kError = MB_ICONEXCLAMATION;
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A Linux path with every link resolved: the longest part that exists goes through realpath and
// the rest is appended, so a link anywhere on the way counts for where the file would land.
std::optional<std::string> Resolved(const std::string& linuxPath) {
    // Example: for /srv/p/new/a.xml where only /srv/p exists, realpath fails twice, rest grows to
    // new/a.xml, and the result is the resolved /srv/p with /new/a.xml appended. The result is
    // empty only when no leading part resolves.
    std::string existing = linuxPath;
    std::string rest;
    while (!existing.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(existing.c_str(), nullptr),
                                                         &std::free);
        if (real) {
            std::string out = real.get();
            if (!rest.empty()) out += (out == "/" ? "" : "/") + rest;
            return out;
        }
        std::size_t slash = existing.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        std::string part = existing.substr(slash + 1);
        rest = rest.empty() ? part : part + "/" + rest;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    return std::nullopt;
}

bool IsAtOrUnder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    // The trailing slash keeps a sibling with a longer name out: /a/bc is not under /a/b.
    std::string prefix = folder == "/" ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// The Linux folder a product folder path names, resolved; empty when there is none.
std::string ProductFolder(ClFileMgr::_FolderType type) {
    std::string drive = ClFileMgr::Inst()->GetAppFolderPath(type);
    if (drive.empty()) return {};
    auto mapped = win::ToLinuxPath(drive);
    if (!mapped) return {};
    // A folder that cannot be resolved counts as none, which IsProtectedOutputTarget treats as no
    // folder to protect.
    return Resolved(*mapped).value_or(std::string());
}

std::string ProgramFolder() {
    std::unique_ptr<char, decltype(&std::free)> exe(realpath("/proc/self/exe", nullptr),
                                                    &std::free);
    if (!exe) return {};
    std::string path = exe.get();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

const BrowseFileType kBrowseXml{"XML", "Xml Files (*.xml)|*.xml||"};
const BrowseFileType kBrowseCsv{"CSV", "CSV Files (*.csv)|*.csv||"};

bool IsAbsoluteDrivePath(const CString& path) {
    std::string_view text = path.view();
    // A share path needs a non-empty server and share name and a backslash after the share:
    // \\srv\sh\a.xml passes, while \\srv\sh and \\\sh do not.
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        std::size_t serverEnd = cp932::Find(text, '\\', 2);
        if (serverEnd == cp932::npos || serverEnd == 2) return false;
        std::size_t shareEnd = cp932::Find(text, '\\', serverEnd + 1);
        return shareEnd != cp932::npos && shareEnd > serverEnd + 1;
    }
    return text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

bool IsProtectedOutputTarget(const CString& path) {
    auto mapped = win::ToLinuxPath(path.view());
    // A drive the table does not map lands nowhere; the later checks refuse it.
    if (!mapped) return false;
    // A mapped path that is not absolute on Linux cannot be placed, so it is refused, as is one
    // whose resolution fails.
    if (mapped->empty() || (*mapped)[0] != '/') return true;
    auto target = Resolved(*mapped);
    if (!target) return true;
    std::string program = ProgramFolder();
    if (!program.empty()) {
        // Only the file's own folder is compared with the program folder.
        std::size_t slash = target->rfind('/');
        std::string folder = slash == 0 ? std::string("/") : target->substr(0, slash);
        if (folder == program) return true;
    }
    std::string output = ProductFolder(ClFileMgr::FolderOutput);
    std::string settings = ProductFolder(ClFileMgr::FolderSettings);
    std::string home;
    if (!output.empty()) {
        std::size_t slash = output.rfind('/');
        home = slash == 0 ? std::string("/") : output.substr(0, slash);
    }
    if (home.empty()) return IsAtOrUnder(*target, settings);
    // The parent of the output folder is the product's home, and anything in it is refused except
    // what lies strictly inside the output folder. Example: with output /srv/p/out,
    // /srv/p/out/a.xml passes, while /srv/p/out itself and /srv/p/x.xml are refused. Without an
    // output folder only the settings folder is refused.
    return IsAtOrUnder(*target, home) && !(IsAtOrUnder(*target, output) && *target != output);
}

CString DefaultOutputPath() {
    return DefaultOutputPath("*.xml");
}

CString DefaultOutputPath(const char* fileMask) {
    std::string folder = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput);
    if (folder.empty()) {
        char temp[MAX_PATH + 1] = {};
        GetTempPathA(sizeof temp, temp);
        folder = temp;
        // A backslash that is the trail byte of a double-byte character does not end the folder,
        // so one is still added; a folder already at MAX_PATH characters gets none.
        bool endsInBackslash = !folder.empty() && folder.back() == '\\' &&
                               !cp932::IsTrailAt(folder, folder.size() - 1);
        if (!endsInBackslash && folder.size() < MAX_PATH) folder += '\\';
    }
    return CString(folder + (fileMask ? fileMask : ""));
}

bool IsOutputDriveValid(const CString& path, bool missingRootFails) {
    // A path that is not absolute would land wherever the program happens to stand.
    if (!IsAbsoluteDrivePath(path)) return false;
    std::string_view text = path.view();
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        // A share: server and share name must be followed by a backslash.
        std::size_t serverEnd = cp932::Find(text, '\\', 3);
        if (serverEnd == cp932::npos) return false;
        std::size_t shareEnd = cp932::Find(text, '\\', serverEnd + 1);
        if (shareEnd == cp932::npos) return false;
        std::string share(text.substr(0, shareEnd));
        // Mode 6 asks for read and write access to the share root.
        return _access(share.c_str(), 6) != -1;
    }
    // A doubled backslash after the first character is refused for drive paths.
    if (text.empty() || cp932::FindText(text, "\\\\", 1) != cp932::npos) return false;
    if (!IsLetter(text[0])) return false;
    char letter = text[0] >= 'a' ? static_cast<char>(text[0] - 'a' + 'A') : text[0];
    char root[4] = {letter, ':', '\\', 0};
    // The root is asked with an upper-case letter. CD-ROM, RAM disk and unknown drives are
    // refused, and disks and network drives must be readable and writable at the root. A drive
    // with no root passes unless missingRootFails is set.
    switch (GetDriveTypeA(root)) {
        case DRIVE_UNKNOWN:
        case DRIVE_CDROM:
        case DRIVE_RAMDISK:
            return false;
        case DRIVE_REMOVABLE:
        case DRIVE_FIXED:
        case DRIVE_REMOTE:
            return _access(root, 6) != -1;
        case DRIVE_NO_ROOT_DIR:
            return !missingRootFails;
        default:
            return true;
    }
}

PathVerdict CheckOutputPath(CWnd* owner, const CString& path, const char* caption,
                            const OutputPathRules& rules) {
    auto say = [&](const char* text, UINT type) { return owner->MessageBox(text, caption, type); };
    if (path.IsEmpty()) {
        say(kPathEmptyMessage, kError);
        return rules.browseWhenEmpty ? PathVerdict::Browse : PathVerdict::FocusPath;
    }
    if (!frame::CheckPathChars(path)) {
        say(kPathCharsMessage, kError);
        return PathVerdict::FocusPath;
    }
    // The books, the settings and the programs themselves are never an output target.
    if (!IsOutputDriveValid(path, rules.missingRootFails) || IsProtectedOutputTarget(path)) {
        say(kDriveMessage, kError);
        return PathVerdict::FocusPath;
    }
    if (frame::GetFilePart(path).IsEmpty()) {
        say(kNoFileNameMessage, kError);
        return PathVerdict::FocusPath;
    }
    CString folder = frame::GetFolderPart(path);
    // A missing folder is made only when the user agrees; declining or a failed creation sends the
    // user back to the path edit.
    if (!folder.IsEmpty() && _access(folder, 0) == -1) {
        if (say(kCreateFolderQuestion, kQuestion) != IDYES) return PathVerdict::FocusPath;
        if (!frame::CreateFolderPath(folder)) {
            say(kCreateFolderFailedMessage, kError);
            return PathVerdict::FocusPath;
        }
    }
    CFileStatus status;
    // With a fixed path an existing file is overwritten without asking. Otherwise an existing
    // folder of that name counts as no file name, and an existing file needs the user's consent.
    if (!rules.pathFixed && CFile::GetStatus(path, status)) {
        if (status.m_attribute & CFile::directory) {
            say(kNoFileNameMessage, kError);
            return PathVerdict::FocusPath;
        }
        if (say(kOverwriteQuestion, kQuestion) != IDYES) return PathVerdict::FocusPath;
    }
    return PathVerdict::Accept;
}

BOOL BrowseOutputPath(CWnd* owner, CString& path) {
    return BrowseOutputPath(owner, path, kBrowseXml);
}

BOOL BrowseOutputPath(CWnd* owner, CString& path, const BrowseFileType& type) {
    CString folder;
    CString name;
    // The path is split at its last backslash, else at its last colon: C:a.xml starts in C: with
    // a.xml as the name, and a bare name sets no folder.
    int slash = path.ReverseFind('\\');
    if (slash >= 0) {
        folder = path.Left(slash + 1);
        name = frame::GetFilePart(path);
    } else if (int colon = path.ReverseFind(':'); colon >= 0) {
        folder = path.Left(colon + 1);
        name = path.Mid(colon + 1);
    } else {
        name = path;
    }
    // No file-must-exist flag: a save dialog names the file to be written.
    CFileDialog dialog(FALSE, type.defaultExtension, name,
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, type.filter, owner);
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = "保存ファイルを指定";
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}

void FocusEdit(CDialog* dialog, CEdit& edit) {
    dialog->GotoDlgCtrl(&edit);
    // The whole text is selected so typing replaces it.
    edit.SetSel(0, -1);
}

}  // namespace frame
