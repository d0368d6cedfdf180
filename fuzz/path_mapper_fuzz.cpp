// The drive table's path mapper on any Windows path: a path on a mapped drive or share lands at or
// under that mapping's root, whatever its ".." and separators, and its drive form maps back to it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "win/mbcs.h"
#include "win/paths.h"

namespace {

bool AtOrUnder(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || path.rfind(root + "/", 0) == 0;
}

bool HasDotDot(const std::string& path) {
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        if (path.compare(begin, end - begin, "..") == 0 && end - begin == 2) return true;
        begin = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("LINK_DRIVES", "C=/srv/c;D=/srv/c/d:removable;\\\\host\\share=/srv/share", 1);
    win::ReloadDriveTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    auto mapped = win::ToLinuxPath(path);
    if (!mapped) return 0;
    // Which root the path names, read the way a user would.
    std::string root;
    const bool letter = path.size() >= 3 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (letter && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
        switch (path[0]) {
            case 'C':
            case 'c':
                root = "/srv/c";
                break;
            case 'D':
            case 'd':
                root = "/srv/c/d";
                break;
            case 'Z':
            case 'z':
                root = "/";
                break;
            default:
                FUZZ_CHECK(!"an unmapped drive was mapped");
        }
    } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
               (path[1] == '\\' || path[1] == '/')) {
        root = "/srv/share";
    } else {
        return 0;  // relative forms depend on the current folder
    }
    FUZZ_CHECK(AtOrUnder(*mapped, root));
    FUZZ_CHECK(!HasDotDot(*mapped));
    // A name CP932 cannot hold has no faithful drive form; every other path maps back to itself.
    std::string drive = win::ToDrivePath(*mapped);
    FUZZ_CHECK(!drive.empty());
    if (cp932::FromUtf8(*mapped).find('?') == std::string::npos &&
        mapped->find('?') == std::string::npos && mapped->find('\\') == std::string::npos) {
        auto back = win::ToLinuxPath(drive);
        FUZZ_CHECK(back && *back == *mapped);
    }
    return 0;
}
