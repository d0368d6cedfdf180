/*
 * Checks a user's output path before a file is written, and offers a save dialog for choosing one.
 * CheckOutputPath runs its tests in a fixed order: empty path, characters, drive, drive validity,
 * guarded place, file name, folder, what stands at the path, and overwrite. It shows the first
 * failing message and tells the caller to browse, refocus the path or accept. The path mapped by
 * win::ToLinuxPath decides which places are guarded and what stands at the path.
 */
#include "frame/conditions/OutputPathChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "books/BkrFileMgr.h"
#include "books/WriteGuards.h"
#include "frame/conditions/PathHelpers.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace frame {

// Messages shown by CheckOutputPath: refusals with kError, and the folder and overwrite questions
// with kQuestion.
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
const char* const kNoDriveMessage =
    "出力先にドライブ名がありません。\n\nドライブ名から始まる出力先を指定してください。";
const char* const kBooksTargetMessage =
    "会計データのファイルには出力できません。\n\n出力先を再入力してください。";
const char* const kHomeTargetMessage =
    "会計データのフォルダには出力できません。\n\n出力先を再入力してください。";
const char* const kSettingsTargetMessage =
    "設定ファイルのフォルダには出力できません。\n\n出力先を再入力してください。";
const char* const kProgramsTargetMessage =
    "プログラムのフォルダには出力できません。\n\n出力先を再入力してください。";
const char* const kDanglingLinkMessage =
    "出力先はリンク先のないリンクです。\n\n出力先を再入力してください。";
const char* const kNotAFileMessage =
    "出力先は通常のファイルではありません。\n\n出力先を再入力してください。";

namespace {

constexpr UINT kError = MB_ICONEXCLAMATION;
constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Why a path that passed the drive test may not be written: the message of its refusal, or null.
const char* ProtectedTargetMessage(const CString& path) {
    auto mapped = win::ToLinuxPath(path.view());
    // A drive the table does not map lands nowhere; the later checks refuse it.
    if (!mapped) return nullptr;
    // A mapped path that does not start with a slash is refused as one without a drive.
    if (mapped->empty() || (*mapped)[0] != '/') return kNoDriveMessage;
    switch (books::GuardedPlaceOf(*mapped)) {
        case books::GuardedPlace::None:
            return nullptr;
        case books::GuardedPlace::Books:
            return kBooksTargetMessage;
        case books::GuardedPlace::Home:
            return kHomeTargetMessage;
        case books::GuardedPlace::Settings:
            return kSettingsTargetMessage;
        case books::GuardedPlace::Programs:
            return kProgramsTargetMessage;
    }
    // A place value the switch does not list is refused with the home-folder message.
    return kHomeTargetMessage;
}

// What stands at the path that is no file to overwrite: a link with nothing behind it, or a
// FIFO, device or socket; null for nothing there, a folder or a regular file (links followed).
const char* NotAFileMessage(const CString& path) {
    auto mapped = win::ToLinuxPath(path.view());
    struct stat st {};
    // lstat looks at the link itself, and only a link's target is passed to stat, after which st
    // holds the target's mode. Nothing at the path, or a path that does not map, is left to the
    // later checks.
    if (!mapped || lstat(mapped->c_str(), &st) != 0) return nullptr;
    if (S_ISLNK(st.st_mode) && stat(mapped->c_str(), &st) != 0) return kDanglingLinkMessage;
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) return nullptr;
    return kNotAFileMessage;
}

// No drive at all, or one that leaves the folder to the current one ("Z:a.xml", "\\a.xml"); a
// drive the path names wrongly ("1:\a.xml", a share without its name) is the drive test's.
bool LacksDrive(const CString& path) {
    std::string_view text = path.view();
    // A share starting with two backslashes has a drive; "Z:a.xml" and "\a.xml" lack one, while
    // "1:\a.xml" passes here and is refused by the drive test.
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') return false;
    if (text.size() >= 2 && text[1] == ':') {
        return IsLetter(text[0]) && (text.size() < 3 || text[2] != '\\');
    }
    return true;
}

}  // namespace

const BrowseFileType kBrowseXml{"XML", "Xml Files (*.xml)|*.xml||"};
const BrowseFileType kBrowseCsv{"CSV", "CSV Files (*.csv)|*.csv||"};

bool IsAbsoluteDrivePath(const CString& path) {
    std::string_view text = path.view();
    // A share needs a non-empty server and share name, each closed by a backslash, so
    // "\\srv\share\a.xml" passes while "\\srv\share" and "\\\share" do not. A drive path needs a
    // letter, a colon and a backslash.
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        std::size_t serverEnd = cp932::Find(text, '\\', 2);
        if (serverEnd == cp932::npos || serverEnd == 2) return false;
        std::size_t shareEnd = cp932::Find(text, '\\', serverEnd + 1);
        return shareEnd != cp932::npos && shareEnd > serverEnd + 1;
    }
    return text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

bool IsProtectedOutputTarget(const CString& path) {
    return ProtectedTargetMessage(path) != nullptr;
}

CString DefaultOutputPath() {
    return DefaultOutputPath("*.xml");
}

CString DefaultOutputPath(const char* fileMask) {
    std::string folder = ClFileMgr::Inst()->GetAppFolderPath(ClFileMgr::FolderOutput);
    // Without an output folder the temp folder is used. It gets a closing backslash unless it
    // already ends in one that is not a trail byte, or is already MAX_PATH long.
    if (folder.empty()) {
        char temp[MAX_PATH + 1] = {};
        GetTempPathA(sizeof temp, temp);
        folder = temp;
        bool endsInBackslash = !folder.empty() && folder.back() == '\\' &&
                               !cp932::IsTrailAt(folder, folder.size() - 1);
        if (!endsInBackslash && folder.size() < MAX_PATH) folder += '\\';
    }
    // A null mask gives just the folder.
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
        return _access(share.c_str(), 6) != -1;
    }
    // A doubled backslash anywhere after the first character refuses the path.
    if (text.empty() || cp932::FindText(text, "\\\\", 1) != cp932::npos) return false;
    if (!IsLetter(text[0])) return false;
    // The letter is upper-cased for the root, so "c:\a.xml" is queried as "C:\".
    char letter = text[0] >= 'a' ? static_cast<char>(text[0] - 'a' + 'A') : text[0];
    char root[4] = {letter, ':', '\\', 0};
    // Unknown, CD and RAM drives are refused, and removable, fixed and remote ones need read and
    // write access to their root. A drive with no root passes unless missingRootFails is set, and
    // any other type passes.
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
    // Every refusal shows its message and answers FocusPath, except an empty path, which answers
    // Browse when browseWhenEmpty is set.
    auto say = [&](const char* text, UINT type) { return owner->MessageBox(text, caption, type); };
    if (path.IsEmpty()) {
        say(kPathEmptyMessage, kError);
        return rules.browseWhenEmpty ? PathVerdict::Browse : PathVerdict::FocusPath;
    }
    if (!frame::CheckPathChars(path)) {
        say(kPathCharsMessage, kError);
        return PathVerdict::FocusPath;
    }
    if (LacksDrive(path)) {
        say(kNoDriveMessage, kError);
        return PathVerdict::FocusPath;
    }
    if (!IsOutputDriveValid(path, rules.missingRootFails)) {
        say(kDriveMessage, kError);
        return PathVerdict::FocusPath;
    }
    // The books, the settings and the programs themselves are never an output target.
    if (const char* why = ProtectedTargetMessage(path)) {
        say(why, kError);
        return PathVerdict::FocusPath;
    }
    if (frame::GetFilePart(path).IsEmpty()) {
        say(kNoFileNameMessage, kError);
        return PathVerdict::FocusPath;
    }
    CString folder = frame::GetFolderPart(path);
    // A missing folder is created only when the user answers Yes; a No or a failed creation sends
    // the user back to the path.
    if (!folder.IsEmpty() && _access(folder, 0) == -1) {
        if (say(kCreateFolderQuestion, kQuestion) != IDYES) return PathVerdict::FocusPath;
        if (!frame::CreateFolderPath(folder)) {
            say(kCreateFolderFailedMessage, kError);
            return PathVerdict::FocusPath;
        }
    }
    // Something at the path that is neither a folder nor a regular file is refused before the
    // overwrite question.
    if (const char* why = NotAFileMessage(path)) {
        say(why, kError);
        return PathVerdict::FocusPath;
    }
    CFileStatus status;
    // A path fixed by the caller is written over without asking. Otherwise an existing folder at
    // the path counts as a path with no file name, and an existing file needs a Yes before it is
    // overwritten.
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
    // The last backslash splits folder from name, so "C:\out\a.xml" gives "C:\out\" and the file
    // part. Failing that, a colon splits them, so "C:a.xml" gives "C:" and "a.xml"; otherwise the
    // whole path is the name.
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
    // lpstrInitialDir points into folder, which stays alive until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = "保存ファイルを指定";
    // On cancel, path is left as it was and the answer is FALSE.
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}

void FocusEdit(CDialog* dialog, CEdit& edit) {
    dialog->GotoDlgCtrl(&edit);
    // Selects the whole text so that typing replaces it.
    edit.SetSel(0, -1);
}

}  // namespace frame
