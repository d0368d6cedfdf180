// A small home with hand-made books, built fresh for each test.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "books/BkrBCore.h"
#include "books/BkrLink.h"
#include "link_test/TestBooks.h"

namespace fs = std::filesystem;

using link_test::Y;

// The base fixture is built with the user "tanaka", whose users row below selects data set 7. Each
// test then starts from that data set's accounts, departments, opening balances and
// five-transaction journal.
class BooksHome : public link_test::TestBooks {
protected:
    BooksHome() : TestBooks("tanaka") {}

    void SetUp() override {
        TestBooks::SetUp();
        // A fatal failure in the base setup leaves no books to write into, so the fixture SQL is
        // skipped rather than run against nothing.
        if (HasFatalFailure()) return;
        // The data set and accounts go in first, because every journal row names data_no 7 and the
        // fixture's account codes.
        Exec(kFixture);
        // The journal script deletes the marks and lines before inserting them, so a test can run
        // it again to get the starting journal back.
        Exec(kFixtureJournal);
    }

    // Opens the link connection and the data set the user has selected.
    void OpenSelected() {
        // These ASSERTs return only from this helper, so a caller that must not go on without a
        // data set has to check HasFatalFailure itself.
        ASSERT_EQ(ClBkrConnect::Inst()->Initiate(), 0);
        // The returned object is cast to ClSetData without a check; a null is caught by the next
        // line.
        m_data = static_cast<ClSetData*>(ClDataMgr::Inst()->GetSetObject(5, 1));
        ASSERT_NE(m_data, nullptr);
    }
    // Binds a rule or saved-record object to the selected data set.
    template <class Rule>
    void Bind(Rule& rule) {
        // Bind reads m_data, so OpenSelected must have succeeded first. The set manager is
        // attached before SetCurDataID, the same order the tests use when they bind a rule by
        // hand.
        rule.AttachSetMgr(ClDataMgr::Inst()->GetSetMgr());
        ASSERT_EQ(rule.SetCurDataID(m_data->GetSelectedInfo()), 0);
    }

    // Stays null until OpenSelected finds the selected data set.
    ClSetData* m_data = nullptr;

    // Test SQL is UTF-8, as the books' text is. One corporation, April to March with interim
    // closing; provisional tax accounts 1190000 (paid) and 2140000 (received). Amounts are
    // ten-thousandths of a yen.
    static constexpr const char8_t* kFixture =
        u8R"SQL(
INSERT INTO data_sets(data_no, data_id, company_name, period_start, period_end, interim_closing,
                      form, companies_act, tax_inclusive, tax_paid_code, tax_received_code)
  VALUES (7, x'00112233445566778899AABBCCDDEEFF', '株式会社テスト', 20240401, 20250331, 1, 0, 1,
          0, 1190000, 2140000);
INSERT INTO users VALUES ('tanaka', '田中', 3, 7), ('nobody', '', 0, 99);
INSERT INTO accounts(data_no, code, seq, formal_name, kind, side, class_code) VALUES
  (7, 1000000, 1, '資産の部', 2, 1, 0x80800000),
  (7, 1100000, 2, '流動資産', 2, 1, 0x80880000),
  (7, 1110000, 3, '現金', 0, 1, 0x80888010),
  (7, 1120000, 4, '普通預金', 0, 1, 0x80888020),
  (7, 1120001, 5, 'Ａ銀行', 1, 1, 0),
  (7, 1120002, 6, 'Ｂ銀行', 1, 1, 0),
  (7, 1190000, 7, '仮払消費税', 0, 1, 0x80880810),
  (7, 2000000, 8, '負債の部', 2, 2, 0x80400000),
  (7, 2100000, 9, '流動負債', 2, 2, 0x80480000),
  (7, 2140000, 10, '仮受消費税', 0, 2, 0x80484010),
  (7, 3000000, 11, '純資産の部', 2, 2, 0x80200000),
  (7, 3010000, 12, '資本金', 0, 2, 0x80280100),
  (7, 3020000, 13, '繰越利益剰余金', 0, 2, 0x80202010),
  (7, 3900000, 14, '負債・純資産合計', 2, 2, 0x80100000),
  (7, 4000000, 15, '売上高', 2, 2, 0x40888000),
  (7, 4010000, 16, '売上', 0, 2, 0x40888100),
  (7, 4200000, 17, '売上総利益', 2, 2, 0x40880008),
  (7, 4300000, 18, '販売費及び一般管理費', 2, 1, 0x40882000),
  (7, 4310000, 19, '消耗品費', 0, 1, 0x40882000),
  (7, 4900000, 20, '営業利益', 2, 2, 0x40880000),
  (7, 5900000, 21, '経常利益', 2, 2, 0x40800000),
  (7, 6900000, 22, '税引前当期純利益', 2, 2, 0x40200080),
  (7, 7900000, 23, '当期純利益', 2, 2, 0x40200040),
  (7, 7910000, 24, '前期繰越利益', 2, 2, 0x40200020),
  (7, 7920000, 25, '当期未処分利益', 2, 2, 0x40200010);
INSERT INTO departments(data_no, code, seq, name, parent_code) VALUES
  (7, 1, 1, '本社', 0), (7, 2, 2, '営業部', 1), (7, 3, 3, '工場', 0);
INSERT INTO opening_balances(data_no, code, debit_amount, credit_amount) VALUES
  (7, 1110000, 1000000, 0), (7, 1120001, 2000000, 0),
  (7, 3010000, 0, 2500000), (7, 3020000, 0, 500000);
)SQL";
    // The fixture's journal, which a test that spoiled it writes anew.
    static constexpr const char8_t* kFixtureJournal =
        u8R"SQL(
DELETE FROM journal_tax_marks; DELETE FROM journal_lines;
INSERT INTO journal_lines(data_no, txn_no, line_no, entry_date, month_pos,
    debit_code, debit_dept, debit_amount, debit_tax, credit_code, credit_amount, credit_tax) VALUES
  (7, 1, 1, 20240410, 1, 1110000, 0, 11000000, 0, 4010000, 11000000, 1000000),
  (7, 2, 1, 20240520, 2, 4310000, 1, 3300000, 300000, 1120002, 3300000, 0),
  (7, 3, 1, 20240930, 15, 1120001, 0, 500000, 0, 1110000, 500000, 0),
  (7, 4, 1, 20250331, 18, 4310000, 2, 200000, 0, 1110000, 200000, 0),
  (7, 5, 1, 20240615, 3, 1120001, 3, 100000, 0, 4010000, 100000, 0);
-- The taxed sides: a taxable sale and a taxable purchase at 10 %.
UPDATE journal_lines SET credit_tax_class = 10, credit_tax_rate = 10 WHERE txn_no = 1;
UPDATE journal_lines SET debit_tax_class = 21, debit_tax_rate = 10 WHERE txn_no = 2;
)SQL";
};

// Another program that holds the books locked (an exclusive transaction of a second process)
// until it is let go of or destroyed.
class BooksLockedElsewhere {
public:
    // A forked child opens the books and begins an exclusive transaction, reports the outcome as
    // one byte, then blocks until LetGo writes to m_done. If a pipe cannot be made, m_holder stays
    // -1 and Locked() is false.
    explicit BooksLockedElsewhere(const fs::path& db) {
        if (pipe(m_ready) != 0 || pipe(m_done) != 0) return;
        m_holder = fork();
        // Only the child sees 0 from fork; it takes this branch and never leaves it.
        if (m_holder == 0) {
            sqlite3* handle = nullptr;
            const bool locked =
                sqlite3_open(db.c_str(), &handle) == SQLITE_OK &&
                sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            // 1 tells the parent the lock is held; 0 tells it opening or BEGIN EXCLUSIVE failed.
            char byte = locked ? 1 : 0;
            (void)!write(m_ready[1], &byte, 1);
            (void)!read(m_done[0], &byte, 1);
            // _exit skips the atexit handlers and stream flushes the child inherited from the test
            // process. Ending the process also ends its connection, which drops the lock.
            _exit(locked ? 0 : 1);
        }
        char byte = 0;
        // The parent blocks here until the child has reported, so Locked() is settled when the
        // constructor returns. A failed fork (-1) skips the read.
        m_locked = m_holder > 0 && read(m_ready[0], &byte, 1) == 1 && byte == 1;
    }
    // Letting go on destruction keeps the child from holding the books after the test ends.
    ~BooksLockedElsewhere() { LetGo(); }
    BooksLockedElsewhere(const BooksLockedElsewhere&) = delete;
    BooksLockedElsewhere& operator=(const BooksLockedElsewhere&) = delete;

    bool Locked() const { return m_locked; }
    // Writing one byte wakes the child, and waitpid returns once it has exited and the lock is
    // gone. Setting m_holder to -1 makes a second call, such as the destructor's after an explicit
    // LetGo, do nothing.
    void LetGo() {
        if (m_holder <= 0) return;
        char byte = 0;
        (void)!write(m_done[1], &byte, 1);
        int status = 0;
        waitpid(m_holder, &status, 0);
        m_holder = -1;
    }

private:
    // m_ready carries the child's report to the parent, and m_done carries the parent's release to
    // the child; index 0 is the read end, index 1 the write end.
    int m_ready[2] = {-1, -1}, m_done[2] = {-1, -1};
    // The child's pid in the parent; -1 when there is no child or it has been let go.
    pid_t m_holder = -1;
    bool m_locked = false;
};
