// Writes income-tax return files in process from statement lines and saved records made by the
// test, and reads elements out of them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "income_tax/OutPutXML.h"
#include "link_test/AppSupport.h"

namespace income_test {

using namespace link_test;
using namespace income_tax;

// The text of the first element `name` inside `text` (UTF-8), or "<missing>".
inline std::string Value(const std::string& text, const std::string& name, std::size_t from = 0) {
    // Searches from `from` for the opening tag and returns what lies up to the next closing tag of
    // that name; an empty element gives "", and without a closing tag substr runs to the end.
    // Example: "<A>5</A>" gives "5".
    const std::string open = "<" + name + ">";
    std::size_t start = text.find(open, from);
    if (start == std::string::npos) return "<missing>";
    start += open.size();
    return text.substr(start, text.find("</" + name + ">", start) - start);
}

// The content of the first element `name` that holds others (attributes allowed), or "".
inline std::string Section(const std::string& text, const std::string& name) {
    // Tries the bare opening tag followed by CRLF first, then the name followed by a blank for an
    // element with attributes; the result starts at the opening tag and stops before the closing
    // one, so Value and Count can search inside it.
    std::size_t start = text.find("<" + name + ">\r\n");
    if (start == std::string::npos) start = text.find("<" + name + " ");
    if (start == std::string::npos) return std::string();
    std::size_t end = text.find("</" + name + ">", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Restarts one byte past each hit, so overlapping occurrences are counted too.
inline std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) {
        ++n;
    }
    return n;
}

class IncomeWriter : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "income_writer_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed;
        // each test gets its own directory, removed in TearDown.
        m_dir = mkdtemp(pattern.data());
        m_data.form = 3;
        m_data.businessKind = 1;
        m_data.periodStart = 20240101;
        m_data.periodEnd = 20241231;
        std::strcpy(m_data.companyName, "Test");
        // Hands the writer a zeroed record for every part and index that has a saved layout, so a
        // test writes only the bytes it cares about.
        for (int part = 0; part < 3; ++part) {
            for (int i = 0; i < 9; ++i) {
                if (books::FindSavedLayout(part, i)) Record(part, i);
            }
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The zeroed record of a saved part, handed to the writer.
    std::vector<BYTE>& Record(int part, int index) {
        // Slot part * 9 + index, e.g. part 2 index 1 is 19; the bytes are sized only while empty,
        // so later calls keep earlier writes and the block's pointer stays on the same buffer.
        std::vector<BYTE>& bytes = m_records[part * 9 + index];
        if (bytes.empty()) bytes.assign(books::FindSavedLayout(part, index)->size, 0);
        BYTE** slot = part == 0   ? &m_blocks.general.records[index]
                      : part == 1 ? &m_blocks.realEstate.records[index]
                                  : &m_blocks.agriculture.records[index];
        *slot = bytes.data();
        return bytes;
    }
    void I64(int part, int index, std::size_t off, long long v) {
        // Raw copy at a byte offset; memcpy also handles unaligned offsets such as 23 or 963.
        std::memcpy(Record(part, index).data() + off, &v, sizeof v);
    }
    void I32(int part, int index, std::size_t off, int v) {
        std::memcpy(Record(part, index).data() + off, &v, sizeof v);
    }
    void Byte(int part, int index, std::size_t off, int v) {
        Record(part, index)[off] = static_cast<BYTE>(v);
    }
    void Text(int part, int index, std::size_t off, const std::string& cp932) {
        // No terminator is written: the text ends at the next zero byte already in the record.
        std::memcpy(Record(part, index).data() + off, cp932.data(), cp932.size());
    }
    void Line(int part, int lineNo, int code, const std::string& name, long long opening,
              long long amount) {
        ItemRecord item;
        item.part = part;
        item.line.lineNo = lineNo;
        item.line.itemCode = code;
        std::strncpy(item.line.name, name.c_str(), sizeof item.line.name - 1);
        item.line.opening = opening;
        item.line.amount = amount;
        m_items.push_back(item);
    }
    // A profit-and-loss part of `count` lines numbered from 1, line `at` carrying `amount`.
    void ProfitAndLoss(int count, int at, long long amount) {
        for (int n = 1; n <= count; ++n) Line(0, n, 0, "", 0, n == at ? amount : 0);
    }

    // Writes the file of `kind`; its UTF-8 text, or "<failed>". The file is parsed too.
    std::string Write(short kind) {
        // Cleared on each call so a test that writes twice sees only the flags of the last run.
        m_flags.fill(0);
        ClOutPutXML writer;
        writer.SetItemList(&m_items);
        writer.SetMonthly(&m_monthly);
        writer.SetBlocks(&m_blocks);
        writer.SetIncomeFigures(&m_figures);
        writer.SetWarningFlags(&m_flags);
        writer.SetIncomeKind(kind);
        writer.SetProgress(frame::ProgressRange(nullptr, 500, 1000));
        const fs::path file = m_dir / "out.xml";
        // Removed first so the catch below can tell that a failed run left no file behind.
        fs::remove(file);
        try {
            writer.OutputXml(Drive(file).c_str(), 1, &m_data);
        } catch (const frame::Fault&) {
            EXPECT_FALSE(fs::exists(file));
            return "<failed>";
        }
        EXPECT_EQ(XmlCheck(file), "parsed");
        return ReadUtf8(file);
    }

    fs::path m_dir;
    StDATAINFO m_data{};
    ItemList m_items;
    StAOSUMINFO_TSUKIBETSU m_monthly{};
    // One record per part and index: 3 parts of 9.
    std::vector<BYTE> m_records[27];
    SavedBlocks m_blocks{};
    IncomeFigures m_figures{};
    WarningFlags m_flags{};
};

}  // namespace income_test
