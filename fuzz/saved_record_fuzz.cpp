// The income-tax writer on saved records of any content, as a damaged books file or another
// program may hand them out: for each income kind and form the DATA block is written or refused,
// and what is written converts whole from the code page and its tags nest, no text taking a
// byte of the markup around it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "books/BkrAoSiro.h"
#include "classlib/CFile.h"
#include "frame/document/XMLWriter.h"
#include "frame/run/Fault.h"
#include "income_tax/OutPutXML.h"
#include "win/mbcs.h"

namespace {

// The tags of the text nest: the text between tags holds no markup character, every tag ends
// at its first '>', every closing tag closes the element opened last, and none is left open.
bool TagsNest(std::string_view text) {
    std::vector<std::string_view> open;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tagStart = text.find('<', at);
        const std::string_view between = text.substr(at, tagStart - at);
        if (between.find('>') != std::string_view::npos) return false;
        if (tagStart == std::string_view::npos) return open.empty();
        const std::size_t tagEnd = text.find('>', tagStart);
        if (tagEnd == std::string_view::npos) return false;
        const std::string_view tag = text.substr(tagStart + 1, tagEnd - tagStart - 1);
        if (tag.find('<') != std::string_view::npos) return false;
        at = tagEnd + 1;
        if (tag.starts_with("/")) {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else {
            open.push_back(tag.substr(0, tag.find(' ')));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const short kind = static_cast<short>(1 + data[0] % 4);
    StDATAINFO info{};
    info.form = data[1] % 2 == 0 ? 3 : 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    // Each record starts with the input; the rest is 0xFF, which also ends every row list.
    std::vector<std::vector<BYTE>> buffers;
    income_tax::SavedBlocks blocks;
    for (const books::SavedRecordLayout& layout : books::kSavedRecordLayouts) {
        std::vector<BYTE>& buffer = buffers.emplace_back(layout.size, 0xFF);
        std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), layout.size));
        BYTE** slot = layout.part == books::kSavedGeneral      ? blocks.general.records
                      : layout.part == books::kSavedRealEstate ? blocks.realEstate.records
                                                               : blocks.agriculture.records;
        slot[layout.record] = buffer.data();
    }
    income_tax::ItemList items;
    StAOSUMINFO_TSUKIBETSU monthly{};
    income_tax::IncomeFigures figures{};
    income_tax::WarningFlags flags{};
    income_tax::ClOutPutXML out;
    out.SetItemList(&items);
    out.SetMonthly(&monthly);
    out.SetBlocks(&blocks);
    out.SetIncomeFigures(&figures);
    out.SetWarningFlags(&flags);
    out.SetIncomeKind(kind);

    static const std::string name = "saved_record_fuzz_" + std::to_string(getpid()) + ".xml";
    CFile file;
    frame::ClXMLWriter writer;
    FUZZ_CHECK(writer.Open(&file, ("Z:\\tmp\\" + name).c_str()) == 0);
    const std::string written = "/tmp/" + name;
    // A refused record leaves no file of its own; an earlier input's file is not read as this
    // one's.
    std::remove(written.c_str());
    // A record the writer refuses fails the block, or raises the fault naming what is wrong.
    try {
        if (!out.OutputData(&writer, &info)) return 0;
    } catch (const frame::Fault& fault) {
        FUZZ_CHECK(!fault.reason.empty());
        return 0;
    }
    FUZZ_CHECK(writer.Commit());

    std::string text;
    FILE* in = std::fopen(written.c_str(), "rb");
    FUZZ_CHECK(in != nullptr);
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    std::fclose(in);
    std::remove(written.c_str());
    FUZZ_CHECK(cp932::IsWholeText(text));
    FUZZ_CHECK(TagsNest(text));
    return 0;
}
