// The readers' own checks (the chart, the dates of lines, the lines' taxes, a wrong-typed value)
// and the one way a broken rule is told: StateBroken composes the reason, keeps it for the box
// and says it on standard error. The table of rules is book_rules.cpp's.
#include "rules.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "books/BkrTax.h"
#include "books/BookRules.h"
#include "books/Vocabulary.h"
#include "books/home.h"

#include "journal_digest.h"
#include "session.h"

namespace books {

namespace {

const StKAMOKUINFO* FindInChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code) {
    auto it = std::lower_bound(
        chart.begin(), chart.end(), code,
        [](const StKAMOKUINFO& a, std::int64_t c) { return std::int64_t{a.code} < c; });
    return it != chart.end() && std::int64_t{it->code} == code ? &*it : nullptr;
}

// A value as the reasons write it: its text, or NULL.
std::string ValueText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text == nullptr ? std::string("NULL") : std::string(reinterpret_cast<const char*>(text));
}

std::string DataKey(long dataNo) {
    return "data_no " + std::to_string(dataNo);
}

}  // namespace

void StateBroken(std::string_view table, std::string_view row, std::string_view rule) {
    std::string reason(table);
    if (!row.empty()) reason += " of the row " + std::string(row);
    reason += " breaks a rule of the books: " + std::string(rule);
    NoteBrokenRule(reason);
    StateReason(reason);
}

bool ReturnSumsClass(std::int64_t c) {
    return c >= 0 && c <= 255 && FindTaxClass(static_cast<int>(c)) != nullptr;
}

bool InChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code) {
    return FindInChart(chart, code) != nullptr;
}

namespace {

// States the first row of the data set that names `code`, with `rule` saying what is wrong
// with the account it names.
void StateNaming(sqlite3* db, long dataNo, std::int64_t code, const std::string& rule) {
    const std::string named = std::to_string(code) + " " + rule;
    // A look-up that cannot be made or read steps to no row and leaves the next one to name it.
    {
        Stmt q(db,
               "SELECT txn_no, line_no, debit_code = ?2 FROM journal_lines "
               "WHERE data_no = ?1 AND (debit_code = ?2 OR credit_code = ?2) "
               "ORDER BY txn_no, line_no LIMIT 1");
        if (q.Bind(1, dataNo).Bind(2, code).Step() == SQLITE_ROW) {
            const bool debit = sqlite3_value_int(q.Value(2)) != 0;
            StateBroken("journal_lines", JournalLineKey(dataNo, q.Value(0), q.Value(1)),
                        std::string("its ") + (debit ? "debit_code " : "credit_code ") + named);
            return;
        }
    }
    {
        Stmt q(db,
               "SELECT dept_code FROM opening_balances WHERE data_no = ?1 AND code = ?2 LIMIT 1");
        if (q.Bind(1, dataNo).Bind(2, code).Step() == SQLITE_ROW) {
            StateBroken("opening_balances",
                        DataKey(dataNo) + ", code " + std::to_string(code) + ", dept_code " +
                            ValueText(q.Value(0)),
                        "its code " + named);
            return;
        }
    }
    {
        Stmt q(db,
               "SELECT tax_paid_code = ?2 FROM data_sets WHERE data_no = ?1 AND "
               "(tax_paid_code = ?2 OR tax_received_code = ?2)");
        if (q.Bind(1, dataNo).Bind(2, code).Step() == SQLITE_ROW) {
            const bool paid = sqlite3_value_int(q.Value(0)) != 0;
            StateBroken(
                "data_sets", DataKey(dataNo),
                std::string("its ") + (paid ? "tax_paid_code " : "tax_received_code ") + named);
            return;
        }
    }
    StateBroken("accounts", DataKey(dataNo), "the code " + named);
}

}  // namespace

void StateNotInChart(sqlite3* db, long dataNo, std::int64_t code) {
    StateNaming(db, dataNo, code, "is no account of the chart");
}

bool CodesKeepChart(sqlite3* db, long dataNo, const std::vector<StKAMOKUINFO>& chart,
                    const std::vector<std::int64_t>& codes) {
    for (const std::int64_t code : codes) {
        if (code == 0) continue;
        const StKAMOKUINFO* row = FindInChart(chart, code);
        const std::int64_t accountCode = code / 10000 * 10000;
        const StKAMOKUINFO* account = row != nullptr ? FindInChart(chart, accountCode) : nullptr;
        if (row == nullptr) {
            StateNotInChart(db, dataNo, code);
            return false;
        }
        if (row->kind == 2) {
            StateNaming(db, dataNo, code,
                        "is a group or total line of the chart, which takes no postings");
            return false;
        }
        // Amounts of a sub-account count under its account.
        if (account == nullptr || account->kind != 0) {
            StateNaming(db, dataNo, code,
                        "is a sub-account of " + std::to_string(accountCode) +
                            ", which is no account of the chart");
            return false;
        }
        // An account with sub-accounts holds their amounts; its own postings go to them.
        if (code == accountCode) {
            const auto next = std::upper_bound(
                chart.begin(), chart.end(), code,
                [](std::int64_t c, const StKAMOKUINFO& a) { return c < std::int64_t{a.code}; });
            if (next != chart.end() && std::int64_t{next->code} / 10000 * 10000 == code) {
                StateNaming(db, dataNo, code,
                            "is an account with sub-accounts (" +
                                std::to_string(std::int64_t{next->code}) +
                                " the first), which takes postings only through them");
                return false;
            }
        }
        if (account->classCode == 0) {
            StateBroken("accounts", DataKey(dataNo) + ", code " + std::to_string(accountCode),
                        "the account has postings but no classification (class_code 0), so no "
                        "statement can place it");
            return false;
        }
    }
    return true;
}

namespace {

// The classes of the chart's group and total lines, in order.
std::vector<std::uint32_t> LinedClasses(const std::vector<StKAMOKUINFO>& chart) {
    std::vector<std::uint32_t> lined;
    for (const StKAMOKUINFO& row : chart) {
        if (row.kind == 2) lined.push_back(std::uint32_t{row.classCode});  // a packed field
    }
    std::sort(lined.begin(), lined.end());
    return lined;
}

std::string ClassText(std::uint32_t classCode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(classCode));
    return text;
}

}  // namespace

bool TotalLinesKeepChart(long dataNo, const std::vector<StKAMOKUINFO>& chart) {
    // The chart is in code order, and a statement takes the first record of a class for its line.
    std::vector<std::pair<std::uint32_t, std::int64_t>> accountsBefore;
    for (const StKAMOKUINFO& row : chart) {
        const std::int64_t code = std::int64_t{row.code};
        if (row.kind == 0) accountsBefore.emplace_back(std::uint32_t{row.classCode}, code);
        if (row.kind != 2) continue;
        const TotalLineDef* def = FindTotalLine(row.classCode);
        if (def != nullptr && row.side != def->side) {
            StateBroken("accounts", DataKey(dataNo) + ", code " + std::to_string(code),
                        "the group or total line of class " + ClassText(row.classCode) +
                            " has side " + std::to_string(int{row.side}) +
                            ", where the hierarchy gives it side " + std::to_string(def->side));
            return false;
        }
        const auto before =
            std::find_if(accountsBefore.begin(), accountsBefore.end(),
                         [&](const auto& a) { return a.first == std::uint32_t{row.classCode}; });
        if (before != accountsBefore.end()) {
            StateBroken("accounts", DataKey(dataNo) + ", code " + std::to_string(code),
                        "the group or total line of class " + ClassText(row.classCode) +
                            " stands after the account " + std::to_string(before->second) +
                            " of its very class: a statement would take the account for the line");
            return false;
        }
    }
    const std::vector<std::uint32_t> lined = LinedClasses(chart);
    for (const StKAMOKUINFO& account : chart) {
        if (account.kind != 0 || FindTotalLine(account.classCode) == nullptr ||
            std::binary_search(lined.begin(), lined.end(), std::uint32_t{account.classCode})) {
            continue;
        }
        StateBroken("accounts",
                    DataKey(dataNo) + ", code " + std::to_string(std::int64_t{account.code}),
                    "the account stands at class " + ClassText(account.classCode) +
                        ", the class of a group or total line the chart lacks: a statement "
                        "would take the account for that line");
        return false;
    }
    return true;
}

bool LinesOverAmountsKeepChart(long dataNo, int form, const std::vector<StKAMOKUINFO>& chart,
                               const std::function<bool(std::int64_t, bool)>& holdsAmounts) {
    if (!form::IsCorporation(form)) return true;
    const std::vector<std::uint32_t> lined = LinedClasses(chart);
    for (const TotalLineDef& line : TotalLines()) {
        if (std::binary_search(lined.begin(), lined.end(), line.classCode)) continue;
        for (const StKAMOKUINFO& account : chart) {
            if (account.kind != 0) continue;
            // The first member the account falls under is the one the line sums it by.
            const auto member = std::find_if(
                line.members.begin(), line.members.end(),
                [&](const LineMember& m) { return (account.classCode & m.mask) == m.mask; });
            if (member == line.members.end() ||
                !holdsAmounts(std::int64_t{account.code}, member->openingOnly)) {
                continue;
            }
            StateBroken("accounts", DataKey(dataNo),
                        "the chart has no group or total line of class " +
                            ClassText(line.classCode) + ", though the account " +
                            std::to_string(std::int64_t{account.code}) +
                            " holds amounts under it: a statement would miss that line's total");
            return false;
        }
    }
    return true;
}

PositionDays DaysOfPositions(const ClBkrPeriod& period) {
    PositionDays days;
    long start = 0, end = 0;
    const bool known = period.GetPeriod(&start, &end) == BKR_OK;
    days.start = start;
    days.end = end;
    days.closingDay = period.GetClosingDay();
    for (int pos : kEveryMonthPosition) {
        long first = 0, last = 0;
        if (period.GetPeriodByMonthKind(static_cast<short>(pos), &first, &last, 0) != BKR_OK) {
            // A position past the months of a known year holds no day at all.
            first = known ? 100000000 : 0;
            last = known ? 0 : 99999999;
        }
        days.first[pos] = first;
        days.last[pos] = last;
    }
    return days;
}

std::string LineDateRule(std::int64_t date, int pos, const PositionDays& days) {
    const std::int64_t first = days.first[pos], last = days.last[pos];
    // A month's days come from the data set's year and closing day: a typo there moves every
    // line's month, so the reason names them beside the line.
    if (first > last) {
        return "its month_pos " + std::to_string(pos) + " names no month of the data set's year (" +
               std::to_string(days.start) + " to " + std::to_string(days.end) +
               "), whose closing_day is " + std::to_string(days.closingDay);
    }
    if (!IsCalendarDate(date)) {
        return "its entry_date " + std::to_string(date) + " is no calendar date";
    }
    if (date >= first && date <= last) return {};
    return "its entry_date " + std::to_string(date) + " lies outside month position " +
           std::to_string(pos) + " (" + std::to_string(first) + " to " + std::to_string(last) +
           "), the month the data set's period_start " + std::to_string(days.start) +
           ", period_end " + std::to_string(days.end) + " and closing_day " +
           std::to_string(days.closingDay) + " give it";
}

namespace {

// Whether the books hold the index of the lines by month position and date, which answers the
// dates of a month position by a seek; books made before it was part of the schema lack it.
bool HasMonthIndex(sqlite3* db) {
    Stmt q(db,
           "SELECT group_concat(name, ',') FROM (SELECT name FROM "
           "pragma_index_info('journal_lines_month') ORDER BY seqno)");
    if (q.Step() != SQLITE_ROW) return false;
    const unsigned char* columns = sqlite3_value_text(q.Value(0));
    return columns != nullptr && std::string_view(reinterpret_cast<const char*>(columns)) ==
                                     "data_no,month_pos,entry_date";
}

// The numbers between `first` and `last` (yyyymmdd, both days of the calendar) that are no day
// of the calendar: from the day after each month's last to the 0th of the month after it. Empty
// for days within one month; nullopt for more months than a month position spans.
std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> NonDays(std::int64_t first,
                                                                          std::int64_t last) {
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    std::int64_t y = first / 10000, m = first / 100 % 100;
    while (y * 100 + m < last / 100) {
        if (gaps.size() > 12) return std::nullopt;
        std::int64_t days = 28;
        while (days < 31 && IsCalendarDate((y * 100 + m) * 100 + days + 1)) ++days;
        const std::int64_t ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
        gaps.emplace_back((y * 100 + m) * 100 + days + 1, (ny * 100 + nm) * 100);
        y = ny;
        m = nm;
    }
    return gaps;
}

}  // namespace

std::optional<DataSetYear> ReadDataSetYear(sqlite3* db, long dataNo) {
    Stmt q(db,
           "SELECT period_start, period_end, closing_day, interim_closing FROM data_sets "
           "WHERE data_no = ?1");
    q.Bind(1, dataNo).Rows(DataKey(dataNo));
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    const std::int32_t start = q.Get<std::int32_t>(0), end = q.Get<std::int32_t>(1);
    const std::int16_t closingDay = q.Get<std::int16_t>(2);
    const bool interim = q.Get<std::int32_t>(3) != 0;
    if (q.Mismatch()) return std::nullopt;
    ClBkrPeriod period;
    period.SetPeriod(start, end);
    period.SetClosingDay(closingDay);
    return DataSetYear{DaysOfPositions(period), interim};
}

bool JournalDatesKeepMonths(sqlite3* db, long dataNo) {
    Session& session = Session::Get();
    if (session.JournalDatesChecked(dataNo)) return true;
    const std::optional<DataSetYear> year = ReadDataSetYear(db, dataNo);
    if (!year) return false;
    const bool interim = year->interim;
    const PositionDays& days = year->days;
    const std::int64_t(&first)[19] = days.first;
    const std::int64_t(&last)[19] = days.last;
    // Per position, the ranges of dates that break the rule, where an index can seek them.
    std::vector<std::pair<int, std::pair<std::int64_t, std::int64_t>>> wrong;
    bool seekable = HasMonthIndex(db);
    for (int pos : kEveryMonthPosition) {
        // Below the first day, and between the days; above the last day is asked on its own,
        // since it takes values of every other type too.
        wrong.push_back({pos, {INT64_MIN, first[pos] - 1}});
        const auto gaps = NonDays(std::max<std::int64_t>(first[pos], 10101), last[pos]);
        if (!gaps) seekable = false;
        for (const auto& gap : gaps.value_or(decltype(gaps)::value_type{})) {
            wrong.push_back({pos, gap});
        }
    }
    // States the line the statement found, if it found one: 1 a line, 0 none, -1 a failure.
    auto found = [&](Stmt& q) {
        q.Rows(DataKey(dataNo), {0, 1}, "journal_lines");
        const int rc = q.Step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? 0 : -1;
        // A date of another type or width is named by its read.
        const std::int32_t date = q.Get<std::int32_t>(2);
        const std::int16_t pos = q.Get<std::int16_t>(3);
        if (q.Mismatch()) return -1;
        StateBroken("journal_lines", JournalLineKey(dataNo, q.Value(0), q.Value(1)),
                    LineDateRule(date, pos, days));
        return 1;
    };
    static constexpr const char* kLine =
        "SELECT txn_no, line_no, entry_date, month_pos FROM journal_lines WHERE data_no = ?1 AND ";
    // Position 15 is the interim closing: books that close no interim hold no line there.
    if (!interim) {
        Stmt q(db, (std::string(kLine) + "month_pos = 15 LIMIT 1").c_str());
        q.Bind(1, dataNo).Rows(DataKey(dataNo), {0, 1}, "journal_lines");
        const int rc = q.Step();
        if (rc == SQLITE_ROW) {
            StateBroken("journal_lines", JournalLineKey(dataNo, q.Value(0), q.Value(1)),
                        "its month_pos is 15, the interim closing, in books that close no "
                        "interim (interim_closing 0)");
        }
        if (rc != SQLITE_DONE) return false;
    }
    if (seekable) {
        // A few seeks into the index of each month position, whatever the number of lines.
        Stmt within(db,
                    (std::string(kLine) + "month_pos = ?2 AND entry_date BETWEEN ?3 AND ?4 LIMIT 1")
                        .c_str());
        Stmt above(db, (std::string(kLine) + "month_pos = ?2 AND entry_date > ?3 LIMIT 1").c_str());
        for (const auto& [pos, range] : wrong) {
            within.Reset();
            within.Bind(1, dataNo).Bind(2, pos).Bind(3, range.first).Bind(4, range.second);
            if (found(within) != 0) return false;
        }
        for (int pos : kEveryMonthPosition) {
            above.Reset();
            above.Bind(1, dataNo).Bind(2, pos).Bind(3, last[pos]);
            if (found(above) != 0) return false;
        }
        session.SetJournalDatesChecked(dataNo);
        return true;
    }
    // Without the index, one pass over the lines: the days of each position go into the
    // statement as numbers of our own making.
    std::string firstOf = "CASE month_pos", lastOf = "CASE month_pos", positions;
    for (int pos : kEveryMonthPosition) {
        const std::string when = " WHEN " + std::to_string(pos) + " THEN ";
        firstOf += when + std::to_string(first[pos]);
        lastOf += when + std::to_string(last[pos]);
        positions += (positions.empty() ? "" : ", ") + std::to_string(pos);
    }
    // A day of the calendar, as IsCalendarDate has it; most days need only the first test.
    static constexpr const char* kCalendarDay =
        "(entry_date % 100 BETWEEN 1 AND 28 OR entry_date / 100 % 100 BETWEEN 1 AND 12 AND "
        "entry_date % 100 <= CASE entry_date / 100 % 100 WHEN 2 THEN 28 + (entry_date / 10000 % 4 "
        "= 0 AND (entry_date / 10000 % 100 <> 0 OR entry_date / 10000 % 400 = 0)) WHEN 4 THEN 30 "
        "WHEN 6 THEN 30 WHEN 9 THEN 30 WHEN 11 THEN 30 ELSE 31 END)";
    const std::string sql = std::string(kLine) + "month_pos IN (" + positions +
                            ") AND NOT (typeof(entry_date) = 'integer' AND entry_date BETWEEN "
                            "10101 AND 99991231 AND entry_date BETWEEN " +
                            firstOf + " END AND " + lastOf + " END AND " + kCalendarDay +
                            ") LIMIT 1";
    Stmt q(db, sql.c_str());
    q.Bind(1, dataNo);
    const int r = found(q);
    if (r == 0) session.SetJournalDatesChecked(dataNo);
    return r == 0;
}

bool LineTaxesKeepRules(sqlite3* db, long dataNo) {
    std::optional<bool> broken;
    // Asked once for both rules: the books' own index, where they hold it as the schema makes
    // it, else a pass over the lines. A look-up that cannot run leaves the rules' statements to
    // say so.
    const auto mayBeKept = [&] {
        if (!broken) {
            Stmt index(db,
                       "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = "
                       "'journal_lines_tax_faults'");
            const bool indexed = index.Step() == SQLITE_ROW && index.Type(0) == SQLITE_TEXT &&
                                 index.Text(0) == kLineTaxFaultsIndex;
            const std::string sql = std::string("SELECT 1 FROM journal_lines ") +
                                    (indexed ? "INDEXED BY journal_lines_tax_faults" : "") +
                                    " WHERE data_no = ?1 AND (" + kLineTaxFaults + ") LIMIT 1";
            Stmt q(db, sql.c_str());
            broken = !q.Ok() || q.Bind(1, dataNo).Step() != SQLITE_DONE;
        }
        return !*broken;
    };
    const bool classes =
        RuleKept(db, dataNo, RuleOf("journal_lines", "debit_tax, credit_tax"), mayBeKept);
    const bool amounts = RuleKept(
        db, dataNo, RuleOf("journal_lines", "debit_amount, debit_tax, credit_amount, credit_tax"),
        mayBeKept);
    return classes && amounts;
}

void StateWrongTypedLine(sqlite3* db, long dataNo, const char* side, const char* column,
                         sqlite3_value* code, sqlite3_value* month) {
    // The column names are the reader's own constants, never outside input.
    const std::string sql = std::string("SELECT txn_no, line_no, ") + column +
                            " FROM journal_lines WHERE data_no = ?1 AND " + side +
                            "_code IS ?2 AND month_pos IS ?3 AND typeof(" + column +
                            ") NOT IN ('integer', 'null') ORDER BY txn_no, line_no LIMIT 1";
    Stmt q(db, sql.c_str());
    if (q.Bind(1, dataNo).BindValue(2, code).BindValue(3, month).Step() != SQLITE_ROW) return;
    StateReason(MisfitReason("journal_lines", column,
                             JournalLineKey(dataNo, q.Value(0), q.Value(1)), q.Value(2), INT64_MIN,
                             INT64_MAX));
}

void StateWrongTypedOpening(sqlite3* db, long dataNo, const char* column, sqlite3_value* code) {
    const std::string sql = std::string("SELECT code, dept_code, ") + column +
                            " FROM opening_balances WHERE data_no = ?1 AND code IS ?2 AND "
                            "typeof(" +
                            column + ") NOT IN ('integer', 'null') LIMIT 1";
    Stmt q(db, sql.c_str());
    if (q.Bind(1, dataNo).BindValue(2, code).Step() != SQLITE_ROW) return;
    StateReason(MisfitReason("opening_balances", column,
                             DataKey(dataNo) + ", code " + ValueText(q.Value(0)) + ", dept_code " +
                                 ValueText(q.Value(1)),
                             q.Value(2), INT64_MIN, INT64_MAX));
}

}  // namespace books
