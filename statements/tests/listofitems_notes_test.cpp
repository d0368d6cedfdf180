/*
 * Tests the readers of the saved statement notes. Pure parsing tests check how the Note and
 * InputMode settings, the Disp value of each note block, and the note text split into lines are
 * read from raw text. They also check how the warning about unsupported note blocks is built, and
 * that it is shown only when some flag is set. Books-backed tests save rows into saved_statements
 * and check that ClaListofItems reads them back. A missing row counts as empty, while a failed
 * read is kept as the first fault for RaiseNotesFault.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "listofitems_fixture.h"
#include "win/mbcs.h"
#include "win/window.h"

namespace listofitems_test {
namespace {

using statements::ClaListofItems;

TEST(NoteSettings, GeneralAndInputModeValues) {
    struct Case {
        const char* text;
        bool hasNotes, inputMode;
    };
    // Both "Note=1" and "Note=12" count as having notes, and spaces around the '=' are accepted.
    // An empty value or a key with no '=' reads as false. In the last case the '=2' on the
    // following line still yields input mode.
    const Case cases[] = {
        {"Note=1\r\nInputMode=1", true, true},
        {"Note=12\r\nInputMode = 3\r\n", true, true},
        {"Note=0\r\nInputMode=0", false, false},
        {"X=1\r\nNote=", false, false},
        {"", false, false},
        {"InputMode\r\n", false, false},
        {"InputMode\r\n=2", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statements::SettingsHaveNotes(c.text), c.hasNotes) << c.text;
        EXPECT_EQ(statements::SettingsInNoteInputMode(c.text), c.inputMode) << c.text;
    }
}

TEST(NoteSettings, DisplayFlagsOfEveryBlock) {
    // The third block puts another key before Disp, which shows that Disp is found anywhere within
    // its block.
    EXPECT_EQ(statements::ParseNoteDispFlags("[Note_001]\r\nDisp=1\r\n[Note_002]\r\nDisp=0\r\n"
                                             "[Note_003]\r\nX=5\r\nDisp=1\r\n"),
              (std::vector<signed char>{1, 0, 1}));
    // A block without its value ends the list.
    EXPECT_EQ(statements::ParseNoteDispFlags("[Note_001]Disp=2[Note_002]Disp="),
              (std::vector<signed char>{2}));
    // Any number of blocks is read.
    std::string many;
    // Seventy blocks, numbered 100 to 169, are all read, so the parser has no smaller fixed cap.
    for (int i = 0; i < 70; ++i) many += "[Note_" + std::to_string(100 + i) + "]\r\nDisp=1\r\n";
    EXPECT_EQ(statements::ParseNoteDispFlags(many).size(), 70u);
}

TEST(NoteLines, SplitAfterDecoding) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"single", {"single"}},
        {"", {}},
        {"\r\n", {""}},
        {"&amp;lt;&gt;&apos;&quot;&amp;amp;", {"<>'\"&amp;"}},
    };
    for (const Case& c : cases) {
        // Seeding the list with "stale" shows that SplitNoteLines replaces the list rather than
        // appending to it. A trailing line break adds no empty line, and "\r\n" alone gives one
        // empty line. For the entities, "&amp;lt;" comes out as "<" while "&amp;amp;" comes out as
        // "&amp;".
        statements::NoteLines lines = {CString("stale")};
        statements::SplitNoteLines(c.text, lines);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].str(), c.lines[i]);
    }
}

TEST(NoteLines, UnsupportedBlocksWarning) {
    BYTE flags[statements::kNoteFlagCount] = {};
    EXPECT_TRUE(statements::MakeUnsupportedNotesWarning(flags).IsEmpty());
    flags[33] = 1;
    flags[16] = 1;
    flags[0] = 1;
    // Flags 33, 16 and 0 are set, and the expected text names two notes in the order shown.
    EXPECT_EQ(
        statements::MakeUnsupportedNotesWarning(flags).str(),
        "以下の注記は連動に対応していません。\nこれらの注記はMerrow上で手入力してください。\n\n"
        "・金融商品に関する注記\n・収益認識に関する注記\n\nこれらの注記を除いて処理を続行します。");

    std::vector<std::string> shown;
    // The handler stands in for the message box, recording caption, type and text and answering
    // IDOK. It is reset afterwards so later tests get the default. Type 48 is MB_OK with
    // MB_ICONWARNING.
    win::SetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR caption, UINT type) {
        shown.push_back(std::string(caption) + "|" + std::to_string(type) + "|" + text);
        return IDOK;
    });
    statements::ShowUnsupportedNotesWarning(nullptr, flags);
    std::memset(flags, 0, sizeof flags);
    // With every flag clear nothing is shown, which is why exactly one message is expected.
    statements::ShowUnsupportedNotesWarning(nullptr, flags);
    win::SetMessageBoxHandler(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(std::string("決算書") + "|48|", 0), 0u);
}

class SavedNotes : public CollectorBooks {
protected:
    void Save(int kind, const char8_t* text) {
        sqlite3_stmt* s = nullptr;
        // A row's first column is 1, followed by the kind and the text. SQLITE_TRANSIENT makes
        // SQLite copy the text before the call returns.
        ASSERT_EQ(sqlite3_prepare_v2(m_db, "INSERT INTO saved_statements VALUES (1, ?1, ?2)", -1,
                                     &s, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int(s, 1, kind);
        sqlite3_bind_text(s, 2, reinterpret_cast<const char*>(text), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }
};

TEST_F(SavedNotes, ReadersDecodeTheSavedTexts) {
    Save(0, u8"Title=決算書\r\nNote=1\r\n");
    Save(100,
         u8"InputMode=1\r\n[Note_001]\r\nDisp=1\r\n[Note_002]\r\nDisp=0\r\n[Note_003]\r\n"
         u8"Disp=1\r\n");
    Save(1000, u8"<ID>1</ID>\r\n注記の本文");
    Connect("ichi");
    ClaListofItems collector;
    EXPECT_TRUE(collector.IsNoteInputMode());
    EXPECT_TRUE(collector.HasNotes());
    BYTE flags[statements::kNoteFlagCount];
    // Filling with 7 shows that only one entry per parsed block is written: three blocks set
    // entries 0 to 2, and entry 3 keeps its 7.
    std::memset(flags, 7, sizeof flags);
    collector.GetNoteDispFlags(flags);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[3], 7);
    CString text;
    EXPECT_EQ(collector.GetNoteText(text), 1);
    EXPECT_EQ(text.str(), "<ID>1</ID>\r\n注記の本文");
    EXPECT_FALSE(collector.NotesFailed());
    EXPECT_NO_THROW(collector.RaiseNotesFault());
}

// No rows are saved here, so every read finds nothing.
TEST_F(SavedNotes, MissingTextsCountAsAbsentButFailuresAreKept) {
    Connect("ichi");
    ClaListofItems collector;
    EXPECT_FALSE(collector.IsNoteInputMode());
    EXPECT_FALSE(collector.HasNotes());
    BYTE flags[statements::kNoteFlagCount] = {};
    flags[5] = 3;
    collector.GetNoteDispFlags(flags);
    EXPECT_EQ(flags[5], 3);
    CString text = "old";
    // An absent text still returns 1, and it empties the string instead of leaving "old" in it.
    EXPECT_EQ(collector.GetNoteText(text), 1);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(collector.NotesFailed());

    // A data set the books do not hold is a failure, not an absence.
    StDATAINFO unknown = m_data;
    // Changing one byte of the id yields a data set the books do not hold.
    unknown.dataId[15] = 0x7f;
    collector.SetData(&unknown);
    EXPECT_FALSE(collector.HasNotes());
    EXPECT_TRUE(collector.NotesFailed());
    // The kept fault names the text that failed and the books' answer; a later failure of
    // another text does not replace it.
    EXPECT_EQ(collector.GetNoteText(text), 1);
    try {
        collector.RaiseNotesFault();
        ADD_FAILURE() << "no fault kept";
    } catch (const frame::Fault& fault) {
        EXPECT_EQ(fault.kind, frame::FaultKind::Books);
        EXPECT_EQ(fault.reason.rfind("the saved statement data of kind 0 cannot be read: the books "
                                     "answered -",
                                     0),
                  0u)
            << fault.reason;
    }
}

}  // namespace
}  // namespace listofitems_test
