// INI files as the Windows profile API reads them.
#pragma once

#include "win/types.h"

// Section and key case-insensitive, the value trimmed and stripped of surrounding quotes, the
// default for a missing key or file, "" for a present empty value, truncated to the buffer (on a
// character boundary). Answers the number of bytes copied, without the NUL. A NULL section or key
// answers the default: the lists Windows gives for them are not needed here.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);

// True when the file is a regular file that can be read whole: what the profile reads then come
// from it, not from their defaults. Otherwise `error`, when given, receives the system's error
// (errno), or 0 for a file that is no regular file.
bool IsReadableProfile(LPCSTR fileName, int* error = nullptr);
