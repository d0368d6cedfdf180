// Windows paths over a drive table. Inside the programs every path is a Windows path in CP932
// (X:\folder\file, \\server\share\...); only here are they turned into Linux paths.
//
// LINK_DRIVES holds entries separated by ';': "Z=/" maps drive Z to /, "D=/mnt/cd:cdrom" adds a
// drive type (fixed by default; removable, remote, cdrom, ramdisk), "\\server\share=/srv/share"
// maps a share. Z=/ is always there unless Z is mapped elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// Re-reads LINK_DRIVES; the table is otherwise read once, on first use.
void ReloadDriveTable();
// The Linux path (UTF-8) for a Windows path (CP932); nullopt when its drive or share is not
// mapped. A path without a drive is relative to the current directory.
std::optional<std::string> ToLinuxPath(std::string_view winPath);
// The drive form (CP932) of a Linux path (UTF-8), through the mapping with the longest prefix;
// empty when no mapping holds the path (only possible when Z is mapped away from /).
std::string ToDrivePath(std::string_view linuxPath);

}  // namespace win

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The C runtime's path splitter, double-byte aware. Any output may be NULL.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Shell path helpers.
LPSTR PathSkipRootA(LPCSTR path);
BOOL PathStripToRootA(LPSTR path);
BOOL PathIsDirectoryA(LPCSTR path);
BOOL PathFileExistsA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes);
BOOL RemoveDirectoryA(LPCSTR path);
// Windows meaning: for a folder any mode only asks whether it exists; for a file, mode 0 asks
// whether it exists, 2 and 6 also whether the current user may write it. 0 yes, -1 no.
int _access(const char* path, int mode);
UINT GetDriveTypeA(LPCSTR rootPath);
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
// The executable's own path in drive form; module must be NULL.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
char* _getcwd(char* buffer, int maxLen);
int _chdir(const char* path);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t n);
