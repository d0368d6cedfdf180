#include <cstring>
#include <string>

#include "books/BkrLedger.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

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
constexpr const char* kNoMarks = ", 0, 0, 0, 0 FROM journal_lines j WHERE j.data_no = ?1";

bool HasMarks(sqlite3* db) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'journal_tax_marks'");
    return s.Step() == SQLITE_ROW;
}

// A transaction asked for by its number alone is read by its key instead of walking the books.
bool SingleTransaction(const StFINDINFO* c, std::int64_t* txn) {
    if (c == nullptr || c->item != 6 || c->comparison != 1 || c->connector != 0) return false;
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
    books::CopyField(s.description, sizeof s.description, q.Cp932(19));
    s.debitReduced = static_cast<BYTE>(q.Int(20));
    s.debitNoInvoice = static_cast<BYTE>(q.Int(21));
    s.creditReduced = static_cast<BYTE>(q.Int(22));
    s.creditNoInvoice = static_cast<BYTE>(q.Int(23));
    return true;
}

// Calls `take` for every line of the data set that meets `conditions` (all lines without), in
// date, transaction and line order. `take` answers false to stop the walk.
template <class Take>
long ForEachLine(long dataNo, const StFINDINFO* conditions, Take&& take) {
    Session& session = Session::Get();
    if (!session.IsOpen() || dataNo == 0) return BKR_ERR_NO_OBJECT;
    std::int64_t txn = 0;
    const bool single = SingleTransaction(conditions, &txn);
    std::string sql = kColumns;
    sql += HasMarks(session.Db()) ? kMarks : kNoMarks;
    sql += single ? " AND j.txn_no = ?2 ORDER BY j.line_no"
                  : " ORDER BY j.entry_date, j.txn_no, j.line_no";
    Stmt q(session.Db(), sql.c_str());
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, dataNo);
    if (single) q.Bind(2, txn);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        StSWKTINFO line;
        if (!LineOf(q, dataNo, line)) return BKR_ERR_FAILED;
        if (!single && conditions != nullptr) {
            std::optional<bool> ok =
                books::EvalFind(conditions, [&](int item, int side) -> std::optional<std::int64_t> {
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
            if (!ok) return BKR_ERR_ARGUMENT;
            if (!*ok) continue;
        }
        if (!take(line)) return BKR_OK;
    }
    return rc == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}

}  // namespace

long ClRuleShiwake::MoveReady(const StFINDINFO* conditions, const StORDERINFO*,
                              const StSWKDISPINFO*, int) {
    MoveFinish();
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

long ClRuleShiwake::GetSwkCount(const StFINDINFO* conditions, const StSWKDISPINFO*,
                                long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (m_ready) {
        *count = static_cast<long>(m_lines.size());
        return BKR_OK;
    }
    if (m_dataNo == 0) return BKR_ERR_NO_OBJECT;
    long n = 0;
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
    const long rc = ForEachLine(m_dataNo, window, [&](const StSWKTINFO& line) {
        if ((line.debitCode != 0 && line.debitBusinessType == type) ||
            (line.creditCode != 0 && line.creditBusinessType == type)) {
            ++n;
        }
        return true;
    });
    if (rc == BKR_OK) *count = n;
    return rc;
}

long ClRuleShiwake::CheckExistSwkByZeiRate(const StFINDINFO* window, DWORD* rates, int) const {
    if (rates == nullptr) return BKR_ERR_ARGUMENT;
    DWORD found = 0;
    auto mark = [&found](int taxClass, int rate, int reduced) {
        if (taxClass == 0) return;
        switch (rate) {
            case 3:
                found |= 0x01;
                break;
            case 5:
                found |= 0x02;
                break;
            case 8:
                found |= reduced != 0 ? 0x08 : 0x04;
                break;
            case 10:
                found |= 0x10;
                break;
            default:
                break;
        }
    };
    const long rc = ForEachLine(m_dataNo, window, [&](const StSWKTINFO& line) {
        if (line.debitCode != 0) mark(line.debitTaxClass, line.debitTaxRate, line.debitReduced);
        if (line.creditCode != 0) {
            mark(line.creditTaxClass, line.creditTaxRate, line.creditReduced);
        }
        return true;
    });
    if (rc == BKR_OK) *rates = found;
    return rc;
}

long ClRuleShiwake::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (pos < 0 || static_cast<std::size_t>(pos) > m_lines.size()) return BKR_ERR_ARGUMENT;
    m_pos = static_cast<std::size_t>(pos);
    return BKR_OK;
}

long ClRuleShiwake::MoveFirst(StSWKTINFO* out) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    m_pos = 0;
    return MoveNext(out);
}

long ClRuleShiwake::MoveNext(StSWKTINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_pos >= m_lines.size()) return BKR_NO_RECORD;
    std::memcpy(out, &m_lines[m_pos++], sizeof *out);
    return BKR_OK;
}

long ClRuleShiwake::MoveFinish() {
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
