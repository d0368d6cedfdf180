// A scratch folder per test, reachable as drive C: through the drive table.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "win/mbcs.h"
#include "win/paths.h"

namespace frame_test {

class ScratchDrive {
public:
    ScratchDrive() {
        char pattern[] = "/tmp/frame-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        root_ = made;
        setenv("LINK_DRIVES", ("C=" + root_).c_str(), 1);
        win::ReloadDriveTable();
    }
    ~ScratchDrive() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        unsetenv("LINK_DRIVES");
        win::ReloadDriveTable();
    }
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
};

}  // namespace frame_test
