// The product's journal (ClRuleShiwake): the lines of a transaction and the walks of a month
// window, and the rules of an entry its walk holds the lines to as it reads them.
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "books/BkrLedger.h"
#include "books/BookRules.h"
#include "journal_digest.h"
#include "rules.h"
#include "session.h"
#include "win/mbcs.h"

using books::Session;
using books::Stmt;

namespace {

// A line's columns as the walks ask SQLite for them: the table's last column first, so that SQLite
// reads each line's header once instead of again for every later column. kAsked places them.
#define LINK_LINE_COLUMNS                                                                       \
    "j.description, j.compound_code, j.credit_business_type, j.credit_tax_rate, "               \
    "j.credit_tax_class, j.credit_tax, j.credit_amount, j.credit_dept, j.credit_code, "         \
    "j.debit_business_type, j.debit_tax_rate, j.debit_tax_class, j.debit_tax, j.debit_amount, " \
    "j.debit_dept, j.debit_code, j.month_pos, j.entry_date, j.line_no, j.txn_no"
constexpr const char* kColumns = "SELECT " LINK_LINE_COLUMNS;
// The tax marks come from their own table; books made before it have none.
constexpr const char* kMarks =
    ", COALESCE(m.debit_reduced, 0), COALESCE(m.debit_no_invoice, 0), "
    "COALESCE(m.credit_reduced, 0), COALESCE(m.credit_no_invoice, 0) FROM journal_lines j "
    "LEFT JOIN journal_tax_marks m ON m.data_no = j.data_no AND m.txn_no = j.txn_no AND "
    "m.line_no = j.line_no WHERE j.data_no = ?1";
constexpr const char* kNoMarks = ", 0, 0, 0, 0 FROM journal_lines j WHERE j.data_no = ?1";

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

// Where each column of kLineColumns stands among those LINK_LINE_COLUMNS asks, the marks after.
constexpr int kAsked[] = {19, 18, 17, 16, 1, 15, 14, 13, 12, 11, 10, 9,
                          8,  7,  6,  5,  4, 3,  2,  0,  20, 21, 22, 23};

// The values a line function of a statement gets, or a row of the ordinary walk, each column
// found by its place in kLineColumns.
class ArgRow {
public:
    explicit ArgRow(sqlite3_value** args) : m_args(args) {}
    sqlite3_value* Value(int i) const { return m_args[kAsked[i]]; }

private:
    sqlite3_value** m_args;
};

// The columns of a line as the walks know them (kAsked places each among those asked), each with
// the range of the field of `StSWKTINFO` it is read into (the marks that follow come from
// journal_tax_marks).
struct LineColumn {
    const char* table;
    const char* name;
    std::int64_t lo, hi;
};
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr LineColumn kLineColumns[] = {
    {"journal_lines", "txn_no", kInt32Min, kInt32Max},
    {"journal_lines", "line_no", kInt32Min, kInt32Max},
    {"journal_lines", "entry_date", kInt32Min, kInt32Max},
    {"journal_lines", "month_pos", 1, 18},
    {"journal_lines", "compound_code", 0, 255},
    {"journal_lines", "debit_code", kInt32Min, kInt32Max},
    {"journal_lines", "debit_dept", kInt32Min, kInt32Max},
    {"journal_lines", "debit_amount", kInt64Min, kInt64Max},
    {"journal_lines", "debit_tax", kInt64Min, kInt64Max},
    {"journal_lines", "debit_tax_class", 0, 255},
    {"journal_lines", "debit_tax_rate", 0, 255},
    {"journal_lines", "debit_business_type", 0, 255},
    {"journal_lines", "credit_code", kInt32Min, kInt32Max},
    {"journal_lines", "credit_dept", kInt32Min, kInt32Max},
    {"journal_lines", "credit_amount", kInt64Min, kInt64Max},
    {"journal_lines", "credit_tax", kInt64Min, kInt64Max},
    {"journal_lines", "credit_tax_class", 0, 255},
    {"journal_lines", "credit_tax_rate", 0, 255},
    {"journal_lines", "credit_business_type", 0, 255},
    {"journal_lines", "description", 0, 0},
    {"journal_tax_marks", "debit_reduced", 0, 1},
    {"journal_tax_marks", "debit_no_invoice", 0, 2},
    {"journal_tax_marks", "credit_reduced", 0, 1},
    {"journal_tax_marks", "credit_no_invoice", 0, 2},
};
enum LineCol { kTxn, kLineNo, kMonthPos = 3, kDescription = 19, kMarksAt = 20 };

template <class Row>
std::string LineKey(const Row& q, long dataNo) {
    return books::JournalLineKey(dataNo, q.Value(kTxn), q.Value(kLineNo));
}

// States why column `i` of a line does not fit the range lo..hi (`range` naming it where it is
// not all of lo..hi). Out of line: the walks call it only for a value they refuse.
template <class Row>
[[gnu::cold, gnu::noinline]] void StateMisfit(const Row& q, long dataNo, int i, std::int64_t lo,
                                              std::int64_t hi, const char* range = nullptr) {
    books::StateReason(books::MisfitReason(kLineColumns[i].table, kLineColumns[i].name,
                                           LineKey(q, dataNo), q.Value(i), lo, hi, range));
}

// Column `I` of a line within its field, into `v`; false, with the reason stated, for a value of
// another type or out of the field's range. The column is a constant, so each read checks its
// own range and nothing more.
template <int I, class Row>
bool LineValue(const Row& q, long dataNo, std::int64_t* v) {
    constexpr LineColumn c = kLineColumns[I];
    if (books::FitInt(q.Value(I), c.lo, c.hi, v) && (I != kMonthPos || books::IsMonthPosition(*v)))
        [[likely]] {
        return true;
    }
    StateMisfit(q, dataNo, I, c.lo, c.hi, I == kMonthPos ? books::kMonthPositions : nullptr);
    return false;
}

// Whether an integer column `I` read already at the books' full width fits its field; false with
// the reason stated.
template <int I, class Row>
bool Fits(const Row& q, long dataNo, std::int64_t v) {
    constexpr LineColumn c = kLineColumns[I];
    if (v >= c.lo && v <= c.hi && (I != kMonthPos || books::IsMonthPosition(v))) [[likely]] {
        return true;
    }
    StateMisfit(q, dataNo, I, c.lo, c.hi, I == kMonthPos ? books::kMonthPositions : nullptr);
    return false;
}

// The columns a forward walk has read before it takes a line (key, month position, accounts and
// tax classes): the line's record does not read them again.
constexpr bool ReadBeforeTaking(int i) {
    return i == kTxn || i == kLineNo || i == kMonthPos || i == 5 || i == 9 || i == 12 || i == 16;
}

// Columns First, First + 1, ... of a line into v[0], v[1], ..., in their order; false at the
// first that does not fit, its reason stated. With `Taken`, v holds the columns ReadBeforeTaking
// already, and they are only checked against their fields.
template <bool Taken, int First, class Row, int... I>
bool LineValues(const Row& q, long dataNo, std::int64_t* v, std::integer_sequence<int, I...>) {
    const auto one = [&]<int J>(std::integral_constant<int, J>) {
        if constexpr (Taken && ReadBeforeTaking(First + J)) {
            return Fits<First + J>(q, dataNo, v[J]);
        } else {
            return LineValue<First + J>(q, dataNo, &v[J]);
        }
    };
    return (one(std::integral_constant<int, I>{}) && ...);
}

// The line of the first 20 values of kColumns: BKR_OK, BKR_ERR_FAILED when an amount less its
// tax leaves 64 bits, BKR_ERR_IO for a value of another type or out of its column's range or
// too wide for its field of the record (the record never carries a cut number). `v` takes the
// integer values; with `Taken` it holds those read before taking the line.
template <bool Taken = false, class Row>
long LineOf(const Row& q, long dataNo, StSWKTINFO& s, std::int64_t (&v)[kDescription]) {
    // One clearing of the whole record, its reserved bytes included.
    std::memset(&s, 0, sizeof s);
    if (dataNo < kInt32Min || dataNo > kInt32Max) return BKR_ERR_IO;
    if (!LineValues<Taken, 0>(q, dataNo, v, std::make_integer_sequence<int, kDescription>{})) {
        return BKR_ERR_IO;
    }
    s.dataNo = static_cast<std::int32_t>(dataNo);
    s.txnNo = static_cast<std::int32_t>(v[0]);
    s.number = s.txnNo;
    s.lineNo = static_cast<std::int32_t>(v[1]);
    s.date = static_cast<std::int32_t>(v[2]);
    s.monthPos = static_cast<std::int16_t>(v[3]);
    s.compound = static_cast<BYTE>(v[4]);
    s.debitCode = static_cast<std::int32_t>(v[5]);
    s.debitDept = static_cast<std::int32_t>(v[6]);
    std::int64_t debitAmount = 0;
    if (!books::LessTax(v[7], v[8], &debitAmount)) return BKR_ERR_FAILED;
    s.debitTax = v[8];
    s.debitAmount = debitAmount;
    s.debitTaxClass = static_cast<BYTE>(v[9]);
    s.debitTaxRate = static_cast<BYTE>(v[10]);
    s.debitBusinessType = static_cast<BYTE>(v[11]);
    s.creditCode = static_cast<std::int32_t>(v[12]);
    s.creditDept = static_cast<std::int32_t>(v[13]);
    std::int64_t creditAmount = 0;
    if (!books::LessTax(v[14], v[15], &creditAmount)) return BKR_ERR_FAILED;
    s.creditTax = v[15];
    s.creditAmount = creditAmount;
    s.creditTaxClass = static_cast<BYTE>(v[16]);
    s.creditTaxRate = static_cast<BYTE>(v[17]);
    s.creditBusinessType = static_cast<BYTE>(v[18]);
    // The record is clear already: an empty description (most lines) copies nothing.
    sqlite3_value* const text = q.Value(kDescription);
    if (sqlite3_value_bytes(text) == 0) return BKR_OK;
    std::string description, holds;
    if (!books::FileText(text, cp932::LineEnds::kRefused, &description, &holds)) [[unlikely]] {
        books::StateReason(books::MisfitReason(kLineColumns[kDescription].table,
                                               kLineColumns[kDescription].name, LineKey(q, dataNo),
                                               std::move(holds)));
        return BKR_ERR_IO;
    }
    books::CopyField(s.description, sizeof s.description, description);
    return BKR_OK;
}

// The marks into the line, debit reduced and no-invoice, credit reduced and no-invoice; false
// when one is out of its range.
bool SetMarks(const std::int64_t marks[4], StSWKTINFO& s) {
    for (int i = 0; i < 4; ++i) {
        if (!books::IsMark(i, marks[i])) return false;
    }
    s.debitReduced = static_cast<BYTE>(marks[0]);
    s.debitNoInvoice = static_cast<BYTE>(marks[1]);
    s.creditReduced = static_cast<BYTE>(marks[2]);
    s.creditNoInvoice = static_cast<BYTE>(marks[3]);
    return true;
}

// What the walk's conditions test of a line, at the books' full width.
struct LineFacts {
    std::int64_t txn, month, debitCode, creditCode, debitClass, creditClass;
};

// Whether the line meets `conditions`; nullopt for a list the walk cannot evaluate.
std::optional<bool> Meets(const StFINDINFO* conditions, const LineFacts& line) {
    return books::EvalJournalFind(conditions, line.month,
                                  [&](int item, int side) -> std::optional<std::int64_t> {
                                      switch (item) {
                                          case 6:
                                              return line.txn;
                                          case 2:
                                              if (side == 1) return line.debitCode;
                                              if (side == 2) return line.creditCode;
                                              return std::nullopt;
                                          case 3:
                                              if (side == 1) return line.debitClass;
                                              if (side == 2) return line.creditClass;
                                              return std::nullopt;
                                          default:
                                              return std::nullopt;
                                      }
                                  });
}

// Whether a condition list tests only month positions (17) and tax classes (3), so that lines
// can be counted by those values instead of one by one.
bool OnlyMonthsAndClasses(const StFINDINFO* list, int depth = 0) {
    if (list == nullptr || depth > 8) return false;
    for (int i = 0; i < 4096; ++i) {
        const StFINDINFO& c = list[i];
        if (c.item == 999) {
            if (!OnlyMonthsAndClasses(FindListFromHandle(c.nested), depth + 1)) return false;
        } else if (c.item != 17 && c.item != 3) {
            return false;
        }
        if (c.connector == 0) return true;
    }
    return false;
}

// The arguments of the forward walk's line function: the 20 values of kColumns, the line's
// data number and the walk.
constexpr int kWalkDataNo = 20;
constexpr int kWalkObject = 21;
constexpr const char* kWalkType = "books::LineWalk";
constexpr const char* kWalkSql =
    "SELECT 1 FROM journal_lines j{index} WHERE j.data_no = ?1 AND "
    "link_walk_line(" LINK_LINE_COLUMNS ", j.data_no, ?2){order}";

}  // namespace

namespace books {

bool EntriesKeepRules(sqlite3* db, long dataNo) {
    // The lines in the order the table stores them, which reads its pages once, front to back,
    // and only when a rule of an entry is not held yet in this run: an entry whose lines are
    // stored apart, or a pass that cannot be made, leaves the rules to their statements.
    std::optional<books::EntryAgreements> entries;
    bool read = false;
    const auto pass = [&] {
        if (entries) return read;
        entries.emplace();
        // The table's last column first: SQLite then reads each line's header once.
        Stmt q(db,
               "SELECT compound_code, credit_code, debit_code, month_pos, entry_date, txn_no FROM "
               "journal_lines WHERE data_no = ?1");
        if (!q.Ok()) return read;
        q.Bind(1, dataNo);
        int rc;
        while ((rc = q.Step()) == SQLITE_ROW) {
            entries->Take(sqlite3_value_int64(q.Value(5)), sqlite3_value_int64(q.Value(3)),
                          sqlite3_value_int64(q.Value(2)) != 0,
                          sqlite3_value_int64(q.Value(1)) != 0, q.Value(4), q.Value(0));
        }
        entries->Finish();
        read = rc == SQLITE_DONE;
        return read;
    };
    return books::EntryAgreements::KeptBy(
        db, dataNo, [&] { return pass() && !entries->Apart(); },
        [&] { return pass() && !entries->Disowned(); });
}

}  // namespace books

// The walk of one data set's lines that meet `conditions` (all lines without), one at a time,
// never held together: in date, transaction and line order, or, for a forward walk, in the order
// the table stores them, which reads the table's pages once, front to back. A forward walk takes
// each line in a function of its statement, so only the lines that meet the conditions leave it.
class LineWalk {
public:
    LineWalk(long dataNo, const StFINDINFO* conditions, bool forward = false)
        : m_dataNo(dataNo), m_conditions(conditions), m_forward(forward) {}

    // 0 ready, -1004 without books or binding, -1000 when the query cannot be made.
    long Start() {
        Session& session = Session::Get();
        if (!session.IsOpen() || m_dataNo == 0) return BKR_ERR_NO_OBJECT;
        std::int64_t txn = 0;
        m_single = SingleTransaction(m_conditions, &txn);
        m_forward = m_forward && !m_single;
        std::string sql;
        if (m_forward) {
            std::optional<bool> marks = books::HasTaxMarks(session.Db(), m_dataNo);
            if (!marks) return BKR_ERR_IO;
            // The marks are merged in key order: storage order serves when the journal read
            // found the lines stored in it.
            const books::JournalDigest* read = session.JournalIfRead(m_dataNo);
            const bool keyOrder = *marks && (read == nullptr || !read->storedInKeyOrder);
            sql = kWalkSql;
            sql.replace(sql.find("{index}"), 7, keyOrder ? "" : " NOT INDEXED");
            sql.replace(sql.find("{order}"), 7, keyOrder ? " ORDER BY j.txn_no, j.line_no" : "");
            if (*marks) {
                m_marks = std::make_unique<books::TaxMarksMerge>();
                if (!m_marks->Start(session.Db(), m_dataNo)) return BKR_ERR_IO;
            }
            m_byMonthAndClass = OnlyMonthsAndClasses(m_conditions);
            if (!books::RegisterFunction(session.Db(), "link_walk_line", kWalkObject + 1,
                                         &WalkLine)) {
                return BKR_ERR_IO;
            }
        } else {
            const std::optional<bool> marks = books::HasTable(session.Db(), "journal_tax_marks");
            if (!marks) return BKR_ERR_IO;
            // The join finds no line for a mark whose key is not a number: such a mark fails
            // the walk rather than leave its line unmarked.
            if (*marks) {
                const std::optional<bool> badKeys =
                    books::TaxMarkKeysOfAnotherType(session.Db(), m_dataNo);
                if (!badKeys || *badKeys) return BKR_ERR_IO;
            }
            sql = kColumns;
            sql += *marks ? kMarks : kNoMarks;
            sql += m_single ? " AND j.txn_no = ?2 ORDER BY j.line_no"
                            : " ORDER BY j.entry_date, j.txn_no, j.line_no";
        }
        m_q = std::make_unique<Stmt>(session.Db(), sql.c_str());
        if (!m_q->Ok()) return BKR_ERR_IO;
        m_q->Bind(1, m_dataNo);
        if (m_single) m_q->Bind(2, txn);
        if (m_forward) m_q->BindPointer(2, this, kWalkType);
        return BKR_OK;
    }

    // 0 with the next line, 5000 after the last, or the failure.
    long Next(StSWKTINFO& line) {
        // A finished statement would start over if stepped again.
        if (m_done) return BKR_NO_RECORD;
        if (m_forward) {
            m_out = &line;
            const int rc = m_q->Step();
            m_out = &m_spare;
            if (rc == SQLITE_ROW) return BKR_OK;
            m_done = true;
            if (rc == SQLITE_DONE) {
                std::uint32_t wrongTyped = 0;
                if (!m_marks || (m_marks->Finish(&wrongTyped) && wrongTyped == 0)) {
                    return m_entries.Kept(Session::Get().Db(), m_dataNo) ? BKR_NO_RECORD
                                                                         : BKR_ERR_IO;
                }
                if (wrongTyped != 0) books::StateReason(m_marks->Why());
                return BKR_ERR_IO;
            }
            return m_failure != BKR_OK ? m_failure : BKR_ERR_IO;
        }
        int rc;
        while ((rc = m_q->Step()) == SQLITE_ROW) {
            sqlite3_value* asked[std::size(kAsked)];
            for (std::size_t i = 0; i < std::size(kAsked); ++i) {
                asked[i] = m_q->Value(static_cast<int>(i));
            }
            const ArgRow row(asked);
            std::int64_t values[kDescription];
            const long read = LineOf(row, m_dataNo, line, values);
            if (read != BKR_OK) return read;
            std::int64_t marks[4];
            if (!LineValues<false, kMarksAt>(row, m_dataNo, marks,
                                             std::make_integer_sequence<int, 4>{}) ||
                !SetMarks(marks, line)) {
                return BKR_ERR_IO;
            }
            if (m_single || m_conditions == nullptr) return BKR_OK;
            std::optional<bool> ok =
                Meets(m_conditions, {line.txnNo, line.monthPos, line.debitCode, line.creditCode,
                                     line.debitTaxClass, line.creditTaxClass});
            if (!ok) return BKR_ERR_ARGUMENT;
            if (*ok) return BKR_OK;
        }
        m_done = true;
        return rc == SQLITE_DONE ? BKR_NO_RECORD : BKR_ERR_IO;
    }

private:
    static void WalkLine(sqlite3_context* context, int, sqlite3_value** args) {
        auto* walk =
            static_cast<LineWalk*>(books::BoundState(context, args, kWalkObject, kWalkType));
        const int taken = walk != nullptr ? walk->Take(args) : -1;
        if (taken < 0) {
            sqlite3_result_error(context, "journal walk failed", -1);
        } else {
            sqlite3_result_int(context, taken);
        }
    }

    // 1 when the line of `args` is the walk's next, 0 when it is passed by, -1 on a failure
    // (kept in m_failure). A value of another type or out of its column's range fails the walk
    // at its line; only a line the walk hands out must fit the record's fields.
    int Take(sqlite3_value** args) {
        if (sqlite3_value_int64(args[kWalkDataNo]) != m_dataNo) return 0;
        ArgRow row(args);
        // What the conditions test is read at the books' full width: a line passed by need not
        // fit the record. Each is read, and each refused value stated, whatever the others hold.
        std::int64_t values[kDescription];
        auto full = [&](int i) {
            if (books::FitInt(row.Value(i), kInt64Min, kInt64Max, &values[i])) [[likely]]
                return true;
            StateMisfit(row, m_dataNo, i, kInt64Min, kInt64Max);
            return false;
        };
        bool fit = full(kTxn);
        fit &= full(kLineNo);
        fit &= full(5);
        fit &= full(12);
        fit &= LineValue<kMonthPos>(row, m_dataNo, &values[kMonthPos]);
        fit &= LineValue<9>(row, m_dataNo, &values[9]);
        fit &= LineValue<16>(row, m_dataNo, &values[16]);
        if (!fit) return Fail(BKR_ERR_IO);
        const LineFacts facts{values[kTxn], values[kMonthPos], values[5],
                              values[12],   values[9],         values[16]};
        m_entries.Take(facts.txn, facts.month, facts.debitCode != 0, facts.creditCode != 0,
                       row.Value(2), row.Value(4));
        std::int64_t marks[4] = {};
        if (m_marks) {
            std::uint32_t wrongTyped = 0;
            // The merge runs on the books' 64-bit numbers, whatever the record could hold.
            if (m_marks->Find(facts.txn, values[kLineNo], marks, &wrongTyped) !=
                    books::TaxMarksMerge::kMerged ||
                wrongTyped != 0) {
                if (wrongTyped != 0) books::StateReason(m_marks->Why());
                return Fail(BKR_ERR_IO);
            }
        }
        if (!Wanted(facts)) return m_failure != BKR_OK ? -1 : 0;
        // Straight into the record the walk's caller asked to be filled.
        const long read = LineOf<true>(row, m_dataNo, *m_out, values);
        if (read != BKR_OK) return Fail(read);
        if (!SetMarks(marks, *m_out)) return Fail(BKR_ERR_IO);
        return 1;
    }

    // Whether the walk hands out the line; false with m_failure for conditions it cannot
    // evaluate.
    bool Wanted(const LineFacts& facts) {
        if (m_conditions == nullptr) return true;
        // Conditions on months and tax classes alone give the same answer for every line of the
        // same month and classes: it is worked out once.
        const std::uint32_t key = static_cast<std::uint32_t>(facts.month) |
                                  static_cast<std::uint32_t>(facts.debitClass) << 16 |
                                  static_cast<std::uint32_t>(facts.creditClass) << 24;
        Known& known = m_known[(key ^ key >> 13) % m_known.size()];
        if (m_byMonthAndClass && known.valid && known.key == key) return known.meets;
        std::optional<bool> ok = Meets(m_conditions, facts);
        if (!ok) {
            Fail(BKR_ERR_ARGUMENT);
            return false;
        }
        known = {key, *ok, true};
        return *ok;
    }

    int Fail(long failure) {
        m_failure = failure;
        return -1;
    }

    long m_dataNo;
    const StFINDINFO* m_conditions;
    bool m_forward;
    bool m_single = false;
    bool m_done = false;
    long m_failure = BKR_OK;
    // The record a forward walk fills: the caller's during its step, never left dangling.
    StSWKTINFO m_spare{};
    StSWKTINFO* m_out = &m_spare;
    struct Known {
        std::uint32_t key;
        bool meets, valid;
    };
    bool m_byMonthAndClass = false;
    std::array<Known, 512> m_known{};
    std::unique_ptr<Stmt> m_q;
    std::unique_ptr<books::TaxMarksMerge> m_marks;
    books::EntryAgreements m_entries;
};

namespace {

// Calls `take` for every line that meets `conditions`; `take` answers false to stop the walk.
template <class Take>
long ForEachLine(long dataNo, const StFINDINFO* conditions, Take&& take) {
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
    MoveFinish();
    if (m_dataNo == 0) return m_unbound;
    // The walk hands out each line with its month position: the two agree.
    Session& session = Session::Get();
    if (!session.IsOpen()) return BKR_ERR_NO_OBJECT;
    if (!books::JournalDatesKeepMonths(session.Db(), m_dataNo)) return BKR_ERR_IO;
    // Each line is handed out with its amount less its tax.
    if (!books::LineTaxesKeepRules(session.Db(), m_dataNo)) return BKR_ERR_IO;
    if (cursorType == kForwardCursor) {
        auto walk = std::make_unique<LineWalk>(m_dataNo, conditions, true);
        const long rc = walk->Start();
        if (rc != BKR_OK) return rc;
        m_walk = std::move(walk);
        m_conditions = conditions;
        m_ready = true;
        return BKR_OK;
    }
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

// The journal read once for the run's questions, or the failure: a question fails when a
// column it reads holds a value of another type anywhere in the data set.
const books::JournalDigest* JournalFor(long dataNo, std::uint32_t reads, long* rc) {
    Session& session = Session::Get();
    if (!session.IsOpen() || dataNo == 0) {
        *rc = BKR_ERR_NO_OBJECT;
        return nullptr;
    }
    const books::JournalDigest* journal = session.Journal(dataNo);
    if (journal == nullptr || !books::ReadsFit(*journal, reads)) {
        *rc = BKR_ERR_IO;
        return nullptr;
    }
    *rc = BKR_OK;
    return journal;
}

// Whether a window that may test month positions only holds for `monthPos`.
std::optional<bool> InMonthWindow(const StFINDINFO* window, std::int64_t monthPos) {
    if (window == nullptr) return true;
    return books::EvalJournalFind(
        window, monthPos, [](int, int) -> std::optional<std::int64_t> { return std::nullopt; });
}

}  // namespace

long ClRuleShiwake::AnnounceWalk(const StFINDINFO* conditions, bool departments) {
    if (m_dataNo == 0) return m_unbound;
    Session& session = Session::Get();
    if (!session.IsOpen()) return BKR_ERR_NO_OBJECT;
    if (!OnlyMonthsAndClasses(conditions)) return BKR_ERR_ARGUMENT;
    session.AnnounceWalk(m_dataNo, {conditions, departments});
    return BKR_OK;
}

long ClRuleShiwake::GetWalkSums(const StFINDINFO* conditions, WalkSums* sums) const {
    if (sums == nullptr) return BKR_ERR_ARGUMENT;
    if (m_dataNo == 0) return m_unbound;
    Session& session = Session::Get();
    if (!session.IsOpen()) return BKR_ERR_NO_OBJECT;
    const books::JournalDigest* read = session.JournalIfRead(m_dataNo);
    if (read == nullptr || !read->walk.taken || read->walk.conditions != conditions) {
        return BKR_NO_RECORD;
    }
    // What the walk holds the books to before its first line and after its last, from what the
    // read found: the dates and taxes its records carry, and the entries' agreements.
    sqlite3* db = session.Db();
    if (!books::JournalDatesKeepMonths(db, m_dataNo) || !books::LineTaxesKeepRules(db, m_dataNo) ||
        !books::EntryAgreements::KeptBy(
            db, m_dataNo, [] { return true; }, [] { return true; })) {
        return BKR_ERR_IO;
    }
    sums->lines = read->walk.lines;
    sums->magnitude = read->walk.magnitude;
    sums->sides.clear();
    sums->sides.reserve(read->walk.sums.size());
    for (const books::JournalWalkSum& s : read->walk.sums) {
        sums->sides.push_back({s.side, s.taxClass, s.month, s.code, s.dept, s.amount, s.tax});
    }
    return BKR_OK;
}

long ClRuleShiwake::GetSwkCount(const StFINDINFO* conditions, const StSWKDISPINFO*,
                                long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    if (m_ready && !m_walk) {
        *count = static_cast<long>(m_lines.size());
        return BKR_OK;
    }
    // A forward walk counts the lines it will deliver without holding them.
    if (m_walk) conditions = m_conditions;
    if (m_dataNo == 0) return m_unbound;
    long n = 0;
    if (conditions != nullptr && OnlyMonthsAndClasses(conditions)) {
        long rc = BKR_OK;
        const books::JournalDigest* journal =
            JournalFor(m_dataNo, books::kColMonth | books::BothSides(books::kColClass), &rc);
        if (journal == nullptr) return rc;
        for (const books::JournalLineGroup& g : journal->lines) {
            std::optional<bool> ok = books::EvalJournalFind(
                conditions, g.month, [&](int item, int side) -> std::optional<std::int64_t> {
                    if (item == 3 && side == 1) return g.debitClass;
                    if (item == 3 && side == 2) return g.creditClass;
                    return std::nullopt;
                });
            if (!ok) return BKR_ERR_ARGUMENT;
            if (*ok) n += static_cast<long>(g.count);
        }
        *count = n;
        return BKR_OK;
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
    if (m_dataNo == 0) return m_unbound;
    long rc = BKR_OK;
    const books::JournalDigest* journal = JournalFor(
        m_dataNo, books::kColMonth | books::BothSides(books::kColCode | books::kColType), &rc);
    if (journal == nullptr) return rc;
    long n = 0;
    for (const books::JournalLineGroup& g : journal->lines) {
        if (!(g.debitCoded && g.debitType == type) && !(g.creditCoded && g.creditType == type)) {
            continue;
        }
        std::optional<bool> in = InMonthWindow(window, g.month);
        if (!in) return BKR_ERR_ARGUMENT;
        if (*in) n += static_cast<long>(g.count);
    }
    *count = n;
    return BKR_OK;
}

long ClRuleShiwake::CheckExistSwkByZeiRate(const StFINDINFO* window, DWORD* rates, int) const {
    if (rates == nullptr) return BKR_ERR_ARGUMENT;
    if (m_dataNo == 0) return m_unbound;
    long rc = BKR_OK;
    const books::JournalDigest* journal =
        JournalFor(m_dataNo,
                   books::kColMonth | books::BothSides(books::kColCode | books::kColClass |
                                                       books::kColRate | books::kColMarks),
                   &rc);
    if (journal == nullptr) return rc;
    DWORD found = 0;
    for (const books::JournalSideGroup& g : journal->sides) {
        if (!g.coded || g.taxClass == 0) continue;
        std::optional<bool> in = InMonthWindow(window, g.month);
        if (!in) return BKR_ERR_ARGUMENT;
        if (!*in) continue;
        switch (g.rate) {
            case 3:
                found |= 0x01;
                break;
            case 5:
                found |= 0x02;
                break;
            case 8:
                found |= g.reduced != 0 ? 0x08 : 0x04;
                break;
            case 10:
                found |= 0x10;
                break;
            default:
                break;
        }
    }
    *rates = found;
    return BKR_OK;
}

long ClRuleShiwake::SetMovePos(long pos) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_walk) return pos == 0 && !m_started ? BKR_OK : BKR_ERR_ARGUMENT;
    if (pos < 0 || static_cast<std::size_t>(pos) > m_lines.size()) return BKR_ERR_ARGUMENT;
    m_pos = static_cast<std::size_t>(pos);
    return BKR_OK;
}

long ClRuleShiwake::MoveFirst(StSWKTINFO* out) {
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_walk) return m_started ? BKR_ERR_ARGUMENT : MoveNext(out);
    m_pos = 0;
    return MoveNext(out);
}

long ClRuleShiwake::MoveNext(StSWKTINFO* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    if (!m_ready) return BKR_ERR_NO_OBJECT;
    if (m_walk) {
        m_started = true;
        return m_walk->Next(*out);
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
    m_lines.shrink_to_fit();
    m_pos = 0;
    m_ready = false;
    return BKR_OK;
}
