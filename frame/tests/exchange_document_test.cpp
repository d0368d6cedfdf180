// The exchange document around the blocks: the frame it writes, a file that cannot be opened,
// the two policies after a failed block (stop, or ask whether to go on), and the progress it
// passes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "frame/ExchangeDocument.h"
#include "link_test/IndicatorWatch.h"
#include "link_test/XmlPart.h"

namespace {

using frame::ClXMLWriter;
using frame::DocumentOutcome;
using frame::ExchangeBlock;
using frame_test::ScratchDrive;

// Blocks that write one element each, or fail before writing when their flag says so; the
// names of the blocks called are kept in order.
struct Blocks {
    // Each flag makes its block return false before writing anything; the block is still recorded
    // in called.
    bool failSystem = false;
    bool failBasic = false;
    bool failData = false;
    // Names are pushed on entry, so a failing block appears here too; an empty vector means no
    // block ran at all.
    std::vector<std::string> called;

    // The three lambdas capture this, so the document calls back into this very Blocks object. It
    // must outlive the document, and a copy of Blocks made afterwards is not the one that records
    // the calls.
    frame::ExchangeDocument Document(const char* path) {
        frame::ExchangeDocument document;
        document.path = path;
        document.system = [this](ClXMLWriter& w) { return Block(w, "SYSTEM", failSystem); };
        document.basic = [this](ClXMLWriter& w) { return Block(w, "BASIC", failBasic); };
        document.data = [this](ClXMLWriter& w) { return Block(w, "DATA", failData); };
        return document;
    }
    // The short-circuit skips WriteElement when fail is set, so a failed block leaves no element;
    // otherwise the result is whatever WriteElement reports.
    BOOL Block(ClXMLWriter& w, const char* name, bool fail) {
        called.push_back(name);
        return !fail && w.WriteElement(name, "x", 1);
    }
};

// The exact bytes of a fully written file: a Shift_JIS declaration, CRLF line ends, one tab per
// level inside REPORT, and the blocks in SYSTEM, BASIC, DATA order.
const std::string kWhole =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<REPORT>\r\n\t<SYSTEM>x</SYSTEM>\r\n"
    "\t<BASIC>x</BASIC>\r\n\t<DATA>x</DATA>\r\n</REPORT>\r\n";

TEST(ExchangeDocument, WritesTheFrameAroundTheBlocksAndCommits) {
    ScratchDrive drive;
    // Seeding the target with other text shows that the write replaces an existing file rather
    // than only creating one.
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    Blocks blocks;
    // The Windows-style path is expected to land at drive.Linux("out.xml"), which the next check
    // reads back.
    EXPECT_EQ(frame::WriteExchangeDocument(blocks.Document("C:\\out.xml")),
              DocumentOutcome::Written);
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), kWhole);
    EXPECT_EQ(blocks.called, (std::vector<std::string>{"SYSTEM", "BASIC", "DATA"}));
}

TEST(ExchangeDocument, AFileThatCannotBeOpenedStopsBeforeAnyBlockOrQuestion) {
    ScratchDrive drive;
    // The folder of the path is a regular file, and a read-only target cannot be replaced.
    ScratchDrive::WriteFile(drive.Linux("plain"), "a file");
    // The target exists with content, so the final check can show that it survived.
    ScratchDrive::WriteFile(drive.Linux("locked.xml"), "previous");
    // Owner-read alone makes the file read-only, the second way the open can fail.
    std::filesystem::permissions(drive.Linux("locked.xml"), std::filesystem::perms::owner_read);
    for (const char* path : {"C:\\plain\\out.xml", "C:\\locked.xml"}) {
        Blocks blocks;
        int asked = 0;
        frame::ExchangeDocument document = blocks.Document(path);
        // The comma expression counts the call and answers go on. asked staying zero shows that
        // the open failure is reported before any question.
        document.goOnAfterFailure = [&](ExchangeBlock) { return ++asked, true; };
        EXPECT_EQ(frame::WriteExchangeDocument(document), DocumentOutcome::OpenFailed) << path;
        EXPECT_TRUE(blocks.called.empty()) << path;
        EXPECT_EQ(asked, 0) << path;
    }
    // The read-only target still holds its old text after the refused open.
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("locked.xml")), "previous");
}

TEST(ExchangeDocument, WithoutAQuestionTheFirstFailedBlockStopsTheFile) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    // Blocks is aggregate-initialised as failSystem, failBasic, failData, called; the second
    // member lists the blocks expected to run.
    const struct {
        Blocks blocks;
        std::vector<std::string> called;
    } cases[] = {
        {{true, false, false, {}}, {"SYSTEM"}},
        {{false, true, false, {}}, {"SYSTEM", "BASIC"}},
        {{false, false, true, {}}, {"SYSTEM", "BASIC", "DATA"}},
    };
    // Taken by value because the elements are const, while Document is a non-const member whose
    // lambdas push into called; each case works on its own copy.
    for (auto c : cases) {
        EXPECT_EQ(frame::WriteExchangeDocument(c.blocks.Document("C:\\out.xml")),
                  DocumentOutcome::Failed);
        // Blocks after the failed one are never called, because without goOnAfterFailure the first
        // failure ends the write.
        EXPECT_EQ(c.blocks.called, c.called);
        // On Failed the target is not replaced, whichever block failed.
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
    // Answering stop yields Stopped even when the failed block is DATA, the last one. Answering go
    // on lets every later block run and be asked about, but the outcome is then Failed and nothing
    // is committed.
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
        // A fresh Blocks per case, so called starts empty.
        Blocks blocks{c.failSystem, c.failBasic, c.failData, {}};
        std::vector<ExchangeBlock> asked;
        frame::ExchangeDocument document = blocks.Document("C:\\out.xml");
        // Records each question in order and gives the case's answer.
        document.goOnAfterFailure = [&](ExchangeBlock block) {
            asked.push_back(block);
            return c.goOn;
        };
        EXPECT_EQ(frame::WriteExchangeDocument(document), c.outcome) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(blocks.called, c.called) << c.what;
        // Only Written may change the target; Stopped and Failed must leave the seeded text.
        const std::string expected = c.outcome == DocumentOutcome::Written ? kWhole : "previous";
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), expected) << c.what;
        // Reseeding makes every case start from the same target, even after one that committed
        // kWhole.
        ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    }
}

// The file whose SYSTEM and BASIC the frame writes from what the program names: the program's
// prefix, function id and BASIC elements, DATA handed what is left of the progress range after
// SYSTEM and BASIC took their units, and the same policies after a failed block.
class ExchangeFileTest : public ::testing::Test {
protected:
    // These values are what the frame writes into BASIC; the expected text shows "AB" written as
    // full-width ＡＢ.
    void SetUp() override {
        std::strcpy(m_data.companyName, "AB");
        m_data.periodStart = 20240401;
        m_data.periodEnd = 20250331;
    }

    // SYSTEM gets a fixed prefix and a negative function id, and BASIC gets m_data plus one extra
    // element. DATA is a lambda that counts its calls, records the progress range it was handed,
    // and fails when m_failData is set.
    frame::ExchangeFile File(const char* path) {
        frame::ExchangeFile file;
        file.path = path;
        file.gyoumuPrefix = "QX99";
        file.functionId = -3;
        file.basic = {.data = &m_data, .extras = {{"EXTRA", "e"}}};
        file.data = [this](ClXMLWriter& w, const frame::ProgressRange& progress) {
            ++m_dataCalls;
            m_dataRange = {progress.From(), progress.To()};
            return !m_failData && w.WriteElement("DATA", "x", 1);
        };
        return file;
    }

    StDATAINFO m_data{};
    bool m_failData = false;
    int m_dataCalls = 0;
    // Starts at -1,-1 so that a DATA block that never ran can be told apart.
    std::pair<int, int> m_dataRange{-1, -1};
};

TEST_F(ExchangeFileTest, TheFrameWritesSystemAndBasicAndDataGetsTheRestOfTheRange) {
    ScratchDrive drive;
    const std::filesystem::path dir = drive.root();
    const frame::IndicatorLayout layout{131, 1018, 1019, 1000, true, false};
    const link_test::IndicatorSeen seen =
        link_test::WatchIndicator(layout, dir, 0, [&](frame::ClIndicator& indicator) {
            frame::ExchangeFile file = File("C:\\out.xml");
            // Range 400..1000 with 100 units per frame block: SYSTEM takes 400..500 and BASIC
            // 500..600, leaving 600..1000 for DATA.
            file.progress = frame::ProgressRange(&indicator, 400, 1000);
            file.blockUnits = 100;
            EXPECT_EQ(frame::WriteExchangeFile(file), DocumentOutcome::Written);
        });
    EXPECT_EQ(m_dataRange, (std::pair<int, int>{600, 1000}));
    // SYSTEM passes 400..500 and BASIC 500..600; DATA passes its own share.
    EXPECT_EQ(seen.captions, link_test::PercentCaptions(40, 60));
    const std::string text = ScratchDrive::ReadFile(drive.Linux("out.xml"));
    EXPECT_EQ(link_test::XmlCheck(drive.Linux("out.xml")), "parsed");
    // Each fragment is searched for on its own, so the order between fragments is not checked.
    // Within a fragment the order and the CRLF and tab layout are checked: KOMONSAKINAME, the two
    // period values, the extras, then DATA and the closing REPORT.
    for (const char* part :
         {"\t\t<GYOUMUPREFIX>QX99</GYOUMUPREFIX>\r\n", "\t\t<FUNCTIONID>-3</FUNCTIONID>\r\n",
          "\t</SYSTEM>\r\n\t<BASIC>\r\n\t\t<KOMONSAKINAME>ＡＢ</KOMONSAKINAME>\r\n"
          "\t\t<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>\r\n"
          "\t\t<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>\r\n"
          "\t\t<EXTRA>e</EXTRA>\r\n\t</BASIC>\r\n\t<DATA>x</DATA>\r\n</REPORT>\r\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST_F(ExchangeFileTest, AFailedBlockStopsOrAsksAndNeverReplacesTheTarget) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    // noData clears BASIC's data pointer and missingValue adds an extra with no value; either
    // makes BASIC fail. Without ask, that failure ends the write before DATA (dataCalls 0). With
    // ask and goOn, DATA still runs once and the outcome is Failed.
    const struct {
        const char* what;
        bool noData, missingValue, failData;
        bool ask, goOn;
        DocumentOutcome outcome;
        std::vector<ExchangeBlock> asked;
        int dataCalls;
    } cases[] = {
        {"no data set", true, false, false, false, false, DocumentOutcome::Failed, {}, 0},
        {"a value the program cannot give",
         false,
         true,
         false,
         false,
         false,
         DocumentOutcome::Failed,
         {},
         0},
        {"DATA fails", false, false, true, false, false, DocumentOutcome::Failed, {}, 1},
        {"stop after BASIC",
         false,
         true,
         false,
         true,
         false,
         DocumentOutcome::Stopped,
         {ExchangeBlock::Basic},
         0},
        {"go on after BASIC",
         true,
         false,
         false,
         true,
         true,
         DocumentOutcome::Failed,
         {ExchangeBlock::Basic},
         1},
        {"go on after BASIC and DATA",
         true,
         false,
         true,
         true,
         true,
         DocumentOutcome::Failed,
         {ExchangeBlock::Basic, ExchangeBlock::Data},
         1},
    };
    for (const auto& c : cases) {
        // The fixture is shared across the loop, so the DATA flag and the call counter are reset
        // for each case.
        m_failData = c.failData;
        m_dataCalls = 0;
        std::vector<ExchangeBlock> asked;
        frame::ExchangeFile file = File("C:\\out.xml");
        if (c.noData) file.basic.data = nullptr;
        if (c.missingValue) file.basic.extras.push_back({"HASUU_SYOUKYAKU", std::nullopt});
        // Without ask, goOnAfterFailure stays unset and a failure ends the file.
        if (c.ask) {
            file.goOnAfterFailure = [&](ExchangeBlock block) {
                asked.push_back(block);
                return c.goOn;
            };
        }
        EXPECT_EQ(frame::WriteExchangeFile(file), c.outcome) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(m_dataCalls, c.dataCalls) << c.what;
        // No case commits, so the seeded text survives every one.
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous") << c.what;
    }
}

}  // namespace
