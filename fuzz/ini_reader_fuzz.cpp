// The INI reader on any file: the value it answers fits the buffer, never ends inside a
// double-byte character, never holds a line end, and is the default or text of the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "win/mbcs.h"
#include "win/paths.h"
#include "win/profile.h"

namespace {
std::string g_file;
std::string g_drive;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = "/tmp/link-ini-fuzz-" + std::to_string(getpid()) + ".ini";
    g_drive = win::ToDrivePath(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (FILE* f = std::fopen(g_file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    const char* sections[] = {"ProgramLevel", "a", ""};
    const char* keys[] = {"QF54", "k", ""};
    for (const char* section : sections) {
        for (const char* key : keys) {
            for (DWORD room : {1u, 3u, 16u, 300u}) {
                std::vector<char> buffer(room + 1, '\x7f');
                DWORD n = GetPrivateProfileStringA(section, key, "dflt", buffer.data(), room,
                                                   g_drive.c_str());
                FUZZ_CHECK(n < room);
                FUZZ_CHECK(buffer[n] == '\0');
                FUZZ_CHECK(buffer[room] == '\x7f');  // nothing past the room given
                std::string value(buffer.data(), n);
                FUZZ_CHECK(value.find('\n') == std::string::npos);
                FUZZ_CHECK(value.find('\r') == std::string::npos);
                FUZZ_CHECK(cp932::CutAt(value, value.size()) == value);
                FUZZ_CHECK(value == std::string("dflt").substr(0, value.size()) ||
                           text.find(value) != std::string::npos);
            }
        }
    }
    std::remove(g_file.c_str());
    return 0;
}
