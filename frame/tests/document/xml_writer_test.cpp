/*
 * Tests ClXMLWriter, which writes CP932 XML lines through a CFile and replaces the target file
 * only when Commit succeeds. Each line is indented with one tab per depth level and ends in CR LF,
 * and a tag takes up to two attributes. Values are escaped, and control bytes, undefined
 * characters and a lead byte cut from its trail byte are dropped. Beyond the line forms, the tests
 * cover Open's refusals and a write failure that spoils the whole file. They also check that
 * IsXmlName accepts exactly the names a parser can read back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "classlib/CFile.h"
#include "frame/document/XMLWriter.h"
#include "link_test/AppSupport.h"

using frame::ClXMLWriter;
using frame_test::ScratchDrive;

namespace {

// Opens C:\out.xml in the scratch drive, lets the body write, commits and returns the bytes on
// disk. Every call reuses the same path, so each case replaces the previous one's file.
std::string Written(const ScratchDrive& drive, const std::function<void(ClXMLWriter&)>& body) {
    CFile file;
    ClXMLWriter writer;
    EXPECT_EQ(writer.Open(&file, "C:\\out.xml"), 0);
    body(writer);
    EXPECT_TRUE(writer.Commit());
    return ScratchDrive::ReadFile(drive.Linux("out.xml"));
}

}  // namespace

// A negative depth writes no tabs. The second attribute is written only when the first has both a
// name and a value; without them, neither appears.
TEST(XMLWriter, LineForms) {
    ScratchDrive drive;
    struct Case {
        const char* what;
        std::function<void(ClXMLWriter&)> write;
        std::string expected;
    } cases[] = {
        {"element", [](ClXMLWriter& w) { w.WriteElement("GYOUMUPREFIX", "QF54", 2); },
         "\t\t<GYOUMUPREFIX>QF54</GYOUMUPREFIX>\r\n"},
        {"empty value", [](ClXMLWriter& w) { w.WriteElement("Amount", "", 1); },
         "\t<Amount></Amount>\r\n"},
        {"close at depth 0", [](ClXMLWriter& w) { w.CloseTag("REPORT", 0); }, "</REPORT>\r\n"},
        {"negative depth", [](ClXMLWriter& w) { w.OpenTag("A", -3); }, "<A>\r\n"},
        {"one attribute", [](ClXMLWriter& w) { w.OpenTag("Group", 3, "Label", "現金"); },
         "\t\t\t<Group Label=\"現金\">\r\n"},
        {"two attributes",
         [](ClXMLWriter& w) { w.WriteElement("Item", "10", 1, "Label", "a\"b", "Amount", "5"); },
         "\t<Item Label=\"a&quot;b\" Amount=\"5\">10</Item>\r\n"},
        {"second attribute without the first",
         [](ClXMLWriter& w) { w.OpenTag("G", 0, nullptr, nullptr, "Amount", "1"); }, "<G>\r\n"},
        {"first attribute without value",
         [](ClXMLWriter& w) { w.OpenTag("G", 0, "Label", nullptr, "Amount", "1"); }, "<G>\r\n"},
        {"escaping", [](ClXMLWriter& w) { w.WriteElement("V", "A&B <c> 'd'", 0); },
         "<V>A&amp;B &lt;c&gt; &apos;d&apos;</V>\r\n"},
        {"control characters dropped, tab kept",
         [](ClXMLWriter& w) { w.WriteElement("V", "a\x01\tb\x1f", 0); }, "<V>a\tb</V>\r\n"},
        {"double-byte text whole", [](ClXMLWriter& w) { w.WriteElement("V", "表ソ能", 0); },
         "<V>表ソ能</V>\r\n"},
        // A text cut inside a character: its lead byte would take the '<' of the closing tag.
        {"lead byte at the end cut", [](ClXMLWriter& w) { w.WriteElement("V", "組合\x91", 0); },
         "<V>組合</V>\r\n"},
        {"lead byte at the end of an attribute cut",
         [](ClXMLWriter& w) { w.OpenTag("G", 0, "Label", "a\xE0"); }, "<G Label=\"a\">\r\n"},
        {"lead byte before an escaped byte cut",
         [](ClXMLWriter& w) { w.WriteElement("V", "a\x82<b", 0); }, "<V>a&lt;b</V>\r\n"},
        {"lead byte before a control character cut",
         [](ClXMLWriter& w) { w.WriteElement("V", "a\x9F\x01", 0); }, "<V>a</V>\r\n"},
        // Characters the code page does not define, single or double, are left out; those it
        // adds to strict Shift_JIS stay.
        {"undefined characters dropped",
         [](ClXMLWriter& w) {
             // The text is split into separate literals so that a hex escape does not take the
             // letter after it as one more hex digit. For example, "\x80b" would be read as a
             // single escape.
             w.WriteElement("V",
                            "a\x80"
                            "b\xA0"
                            "c\xFD\x85\x40"
                            "d\x81\x7F",
                            0);
         },
         "<V>abcd\x7F</V>\r\n"},
        {"code page additions kept", [](ClXMLWriter& w) { w.WriteElement("V", "㈱ｱ\x87\x40", 0); },
         "<V>㈱ｱ\x87\x40</V>\r\n"},
        // The reader takes the IBM extensions, the NEC-selected ones and the user-defined area
        // too; each edge of them is kept and the code just past it left out.
        {"extensions and user-defined characters kept",
         [](ClXMLWriter& w) {
             w.WriteElement("V",
                            "\xEA\xA4\xEA\xA5\xED\x40\xEE\xEC\xEE\xED\xF0\x40\xF9\xFC"
                            "\xFA\x40\xFC\x4B\xFC\x4C",
                            0);
         },
         "<V>\xEA\xA4\xED\x40\xEE\xEC\xF0\x40\xF9\xFC\xFA\x40\xFC\x4B</V>\r\n"},
    };
    // Each case writes and commits its own file, so the cases do not see each other's lines.
    for (const auto& c : cases) {
        EXPECT_EQ(Written(drive, c.write), c.expected) << c.what;
    }
}

// Three hundred repeats give a 900-byte value that escapes to 2100 bytes. The test shows that
// neither the element text nor the attribute is cut at that length.
TEST(XMLWriter, EscapesValuesOfAnyLength) {
    ScratchDrive drive;
    std::string value;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        value += "&表";
        expected += "&amp;表";
    }
    std::string written = Written(drive, [&](ClXMLWriter& w) {
        w.WriteElement("N", value.c_str(), 0, "Label", value.c_str());
    });
    EXPECT_EQ(written, "<N Label=\"" + expected + "\">" + expected + "</N>\r\n");
}

// Escape returns a pointer into one shared buffer, so the second call overwrites the first result.
// A caller has to copy the text before escaping again.
TEST(XMLWriter, EscapeSharesOneBuffer) {
    const char* first = ClXMLWriter::Escape("a<b");
    EXPECT_STREQ(first, "a&lt;b");
    const char* second = ClXMLWriter::Escape("c");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "c");
}

// Open returns -1 for a null file, a null path, a folder that does not exist and an unknown drive
// letter. After such a failure, WriteText refuses too.
TEST(XMLWriter, OpenRefusesMissingArgumentsAndBadPaths) {
    ScratchDrive drive;
    CFile file;
    ClXMLWriter writer;
    EXPECT_EQ(writer.Open(nullptr, "C:\\a.xml"), -1);
    EXPECT_EQ(writer.Open(&file, nullptr), -1);
    EXPECT_EQ(writer.Open(&file, "C:\\missing\\a.xml"), -1);
    EXPECT_EQ(writer.Open(&file, "Q:\\a.xml"), -1);  // no such drive
    EXPECT_FALSE(writer.WriteText("x"));
}

// Close without Commit leaves the target as it was. Counting one entry in the drive shows that
// nothing else was left beside it.
TEST(XMLWriter, NothingReplacesTheTargetBeforeCommit) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    {
        CFile file;
        ClXMLWriter writer;
        ASSERT_EQ(writer.Open(&file, "C:\\out.xml"), 0);
        EXPECT_TRUE(writer.WriteElement("A", "1", 0));
        writer.Close();  // closing is not committing
    }
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(drive.root()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// The body runs under a file size limit of 4096 bytes and answers with its exit status. Two
// hundred lines of about 1000 bytes pass that limit. Each code from 10 to 13 marks which
// expectation failed. Status 0 needs a failed write, a later write that also fails, and a Commit
// that fails.
TEST(XMLWriter, FailedWriteFailsTheWholeFileAndKeepsThePreviousOne) {
    ScratchDrive drive;
    ScratchDrive::WriteFile(drive.Linux("out.xml"), "previous");
    const int status = link_test::ExitStatusUnderFileLimit(4096, [] {
        CFile file;
        ClXMLWriter writer;
        if (writer.Open(&file, "C:\\out.xml") != 0) return 10;
        std::string big(1000, 'x');
        bool allWritten = true;
        for (int i = 0; i < 200; ++i)
            allWritten = writer.WriteElement("V", big.c_str(), 1) && allWritten;
        bool later = writer.WriteElement("V", "after", 1);
        bool committed = writer.Commit();
        return allWritten ? 11 : later ? 12 : committed ? 13 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ScratchDrive::ReadFile(drive.Linux("out.xml")), "previous");
}

// Names as an item file or another outside source gives them (CP932): the check takes exactly
// the names a file written with them can be parsed with, the colon of namespaces aside.
TEST(XMLWriter, IsXmlNameAgreesWithTheParser) {
    // Each name is checked twice: once with IsXmlName, and once by writing it as a tag and parsing
    // the file. The two answers must agree.
    ScratchDrive drive;
    struct Case {
        const char* what;
        std::string name;
        bool isName;
    } cases[] = {
        {"kanji", link_test::Cp(u8"兼業売上"), true},
        {"hiragana, katakana, the long mark and the iteration mark",
         link_test::Cp(u8"うりあげコード々"), true},
        {"half-width katakana with a voiced mark", link_test::Cp(u8"ｳﾘｱｹﾞ"), true},
        {"full-width letters and digit", link_test::Cp(u8"ＵＲＩ２"), true},
        {"Greek and Cyrillic", link_test::Cp(u8"αБ"), true},
        {"a middle dot inside", link_test::Cp(u8"売上・原価"), true},
        {"ASCII, underscore first, hyphen, dot and digits", "_URI-AGE.2024", true},
        {"the reserved prefix is still a name", "xmlURIAGE", true},
        {"a leading digit", "1ABC", false},
        {"a leading hyphen", "-ABC", false},
        {"a leading dot", ".ABC", false},
        {"a blank inside", "URI AGE", false},
        {"a full-width blank", link_test::Cp(u8"売上　高"), false},
        {"markup", "A<B", false},
        {"an ampersand", "A&B", false},
        {"a circled digit", link_test::Cp(u8"売上①"), false},
        {"a user-defined character", "A\xF0\x40", false},
        {"a lone lead byte", "URI\x82", false},
        {"a namespace prefix", "q:URIAGE", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame::IsXmlName(c.name), c.isName);
        // An empty name and a name with a colon are only checked with IsXmlName; the parse is
        // skipped for them.
        if (c.name.empty() || c.name.find(':') != std::string::npos) continue;
        CFile file;
        ClXMLWriter writer;
        ASSERT_EQ(writer.Open(&file, "C:\\name.xml"), 0);
        // The declaration names Shift_JIS, so the parser reads the name's bytes as double-byte
        // characters.
        ASSERT_TRUE(writer.WriteText("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"));
        ASSERT_TRUE(writer.OpenTag("REPORT", 0));
        ASSERT_TRUE(writer.WriteElement(c.name.c_str(), "1", 1));
        ASSERT_TRUE(writer.CloseTag("REPORT", 0));
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(link_test::XmlCheck(drive.Linux("name.xml")) == "parsed", c.isName);
    }
}
