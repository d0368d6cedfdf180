// The item definition and default assignment readers, on hand-made files and on the four files
// delivered with the program.
#include <set>

#include "overview_statement/ConditionEntrySheet.h"
#include "overview_statement/OverviewFiles.h"
#include "overview_support.h"

namespace overview_statement {
namespace {

using namespace overview_test;

// Wraps the lines between the section marker and the end marker, each marker followed by `eol`;
// CRLF is the default and the LF test passes "\n". The lines must end in `eol` themselves, since
// an end marker that does not start a line is refused.
std::string Section(const std::string& lines, const char* eol = "\r\n") {
    return Cp(u8"[共通様式]") + eol + lines + Cp(u8"[終了]") + eol;
}

// Items 1 and 35 (older edition) and the first monthly item: the smallest list the writer takes.
std::string MinimalItems(const std::string& extra = "") {
    // `extra` goes between item 1 and item 35, so an added item 4 lands at index 1 and item codes
    // still ascend; an extra item numbered above 35 breaks the ascending order and is refused.
    return "1/2/0/A/URIAGE;\r\n" + extra + "35/2/0/B/SIHON;\r\n36/2/40888100/C/TUKI;\r\n";
}

TEST(ItemFile, ReadsFieldsClassCodesAndKeepsTheOrder) {
    ItemList items;
    std::string fault;
    // Class codes are hexadecimal joined by '+', and lower case is taken ("2040000a"). Text after
    // the semicolon ("tail") is ignored.
    const std::string text =
        Section(MinimalItems("4/1/20804000+2040000a/" + Cp(u8"うち原材料費") + "/GENZAI;tail\r\n"));
    ASSERT_TRUE(ParseItemFile(text, kEditionQM55, items, &fault)) << fault;
    ASSERT_EQ(items.size(), 4u);
    const ItemRecord& item = items[1];
    EXPECT_EQ(item.itemCode, 4);
    EXPECT_EQ(item.side, 1);
    EXPECT_EQ(item.caption, Cp(u8"うち原材料費"));
    EXPECT_EQ(item.elementName, "GENZAI");
    // Unused slots after the given codes stay zero, up to kClassCodeCount.
    EXPECT_EQ(item.classCodes[0], 0x20804000u);
    EXPECT_EQ(item.classCodes[1], 0x2040000Au);
    for (std::size_t i = 2; i < kClassCodeCount; ++i) EXPECT_EQ(item.classCodes[i], 0u);
}

TEST(ItemFile, TakesLfLinesAndLfAfterTheMarker) {
    ItemList items;
    std::string fault;
    std::string lf = "1/2/0/A/URIAGE;\n35/2/0/B/SIHON;\n36/2/0/C/TUKI;\n";
    // Item 36 with class code 0 is still enough as the monthly item for the older edition.
    EXPECT_TRUE(ParseItemFile(Section(lf, "\n"), kEditionQM55, items, &fault)) << fault;
    EXPECT_EQ(items.size(), 3u);
}

TEST(ItemFile, RefusesBrokenFilesAndKeepsTheList) {
    const std::string tenCodes = "1+2+3+4+5+6+7+8+9+A";
    const std::string longCaption(31, 'x');
    const std::string longLine(400, 'y');
    struct Case {
        const char* name;
        std::string text;
        int edition;
    };
    // Each case breaks one rule: ten class codes plus "+B" make eleven; a 31-byte caption exceeds
    // 30; a line lacks its semicolon or its fifth field, or has no fields at all; a code is not
    // hexadecimal; item 1 is absent; codes descend; a monthly item is missing; or a line is empty.
    const Case cases[] = {
        {"no end marker", Cp(u8"[共通様式]\r\n") + MinimalItems(), kEditionQM55},
        {"no section", MinimalItems() + Cp(u8"[終了]\r\n"), kEditionQM55},
        {"end marker not at a line start",
         Cp(u8"[共通様式]\r\n") + "1/2/0/A/URIAGE;" + Cp(u8"[終了]\r\n"), kEditionQM55},
        {"eleven class codes", Section(MinimalItems("4/1/" + tenCodes + "+B/D/X;\r\n")),
         kEditionQM55},
        {"caption over 30 bytes", Section(MinimalItems("4/1/0/" + longCaption + "/X;\r\n")),
         kEditionQM55},
        {"no semicolon", Section(MinimalItems("4/1/0/D/X\r\n")), kEditionQM55},
        {"four fields", Section(MinimalItems("4/1/0/X;\r\n")), kEditionQM55},
        {"long line without fields", Section(MinimalItems(longLine + "\r\n")), kEditionQM55},
        {"not hexadecimal", Section(MinimalItems("4/1/2G/D/X;\r\n")), kEditionQM55},
        {"item 1 missing", Section("2/2/0/A/X;\r\n35/2/0/B/S;\r\n36/2/0/C/T;\r\n"), kEditionQM55},
        {"descending", Section(MinimalItems("40/1/0/D/X;\r\n")), kEditionQM55},
        {"no monthly item", Section("1/2/0/A/X;\r\n35/2/0/B/S;\r\n"), kEditionQM55},
        {"newer edition needs 36 and 37", Section(MinimalItems()), kEditionQM59},
        {"empty line", Section(MinimalItems("\r\n")), kEditionQM55},
    };
    for (const Case& c : cases) {
        // A sentinel record with item code 99 shows that a refused file leaves the caller's list
        // exactly as it was, with no partial result.
        ItemList items(1);
        items[0].itemCode = 99;
        std::string fault;
        EXPECT_FALSE(ParseItemFile(c.text, c.edition, items, &fault)) << c.name;
        EXPECT_FALSE(fault.empty()) << c.name;
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].itemCode, 99) << c.name;
    }
}

// The element name is refused only when it is no XML name, judged on its characters, or longer
// than 50 bytes.
TEST(ItemFile, ElementNamesByTheXmlRuleAndTheirLength) {
    struct Case {
        const char* what;
        std::string name;  // CP932
        bool taken;
    };
    // Lengths are CP932 bytes. "売上高" is 6 bytes, so 6 + 44 = 50 is taken and 6 + 45 = 51 is
    // refused. Twenty-five kanji at 2 bytes each make 50, and one more ASCII letter makes 51.
    const Case cases[] = {
        {"kanji", Cp(u8"兼業売上"), true},
        {"hiragana and katakana with the long mark", Cp(u8"うりあげコード"), true},
        {"half-width katakana", Cp(u8"ｳﾘｱｹﾞ"), true},
        {"full-width letters", Cp(u8"ＵＲＩＡＧＥ"), true},
        {"ASCII with digit, dot and underscore", "_URIAGE.2", true},
        {"kanji then ASCII digits", Cp(u8"売上2024"), true},
        {"a leading digit", "1ABC", false},
        {"a leading full-width blank", Cp(u8"　売上"), false},
        {"a blank inside", "URI AGE", false},
        {"markup", "A<B", false},
        {"a lone lead byte", "URI\x82", false},
        {"empty", "", false},
        {"50 bytes", Cp(u8"売上高") + std::string(44, 'X'), true},
        {"51 bytes", Cp(u8"売上高") + std::string(45, 'X'), false},
        {"50 bytes of kanji", Cp(u8"一二三四五六七八九十一二三四五六七八九十一二三四五"), true},
        {"51 bytes ending in ASCII",
         Cp(u8"一二三四五六七八九十一二三四五六七八九十一二三四五") + "X", false},
    };
    for (const Case& c : cases) {
        ItemList items;
        std::string fault;
        // The candidate name becomes the fifth field of item 4, and the rest of the file stays
        // valid.
        const std::string text = Section(MinimalItems("4/1/0/D/" + c.name + ";\r\n"));
        EXPECT_EQ(ParseItemFile(text, kEditionQM55, items, &fault), c.taken) << c.what << fault;
        if (c.taken) {
            ASSERT_EQ(items.size(), 4u) << c.what;
            EXPECT_EQ(items[1].elementName, c.name) << c.what;
        } else {
            // A refused name must be reported as an element-name fault, not some other parse
            // error.
            EXPECT_NE(fault.find("element name"), std::string::npos) << c.what << fault;
        }
    }
}

TEST(ItemFile, TakesLongLinesWithinTheLimits) {
    // A line of 300 bytes within every field limit: lines have no length of their own.
    std::string codes = "80888010";
    for (int i = 0; i < 9; ++i) codes += "+80888010";
    std::string line = "4/1/" + codes + "/" + std::string(30, 'c') + "/" + std::string(50, 'E') +
                       ";" + std::string(150, ' ') + "\r\n";
    ItemList items;
    std::string fault;
    ASSERT_TRUE(ParseItemFile(Section(MinimalItems(line)), kEditionQM55, items, &fault)) << fault;
    // Index 9 is the tenth and last class code.
    EXPECT_EQ(items[1].classCodes[9], 0x80888010u);
}

TEST(DefaultFile, AccountsWordsAndSkippedEntries) {
    // Only code 100 resolves to a key. An unknown numeric code such as 9999999 is dropped, and a
    // non-numeric entry such as "SISAN" is kept as a key word.
    AccountLookup lookup = [](long code) -> std::optional<std::string> {
        if (code == 100) return std::string("0xkey-of-100");
        return std::nullopt;
    };
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> keys;
    };
    // A last account code may lack its comma, but a key word standing last without its comma is
    // not taken ("4/100,SISAN" yields only the account).
    const Case cases[] = {
        {"code, word and absent code", "4/100,SISAN,9999999,\r\n", {"0xkey-of-100", "SISAN"}},
        {"last entry without its comma", "4/100,SISAN,9999999\r\n", {"0xkey-of-100", "SISAN"}},
        {"word last without comma", "4/100,SISAN\r\n", {"0xkey-of-100"}},
        {"LF line", "4/SISAN,\n", {"SISAN"}},
        {"no entries", "4/\r\n", {}},
    };
    for (const Case& c : cases) {
        AssignmentList defaults;
        std::string fault;
        ASSERT_TRUE(ParseDefaultFile(Section(c.line), lookup, defaults, &fault)) << c.name << fault;
        std::vector<std::string> keys;
        for (const AssignmentRecord& r : defaults) {
            EXPECT_EQ(r.itemCode, 4) << c.name;
            keys.push_back(r.key);
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
    // Refused lines: one with no slash after the item, a non-numeric item, an empty entry, a
    // 35-byte entry, and a file without the end marker. Each leaves the one-record list untouched.
    for (const std::string& broken :
         {Section("4 SISAN,\r\n"), Section("x/SISAN,\r\n"), Section("4/,\r\n"),
          Section("4/" + std::string(35, 'K') + ",\r\n"), Cp(u8"[共通様式]\r\n4/SISAN,\r\n")}) {
        AssignmentList defaults(1);
        std::string fault;
        EXPECT_FALSE(ParseDefaultFile(broken, lookup, defaults, &fault)) << broken;
        EXPECT_EQ(defaults.size(), 1u);
    }
}

// The key is "0x" followed by the 16 identifier bytes in lower-case hex, giving 2 + 32 = 34
// characters. The four given bytes become "12ab00ff" and the 12 zero bytes become 24 zeros.
TEST(AccountKey, LowerCaseHexOfTheIdentifier) {
    BYTE id[16] = {0x12, 0xAB, 0x00, 0xFF};
    const std::string key = MakeAccountKey(id);
    EXPECT_EQ(key.size(), 34u);
    EXPECT_EQ(key.substr(0, 10), "0x12ab00ff");
    EXPECT_EQ(key.substr(10), std::string(24, '0'));
}

// Opens the demo books in this process once per suite, so the account look-ups below see the demo
// chart.
class DeliveredFiles : public InProcessBooks {};

// Every delivered file read with the program's readers: every control's item is there, key words
// stand only on items without a button, default accounts are in the demo chart within their
// item's classes.
TEST_F(DeliveredFiles, BothEditionsAreCompleteAndConsistentWithTheDemoChart) {
    struct Edition {
        int edition;
        std::set<short> keyWordItems;
    };
    // The items whose default entries are key words rather than account keys, per edition.
    const Edition editions[] = {
        {kEditionQM55, {1, 3, 11, 17, 19, 20, 30, 35}},
        {kEditionQM59, {1, 3, 11, 17, 18, 19, 20, 21, 31, 36}},
    };
    for (const Edition& e : editions) {
        SCOPED_TRACE(ItemFileName(e.edition));
        const std::string itemText = ReadFile(DataDir() / ItemFileName(e.edition));
        const std::string defaultText = ReadFile(DataDir() / DefaultFileName(e.edition));
        EXPECT_NE(itemText.find("\r\n"), std::string::npos);
        // The delivered files use CRLF throughout from the first line: the first '\n' is preceded
        // by '\r'.
        EXPECT_EQ(itemText.find("\r\n"), itemText.find('\n') - 1);
        ItemList items;
        std::string fault;
        ASSERT_TRUE(ParseItemFile(itemText, e.edition, items, &fault)) << fault;
        // Codes run from 1 to LastItemCode without a gap, so a record's item is found at index
        // itemCode - 1 below.
        ASSERT_EQ(items.size(), static_cast<std::size_t>(LastItemCode(e.edition)));
        for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].itemCode, i + 1);

        std::vector<long> codes;
        // Records every numeric code the reader looks up. An account found for each of them means
        // the count matches the account records; an unknown code would be dropped and make the
        // counts differ.
        AccountLookup lookup = [&](long code) -> std::optional<std::string> {
            codes.push_back(code);
            return AccountKeyOfCode(code);
        };
        AssignmentList defaults;
        ASSERT_TRUE(ParseDefaultFile(defaultText, lookup, defaults, &fault)) << fault;
        std::set<short> withWords;
        std::size_t accounts = 0;
        for (const AssignmentRecord& record : defaults) {
            const ItemRecord& item = items[static_cast<std::size_t>(record.itemCode - 1)];
            // Entries not starting with "0x" are key words.
            if (record.key.rfind("0x", 0) != 0) {
                withWords.insert(record.itemCode);
                continue;
            }
            ++accounts;
            StKAMOKUINFO account{};
            ASSERT_NE(FindAccountByKey(record.key, &account), -1) << record.key;
            bool inClasses = false;
            // The default account's class code must equal one of the item's non-zero class codes.
            for (std::uint32_t c : item.classCodes) inClasses |= c != 0 && c == account.classCode;
            EXPECT_TRUE(inClasses) << "item " << record.itemCode << " account " << account.code;
        }
        EXPECT_EQ(withWords, e.keyWordItems);
        for (short code : withWords) {
            const ItemControl* control = FindItemControl(e.edition, code);
            // A key word may stand only on an item with no control, or whose control has no
            // button.
            EXPECT_TRUE(control == nullptr || !control->button) << code;
        }
        // Every account code of the file is in the demo chart.
        EXPECT_EQ(accounts, codes.size());
    }
}

TEST_F(DeliveredFiles, AccountLookUpsByCodeAndKey) {
    StKAMOKUINFO cash{};
    // The short code 111 finds the account coded 1110000, and a null output pointer is allowed.
    ASSERT_TRUE(FindAccountByCode(111, &cash));
    EXPECT_EQ(cash.code, 1110000);
    EXPECT_TRUE(FindAccountByCode(1110000, nullptr));
    EXPECT_FALSE(FindAccountByCode(9999999, nullptr));
    // Look-up by key answers the account code, or -1 when nothing matches, as for a key word.
    EXPECT_EQ(FindAccountByKey(MakeAccountKey(cash.accountId), nullptr), 1110000);
    EXPECT_EQ(FindAccountByKey("SISAN", nullptr), -1);
    // A group line is never found by its key.
    StKAMOKUINFO line{};
    // Code 100 is a group line: it is found by its code but never by its key.
    ASSERT_TRUE(FindAccountByCode(100, &line));
    EXPECT_EQ(FindAccountByKey(MakeAccountKey(line.accountId), nullptr), -1);
}

}  // namespace
}  // namespace overview_statement
