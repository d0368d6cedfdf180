// A name with a control character or a character the code page lacks, in every kind of file the
// programs write: each run refuses it alike, naming the row, the column and the character, and
// writes nothing, whether the name would have gone into an XML element or a CSV field.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "broken_books.h"
#include "link_test/AppSupport.h"

namespace {

using every_program::BrokenBooks;

class TextInEveryFile : public link_test::DemoHomeRun {};

// The SQL and the reasons are UTF-8, as the books and standard error are.
std::string Str(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

TEST_F(TextInEveryFile, AControlCharacterIsRefusedAlikeInEveryFileKind) {
    // The same asset's name on its way into the depreciation link's XML file and into the asset
    // export's CSV file.
    struct Kind {
        const char* program;
        const char* input;
    } const kinds[] = {
        {"Quorvin24ToQb52_G", "key F12\n"},
        {"Quorvin24ToQn57", "set 1007 PATH\nclick 1005\n"},
    };
    struct Character {
        const char8_t* sql;
        const char8_t* holds;
    } const characters[] = {
        {u8"char(0)", u8"holds a NUL at byte 6, which would cut the text short"},
        {u8"char(9)", u8"holds the control character U+0009 at byte 6"},
        {u8"char(10)", u8"holds the control character U+000A at byte 6"},
        {u8"char(13)", u8"holds the control character U+000D at byte 6"},
        {u8"char(27)", u8"holds the control character U+001B at byte 6"},
        {u8"char(127)", u8"holds the control character U+007F at byte 6"},
        {u8"char(0xA0)", u8"holds '\u00A0' at byte 6, a character Shift_JIS (CP932) cannot hold"},
        {u8"char(0x20BB7)",
         u8"holds '\U00020BB7' at byte 6, a character Shift_JIS (CP932) cannot hold"},
        {u8"CAST(x'8e9197bf' AS TEXT)", u8"holds bytes that are not UTF-8 (x'8e' at byte 6"},
    };
    for (const Kind& kind : kinds) {
        for (const Character& c : characters) {
            const std::string sql = Str(u8"UPDATE fixed_assets SET name = '車両' || ") +
                                    Str(c.sql) +
                                    Str(u8" || '一' WHERE data_no = 2 AND asset_no = 1");
            const std::string reason =
                "books: fixed_assets.name of the row data_no 2, asset_no 1 " + Str(c.holds);
            const BrokenBooks run{kind.program, "demo-blue", sql.c_str(), reason.c_str(),
                                  kind.input};
            every_program::ExpectBooksRefused(run, HomeWith(sql), m_work);
        }
    }
}

// A quantity carries its figure in its text: one longer than the register's field would lose
// digits to the cut, so each program that writes it refuses it naming the row.
TEST_F(TextInEveryFile, AQuantityTheRegisterCannotHoldWholeIsRefused) {
    const std::string reason = Str(
        u8"books: fixed_assets.quantity of the row data_no 2, asset_no 1 holds '１２３４５台', 12 "
        u8"bytes in Shift_JIS (CP932), where its field holds 8: cut, its figure would change");
    const std::string sql = Str(
        u8"UPDATE fixed_assets SET quantity = '１２３４５台' WHERE data_no = 2 AND asset_no = 1");
    for (const auto& [program, input] :
         {std::pair{"Quorvin24ToQb52_G", "key F12\n"},
          std::pair{"Quorvin24ToQn57", "set 1007 PATH\nclick 1005\n"}}) {
        const BrokenBooks run{program, "demo-blue", sql.c_str(), reason.c_str(), input};
        every_program::ExpectBooksRefused(run, HomeWith(sql), m_work);
    }
}

}  // namespace
