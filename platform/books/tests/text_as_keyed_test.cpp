// Text as tools and desktops key it, on every way the library hands text out for a file: the
// chart's names, a journal line's description on either walk, the saved statements' lines. Each
// is written as keyed (composed where the code page holds the composed character) or refused
// naming the table, column, row and character, never written changed.
#include <gtest/gtest.h>

#include <string>

#include "books/BkrCmn.h"
#include "books/BkrEnvMgr.h"
#include "books/BkrLedger.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/comalloc.h"
#include "win/mbcs.h"

namespace {

std::string Str(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// SQL for a text and what the library makes of it: the text handed out (UTF-8) or, where it is
// refused, what the reason says after the row.
struct Keyed {
    const char* name;
    const char8_t* sql;
    const char8_t* read;   // null: refused
    const char8_t* holds;  // the reason's words after the row where refused
};

const Keyed kKeyed[] = {
    {"as keyed", u8"'文具代'", u8"文具代", nullptr},
    {"decomposed kana", u8"'カ' || char(0x3099) || 'ス代'", u8"ガス代", nullptr},
    {"decomposed Cyrillic", u8"'Е' || char(0x308) || 'ж'", u8"Ёж", nullptr},
    {"a tab", u8"'文具' || char(9) || '代'", nullptr,
     u8" holds the control character U+0009 at byte 6, which a name in a file cannot carry "
     u8"unchanged"},
    {"a line feed", u8"'文具' || char(10)", nullptr,
     u8" holds the control character U+000A at byte 6"},
    {"a NUL", u8"'文具' || char(0) || '代'", nullptr, u8" holds a NUL at byte 6"},
    {"Shift_JIS bytes", u8"CAST(x'95b68bef' AS TEXT)", nullptr,
     u8" holds bytes that are not UTF-8 (x'95' at byte 0"},
    {"an emoji", u8"'文具' || char(0x1F4CE)", nullptr,
     u8" holds '📎' at byte 6, a character Shift_JIS (CP932) cannot hold"},
};

class TextAsKeyed : public BooksHome {};

// A line's description on both walks, the one that reads the books through a statement and the
// one SQLite hands each line to: the same text or the same refusal.
TEST_F(TextAsKeyed, AJournalLineDescriptionOnEitherWalk) {
    for (const Keyed& k : kKeyed) {
        for (int cursor : {2, ClRuleShiwake::kForwardCursor}) {
            SCOPED_TRACE(std::string(k.name) + ", cursor " + std::to_string(cursor));
            TearDown();
            SetUp();
            Exec("UPDATE journal_lines SET description = " + Str(k.sql) +
                 " WHERE txn_no = 1 AND line_no = 1;");
            testing::internal::CaptureStderr();
            OpenSelected();
            ClRuleShiwake walk;
            Bind(walk);
            long rc = walk.MoveReady(nullptr, nullptr, nullptr, cursor);
            std::string description;
            StSWKTINFO line{};
            while (rc == 0 && (rc = walk.MoveNext(&line)) == 0) {
                if (line.txnNo == 1 && line.lineNo == 1) description = line.description;
            }
            const std::string said = testing::internal::GetCapturedStderr();
            if (k.read != nullptr) {
                EXPECT_EQ(rc, BKR_NO_RECORD) << said;
                EXPECT_EQ(description, cp932::FromUtf8(Str(k.read)));
            } else {
                EXPECT_NE(rc, BKR_NO_RECORD);
                const std::string reason =
                    "books: journal_lines.description of the row data_no 7, txn_no 1, line_no 1" +
                    Str(k.holds);
                EXPECT_EQ(said.substr(0, reason.size()), reason) << said;
            }
            ClBkrConnect::Inst()->Terminate();
        }
    }
}

// A name of the chart: the same rule as every other text column.
TEST_F(TextAsKeyed, AnAccountName) {
    for (const Keyed& k : kKeyed) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Exec("UPDATE accounts SET name = " + Str(k.sql) + " WHERE code = 4310000;");
        testing::internal::CaptureStderr();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* chart = books::GetSet<ClSetKamoku>();
        const std::string said = testing::internal::GetCapturedStderr();
        std::string name;
        if (chart != nullptr) {
            for (const StKAMOKUINFO& account : chart->Entries()) {
                if (account.code == 4310000) name = account.name;
            }
        }
        if (k.read != nullptr) {
            EXPECT_EQ(name, cp932::FromUtf8(Str(k.read))) << said;
        } else {
            EXPECT_TRUE(chart == nullptr || chart->Entries().empty()) << name;
            const std::string reason =
                "books: accounts.name of the row data_no 7, code 4310000" + Str(k.holds);
            EXPECT_EQ(said.substr(0, reason.size()), reason) << said;
        }
        ClBkrConnect::Inst()->Terminate();
    }
}

// The notes text is a text of lines: its line ends are kept, every other control character and
// every character the code page lacks refused, and nothing is handed out then.
TEST_F(TextAsKeyed, ASavedStatementKeepsItsLineEndsAlone) {
    const struct {
        const char* name;
        const char8_t* sql;
        const char8_t* read;  // null: refused
    } cases[] = {
        {"lines", u8"'<ID>1' || char(13, 10) || '<Line>注記</Line>' || char(10)",
         u8"<ID>1\r\n<Line>注記</Line>\n"},
        {"a tab in a line", u8"'<Line>注' || char(9) || '記</Line>'", nullptr},
        {"a character outside the code page", u8"'<Line>𠮷野</Line>'", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec("INSERT INTO saved_statements(data_no, kind, content) VALUES (7, 1000, " + Str(c.sql) +
             ");");
        testing::internal::CaptureStderr();
        OpenSelected();
        ClSaveKessansho saved;
        Bind(saved);
        unsigned char* buffer = nullptr;
        long length = 0;
        const long rc = saved.GetDataType02(ClSaveKessansho::_DataKind_NoteText, &buffer, &length);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.read != nullptr) {
            ASSERT_EQ(rc, 0) << said;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length),
                      cp932::FromUtf8(Str(c.read)));
        } else {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(said.rfind("books: saved_statements.content of the row", 0), 0u) << said;
        }
        CoTaskMemFree(buffer);
        ClBkrConnect::Inst()->Terminate();
    }
}

// A number of the product's settings is a whole number in ASCII, or refused naming its row:
// never read as 0 for text that shows another number.
TEST_F(TextAsKeyed, AProductSettingsNumber) {
    const struct {
        const char8_t* value;
        long read;  // the answer; negative: refused
    } cases[] = {
        {u8"'1'", 1}, {u8"'0'", 0}, {u8"'１'", -1}, {u8"''", -1}, {u8"'1 '", -1}, {u8"'x'", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Str(c.value));
        TearDown();
        SetUp();
        Exec("INSERT OR REPLACE INTO product_settings(key, value) VALUES ('app_db_type', " +
             Str(c.value) + ");");
        testing::internal::CaptureStderr();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        const long type = ClSysEnvMgr::Inst()->GetAppDBType();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.read >= 0) {
            EXPECT_EQ(type, c.read) << said;
        } else {
            EXPECT_LT(type, 0);
            EXPECT_EQ(said.rfind("books: product_settings.value of the row key 'app_db_type' "
                                 "holds ",
                                 0),
                      0u)
                << said;
        }
        ClBkrConnect::Inst()->Terminate();
    }
}

}  // namespace
