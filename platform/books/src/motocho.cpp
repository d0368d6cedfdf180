/*
 * ClRuleMotocho gathers the ledger lines of one account into m_lines and then hands them out one
 * at a time. MoveReady turns the find conditions into a bitmask of month positions, selects the
 * account's lines over a date range with one UNION query, takes tax out of each amount and fills
 * in a single counter account for one-sided lines of compound entries. GetCount, SetMovePos,
 * MoveFirst and MoveNext read m_lines through the cursor m_pos. Each of them refuses with
 * BKR_ERR_NO_OBJECT until MoveReady has set m_ready. MoveFinish, which MoveReady also calls first,
 * drops everything.
 */
#include <cstring>
#include <string>

#include "books/BkrLedger.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

// Month positions 13, 14, 16 and 17 are absent, so no condition can ever select them.
constexpr int kPositions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18};
constexpr int kInterimPosition = 15;
constexpr int kInterimMonth = 6;

// The month positions the conditions take, as bits; nullopt for a list these books cannot
// evaluate.
std::optional<std::int64_t> PositionMask(const StFINDINFO* conditions, std::int32_t code) {
    // Bit n of the mask stands for month position n. For example, a condition "item 17 <= 3" sets
    // bits 1 to 3, giving 14.
    std::int64_t mask = 0;
    for (int pos : kPositions) {
        // With no conditions, every listed position is taken.
        if (conditions == nullptr) {
            mask |= std::int64_t{1} << pos;
            continue;
        }
        std::optional<bool> ok =
            books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                // Item 17 is answered with the position being tried and item 2 with the account
                // code; any other item is left undecided.
                if (item == 17) return pos;
                if (item == 2) return code;
                return std::nullopt;
            });
        // One undecided position makes the whole list unusable, rather than dropping that position
        // silently.
        if (!ok) return std::nullopt;
        if (*ok) mask |= std::int64_t{1} << pos;
    }
    return mask;
}

// Own lines on either side, then the tax other accounts leave with a provisional tax account.
// ?2..?3 the account's codes, ?4..?5 the days, ?6 the month positions as bits, ?7/?8 non-zero
// when the account is the provisional tax account of its side.
// Each arm names only the columns a ledger line carries: the sort holds every row it orders.
constexpr const char* kLedgerSql = R"SQL(
SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
       debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
       side
FROM (
  SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
         debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
         2 AS side
    FROM journal_lines WHERE data_no = ?1 AND debit_code BETWEEN ?2 AND ?3
  UNION ALL
  SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
         debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
         1 AS side
    FROM journal_lines WHERE data_no = ?1 AND credit_code BETWEEN ?2 AND ?3
  UNION ALL
  SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
         debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
         2 AS side
    FROM journal_lines
   WHERE ?7 <> 0 AND data_no = ?1 AND debit_tax <> 0 AND debit_code NOT BETWEEN ?2 AND ?3
  UNION ALL
  SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
         debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
         1 AS side
    FROM journal_lines
   WHERE ?8 <> 0 AND data_no = ?1 AND credit_tax <> 0 AND credit_code NOT BETWEEN ?2 AND ?3
)
WHERE entry_date BETWEEN ?4 AND ?5 AND ((?6 >> month_pos) & 1) = 1
ORDER BY entry_date, txn_no, line_no, side DESC
)SQL";

}  // namespace

long ClRuleMotocho::MoveReady(const StFINDINFO* conditions, const StORDERINFO*,
                              const StMOTOCHOHYOJIINFO* display, int) {
    // Clearing first means that any early return below leaves m_ready false, so the cursor methods
    // refuse.
    MoveFinish();
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return BKR_ERR_NO_OBJECT;
    if (display == nullptr) return BKR_ERR_ARGUMENT;
    const std::int32_t code = display->code;
    if (code <= 0) return BKR_ERR_ARGUMENT;
    std::optional<std::int64_t> mask = PositionMask(conditions, code);
    if (!mask) return BKR_ERR_ARGUMENT;
    // As in the account totals, an interim closing entry belongs to the sixth month unless the
    // conditions take the interim closing itself; the days then decide.
    if (display->interim == 1 || (*mask & (std::int64_t{1} << kInterimMonth)) != 0) {
        *mask |= std::int64_t{1} << kInterimPosition;
    }

    // A code ending in four zeros stands for the account with all its sub-accounts. For example,
    // 1230000 reads 1230000 to 1239999, while 1230005 reads only itself.
    const bool wholeAccount = code % 10000 == 0;
    const std::int64_t low = code;
    const std::int64_t high = wholeAccount ? code + 9999 : code;
    sqlite3* db = session.Db();
    std::int64_t taxPaid = 0, taxReceived = 0;
    {
        Stmt q(db, "SELECT tax_paid_code, tax_received_code FROM data_sets WHERE data_no = ?1");
        q.Bind(1, m_dataNo);
        // A data number with no data_sets row is treated as no object, not as an I/O failure.
        if (q.Step() != SQLITE_ROW) return BKR_ERR_NO_OBJECT;
        taxPaid = q.Int(0);
        taxReceived = q.Int(1);
    }
    // A zero tax code never counts as own, so ?7 and ?8 stay 0 and the two tax arms of the query
    // return nothing.
    auto isOwn = [&](std::int64_t tax) { return tax != 0 && tax >= low && tax <= high; };

    // Every account's lines lie scattered over the whole journal.
    session.MapForWalks();
    Stmt q(db, kLedgerSql);
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, m_dataNo).Bind(2, low).Bind(3, high);
    // A last day of 0 means no upper bound.
    q.Bind(4, display->firstDay).Bind(5, display->lastDay != 0 ? display->lastDay : 99991231);
    q.Bind(6, *mask).Bind(7, isOwn(taxPaid) ? 1 : 0).Bind(8, isOwn(taxReceived) ? 1 : 0);
    int rc;
    // A line whose debit and credit both fall in the range comes back twice. Because of "side
    // DESC", the debit row (side 2) comes first.
    while ((rc = q.Step()) == SQLITE_ROW) {
        Line l;
        l.txnNo = static_cast<std::int32_t>(q.Int(0));
        l.lineNo = static_cast<std::int32_t>(q.Int(1));
        l.date = static_cast<std::int32_t>(q.Int(2));
        l.monthPos = static_cast<std::int16_t>(q.Int(3));
        l.compound = static_cast<BYTE>(q.Int(4));
        l.debitCode = static_cast<std::int32_t>(q.Int(5));
        l.debitDept = static_cast<std::int32_t>(q.Int(6));
        // The books keep amounts with their tax; the ledger line carries them without.
        l.debitTax = q.Int(8);
        l.creditCode = static_cast<std::int32_t>(q.Int(9));
        l.creditDept = static_cast<std::int32_t>(q.Int(10));
        l.creditTax = q.Int(12);
        // Both amounts are converted even though only one side is the account's own; a failure on
        // either side empties the list.
        if (!books::LessTax(q.Int(7), l.debitTax, &l.debitAmount) ||
            !books::LessTax(q.Int(11), l.creditTax, &l.creditAmount)) {
            m_lines.clear();
            return BKR_ERR_FAILED;
        }
        // A description that cannot be written in CP932 marks the statement, so its next Step
        // fails and the loop ends in BKR_ERR_IO below.
        l.description = q.Cp932(13);
        l.side = static_cast<BYTE>(q.Int(14));
        m_lines.push_back(std::move(l));
    }
    // Anything other than SQLITE_DONE, including a type mismatch, discards the partial list.
    if (rc != SQLITE_DONE) {
        m_lines.clear();
        return BKR_ERR_IO;
    }
    // A line of a compound entry that books one side only has the entry's other side as its
    // counter account when that side is a single account, as the product's ledger shows it.
    Stmt debits(db,
                "SELECT MIN(debit_code), MAX(debit_code) FROM journal_lines "
                "WHERE data_no = ?1 AND txn_no = ?2 AND debit_code <> 0");
    // Both statements are prepared once and rebound for each line that needs them.
    Stmt credits(db,
                 "SELECT MIN(credit_code), MAX(credit_code) FROM journal_lines "
                 "WHERE data_no = ?1 AND txn_no = ?2 AND credit_code <> 0");
    if (!debits.Ok() || !credits.Ok()) {
        m_lines.clear();
        return BKR_ERR_IO;
    }
    // The aggregate always yields one row. Its MIN is NULL when the other side has no non-zero
    // codes, and MIN equals MAX only when every line of the entry names the same account. In any
    // other case the code is left at 0, and the lambda returns true.
    auto single = [&](Stmt& q, std::int32_t txn, std::int32_t* code) {
        // Resetting is needed so the same prepared statement can be stepped again for the next
        // transaction.
        q.Reset();
        q.Bind(1, m_dataNo).Bind(2, txn);
        int step = q.Step();
        if (step != SQLITE_ROW) return step == SQLITE_DONE;
        if (!q.IsNull(0) && q.Int(0) == q.Int(1)) *code = static_cast<std::int32_t>(q.Int(0));
        return true;
    };
    for (Line& l : m_lines) {
        bool ok = true;
        // Side 1 is the credit row, so its counter account is the debit side, and the other way
        // round on the next line.
        if (l.side == 1 && l.debitCode == 0) ok = single(debits, l.txnNo, &l.debitCode);
        if (l.side == 2 && l.creditCode == 0) ok = single(credits, l.txnNo, &l.creditCode);
        if (!ok) {
            m_lines.clear();
            return BKR_ERR_IO;
        }
    }
    m_ready = true;
    return BKR_OK;
}

long ClRuleMotocho::GetCount(const StFINDINFO*, const StMOTOCHOHYOJIINFO*, long* count, int) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    *count = static_cast<long>(m_lines.size());
    return BKR_OK;
}

long ClRuleMotocho::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // A position equal to the count is allowed; the next MoveNext then returns BKR_NO_RECORD.
    if (pos < 0 || static_cast<std::size_t>(pos) > m_lines.size()) return BKR_ERR_ARGUMENT;
    m_pos = static_cast<std::size_t>(pos);
    return BKR_OK;
}

// MoveFirst rewinds and reads the first line, so it also returns BKR_NO_RECORD when the list is
// empty.
long ClRuleMotocho::MoveFirst(StMOTOCHOINFO* out) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    m_pos = 0;
    return MoveNext(out);
}

long ClRuleMotocho::MoveNext(StMOTOCHOINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // m_pos only advances on success, so repeated calls past the end keep returning BKR_NO_RECORD.
    if (m_pos >= m_lines.size()) return BKR_NO_RECORD;
    const Line& l = m_lines[m_pos++];
    // Zero-filling leaves every field that is not set below at 0.
    std::memset(out, 0, sizeof *out);
    StSWKTINFO& s = out->line;
    s.dataNo = static_cast<std::int32_t>(m_dataNo);
    s.txnNo = l.txnNo;
    // The entry's number is given as its transaction number.
    s.number = l.txnNo;
    s.lineNo = l.lineNo;
    s.date = l.date;
    s.monthPos = l.monthPos;
    s.compound = l.compound;
    s.debitCode = l.debitCode;
    s.debitDept = l.debitDept;
    s.debitAmount = l.debitAmount;
    s.debitTax = l.debitTax;
    s.creditCode = l.creditCode;
    s.creditDept = l.creditDept;
    s.creditAmount = l.creditAmount;
    s.creditTax = l.creditTax;
    // The description is cut to fit the fixed field, with a terminating zero kept.
    books::CopyField(s.description, sizeof s.description, l.description);
    out->side = l.side;
    return BKR_OK;
}

long ClRuleMotocho::MoveFinish() {
    m_lines.clear();
    // shrink_to_fit gives the memory back, not just the elements, because a ledger can be large.
    m_lines.shrink_to_fit();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
