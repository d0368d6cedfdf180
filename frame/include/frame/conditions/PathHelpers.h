// Helpers for the output path and the settings folder: Windows paths in CP932 of at most 260
// bytes. Every test for a trailing backslash asks first whether that 0x5C byte is the second
// byte of a double-byte character, so that names ending in characters such as "表" work.
#pragma once

#include <cstddef>

#include "classlib/CString.h"
#include "win/types.h"

namespace frame {

BOOL IsInDbcsChar(const char* text, int position);
// Appends "\" unless the path already ends in a real backslash; FALSE when it does not fit.
BOOL AddBackslash(char* path, std::size_t size);
// Keeps drive and folder of the path in place, ending in "\".
BOOL StripFileName(char* path);
BOOL CopyFolderPath(const char* path, char* out, std::size_t size);
// Creates every missing folder of the path (a trailing file name is ignored). On failure the
// folders this call created are removed again and nothing else is touched.
BOOL CreateFolderPath(const char* path);
// The form the later programs call: the extra arguments are unused (0, none, 0).
BOOL CreateFolderPath(const char* path, int grantFlag, char* out, std::size_t outSize);
// Removes the existing folders of the path from the deepest upward, stopping below `kept`;
// without `kept` it removes only the deepest.
BOOL RemoveFolderPath(const char* path, const char* kept);
BOOL CheckPathChars(CString path);
CString GetFolderPart(CString path);
CString GetFilePart(CString path);
BOOL IsDriveUsable(char letter, int mode);
BOOL IsPathAccessible(CString path);

}  // namespace frame
