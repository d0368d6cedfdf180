// The exchange file around the program's blocks: the frame it writes, a file that cannot be
// opened, the two policies after a failed block (stop, or ask whether to go on), and the progress
// it passes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "frame/document/ExchangeDocument.h"
#include "link_test/IndicatorWatch.h"
#include "link_test/XmlPart.h"

namespace {

using frame::ClXMLWriter;
using frame::ExchangeBlock;
using frame_test::ScratchDrive;

// The file whose SYSTEM and BASIC the frame writes from what the program names: the program's
// prefix, function id and BASIC elements, DATA handed what is left of the progress range after
// SYSTEM and BASIC took their units, and the same policies after a failed block.
class ExchangeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::strcpy(m_data.companyName, "AB");
        m_data.periodStart = 20240401;
        m_data.periodEnd = 20250331;
    }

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
    std::pair<int, int> m_dataRange{-1, -1};
};

TEST_F(ExchangeFileTest, TheFrameWritesSystemAndBasicAndDataGetsTheRestOfTheRange) {
    ScratchDrive drive;
    const std::filesystem::path dir = drive.root();
    const frame::IndicatorLayout layout{131, 1018, 1019, 1000, true, false};
    const link_test::IndicatorSeen seen =
        link_test::WatchIndicator(layout, dir, 0, [&](frame::ClIndicator& indicator) {
            frame::ExchangeFile file = File("C:\\out.xml");
            file.progress = frame::ProgressRange(&indicator, 400, 1000);
            file.blockUnits = 100;
            EXPECT_NO_THROW(frame::WriteExchangeFile(file));
        });
    EXPECT_EQ(m_dataRange, (std::pair<int, int>{600, 999}));
    // SYSTEM passes 400..500 and BASIC 500..600; DATA passes its own share (here nothing) and
    // the frame the last unit once the file is in place.
    auto captions = link_test::PercentCaptions(40, 60);
    for (const auto& last : link_test::PercentCaptions(100, 100)) captions.push_back(last);
    EXPECT_EQ(seen.captions, captions);
    const std::string text = ScratchDrive::ReadFile(drive.Linux("out.xml"));
    EXPECT_EQ(link_test::XmlCheck(drive.Linux("out.xml")), "parsed");
    for (const char* part :
         {"\t\t<GYOUMUPREFIX>QX99</GYOUMUPREFIX>\r\n", "\t\t<FUNCTIONID>-3</FUNCTIONID>\r\n",
          "\t</SYSTEM>\r\n\t<BASIC>\r\n\t\t<KOMONSAKINAME>ＡＢ</KOMONSAKINAME>\r\n"
          "\t\t<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>\r\n"
          "\t\t<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>\r\n"
          "\t\t<EXTRA>e</EXTRA>\r\n\t</BASIC>\r\n\t<DATA>x</DATA>\r\n</REPORT>\r\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// The fault a write of `file` raised; a file written raises none.
frame::Fault WriteFault(const frame::ExchangeFile& file) {
    try {
        frame::WriteExchangeFile(file);
    } catch (const frame::Fault& fault) {
        return fault;
    }
    return {};
}

TEST_F(ExchangeFileTest, AFailedBlockStopsOrAsksAndNeverReplacesTheTarget) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const std::string basicFailed =
        "the BASIC block of the exchange file C:\\out.xml cannot be written";
    const std::string dataFailed =
        "the DATA block of the exchange file C:\\out.xml cannot be written";
    const struct {
        const char* what;
        bool noData, missingValue, failData;
        bool ask, goOn;
        std::string reason;
        bool told;  // the question was the failure's box
        std::vector<ExchangeBlock> asked;
        int dataCalls;
    } cases[] = {
        {"no data set", true, false, false, false, false, basicFailed, false, {}, 0},
        {"a value the program cannot give",
         false,
         true,
         false,
         false,
         false,
         basicFailed,
         false,
         {},
         0},
        {"DATA fails", false, false, true, false, false, dataFailed, false, {}, 1},
        {"stop after BASIC",
         false,
         true,
         false,
         true,
         false,
         basicFailed,
         true,
         {ExchangeBlock::Basic},
         0},
        {"stop after DATA",
         false,
         false,
         true,
         true,
         false,
         dataFailed,
         true,
         {ExchangeBlock::Data},
         1},
        {"go on after BASIC",
         true,
         false,
         false,
         true,
         true,
         basicFailed,
         false,
         {ExchangeBlock::Basic},
         1},
        {"go on after BASIC and DATA",
         true,
         false,
         true,
         true,
         true,
         basicFailed,
         false,
         {ExchangeBlock::Basic, ExchangeBlock::Data},
         1},
    };
    for (const auto& c : cases) {
        m_failData = c.failData;
        m_dataCalls = 0;
        std::vector<ExchangeBlock> asked;
        frame::ExchangeFile file = File("C:\\out.xml");
        if (c.noData) file.basic.data = nullptr;
        if (c.missingValue) file.basic.extras.push_back({"HASUU_SYOUKYAKU", std::nullopt});
        if (c.ask) {
            file.goOnAfterFailure = [&](ExchangeBlock block) {
                asked.push_back(block);
                return c.goOn;
            };
        }
        const frame::Fault fault = WriteFault(file);
        EXPECT_EQ(fault.kind, frame::FaultKind::Write) << c.what;
        EXPECT_EQ(fault.reason, c.reason) << c.what;
        EXPECT_EQ(fault.told, c.told) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(m_dataCalls, c.dataCalls) << c.what;
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous") << c.what;
    }
}

// A block that fails for another reason than a write raises its fault where it finds it: without
// a question the fault ends the run as it is; with one, the user is asked first and the reason
// goes with the answer.
TEST_F(ExchangeFileTest, ABlocksOwnFaultKeepsItsReasonWithOrWithoutTheQuestion) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const std::string why = "the statement line 43 is missing";
    const struct {
        const char* what;
        bool ask, goOn;
        frame::FaultKind kind;
        std::string reason;
        bool told;
        std::vector<ExchangeBlock> asked;
    } cases[] = {
        {"stop", false, false, frame::FaultKind::Aggregation, why, false, {}},
        {"asked, stop",
         true,
         false,
         frame::FaultKind::Write,
         "the DATA block of the exchange file C:\\out.xml cannot be written: " + why,
         true,
         {ExchangeBlock::Data}},
        {"asked, go on",
         true,
         true,
         frame::FaultKind::Write,
         "the DATA block of the exchange file C:\\out.xml cannot be written: " + why,
         false,
         {ExchangeBlock::Data}},
    };
    for (const auto& c : cases) {
        std::vector<ExchangeBlock> asked;
        frame::ExchangeFile file = File("C:\\out.xml");
        file.data = [&](ClXMLWriter& w, const frame::ProgressRange&) -> BOOL {
            if (!w.OpenTag("DATA", 1)) return FALSE;
            frame::Raise(frame::FaultKind::Aggregation, why);
        };
        if (c.ask) {
            file.goOnAfterFailure = [&](ExchangeBlock block) {
                asked.push_back(block);
                return c.goOn;
            };
        }
        const frame::Fault fault = WriteFault(file);
        EXPECT_EQ(fault.kind, c.kind) << c.what;
        EXPECT_EQ(fault.reason, c.reason) << c.what;
        EXPECT_EQ(fault.told, c.told) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous") << c.what;
    }
}

TEST(FileFailure, NamesTheFileWhatFailedAndTheSystemsWhyWhenGiven) {
    EXPECT_EQ(frame::FileFailure("the exchange file C:\\a.xml", "File too large"),
              "the exchange file C:\\a.xml cannot be written: File too large");
    EXPECT_EQ(frame::FileFailure("the error list C:\\e.txt", "", "cannot be created"),
              "the error list C:\\e.txt cannot be created");
}

TEST_F(ExchangeFileTest, AFileThatCannotBeOpenedStopsBeforeAnyBlockOrQuestion) {
    ScratchDrive drive;
    // The folder of the path is a regular file, and a read-only target cannot be replaced.
    ScratchDrive::WriteFile(drive.Linux("plain"), "a file");
    ScratchDrive::WriteFile(drive.Linux("locked.xml"), "previous");
    std::filesystem::permissions(drive.Linux("locked.xml"), std::filesystem::perms::owner_read);
    const struct {
        const char* path;
        const char* reason;  // the file and the system's reason
    } cases[] = {
        {"C:\\plain\\out.xml",
         "the exchange file C:\\plain\\out.xml cannot be written: Not a directory"},
        {"C:\\locked.xml", "the exchange file C:\\locked.xml cannot be written: Permission denied"},
    };
    for (const auto& c : cases) {
        m_dataCalls = 0;
        int asked = 0;
        frame::ExchangeFile file = File(c.path);
        file.goOnAfterFailure = [&](ExchangeBlock) { return ++asked, true; };
        const frame::Fault fault = WriteFault(file);
        EXPECT_EQ(fault.reason, c.reason);
        EXPECT_FALSE(fault.told) << c.path;
        EXPECT_EQ(m_dataCalls, 0) << c.path;
        EXPECT_EQ(asked, 0) << c.path;
    }
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("locked.xml")), "previous");
}

}  // namespace

namespace {

// A writer of one data set's file gives its prefix, BASIC's own elements made from the data set
// and DATA; the frame puts the data set into BASIC, and refuses a run without one.
TEST_F(ExchangeFileTest, ADataSetsFileTakesTheWritersPartsAndNeedsItsDataSet) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const frame::DataSetWriter writer{
        "QY98", 0,
        [](const StDATAINFO& data) {
            return frame::BasicBlock{.extras = {{"FROM", std::to_string(data.periodStart)}}};
        },
        [](ClXMLWriter& w, const frame::ProgressRange&) { return w.WriteElement("DATA", "y", 1); }};
    const frame::Fault refused = [&] {
        try {
            frame::WriteDataSetFile("C:\\out.xml", 7, nullptr, {}, writer);
        } catch (const frame::Fault& fault) {
            return fault;
        }
        return frame::Fault{};
    }();
    EXPECT_EQ(refused.kind, frame::FaultKind::Write);
    EXPECT_EQ(refused.reason, "the exchange file has no data set to write");
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");

    ASSERT_NO_THROW(frame::WriteDataSetFile("C:\\out.xml", 7, &m_data, {}, writer));
    const std::string text = ScratchDrive::ReadFile(drive.Linux("out.xml"));
    for (const char* part :
         {"\t\t<GYOUMUPREFIX>QY98</GYOUMUPREFIX>\r\n", "\t\t<FUNCTIONID>7</FUNCTIONID>\r\n",
          "\t\t<KOMONSAKINAME>ＡＢ</KOMONSAKINAME>\r\n",
          "\t\t<FROM>20240401</FROM>\r\n\t</BASIC>\r\n"
          "\t<DATA>y</DATA>\r\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

}  // namespace
