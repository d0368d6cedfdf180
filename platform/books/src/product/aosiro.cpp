// The product's statements of an individual (blue and white form) and the saved return, with the
// tables they are kept in. A line that breaks a rule of the books is told by the rules'
// BrokenRows.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <set>

#include "books/BkrAoSiro.h"
#include "books/BookRules.h"
#include "rules.h"
#include "session.h"
#include "win/comalloc.h"

using books::Session;
using books::Stmt;

namespace books {

namespace {

// Lines of the statements per form, statement and part; the monthly amounts; the saved records
// as bytes. Amounts are ten-thousandths of a yen, text UTF-8.
constexpr const char* kAoSiroSchema = R"SQL(
CREATE TABLE IF NOT EXISTS individual_statement_lines(
  data_no   INTEGER NOT NULL REFERENCES data_sets(data_no),
  form      INTEGER NOT NULL CHECK(form IN (3, 4)),
  statement INTEGER NOT NULL CHECK(statement BETWEEN 0 AND 2),
  part      INTEGER NOT NULL CHECK(part BETWEEN 0 AND 3),
  line_no   INTEGER NOT NULL,
  item_code INTEGER NOT NULL DEFAULT 0,
  name      TEXT NOT NULL DEFAULT '',
  opening   INTEGER NOT NULL DEFAULT 0,
  amount    INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, form, statement, part, line_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS individual_monthly_amounts(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  entry   INTEGER NOT NULL CHECK(entry BETWEEN 0 AND 27),
  amount  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, entry)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS individual_saved_returns(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  part    INTEGER NOT NULL CHECK(part BETWEEN 0 AND 2),
  record  INTEGER NOT NULL,
  bytes   BLOB NOT NULL,
  PRIMARY KEY(data_no, part, record)
) WITHOUT ROWID;
)SQL";

int TableState(sqlite3* db, const char* table) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.BindText(1, table);
    return s.Step();
}

}  // namespace

bool CreateAoSiroTables(sqlite3* db, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, kAoSiroSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace books

namespace {

// The statement lines' rules over lines together, tested as the lines pass in their order (form,
// statement, part, line_no): no item code twice in a part, and a blue profit and loss that reaches
// the line of its income. Values of another type are named by the rules of their row.
class LinesTogether {
public:
    void Take(const books::Stmt& s) {
        std::int64_t v[8];
        for (int i : {0, 1, 2, 3, 7}) {
            if (s.Type(i) != SQLITE_INTEGER) return;
            v[i] = sqlite3_value_int64(s.Value(i));
        }
        const std::int64_t statement = v[0], part = v[1], lineNo = v[2], form = v[7];
        const bool blueProfitAndLoss = form == 3 && part == 0 && statement >= 0 && statement <= 2;
        // Line 1 of the blue business and agricultural profit and loss is the sales.
        const std::int64_t code = blueProfitAndLoss && statement != 1 && lineNo == 1 ? 101 : v[3];
        if (code != 0 && !m_codes.insert({form, statement, part, code}).second) m_twice = true;
        if (blueProfitAndLoss) m_last[statement] = std::max(m_last[statement], lineNo);
    }
    void Tell(books::RowTestRead& rules) const {
        constexpr std::int64_t kIncomeLine[] = {43, 21, 46};
        bool short_ = false;
        for (int statement = 0; statement < 3; ++statement) {
            short_ =
                short_ || (m_last[statement] > 0 && m_last[statement] < kIncomeLine[statement]);
        }
        rules.Tell(books::RuleOf("individual_statement_lines", "form, statement, part, item_code"),
                   m_twice);
        rules.Tell(books::RuleOf("individual_statement_lines", "line_no"), short_);
    }

private:
    std::set<std::array<std::int64_t, 4>> m_codes;
    bool m_twice = false;
    std::int64_t m_last[3] = {0, 0, 0};
};

}  // namespace

long ClRuleAoSiroBase::Load() {
    for (auto& statement : m_lines) {
        for (auto& part : statement) part.clear();
    }
    m_broken.clear();
    for (auto& statement : m_pos) {
        for (std::size_t& pos : statement) pos = 0;
    }
    m_ready = false;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = books::TableState(session.Db(), "individual_statement_lines");
    if (state == SQLITE_DONE) {
        m_ready = true;
        return BKR_OK;
    }
    if (state != SQLITE_ROW) return BKR_ERR_IO;
    // Every line of the data set is held to the rules of its row as the lines are read; those of
    // the other form go no further.
    books::RowTestRead rules(session.Db(), m_dataNo, "individual_statement_lines");
    const std::string sql =
        "SELECT statement, part, line_no, item_code, name, opening, amount, form" +
        rules.Columns() +
        " FROM individual_statement_lines AS t WHERE data_no = ?1"
        " ORDER BY form, statement, part, line_no";
    Stmt s(session.Db(), sql.c_str());
    s.Bind(1, m_dataNo);
    s.Rows("data_no " + std::to_string(m_dataNo), {7, 0, 1, 2});
    // The return takes a profit-and-loss line by its number: each statement's are numbered
    // from 1 without a gap.
    std::int64_t expected[3] = {1, 1, 1};
    LinesTogether together;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        rules.Take(s, 8);
        together.Take(s);
        if (s.Type(7) != SQLITE_INTEGER || sqlite3_value_int64(s.Value(7)) != m_form) continue;
        const std::int64_t statement = s.Get<std::int64_t>(0);
        const std::int64_t part = s.Get<std::int64_t>(1);
        if (statement < 0 || statement > 2 || part < 0 || part > 3) continue;
        Line line{};
        // A line whose numbers the record cannot hold is a fault of the books, met where the
        // walk reaches it.
        std::string why;
        const std::optional<std::int32_t> lineNo = s.Fit<std::int32_t>(2, &why);
        const std::optional<std::int32_t> code = lineNo ? s.Fit<std::int32_t>(3, &why) : lineNo;
        std::optional<std::int64_t> opening, amount;
        if (code) opening = s.Fit<std::int64_t>(5, &why);
        if (opening) amount = s.Fit<std::int64_t>(6, &why);
        if (!amount) line.bad = why;
        if (lineNo && part == 0) {
            if (*lineNo != expected[statement] && line.bad.empty()) {
                line.broken = true;
                m_broken.emplace_back(
                    "data_no " + std::to_string(m_dataNo) + ", form " + std::to_string(m_form) +
                        ", statement " + std::to_string(statement) + ", part 0, line_no " +
                        std::to_string(*lineNo),
                    "the profit-and-loss lines of a statement are numbered 1, 2, 3 ... without a "
                    "gap, and this line stands where line " +
                        std::to_string(expected[statement]) + " belongs");
            }
            expected[statement] = std::int64_t{*lineNo} + 1;
        }
        line.record.lineNo = lineNo.value_or(0);
        line.record.itemCode = code.value_or(0);
        books::CopyField(line.record.name, sizeof line.record.name, s.Cp932(4));
        line.record.opening = opening.value_or(0);
        line.record.amount = amount.value_or(0);
        m_lines[statement][part].push_back(line);
    }
    together.Tell(rules);
    if (rc != SQLITE_DONE || !rules.Kept()) {
        for (auto& statement : m_lines) {
            for (auto& part : statement) part.clear();
        }
        return BKR_ERR_IO;
    }
    m_ready = true;
    return BKR_OK;
}

const std::vector<ClRuleAoSiroBase::Line>* ClRuleAoSiroBase::Lines(int sumType, int part) const {
    if (!m_ready || sumType < 0 || sumType > 2 || part < 0 || part > 3) return nullptr;
    return &m_lines[sumType][part];
}

long ClRuleAoSiroBase::Count(int sumType, int part, long* count) const {
    if (count == nullptr) return BKR_ERR_ARGUMENT;
    const auto* lines = Lines(sumType, part);
    *count = lines ? static_cast<long>(lines->size()) : 0;
    return lines ? BKR_OK : BKR_ERR_NO_OBJECT;
}

long ClRuleAoSiroBase::First(int sumType, int part, StAOSUMINFO* out) {
    const auto* lines = Lines(sumType, part);
    if (lines == nullptr) return BKR_ERR_NO_OBJECT;
    m_pos[sumType][part] = 0;
    return Next(sumType, part, out);
}

long ClRuleAoSiroBase::Next(int sumType, int part, StAOSUMINFO* out) {
    const auto* lines = Lines(sumType, part);
    if (lines == nullptr) return BKR_ERR_NO_OBJECT;
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::size_t& pos = m_pos[sumType][part];
    if (pos >= lines->size()) return BKR_NO_RECORD;
    const Line& line = (*lines)[pos++];
    if (line.broken) {
        // Every gap of the data set's lines is named once one is reached, so that the lines are
        // numbered again in one pass.
        books::BrokenRows gaps(
            Session::Get().Db(),
            books::OwnRuleOf("individual_statement_lines", "line_no", "the profit-and-loss"),
            m_dataNo);
        for (const auto& [row, rule] : m_broken) gaps.Add(row, rule);
        return BKR_ERR_IO;
    }
    if (!line.bad.empty()) {
        books::StateReason(line.bad);
        return BKR_ERR_IO;
    }
    std::memcpy(out, &line.record, sizeof *out);
    return BKR_OK;
}

long ClRuleAo::Ready(const StAOSUMCONDITION* condition, int) {
    if (condition == nullptr) return BKR_ERR_ARGUMENT;
    return Load();
}

long ClRuleAo::GetTsukibetsuUriageShiire(StAOSUMINFO_TSUKIBETSU* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    std::memset(out, 0, sizeof *out);
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = books::TableState(session.Db(), "individual_monthly_amounts");
    if (state == SQLITE_DONE) return BKR_OK;
    if (state != SQLITE_ROW) return BKR_ERR_IO;
    Stmt s(session.Db(), "SELECT entry, amount FROM individual_monthly_amounts WHERE data_no = ?1");
    s.Bind(1, m_dataNo).Rows("data_no " + std::to_string(m_dataNo), {0});
    StAOSUMINFO_TSUKIBETSU read{};
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const std::int64_t entry = s.Get<std::int64_t>(0);
        const std::int64_t amount = s.Get<std::int64_t>(1);
        if (s.Mismatch()) return BKR_ERR_IO;
        if (entry >= 0 && entry < 28) read.amounts[entry] = amount;
    }
    if (rc != SQLITE_DONE) return BKR_ERR_IO;
    *out = read;
    return BKR_OK;
}

long ClRuleSiro::Ready(int) {
    return Load();
}

namespace {

// Whether the parts of the data set's saved return are of its form and incomes, told by the
// rule's own test on the parts present (a few rows): its statement runs only to name a part that
// is not, or when they cannot be read. The saved general part holds no real-estate income the
// books have not.
bool SavedPartsKeepRule(sqlite3* db, long dataNo) {
    const books::BookRule& rule = books::RuleOf("individual_saved_returns", "part");
    // The real-estate income the general part saves is held by its statement, over one record.
    const bool incomeKept = books::RuleKept(
        db, dataNo, books::RuleOf("individual_saved_returns", "part, record, bytes"));
    return incomeKept && books::RuleKept(db, dataNo, rule, [&] {
               Stmt q(db,
                      "SELECT DISTINCT s.part, d.form, d.business_kind FROM "
                      "individual_saved_returns s "
                      "JOIN data_sets d ON d.data_no = s.data_no WHERE s.data_no = ?1");
               if (!q.Ok()) return false;
               q.Bind(1, dataNo);
               int rc;
               while ((rc = q.Step()) == SQLITE_ROW) {
                   std::int64_t values[3];
                   for (int i = 0; i < 3; ++i) {
                       if (q.Type(i) != SQLITE_INTEGER) return false;
                       values[i] = sqlite3_value_int64(q.Value(i));
                   }
                   if (rule.test(values)) return false;
               }
               return rc == SQLITE_DONE;
           });
}

}  // namespace

long ClSaveAoSiro::Read(int part, BYTE** records, int count) {
    for (int i = 0; i < count; ++i) records[i] = nullptr;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = books::TableState(session.Db(), "individual_saved_returns");
    if (state != SQLITE_ROW && state != SQLITE_DONE) return BKR_ERR_IO;
    if (state == SQLITE_ROW && !SavedPartsKeepRule(session.Db(), m_dataNo)) return BKR_ERR_IO;

    std::vector<BYTE*> made(count, nullptr);
    auto fail = [&made](long error) {
        for (BYTE* record : made) CoTaskMemFree(record);
        return error;
    };
    for (int i = 0; i < count; ++i) {
        const books::SavedRecordLayout* layout = books::FindSavedLayout(part, i);
        if (layout == nullptr) return fail(BKR_ERR_FAILED);
        made[i] = static_cast<BYTE*>(CoTaskMemAlloc(layout->size));
        if (made[i] == nullptr) return fail(BKR_ERR_FAILED);
        std::memset(made[i], 0, layout->size);
        std::size_t stored = 0;
        if (state == SQLITE_ROW) {
            Stmt s(session.Db(),
                   "SELECT bytes, typeof(bytes) FROM individual_saved_returns"
                   " WHERE data_no = ?1 AND part = ?2 AND record = ?3");
            s.Bind(1, m_dataNo).Bind(2, part).Bind(3, i);
            const int rc = s.Step();
            if (rc == SQLITE_ROW) {
                // A record the layout cannot hold is named, row and size, before the part fails.
                const auto misfit = [&](const std::string& holds) {
                    books::StateReason(books::MisfitReason("individual_saved_returns", "bytes",
                                                           "data_no " + std::to_string(m_dataNo) +
                                                               ", part " + std::to_string(part) +
                                                               ", record " + std::to_string(i),
                                                           holds));
                    return fail(BKR_ERR_IO);
                };
                if (s.Text(1) != "blob") return misfit("holds a " + s.Text(1) + ", not a blob");
                int size = 0;
                const void* bytes = s.Blob(0, &size);
                if (size < 0 || static_cast<std::size_t>(size) > layout->size) {
                    return misfit("holds " + std::to_string(size) + " bytes, more than the " +
                                  std::to_string(layout->size) + " its record holds");
                }
                if (size > 0) std::memcpy(made[i], bytes, static_cast<std::size_t>(size));
                stored = static_cast<std::size_t>(size);
            } else if (rc != SQLITE_DONE) {
                return fail(BKR_ERR_IO);
            }
        }
        // Rows the record does not hold whole do not exist: they read as ended.
        const books::SavedRowList& list = layout->list;
        if (list.rowSize != 0) {
            for (std::size_t row = 0; row < list.rows; ++row) {
                const std::size_t start = list.offset + row * list.rowSize;
                if (start + list.rowSize <= stored) continue;
                const std::int32_t end = -1;
                std::memcpy(made[i] + start + list.idOffset, &end, sizeof end);
            }
        }
    }
    for (int i = 0; i < count; ++i) records[i] = made[i];
    return BKR_OK;
}

long ClSaveAoSiro::GetDataIppan(StAOSIROSAVEINFO_IPPAN* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    return Read(books::kSavedGeneral, out->records, 7);
}

long ClSaveAoSiro::GetDataFudousan(StAOSIROSAVEINFO_FUDOUSAN* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    return Read(books::kSavedRealEstate, out->records, 8);
}

long ClSaveAoSiro::GetDataNougyou(StAOSIROSAVEINFO_NOUGYOU* out) {
    if (out == nullptr) return BKR_ERR_ARGUMENT;
    return Read(books::kSavedAgriculture, out->records, 9);
}
