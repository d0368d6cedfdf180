// The product's general ledger (ClRuleMotocho): the lines of an account in a month window. The
// journal's sums come from the digest, the rules a line keeps from the rules room.
#include <cstring>
#include <string>

#include "books/BkrLedger.h"
#include "books/BookRules.h"
#include "journal_digest.h"
#include "rules.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

constexpr int kInterimPosition = 15;
constexpr int kInterimMonth = 6;

// The month positions the conditions take, as bits; nullopt for a list these books cannot
// evaluate.
std::optional<std::int64_t> PositionMask(const StFINDINFO* conditions, std::int32_t code) {
    std::int64_t mask = 0;
    for (int pos : books::kEveryMonthPosition) {
        if (conditions == nullptr) {
            mask |= std::int64_t{1} << pos;
            continue;
        }
        std::optional<bool> ok =
            books::EvalFind(conditions, [&](int item, int) -> std::optional<std::int64_t> {
                if (item == 17) return pos;
                if (item == 2) return code;
                return std::nullopt;
            });
        if (!ok) return std::nullopt;
        if (*ok) mask |= std::int64_t{1} << pos;
    }
    return mask;
}

// Own lines on either side, then the tax other accounts leave with a provisional tax account.
// ?2..?3 the account's codes, ?4..?5 the days, ?6 the month positions as bits, ?7/?8 non-zero
// when the account is the provisional tax account of its side.
// Each arm names only the columns a ledger line carries: the sort holds every row it orders.
constexpr const char* kLedgerRows = R"SQL(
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
)SQL";

constexpr const char* kLedgerColumns = R"SQL(
SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept,
       debit_amount, debit_tax, credit_code, credit_dept, credit_amount, credit_tax, description,
       side
)SQL";

const std::string& LedgerSql() {
    static const std::string sql = std::string(kLedgerColumns) + kLedgerRows +
                                   "ORDER BY entry_date, txn_no, line_no, side DESC";
    return sql;
}

const std::string& LedgerCountSql() {
    static const std::string sql = std::string("SELECT count(*) ") + kLedgerRows;
    return sql;
}

}  // namespace

// The prepared statements of one walk and the values bound to them.
struct ClRuleMotocho::Walk {
    Walk(sqlite3* db)
        : lines(db, LedgerSql().c_str()),
          debits(db,
                 "SELECT MIN(debit_code), MAX(debit_code) FROM journal_lines "
                 "WHERE data_no = ?1 AND txn_no = ?2 AND debit_code <> 0"),
          credits(db,
                  "SELECT MIN(credit_code), MAX(credit_code) FROM journal_lines "
                  "WHERE data_no = ?1 AND txn_no = ?2 AND credit_code <> 0"),
          db(db) {}

    bool Ok() const { return lines.Ok() && debits.Ok() && credits.Ok(); }

    void BindAll(Stmt& q) const {
        q.Bind(1, dataNo).Bind(2, low).Bind(3, high).Bind(4, firstDay).Bind(5, lastDay);
        q.Bind(6, mask).Bind(7, ownPaid).Bind(8, ownReceived);
    }

    // A line of a compound entry that books one side only has the entry's other side as its
    // counter account when that side is a single account, as the product's ledger shows it.
    bool Single(Stmt& q, std::int32_t txn, std::int32_t* code) const {
        q.Reset();
        q.Bind(1, dataNo).Bind(2, txn);
        q.Rows("data_no " + std::to_string(dataNo) + ", txn_no " + std::to_string(txn), {},
               "journal_lines");
        int step = q.Step();
        if (step != SQLITE_ROW) return step == SQLITE_DONE;
        const std::int32_t low = q.Get<std::int32_t>(0), high = q.Get<std::int32_t>(1);
        if (!q.IsNull(0) && low == high) *code = low;
        return !q.Mismatch();
    }

    Stmt lines, debits, credits;
    sqlite3* db;
    std::int64_t dataNo = 0, low = 0, high = 0, firstDay = 0, lastDay = 0, mask = 0;
    std::int64_t ownPaid = 0, ownReceived = 0;
    // The days of each month position, from the data set's period.
    books::PositionDays days;
    long count = -1;
    bool failed = false;
};

namespace {

// States why the date of the ledger's line is refused.
void StateBadDate(sqlite3* db, long dataNo, const Stmt& q, std::int64_t date, int pos,
                  const books::PositionDays& days) {
    books::StateBroken(db, books::OwnRuleOf("journal_lines", "entry_date, month_pos"), dataNo,
                       books::JournalLineKey(dataNo, q.Value(0), q.Value(1)),
                       books::LineDateRule(date, pos, days));
}

}  // namespace

ClRuleMotocho::ClRuleMotocho() = default;
ClRuleMotocho::~ClRuleMotocho() = default;

long ClRuleMotocho::MoveReady(const StFINDINFO* conditions, const StORDERINFO*,
                              const StMOTOCHOHYOJIINFO* display, int) {
    MoveFinish();
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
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

    const bool wholeAccount = code % 10000 == 0;
    const std::int64_t low = code;
    const std::int64_t high = wholeAccount ? code + 9999 : code;
    sqlite3* db = session.Db();
    std::int64_t taxPaid = 0, taxReceived = 0;
    ClBkrPeriod period;
    {
        Stmt q(db,
               "SELECT tax_paid_code, tax_received_code, period_start, period_end, closing_day "
               "FROM data_sets WHERE data_no = ?1");
        q.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo));
        const int rc = q.Step();
        if (rc == SQLITE_DONE) return BKR_ERR_NO_OBJECT;
        if (rc != SQLITE_ROW) return BKR_ERR_IO;
        taxPaid = q.Get<std::int32_t>(0);
        taxReceived = q.Get<std::int32_t>(1);
        const std::int32_t start = q.Get<std::int32_t>(2), end = q.Get<std::int32_t>(3);
        const std::int16_t closingDay = q.Get<std::int16_t>(4);
        if (q.Mismatch()) return BKR_ERR_IO;
        period.SetPeriod(start, end);
        period.SetClosingDay(closingDay);
    }
    auto isOwn = [&](std::int64_t tax) { return tax != 0 && tax >= low && tax <= high; };

    // Every account's lines lie scattered over the whole journal.
    session.MapForWalks();
    auto walk = std::make_unique<Walk>(db);
    if (!walk->Ok()) return BKR_ERR_IO;
    walk->dataNo = m_dataNo;
    walk->low = low;
    walk->high = high;
    walk->firstDay = display->firstDay;
    walk->lastDay = display->lastDay != 0 ? display->lastDay : 99991231;
    walk->mask = *mask;
    walk->ownPaid = isOwn(taxPaid) ? 1 : 0;
    walk->ownReceived = isOwn(taxReceived) ? 1 : 0;
    walk->days = books::DaysOfPositions(period);
    // A line dated outside the month its position names would be counted in the totals but
    // left out of a ledger whose days miss it.
    if (!books::JournalDatesKeepMonths(db, m_dataNo)) return BKR_ERR_IO;
    // Each line's amount is shown without its tax, the tax beside it.
    if (!books::LineTaxesKeepRules(db, m_dataNo)) return BKR_ERR_IO;
    // The entry's compound code tells the ledger whether a line's counter account is the other
    // side or sundry (諸口): held once for the data set, a pass over every entry.
    if (!books::EntriesKeepRules(db, m_dataNo)) return BKR_ERR_IO;
    walk->BindAll(walk->lines);
    walk->lines.Rows("data_no " + std::to_string(m_dataNo), {0, 1}, "journal_lines");
    m_walk = std::move(walk);
    m_pos = 0;
    m_ready = true;
    return BKR_OK;
}

long ClRuleMotocho::GetCount(const StFINDINFO*, const StMOTOCHOHYOJIINFO*, long* count, int) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    // Counted by the books when asked: a walk that only moves never pays for it.
    if (m_walk->count < 0) {
        Stmt q(m_walk->db, LedgerCountSql().c_str());
        if (!q.Ok()) return BKR_ERR_IO;
        m_walk->BindAll(q);
        if (q.Step() != SQLITE_ROW) return BKR_ERR_IO;
        m_walk->count = q.Get<std::int64_t>(0);
    }
    *count = m_walk->count;
    return BKR_OK;
}

long ClRuleMotocho::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (pos < 0) return BKR_ERR_ARGUMENT;
    if (pos == m_pos && !m_walk->failed) return BKR_OK;
    // Another place starts the walk again and steps over the lines before it.
    m_walk->lines.Reset();
    m_walk->failed = false;
    m_pos = 0;
    while (m_pos < pos) {
        int rc = m_walk->lines.Step();
        if (rc == SQLITE_DONE) return BKR_ERR_ARGUMENT;
        if (rc != SQLITE_ROW) {
            m_walk->failed = true;
            return BKR_ERR_IO;
        }
        ++m_pos;
    }
    return BKR_OK;
}

long ClRuleMotocho::MoveFirst(StMOTOCHOINFO* out) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    long rc = SetMovePos(0);
    if (rc != BKR_OK) return rc;
    return MoveNext(out);
}

long ClRuleMotocho::MoveNext(StMOTOCHOINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    Walk& w = *m_walk;
    if (w.failed) return BKR_ERR_IO;
    Stmt& q = w.lines;
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) {
        w.failed = true;
        return BKR_ERR_IO;
    }
    std::memset(out, 0, sizeof *out);
    StSWKTINFO& s = out->line;
    s.dataNo = static_cast<std::int32_t>(m_dataNo);
    const auto txnNo = q.Get<std::int32_t>(0);
    s.txnNo = txnNo;
    s.number = txnNo;
    s.lineNo = q.Get<std::int32_t>(1);
    s.date = q.Get<std::int32_t>(2);
    s.monthPos = q.Get<std::int16_t>(3);
    s.compound = q.Get<BYTE>(4);
    s.debitCode = q.Get<std::int32_t>(5);
    s.debitDept = q.Get<std::int32_t>(6);
    // The books keep amounts with their tax; the ledger line carries them without.
    s.debitTax = q.Get<std::int64_t>(8);
    s.creditCode = q.Get<std::int32_t>(9);
    s.creditDept = q.Get<std::int32_t>(10);
    s.creditTax = q.Get<std::int64_t>(12);
    std::int64_t debitAmount = 0, creditAmount = 0;
    if (!books::LessTax(q.Get<std::int64_t>(7), s.debitTax, &debitAmount) ||
        !books::LessTax(q.Get<std::int64_t>(11), s.creditTax, &creditAmount)) {
        w.failed = true;
        return BKR_ERR_FAILED;
    }
    s.debitAmount = debitAmount;
    s.creditAmount = creditAmount;
    const std::string description = q.Cp932(13);
    books::CopyField(s.description, sizeof s.description, description);
    const BYTE side = q.Get<BYTE>(14);
    out->side = side;
    // A value of the wrong type fails the walk on the line that carries it.
    if (q.Mismatch()) {
        w.failed = true;
        return BKR_ERR_IO;
    }
    // The ledger prints the date: it is a day of the month the line's position names.
    const std::int64_t date = s.date;
    const int pos = s.monthPos >= 0 && s.monthPos <= 18 ? s.monthPos : 0;
    if (!books::IsCalendarDate(date) || date < w.days.first[pos] || date > w.days.last[pos]) {
        StateBadDate(w.db, m_dataNo, q, date, pos, w.days);
        w.failed = true;
        return BKR_ERR_IO;
    }
    bool ok = true;
    // The record is packed: the counter code is found in a variable of its own.
    std::int32_t counter = 0;
    if (side == 1 && s.debitCode == 0) {
        ok = w.Single(w.debits, txnNo, &counter);
        s.debitCode = counter;
    }
    if (side == 2 && s.creditCode == 0) {
        ok = w.Single(w.credits, txnNo, &counter);
        s.creditCode = counter;
    }
    if (!ok) {
        w.failed = true;
        return BKR_ERR_IO;
    }
    ++m_pos;
    return BKR_OK;
}

long ClRuleMotocho::MoveFinish() {
    m_walk.reset();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
