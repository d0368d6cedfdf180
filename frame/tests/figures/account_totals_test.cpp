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

// Books for a single data set: a twelve-month period starting in April, the user the fixture
// connects as, thirteen accounts whose seq runs 1 to 13 in code order, and one journal line.
constexpr const char8_t* kBooks =
    u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end)
  VALUES (1, x'01000000000000000000000000000000', '株式会社一', 20240401, 20250331);
INSERT INTO users VALUES ('ichi', '', 1, 1);
INSERT INTO accounts(data_no, code, seq, formal_name, name, kind, side, class_code, hidden) VALUES
  (1, 1000000, 1, '資産の部', '資産の部', 2, 1, 0x80800000, 0),
  (1, 1100000, 2, '流動資産', '流動資産', 2, 1, 0x80880000, 0),
  (1, 1110000, 3, '現金', '現金', 0, 1, 2156429328, 0),
  (1, 3000000, 4, '純資産の部', '純資産の部', 2, 2, 0x80200000, 0),
  (1, 3900000, 5, '負債・純資産合計', '負債・純資産合計', 2, 2, 0x80100000, 0),
  (1, 4000000, 6, '売上高', '売上高', 2, 2, 0x40888000, 0),
  (1, 4010000, 7, '売上高', '売上', 0, 2, 1082687744, 0),
  (1, 4200000, 8, '売上総利益', '売上総利益', 2, 2, 0x40880008, 0),
  (1, 4900000, 9, '営業利益', '営業利益', 2, 2, 0x40880000, 0),
  (1, 5900000, 10, '経常利益', '経常利益', 2, 2, 0x40800000, 0),
  (1, 6900000, 11, '税引前当期純利益', '税引前当期純利益', 2, 2, 0x40200080, 0),
  (1, 7900000, 12, '当期純利益', '当期純利益', 2, 2, 0x40200040, 0),
  (1, 7920000, 13, '当期未処分利益', '当期未処分利益', 2, 2, 0x40200010, 0);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, credit_code, credit_amount) VALUES
  (1, 1, 1, 20240405, 1, 1110000, 500000, 4010000, 500000);
)SQL";

class AccountTotals : public link_test::TestBooks {
protected:
    // The user name matches the row inserted into users.
    AccountTotals() : TestBooks("ichi") {}

    void SetUp() override {
        TestBooks::SetUp();
        // Each step returns on a fatal failure, so later steps never run against half-built books.
        if (HasFatalFailure()) return;
        Exec(kBooks);
        if (HasFatalFailure()) return;
        m_data = Connect();
        ASSERT_FALSE(HasFailure());
        // A window from month 4 to month 3, covering the data set's whole year.
        frame::MakeFindInfo(m_window, &m_data, 4, 3);
    }

    StDATAINFO m_data{};
    StFINDINFO m_window[frame::kMonthWindowSize]{};
};

TEST_F(AccountTotals, EveryRecordInTheBooksOrderWithAPulseBeforeEach) {
    int pulses = 0;
    std::vector<std::pair<int, int>> seen;  // the pulses before a record, its code
    // The pulse callback only counts; the record callback pairs the count so far with each
    // record's code.
    frame::WalkAccountTotals({.window = m_window, .data = &m_data, .pulse = [&] { ++pulses; }},
                             [&](const StKAMOKUSUMINFO& total) {
                                 seen.emplace_back(pulses, static_cast<int>(total.code));
                             });
    // Counts 1 to 13 show exactly one pulse before each record, and the codes arrive in seq order.
    const std::vector<std::pair<int, int>> expected = {
        {1, 1000000},  {2, 1100000},  {3, 1110000}, {4, 3000000}, {5, 3900000},
        {6, 4000000},  {7, 4010000},  {8, 4200000}, {9, 4900000}, {10, 5900000},
        {11, 6900000}, {12, 7900000}, {13, 7920000}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AccountTotals, ARefusedStepRaisesTheProgramsKindAndWords) {
    // A data set the books do not hold: the rule cannot ready the window.
    StDATAINFO unknown = m_data;
    // Changing the id's last byte gives a data set that the books do not hold.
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
            // Reached only if the walk returns instead of throwing.
            ADD_FAILURE() << c.failure << ": no fault";
        } catch (const frame::Fault& fault) {
            EXPECT_EQ(fault.kind, c.kind);
            // rfind at position 0 tests a prefix. The reason must start with the caller's words,
            // then the refused step, then a minus sign that opens the books' answer.
            EXPECT_EQ(
                fault.reason.rfind(std::string(c.failure) + ": the walk's start answered -", 0), 0u)
                << fault.reason;
        }
        // The fault comes before any record reaches the callback.
        EXPECT_EQ(taken, 0) << c.failure;
    }
}

}  // namespace
