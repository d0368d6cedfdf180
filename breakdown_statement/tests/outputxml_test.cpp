// The account-balance file from item lists: the whole file for the walk's order, the tree for
// lists that lost records on the way (an account left open, loose sub-accounts, a missing total
// record), the amount texts, the company name and the escaped names. Every file is parsed.
#include <unistd.h>

#include <cstring>
#include <regex>

#include "breakdown_statement/OutPutXML.h"
#include "link_test/AppSupport.h"

namespace {

using namespace link_test;
using breakdown_statement::ClOutPutXML;
using breakdown_statement::ItemList;
using breakdown_statement::StKAMOKUITEM;

// The same scale: the writer prints whole yen and drops the fraction, so 123456789 prints as 12345
// and -Y(12345) - 6789 as -12345.
constexpr long long Y(long long yen) {
    return yen * 10000;
}

// strncpy copies at most 16 bytes of the name, which the short names of these tests never reach.
std::unique_ptr<StKAMOKUITEM> Item(long code, const std::string& name, long long balance,
                                   BYTE hasSub = 0) {
    auto item = std::make_unique<StKAMOKUITEM>();
    item->code = static_cast<std::int32_t>(code);
    std::strncpy(item->name, name.c_str(), 16);
    item->hasSub = hasSub;
    item->balance = balance;
    return item;
}

class WriterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX of the pattern and creates the directory. The working
        // directory then moves there, so anything the writer looks up relative to it finds
        // nothing.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "breakdown_writer_XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        // No SUPPORT.INF here: the product values take their defaults.
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        // The working directory is restored before the temporary directory is removed.
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }

    // Writes `items` for a data set named `company`; the file's text, or "" when the writer failed.
    std::string Write(const ItemList& items, const std::string& company = "Test") {
        StDATAINFO data{};
        std::strncpy(data.companyName, company.c_str(), sizeof data.companyName - 1);
        data.periodStart = 20240401;
        data.periodEnd = 20250331;
        ClOutPutXML writer;
        writer.SetItemList(&items);
        writer.SetProgress(frame::ProgressRange(nullptr, 500, breakdown_statement::kProgressUnits));
        fs::path file = m_dir / "out.xml";
        // A Fault from OutputXml turns into "", which no case expects, so a failed write shows as
        // a mismatch.
        try {
            writer.OutputXml(Drive(file).c_str(), 7, &data);
        } catch (const frame::Fault&) {
            return "";
        }
        // Only a file that was written is parsed, and XmlCheck must answer "parsed".
        EXPECT_EQ(XmlCheck(file), "parsed");
        return ReadFile(file);
    }

    // The DATA block in short: "Count:code" per account, sub-accounts in brackets.
    static std::string Tree(const std::string& file) {
        // Group 1 is the slash of a closing tag, 2 the element, 3 the Count digits of an opening
        // tag, and 4 the number of a _CODE element. The _NAME and _ZANDAKA elements match neither
        // alternative.
        static const std::regex line(
            R"re(<(/?)(KANJYOKAMOKU|HOJYOKAMOKU)(?: Count="\s*(\d+)")?>|<(?:KANJYOKAMOKU|HOJYOKAMOKU)_CODE>(\d+)<)re");
        std::string out;
        for (std::sregex_iterator it(file.begin(), file.end(), line), end; it != end; ++it) {
            const std::smatch& m = *it;
            // Account 112 with sub-account 1 traces as " 1:", "112", " [1:", "1", "]", ";", giving
            // " 1:112 [1:1];".
            if (m[4].matched) {
                out += m[4].str();
            } else if (m[1].length() == 0) {
                out += (m[2] == "KANJYOKAMOKU" ? " " : " [") + m[3].str() + ":";
            } else if (m[2] == "HOJYOKAMOKU") {
                out += "]";
            } else {
                out += ";";
            }
        }
        return out;
    }

    fs::path m_dir;
    fs::path m_previous;
};

// An account with sub-accounts comes twice in walk order, before and after them. The second
// 1120000 only closes the open account, so the file counts three accounts. A zero balance prints
// an empty amount, and the company name comes out in full-width characters.
TEST_F(WriterFiles, WholeFileInWalkOrder) {
    ItemList items;
    items.push_back(Item(1110000, "Cash", Y(1000)));
    items.push_back(Item(1120000, "Bank", Y(3000), 1));
    items.push_back(Item(1120001, "A&B<C>", 123456789));
    items.push_back(Item(1120002, "D\"E'F", -Y(12345) - 6789));
    items.push_back(Item(1120000, "Bank", Y(3000), 1));
    items.push_back(Item(1130000, "Zero", 0));
    // Each line is indented by one tab per level and ends in CR LF.
    auto line = [](int depth, const std::string& text) {
        return std::string(depth, '\t') + text + "\r\n";
    };
    std::string expected =
        line(0, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>") + line(0, "<REPORT>") +
        line(1, "<SYSTEM>") + line(2, "<GYOUMUPREFIX>QM56</GYOUMUPREFIX>") +
        line(2, "<VERSION>1</VERSION>") + line(2, "<FUNCTIONID>7</FUNCTIONID>") +
        line(2, "<CONNECTEDPROGRAMVER>24.00.00</CONNECTEDPROGRAMVER>") +
        line(2, Cp(u8"<PROGRAMNAME>Ledomar２４ VUD</PROGRAMNAME>")) +
        line(2, "<PROGRAMVER>24.00.0X</PROGRAMVER>") + line(1, "</SYSTEM>") + line(1, "<BASIC>") +
        line(2, Cp(u8"<KOMONSAKINAME>Ｔｅｓｔ</KOMONSAKINAME>")) +
        line(2, "<JIGYOUNENDOFROM>20240401</JIGYOUNENDOFROM>") +
        line(2, "<JIGYOUNENDOTO>20250331</JIGYOUNENDOTO>") + line(1, "</BASIC>") +
        line(1, "<DATA>") + line(2, "<KANJYOKAMOKU Count=\"   1\">") +
        line(3, "<KANJYOKAMOKU_CODE>111</KANJYOKAMOKU_CODE>") +
        line(3, "<KANJYOKAMOKU_NAME>Cash</KANJYOKAMOKU_NAME>") +
        line(3, "<KANJYOKAMOKU_ZANDAKA>1000</KANJYOKAMOKU_ZANDAKA>") + line(2, "</KANJYOKAMOKU>") +
        line(2, "<KANJYOKAMOKU Count=\"   2\">") +
        line(3, "<KANJYOKAMOKU_CODE>112</KANJYOKAMOKU_CODE>") +
        line(3, "<KANJYOKAMOKU_NAME>Bank</KANJYOKAMOKU_NAME>") +
        line(3, "<KANJYOKAMOKU_ZANDAKA>3000</KANJYOKAMOKU_ZANDAKA>") +
        line(3, "<HOJYOKAMOKU Count=\"   1\">") +
        line(4, "<HOJYOKAMOKU_CODE>1</HOJYOKAMOKU_CODE>") +
        line(4, "<HOJYOKAMOKU_NAME>A&amp;B&lt;C&gt;</HOJYOKAMOKU_NAME>") +
        line(4, "<HOJYOKAMOKU_ZANDAKA>12345</HOJYOKAMOKU_ZANDAKA>") + line(3, "</HOJYOKAMOKU>") +
        line(3, "<HOJYOKAMOKU Count=\"   2\">") +
        line(4, "<HOJYOKAMOKU_CODE>2</HOJYOKAMOKU_CODE>") +
        line(4, "<HOJYOKAMOKU_NAME>D&quot;E&apos;F</HOJYOKAMOKU_NAME>") +
        line(4, "<HOJYOKAMOKU_ZANDAKA>-12345</HOJYOKAMOKU_ZANDAKA>") + line(3, "</HOJYOKAMOKU>") +
        line(2, "</KANJYOKAMOKU>") + line(2, "<KANJYOKAMOKU Count=\"   3\">") +
        line(3, "<KANJYOKAMOKU_CODE>113</KANJYOKAMOKU_CODE>") +
        line(3, "<KANJYOKAMOKU_NAME>Zero</KANJYOKAMOKU_NAME>") +
        line(3, "<KANJYOKAMOKU_ZANDAKA></KANJYOKAMOKU_ZANDAKA>") + line(2, "</KANJYOKAMOKU>") +
        line(1, "</DATA>") + line(0, "</REPORT>");
    EXPECT_EQ(Write(items), expected);
}

TEST_F(WriterFiles, ListsThatLostRecordsStayWellFormedAndLoseNoAccount) {
    struct Case {
        const char* what;
        std::vector<std::tuple<long, BYTE>> records;  // code, has sub-accounts
        const char* tree;
    };
    // In the loose case 1120001 and 1120002 come before any account, and 1150003 follows 1110000,
    // which has no sub-accounts. All three are left out, and the counts run over the kept accounts
    // only.
    const Case cases[] = {
        {"empty", {}, ""},
        {"an account whose sub-accounts were all left out closes at its total record",
         {{1120000, 1}, {1120000, 1}, {1130000, 0}},
         " 1:112; 2:113;"},
        {"an account left open closes at the next account",
         {{1120000, 1}, {1120001, 0}, {1130000, 0}},
         " 1:112 [1:1]; 2:113;"},
        {"an account left open closes at the end", {{1110000, 0}, {1120000, 1}}, " 1:111; 2:112;"},
        {"the last record a sub-account",
         {{1120000, 1}, {1120001, 0}, {1120002, 0}},
         " 1:112 [1:1] [2:2];"},
        {"loose sub-accounts of a dropped account go with it",
         {{1120001, 0},
          {1120002, 0},
          {1110000, 0},
          {1150003, 0},
          {1130000, 1},
          {1130001, 0},
          {1130000, 1}},
         " 1:111; 2:113 [1:1];"},
        {"a sub-account of another account inside an open one is left out",
         {{1120000, 1}, {1120001, 0}, {1140001, 0}, {1120002, 0}, {1120000, 1}},
         " 1:112 [1:1] [2:2];"},
        {"a missing total record",
         {{1120000, 1}, {1120001, 0}, {1130000, 1}, {1130001, 0}, {1130000, 1}, {1140000, 0}},
         " 1:112 [1:1]; 2:113 [1:1]; 3:114;"},
    };
    for (const Case& c : cases) {
        ItemList items;
        // Every record gets the name "n" and 1 yen, so only the codes and the flags tell the cases
        // apart.
        for (const auto& [code, hasSub] : c.records) items.push_back(Item(code, "n", Y(1), hasSub));
        std::string file = Write(items);
        EXPECT_EQ(Tree(file), c.tree) << c.what;
    }
}

}  // namespace
