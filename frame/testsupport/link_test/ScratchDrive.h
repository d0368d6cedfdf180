// A scratch folder per test, reachable as drive C: through the drive table and the current
// directory while it lives (so no SUPPORT.INF is found unless a test writes one).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "link_test/TempDir.h"
#include "win/paths.h"

namespace link_test {

class ScratchDrive {
public:
    ScratchDrive() {
        root_ = MakeTempDir("scratch-drive-").string();
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        setenv("LINK_DRIVES", ("C=" + root_).c_str(), 1);
        win::ReloadDriveTable();
    }
    ~ScratchDrive() {
        std::error_code ignored;
        std::filesystem::current_path(previousDir_, ignored);
        std::filesystem::remove_all(root_, ignored);
        unsetenv("LINK_DRIVES");
        win::ReloadDriveTable();
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    const std::string& root() const { return root_; }
    // The Linux path of a C: path given in UTF-8, e.g. Linux("a\\b").
    std::string Linux(const std::string& relative) const {
        std::string out = root_ + "/";
        for (char c : relative) out += c == '\\' ? '/' : c;
        return out;
    }
    static bool IsDir(const std::string& linuxPath) {
        return std::filesystem::is_directory(linuxPath);
    }
    static void WriteFile(const std::string& linuxPath, const std::string& bytes) {
        std::ofstream(linuxPath, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& linuxPath) {
        std::ifstream in(linuxPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string root_;
    std::filesystem::path previousDir_;
};

}  // namespace link_test
