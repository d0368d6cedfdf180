// The output path of a conditions dialog: its default, the checks of the execute action in their
// order with their messages, and the browse action. Every link program's conditions dialog calls
// these with its own caption.
#pragma once

#include "classlib/classlib.h"

namespace frame {

extern const char* const kPathEmptyMessage;
extern const char* const kPathCharsMessage;
extern const char* const kDriveMessage;
extern const char* const kNoFileNameMessage;
extern const char* const kCreateFolderQuestion;
extern const char* const kCreateFolderFailedMessage;
extern const char* const kOverwriteQuestion;
// Refusals that keep a path off what the programs must never overwrite, each saying why.
extern const char* const kNoDriveMessage;
extern const char* const kBooksTargetMessage;
extern const char* const kHomeTargetMessage;
extern const char* const kSettingsTargetMessage;
extern const char* const kProgramsTargetMessage;
extern const char* const kDanglingLinkMessage;
extern const char* const kNotAFileMessage;

// Where the programs' rules differ.
struct OutputPathRules {
    // An empty path opens the browse action after its message (else only the path is focused).
    bool browseWhenEmpty = true;
    // A drive letter whose root directory does not exist fails the drive test.
    bool missingRootFails = false;
    // The path came from the caller: no question about an existing file or folder of that name.
    bool pathFixed = false;
};

// What the dialog does after the checks.
enum class PathVerdict {
    Accept,     // every check passed: end the dialog with its execute result
    FocusPath,  // focus the path field and select its text
    Browse,     // open the browse action
};

// The default output path: the product's output folder, else the temporary folder, followed by
// "*.xml" (so the user must name a file before executing).
CString DefaultOutputPath();
// The same folder followed by `fileMask` (such as "*.csv").
CString DefaultOutputPath(const char* fileMask);

// The path is absolute in the drive form: "X:\..." or "\\server\share\...".
bool IsAbsoluteDrivePath(const CString& path);
// The drive or share of the absolute path can be read and written.
bool IsOutputDriveValid(const CString& path, bool missingRootFails);
// The path (links followed, a dangling one to its target) lands on the books, in their home
// outside its output folder, in the settings or beside the programs, or has no drive.
bool IsProtectedOutputTarget(const CString& path);

// Runs the path checks in order; each failure shows its message (owned by `owner`, captioned
// `caption`) and answers what the dialog must do. A missing folder is created when the user
// agrees.
PathVerdict CheckOutputPath(CWnd* owner, const CString& path, const char* caption,
                            const OutputPathRules& rules = {});

// The browse action: a save dialog for an XML file, starting at the folder and name of `path`.
// TRUE with `path` replaced when the user chose a file (a new one may be named: the execute
// action asks before overwriting).
BOOL BrowseOutputPath(CWnd* owner, CString& path);
// The file type a browse action offers.
struct BrowseFileType {
    const char* defaultExtension;  // "XML"
    const char* filter;            // "Xml Files (*.xml)|*.xml||"
};
extern const BrowseFileType kBrowseXml;
extern const BrowseFileType kBrowseCsv;
BOOL BrowseOutputPath(CWnd* owner, CString& path, const BrowseFileType& type);

// Focuses an edit of a dialog and selects its whole text, scrolled to the caret.
void FocusEdit(CDialog* dialog, CEdit& edit);

}  // namespace frame
