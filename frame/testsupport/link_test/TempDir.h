// Folders of a test's own under the temporary folder (TMPDIR when set), which the test removes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace link_test {

// `prefix`-PID-Suite.Name under the temporary folder: a folder left behind names its test. A
// parameterised test's name holds "/" ("Instance/Suite.Name/0"); it and every other character
// but letters, digits, '-' and '.' become '_', so the name is always one folder.
inline std::filesystem::path TestFolder(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (test != nullptr) name += "-" + std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!plain) c = '_';
    }
    return std::filesystem::temp_directory_path() / name;
}

// A new empty folder `prefix`XXXXXX under the temporary folder.
inline std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    return pattern;
}

}  // namespace link_test
