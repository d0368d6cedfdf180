// The saved-return method run end to end for a general-taxation individual whose books keep
// departments: the refund statements come from the saved return alone, whatever the business
// kind and the departments would make of the journal.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "books/Vocabulary.h"
#include "tax_books.h"

namespace consumption_tax::test {
namespace {

using namespace link_test;

// A saved general-taxation return for the calendar year 2024 that the run accepts, with
// `amounts` (yen) and single bytes at their offsets.
std::string SavedReturnSql(const std::vector<std::pair<int, long long>>& amounts,
                           const std::vector<std::pair<int, int>>& bytesAt) {
    std::vector<unsigned char> bytes(10000, 0);
    auto put = [&](int offset, long long value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes[offset + i] =
                static_cast<unsigned char>(static_cast<unsigned long long>(value) >> (8 * i));
        }
    };
    bytes[3] = 1;  // general taxation
    bytes[4] = 1;  // the data set's deduction method 0
    put(9, 20240101, 4);
    put(13, 20241231, 4);
    put(17, 20240101, 4);
    put(21, 20241231, 4);
    put(29, 20240101, 4);
    put(33, 20241231, 4);
    bytes[39] = 1;  // no interim closing
    for (const auto& [offset, yen] : amounts) put(offset, Y(yen), 8);
    for (const auto& [offset, value] : bytesAt) bytes[offset] = static_cast<unsigned char>(value);
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return "INSERT INTO saved_tax_returns(data_no, content) VALUES (1, X'" + hex + "');";
}

class SavedIndividualRun : public TaxBooks {
protected:
    ChildOutcome Run(const std::string& script) {
        ExpectWritten();
        return RunProgram(BinDir() / "Quorvin24ToQa51", m_dir, "tester", m_dir, {}, script);
    }
    std::string Execute() const {
        return "click 1031\nset 1008 " + cp932::ToUtf8(Drive(m_dir / "output" / "out.xml")) +
               "\nkey F12\n";
    }
    // The two refund statements of a written file, from the corporate one's start tag to the
    // individual one's end tag.
    std::string Statements() const {
        const std::string written = ReadUtf8(m_dir / "output" / "out.xml");
        const std::size_t from = written.find("\t\t<KANPUH>");
        const std::string last = "</KANPUK>\r\n";
        const std::size_t to = written.find(last);
        if (from == std::string::npos || to == std::string::npos) return written;
        return written.substr(from, to + last.size() - from);
    }
};

TEST_F(SavedIndividualRun, DepartmentRefundStatementIsTheSavedOneWhole) {
    // Business kind 1 would keep only the business leaves if the statement came from the
    // aggregation; the departments would split the journal lines by income.
    DataSet({.start = 20240101, .end = 20241231, .form = 3, .businessKind = 1, .taxation = 2});
    Account(1110, 0x80880010);
    TotalLine(5100, books::cls::kPurchases);
    Account(5110, books::cls::kPurchases);
    Account(6110, 0x40882040);
    Department(1, 0, 1);
    Department(2, 0, 3);
    Department(3, 0, 5);
    Line(1, 20240115,
         {.code = 51100000,
          .dept = 1,
          .amount = Y(110000),
          .tax = Y(10000),
          .taxClass = 21,
          .rate = 10},
         {.code = 11100000, .dept = 1, .amount = Y(110000)});
    Line(4, 20240420,
         {.code = 61100000,
          .dept = 2,
          .amount = Y(66000),
          .tax = Y(6000),
          .taxClass = 22,
          .rate = 10},
         {.code = 11100000, .dept = 2, .amount = Y(66000)});
    Line(12, 20241210, {.code = 61100000, .dept = 3, .amount = Y(33000), .taxClass = 24},
         {.code = 11100000, .dept = 3, .amount = Y(33000)});
    // Every leaf its own amount, one zero (written empty) and one negative; the individual's
    // code byte 2, the corporate code bytes set to show they are not read for an individual.
    std::vector<std::pair<int, long long>> amounts;
    const long long yen[16] = {1210001, 1320002, 0,       1540004, 1650005, 1760006,
                               1870007, 1980008, 2090009, 2200010, 2310011, 2420012,
                               -253013, 2640014, 2750015, 2860016};
    for (int i = 0; i < 16; ++i) amounts.emplace_back(9868 + 8 * i, yen[i]);
    Exec(SavedReturnSql(amounts, {{9865, 2}, {9866, 1}, {9867, 1}}));

    ChildOutcome run = Run(Execute());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(
        run.transcript,
        std::vector<std::string>{MsgBoxLine(
            U8(u8"消費税"), "information", "ok",
            Cp(u8"消費税情報の出力が終了しました。\n\nアプリケーションを終了します。"), "ok")});
    EXPECT_EQ(XmlCheck(m_dir / "output" / "out.xml"), "parsed");
    EXPECT_EQ(Statements(), ReadFile(fs::path(LINK_SOURCE_DIR) / "consumption_tax" / "tests" /
                                     "data" / "individual_saved_refund.xml"));

    // The code looks at all sixteen amounts, the last one included, and is empty when all
    // are zero.
    const struct {
        std::vector<std::pair<int, long long>> amounts;
        const char* code;
    } codeCases[] = {{{{9988, 7}}, "2"}, {{}, ""}};
    for (const auto& c : codeCases) {
        Exec("DELETE FROM saved_tax_returns;" + SavedReturnSql(c.amounts, {{9865, 2}}));
        fs::remove(m_dir / "output" / "out.xml");
        run = Run(Execute());
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_NE(Statements().find("\t\t\t<KESSANZEIKUBUN>" + std::string(c.code) +
                                    "</KESSANZEIKUBUN>\r\n\t\t\t<JIGYOSHIIRE1>"),
                  std::string::npos)
            << c.code;
    }
}

}  // namespace
}  // namespace consumption_tax::test
