// The journal reads that take a month window: which lines each counts, the interim-closing lines
// among them, the tax marks whatever order the lines are stored in, and a value of another type.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "books/BkrLedger.h"
#include "books/BkrTax.h"
#include "books_fixture.h"

namespace {

StFINDINFO Month(int comparison, int value, int connector) {
    StFINDINFO c{};
    c.item = 17;
    c.comparison = static_cast<std::int16_t>(comparison);
    c.valueType = 3;
    c.value32 = value;
    c.connector = static_cast<std::int16_t>(connector);
    return c;
}

// A window as the programs build it: positions from..to, or the closings it names.
struct Window {
    const char* name;
    int from, to;
    bool interim, yearEnd;
    std::set<int> txns;  // the transactions it holds
};

std::vector<StFINDINFO> Conditions(const Window& w) {
    std::vector<StFINDINFO> list = {Month(4, w.from, 1), Month(6, w.to, 0)};
    if (w.interim) {
        list.back().connector = 2;
        list.push_back(Month(1, 15, 0));
    }
    if (w.yearEnd) {
        list.back().connector = 2;
        list.push_back(Month(1, 18, 0));
    }
    return list;
}

// Transaction 1 in month 6 (10 %, business type 1), 2 an interim-closing sale (position 15, 8 %
// reduced by its mark, business type 2), 3 in month 7 (10 %, type 1). The interim-closing line
// belongs to a window that takes position 15 or, failing that, month 6; never to both at once.
const Window kWindows[] = {
    {"whole year", 1, 12, false, true, {1, 2, 3}},
    {"first half with its closing", 1, 6, true, false, {1, 2}},
    {"first half without its closing", 1, 6, false, false, {1, 2}},
    {"second half", 7, 12, false, true, {3}},
    {"months 1 to 5", 1, 5, false, false, {}},
    {"the interim closing alone", 15, 0, true, false, {2}},
};

}  // namespace

// Parameter: the lines stored in key order, or in another (the marks are then merged in key
// order).
class JournalReads : public BooksHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BooksHome::SetUp();
        Exec("DELETE FROM journal_lines;");
        const char* lines[] = {
            "(7, 1, 1, 20240915, 6, 1110000, 0, 11000000, 0, 0, 0, 0, 4010000, 11000000, "
            "1000000, 10, 10, 1)",
            "(7, 2, 1, 20240930, 15, 1110000, 0, 21600000, 0, 0, 0, 0, 4010000, 21600000, "
            "1600000, 10, 8, 2)",
            "(7, 3, 1, 20241010, 7, 1110000, 0, 33000000, 0, 0, 0, 0, 4010000, 33000000, "
            "3000000, 10, 10, 1)",
        };
        const int order[2][3] = {{0, 1, 2}, {2, 0, 1}};
        for (int i : order[GetParam() ? 0 : 1]) {
            Exec((std::string("INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, "
                              "month_pos, debit_code, debit_dept, debit_amount, debit_tax, "
                              "debit_tax_class, debit_tax_rate, debit_business_type, "
                              "credit_code, credit_amount, credit_tax, credit_tax_class, "
                              "credit_tax_rate, credit_business_type) VALUES ") +
                  lines[i] + ";")
                     .c_str());
        }
        Exec(
            "INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_reduced) "
            "VALUES (7, 2, 1, 1);");
        OpenSelected();
    }
};

TEST_P(JournalReads, InterimClosingLinesCountOnceInTheWindowThatTakesMonthSixOrTheirOwn) {
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.name);
        std::vector<StFINDINFO> window = Conditions(w);
        const bool has1 = w.txns.count(1) != 0, has2 = w.txns.count(2) != 0,
                   has3 = w.txns.count(3) != 0;

        ClRuleShohizeiShinkoku tax;
        Bind(tax);
        StTAXREPORTRATEINFO rates[15] = {};
        StTAXREPORTBUSINESSTYPEINFO types[30] = {};
        ASSERT_EQ(tax.SumTax(1, window.data(), rates, types, 0, 0, 0), 0);
        EXPECT_EQ(std::int64_t{rates[0].amounts[0]}, Y(1000) * has1 + Y(3000) * has3)
            << "10 % sales";
        EXPECT_EQ(std::int64_t{rates[1].amounts[0]}, Y(2000) * has2) << "8 % reduced sales";
        EXPECT_EQ(std::int64_t{types[1 * 6 + 1].salesExcl}, Y(2000) * has2)
            << "reduced, business type 2";

        for (int cursor : {2, ClRuleShiwake::kForwardCursor}) {
            ClRuleShiwake walk;
            Bind(walk);
            ASSERT_EQ(walk.MoveReady(window.data(), nullptr, nullptr, cursor), 0);
            std::set<int> walked;
            StSWKTINFO line{};
            while (walk.MoveNext(&line) == 0) {
                walked.insert(line.txnNo);
                EXPECT_EQ(line.creditReduced, line.txnNo == 2 ? 1 : 0) << line.txnNo;
            }
            EXPECT_EQ(walked, w.txns) << "cursor " << cursor;
        }

        ClRuleShiwake rule;
        Bind(rule);
        long count = -1;
        ASSERT_EQ(rule.GetSwkCount(window.data(), nullptr, &count), 0);
        EXPECT_EQ(count, static_cast<long>(w.txns.size())) << "line count";
        ASSERT_EQ(rule.CheckExistSwkByJigyoBunrui(window.data(), 2, &count), 0);
        EXPECT_EQ(count, has2 ? 1 : 0) << "business type 2";
        DWORD found = 0;
        ASSERT_EQ(rule.CheckExistSwkByZeiRate(window.data(), &found, 0), 0);
        EXPECT_EQ(found, (has2 ? 0x08u : 0u) | (has1 || has3 ? 0x10u : 0u)) << "rates";
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, JournalReads, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "InKeyOrder" : "OutOfKeyOrder";
                         });

// A value of another type in the last line stored is named before any read of the journal
// answers, and no read of the journal answers as if the line were not there: the questions of
// business types and rates, the return's sums, the account totals and the walk all fail.
TEST_F(BooksHome, AWrongTypedAmountFailsEveryReadOfTheJournal) {
    Exec(
        "UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 10, "
        "credit_business_type = 1 WHERE credit_code = 4010000;"
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
        "debit_amount, credit_code, credit_amount, credit_tax_class, credit_tax_rate) VALUES "
        "(7, 9, 1, 20250320, 12, 1110000, 10000, 4010000, '1,000', 10, 10);");
    testing::internal::CaptureStderr();
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    auto* data = static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1));
    ASSERT_NE(data, nullptr);
    const auto bind = [&](ClRuleBase& rule) {
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        return rule.SetCurDataID(data->GetSelectedInfo());
    };
    const std::vector<StFINDINFO> year = Conditions(kWindows[0]);

    ClRuleShiwake rule;
    long count = 0;
    EXPECT_NE(bind(rule) == 0 ? rule.CheckExistSwkByJigyoBunrui(year.data(), 1, &count) : 1, 0);
    DWORD rates = 0;
    EXPECT_NE(bind(rule) == 0 ? rule.CheckExistSwkByZeiRate(year.data(), &rates, 0) : 1, 0);

    ClRuleShohizeiShinkoku tax;
    StTAXREPORTRATEINFO sums[15] = {};
    StTAXREPORTBUSINESSTYPEINFO types[30] = {};
    EXPECT_NE(bind(tax) == 0 ? tax.SumTax(1, year.data(), sums, types, 0, 0, 0) : 1, 0);

    ClRuleKamoku totals;
    EXPECT_NE(bind(totals) == 0 ? totals.MoveReady(1, 0, 0, year.data(), nullptr, 0) : 1, 0);

    ClRuleShiwake walk;
    long rc = bind(walk);
    if (rc == 0) rc = walk.MoveReady(year.data(), nullptr, nullptr, ClRuleShiwake::kForwardCursor);
    StSWKTINFO line{};
    while (rc == 0) rc = walk.MoveNext(&line);
    EXPECT_NE(rc, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, said.find('\n')),
              "books: journal_lines.credit_amount of the row data_no 7, txn_no 9, line_no 1 holds "
              "the text '1,000', not an integer");
}

// The return sums the classes 10 to 48 alone: the edges of that range, and classes it does not
// sum (none, and 15) beside them; a class the product has not is refused by the books' rules.
TEST_F(BooksHome, TheReturnSumsTheClassesOfItsRangeOnly) {
    Exec(
        "DELETE FROM journal_lines;"
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
        "debit_amount, credit_code, credit_amount, credit_tax, credit_tax_class, "
        "credit_tax_rate) VALUES "
        "(7, 1, 1, 20240410, 1, 1110000, 90000, 4010000, 90000, 0, 0, 0),"
        "(7, 2, 1, 20240410, 1, 1110000, 110000, 4010000, 110000, 10000, 10, 10),"
        "(7, 3, 1, 20240410, 1, 1110000, 480000, 4010000, 480000, 0, 48, 10),"
        "(7, 4, 1, 20240410, 1, 1110000, 490000, 4010000, 490000, 0, 15, 10);");
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    auto* data = static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1));
    ASSERT_NE(data, nullptr);
    ClRuleShohizeiShinkoku tax;
    tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    ASSERT_EQ(tax.SetCurDataID(data->GetSelectedInfo()), 0);
    StTAXREPORTRATEINFO rates[15] = {};
    StTAXREPORTBUSINESSTYPEINFO types[30] = {};
    ASSERT_EQ(tax.SumTax(1, nullptr, rates, types, 0, 0, 0), 0);
    // Class 10 at +13, +21, +29 (without tax, tax, with tax); nothing else but class 48.
    for (int i = 0; i < 55; ++i) {
        const std::int64_t expected = i == 0 ? 100000 : i == 1 ? 10000 : i == 2 ? 110000 : 0;
        EXPECT_EQ(std::int64_t{rates[0].amounts[i]}, expected) << "amount " << i;
    }
    EXPECT_EQ(std::int64_t{rates[0].localImportReturn}, 480000) << "class 48";
    EXPECT_EQ(std::int64_t{rates[0].localImportTax}, 0);
}

// The journal read holds a side's tax, rate and marks to its class, its amount and the days each
// rate and mark began, and the lines of an entry to each other; a row that breaks a rule is
// named with it, and books that keep them are read. Each case changes the fixture, on each side
// of a boundary where there is one.
TEST_F(BooksHome, TheJournalReadHoldsTheSidesAndEntriesToTheirAgreements) {
    // One taxed purchase (entry 2) left, in a year of the data set's own.
    constexpr const char* kOneLine = "DELETE FROM journal_lines WHERE txn_no <> 2;";
    const struct {
        const char* sql;
        const char* refused;  // what the reason says; NULL: the books are read
        bool walked = false;  // held by the walk of the lines, which reads their dates and codes
    } cases[] = {
        // A tax on a class that bears none, and a tax against its amount.
        {"UPDATE journal_lines SET debit_tax = 10000 WHERE txn_no = 5",
         "txn_no 5, line_no 1 breaks a rule of the books: a tax stands only on a side whose tax "
         "class bears one"},
        {"UPDATE journal_lines SET debit_tax_class = 24 WHERE txn_no = 2",
         "its debit_tax 30 yen on a side of debit_tax_class 24"},
        {"UPDATE journal_lines SET credit_tax_class = 11 WHERE txn_no = 1",
         "its credit_tax 100 yen on a side of credit_tax_class 11"},
        {"UPDATE journal_lines SET debit_tax_class = 44, debit_tax = debit_amount WHERE txn_no = 2",
         nullptr},
        {"UPDATE journal_lines SET debit_tax = 3300000 WHERE txn_no = 2", nullptr},
        {"UPDATE journal_lines SET debit_tax = 3300001 WHERE txn_no = 2",
         "a side's tax is part of its amount: 0, or of the amount's sign and no larger than it; "
         "its debit_tax 330.0001 yen on a debit_amount of 330 yen"},
        {"UPDATE journal_lines SET debit_tax = -1 WHERE txn_no = 2",
         "its debit_tax -0.0001 yen on a debit_amount of 330 yen"},
        {"UPDATE journal_lines SET debit_amount = -3300000, debit_tax = -300000, credit_amount = "
         "-3300000 WHERE txn_no = 2",
         nullptr},
        {"UPDATE journal_lines SET debit_amount = -3300000, credit_amount = -3300000 WHERE "
         "txn_no = 2",
         "its debit_tax 30 yen on a debit_amount of -330 yen"},
        // A class the return sums at a rate it does not.
        {"UPDATE journal_lines SET credit_tax_rate = 0 WHERE txn_no = 1",
         "its credit_tax_rate is 0 on a side of credit_tax_class 10"},
        {"UPDATE journal_lines SET credit_tax_rate = 5 WHERE txn_no = 1", nullptr},
        {"UPDATE journal_lines SET credit_tax_class = 15, credit_tax_rate = 0 WHERE txn_no = 1",
         nullptr},
        // The rates from their days: a month wholly before the day, and one that holds both.
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331; UPDATE "
         "journal_lines SET entry_date = 20190930, month_pos = 6",
         "its debit_tax_rate 10 on a line dated 20190930, before 20191001"},
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331; UPDATE "
         "journal_lines SET entry_date = 20191001, month_pos = 7",
         nullptr},
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331, closing_day = 20; "
         "UPDATE journal_lines SET entry_date = 20190930, month_pos = 7",
         "its debit_tax_rate 10 on a line dated 20190930, before 20191001"},
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331, closing_day = 20; "
         "UPDATE journal_lines SET entry_date = 20191001, month_pos = 7",
         nullptr},
        {"UPDATE data_sets SET period_start = 20140101, period_end = 20141231; UPDATE "
         "journal_lines SET entry_date = 20140331, month_pos = 3, debit_tax_rate = 8",
         "its debit_tax_rate 8 on a line dated 20140331, before 20140401"},
        {"UPDATE data_sets SET period_start = 20140101, period_end = 20141231; UPDATE "
         "journal_lines SET entry_date = 20140401, month_pos = 4, debit_tax_rate = 8",
         nullptr},
        // The marks: a no-invoice mark on a purchase only, each mark from its day.
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no, debit_no_invoice) VALUES "
         "(7, 2, 1, 2)",
         nullptr},
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no, credit_no_invoice) VALUES "
         "(7, 1, 1, 1)",
         "journal_tax_marks of the row data_no 7, txn_no 1, line_no 1 breaks a rule of the books: "
         "a no-invoice mark belongs to a purchase"},
        {"UPDATE data_sets SET period_start = 20230401, period_end = 20240331; UPDATE "
         "journal_lines SET entry_date = 20230930, month_pos = 6; INSERT INTO "
         "journal_tax_marks(data_no, txn_no, line_no, debit_no_invoice) VALUES (7, 2, 1, 1)",
         "its debit_no_invoice 1 on a line dated 20230930, before 20231001"},
        {"UPDATE data_sets SET period_start = 20230401, period_end = 20240331; UPDATE "
         "journal_lines SET entry_date = 20231001, month_pos = 7; INSERT INTO "
         "journal_tax_marks(data_no, txn_no, line_no, debit_no_invoice) VALUES (7, 2, 1, 1)",
         nullptr},
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331; UPDATE "
         "journal_lines SET entry_date = 20190930, month_pos = 6, debit_tax_rate = 8; INSERT INTO "
         "journal_tax_marks(data_no, txn_no, line_no, debit_reduced) VALUES (7, 2, 1, 1)",
         "its debit_reduced 1 on a line dated 20190930, before 20191001"},
        {"UPDATE data_sets SET period_start = 20190401, period_end = 20200331; UPDATE "
         "journal_lines SET entry_date = 20191001, month_pos = 7, debit_tax_rate = 8; INSERT INTO "
         "journal_tax_marks(data_no, txn_no, line_no, debit_reduced) VALUES (7, 2, 1, 1)",
         nullptr},
        // A mark of no line: before the first line, between two, after the last.
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no) VALUES (7, 0, 1)",
         "journal_tax_marks of the row data_no 7, txn_no 0, line_no 1 breaks a rule of the "
         "books: a row of marks belongs to a line of the journal"},
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no) VALUES (7, 2, 2)",
         "txn_no 2, line_no 2 breaks a rule of the books: a row of marks belongs to a line"},
        {"INSERT INTO journal_tax_marks(data_no, txn_no, line_no) VALUES (7, 9, 1)",
         "txn_no 9, line_no 1 breaks a rule of the books: a row of marks belongs to a line"},
        // The lines of an entry: one date and position, and the compound code they call for,
        // also when they are stored apart.
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 5, 2, 20240615, 3, "
         "4310000, 10000, 1110000, 10000, 34); UPDATE journal_lines SET compound_code = 34 WHERE "
         "txn_no = 5",
         nullptr, true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 5, 2, 20240616, 3, "
         "4310000, 10000, 1110000, 10000, 34); UPDATE journal_lines SET compound_code = 34 WHERE "
         "txn_no = 5",
         "txn_no 5 breaks a rule of the books: the lines of an entry (one txn_no) share its date "
         "and its month position; its lines are dated 20240615 to 20240616 at month_pos 3",
         true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 5, 2, 20240615, 3, "
         "4310000, 10000, 1110000, 10000, 33); UPDATE journal_lines SET compound_code = 33 WHERE "
         "txn_no = 5",
         "txn_no 5 breaks a rule of the books: every line of an entry carries the entry's "
         "compound code",
         true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 5, 2, 20240615, 3, "
         "4310000, 10000, 1110000, 10000, 34)",
         "txn_no 5 breaks a rule of the books: every line of an entry carries the entry's "
         "compound code",
         true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 1, 2, 20240410, 1, "
         "4310000, 10000, 1110000, 10000, 34); UPDATE journal_lines SET compound_code = 34 WHERE "
         "txn_no = 1",
         nullptr, true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount, compound_code) VALUES (7, 1, 2, 20240411, 1, "
         "4310000, 10000, 1110000, 10000, 34); UPDATE journal_lines SET compound_code = 34 WHERE "
         "txn_no = 1",
         "txn_no 1 breaks a rule of the books: the lines of an entry (one txn_no) share its date",
         true},
        {"INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code, "
         "debit_amount, credit_code, credit_amount) VALUES (7, 1, 2, 20240410, 1, 4310000, 10000, "
         "1110000, 10000)",
         "txn_no 1 breaks a rule of the books: every line of an entry carries the entry's "
         "compound code",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ClBkrConnect::Inst()->Terminate();
        TearDown();
        SetUp();
        const std::string sql = c.sql;
        // The dated cases work on the one purchase, in a year of their own.
        Exec((sql.find("period_start") != std::string::npos ? std::string(kOneLine) : "") + sql);
        for (const bool walk : {false, true}) {
            if (c.refused != nullptr && walk != c.walked) continue;
            OpenSelected();
            testing::internal::CaptureStderr();
            long rc = 0;
            if (walk) {
                ClRuleShiwake lines;
                Bind(lines);
                rc = lines.MoveReady(nullptr, nullptr, nullptr, ClRuleShiwake::kForwardCursor);
                StSWKTINFO line{};
                while (rc == 0) rc = lines.MoveNext(&line);
                if (rc == BKR_NO_RECORD) rc = 0;
            } else {
                ClRuleShohizeiShinkoku tax;
                Bind(tax);
                StTAXREPORTRATEINFO rates[15] = {};
                StTAXREPORTBUSINESSTYPEINFO types[30] = {};
                rc = tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
            }
            const std::string said = testing::internal::GetCapturedStderr();
            if (c.refused == nullptr) {
                EXPECT_EQ(rc, 0) << said;
                EXPECT_EQ(said, "");
            } else {
                EXPECT_EQ(rc, BKR_ERR_IO);
                EXPECT_NE(said.find(c.refused), std::string::npos) << said;
            }
            ClBkrConnect::Inst()->Terminate();
        }
    }
}
