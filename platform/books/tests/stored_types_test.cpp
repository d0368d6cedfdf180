// Values as the tools that fill the books store them: every value is read by its type before any
// rule reads its table, so that a key stored as text (which matches no data set) or a value of
// another type is refused naming its table, row and column first, never passed over as no row.
#include <gtest/gtest.h>

#include <string>

#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books/BookRules.h"
#include "books/SetAccess.h"
#include "books_fixture.h"
#include "win/mbcs.h"

namespace {

// Test text is UTF-8, as the books keep it, whatever the narrow literals are compiled to.
std::string Str(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class StoredTypes : public BooksHome {
protected:
    // Opens the books and asks what the readers of the journal, the marks and the chart ask:
    // the first line on standard error, and whether every read answered 0.
    std::string FirstReason(bool* allRead) {
        testing::internal::CaptureStderr();
        bool read = ClBkrConnect::Inst()->Initiate() == 0;
        auto* data =
            read ? static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1)) : nullptr;
        read = read && data != nullptr;
        if (read) {
            ClRuleKamoku totals;
            totals.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            read = totals.SetCurDataID(data->GetSelectedInfo()) == 0 &&
                   totals.MoveReady(1, 0, 0, nullptr, nullptr, 0) == 0;
            ClRuleShohizeiShinkoku tax;
            tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            StTAXREPORTRATEINFO rates[15] = {};
            StTAXREPORTBUSINESSTYPEINFO types[30] = {};
            read = read && tax.SetCurDataID(data->GetSelectedInfo()) == 0 &&
                   tax.SumTax(1, nullptr, rates, types, 0, 0, 0) == 0;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        ClBkrConnect::Inst()->Terminate();
        *allRead = read;
        return err.substr(0, err.find('\n'));
    }
};

// Each row's change is a form a tool stores; the first reason names the value, or there is none
// and every read answers as before.
TEST_F(StoredTypes, AValueOfAnotherTypeIsNamedFirstAndAWholeNumberIsTaken) {
    struct Case {
        const char* name;
        const char8_t* sql;
        const char8_t* first;  // the first reason's start; empty: read as before
    } const cases[] = {
        {"an empty cell as a line's data set",
         u8"UPDATE journal_lines SET data_no = '' WHERE txn_no = 2",
         u8"books: journal_lines.data_no of the row data_no '', txn_no 2, line_no 1 holds the text "
         u8"'', not an integer"},
        {"a transaction number as text",
         u8"UPDATE journal_lines SET txn_no = 'A-012' WHERE txn_no = 2",
         u8"books: journal_lines.txn_no of the row data_no 7, txn_no 'A-012', line_no 1 holds the "
         u8"text 'A-012'"},
        {"a full-width data set number of a mark",
         u8"INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) "
         u8"VALUES ('７', 1, 1, 1)",
         u8"books: journal_tax_marks.data_no of the row data_no '７', txn_no 1, line_no 1 holds "
         u8"the "
         u8"text '７'"},
        {"an amount as a blob", u8"UPDATE journal_lines SET debit_amount = x'31' WHERE txn_no = 2",
         u8"books: journal_lines.debit_amount of the row data_no 7, txn_no 2, line_no 1 holds a "
         u8"blob of 1 bytes"},
        {"a data set's field as an empty cell", u8"UPDATE data_sets SET deduction_method = ''",
         u8"books: data_sets.deduction_method of the row data_no 7 holds the text ''"},
        {"an account's name as Shift_JIS bytes in a blob",
         u8"UPDATE accounts SET name = x'8cbb8be0' WHERE code = 1110000",
         u8"books: accounts.name of the row data_no 7, code 1110000 holds a blob of 4 bytes, not "
         u8"text"},
        {"a line of another data set", u8"UPDATE journal_lines SET data_no = 8 WHERE txn_no = 2",
         u8""},
        {"another data set's text key",
         u8"UPDATE journal_lines SET data_no = 8, txn_no = 'x' WHERE txn_no = 2", u8""},
        // Books whose table lacks the index of mistyped rows (made before it, or re-created by
        // a tool with every column TEXT) are read through instead, with the same reason; a whole
        // number a re-created table keeps as text is refused there, as the schema's own table
        // never holds it.
        {"the index dropped",
         u8"DROP INDEX journal_lines_mistyped; "
         u8"UPDATE journal_lines SET data_no = '' WHERE txn_no = 2",
         u8"books: journal_lines.data_no of the row data_no '', txn_no 2, line_no 1 holds the text "
         u8"''"},
        {"re-created with every column TEXT",
         u8"CREATE TABLE copy AS SELECT * FROM opening_balances; DROP TABLE opening_balances; "
         u8"CREATE TABLE opening_balances(data_no TEXT, code TEXT, dept_code TEXT, debit_amount "
         u8"TEXT, credit_amount TEXT); INSERT INTO opening_balances SELECT * FROM copy; "
         u8"DROP TABLE copy; INSERT INTO opening_balances VALUES ('7', '1110000', '0', '10000', "
         u8"'0')",
         u8"books: opening_balances was made again with other column types than the books' "
         u8"schema gives it (data_no, code, dept_code, debit_amount, credit_amount)"},
        {"a whole number as text and as a real",
         u8"UPDATE journal_lines SET debit_amount = ' ' || debit_amount || ' ', credit_amount = "
         u8"credit_amount * 1.0, txn_no = '2' WHERE txn_no = 2",
         u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec(Str(c.sql) + ";");
        bool read = false;
        const std::string first = FirstReason(&read);
        if (*c.first == u8'\0') {
            EXPECT_EQ(first, "");
            EXPECT_TRUE(read);
        } else {
            EXPECT_EQ(first.substr(0, Str(c.first).size()), Str(c.first)) << first;
            EXPECT_FALSE(read);
        }
    }
}

// An account's name as desktops and other encodings store it: composed where CP932 holds the
// composed character, otherwise refused naming the row, the column and the character, never
// written with '?' in its place or cut at a NUL.
TEST_F(StoredTypes, ANameIsWrittenAsKeyedOrRefusedNamingTheCharacter) {
    struct Case {
        const char* name;
        const char8_t* value;  // SQL for accounts.formal_name of the account of cash
        const char8_t* read;   // the name read; null: refused
        const char8_t* first;  // the first reason's start where refused
    } const cases[] = {
        {"a decomposed voiced kana", u8"'カ' || char(0x3099) || 'ス代'", u8"ガス代", nullptr},
        {"decomposed kana of both marks and a hiragana",
         u8"'ハ' || char(0x309A) || 'ン' || "
         u8"'か' || char(0x3099) || 'ウ' || char(0x3099)",
         u8"パンがヴ", nullptr},
        {"a mark with no kana before it", u8"char(0x3099) || '現金'", nullptr,
         u8"books: accounts.formal_name of the row data_no 7, code 1110000 holds '\xE3\x82\x99' at "
         u8"byte 0, a character Shift_JIS (CP932) cannot hold"},
        {"Shift_JIS bytes stored as text", u8"CAST(x'8b8b97bf8ee893969369' AS TEXT)", nullptr,
         u8"books: accounts.formal_name of the row data_no 7, code 1110000 holds bytes that are "
         u8"not "
         u8"UTF-8 (x'8b' at byte 0"},
        {"a character outside the code page", u8"'𠮷野'", nullptr,
         u8"books: accounts.formal_name of the row data_no 7, code 1110000 holds '𠮷' at byte 0"},
        {"a no-break space", u8"'現' || char(0xa0) || '金'", nullptr,
         u8"books: accounts.formal_name of the row data_no 7, code 1110000 holds '\xC2\xA0' at "
         u8"byte "
         u8"3"},
        {"a NUL", u8"'現金' || char(0) || '預金'", nullptr,
         u8"books: accounts.formal_name of the row data_no 7, code 1110000 holds a NUL at byte 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Exec("UPDATE accounts SET formal_name = " + Str(c.value) +
             " WHERE data_no = 7 AND code = 1110000;");
        testing::internal::CaptureStderr();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* chart = books::GetSet<ClSetKamoku>();
        const std::string said = testing::internal::GetCapturedStderr();
        std::string name;
        if (chart != nullptr) {
            for (const StKAMOKUINFO& account : chart->Entries()) {
                if (account.code == 1110000) name = account.formalName;
            }
        }
        if (c.read != nullptr) {
            EXPECT_EQ(name, cp932::FromUtf8(Str(c.read))) << said;
            EXPECT_EQ(said, "");
        } else {
            EXPECT_TRUE(chart == nullptr || chart->Entries().empty()) << name;
            EXPECT_EQ(said.substr(0, Str(c.first).size()), Str(c.first)) << said;
        }
        ClBkrConnect::Inst()->Terminate();
    }
}

}  // namespace
