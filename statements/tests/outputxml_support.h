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
#include "frame/document/XMLWriter.h"
#include "link_test/ScratchDrive.h"
#include "link_test/XmlPart.h"
#include "statements/Records.h"
#include "win/paths.h"

namespace outputxml_test {

using link_test::Render;
using link_test::ScratchDrive;

// Parses a written file as the target would (CP932 to UTF-8, then xmllint).
inline bool ParsesAsXml(const std::string& linuxPath) {
    return link_test::XmlCheck(linuxPath) == "parsed";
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
