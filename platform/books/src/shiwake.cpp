#include <cstring>
#include <string>

#include "books/BkrLedger.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

constexpr const char* kColumns =
    "SELECT txn_no, line_no, entry_date, month_pos, compound_code, debit_code, debit_dept, "
    "debit_amount, debit_tax, debit_tax_class, debit_tax_rate, debit_business_type, credit_code, "
    "credit_dept, credit_amount, credit_tax, credit_tax_class, credit_tax_rate, "
    "credit_business_type, description FROM journal_lines WHERE data_no = ?1";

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
    return true;
}

}  // namespace

long ClRuleShiwake::MoveReady(const StFINDINFO* conditions, const StORDERINFO*,
                              const StSWKDISPINFO*, int) {
    MoveFinish();
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return BKR_ERR_NO_OBJECT;
    std::int64_t txn = 0;
    const bool single = SingleTransaction(conditions, &txn);
    std::string sql = kColumns;
    sql += single ? " AND txn_no = ?2 ORDER BY line_no" : " ORDER BY entry_date, txn_no, line_no";
    Stmt q(session.Db(), sql.c_str());
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, m_dataNo);
    if (single) q.Bind(2, txn);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        StSWKTINFO line;
        if (!LineOf(q, m_dataNo, line)) {
            m_lines.clear();
            return BKR_ERR_FAILED;
        }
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
                        default:
                            return std::nullopt;
                    }
                });
            if (!ok) {
                m_lines.clear();
                return BKR_ERR_ARGUMENT;
            }
            if (!*ok) continue;
        }
        m_lines.push_back(line);
    }
    if (rc != SQLITE_DONE) {
        m_lines.clear();
        return BKR_ERR_IO;
    }
    m_ready = true;
    return BKR_OK;
}

long ClRuleShiwake::GetSwkCount(const StFINDINFO*, const StSWKDISPINFO*, long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    *count = static_cast<long>(m_lines.size());
    return BKR_OK;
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
