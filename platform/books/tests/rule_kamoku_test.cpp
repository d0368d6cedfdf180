// The account totals per month slot: journal lines and opening balances summed by condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrTax.h"
#include "books/BookRules.h"
#include "books/SetAccess.h"
#include "books_fixture.h"

namespace {

StFINDINFO Cond(int item, int comparison, int value, int connector) {
    StFINDINFO c{};
    c.item = item;
    c.comparison = static_cast<std::int16_t>(comparison);
    c.valueType = static_cast<std::int16_t>(item == 17 ? 2 : 3);
    if (item == 17) {
        c.value16 = static_cast<std::int16_t>(value);
    } else {
        c.value32 = value;
    }
    c.connector = static_cast<std::int16_t>(connector);
    return c;
}

struct Walked {
    long lastResult = 0;
    std::vector<StKAMOKUSUMINFO> records;
    const StKAMOKUSUMINFO& At(std::int32_t code, int kind) const {
        for (const StKAMOKUSUMINFO& r : records) {
            if (r.code == code && r.kind == kind) return r;
        }
        throw std::runtime_error("no record " + std::to_string(code));
    }
};

}  // namespace

class RuleKamoku : public BooksHome {
protected:
    void SetUp() override {
        BooksHome::SetUp();
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        m_data = books::GetSet<ClSetData>();
        ASSERT_NE(m_data, nullptr);
    }

    Walked Walk(const StFINDINFO* window, const StBUMONINFO* department = nullptr) {
        ClRuleKamoku rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        EXPECT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
        rule.AttachOptLink(ClLinkMgr::Inst()->GetOptLink());
        EXPECT_EQ(rule.MoveReady(1, department ? 4 : 0, 0, window, department, 0), 0);
        DWORD count = 0;
        EXPECT_EQ(rule.GetSumCount(&count), 0);
        EXPECT_EQ(rule.SetMovePos(0), 0);
        Walked w;
        for (DWORD i = 0; i <= count; ++i) {
            StKAMOKUSUMINFO r;
            std::memset(&r, 0, sizeof r);
            w.lastResult = rule.MoveNext(&r);
            if (w.lastResult != 0) break;
            w.records.push_back(r);
        }
        EXPECT_EQ(w.records.size(), count);
        rule.MoveFinish();
        return w;
    }

    ClSetData* m_data = nullptr;
    // April to March, months 4 to 3: (>= 1 and), (<= 12 or), (= 18).
    const StFINDINFO m_year[4] = {Cond(17, 4, 1, 1), Cond(17, 6, 12, 2), Cond(17, 1, 18, 0), {}};
};

TEST_F(RuleKamoku, WholeYearOrderKindsAndFlags) {
    Walked w = Walk(m_year);
    EXPECT_EQ(w.lastResult, BKR_NO_RECORD);
    struct Expect {
        std::int32_t code;
        int kind, totalLine, hasSub;
    };
    const std::vector<Expect> order = {
        {1000000, 2, 1, 0}, {1100000, 2, 1, 0}, {1110000, 0, 0, 0}, {1120000, 0, 0, 1},
        {1120001, 1, 0, 0}, {1120002, 1, 0, 0}, {1120000, 1, 0, 1}, {1190000, 0, 0, 0},
        {2000000, 2, 1, 0}, {2100000, 2, 1, 0}, {2140000, 0, 0, 0}, {3000000, 2, 1, 0},
        {3010000, 0, 0, 0}, {3020000, 0, 0, 0}, {3900000, 2, 1, 0}, {4000000, 2, 1, 0},
        {4010000, 0, 0, 0}, {4200000, 2, 1, 0}, {4300000, 2, 1, 0}, {4310000, 0, 0, 0},
        {4900000, 2, 1, 0}, {5900000, 2, 1, 0}, {6900000, 2, 1, 0}, {7900000, 2, 1, 0},
        {7910000, 2, 1, 0}, {7920000, 2, 1, 0},
    };
    ASSERT_EQ(w.records.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const StKAMOKUSUMINFO& r = w.records[i];
        EXPECT_EQ(+r.code, order[i].code) << i;
        EXPECT_EQ(r.kind, order[i].kind) << i;
        EXPECT_EQ(r.totalLine, order[i].totalLine) << i;
        EXPECT_EQ(r.hasSub, order[i].hasSub) << i;
        EXPECT_EQ(r.hidden, 0) << i;
    }
    // A sub-account carries its account's side and class.
    EXPECT_EQ(w.records[4].side, 1);
    EXPECT_EQ(+w.records[4].classCode, 0x80888020u);
    EXPECT_STREQ(w.records[4].formalName, "Ａ銀行");
    EXPECT_STREQ(w.records[19].formalName, "消耗品費");
}

TEST_F(RuleKamoku, SlotsOfAccountsHoldTheirPostings) {
    Walked w = Walk(m_year);
    const StKAMOKUSUMINFO& cash = w.At(1110000, 0);
    EXPECT_EQ(+cash.debitIncl[0], Y(100));  // brought forward
    EXPECT_EQ(+cash.debitIncl[1], Y(1100));
    EXPECT_EQ(+cash.creditIncl[6], Y(50));  // interim closing, in the sixth month for the year
    EXPECT_EQ(+cash.creditIncl[14], 0);
    EXPECT_EQ(+cash.creditIncl[13], Y(20));  // year-end closing
    EXPECT_EQ(+cash.debitExcl[1], Y(1100));

    // The account's own record and its total record hold all of it; each sub-account its own.
    for (int kind : {0, 1}) {
        const StKAMOKUSUMINFO& bank = w.At(1120000, kind);
        EXPECT_EQ(+bank.debitIncl[0], Y(200));
        EXPECT_EQ(+bank.creditIncl[2], Y(330));
        EXPECT_EQ(+bank.debitIncl[3], Y(10));
        EXPECT_EQ(+bank.debitIncl[6], Y(50));
    }
    EXPECT_EQ(+w.At(1120001, 1).debitIncl[0], Y(200));
    EXPECT_EQ(+w.At(1120001, 1).debitIncl[6], Y(50));
    EXPECT_EQ(+w.At(1120001, 1).creditIncl[2], 0);
    EXPECT_EQ(+w.At(1120002, 1).creditIncl[2], Y(330));
    EXPECT_EQ(+w.At(1120002, 1).debitIncl[0], 0);

    // Tax-exclusive amounts leave the tax with the provisional tax accounts.
    const StKAMOKUSUMINFO& sales = w.At(4010000, 0);
    EXPECT_EQ(+sales.creditIncl[1], Y(1100));
    EXPECT_EQ(+sales.creditExcl[1], Y(1000));
    EXPECT_EQ(+sales.creditExcl[3], Y(10));
    const StKAMOKUSUMINFO& supplies = w.At(4310000, 0);
    EXPECT_EQ(+supplies.debitIncl[2], Y(330));
    EXPECT_EQ(+supplies.debitExcl[2], Y(300));
    EXPECT_EQ(+supplies.debitIncl[13], Y(20));
    EXPECT_EQ(+w.At(1190000, 0).debitExcl[2], Y(30));
    EXPECT_EQ(+w.At(1190000, 0).debitIncl[2], 0);
    EXPECT_EQ(+w.At(2140000, 0).creditExcl[1], Y(100));
    EXPECT_EQ(+w.At(2140000, 0).creditIncl[1], 0);
}

TEST_F(RuleKamoku, TotalLinesSumTheirClasses) {
    Walked w = Walk(m_year);
    const StKAMOKUSUMINFO& assets = w.At(1000000, 2);
    EXPECT_EQ(+assets.debitIncl[0], Y(300));
    EXPECT_EQ(+assets.debitExcl[2], Y(30));
    EXPECT_EQ(+assets.creditIncl[2], Y(330));
    EXPECT_EQ(+assets.debitIncl[6] - assets.creditIncl[6], 0);

    // Net income: sales 1100 + 10 less supplies 330 + 20 with tax; 1000 + 10 less 300 + 20 without.
    const StKAMOKUSUMINFO& net = w.At(7900000, 2);
    // Credits less debits over all slots; the packed arrays are copied out before they are read.
    auto closing = [](const void* debits, const void* credits) {
        std::int64_t d[15], c[15], sum = 0;
        std::memcpy(d, debits, sizeof d);
        std::memcpy(c, credits, sizeof c);
        for (int i = 0; i < 15; ++i) sum += c[i] - d[i];
        return sum;
    };
    EXPECT_EQ(closing(net.debitIncl, net.creditIncl), Y(760));
    EXPECT_EQ(closing(net.debitExcl, net.creditExcl), Y(690));
    // Net assets include the year's profit until the books are closed.
    const StKAMOKUSUMINFO& equity = w.At(3000000, 2);
    EXPECT_EQ(closing(equity.debitExcl, equity.creditExcl), Y(300 + 690));
    // Profit brought forward is the retained earnings' brought-forward slot only.
    const StKAMOKUSUMINFO& forward = w.At(7910000, 2);
    EXPECT_EQ(+forward.creditIncl[0], Y(50));
    EXPECT_EQ(closing(forward.debitIncl, forward.creditIncl), Y(50));
    // The sales group line has the sales account's amounts.
    EXPECT_EQ(std::memcmp(w.At(4000000, 2).debitExcl, w.At(4010000, 0).debitExcl, 480), 0);
}

TEST_F(RuleKamoku, WindowDecidesWhichSlotsAreFilled) {
    // Months 4 to 9 with interim closing: (>= 1 and), (<= 6 or), (= 15).
    const StFINDINFO half[4] = {Cond(17, 4, 1, 1), Cond(17, 6, 6, 2), Cond(17, 1, 15, 0), {}};
    Walked w = Walk(half);
    const StKAMOKUSUMINFO& cash = w.At(1110000, 0);
    EXPECT_EQ(+cash.creditIncl[14], Y(50));
    EXPECT_EQ(+cash.creditIncl[6], 0);   // not counted twice
    EXPECT_EQ(+cash.creditIncl[13], 0);  // year-end closing is outside the window
    EXPECT_EQ(+w.At(4310000, 0).debitIncl[13], 0);

    // Months 6 to 8 (positions 3 to 5): the months before the window stay, as brought forward.
    const StFINDINFO mid[3] = {Cond(17, 4, 3, 1), Cond(17, 6, 5, 0), {}};
    w = Walk(mid);
    EXPECT_EQ(+w.At(1110000, 0).debitIncl[0], Y(100));
    EXPECT_EQ(+w.At(1110000, 0).debitIncl[1], Y(1100));
    EXPECT_EQ(+w.At(1110000, 0).creditIncl[14], 0);
    EXPECT_EQ(+w.At(1110000, 0).creditIncl[6], 0);  // after the window
    EXPECT_EQ(+w.At(4010000, 0).creditIncl[3], Y(10));

    // Months 10 to 3 (positions 7 to 12): the interim closing is part of what is brought forward.
    const StFINDINFO second[4] = {Cond(17, 4, 7, 1), Cond(17, 6, 12, 2), Cond(17, 1, 18, 0), {}};
    w = Walk(second);
    EXPECT_EQ(+w.At(1110000, 0).creditIncl[6], Y(50));
    EXPECT_EQ(+w.At(1110000, 0).creditIncl[13], Y(20));

    // An account-code condition delivers that account alone.
    const StFINDINFO one[2] = {Cond(2, 1, 4310000, 0), {}};
    w = Walk(one);
    ASSERT_EQ(w.records.size(), 1u);
    EXPECT_EQ(+w.records[0].debitIncl[13], Y(20));

    // A nested list stands for its conditions.
    const StFINDINFO inner[2] = {Cond(17, 1, 18, 0), {}};
    StFINDINFO nested = Cond(999, 1, 0, 0);
    nested.nested = FindListHandle(inner);
    const StFINDINFO outer[3] = {Cond(2, 1, 1110000, 1), nested, {}};
    w = Walk(outer);
    ASSERT_EQ(w.records.size(), 1u);
    EXPECT_EQ(+w.records[0].creditIncl[13], Y(20));
    EXPECT_EQ(+w.records[0].creditIncl[14], 0);
}

TEST_F(RuleKamoku, DepartmentTakesItsDepartmentsBelow) {
    StBUMONINFO head{};
    head.code = 1;
    Walked w = Walk(m_year, &head);
    const StKAMOKUSUMINFO& supplies = w.At(4310000, 0);
    EXPECT_EQ(+supplies.debitIncl[2], Y(330));
    EXPECT_EQ(+supplies.debitIncl[13], Y(20));     // booked by department 2, below 1
    EXPECT_EQ(+w.At(1120000, 0).debitIncl[3], 0);  // department 3
}

TEST_F(RuleKamoku, RefusesWhatItCannotDo) {
    ClRuleKamoku rule;
    DWORD count = 0;
    StKAMOKUSUMINFO r{};
    EXPECT_EQ(rule.MoveReady(1, 0, 0, m_year, nullptr, 0), BKR_ERR_NO_OBJECT);  // not bound
    EXPECT_NE(rule.GetSumCount(&count), 0);
    EXPECT_NE(rule.MoveNext(&r), 0);
    ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);

    const StFINDINFO unknownItem[2] = {Cond(44, 1, 1, 0), {}};
    EXPECT_EQ(rule.MoveReady(1, 0, 0, unknownItem, nullptr, 0), BKR_ERR_ARGUMENT);
    EXPECT_NE(rule.GetSumCount(&count), 0);

    // Sums beyond 64 bits are an error, never a wrapped total.
    Exec(
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,"
        " debit_amount) VALUES (7, 9, 1, 20240401, 1, 1110000, 9223372036854775807),"
        " (7, 9, 2, 20240401, 1, 1110000, 1)");
    // A run reads the journal once: the books changed, a new run reads them.
    ClBkrConnect::Inst()->Terminate();
    ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
    m_data = books::GetSet<ClSetData>();
    ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
    EXPECT_NE(rule.MoveReady(1, 0, 0, m_year, nullptr, 0), 0);
    EXPECT_NE(rule.GetSumCount(&count), 0);
}

// The product dates a line in the month its position names, so a line that is not was never
// entered there: the account totals, which keep the sums by position, refuse it with the line and
// the days of its month, on each side of every boundary, and wherever the data set's months lie.
TEST_F(RuleKamoku, ALineDatedOutsideTheMonthOfItsPositionIsRefused) {
    struct Case {
        const char* period;   // SET clause of the data set
        const char* line;     // SET clause of the line
        const char* refused;  // what the reason says after the line; NULL: kept
    } const cases[] = {
        {"", "entry_date = 20240401, month_pos = 1", nullptr},
        {"", "entry_date = 20240430, month_pos = 1", nullptr},
        {"", "entry_date = 20240501, month_pos = 1",
         "its entry_date 20240501 lies outside month position 1 (20240401 to 20240430)"},
        {"", "entry_date = 20240331, month_pos = 1",
         "its entry_date 20240331 lies outside month position 1 (20240401 to 20240430)"},
        {"", "entry_date = 20240406, month_pos = 5",
         "its entry_date 20240406 lies outside month position 5 (20240801 to 20240831)"},
        {"", "entry_date = 20250228, month_pos = 11", nullptr},
        {"", "entry_date = 20250229, month_pos = 11",
         "its entry_date 20250229 is no calendar date"},
        {"", "entry_date = 20250331, month_pos = 18", nullptr},
        {"", "entry_date = 20240930, month_pos = 15", nullptr},
        {"", "entry_date = 20241001, month_pos = 15",
         "its entry_date 20241001 lies outside month position 15 (20240901 to 20240930)"},
        {"period_start = 20240101, period_end = 20241231", "entry_date = 20240229, month_pos = 2",
         nullptr},
        {"period_start = 20240101, period_end = 20241231", "entry_date = 20240230, month_pos = 2",
         "its entry_date 20240230 is no calendar date"},
        // Months that close on the 20th: a month position runs over the end of a calendar month,
        // so only the calendar tells a day that does not exist.
        {"closing_day = 20", "entry_date = 20240431, month_pos = 2",
         "its entry_date 20240431 is no calendar date"},
        {"closing_day = 20", "entry_date = 20240501, month_pos = 2", nullptr},
        {"closing_day = 20", "entry_date = 20240531, month_pos = 3", nullptr},
        {"closing_day = 20", "entry_date = 20240420, month_pos = 2",
         "its entry_date 20240420 lies outside month position 2 (20240421 to 20240520)"},
        {"closing_day = 20", "entry_date = 20240421, month_pos = 2", nullptr},
        {"closing_day = 20", "entry_date = 20240520, month_pos = 2", nullptr},
        {"closing_day = 20", "entry_date = 20240521, month_pos = 2",
         "its entry_date 20240521 lies outside month position 2 (20240421 to 20240520)"},
        {"closing_day = 20", "entry_date = 20250320, month_pos = 12", nullptr},
        {"closing_day = 20", "entry_date = 20250321, month_pos = 12",
         "its entry_date 20250321 lies outside month position 12 (20250221 to 20250320)"},
        // The days after the twelfth closing day are the last month's, which only position 18
        // names.
        {"closing_day = 20", "entry_date = 20250321, month_pos = 18", nullptr},
        {"closing_day = 20", "entry_date = 20250320, month_pos = 18",
         "its entry_date 20250320 lies outside month position 18 (20250321 to 20250331)"},
        // A position past the months of a shorter year names no days at all, whatever the date.
        {"period_end = 20240930", "entry_date = 20240910, month_pos = 9",
         "its month_pos 9 names no month of the data set's year (20240401 to 20240930)"},
        {"period_end = 20240930", "entry_date = 20241210, month_pos = 9",
         "its month_pos 9 names no month of the data set's year (20240401 to 20240930)"},
        {"period_end = 20240930", "entry_date = 20240910, month_pos = 6", nullptr},
        {"period_end = 20240930", "entry_date = 20240930, month_pos = 18", nullptr},
        {"period_end = 20240831", "entry_date = 20240831, month_pos = 15",
         "its month_pos 15 names no month of the data set's year (20240401 to 20240831)"},
        {"period_start = 20000101, period_end = 20001231, closing_day = 20",
         "entry_date = 20000229, month_pos = 3", nullptr},
        {"period_start = 21000101, period_end = 21001231, closing_day = 20",
         "entry_date = 21000229, month_pos = 3", "its entry_date 21000229 is no calendar date"},
        {"period_start = 20250101, period_end = 20251231, closing_day = 20",
         "entry_date = 20250229, month_pos = 3", "its entry_date 20250229 is no calendar date"},
        {"period_start = 20240101, period_end = 20241231, closing_day = 20",
         "entry_date = 20240229, month_pos = 3", nullptr},
        {"", "entry_date = '20240401', month_pos = 1", nullptr},
        {"", "entry_date = '2024-04-01', month_pos = 1",
         "journal_lines.entry_date of the row data_no 7, txn_no 1, line_no 1 holds the text "
         "'2024-04-01', not an integer"},
    };
    // With the index of the lines by month and date the dates are sought; books without it are
    // read line by line.
    for (const bool indexed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(indexed ? "indexed: " : "no index: ") + c.period + " / " +
                         c.line);
            ClBkrConnect::Inst()->Terminate();
            TearDown();
            SetUp();
            if (!indexed) Exec("DROP INDEX journal_lines_month");
            // The one line left, so that no other line of the fixture meets months it was not
            // dated for.
            Exec("DELETE FROM journal_lines WHERE data_no = 7 AND (txn_no, line_no) <> (1, 1)");
            // Without its tax, so that a year before a rate began is held to its dates alone.
            Exec(
                "UPDATE journal_lines SET credit_tax = 0, credit_tax_class = 0, credit_tax_rate = "
                "0 WHERE data_no = 7");
            if (*c.period)
                Exec(std::string("UPDATE data_sets SET ") + c.period + " WHERE data_no = 7");
            Exec(std::string("UPDATE journal_lines SET ") + c.line +
                 " WHERE data_no = 7 AND txn_no = 1 AND line_no = 1");
            ClRuleKamoku rule;
            rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
            ::testing::internal::CaptureStderr();
            const long result = rule.MoveReady(1, 0, 0, m_year, nullptr, 0);
            const std::string said = ::testing::internal::GetCapturedStderr();
            if (c.refused == nullptr) {
                EXPECT_EQ(result, 0) << said;
                EXPECT_EQ(said, "");
                continue;
            }
            EXPECT_EQ(result, BKR_ERR_IO);
            EXPECT_NE(said.find(c.refused), std::string::npos) << said;
            EXPECT_NE(said.find("data_no 7, txn_no 1, line_no 1"), std::string::npos) << said;
        }
    }
}

// The account totals hold each month position's debits against its credits, the closings' too:
// an entry out of balance is refused wherever it stands, by the entry that breaks the rule.
TEST_F(RuleKamoku, AnEntryWhoseDebitsAndCreditsDifferIsRefusedAtEveryPosition) {
    // The fixture's entries 5 (position 3), 3 (15, the interim closing) and 4 (18, the year-end
    // closing).
    for (const int txn : {5, 3, 4}) {
        SCOPED_TRACE("txn_no " + std::to_string(txn));
        ClBkrConnect::Inst()->Terminate();
        TearDown();
        SetUp();
        Exec("UPDATE journal_lines SET credit_amount = credit_amount + 10000 WHERE txn_no = " +
             std::to_string(txn));
        ClRuleKamoku rule;
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rule.MoveReady(1, 0, 0, m_year, nullptr, 0), BKR_ERR_IO);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("journal_lines of the row data_no 7, txn_no " + std::to_string(txn) +
                            " breaks a rule of the books: the debits and the credits of an entry"),
                  std::string::npos)
            << said;
    }
}

// The account totals, which read no tax classes, hold each line's tax to its class and amount by
// the index of the lines that break them, or by a pass over the lines where the books lack it;
// for every tax class they answer as the journal read does.
TEST_F(RuleKamoku, ALineWhoseTaxItsSideCannotBearIsRefusedAsTheJournalReadRefusesIt) {
    constexpr int kNoTax[] = {0, 11, 12, 13, 14, 17, 18, 24};
    std::vector<std::pair<std::string, bool>> cases;  // SET clause of entry 2, refused
    for (int c = 10; c <= 48; ++c) {
        cases.emplace_back("debit_tax_class = " + std::to_string(c),
                           std::find(std::begin(kNoTax), std::end(kNoTax), c) != std::end(kNoTax));
    }
    cases.emplace_back("debit_tax_class = 0, debit_tax_rate = 0", true);
    cases.emplace_back("debit_tax = 3300000", false);
    cases.emplace_back("debit_tax = 3300001", true);
    cases.emplace_back("debit_tax = -1", true);
    for (const bool indexed : {true, false}) {
        if (!indexed) Exec("DROP INDEX journal_lines_tax_faults");
        for (const auto& [set, refused] : cases) {
            SCOPED_TRACE(std::string(indexed ? "indexed: " : "no index: ") + set);
            ClBkrConnect::Inst()->Terminate();
            Exec(
                "UPDATE journal_lines SET debit_tax_class = 21, debit_tax_rate = 10, debit_tax = "
                "300000 WHERE txn_no = 2; UPDATE journal_lines SET " +
                set + " WHERE txn_no = 2");
            ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
            m_data = books::GetSet<ClSetData>();
            ClRuleKamoku rule;
            rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
            ::testing::internal::CaptureStderr();
            const long totals = rule.MoveReady(1, 0, 0, m_year, nullptr, 0);
            std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(totals, refused ? BKR_ERR_IO : 0) << said;
            EXPECT_EQ(said.find("data_no 7, txn_no 2, line_no 1 breaks a rule of the books: ") !=
                          std::string::npos,
                      refused)
                << said;
            // The journal read of a run of its own.
            ClBkrConnect::Inst()->Terminate();
            ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
            m_data = books::GetSet<ClSetData>();
            ClRuleShohizeiShinkoku tax;
            tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
            ASSERT_EQ(tax.SetCurDataID(m_data->GetSelectedInfo()), 0);
            StTAXREPORTRATEINFO rates[15] = {};
            StTAXREPORTBUSINESSTYPEINFO types[30] = {};
            ::testing::internal::CaptureStderr();
            const long sums = tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
            said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(sums, refused ? BKR_ERR_IO : 0) << said;
        }
    }
}

// An entry whose lines stand in two months agrees with itself yet leaves each of those months
// out of balance: the account totals, which see only the months, name the entry by that rule.
TEST_F(RuleKamoku, AnEntrySplitOverTwoMonthsIsRefusedByItsLines) {
    Exec(
        "UPDATE journal_lines SET credit_amount = 90000, compound_code = 18 WHERE txn_no = 5; "
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, credit_code, "
        "credit_amount, compound_code) VALUES (7, 5, 2, 20240715, 4, 1110000, 10000, 18)");
    ClRuleKamoku rule;
    rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
    ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rule.MoveReady(1, 0, 0, m_year, nullptr, 0), BKR_ERR_IO);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("journal_lines of the row data_no 7, txn_no 5 breaks a rule of the books: "
                        "the lines of an entry (one txn_no) share its date and its month "
                        "position; its lines are dated 20240615 to 20240715 at month_pos 3 to 4"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("the debits and the credits of an entry"), std::string::npos) << said;
}

// The account totals take their sums from the journal's one read, which holds every line and
// entry to its rules: a book that breaks one is refused by the totals and by the journal
// questions alike, for the same reason, whichever way its mistake spans the rows.
TEST_F(RuleKamoku, EveryRuleOfTheLinesIsHeldByTheTotalsAsByTheJournalQuestions) {
    // Entry 5 as two credit lines of one date, which a case then spoils.
    const std::string compound =
        "UPDATE journal_lines SET credit_amount = 90000, compound_code = 18 WHERE txn_no = 5; "
        "INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, credit_code, "
        "credit_amount, compound_code) VALUES (7, 5, 2, 20240615, 3, 1110000, 10000, 18); ";
    const struct {
        const char* mistake;
        std::string sql;
        const char* reason;
    } cases[] = {
        {"two entries of one month out by opposite amounts",
         "UPDATE journal_lines SET credit_amount = credit_amount + 10000 WHERE txn_no = 2; "
         "UPDATE journal_lines SET credit_amount = credit_amount - 10000 WHERE txn_no = 1; "
         "UPDATE journal_lines SET entry_date = 20240510, month_pos = 2 WHERE txn_no = 1",
         "txn_no 1 breaks a rule of the books: the debits and the credits of an entry"},
        {"a compound entry over two dates of one month",
         compound +
             "UPDATE journal_lines SET entry_date = 20240616 WHERE txn_no = 5 AND line_no = 2",
         "txn_no 5 breaks a rule of the books: the lines of an entry (one txn_no) share its date"},
        {"compound codes mixed",
         compound + "UPDATE journal_lines SET compound_code = 33 WHERE "
                    "txn_no = 5 AND line_no = 2",
         "txn_no 5 breaks a rule of the books: every line of an entry carries the entry's "
         "compound code"},
        {"compound code 0 on a compound entry",
         compound + "UPDATE journal_lines SET compound_code = 0 WHERE txn_no = 5",
         "txn_no 5 breaks a rule of the books: every line of an entry carries the entry's "
         "compound code"},
        {"a reduced-rate mark on a 10 % line",
         "INSERT INTO journal_tax_marks VALUES (7, 2, 1, 1, 0, 0, 0)",
         "line_no 1 breaks a rule of the books: a reduced-rate mark stands on a side whose rate is "
         "8"},
        {"a mark of a line that does not exist",
         "INSERT INTO journal_tax_marks VALUES (7, 9, 1, 0, 0, 0, 0)",
         "txn_no 9, line_no 1 breaks a rule of the books: a row of marks belongs to a line"},
        {"a no-invoice mark on a sale",
         "INSERT INTO journal_tax_marks VALUES (7, 1, 1, 0, 0, 0, 1)",
         "txn_no 1, line_no 1 breaks a rule of the books: a no-invoice mark belongs to a purchase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        ClBkrConnect::Inst()->Terminate();
        Exec(kFixtureJournal);
        Exec(c.sql);
        std::string reasons[2];
        for (int reader = 0; reader < 2; ++reader) {
            ClBkrConnect::Inst()->Terminate();
            ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
            m_data = books::GetSet<ClSetData>();
            ::testing::internal::CaptureStderr();
            long result = 0;
            if (reader == 0) {
                ClRuleKamoku rule;
                rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
                EXPECT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
                result = rule.MoveReady(1, 0, 0, m_year, nullptr, 0);
            } else {
                ClRuleShohizeiShinkoku tax;
                tax.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
                EXPECT_EQ(tax.SetCurDataID(m_data->GetSelectedInfo()), 0);
                StTAXREPORTRATEINFO rates[15] = {};
                StTAXREPORTBUSINESSTYPEINFO types[30] = {};
                result = tax.SumTax(1, nullptr, rates, types, 0, 0, 0);
            }
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, BKR_ERR_IO) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            reasons[reader] = books::FirstBrokenRule();
        }
        EXPECT_NE(reasons[0], "");
        EXPECT_EQ(reasons[0], reasons[1]);
    }
}
