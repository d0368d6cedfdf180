/*
 * Runs the whole XML file writer end to end on a scratch drive. WriterRun hands an item list, a
 * listed ledger and period data to a ClOutPutXML writer and turns a thrown frame::Fault into
 * FALSE. Each test then compares the file on the drive with text built from Frame, kEmptyData and
 * Lines: CR LF lines indented with TABs after a Shift_JIS declaration. The failure tests check
 * that a failed run leaves any earlier file untouched and creates no new one, whether the document
 * outgrows a size limit, the folder is missing, a statement fails or the period data is null.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "books/Vocabulary.h"
#include "frame/document/ExchangeBlocks.h"
#include "outputxml_support.h"
#include "statements/OutPutXML.h"
#include "win/mbcs.h"

using namespace outputxml_test;
using statements::ClOutPutXML;

namespace {

// Expected DATA element for a run with no items and an empty ledger. Every balance sheet and
// income statement group is written as an empty open/close pair. With manufacturingCost left at 0
// no schedule element appears, and the statement of changes holds only Select 2, the statement
// type that Write sets.
const std::string kEmptyData = Lines({
    {1, "<DATA>"},
    {2, "<BalanceSheet>"},
    {3, "<Assets>"},
    {4, "<CurrentAssets>"},
    {4, "</CurrentAssets>"},
    {4, "<NoncurrentAssets>"},
    {5, "<PropertyPlantAndEquipment>"},
    {5, "</PropertyPlantAndEquipment>"},
    {5, "<IntangibleAssets>"},
    {5, "</IntangibleAssets>"},
    {5, "<InvestmentsAndOtherAssets>"},
    {5, "</InvestmentsAndOtherAssets>"},
    {4, "</NoncurrentAssets>"},
    {4, "<DeferredAssets>"},
    {4, "</DeferredAssets>"},
    {3, "</Assets>"},
    {3, "<Liabilities>"},
    {4, "<CurrentLiabilities>"},
    {4, "</CurrentLiabilities>"},
    {4, "<NoncurrentLiabilities>"},
    {4, "</NoncurrentLiabilities>"},
    {3, "</Liabilities>"},
    {3, "<NetAssets>"},
    {3, "</NetAssets>"},
    {2, "</BalanceSheet>"},
    {2, "<IncomeStatement>"},
    {3, "<NetSales>"},
    {3, "</NetSales>"},
    {3, "<CostOfSales>"},
    {3, "</CostOfSales>"},
    {3, "<SellingGeneralAndAdministrativeExpenses>"},
    {3, "</SellingGeneralAndAdministrativeExpenses>"},
    {3, "<NonOperatingIncome>"},
    {3, "</NonOperatingIncome>"},
    {3, "<NonOperatingExpenses>"},
    {3, "</NonOperatingExpenses>"},
    {3, "<ExtraordinaryIncome>"},
    {3, "</ExtraordinaryIncome>"},
    {3, "<ExtraordinaryLoss>"},
    {3, "</ExtraordinaryLoss>"},
    {3, "<IncomeTaxes>"},
    {3, "</IncomeTaxes>"},
    {2, "</IncomeStatement>"},
    {2, "<StatementChangesNetAssets>"},
    {3, "<Select>2</Select>"},
    {2, "</StatementChangesNetAssets>"},
    {1, "</DATA>"},
});

// Builds the expected declaration, the REPORT opening and the SYSTEM and BASIC blocks. Only the
// prefix, product name, product version and Cos pattern change between runs. REPORT stays open
// here; each caller appends the DATA text and the closing REPORT line.
std::string Frame(const char* prefix, const char* productName, const char* productVersion,
                  const char* cos) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" +
           Lines({
               {0, "<REPORT>"},
               {1, "<SYSTEM>"},
               {2, std::string("<GYOUMUPREFIX>") + prefix + "</GYOUMUPREFIX>"},
               {2, "<VERSION>1</VERSION>"},
               {2, "<FUNCTIONID>3</FUNCTIONID>"},
               {2, "<CONNECTEDPROGRAMVER>24.00.00</CONNECTEDPROGRAMVER>"},
               {2, std::string("<PROGRAMNAME>") + productName + "</PROGRAMNAME>"},
               {2, std::string("<PROGRAMVER>") + productVersion + "</PROGRAMVER>"},
               {1, "</SYSTEM>"},
               {1, "<BASIC>"},
               {2, "<KOMONSAKINAME>ＡＢ商事</KOMONSAKINAME>"},
               {2, "<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>"},
               {2, "<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>"},
               {2, "<PATTERN>"},
               {3, "<BS>"},
               {4, "<CA>"},
               {5, "<Doubtful>A2</Doubtful>"},
               {4, "</CA>"},
               {4, "<PPE>"},
               {5, "<DepImp>B4</DepImp>"},
               {4, "</PPE>"},
               {4, "<IOA>"},
               {5, "<Doubtful>C2</Doubtful>"},
               {5, "<DepImp>D4</DepImp>"},
               {4, "</IOA>"},
               {3, "</BS>"},
               {3, "<PL>"},
               {4, "<Sales>E3</Sales>"},
               {4, std::string("<Cos>") + cos + "</Cos>"},
               {4, "<Sga>G1</Sga>"},
               {3, "</PL>"},
               {2, "</PATTERN>"},
               {1, "</BASIC>"},
           });
}

// The writer is given pointers to these members, which live on in the WriterRun, so a test can
// change items, ledger or data between construction and Write.
struct WriterRun {
    statements::ItemList items;
    ListedLedger ledger;
    StDATAINFO data = Data("AB商事");

    // Writes once with statement type 2 and a progress range of 5000 with no window. It returns
    // TRUE only when OutputXml returns; a frame::Fault becomes FALSE and any other exception
    // propagates.
    BOOL Write(const char* prefix, const char* path) {
        ClOutPutXML writer(prefix);
        writer.SetItemList(&items);
        writer.SetLedgerSource(&ledger);
        writer.SetStatementType(2);
        writer.SetProgress(frame::ProgressRange(nullptr, 5000, statements::kProgressUnits));
        try {
            writer.OutputXml(path, 3, &data);
        } catch (const frame::Fault&) {
            return FALSE;
        }
        return TRUE;
    }
};

}  // namespace

// Both prefixes must give the same bytes except GYOUMUPREFIX. With no SUPPORT.INF on the drive,
// the default product name and version are written and Cos is F1. The path C:\out.xml lands in the
// drive's folder as out.xml.
TEST(OutputXmlFile, WholeFrameOfBothBuilds) {
    ScratchDrive drive;
    for (const char* prefix : {statements::kGyoumuPrefixQF54, statements::kGyoumuPrefixQP58}) {
        WriterRun run;
        ASSERT_TRUE(run.Write(prefix, "C:\\out.xml")) << prefix;
        EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")),
                  Frame(prefix, "Ledomar２４ VUD", "24.00.0X", "F1") + kEmptyData +
                      Lines({{0, "</REPORT>"}}))
            << prefix;
        EXPECT_TRUE(ParsesAsXml(drive.Linux("out.xml")));
    }
}

// SUPPORT.INF replaces the product name and version, and manufacturingCost 1 switches Cos to F3
// and adds the schedule element at depth 2. rfind(..., 0) == 0 checks that the file starts with
// that frame.
TEST(OutputXmlFile, ProductInformationAndManufacturingPattern) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("SUPPORT.INF"),
                            "[=製品名=]Ledomar Pro\r\n[=製品ﾊﾞｰｼﾞｮﾝ=]24.01.05\r\n");
    WriterRun run;
    run.data.manufacturingCost = 1;
    ASSERT_TRUE(run.Write(statements::kGyoumuPrefixQF54, "C:\\out.xml"));
    std::string text = ScratchDrive::ReadFile(drive.Linux("out.xml"));
    EXPECT_EQ(text.rfind(Frame("QF54", "Ledomar Pro", "24.01.05", "F3"), 0), 0u);
    EXPECT_NE(text.find("\t\t<ScheduleCostGoodsManufactured>\r\n"), std::string::npos);
    EXPECT_TRUE(ParsesAsXml(drive.Linux("out.xml")));
}

TEST(OutputXmlFile, FailedWriteKeepsThePreviousFile) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    // The lambda yields 1 on success and 0 on failure, so status 0 means Write returned FALSE once
    // the output passed 2048. The file still reads previous and the folder holds exactly one
    // entry, so no partial or extra file is left behind.
    const int status = link_test::ExitStatusUnderFileLimit(2048, [] {
        WriterRun run;
        // Enough ledger lines that the document outgrows the limit.
        run.items.push_back(Item(1110000, "現金", books::cls::kCurrentAssets, 0));
        for (int i = 0; i < 3000; ++i) {
            statements::StMOTOCHOLINE line;
            line.code = 1110000;
            line.number = i;
            line.description = "売上入金";
            run.ledger.lines.push_back(line);
        }
        return run.Write(statements::kGyoumuPrefixQF54, "C:\\out.xml") ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "OutputXml reported success";
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Linux("")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(OutputXmlFile, FailedBlockOrMissingFolderWritesNothing) {
    ScratchDrive drive;
    WriterRun run;
    // A path into a folder that does not exist on the drive makes Write return FALSE.
    EXPECT_FALSE(run.Write(statements::kGyoumuPrefixQF54, "C:\\missing\\out.xml"));

    // Retained earnings without a net-income line fail the statement of changes, and with it
    // the file.
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    run.items.push_back(Item(3300000, "繰越利益剰余金", 0x80281048, 50000, 10000));
    EXPECT_FALSE(run.Write(statements::kGyoumuPrefixQF54, "C:\\out.xml"));
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");

    // With null period data OutputXml throws frame::Fault instead of returning a result, and
    // other.xml must not exist afterwards.
    StDATAINFO* none = nullptr;
    ClOutPutXML writer(statements::kGyoumuPrefixQF54);
    writer.SetItemList(&run.items);
    EXPECT_THROW(writer.OutputXml("C:\\other.xml", 3, none), frame::Fault);
    EXPECT_FALSE(std::filesystem::exists(drive.Linux("other.xml")));
}
