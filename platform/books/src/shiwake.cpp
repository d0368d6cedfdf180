/*
 * Reads one data set's journal lines from the books' SQLite tables into StSWKTINFO records, either
 * all at once or one at a time, and counts or tests lines through grouped SQL where it can.
 * MoveReady picks the mode: a forward cursor keeps a LineWalk that MoveNext steps, and any other
 * cursor type copies every matching line into m_lines, which MoveNext indexes. MoveReady first
 * calls MoveFinish, which clears both modes, so only one ready state exists at a time. Counting
 * and the business-type and tax-rate checks group lines by month and class and apply a window to
 * each group.
 */
#include <cstring>
#include <memory>
#include <string>

#include "books/BkrLedger.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

// LineOf reads positions 0 to 19 from these columns and 20 to 23 from kMarks or kNoMarks, so
// adding a column means adding it at the end or changing LineOf's indexes to match.
constexpr const char* kColumns =
    "SELECT j.txn_no, j.line_no, j.entry_date, j.month_pos, j.compound_code, j.debit_code, "
    "j.debit_dept, j.debit_amount, j.debit_tax, j.debit_tax_class, j.debit_tax_rate, "
    "j.debit_business_type, j.credit_code, j.credit_dept, j.credit_amount, j.credit_tax, "
    "j.credit_tax_class, j.credit_tax_rate, j.credit_business_type, j.description";
// The tax marks come from their own table; books made before it have none.
constexpr const char* kMarks =
    ", COALESCE(m.debit_reduced, 0), COALESCE(m.debit_no_invoice, 0), "
    "COALESCE(m.credit_reduced, 0), COALESCE(m.credit_no_invoice, 0) FROM journal_lines j "
    "LEFT JOIN journal_tax_marks m ON m.data_no = j.data_no AND m.txn_no = j.txn_no AND "
    "m.line_no = j.line_no WHERE j.data_no = ?1";
// Without the marks table the four mark columns are literal zeros, which keeps the row at the same
// 24 columns.
constexpr const char* kNoMarks = ", 0, 0, 0, 0 FROM journal_lines j WHERE j.data_no = ?1";

// Looks the table up in sqlite_master on every call; Start and CheckExistSwkByZeiRate choose their
// SQL from the answer.
bool HasMarks(sqlite3* db) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'journal_tax_marks'");
    return s.Step() == SQLITE_ROW;
}

// A transaction asked for by its number alone is read by its key instead of walking the books.
bool SingleTransaction(const StFINDINFO* c, std::int64_t* txn) {
    // Only a lone condition (connector 0) on item 6 with comparison 1 qualifies; any other list
    // falls back to the full walk, filtered line by line.
    if (c == nullptr || c->item != 6 || c->comparison != 1 || c->connector != 0) return false;
    // The number is read from value32 or value16 according to valueType 3 or 2; any other type
    // returns false and uses the full walk.
    if (c->valueType == 3) {
        *txn = c->value32;
    } else if (c->valueType == 2) {
        *txn = c->value16;
    } else {
        return false;
    }
    return true;
}

// False when an amount less its tax leaves 64 bits.
bool LineOf(const Stmt& q, long dataNo, StSWKTINFO& s) {
    // The record is reset first, so any field this function does not set stays at its zero value.
    s = StSWKTINFO{};
    s.dataNo = static_cast<std::int32_t>(dataNo);
    s.txnNo = static_cast<std::int32_t>(q.Int(0));
    s.number = s.txnNo;
    s.lineNo = static_cast<std::int32_t>(q.Int(1));
    s.date = static_cast<std::int32_t>(q.Int(2));
    s.monthPos = static_cast<std::int16_t>(q.Int(3));
    s.compound = static_cast<BYTE>(q.Int(4));
    s.debitCode = static_cast<std::int32_t>(q.Int(5));
    s.debitDept = static_cast<std::int32_t>(q.Int(6));
    // The stored amount includes the tax, so LessTax takes the tax off it: a stored 110000 with a
    // tax of 10000 gives an amount of 100000.
    const std::int64_t debitTax = q.Int(8);
    std::int64_t debitAmount = 0;
    if (!books::LessTax(q.Int(7), debitTax, &debitAmount)) return false;
    s.debitTax = debitTax;
    s.debitAmount = debitAmount;
    s.debitTaxClass = static_cast<BYTE>(q.Int(9));
    s.debitTaxRate = static_cast<BYTE>(q.Int(10));
    s.debitBusinessType = static_cast<BYTE>(q.Int(11));
    s.creditCode = static_cast<std::int32_t>(q.Int(12));
    s.creditDept = static_cast<std::int32_t>(q.Int(13));
    const std::int64_t creditTax = q.Int(15);
    std::int64_t creditAmount = 0;
    if (!books::LessTax(q.Int(14), creditTax, &creditAmount)) return false;
    s.creditTax = creditTax;
    s.creditAmount = creditAmount;
    s.creditTaxClass = static_cast<BYTE>(q.Int(16));
    s.creditTaxRate = static_cast<BYTE>(q.Int(17));
    s.creditBusinessType = static_cast<BYTE>(q.Int(18));
    // The description is fetched as CP932 text and passed with the field's size as its bound.
    books::CopyField(s.description, sizeof s.description, q.Cp932(19));
    s.debitReduced = static_cast<BYTE>(q.Int(20));
    s.debitNoInvoice = static_cast<BYTE>(q.Int(21));
    s.creditReduced = static_cast<BYTE>(q.Int(22));
    s.creditNoInvoice = static_cast<BYTE>(q.Int(23));
    return true;
}

}  // namespace

// The walk of one data set's lines in date, transaction and line order: the lines that meet
// `conditions` (all lines without), one at a time, never held together.
class LineWalk {
public:
    LineWalk(long dataNo, const StFINDINFO* conditions)
        : m_dataNo(dataNo), m_conditions(conditions) {}

    // 0 ready, -1004 without books or binding, -1000 when the query cannot be made.
    long Start() {
        Session& session = Session::Get();
        if (!session.IsOpen() || m_dataNo == 0) return BKR_ERR_NO_OBJECT;
        std::int64_t txn = 0;
        // A lone transaction number switches the query to a read by its key, with ?2 and ordering
        // by line. Otherwise every line of the data set is read in date, transaction and line
        // order and filtered in Next.
        m_single = SingleTransaction(m_conditions, &txn);
        std::string sql = kColumns;
        sql += HasMarks(session.Db()) ? kMarks : kNoMarks;
        sql += m_single ? " AND j.txn_no = ?2 ORDER BY j.line_no"
                        : " ORDER BY j.entry_date, j.txn_no, j.line_no";
        // The statement is kept in m_q because Next steps it across calls; it is destroyed along
        // with the walk.
        m_q = std::make_unique<Stmt>(session.Db(), sql.c_str());
        if (!m_q->Ok()) return BKR_ERR_IO;
        m_q->Bind(1, m_dataNo);
        if (m_single) m_q->Bind(2, txn);
        return BKR_OK;
    }

    // 0 with the next line, 5000 after the last, or the failure.
    long Next(StSWKTINFO& line) {
        // A finished statement would start over if stepped again.
        if (m_done) return BKR_NO_RECORD;
        int rc;
        while ((rc = m_q->Step()) == SQLITE_ROW) {
            if (!LineOf(*m_q, m_dataNo, line)) return BKR_ERR_FAILED;
            // A keyed read, or an absent condition list, needs no further test because the SQL has
            // already chosen the lines.
            if (m_single || m_conditions == nullptr) return BKR_OK;
            // EvalFind asks the callback for the value of each item it tests. The callback answers
            // transaction number (6), month position (17), and account code (2) and tax class (3)
            // for side 1 or 2; anything else gets nullopt.
            std::optional<bool> ok = books::EvalFind(
                m_conditions, [&](int item, int side) -> std::optional<std::int64_t> {
                    switch (item) {
                        case 6:
                            return std::int64_t{line.txnNo};
                        case 17:
                            return std::int64_t{line.monthPos};
                        case 2:
                            if (side == 1) return std::int64_t{line.debitCode};
                            if (side == 2) return std::int64_t{line.creditCode};
                            return std::nullopt;
                        case 3:
                            if (side == 1) return std::int64_t{line.debitTaxClass};
                            if (side == 2) return std::int64_t{line.creditTaxClass};
                            return std::nullopt;
                        default:
                            return std::nullopt;
                    }
                });
            // An empty result from EvalFind ends this call with BKR_ERR_ARGUMENT.
            if (!ok) return BKR_ERR_ARGUMENT;
            if (*ok) return BKR_OK;
        }
        m_done = true;
        // Any step result other than SQLITE_DONE is reported as an I/O failure.
        return rc == SQLITE_DONE ? BKR_NO_RECORD : BKR_ERR_IO;
    }

private:
    long m_dataNo;
    const StFINDINFO* m_conditions;
    bool m_single = false;
    bool m_done = false;
    std::unique_ptr<Stmt> m_q;
};

namespace {

// Calls `take` for every line that meets `conditions`; `take` answers false to stop the walk.
template <class Take>
long ForEachLine(long dataNo, const StFINDINFO* conditions, Take&& take) {
    // Stopping early because take returned false gives BKR_OK, the same as reaching the end; only
    // failures to start, read or evaluate are passed back.
    LineWalk walk(dataNo, conditions);
    long rc = walk.Start();
    if (rc != BKR_OK) return rc;
    StSWKTINFO line;
    while ((rc = walk.Next(line)) == BKR_OK) {
        if (!take(line)) return BKR_OK;
    }
    return rc == BKR_NO_RECORD ? BKR_OK : rc;
}

}  // namespace

ClRuleShiwake::ClRuleShiwake() = default;
ClRuleShiwake::~ClRuleShiwake() = default;

long ClRuleShiwake::MoveReady(const StFINDINFO* conditions, const StORDERINFO*,
                              const StSWKDISPINFO*, int cursorType) {
    // Any earlier walk or list is dropped first, so a failed MoveReady leaves the object not
    // ready.
    MoveFinish();
    if (cursorType == kForwardCursor) {
        auto walk = std::make_unique<LineWalk>(m_dataNo, conditions);
        const long rc = walk->Start();
        if (rc != BKR_OK) return rc;
        // The walk is kept only after Start succeeds. The conditions pointer is also stored for
        // GetSwkCount, so the caller's list must outlive the walk.
        m_walk = std::move(walk);
        m_conditions = conditions;
        m_ready = true;
        return BKR_OK;
    }
    // For other cursor types every matching line is copied at once; on failure the partial list is
    // cleared so that no half-read list remains.
    const long rc = ForEachLine(m_dataNo, conditions, [this](const StSWKTINFO& line) {
        m_lines.push_back(line);
        return true;
    });
    if (rc != BKR_OK) {
        m_lines.clear();
        return rc;
    }
    m_ready = true;
    return BKR_OK;
}

namespace {

// Whether a condition list tests only month positions (17) and tax classes (3), so that lines
// can be counted by those values instead of one by one.
bool OnlyMonthsAndClasses(const StFINDINFO* list, int depth = 0) {
    // Nesting deeper than 8 through item 999, or a list that runs 4096 entries without reaching
    // connector 0, answers false. That only sends the count to the slower line walk.
    if (list == nullptr || depth > 8) return false;
    for (int i = 0; i < 4096; ++i) {
        const StFINDINFO& c = list[i];
        if (c.item == 999) {
            // Item 999 refers to a nested list through a handle, and that list must pass the same
            // test.
            if (!OnlyMonthsAndClasses(FindListFromHandle(c.nested), depth + 1)) return false;
        } else if (c.item != 17 && c.item != 3) {
            return false;
        }
        // Connector 0 marks the last condition in a list.
        if (c.connector == 0) return true;
    }
    return false;
}

// Runs a grouped query whose first column is the month position and whose further columns are
// the values the window may test; `take` gets each group the window holds for. The window
// (null: every line) may test months only, or months and the side's tax classes given as
// columns 1 and 2.
template <class Take>
long ForEachGroup(long dataNo, const std::string& sql, const StFINDINFO* window, bool classes,
                  std::int64_t bound, Take&& take) {
    Session& session = Session::Get();
    if (!session.IsOpen() || dataNo == 0) return BKR_ERR_NO_OBJECT;
    Stmt q(session.Db(), sql.c_str());
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, dataNo);
    // ?2 is bound only when the SQL contains it. CheckExistSwkByJigyoBunrui passes its business
    // type as bound; the other callers pass 0 and use no ?2.
    if (sql.find("?2") != std::string::npos) q.Bind(2, bound);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        if (window != nullptr) {
            std::optional<bool> ok =
                books::EvalFind(window, [&](int item, int side) -> std::optional<std::int64_t> {
                    // The window reads the month position from column 0, and the tax classes from
                    // columns 1 and 2 only when classes is true.
                    if (item == 17) return q.Int(0);
                    if (classes && item == 3 && (side == 1 || side == 2)) return q.Int(side);
                    return std::nullopt;
                });
            if (!ok) return BKR_ERR_ARGUMENT;
            // A group that fails the window is skipped without calling take.
            if (!*ok) continue;
        }
        take(q);
    }
    return rc == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}

}  // namespace

long ClRuleShiwake::GetSwkCount(const StFINDINFO* conditions, const StSWKDISPINFO*,
                                long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    // After a list-mode MoveReady the count is the size of the list, and conditions is ignored.
    if (m_ready && !m_walk) {
        *count = static_cast<long>(m_lines.size());
        return BKR_OK;
    }
    // A forward walk counts the lines it will deliver without holding them.
    if (m_walk) conditions = m_conditions;
    if (m_dataNo == 0) return BKR_ERR_NO_OBJECT;
    long n = 0;
    // For example, conditions that test only month 3 read one row per group of month, debit class
    // and credit class and add up each group's COUNT(*), without building any line records.
    if (conditions != nullptr && OnlyMonthsAndClasses(conditions)) {
        const long rc = ForEachGroup(
            m_dataNo,
            "SELECT month_pos, debit_tax_class, credit_tax_class, COUNT(*) FROM journal_lines "
            "WHERE data_no = ?1 GROUP BY 1, 2, 3",
            conditions, true, 0, [&n](const Stmt& q) { n += static_cast<long>(q.Int(3)); });
        if (rc == BKR_OK) *count = n;
        return rc;
    }
    const long rc = ForEachLine(m_dataNo, conditions, [&n](const StSWKTINFO&) {
        ++n;
        return true;
    });
    if (rc == BKR_OK) *count = n;
    return rc;
}

long ClRuleShiwake::CheckExistSwkByJigyoBunrui(const StFINDINFO* window, int type,
                                               long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    long n = 0;
    // Counts the lines where either side has an account and the given business type. A line that
    // matches on both sides counts once, because the OR is tested per row.
    const long rc = ForEachGroup(
        m_dataNo,
        "SELECT month_pos, COUNT(*) FROM journal_lines WHERE data_no = ?1 AND ((debit_code <> 0 "
        "AND debit_business_type = ?2) OR (credit_code <> 0 AND credit_business_type = ?2)) "
        "GROUP BY 1",
        window, false, type, [&n](const Stmt& q) { n += static_cast<long>(q.Int(1)); });
    if (rc == BKR_OK) *count = n;
    return rc;
}

long ClRuleShiwake::CheckExistSwkByZeiRate(const StFINDINFO* window, DWORD* rates, int) const {
    if (rates == nullptr) return BKR_ERR_ARGUMENT;
    DWORD found = 0;
    if (!Session::Get().IsOpen()) return BKR_ERR_NO_OBJECT;
    const bool marks = HasMarks(Session::Get().Db());
    // Each side runs its own query over only the lines whose side has an account and a nonzero tax
    // class; the results combine into one bit mask.
    for (const std::string side : {"debit", "credit"}) {
        const std::string sql =
            "SELECT j.month_pos, j." + side + "_tax_rate, " +
            (marks ? "COALESCE(m." + side + "_reduced, 0)" : std::string("0")) +
            " FROM journal_lines j " +
            (marks ? "LEFT JOIN journal_tax_marks m ON m.data_no = j.data_no AND m.txn_no = "
                     "j.txn_no AND m.line_no = j.line_no "
                   : "") +
            "WHERE j.data_no = ?1 AND j." + side + "_code <> 0 AND j." + side +
            "_tax_class <> 0 GROUP BY 1, 2, 3";
        const long rc = ForEachGroup(m_dataNo, sql, window, false, 0, [&found](const Stmt& q) {
            // For example, a debit at rate 8 carrying the reduced mark sets 0x08, and a credit at
            // 10 sets 0x10, giving 0x18; rates not listed set no bit.
            switch (q.Int(1)) {
                case 3:
                    found |= 0x01;
                    break;
                case 5:
                    found |= 0x02;
                    break;
                case 8:
                    found |= q.Int(2) != 0 ? 0x08 : 0x04;
                    break;
                case 10:
                    found |= 0x10;
                    break;
                default:
                    break;
            }
        });
        // A failure on the debit pass returns before the credit pass runs and leaves *rates
        // unchanged.
        if (rc != BKR_OK) return rc;
    }
    *rates = found;
    return BKR_OK;
}

long ClRuleShiwake::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // A forward walk cannot seek, so it accepts only position 0 and only before the first read.
    if (m_walk) return pos == 0 && !m_started ? BKR_OK : BKR_ERR_ARGUMENT;
    // pos may equal the list size, in which case the next MoveNext answers BKR_NO_RECORD.
    if (pos < 0 || static_cast<std::size_t>(pos) > m_lines.size()) return BKR_ERR_ARGUMENT;
    m_pos = static_cast<std::size_t>(pos);
    return BKR_OK;
}

long ClRuleShiwake::MoveFirst(StSWKTINFO* out) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // A walk can be read from its start only once.
    if (m_walk) return m_started ? BKR_ERR_ARGUMENT : MoveNext(out);
    m_pos = 0;
    return MoveNext(out);
}

long ClRuleShiwake::MoveNext(StSWKTINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_walk) {
        m_started = true;
        StSWKTINFO line;
        const long rc = m_walk->Next(line);
        // The line is copied out only on success, so *out keeps its old content at the end of the
        // walk or on failure.
        if (rc == BKR_OK) std::memcpy(out, &line, sizeof *out);
        return rc;
    }
    if (m_pos >= m_lines.size()) return BKR_NO_RECORD;
    std::memcpy(out, &m_lines[m_pos++], sizeof *out);
    return BKR_OK;
}

long ClRuleShiwake::MoveFinish() {
    m_walk.reset();
    m_conditions = nullptr;
    m_started = false;
    m_lines.clear();
    // shrink_to_fit returns the memory of a large list, not just its size.
    m_lines.shrink_to_fit();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
