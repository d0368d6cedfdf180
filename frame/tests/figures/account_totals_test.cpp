// The walk over the account totals that the summing programs share: every record of the window
// in the books' order with a pulse before each, and a step the books refuse raised with the
// program's own kind and words, the step and the books' code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/figures/AccountTotals.h"
#include "frame/figures/FiscalMonths.h"
#include "link_test/TestBooks.h"

namespace {

constexpr const char8_t* kBooks =
    u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end)
  VALUES (1, x'01000000000000000000000000000000', '株式会社一', 20240401, 20250331);
INSERT INTO users VALUES ('ichi', '', 1, 1);
INSERT INTO accounts(data_no, code, seq, formal_name, name, kind, side, class_code, hidden) VALUES
  (1, 1110000, 1, '現金', '現金', 0, 1, 2156429328, 0),
  (1, 4010000, 2, '売上高', '売上', 0, 2, 1082687744, 0);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount) VALUES
  (1, 1, 1, 20240405, 1, 1110000, 500000, 4010000, 500000);
)SQL";

class AccountTotals : public link_test::TestBooks {
protected:
    AccountTotals() : TestBooks("ichi") {}

    void SetUp() override {
        TestBooks::SetUp();
        if (HasFatalFailure()) return;
        Exec(kBooks);
        if (HasFatalFailure()) return;
        m_data = Connect();
        ASSERT_FALSE(HasFailure());
        frame::MakeFindInfo(m_window, &m_data, 4, 3);
    }

    StDATAINFO m_data{};
    StFINDINFO m_window[frame::kMonthWindowSize]{};
};

TEST_F(AccountTotals, EveryRecordInTheBooksOrderWithAPulseBeforeEach) {
    int pulses = 0;
    std::vector<std::pair<int, int>> seen;  // the pulses before a record, its code
    frame::WalkAccountTotals({.window = m_window, .data = &m_data, .pulse = [&] { ++pulses; }},
                             [&](const StKAMOKUSUMINFO& total) {
                                 seen.emplace_back(pulses, static_cast<int>(total.code));
                             });
    const std::vector<std::pair<int, int>> expected = {{1, 1110000}, {2, 4010000}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AccountTotals, ARefusedStepRaisesTheProgramsKindAndWords) {
    // A data set the books do not hold: the rule cannot ready the window.
    StDATAINFO unknown = m_data;
    unknown.dataId[15] = 0x7f;
    const struct {
        frame::FaultKind kind;
        const char* failure;
    } cases[] = {
        {frame::FaultKind::Books, "the account totals cannot be read"},
        {frame::FaultKind::Aggregation, "the refund statements cannot be summed"},
    };
    for (const auto& c : cases) {
        int taken = 0;
        try {
            frame::WalkAccountTotals({.window = m_window,
                                      .data = &unknown,
                                      .kind = c.kind,
                                      .failure = c.failure,
                                      .pulse = nullptr},
                                     [&](const StKAMOKUSUMINFO&) { ++taken; });
            ADD_FAILURE() << c.failure << ": no fault";
        } catch (const frame::Fault& fault) {
            EXPECT_EQ(fault.kind, c.kind);
            EXPECT_EQ(
                fault.reason.rfind(std::string(c.failure) + ": the walk's start answered -", 0), 0u)
                << fault.reason;
        }
        EXPECT_EQ(taken, 0) << c.failure;
    }
}

}  // namespace
