// Small books for the collector, with sums worked out by hand in the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "books/BkrCmn.h"
#include "frame/figures/FiscalMonths.h"
#include "link_test/TestBooks.h"
#include "statements/ListofItems.h"

namespace listofitems_test {

namespace fs = std::filesystem;

using link_test::Y;

// Data set 1: April to March with interim closing, tax-exclusive, provisional tax accounts
// 1190000 (paid) and 2140000 (received). Data set 2: a six-month year (April to September) with
// interim closing. Data set 3: no accounts. Users: one per data set. Amounts in yen * 10000.
constexpr const char8_t* kBooks =
    u8R"SQL(
DELETE FROM eras;
INSERT INTO eras VALUES (19890108, '平成', 'H'), (20190501, '令和', 'R');
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, interim_closing,
                      tax_paid_code, tax_received_code) VALUES
  (1, x'01000000000000000000000000000000', '株式会社一', 20240401, 20250331, 1, 1190000, 2140000),
  (2, x'02000000000000000000000000000000', '株式会社二', 20240401, 20240930, 1, 0, 0),
  (3, x'03000000000000000000000000000000', '株式会社三', 20240401, 20250331, 0, 0, 0);
INSERT INTO users VALUES ('ichi', '', 1, 1), ('ni', '', 2, 2), ('san', '', 3, 3);
INSERT INTO accounts(data_no, code, seq, formal_name, second_name, kind, side, class_code) VALUES
  (1, 1000000, 1, '資産の部', '資産合計', 2, 1, 0x80800000),
  (1, 1100000, 2, '流動資産', '流動資産合計', 2, 1, 0x80880000),
  (1, 1110000, 3, '現金', '', 0, 1, 0x80888010),
  (1, 1120000, 4, '普通預金', '', 0, 1, 0x80888020),
  (1, 1120001, 5, 'Ａ銀行', '', 1, 1, 0),
  (1, 1190000, 6, '仮払消費税', '', 0, 1, 0x80880810),
  (1, 2000000, 7, '負債の部', '負債合計', 2, 2, 0x80400000),
  (1, 2100000, 8, '流動負債', '流動負債合計', 2, 2, 0x80480000),
  (1, 2140000, 9, '仮受消費税', '', 0, 2, 0x80484010),
  (1, 3000000, 10, '純資産の部', '純資産合計', 2, 2, 0x80200000),
  (1, 3020000, 11, '繰越利益剰余金', '', 0, 2, 0x80202010),
  (1, 3900000, 12, '負債・純資産合計', '負債・純資産合計', 2, 2, 0x80100000),
  (1, 4000000, 13, '売上高', '売上高合計', 2, 2, 0x40888000),
  (1, 4010000, 14, '売上', '売上高計', 0, 2, 0x40888100),
  (1, 4200000, 15, '売上総利益', '売上総利益', 2, 2, 0x40880008),
  (1, 4300000, 16, '販売費及び一般管理費', '販売費及び一般管理費合計', 2, 1, 0x40882000),
  (1, 4310000, 17, '消耗品費', '', 0, 1, 0x40882000),
  (1, 4900000, 18, '営業利益', '営業利益', 2, 2, 0x40880000),
  (1, 5900000, 19, '経常利益', '経常利益', 2, 2, 0x40800000),
  (1, 6900000, 20, '税引前当期純利益', '税引前当期純利益', 2, 2, 0x40200080),
  (1, 7900000, 21, '当期純利益', '当期純利益', 2, 2, 0x40200040),
  (1, 7910000, 22, '前期繰越利益', '', 2, 2, 0x40200020),
  (1, 7920000, 23, '当期未処分利益', '当期未処分利益', 2, 2, 0x40200010);
INSERT INTO accounts SELECT 2, code, seq, formal_name, name, second_name, kind, side, class_code,
  hidden, special FROM accounts WHERE data_no = 1;
INSERT INTO opening_balances(data_no, code, debit_amount, credit_amount) VALUES
  (1, 1110000, 10000000, 0), (1, 1120001, 50000000, 0), (1, 3020000, 0, 60000000),
  (2, 1110000, 1000000, 0), (2, 3020000, 0, 1000000);
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos, debit_code,
    debit_amount, debit_tax, credit_code, credit_amount, credit_tax, description) VALUES
  (1, 1, 1, 20240405, 1, 1110000, 11000000, 0, 4010000, 11000000, 1000000, '店頭売上'),
  (1, 2, 1, 20240510, 2, 4310000, 3300000, 300000, 1110000, 3300000, 0, '文具'),
  (1, 3, 1, 20240720, 4, 1110000, 5000000, 0, 4010000, 5000000, 0, '店頭売上'),
  (1, 4, 1, 20240930, 15, 4310000, 400000, 0, 1110000, 400000, 0, '中間整理'),
  (1, 5, 1, 20250331, 18, 4310000, 600000, 0, 1110000, 600000, 0, '期末整理'),
  (1, 6, 1, 20240615, 3, 1120001, 2000000, 0, 1110000, 2000000, 0, '預入'),
  (2, 1, 1, 20240501, 2, 1110000, 500000, 0, 4010000, 500000, 0, ''),
  (2, 2, 1, 20240930, 15, 4310000, 50000, 0, 1110000, 50000, 0, ''),
  (2, 3, 1, 20240930, 18, 4310000, 70000, 0, 1110000, 70000, 0, '');
-- The taxed sides: a taxable sale and a taxable purchase at 10 %.
UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 10 WHERE data_no = 1 AND txn_no = 1;
UPDATE journal_lines SET debit_tax_class = 21, debit_tax_rate = 10 WHERE data_no = 1 AND txn_no = 2;
)SQL";

// Seeds each test's books with kBooks once the base setup has run. A test must call Connect, then
// Window, then Collect, in that order: Window reads the m_data that Connect copies, and Collect
// reads the m_window that Window fills.
class CollectorBooks : public link_test::TestBooks {
protected:
    void SetUp() override {
        TestBooks::SetUp();
        // If the base setup hit a fatal assertion, the seed SQL is not run, so that one failure
        // does not also surface as a string of SQL errors.
        if (HasFatalFailure()) return;
        Exec(kBooks);
    }

    // Opens the books as `user` and keeps the data set that user works on.
    void Connect(const char* user) {
        // The user is chosen through the environment. The last argument 1 overwrites any value
        // left by an earlier Connect, so a test can switch users after Terminate.
        setenv("LINK_USER", user, 1);
        // An ASSERT inside this helper returns only from Connect, not from the test. The calling
        // test keeps running after a failure here, though the failure is still recorded.
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        auto* set = books::GetSet<ClSetData>();
        ASSERT_NE(set, nullptr);
        // The selected data set is copied by value into m_data, so the fixture keeps it after the
        // pointer's owner moves on.
        m_data = *set->GetSelectedInfo();
    }

    // The window of calendar months from..to, as the controller builds it.
    void Window(short from, short to) { frame::MakeFindInfo(m_window, &m_data, from, to); }

    // Aggregates with a null progress dialog, then reads every account's ledger lines into
    // m_ledger as the writer would; 1, or 0 when the aggregation (its reason in m_fault) or a
    // ledger walk failed.
    int Collect(int taxInclusive = 0, int ledger = 0) {
        // Each call builds a fresh collector, but Collect never clears m_items or m_ledger. Tests
        // that collect twice clear both first, or the second run's items and lines would add to
        // the first run's.
        statements::ClaListofItems collector;
        collector.SetItemList(&m_items);
        collector.SetLedgerOption(ledger);
        // Clearing first means m_fault is empty after a success rather than holding an earlier
        // call's reason.
        m_fault.clear();
        try {
            // Only frame::Fault is turned into a 0 return; any other exception still reaches the
            // test and fails it.
            collector.AggregateAccounts(taxInclusive, m_window, &m_data);
        } catch (const frame::Fault& fault) {
            m_fault = fault.reason;
            return 0;
        }
        // m_position is updated only after a successful aggregation; after a fault it keeps the
        // previous call's value.
        m_position = collector.GetProgressPosition();
        if (ledger == 0) return 1;
        // Lines are appended in item order and in each walk's own order, so filtering m_ledger by
        // code keeps every account's lines in the order the walk gave them.
        for (const statements::StKESSANITEM& item : m_items) {
            // The callback returns true for every line so that the walk goes through to the end of
            // each account.
            auto keep = [this](const statements::StMOTOCHOLINE& line) {
                m_ledger.push_back(line);
                return true;
            };
            // A failed walk returns at once, leaving m_ledger with only the lines gathered up to
            // that point.
            if (!collector.WalkLedger(item, keep)) return 0;
        }
        return 1;
    }
    std::string m_fault;

    // A linear search that returns the first item with the code, or nullptr when there is none.
    // Several tests dereference the result without checking it.
    const statements::StKESSANITEM* Item(long code) const {
        for (const statements::StKESSANITEM& item : m_items) {
            if (item.code == code) return &item;
        }
        return nullptr;
    }

    StDATAINFO m_data{};
    // Holds the month window that Window builds from m_data. It stays zeroed until Window is
    // called.
    StFINDINFO m_window[frame::kMonthWindowSize]{};
    statements::ItemList m_items;
    std::vector<statements::StMOTOCHOLINE> m_ledger;
    double m_position = 0;
};

}  // namespace listofitems_test
