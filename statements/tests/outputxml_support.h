// Scratch drive, item builders and expected-text helpers of the statement writer tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "books/records.h"
#include "classlib/CFile.h"
#include "frame/XMLWriter.h"
#include "statements/Records.h"
#include "win/paths.h"

namespace outputxml_test {

// A scratch folder reachable as drive C:, also the current directory (so no SUPPORT.INF is
// found unless a test writes one).
class ScratchDrive {
public:
    ScratchDrive() {
        char pattern[] = "/tmp/outputxml-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        root_ = made;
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
    std::string Linux(const std::string& name) const { return root_ + "/" + name; }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string root_;
    std::filesystem::path previousDir_;
};

// Parses a written file as the target would (CP932 to UTF-8, then xmllint).
inline bool ParsesAsXml(const std::string& linuxPath) {
    std::filesystem::path script =
        std::filesystem::path(__FILE__).parent_path() / "../../tools/sh/xmlcheck.sh";
    std::string command = "bash '" + script.string() + "' '" + linuxPath + "'";
    return std::system(command.c_str()) == 0;
}

// Writes with `body` into C:\part.xml, commits, parses and answers the text.
inline std::string Render(const ScratchDrive& drive,
                          const std::function<BOOL(frame::ClXMLWriter*)>& body) {
    CFile file;
    frame::ClXMLWriter writer;
    EXPECT_EQ(writer.Open(&file, "C:\\part.xml"), 0);
    EXPECT_TRUE(body(&writer));
    EXPECT_TRUE(writer.Commit());
    EXPECT_TRUE(ParsesAsXml(drive.Linux("part.xml")));
    return ScratchDrive::ReadFile(drive.Linux("part.xml"));
}

// Lines of expected output as (depth, text): TABs and CR LF are added.
inline std::string Lines(std::initializer_list<std::pair<int, std::string>> lines) {
    std::string out;
    for (const auto& [depth, text] : lines) out += std::string(depth, '\t') + text + "\r\n";
    return out;
}

inline statements::StKESSANITEM Item(long code, const char* name, std::uint32_t classCode,
                                     long long closing, long long opening = 0, short kind = 0,
                                     const char* secondName = "") {
    statements::StKESSANITEM item;
    item.code = code;
    item.name = name;
    item.secondName = secondName;
    item.opening = opening;
    item.closing = closing;
    item.change = closing - opening;
    item.classCode = classCode;
    item.kind = kind;
    return item;
}

inline StDATAINFO Data(const char* company, bool manufacturing = false) {
    StDATAINFO data;
    std::memset(&data, 0, sizeof data);
    std::strncpy(data.companyName, company, sizeof data.companyName - 1);
    data.periodStart = 20240401;
    data.periodEnd = 20250331;
    data.manufacturingCost = manufacturing ? 1 : 0;
    return data;
}

// Serves the lines of a list, account by account, as the collector serves the books' lines.
struct ListedLedger : statements::LedgerSource {
    std::vector<statements::StMOTOCHOLINE> lines;
    bool WalkLedger(const statements::StKESSANITEM& item, const Sink& sink) override {
        for (const statements::StMOTOCHOLINE& l : lines) {
            if (l.code == item.code && !sink(l)) return false;
        }
        return true;
    }
};

}  // namespace outputxml_test
