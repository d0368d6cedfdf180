// The Windows base types the programs are written against, on Linux.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LCID = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using __int64 = long long;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// A window handle is one of ours: a small number the stand-in window system hands out. It keeps
// pointer type so that NULL and comparisons read as they do on Windows.
struct HWND__;
using HWND = HWND__*;
inline HWND HwndFromId(std::uint32_t id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}
inline std::uint32_t HwndToId(HWND h) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h));
}

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

constexpr int MAX_PATH = 260;
constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
