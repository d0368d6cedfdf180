// The exchange document around the blocks: the frame it writes, a file that cannot be opened,
// and the two policies after a failed block (stop, or ask whether to go on).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "frame/ExchangeDocument.h"

namespace {

using frame::ClXMLWriter;
using frame::DocumentOutcome;
using frame::ExchangeBlock;
using frame_test::ScratchDrive;

// Blocks that write one element each, or fail before writing when their flag says so; the
// names of the blocks called are kept in order.
struct Blocks {
    bool failSystem = false;
    bool failBasic = false;
    bool failData = false;
    std::vector<std::string> called;

    frame::ExchangeDocument Document(const char* path) {
        frame::ExchangeDocument document;
        document.path = path;
        document.system = [this](ClXMLWriter& w) { return Block(w, "SYSTEM", failSystem); };
        document.basic = [this](ClXMLWriter& w) { return Block(w, "BASIC", failBasic); };
        document.data = [this](ClXMLWriter& w) { return Block(w, "DATA", failData); };
        return document;
    }
    BOOL Block(ClXMLWriter& w, const char* name, bool fail) {
        called.push_back(name);
        return !fail && w.WriteElement(name, "x", 1);
    }
};

const std::string kWhole =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<REPORT>\r\n\t<SYSTEM>x</SYSTEM>\r\n"
    "\t<BASIC>x</BASIC>\r\n\t<DATA>x</DATA>\r\n</REPORT>\r\n";

TEST(ExchangeDocument, WritesTheFrameAroundTheBlocksAndCommits) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    Blocks blocks;
    EXPECT_EQ(frame::WriteExchangeDocument(blocks.Document("C:\\out.xml")),
              DocumentOutcome::Written);
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), kWhole);
    EXPECT_EQ(blocks.called, (std::vector<std::string>{"SYSTEM", "BASIC", "DATA"}));
}

TEST(ExchangeDocument, AFileThatCannotBeOpenedStopsBeforeAnyBlockOrQuestion) {
    ScratchDrive drive;
    // The folder of the path is a regular file, and a read-only target cannot be replaced.
    ScratchDrive::WriteFile(drive.Linux("plain"), "a file");
    ScratchDrive::WriteFile(drive.Linux("locked.xml"), "previous");
    std::filesystem::permissions(drive.Linux("locked.xml"), std::filesystem::perms::owner_read);
    for (const char* path : {"C:\\plain\\out.xml", "C:\\locked.xml"}) {
        Blocks blocks;
        int asked = 0;
        frame::ExchangeDocument document = blocks.Document(path);
        document.goOnAfterFailure = [&](ExchangeBlock) { return ++asked, true; };
        EXPECT_EQ(frame::WriteExchangeDocument(document), DocumentOutcome::OpenFailed) << path;
        EXPECT_TRUE(blocks.called.empty()) << path;
        EXPECT_EQ(asked, 0) << path;
    }
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("locked.xml")), "previous");
}

TEST(ExchangeDocument, WithoutAQuestionTheFirstFailedBlockStopsTheFile) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const struct {
        Blocks blocks;
        std::vector<std::string> called;
    } cases[] = {
        {{true, false, false, {}}, {"SYSTEM"}},
        {{false, true, false, {}}, {"SYSTEM", "BASIC"}},
        {{false, false, true, {}}, {"SYSTEM", "BASIC", "DATA"}},
    };
    for (auto c : cases) {
        EXPECT_EQ(frame::WriteExchangeDocument(c.blocks.Document("C:\\out.xml")),
                  DocumentOutcome::Failed);
        EXPECT_EQ(c.blocks.called, c.called);
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.root()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ExchangeDocument, AfterAFailedBlockTheUserStopsOrGoesOnWithoutACommit) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const struct {
        const char* what;
        bool failSystem, failBasic, failData;
        bool goOn;
        DocumentOutcome outcome;
        std::vector<ExchangeBlock> asked;
        std::vector<std::string> called;
    } cases[] = {
        {"stop after SYSTEM",
         true,
         false,
         false,
         false,
         DocumentOutcome::Stopped,
         {ExchangeBlock::System},
         {"SYSTEM"}},
        {"stop after DATA",
         false,
         false,
         true,
         false,
         DocumentOutcome::Stopped,
         {ExchangeBlock::Data},
         {"SYSTEM", "BASIC", "DATA"}},
        // Going on, every later block is still tried and asked about on its own.
        {"go on after BASIC",
         false,
         true,
         false,
         true,
         DocumentOutcome::Failed,
         {ExchangeBlock::Basic},
         {"SYSTEM", "BASIC", "DATA"}},
        {"go on after each",
         true,
         true,
         true,
         true,
         DocumentOutcome::Failed,
         {ExchangeBlock::System, ExchangeBlock::Basic, ExchangeBlock::Data},
         {"SYSTEM", "BASIC", "DATA"}},
        {"nothing failed",
         false,
         false,
         false,
         false,
         DocumentOutcome::Written,
         {},
         {"SYSTEM", "BASIC", "DATA"}},
    };
    for (const auto& c : cases) {
        Blocks blocks{c.failSystem, c.failBasic, c.failData, {}};
        std::vector<ExchangeBlock> asked;
        frame::ExchangeDocument document = blocks.Document("C:\\out.xml");
        document.goOnAfterFailure = [&](ExchangeBlock block) {
            asked.push_back(block);
            return c.goOn;
        };
        EXPECT_EQ(frame::WriteExchangeDocument(document), c.outcome) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(blocks.called, c.called) << c.what;
        const std::string expected = c.outcome == DocumentOutcome::Written ? kWhole : "previous";
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), expected) << c.what;
        ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    }
}

}  // namespace
