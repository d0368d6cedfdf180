// Every year the books may hold, tried on the demo's journal: any closing day, first years that
// start mid-month, years of fewer than twelve months or of thirteen, years cut otherwise. Each
// line is moved into the year (a day before it to its first day, a day after it to its last; the
// closing entries to the last day) and set at the month position its date falls in. The same
// lines then give every program the demo's own figures over the whole year, the general ledger
// every line of them, and a window of the year's last month alone holds that month's lines.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../sweep/SweepRun.h"
#include "books/BkrBCore.h"
#include "frame/figures/FiscalMonths.h"
#include "link_test/AppSupport.h"

namespace {

namespace fs = std::filesystem;

struct Period {
    long start, end;
    int closing;
};

std::string Describe(const Period& p) {
    return std::to_string(p.start) + "-" + std::to_string(p.end) + " closing " +
           std::to_string(p.closing);
}

// The calendar by the C library's, not the books' own: `timegm` puts a day out of its month
// right.
std::tm Day(long date) {
    std::tm t{};
    t.tm_year = static_cast<int>(date / 10000 - 1900);
    t.tm_mon = static_cast<int>(date / 100 % 100 - 1);
    t.tm_mday = static_cast<int>(date % 100);
    t.tm_hour = 12;
    return t;
}

long DateOf(std::tm t) {
    timegm(&t);
    return (t.tm_year + 1900) * 10000L + (t.tm_mon + 1) * 100L + t.tm_mday;
}

// Day 0 of the next month is this month's last.
long DaysIn(long y, long m) {
    return DateOf(Day(y * 10000 + (m + 1) * 100)) % 100;
}

long NextDay(long date) {
    std::tm t = Day(date);
    ++t.tm_mday;
    return DateOf(t);
}

// The months of a year as the docs define them: the first from the first day to the first
// closing day on or after it (a month's last day where the month is shorter), each next one to
// the next closing day, the last to the year's last day.
struct Month {
    long first, last;
    int name;  // the calendar month it closes in
};
std::vector<Month> MonthsOf(const Period& p) {
    std::vector<Month> months;
    for (long day = p.start; day <= p.end;) {
        long y = day / 10000, m = day / 100 % 100;
        if (day % 100 > std::min<long>(p.closing, DaysIn(y, m)) && ++m > 12) {
            m = 1;
            ++y;
        }
        const long close =
            std::min(p.end, y * 10000 + m * 100 + std::min<long>(p.closing, DaysIn(y, m)));
        months.push_back({day, close, static_cast<int>(close / 100 % 100)});
        day = NextDay(close);
    }
    return months;
}

// The month position of the place-th month (1-based): a thirteenth only the year-end names.
int PositionOf(int place) {
    return place == 13 ? 18 : place;
}

std::vector<Period> Periods() {
    std::vector<Period> periods;
    // The demo's year closing on every day.
    for (int c = 1; c <= 31; ++c) periods.push_back({20240401, 20250331, c});
    // Years from the day after a closing day to a closing day.
    for (int c = 1; c <= 30; ++c) periods.push_back({NextDay(20240300 + c), 20250300 + c, c});
    // First years from a day in the middle of a month.
    for (int d : {2, 10, 15, 21, 28}) {
        for (int c : {31, 25, 20, 15, 10}) periods.push_back({20240400 + d, 20250331, c});
    }
    // First years of fewer than twelve months, some with a short last month.
    for (long end : {20250131L, 20250120L, 20240930L, 20240831L, 20241215L, 20250228L}) {
        for (int c : {31, 20, 10}) periods.push_back({20240401, end, c});
    }
    // Years cut otherwise: the docs' own examples, a thirteenth month named as the first, years
    // that begin in another month than the demo's.
    const Period others[] = {
        {20241001, 20250930, 20}, {20240921, 20250920, 20}, {20241015, 20251014, 31},
        {20241015, 20251014, 20}, {20240402, 20250401, 31}, {20240416, 20250415, 15},
        {20240101, 20241231, 31}, {20240101, 20241231, 20}, {20240101, 20241231, 25},
        {20240301, 20250228, 31}, {20240301, 20250228, 28}, {20240301, 20250228, 29},
        {20240701, 20250630, 31}, {20240701, 20250630, 20}, {20241001, 20250930, 31},
        {20241001, 20250930, 10}, {20250101, 20251231, 31}, {20250101, 20251231, 20},
        {20240410, 20240525, 20}, {20240401, 20240420, 20}, {20240401, 20240401, 31},
        {20240420, 20250419, 19}, {20240531, 20250530, 30},
    };
    periods.insert(periods.end(), std::begin(others), std::end(others));
    return periods;
}

constexpr std::size_t kShards = 12;

// One statement on the books, failing the test when it does not run.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << ": " << sql;
}

// Moves the demo corporation's books into `p`: every line dated within the year and standing at
// the month position of its date, the closing entries on the last day, the interim ones on the
// sixth month's last day (in a year that has one), the assets bought by the last day.
void MoveIntoYear(const fs::path& home, const Period& p) {
    const std::vector<Month> months = MonthsOf(p);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home / "books.db").c_str(), &db), SQLITE_OK);
    std::vector<std::tuple<long, long, long, int>> lines;
    {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT txn_no, line_no, entry_date, month_pos FROM journal_lines "
                           "WHERE data_no = 1",
                           -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
            lines.emplace_back(sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1),
                               sqlite3_column_int64(q, 2), sqlite3_column_int(q, 3));
        }
        sqlite3_finalize(q);
    }
    std::string sql = "BEGIN; UPDATE data_sets SET period_start = " + std::to_string(p.start) +
                      ", period_end = " + std::to_string(p.end) +
                      ", closing_day = " + std::to_string(p.closing) + " WHERE data_no = 1;";
    for (const auto& [txn, line, date, pos] : lines) {
        long day = std::clamp(date, p.start, p.end);
        int at = 0;
        if (pos == 18) {
            day = p.end;
            at = 18;
        } else if (pos == 15 && months.size() >= 6) {
            day = months[5].last;
            at = 15;
        } else {
            for (std::size_t i = 0; i < months.size(); ++i) {
                if (day >= months[i].first && day <= months[i].last) {
                    at = PositionOf(static_cast<int>(i + 1));
                }
            }
        }
        sql += "UPDATE journal_lines SET entry_date = " + std::to_string(day) +
               ", month_pos = " + std::to_string(at) +
               " WHERE data_no = 1 AND txn_no = " + std::to_string(txn) +
               " AND line_no = " + std::to_string(line) + ";";
    }
    for (const char* column : {"acquisition_date", "service_date", "retirement_date"}) {
        sql += std::string("UPDATE fixed_assets SET ") + column + " = min(" + column + ", " +
               std::to_string(p.end) + ") WHERE data_no = 1 AND " + column + " <> 0;";
    }
    // The register as the product keeps it for the year: an asset's months those it serves in
    // it, and no book value at the start of the year it was bought in.
    const std::string start = std::to_string(p.start), end = std::to_string(p.end);
    const std::string last = "min(CASE WHEN retirement_date <> 0 THEN retirement_date ELSE " + end +
                             " END, " + end + ")";
    const std::string first = "max(service_date, " + start + ")";
    sql += "UPDATE fixed_assets SET months = max(0, min(months, (" + last + " / 10000 * 12 + " +
           last + " / 100 % 100) - (" + first + " / 10000 * 12 + " + first +
           " / 100 % 100) + 1)) WHERE data_no = 1 AND service_date <> 0;";
    sql +=
        "UPDATE fixed_assets SET opening_book_value = 0 WHERE data_no = 1 AND "
        "acquisition_date >= " +
        start + ";";
    sql += "UPDATE asset_breakdowns SET acquisition_date = min(acquisition_date, " + end +
           ") WHERE data_no = 1 AND acquisition_date <> 0; COMMIT;";
    Exec(db, sql);
    sqlite3_close(db);
}

// The file without what the year itself changes: the days (yyyymmdd texts), the general ledger
// (held on its own below) and the monthly items of the overview (their sums are held instead).
std::string Comparable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 10, "<QF00780S>") == 0) {
            const std::size_t end = text.find("</QF00780S>", i);
            i = end == std::string::npos ? text.size() : end + 11;
            continue;
        }
        if (text.compare(i, 5, "<TUKI") == 0) {
            const std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end;
            continue;
        }
        if (text[i] == '>' && i + 10 <= text.size() && text[i + 9] == '<' &&
            std::all_of(text.begin() + static_cast<long>(i) + 1,
                        text.begin() + static_cast<long>(i) + 9,
                        [](char c) { return c >= '0' && c <= '9'; })) {
            out += ">DAY<";
            i += 10;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The text of every element named `tag` in `text`.
std::vector<std::string> Texts(const std::string& text, const std::string& tag) {
    std::vector<std::string> texts;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        texts.push_back(text.substr(at, end - at));
        at = end;
    }
    return texts;
}

long long Number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

// Each account of the general ledger: its opening, closing, number of lines, their sum and the
// balance its last line reaches.
using LedgerAccounts = std::map<std::string, std::vector<long long>>;
LedgerAccounts Ledger(const std::string& text) {
    LedgerAccounts accounts;
    for (const std::string& block : Texts(text, "QF00780S01")) {
        const std::string name = Texts(block, "QF00780S0010").at(0);
        const long long opening = Number(Texts(block, "QF00780S0030").at(0));
        long long sum = 0;
        const std::vector<std::string> amounts = Texts(block, "QF00780S0110");
        for (const std::string& a : amounts) sum += Number(a);
        const std::vector<std::string> balances = Texts(block, "QF00780S0120");
        accounts[name] = {opening, Number(Texts(block, "QF00780S0040").at(0)),
                          static_cast<long long>(amounts.size()), sum,
                          balances.empty() ? opening : Number(balances.back())};
    }
    return accounts;
}

// The overview's monthly items summed over the months, by item; and the names of its months.
struct Monthly {
    std::map<std::string, long long> sums;
    std::vector<std::string> names;
    bool operator==(const Monthly&) const = default;
};
Monthly MonthlyOf(const std::string& text) {
    Monthly monthly;
    monthly.names = Texts(text, "TUKIBETUURIAGEDAKA").empty() ? std::vector<std::string>{} : [&] {
        std::vector<std::string> names;
        for (int m = 1; m <= 12; ++m) {
            const std::string tag = (m < 10 ? "TUKIBETU_0" : "TUKIBETU_") + std::to_string(m);
            for (const std::string& name : Texts(text, tag)) names.push_back(name);
        }
        return names;
    }();
    for (const std::string& block : Texts(text, "TUKIBETUURIAGEDAKA")) {
        for (std::size_t at = block.find("<TUKI"); at != std::string::npos;
             at = block.find("<TUKI", at + 1)) {
            const std::size_t close = block.find('>', at);
            const std::string tag = block.substr(at + 1, close - at - 1);
            if (tag.rfind("TUKIBETU_", 0) == 0) continue;
            const std::size_t end = block.find('<', close);
            // The item without its month's two digits.
            monthly.sums[tag.substr(0, tag.size() - 2)] +=
                Number(block.substr(close + 1, end - close - 1));
        }
    }
    return monthly;
}

struct Program {
    const char* exe;
    const char* script;
    // Run on one year in `every`: the statement family shares its collector with the
    // corporate-tax link, and the breakdown and the overview read the account totals of the
    // same window as the statements.
    std::size_t every;
};
// The programs that read the year's months, each over the whole year (the corporate-tax link with
// its general ledger).
const Program kPrograms[] = {
    {"Quorvin24ToQf54", "check 1021 1\nkey F12\n", 1},
    {"Quorvin24ToQa51", "key F12\n", 1},
    {"Quorvin24ToQm56_U", "key F12\n", 2},
    {"Quorvin24ToQe53", "key F12\n", 4},
    {"Quorvin24ToQp58", "key F12\n", 4},
    {"Quorvin24ToQm55_G", "key F12\n", 4},
};

// The sales of the lines at `positions`, in yen without their tax.
long long SalesAt(const fs::path& home, const std::set<int>& positions) {
    std::string in;
    for (int pos : positions) in += (in.empty() ? "" : ", ") + std::to_string(pos);
    sqlite3* db = nullptr;
    long long sales = -1;
    sqlite3_stmt* q = nullptr;
    const std::string sql =
        "SELECT coalesce(sum(credit_amount - credit_tax), 0) / 10000 FROM journal_lines WHERE "
        "data_no = 1 AND credit_code IN (4010000, 4020000) AND month_pos IN (" +
        in + ")";
    if (sqlite3_open((home / "books.db").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW) {
        sales = sqlite3_column_int64(q, 0);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return sales;
}

class BooksPeriodsRun : public link_test::DemoHomeRun, public ::testing::WithParamInterface<int> {
protected:
    // The file `exe` writes on `home` (empty, the test failed, when it writes none).
    std::string Run(const fs::path& home, const char* exe, const std::string& script) {
        const fs::path out = m_work / "out.xml";
        fs::remove(out);
        const link_test::ChildOutcome run =
            link_test::RunProgram(link_test::BinDir() / exe, home, "demo-corp", m_work,
                                  {"12345,1025,7," + Path("out.xml")}, script);
        EXPECT_EQ(run.status, 0) << exe << ": " << run.stderrText;
        if (!fs::exists(out)) return "";
        return link_test::ReadFile(out);
    }

    // What `program` writes of the demo's own year, run once.
    const std::string& DemoFile(const Program& program) {
        std::string& file = m_demoFiles[program.exe];
        if (file.empty()) {
            const fs::path demo = m_work / "demo";
            if (!fs::exists(demo)) fs::copy(s_home->home(), demo, fs::copy_options::recursive);
            file = Run(demo, program.exe, program.script);
        }
        return file;
    }

    std::map<std::string, std::string> m_demoFiles;
};

TEST_P(BooksPeriodsRun, EveryYearGivesEveryProgramEveryLineOfItsWindow) {
    const std::vector<Period> periods = Periods();
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < periods.size(); i += kShards) {
        const Period& p = periods[i];
        SCOPED_TRACE(Describe(p));
        const fs::path home = HomeWith("");
        MoveIntoYear(home, p);
        if (HasFatalFailure()) return;
        for (const Program& program : kPrograms) {
            if (i / kShards % program.every != 0) continue;
            SCOPED_TRACE(program.exe);
            const std::string& expected = DemoFile(program);
            ASSERT_FALSE(expected.empty());
            const std::string file = Run(home, program.exe, program.script);
            if (file.empty()) continue;
            EXPECT_EQ(Comparable(file), Comparable(expected));
            const Monthly monthly = MonthlyOf(file);
            EXPECT_EQ(monthly.sums, MonthlyOf(expected).sums);
            // The overview names each month of the year as the dialogs do.
            if (!monthly.names.empty()) {
                const std::vector<Month> months = MonthsOf(p);
                for (std::size_t m = 0; m < monthly.names.size() && m < months.size(); ++m) {
                    EXPECT_EQ(monthly.names[m], std::to_string(months[m].name))
                        << "month " << m + 1;
                }
            }
            const LedgerAccounts ledger = Ledger(file);
            EXPECT_EQ(ledger, Ledger(expected));
            for (const auto& [name, figures] : ledger) {
                EXPECT_EQ(figures[4], figures[1]) << name << ": the lines run to the closing";
            }
        }

        // The window of the year's last month alone, as a user types it: from the first month of
        // its name to the year's end, with the closing entries.
        const std::vector<Month> months = MonthsOf(p);
        const int last = months.back().name;
        std::size_t first = 0;
        while (months[first].name != last) ++first;
        std::set<int> positions = {18};
        for (std::size_t place = first + 1; place <= months.size(); ++place) {
            positions.insert(PositionOf(static_cast<int>(place)));
        }
        if (positions.count(6) != 0) positions.insert(15);
        const long long sales = SalesAt(home, positions);
        const std::string month = std::to_string(last);
        const std::string file = Run(home, "Quorvin24ToQa51",
                                     "set 1014 " + month + "\nset 1016 " + month + "\nkey F12\n");
        const std::string taxable = "<KAZEIURIAGEZEINUKI10_WARIMODOSHI>" +
                                    (sales == 0 ? std::string() : std::to_string(sales)) + "<";
        EXPECT_NE(file.find(taxable), std::string::npos) << taxable;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, BooksPeriodsRun, ::testing::Range(0, static_cast<int>(kShards)));

// Books the docs allow, each written right by the programs that read it: a year of thirteen
// months, whose last month only the year-end position names; a first year whose last month is
// short and shares its name with the month before; a window set to that last month alone; a
// rate dated before its first day on a side of a class the return does not sum; line 24 of the
// liabilities and capital that is not the income of the profit and loss, which the docs leave to
// the books; the other side of a rule's boundary. Each book is then run by every program of its
// data set, each file held to what any book's files keep.
struct AllowedBooks {
    const char* what;
    Period period;  // the demo corporation's books moved into it; {} keeps them
    const char* sql;
    const char* user;
    const char* program;
    const char* script;
    std::vector<std::string> holds;  // texts of the file, without its line breaks and tabs
    bool ledger = false;             // the general ledger holds the demo's every line
};

// The file without the line breaks and tabs that lay it out.
std::string Unlaid(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    return text;
}

class BooksAllowedRun : public link_test::DemoHomeRun {};

TEST_F(BooksAllowedRun, BooksTheDocsAllowAreWrittenRight) {
    constexpr const char* kLedger = "check 1021 1\nkey F12\n";
    const Period thirteen{20240401, 20250331, 20}, eleven{20240401, 20250131, 20};
    const Period docsThirteen{20241001, 20250930, 20};
    // The accounts whose only lines are closing entries.
    const std::vector<std::string> closing = {"<QF00780S0010>商品</QF00780S0010>",
                                              "<QF00780S0010>未払法人税等</QF00780S0010>"};
    const AllowedBooks cases[] = {
        {"thirteen months, the last 21 to 31 March", thirteen, "", "demo-corp", "Quorvin24ToQf54",
         kLedger, closing, true},
        {"the docs' thirteen months closing on the 20th", docsThirteen, "", "demo-corp",
         "Quorvin24ToQf54", kLedger, closing, true},
        {"eleven months, the last 21 to 31 January",
         eleven,
         "",
         "demo-corp",
         "Quorvin24ToQf54",
         kLedger,
         {"<NetSales Label=\"売上高\" Amount=\"74568000\""},
         true},
        {"eleven months: the breakdown",
         eleven,
         "",
         "demo-corp",
         "Quorvin24ToQm56_U",
         "key F12\n",
         {"売掛金</KANJYOKAMOKU_NAME><KANJYOKAMOKU_ZANDAKA>5072000<"}},
        {"eleven months: the consumption tax",
         eleven,
         "",
         "demo-corp",
         "Quorvin24ToQa51",
         "key F12\n",
         {"<KAZEIURIAGEZEINUKI10_WARIMODOSHI>74568000<",
          "<KAZEIURIAGEZEIGAKU10_WARIMODOSHI>7456800<"}},
        // February and March were moved onto 31 January: January's two months hold the sales of
        // 21 December to 31 January (positions 10 and 11), 20,748,000.
        {"eleven months, the window of January alone",
         eleven,
         "",
         "demo-corp",
         "Quorvin24ToQf54",
         "set 1016 1\nset 1000 1\nkey F12\n",
         {"<NetSales Label=\"売上高\" Amount=\"20748000\""}},
        {"a rate of 10 % in 2017 on a side of class 0",
         {},
         "UPDATE journal_lines SET debit_tax_rate = 10 WHERE data_no = 7 AND txn_no = 1",
         "demo-corp-2017",
         "Quorvin24ToQa51",
         "key F12\n",
         {"<KAZEIURIAGE"}},
        {"a rate of 10 % in 2017 on a side of class 24",
         {},
         "UPDATE journal_lines SET debit_tax_class = 24, debit_tax_rate = 10 WHERE data_no = 7 "
         "AND txn_no = 2",
         "demo-corp-2017",
         "Quorvin24ToQa51",
         "key F12\n",
         {"<KAZEIURIAGE"}},
        {"the same side in the statements",
         {},
         "UPDATE journal_lines SET debit_tax_class = 24, debit_tax_rate = 10 WHERE data_no = 7 "
         "AND txn_no = 2",
         "demo-corp-2017",
         "Quorvin24ToQf54",
         kLedger,
         {"<NetSales"}},
        {"line 24 of 1,000,000 beside an income of 1,220,000",
         {},
         "UPDATE individual_statement_lines SET amount = 1000000 * 10000 WHERE data_no = 2 AND "
         "statement = 0 AND part = 2 AND line_no = 24",
         "demo-blue",
         "Quorvin24ToQb52",
         "key F12\n",
         {"<KOUJYOMAESYOTOKUKINNGAKU_KIMATU>1000000<", "<AOIROKOUJOMAESYOTOKU>1220000<"}},
        // The boundaries of two rules of the books, on the side the books keep: a blue profit
        // and loss that ends at the line of its income, and an asset retired otherwise than
        // sold or removed that still holds a book value.
        {"a blue profit and loss ending at line 43",
         {},
         "DELETE FROM individual_statement_lines WHERE data_no = 2 AND statement = 0 AND part = "
         "0 AND line_no > 43",
         "demo-blue",
         "Quorvin24ToQb52",
         "key F12\n",
         {"<AOIROKOUJOMAESYOTOKU>1220000</AOIROKOUJOMAESYOTOKU>"}},
        {"an asset of retirement kind 3 with a book value",
         {},
         "UPDATE fixed_assets SET retirement_kind = 3, retirement_date = 20241231 WHERE data_no = "
         "2 AND asset_no = 2",
         "demo-blue",
         "Quorvin24ToQb52_G",
         "key F12\n",
         {"配送用トラック"}},
    };
    std::set<std::string> everyProgramRun;
    for (const AllowedBooks& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = HomeWith(c.sql);
        if (c.period.start != 0) MoveIntoYear(home, c.period);
        const fs::path out = m_work / "out.xml";
        fs::remove(out);
        const link_test::ChildOutcome run =
            link_test::RunProgram(link_test::BinDir() / c.program, home, c.user, m_work,
                                  {"12345,1025,7," + Path("out.xml")}, c.script);
        EXPECT_EQ(run.status, 0) << run.stderrText;
        const std::string file = fs::exists(out) ? link_test::ReadFile(out) : "";
        const std::string unlaid = Unlaid(file);
        for (const std::string& text : c.holds) {
            EXPECT_NE(unlaid.find(text), std::string::npos) << text;
        }
        if (everyProgramRun.insert(Describe(c.period) + c.sql + c.user).second) {
            const fs::path all = m_work / "every-program";
            fs::create_directories(all);
            int dataNo = 0;
            {
                const sweep::Books books(home / "books.db");
                dataNo = std::stoi(books.One(std::string("SELECT selected_data_no FROM users ") +
                                             "WHERE user_id = '" + c.user + "'"));
            }
            const sweep::BookRun every = sweep::RunBook(home, all, dataNo, true, {}, {}, c.user);
            for (const sweep::RunResult& r : every.runs) {
                EXPECT_EQ(r.status, 0) << r.exe << ": " << r.stderrText;
            }
            for (const link_test::Broken& b : every.broken) {
                ADD_FAILURE() << b.invariant << ": " << b.detail;
            }
            fs::remove_all(all);
        }
        if (!c.ledger) continue;
        // 売掛金's 25 lines run from its opening to its closing, as every account's do.
        const LedgerAccounts ledger = Ledger(file);
        EXPECT_EQ(ledger.count("売掛金") ? ledger.at("売掛金")[2] : 0, 25);
        for (const auto& [name, figures] : ledger) {
            EXPECT_EQ(figures[4], figures[1]) << name << ": the lines run to the closing";
        }
    }
}

// Every month of every year lies in the window the dialogs make of its own name, and a window
// that names the year's last month reaches it.
TEST(BooksPeriods, EveryMonthIsInTheWindowOfItsName) {
    for (const Period& p : Periods()) {
        SCOPED_TRACE(Describe(p));
        ClBkrPeriod period;
        ASSERT_EQ(period.SetPeriod(p.start, p.end), 0);
        ASSERT_EQ(period.SetClosingDay(static_cast<short>(p.closing)), 0);
        const frame::YearMonths year(period);
        const std::vector<Month> months = MonthsOf(p);
        ASSERT_EQ(year.Months(), static_cast<int>(months.size()));
        EXPECT_EQ(year.FirstMonth(), months.front().name);
        EXPECT_EQ(year.LastMonth() % 100, months.back().name);
        for (std::size_t i = 0; i < months.size(); ++i) {
            const auto name = static_cast<short>(months[i].name);
            const int pos = PositionOf(static_cast<int>(i + 1));
            short from = 0, to = 0;
            bool reachesLast = false;
            ASSERT_TRUE(year.Positions(name, name, &from, &to, &reachesLast)) << name;
            const bool held = pos == 18 ? reachesLast : from <= pos && pos <= to;
            EXPECT_TRUE(held) << "month " << i + 1 << " named " << name;
            long first = 0, last = 0;
            ASSERT_EQ(period.GetPeriodByMonthKind(static_cast<short>(pos), &first, &last, 0), 0);
            EXPECT_EQ(first, months[i].first);
            EXPECT_EQ(last, months[i].last);
        }
        short from = 0, to = 0;
        bool reachesLast = false;
        ASSERT_TRUE(year.Positions(year.FirstMonth(), static_cast<short>(year.LastMonth() % 100),
                                   &from, &to, &reachesLast));
        EXPECT_EQ(from, 1);
        EXPECT_TRUE(reachesLast);
    }
}

}  // namespace
