/*
 * Tests ClTextAccessor and ClTextFile. ClTextAccessor moves one packed record into and out of
 * delimited or fixed-width text lines, following a format table whose rows give a name, width,
 * decimals, record offset, byte size, type and required flag. ClTextFile buffers an accessor's
 * writes and replaces its target only on Commit. Amounts are held in ten-thousandths, so 10000 is
 * written as 1 and decimals cut digits instead of rounding. The helpers build a four-row table
 * over Rec and write a single record to a string stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asset_export/TextAccessor.h"
#include "link_test/AppSupport.h"

using namespace asset_export;
namespace fs = std::filesystem;

namespace {

#pragma pack(push, 1)
// Packed as the product's records are: copy a number out before comparing it.
struct Rec {
    // Nine bytes hold a text of width 8 plus its terminating zero.
    char text[9];
    std::int64_t amount;
    std::int32_t whole;
    std::uint16_t count;
};
#pragma pack(pop)

// Copies `text` into a zero-filled field, cut to leave its terminating zero.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
    // Capping at N - 1 keeps the last byte zero, but only because callers pass a zero-filled
    // field.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

StTAFORMAT Row(const char* name, int width, int decimals, int offset, int size, int type,
               int required = 0) {
    StTAFORMAT r{};
    Put(r.name, name);
    r.width = width;
    r.decimals = decimals;
    r.offset = offset;
    r.size = size;
    r.type = type;
    r.required = required;
    return r;
}

std::vector<StTAFORMAT> Table(int amountDecimals = 0, int amountWidth = 12) {
    // The offsets follow Rec's packing: text is 9 bytes at 0, amount 8 at 9, whole 4 at 17, and
    // count 2 at 21, for 23 bytes in all. Only the text row is required.
    return {Row("text", 8, 0, 0, 9, 0, 1), Row("amount", amountWidth, amountDecimals, 9, 8, 1),
            Row("whole", 5, 0, 17, 4, 1), Row("count", 5, 0, 21, 2, 2)};
}

// One line written by an accessor on `table` in `mode`.
std::string WriteOne(const std::vector<StTAFORMAT>& table, const Rec& rec, _Delimiter mode,
                     const std::vector<std::pair<int, int>>& masks = {}) {
    Rec r = rec;
    // The accessor works through a pointer to the local copy r, so r must outlive a.
    ClTextAccessor a("T", table.data(), static_cast<int>(table.size()), &r, sizeof r);
    a.SetMode(mode, _Quote_None);
    for (auto [item, value] : masks) a.SetMask(item, value);
    std::stringstream s;
    a.Attach(&s);
    EXPECT_EQ(a.Write(), 0);
    return s.str();
}

Rec Make(const char* text, std::int64_t amount, int whole = 0, unsigned count = 0) {
    Rec r{};
    Put(r.text, text);
    r.amount = amount;
    r.whole = whole;
    r.count = static_cast<std::uint16_t>(count);
    return r;
}

}  // namespace

TEST(TextAccessor, WritesRecordsLiterally) {
    struct Case {
        const char* what;
        std::vector<StTAFORMAT> table;
        Rec rec;
        _Delimiter mode;
        std::vector<std::pair<int, int>> masks;
        std::string line;
    };
    // Worked values. -12345678 ten-thousandths with 2 decimals is -1234.5678, cut to -1234.56.
    // -5000 with no decimals keeps its sign as "-0". In fixed mode "abc" is padded to 8, 1234.567
    // is right-aligned in 12, and 7 and 65535 each fill 5, so the last two run together as
    // "765535". In the final case the masked text gives 8 blanks, and the amount 1 (0.0001, cut to
    // "0") adds 11 more.
    const Case cases[] = {
        {"a comma in a text shifts the line",
         Table(),
         Make("a,b", 10000, 1, 2),
         _Delimiter_Comma,
         {},
         "a,b,1,1,2\r\n"},
        {"-0.5 without decimals", Table(), Make("x", -5000), _Delimiter_Comma, {}, "x,-0,0,0\r\n"},
        {"decimals are cut, not rounded",
         Table(2),
         Make("x", -12345678),
         _Delimiter_Comma,
         {},
         "x,-1234.56,0,0\r\n"},
        {"fixed mode pads texts and numbers",
         Table(3, 12),
         Make("abc", 12345678, 7, 65535),
         _Delimiter_Fixed,
         {},
         "abc         1234.567    765535\r\n"},
        {"a text is cut at its width",
         Table(),
         Make("abcdefgh", 0),
         _Delimiter_Tab,
         {},
         "abcdefgh\t0\t0\t0\r\n"},
        {"mask 1 leaves the field empty, mask 2 one blank",
         Table(),
         Make("x", 1, 1, 1),
         _Delimiter_Comma,
         {{1, 1}, {2, 2}},
         "x,, ,1\r\n"},
        {"fixed mode masks fill the width",
         Table(),
         Make("x", 1),
         _Delimiter_Fixed,
         {{0, 1}},
         std::string(19, ' ') + "0    0    0\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteOne(c.table, c.rec, c.mode, c.masks), c.line) << c.what;
    }
}

TEST(TextAccessor, TextsAreCutOnCharacterBoundaries) {
    std::vector<StTAFORMAT> table = {Row("text", 3, 0, 0, 9, 0)};
    Rec r{};
    // A width of 3 holds only the first two-byte character, so one blank pads the field instead of
    // half of the second character.
    const std::string kanji = link_test::Cp(u8"あい");  // four bytes
    std::memcpy(r.text, kanji.data(), kanji.size());
    ClTextAccessor a("T", table.data(), 1, &r, sizeof r);
    a.SetMode(_Delimiter_Fixed, _Quote_None);
    std::stringstream s;
    a.Attach(&s);
    ASSERT_EQ(a.Write(), 0);
    EXPECT_EQ(s.str(), link_test::Cp(u8"あ") + " \r\n");
}

TEST(TextAccessor, ModeMaskAndOrderStayInsideTheTable) {
    auto table = Table();
    Rec r{};
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    // Fixed mode refuses any quoting; item indexes for masks and orders must lie within 0 to 3.
    EXPECT_NE(a.SetMode(_Delimiter_Fixed, _Quote_Double), 0);
    EXPECT_EQ(a.SetMode(_Delimiter_Comma, _Quote_Double), 0);
    EXPECT_EQ(a.SetMask(4, 1), -1);
    EXPECT_EQ(a.SetMask(-1, 1), -1);
    EXPECT_EQ(a.GetMask(4), -1);
    const StTAORDER bad[] = {0, 4};
    EXPECT_EQ(a.SetOrder(bad, 2), -1);
    const StTAORDER order[] = {3, 0};
    ASSERT_EQ(a.SetOrder(order, 2), 0);
    // Only the ordered items are written, count 9 first and then the text in double quotes.
    a.SetSelectFlag(0);
    r = Make("t", 0, 0, 9);
    std::stringstream s;
    a.Attach(&s);
    ASSERT_EQ(a.Write(), 0);
    EXPECT_EQ(s.str(), "9,\"t\"\r\n");

    // A table row outside the record is never written or read.
    std::vector<StTAFORMAT> outside = {Row("text", 8, 0, 30, 9, 0)};
    ClTextAccessor b("T", outside.data(), 1, &r, sizeof r);
    b.Attach(&s);
    // A row at offset 30 lies past the 23-byte record, so Write answers -1 instead of touching
    // memory outside it.
    EXPECT_EQ(b.Write(), -1);
}

TEST(TextAccessor, CheckNumericParsesTenThousandths) {
    struct Case {
        const char* text;
        int result;
        std::int64_t value;
    };
    // CheckNumeric answers 0 when parsed, 1 for empty or blank text, and 2 for malformed or
    // overflowing input. Commas and surrounding blanks are accepted, and a fifth decimal is cut.
    // 922337203685477 times 10000 still fits in int64, but 922337203685478 does not.
    const Case cases[] = {
        {"1,234.56789", 0, 12345678},
        {"12-3", 2, 0},
        {"+", 0, 0},
        {"  -0.5  ", 0, -5000},
        {"", 1, 0},
        {" \t", 1, 0},
        {"1.2.3", 2, 0},
        {"1 2", 2, 0},
        {"922337203685477", 0, 9223372036854770000},
        {"922337203685478", 2, 0},
        {"99999999999999999999999", 2, 0},
    };
    for (const Case& c : cases) {
        std::int64_t v = 0;
        EXPECT_EQ(ClTextAccessor::CheckNumeric(c.text, &v), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(TextAccessor, ReadsLinesBack) {
    auto table = Table(2);
    Rec r{};
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    a.SetMode(_Delimiter_Comma, _Quote_None);
    a.SetCommentMark(";");
    // The last line has no line feed; the comment is skipped.
    std::stringstream s(
        ";note\r\n 'ab c' , 1.5,7,9\r\nxy,-2,,\r\n,1,2,3\r\nq,1,2,70000\r\n"
        "q,1,2\r\nlast,0.25,3,4");
    a.Attach(&s);
    ASSERT_EQ(a.Read(), 0);
    EXPECT_STREQ(r.text, "ab c");
    EXPECT_EQ(std::int64_t{r.amount}, 15000);
    EXPECT_EQ(std::int32_t{r.whole}, 7);
    EXPECT_EQ(std::uint16_t{r.count}, 9);
    ASSERT_EQ(a.Read(), 0);  // empty numbers leave the record as it was
    EXPECT_STREQ(r.text, "xy");
    EXPECT_EQ(std::int64_t{r.amount}, -20000);
    EXPECT_EQ(std::int32_t{r.whole}, 7);
    EXPECT_EQ(a.Read(), 2) << "a required text is empty";
    EXPECT_EQ(a.Read(), 2) << "a count beyond 16 bits";
    EXPECT_EQ(a.Read(), 2) << "a field short";
    ASSERT_EQ(a.Read(), 0);
    EXPECT_STREQ(r.text, "last");
    EXPECT_EQ(std::int64_t{r.amount}, 2500);
    EXPECT_EQ(a.Read(), 1);
    EXPECT_EQ(a.GetPhysicalLineNo(), 7);
    EXPECT_EQ(a.GetLogicalLineNo(), 6);
}

TEST(TextAccessor, LongLinesAreNotCutSilently) {
    std::vector<StTAFORMAT> table = {Row("text", 8, 0, 0, 9, 0)};
    Rec r{};
    ClTextAccessor a("T", table.data(), 1, &r, sizeof r);
    a.SetMode(_Delimiter_Comma, _Quote_None);
    // The 3000-byte line answers 2 rather than being read truncated; ReadLineText keeps it whole,
    // and reading goes on with the next line.
    std::stringstream s(std::string(3000, 'x') + "\r\nok\r\n");
    a.Attach(&s);
    EXPECT_EQ(a.Read(), 2);
    EXPECT_EQ(a.ReadLineText().size(), 3000u);
    ASSERT_EQ(a.Read(), 0);
    EXPECT_STREQ(r.text, "ok");
}

TEST(TextAccessor, RotateFormatMovesABlockInsideTheTable) {
    auto table = Table();
    Rec r{};
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    // 4 is past the last row, so the first call is refused. The accepted call turns rows 1 to 3
    // into count, amount, whole, and ResetRotate restores the table's own order.
    EXPECT_EQ(a.RotateFormat(1, 4, 3), 1);
    EXPECT_EQ(a.RotateFormat(2, 2, 3), 1);
    ASSERT_EQ(a.RotateFormat(1, 2, 3), 0);
    EXPECT_STREQ(a.GetFormat()[1].name, "count");
    EXPECT_STREQ(a.GetFormat()[2].name, "amount");
    EXPECT_STREQ(a.GetFormat()[3].name, "whole");
    a.ResetRotate();
    EXPECT_STREQ(a.GetFormat()[1].name, "amount");
}

TEST(TextFile, ReplacesItsTargetOnlyWhenCommitted) {
    std::string pattern = (std::filesystem::temp_directory_path() / "textfile_XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path target = dir / "out.csv";
    std::ofstream(target) << "before";
    const std::string path = link_test::Drive(target);
    auto table = Table();
    Rec r = Make("a", 0);
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    a.SetMode(_Delimiter_Comma, _Quote_None);
    {
        ClTextFile f;
        ASSERT_EQ(f.Open(path.c_str(), TF_WRITE | TF_TRUNCATE), 0);
        // A second Open on an object that is already open is refused.
        EXPECT_NE(f.Open(path.c_str(), TF_WRITE | TF_TRUNCATE), 0) << "already open";
        f.Attach(&a);
        ASSERT_EQ(a.Write(), 0);
        // Close without Commit discards the buffered line and leaves the target as it was.
        EXPECT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(link_test::ReadFile(target), "before");
    {
        ClTextFile f;
        // A write alone requires that the file does not exist yet; append keeps "before" and adds
        // the committed line.
        EXPECT_NE(f.Open(path.c_str(), TF_WRITE), 0) << "write alone needs a new file";
        ASSERT_EQ(f.Open(path.c_str(), TF_WRITE | TF_APPEND), 0);
        f.Attach(&a);
        ASSERT_EQ(a.Write(), 0);
        ASSERT_EQ(f.Commit(), 0);
    }
    EXPECT_EQ(link_test::ReadFile(target), "beforea,0,0,0\r\n");
    ClTextFile f;
    EXPECT_NE(f.Attach(nullptr), 0);
    EXPECT_NE(f.Open(link_test::Drive(dir / "missing.txt").c_str(), TF_READ), 0);
    fs::remove_all(dir);
}

TEST(TextFile, AFailedWriteIsNeverCommitted) {
    std::string pattern = (std::filesystem::temp_directory_path() / "textfile_XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path target = dir / "out.csv";
    std::ofstream(target) << "before";
    const std::string path = link_test::Drive(target);
    // The file-size limit and the ignored SIGXFSZ are set in a forked child so they never reach
    // the test process. Exit 3 marks a failed Open, and 1 marks a refused Commit.
    const pid_t pid = fork();
    if (pid == 0) {
        // Every write past the limit fails with EFBIG; what is buffered fails at the commit.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto table = Table();
        Rec r = Make("abcdefgh", 123456789);
        ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
        a.SetMode(_Delimiter_Comma, _Quote_None);
        ClTextFile f;
        if (f.Open(path.c_str(), TF_WRITE | TF_TRUNCATE) != 0) _exit(3);
        f.Attach(&a);
        // Each line is "abcdefgh,12345,0,0\r\n", 20 bytes, so 200 lines make 4000 bytes, well past
        // the 1024-byte limit.
        for (int i = 0; i < 200; ++i) a.Write();
        _exit(f.Commit() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(link_test::ReadFile(target), "before");
    fs::remove_all(dir);
}

TEST(TextAccessor, NameLinesAndLeadingEmptyFields) {
    auto table = Table();
    Rec r = Make("t", 10000, 2, 3);
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    std::stringstream s;
    a.Attach(&s);
    a.SetMode(_Delimiter_Comma, _Quote_Single);
    a.SetMask(3, 2);
    ASSERT_EQ(a.ItemNameWrite(), 0);
    ASSERT_EQ(a.Write2(2), 0);
    a.SetMode(_Delimiter_Fixed, _Quote_None);
    ASSERT_EQ(a.ItemNameWrite2(1), 0);
    ASSERT_EQ(a.CommentWrite(";note"), 0);
    // Single quotes wrap only texts, and mask 2 on count leaves a blank even in the name line.
    // Write2 and ItemNameWrite2 first write the given number of empty fields, as "" followed by a
    // comma.
    EXPECT_EQ(s.str(),
              "'text','amount','whole', \r\n"
              "\"\",\"\",'t',1,2, \r\n"
              "\"\",text  amount  whole     \r\n"
              ";note\r\n");
}

TEST(TextAccessor, ReadsBlankSeparatedAndFixedLines) {
    auto table = Table(2, 8);
    Rec r{};
    ClTextAccessor a("T", table.data(), 4, &r, sizeof r);
    // In blank-separated mode, runs of blanks and tabs separate fields and the quotes keep the
    // inner blank; 2.5 is read as 25000.
    a.SetMode(_Delimiter_Space, _Quote_None);
    std::stringstream s("  'a b'\t 2.5  -3 4\r\n");
    a.Attach(&s);
    ASSERT_EQ(a.Read(), 0);
    EXPECT_STREQ(r.text, "a b");
    EXPECT_EQ(std::int64_t{r.amount}, 25000);
    EXPECT_EQ(std::int32_t{r.whole}, -3);
    a.SetMode(_Delimiter_Fixed, _Quote_None);
    std::stringstream f("abc         1.50   -7    9\r\nabc\r\n");
    a.Attach(&f);
    ASSERT_EQ(a.Read(), 0);
    // In fixed mode the text field is read at its full width of 8, trailing blanks included, and
    // the line "abc" is shorter than the widths.
    EXPECT_STREQ(r.text, "abc     ");
    EXPECT_EQ(std::int64_t{r.amount}, 15000);
    EXPECT_EQ(a.Read(), 2) << "a line shorter than the widths";
}
