// The streamed ledger writer takes only the lines of the account it writes: a source that hands
// it a line of another account, first or after lines of its own, fails the write instead of
// filing that line under the wrong account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputxml_support.h"
#include "statements/NotesXml.h"

using namespace outputxml_test;

namespace {

// Hands every line it holds to every account, as a walk that lost its account filter would.
struct UnfilteredLedger : statements::LedgerSource {
    std::vector<statements::StMOTOCHOLINE> lines;
    bool WalkLedger(const statements::StKESSANITEM&, const Sink& sink) override {
        for (const statements::StMOTOCHOLINE& l : lines) {
            if (!sink(l)) return false;
        }
        return true;
    }
};

statements::StMOTOCHOLINE LineOf(long code, long number) {
    statements::StMOTOCHOLINE l;
    l.code = code;
    l.number = number;
    l.date = "2024-04-01";
    l.amount = 10000 * number;
    l.balance = 20000 * number;
    return l;
}

TEST(LedgerAccountCheck, ALineOfAnotherAccountFailsTheWrite) {
    ScratchDrive drive;
    const statements::ItemList items = {
        Item(1110000, "cash", 0x80880010, 30000),
        Item(4110000, "sales", 0x40888010, 70000),
    };
    struct Case {
        const char* what;
        std::vector<statements::StMOTOCHOLINE> lines;
        bool written;
    };
    const Case cases[] = {
        {"each account's own lines", {}, true},
        {"another account's line first", {LineOf(4110000, 1), LineOf(1110000, 2)}, false},
        {"another account's line after its own", {LineOf(1110000, 1), LineOf(4110000, 2)}, false},
        {"a line of an account not in the list", {LineOf(1110000, 1), LineOf(9990000, 3)}, false},
    };
    for (const Case& c : cases) {
        UnfilteredLedger ledger;
        ledger.lines = c.lines;
        ListedLedger listed;
        listed.lines = {LineOf(1110000, 1), LineOf(4110000, 2)};
        statements::LedgerSource& source =
            c.lines.empty() ? static_cast<statements::LedgerSource&>(listed) : ledger;
        CFile file;
        frame::ClXMLWriter writer;
        ASSERT_EQ(writer.Open(&file, "C:\\ledger.xml"), 0) << c.what;
        const bool written = writer.OpenTag("R", 0) &&
                             statements::OutputLedgerDetail(&writer, items, source) &&
                             writer.CloseTag("R", 0);
        EXPECT_EQ(written, c.written) << c.what;
        if (written) {
            ASSERT_TRUE(writer.Commit());
            const std::string text = ScratchDrive::ReadFile(drive.Linux("ledger.xml"));
            // One part per account, each holding its own line only.
            const std::size_t sales = text.find("<QF00780S0010>sales<");
            ASSERT_NE(sales, std::string::npos);
            EXPECT_NE(text.find("<QF00780S0050>1<"), std::string::npos);
            EXPECT_LT(text.find("<QF00780S0050>1<"), sales);
            EXPECT_GT(text.find("<QF00780S0050>2<"), sales);
        }
    }
}

}  // namespace
