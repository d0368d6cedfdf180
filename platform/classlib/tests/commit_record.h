// A set commit's record as a commit writes it, for tests that leave one in a folder by hand: the
// next holder of the folder's lock must judge it as it would judge one planted by anyone.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace classlib_test {

// The 16 hex digits of a hidden name.
inline std::string Hex(unsigned long long n) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", n);
    return text;
}

// The digest a record keeps of a file's bytes, and the checksum of its own body.
inline unsigned long long Digest(const std::string& bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The bytes of a record of `version` whose body holds `fields`: a header of the version, the
// body's length and its checksum, then each field as its length, ':', its bytes and ','.
inline std::string RecordBytes(const std::vector<std::string>& fields, int version = 1) {
    std::string body;
    for (const auto& field : fields) body += std::to_string(field.size()) + ":" + field + ",";
    char header[96];
    std::snprintf(header, sizeof header, "link-set-record %d %zu %016llx\n", version, body.size(),
                  Digest(body));
    return header + body;
}

// Leaves a record of `version` in `folder` named for its own inode, as a commit names its record;
// its body is made from that number (a backup's name holds it) or, with `size`, it is a sparse
// file of that size that begins as a record does. Answers its name.
inline std::string PlantRecord(
    const std::filesystem::path& folder,
    const std::function<std::vector<std::string>(unsigned long long)>& body,
    unsigned long long size = 0, int version = 1) {
    const std::filesystem::path temp = folder / "planting";
    std::ofstream(temp) << "";
    struct stat st {};
    ::stat(temp.c_str(), &st);
    if (size > 0) {
        std::ofstream(temp, std::ios::binary) << "link-set-record " << version << " ";
        std::filesystem::resize_file(temp, size);
    } else {
        std::ofstream(temp, std::ios::binary) << RecordBytes(body(st.st_ino), version);
    }
    const std::string name = ".~link-set-" + Hex(st.st_ino);
    std::filesystem::rename(temp, folder / name);
    return name;
}

}  // namespace classlib_test
