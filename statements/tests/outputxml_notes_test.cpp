/*
 * Covers the notes writer and the ledger detail writer by rendering them into a scratch drive.
 * ClNotesWriter takes the saved notes as text lines plus an array of per-group display flags. A
 * note is written when its group flag is set and its own Disp line reads 1; its Line texts are
 * escaped, and a shown note keeps its depth even when its parent is hidden. GetNoteRows supplies
 * the table of ids, names, depths and groups that the writer walks. OutputLedgerDetail writes one
 * block per account that has ledger lines, in item-list order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputxml_support.h"
#include "statements/NotesXml.h"

using namespace outputxml_test;
using statements::ClNotesWriter;
using statements::NoteLines;

namespace {

// One saved note as the notes text lays it out: the id line, the display line three lines
// further on, the value line, then the text lines.
void AddNote(NoteLines& lines, long id, const char* disp, std::vector<std::string> text) {
    // In this layout the Value line falls four lines after the ID line. That offset matters when
    // an ID line appears without its full note.
    lines.push_back(CString(("<ID>" + std::to_string(id) + "</ID>").c_str()));
    lines.push_back("<Title>t</Title>");
    lines.push_back("<Kind>0</Kind>");
    lines.push_back((std::string("<Disp>") + disp + "</Disp>").c_str());
    lines.push_back("<Value>");
    for (const std::string& line : text) lines.push_back(("<Line>" + line + "</Line>").c_str());
    lines.push_back("</Value>");
}

}  // namespace

// Checks the id rule across all 177 rows. Ids in one run share id / 10000 and rise by 10, for
// example 1010040 then 1010050. A row that starts a new run, say run 103, must be 1030010. The
// group number rises by one at each depth-3 row and stays the same otherwise.
TEST(OutputXmlNotes, TableFollowsItsIdRule) {
    std::size_t count = 0;
    const statements::StNOTEROW* rows = statements::GetNoteRows(&count);
    ASSERT_EQ(count, 177u);
    EXPECT_STREQ(rows[0].name, "NotesGoingConcernAssumption");
    EXPECT_STREQ(rows[count - 1].name, "ItemDescriptionOtherNotes");
    for (std::size_t i = 1; i < count; ++i) {
        bool sameRun = rows[i].id / 10000 == rows[i - 1].id / 10000;
        EXPECT_EQ(rows[i].id, sameRun ? rows[i - 1].id + 10 : rows[i].id / 10000 * 10000 + 10)
            << rows[i].name;
        EXPECT_EQ(rows[i].group, rows[i - 1].group + (rows[i].depth == 3 ? 1 : 0)) << rows[i].name;
    }
}

// Traced expectations: 1010030 and 1010060 carry Disp 0 and vanish. 1030010 has Disp 1 and no
// text, so ChangesPresentation is written empty inside the policy element. 1060010 is hidden, yet
// its child PledgedAssets is still written at depth 4 with no parent element. Escaping keeps the
// trailing blank, and the stray </Line> in 1010050's second line drops out, leaving xy.
TEST(OutputXmlNotes, DisplayedNotesWithTheirLines) {
    ScratchDrive drive;
    NoteLines lines;
    AddNote(lines, 1000010, "1", {"継続企業"});  // its group is not displayed
    AddNote(lines, 1010010, "1", {"会計方針"});
    AddNote(lines, 1010020, "1", {"評価基準"});
    AddNote(lines, 1010030, "0", {"有価証券"});
    AddNote(lines, 1010050, "1", {"A&B <定額法> ", "x</Line>y"});
    AddNote(lines, 1010060, "0", {"引当金"});
    AddNote(lines, 1030010, "1", {});
    AddNote(lines, 1060010, "0", {"貸借対照表"});
    AddNote(lines, 1060020, "1", {"担保"});
    AddNote(lines, 1170010, "1", {"その他"});  // its group lies beyond the flags
    // Index 0 is the group of 1000010 and is off. 1170010's group has no entry in this three-byte
    // array and is treated as hidden.
    std::vector<BYTE> flags = {0, 1, 1};

    ClNotesWriter notes(lines, flags.data(), flags.size());
    std::string out = Render(drive, [&](frame::ClXMLWriter* w) { return notes.OutputNotes(w); });
    EXPECT_EQ(out, Lines({
                       {2, "<ListNotesNonConsolidated>"},
                       {3, "<NotesSignificantAccountingPolicy>"},
                       {4, "<Line>会計方針</Line>"},
                       {4, "<ValuationBasisValuationMethodAssets>"},
                       {5, "<Line>評価基準</Line>"},
                       {4, "</ValuationBasisValuationMethodAssets>"},
                       {4, "<DepreciationMethodFixedAssets>"},
                       {5, "<Line>A&amp;B &lt;定額法&gt; </Line>"},
                       {5, "<Line>xy</Line>"},
                       {4, "</DepreciationMethodFixedAssets>"},
                       {4, "<ChangesPresentation>"},
                       {4, "</ChangesPresentation>"},
                       {3, "</NotesSignificantAccountingPolicy>"},
                       {4, "<PledgedAssets>"},
                       {5, "<Line>担保</Line>"},
                       {4, "</PledgedAssets>"},
                       {2, "</ListNotesNonConsolidated>"},
                   }));
}

TEST(OutputXmlNotes, DisplayTestAndLongLines) {
    ScratchDrive drive;
    NoteLines lines;
    // An id line without its display line three further on is passed over.
    lines.push_back("<ID>1150010</ID>");
    lines.push_back("<Value>");
    // Counting from the stray ID, three lines on is this note's Title line and four lines on is
    // its Kind line. So neither a Disp line nor a Value line is where the writer looks.
    AddNote(lines, 1150010, "1", {std::string(3000, 'n')});
    AddNote(lines, 1140010, "0", {"hidden"});
    BYTE flags[statements::kNoteFlagCount] = {};
    flags[8] = flags[9] = 1;

    ClNotesWriter notes(lines, flags, statements::kNoteFlagCount);
    EXPECT_TRUE(notes.IsNoteRowDisplayed(1150010));
    EXPECT_FALSE(notes.IsNoteRowDisplayed(1140010));
    // 1090010 has no saved note in these lines and is reported as not displayed.
    EXPECT_FALSE(notes.IsNoteRowDisplayed(1090010));
    std::string out = Render(drive, [&](frame::ClXMLWriter* w) { return notes.OutputNotes(w); });
    // The text lines are those of the first id line; its value line is missing, so none.
    EXPECT_EQ(out, Lines({
                       {2, "<ListNotesNonConsolidated>"},
                       {3, "<NotesMaterialSubsequentEvents>"},
                       {3, "</NotesMaterialSubsequentEvents>"},
                       {2, "</ListNotesNonConsolidated>"},
                   }));

    // A well-formed 3000-character note comes out as a single Line element, neither cut nor split.
    NoteLines whole;
    AddNote(whole, 1150010, "1", {std::string(3000, 'n')});
    ClNotesWriter longNotes(whole, flags, statements::kNoteFlagCount);
    out = Render(drive, [&](frame::ClXMLWriter* w) { return longNotes.OutputNotes(w); });
    EXPECT_NE(out.find("<Line>" + std::string(3000, 'n') + "</Line>"), std::string::npos);
    // A null writer makes OutputNotes return false.
    EXPECT_FALSE(longNotes.OutputNotes(nullptr));
}

// Amounts are cut as elsewhere. Opening 1000000 and closing 1050000 give S0030 100 and S0040 105,
// and -99995000 gives -9999 because the cut truncates toward zero. Names lose full-width blanks
// and brackets, so 本店（東京） becomes 本店東京. S0020 carries the account's class name and descriptions
// are escaped. 売掛金 has no ledger lines and gets no block.
TEST(OutputXmlNotes, LedgerDetailPerAccountInListOrder) {
    ScratchDrive drive;
    statements::ItemList items = {
        Item(1110000, "現　金", 0x80880010, 1050000, 1000000),
        Item(1120000, "売掛金", 0x80880010, 0),  // no ledger lines: no element
        Item(4110000, "売上高", 0x40888010, 100000000),
    };
    auto line = [](long code, long number, const char* sub, const char* counter,
                   const char* counterSub, const char* description, long long amount,
                   long long balance) {
        statements::StMOTOCHOLINE l;
        l.code = code;
        l.number = number;
        l.date = "令和6年4月1日";
        l.subName = sub;
        l.counterName = counter;
        l.counterSubName = counterSub;
        l.description = description;
        l.amount = amount;
        l.balance = balance;
        return l;
    };
    ListedLedger ledger;
    ledger.lines = {
        line(1110000, 12, "", "売上高", "", "A社 <入金>", 100000000, 101000000),
        line(1110000, 13, "本店（東京）", "諸口", "", "", -99995000, 1005000),
        line(4110000, 12, "", "現　金", "", "A社", 100000000, 100000000),
    };
    // S0090 is empty in every expected line, matching the empty counterSubName of each input line.
    auto ledgerLine = [](long number, const char* sub, const char* counter, const char* text,
                         const char* amount, const char* balance) {
        return Lines({
            {4, "<QF00780S02>"},
            {5, "<QF00780S0050>" + std::to_string(number) + "</QF00780S0050>"},
            {5, "<QF00780S0060>令和6年4月1日</QF00780S0060>"},
            {5, std::string("<QF00780S0070>") + sub + "</QF00780S0070>"},
            {5, std::string("<QF00780S0080>") + counter + "</QF00780S0080>"},
            {5, "<QF00780S0090></QF00780S0090>"},
            {5, std::string("<QF00780S0100>") + text + "</QF00780S0100>"},
            {5, std::string("<QF00780S0110>") + amount + "</QF00780S0110>"},
            {5, std::string("<QF00780S0120>") + balance + "</QF00780S0120>"},
            {4, "</QF00780S02>"},
        });
    };
    std::string out = Render(drive, [&](frame::ClXMLWriter* w) {
        return statements::OutputLedgerDetail(w, items, ledger);
    });
    EXPECT_EQ(out, Lines({{2, "<QF00780S>"},
                          {3, "<QF00780S01>"},
                          {4, "<QF00780S0010>現金</QF00780S0010>"},
                          {4, "<QF00780S0020>流動資産</QF00780S0020>"},
                          {4, "<QF00780S0030>100</QF00780S0030>"},
                          {4, "<QF00780S0040>105</QF00780S0040>"}}) +
                       ledgerLine(12, "", "売上高", "A社 &lt;入金&gt;", "10000", "10100") +
                       ledgerLine(13, "本店東京", "諸口", "", "-9999", "100") +
                       Lines({{3, "</QF00780S01>"},
                              {3, "<QF00780S01>"},
                              {4, "<QF00780S0010>売上高</QF00780S0010>"},
                              {4, "<QF00780S0020>売上高</QF00780S0020>"},
                              {4, "<QF00780S0030>0</QF00780S0030>"},
                              {4, "<QF00780S0040>10000</QF00780S0040>"}}) +
                       ledgerLine(12, "", "現金", "A社", "10000", "10000") +
                       Lines({{3, "</QF00780S01>"}, {2, "</QF00780S>"}}));

    // An empty ledger writes nothing.
    ListedLedger none;
    // With no ledger lines the QF00780S wrapper is not written either, and the call still returns
    // true, because the && chain reaches CloseTag.
    std::string empty = Render(drive, [&](frame::ClXMLWriter* w) {
        return w->OpenTag("R", 0) && statements::OutputLedgerDetail(w, items, none) &&
               w->CloseTag("R", 0);
    });
    EXPECT_EQ(empty, "<R>\r\n</R>\r\n");
}
