// What the exchange files of any book the product could hold keep, whatever the book: the
// balance sheet balances, each group is the sum of its items, the income statement's steps follow
// from their lines, the ledger runs from each account's opening to its closing balance and holds
// every line of its window, the return's amounts add up, the register stays within each asset's
// cost, and the programs that show one figure of a book show it alike. A check names the
// invariant it holds the files to (a short id) and the figures that break it.
//
// The checks read the files as the target reads them (figures in yen, empty as 0) and the books
// only for what a file cannot say of itself: the side of each account its items name, and the
// journal lines of the year.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "link_test/XmlTree.h"

namespace link_test {

struct Broken {
    std::string invariant;  // the id of the invariant, e.g. "bs-balances"
    std::string detail;     // the figures that break it
};

// What the checks need of the books of one data set (every amount in yen).
struct BookFacts {
    int dataNo = 0;
    int form = 0;
    std::int64_t periodEnd = 0;
    // Account (and sub-account) names, formal and short, with the side of their balance; a name
    // two accounts of different sides share maps to 0 (its items cannot be signed).
    std::map<std::string, int> sideByName;
    // The journal's sides that name an account, over the whole year.
    std::int64_t journalSides = 0;
    // Taxable sales (class 10) by rate in percent, credit less debit, tax included, in
    // ten-thousandths of a yen; rates the return sums only.
    std::map<int, std::int64_t> taxableSalesByRate;
    // Whether an amount of the journal or the opening balances holds a part of a yen: the files
    // show each figure rounded to the yen, so a sum of several may then differ from their total
    // by less than a yen for each.
    bool subYen = false;
    // An individual's business kind, and the income before the blue-form deduction each blue
    // statement's profit and loss holds (line 43 of statement 0, 21 of 1, 46 of 2), in
    // ten-thousandths of a yen, by statement; known where the books could be asked for them.
    int businessKind = 0;
    std::map<int, std::int64_t> incomeLines;
    bool incomeLinesKnown = false;
    bool ok = false;
};

namespace invariants_detail {

inline std::int64_t Int(sqlite3_stmt* s, int column) {
    return sqlite3_column_int64(s, column);
}

inline std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Runs `sql` with `dataNo` bound to ?1, calling `row` for each row; false when it cannot run.
template <class F>
bool Query(sqlite3* db, const char* sql, int dataNo, F&& row) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int(s, 1, dataNo);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

}  // namespace invariants_detail

// The facts of data set `dataNo` of the books at `db`.
inline BookFacts ReadBookFacts(const std::string& db, int dataNo) {
    using namespace invariants_detail;
    BookFacts facts;
    facts.dataNo = dataNo;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return facts;
    }
    bool ok = Query(h, "SELECT form, period_end, business_kind FROM data_sets WHERE data_no = ?1",
                    dataNo, [&](sqlite3_stmt* s) {
                        facts.form = static_cast<int>(Int(s, 0));
                        facts.periodEnd = Int(s, 1);
                        facts.businessKind = static_cast<int>(Int(s, 2));
                    });
    // A sub-account's side is its account's, as the library hands it out.
    ok = ok && Query(h,
                     "SELECT a.formal_name, a.name, COALESCE(p.side, a.side) FROM accounts a "
                     "LEFT JOIN accounts p ON p.data_no = a.data_no AND a.code % 10000 <> 0 AND "
                     "p.code = a.code - a.code % 10000 WHERE a.data_no = ?1 AND a.kind <> 2",
                     dataNo, [&](sqlite3_stmt* s) {
                         const int side = static_cast<int>(Int(s, 2));
                         for (int c : {0, 1}) {
                             const std::string name = Text(s, c);
                             if (name.empty()) continue;
                             auto [at, added] = facts.sideByName.emplace(name, side);
                             if (!added && at->second != side) at->second = 0;
                         }
                     });
    // Tax-exclusive books post the tax of each taxed side to the provisional account of its
    // side, a line of its own in that account's ledger.
    ok = ok && Query(h,
                     "SELECT (SELECT count(*) FROM journal_lines WHERE data_no = ?1 AND "
                     "debit_code <> 0) + (SELECT count(*) FROM journal_lines WHERE data_no = ?1 "
                     "AND credit_code <> 0) + (SELECT CASE WHEN d.tax_inclusive = 0 AND "
                     "d.tax_paid_code <> 0 THEN (SELECT count(*) FROM journal_lines WHERE data_no "
                     "= ?1 AND debit_code <> 0 AND debit_tax <> 0) ELSE 0 END + CASE WHEN "
                     "d.tax_inclusive = 0 AND d.tax_received_code <> 0 THEN (SELECT count(*) FROM "
                     "journal_lines WHERE data_no = ?1 AND credit_code <> 0 AND credit_tax <> 0) "
                     "ELSE 0 END FROM data_sets d WHERE d.data_no = ?1)",
                     dataNo, [&](sqlite3_stmt* s) { facts.journalSides = Int(s, 0); });
    ok = ok && Query(h,
                     "SELECT rate, SUM(amount) FROM (SELECT credit_tax_rate AS rate, "
                     "credit_amount AS amount FROM journal_lines WHERE data_no = ?1 AND "
                     "credit_tax_class = 10 UNION ALL SELECT debit_tax_rate, -debit_amount FROM "
                     "journal_lines WHERE data_no = ?1 AND debit_tax_class = 10) GROUP BY rate",
                     dataNo, [&](sqlite3_stmt* s) {
                         facts.taxableSalesByRate[static_cast<int>(Int(s, 0))] = Int(s, 1);
                     });
    ok = ok && Query(h,
                     "SELECT EXISTS (SELECT 1 FROM journal_lines WHERE data_no = ?1 AND "
                     "(debit_amount % 10000 <> 0 OR debit_tax % 10000 <> 0 OR credit_amount % "
                     "10000 <> 0 OR credit_tax % 10000 <> 0)) OR EXISTS (SELECT 1 FROM "
                     "opening_balances WHERE data_no = ?1 AND (debit_amount % 10000 <> 0 OR "
                     "credit_amount % 10000 <> 0))",
                     dataNo, [&](sqlite3_stmt* s) { facts.subYen = Int(s, 0) != 0; });
    facts.incomeLinesKnown = Query(
        h,
        "SELECT statement, amount FROM individual_statement_lines WHERE data_no = ?1 AND form = 3 "
        "AND part = 0 AND line_no = CASE statement WHEN 0 THEN 43 WHEN 1 THEN 21 WHEN 2 THEN 46 "
        "END",
        dataNo,
        [&](sqlite3_stmt* s) { facts.incomeLines[static_cast<int>(Int(s, 0))] = Int(s, 1); });
    sqlite3_close(h);
    facts.ok = ok;
    return facts;
}

// The checks of the files of one run of one book; each check adds what it finds broken.
class OutputChecks {
public:
    explicit OutputChecks(BookFacts facts) : m_facts(std::move(facts)) {}

    const std::vector<Broken>& broken() const { return m_broken; }

    // The three statement links: the balance sheet, the income statement, the manufacturing
    // statement, the statement of changes and the general ledger.
    void Statements(const std::string& program, const XmlNode& root) {
        const XmlNode* data = root.Child("DATA");
        if (!data) return Break("file-shape", program + ": no DATA");
        const XmlNode* bs = data->Child("BalanceSheet");
        const XmlNode* is = data->Child("IncomeStatement");
        std::optional<std::int64_t> netIncome;
        if (is)
            netIncome = IncomeStatement(program, *is, data->Child("ScheduleCostGoodsManufactured"));
        if (bs) BalanceSheet(program, *bs, netIncome);
        if (const XmlNode* changes = data->Child("StatementChangesNetAssets")) {
            Changes(program, *changes);
        }
        if (const XmlNode* ledger = data->Child("QF00780S")) Ledger(program, *ledger);
        // What the statements show of each account, for the other programs' files.
        if (bs) Remember(program, *bs);
        if (is) Remember(program, *is);
        if (is) {
            StatementFigure(program, *is, "NetSales", "sales");
            StatementFigure(program, *is, "OperatingIncome", "operating income");
            StatementFigure(program, *is, "IncomeBeforeIncomeTaxes", "income before tax");
        }
        if (bs) StatementFigure(program, *bs, "Assets", "total assets");
    }

    // The breakdown statement: an account with sub-accounts is their sum, and its balance is the
    // one the statements show (when they were written at the same month).
    void Breakdown(const XmlNode& root) {
        const XmlNode* data = root.Child("DATA");
        if (!data) return Break("file-shape", "breakdown: no DATA");
        for (const XmlNode* account : data->Children("KANJYOKAMOKU")) {
            const std::string name = TextOf(account, "KANJYOKAMOKU_NAME");
            const std::int64_t balance = FigureOf("breakdown", account, "KANJYOKAMOKU_ZANDAKA");
            const std::vector<const XmlNode*> subs = account->Children("HOJYOKAMOKU");
            if (!subs.empty()) {
                std::int64_t sum = 0;
                for (const XmlNode* sub : subs)
                    sum += FigureOf("breakdown", sub, "HOJYOKAMOKU_ZANDAKA");
                if (sum != balance) {
                    Break("breakdown-sub-accounts",
                          "breakdown: " + name + " " + std::to_string(balance) +
                              ", its sub-accounts " + std::to_string(sum));
                }
            }
            m_breakdown[name] = balance;
        }
    }

    // The overview statement: its steps follow from its lines, the balance sheet balances, the
    // months add up to the year's sales.
    void Overview(const XmlNode& root) {
        const XmlNode* main = root.Find("SYUYOUKAMOKU");
        if (!main) return Break("file-shape", "overview: no SYUYOUKAMOKU");
        auto f = [&](const char* name) { return FigureOf("overview", main, name); };
        Equal("overview-steps", "overview: URIAGESOURIEKI = URIAGE + KENGYOURIAGE - URIAGEGENKA",
              f("URIAGESOURIEKI"), f("URIAGE") + f("KENGYOURIAGE") - f("URIAGEGENKA"));
        Equal("overview-balances", "overview: SISANGOUKEI = FUSAIGOUKEI + SIHON", f("SISANGOUKEI"),
              f("FUSAIGOUKEI") + f("SIHON"));
        m_overview["sales"] = f("URIAGE") + f("KENGYOURIAGE");
        m_overview["operating income"] = f("EIGYOUSONEKI");
        m_overview["income before tax"] = f("ZEIBIKIMAE");
        m_overview["total assets"] = f("SISANGOUKEI");
    }

    // The consumption-tax return: each amount without tax and its tax make the amount with tax,
    // and the taxable sales at each rate are the journal's lines of that class and rate.
    void ConsumptionTax(const XmlNode& root) {
        std::map<std::string, std::int64_t> figures;
        root.Walk([&](const XmlNode& n) {
            if (n.children.empty()) {
                if (const auto v = Figure(n.text)) figures[n.name] = *v;
            }
        });
        for (const auto& [name, without] : figures) {
            const std::size_t at = name.find("ZEINUKI");
            if (at == std::string::npos) continue;
            std::string taxName = name, withName = name;
            taxName.replace(at, 7, "ZEIGAKU");
            withName.replace(at, 7, "ZEIKOMI");
            const auto tax = figures.find(taxName);
            const auto with = figures.find(withName);
            if (tax == figures.end() || with == figures.end()) continue;
            Equal("tax-without-and-tax",
                  "consumption tax: " + withName + " = " + name + " + " + taxName, with->second,
                  without + tax->second);
        }
        for (const auto& [rate, amount] : m_facts.taxableSalesByRate) {
            const char* suffix = rate == 10  ? "10"
                                 : rate == 8 ? nullptr
                                 : rate == 5 ? "5"
                                 : rate == 3 ? "3"
                                             : nullptr;
            if (!suffix) continue;
            const std::string base = std::string("KAZEIURIAGEZEIKOMI") + suffix;
            std::int64_t written = 0;
            for (const char* method : {"_TSUMIAGE", "_WARIMODOSHI"}) {
                if (const auto at = figures.find(base + method); at != figures.end())
                    written += at->second;
            }
            // Only a return that writes the sales by rate is held to them.
            if (figures.count(base + "_TSUMIAGE") == 0 && figures.count(base + "_WARIMODOSHI") == 0)
                continue;
            Equal("tax-sales-are-the-journal's",
                  "consumption tax: " + base + " against the journal's class-10 lines at " +
                      std::to_string(rate) + " %",
                  written, amount / 10000);
        }
    }

    // The depreciation register: every asset's values lie within its cost and its year.
    void Register(const XmlNode& root) {
        root.Walk([&](const XmlNode& n) {
            if (n.name != "SISAN") return;
            const std::string name = TextOf(&n, "SISANMEI");
            auto f = [&](const char* field) { return FigureOf("register", &n, field); };
            const std::int64_t cost = f("SYUTOKUKINGAKU");
            const std::int64_t year = f("FUTUUSYOUKYAKUHI") + f("WARIMASISYOUKYAKUHI");
            Within("register-within-cost", "register: " + name + " KISYUTYOUBOKAKAKU",
                   f("KISYUTYOUBOKAKAKU"), 0, cost);
            Within("register-within-cost", "register: " + name + " MISYOUKYAKUZANDAKA",
                   f("MISYOUKYAKUZANDAKA"), 0, cost);
            Within("register-within-cost", "register: " + name + " the year's depreciation", year,
                   0, cost);
            // A small-amount asset is written off whole: its expense is its cost. Any other
            // takes into expenses its year's depreciation at most, its business share of it.
            const bool writtenOff =
                TextOf(&n, "SYOUKYAKUMEI") == reinterpret_cast<const char*>(u8"少額");
            std::int64_t bound = writtenOff ? cost : year;
            if (const XmlNode* ratio = n.Child("JIGYOUSENYUWARIAI");
                !writtenOff && ratio && !ratio->text.empty()) {
                const double share = std::strtod(ratio->text.c_str(), nullptr);
                bound = std::min(bound, static_cast<std::int64_t>(std::ceil(year * share / 100.0)));
            }
            Within("register-expense-within-depreciation",
                   "register: " + name + " HITUYOUKEIHISANNYUUGAKU", f("HITUYOUKEIHISANNYUUGAKU"),
                   0, bound);
            if (const XmlNode* months = n.Child("SYOUKYAKUKIKAN");
                months && !months->text.empty()) {
                Within("register-months-of-a-year", "register: " + name + " SYOUKYAKUKIKAN",
                       f("SYOUKYAKUKIKAN"), 0, 12);
            }
        });
    }

    // The blue-form return's business or agricultural file: the income it writes before the
    // deduction is its statement's income line, the real-estate income it leaves the deduction
    // to is the real-estate statement's (none in books without that income), and the deduction
    // goes to the real-estate income first, then the business income, then the agricultural one,
    // each at most its own income and, where the other of business and agriculture is a loss, at
    // most the two together (docs/books.md, the statement lines).
    void IncomeReturn(const XmlNode& root) {
        const XmlNode* data = root.Child("DATA");
        if (!data || data->children.empty()) return Break("file-shape", "income tax: no DATA");
        const XmlNode& statement = *data->children.front();
        // The real-estate file and the white form write no deduction.
        const XmlNode* deduction = statement.Find("AOIROKOUJO");
        if (!deduction) return;
        const bool agriculture = statement.name == "NOUGYOUSYOTOKU";
        auto f = [&](const char* name) { return FigureOf("income tax", deduction, name); };
        const std::int64_t realEstate = f("FUDOUSANSYOTOKU");
        const std::int64_t income = f("AOIROKOUJOMAESYOTOKU");
        const int kind = m_facts.businessKind;
        const bool hasRealEstate = kind == 2 || kind == 3 || kind == 5 || kind == 6;
        const bool both = kind == 4 || kind == 6;
        if (m_facts.incomeLinesKnown) {
            Near("income-is-the-statement's",
                 std::string("income tax: AOIROKOUJOMAESYOTOKU against line ") +
                     (agriculture ? "46 of the agricultural" : "43 of the business") +
                     " profit and loss",
                 income, std::max<std::int64_t>(LineAmount(agriculture ? 2 : 0), 0));
            Near("income-is-the-statement's",
                 "income tax: FUDOUSANSYOTOKU against line 21 of the real-estate profit and loss "
                 "(business kind " +
                     std::to_string(kind) + ")",
                 realEstate, hasRealEstate ? std::max<std::int64_t>(LineAmount(1), 0) : 0);
        }
        const std::string choice = TextOf(deduction, "AOIROKOUJO_SENTAKU");
        const std::int64_t limit = choice == "1"   ? 650000
                                   : choice == "3" ? 550000
                                   : choice == "2" ? 100000
                                                   : -1;
        if (limit < 0) {
            return Break("file-shape", "income tax: AOIROKOUJO_SENTAKU '" + choice + "'");
        }
        const std::int64_t written = f("AOIROKOUJO_KOUJYOGAKU") + f("JOUKIIGAI_KOUJYOGAKU");
        // The other of business and agriculture, where the books hold both.
        const std::int64_t other =
            both && m_facts.incomeLinesKnown ? IncomeLine(agriculture ? 0 : 2) : 0;
        std::int64_t left = limit - std::min(std::max<std::int64_t>(realEstate, 0), limit);
        // The business income takes its share before the agricultural one.
        if (agriculture) left -= std::max<std::int64_t>(std::min(left, other), 0);
        std::int64_t expected = std::min(left, income);
        expected = std::max<std::int64_t>(std::min(expected, income + other), 0);
        Equal("deduction-follows-the-incomes",
              "income tax: the blue-form deduction of " + std::to_string(limit) + " after " +
                  std::to_string(realEstate) + " of real-estate income, on an income of " +
                  std::to_string(income) + " (the other " + std::to_string(other) + ")",
              written, expected);
    }

    // The asset export's CSV file (UTF-8): each asset's values in `valueColumns` (its book
    // values, its accumulated depreciation) lie between 0 and its cost in `costColumn`.
    void AssetCsv(const std::string& csv, int costColumn, const std::vector<int>& valueColumns) {
        std::istringstream in(csv);
        std::string line;
        int row = 0;
        while (std::getline(in, line)) {
            ++row;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> cells;
            std::string cell;
            bool quoted = false;
            for (char c : line) {
                if (c == '"') {
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    cells.push_back(cell);
                    cell.clear();
                } else {
                    cell += c;
                }
            }
            cells.push_back(cell);
            // Rows of settings and the header hold no figures where an asset holds its cost.
            if (static_cast<int>(cells.size()) <= costColumn || cells[costColumn].empty()) continue;
            const auto cost = Figure(cells[costColumn]);
            if (!cost) continue;
            for (int column : valueColumns) {
                if (column >= static_cast<int>(cells.size())) continue;
                const auto value = Figure(cells[column]);
                if (!value) {
                    Break("figure-is-a-number", "asset CSV row " + std::to_string(row) +
                                                    " column " + std::to_string(column) + " '" +
                                                    cells[column] + "'");
                    continue;
                }
                Within("csv-within-cost",
                       "asset CSV row " + std::to_string(row) + " column " + std::to_string(column),
                       *value, 0, *cost);
            }
        }
    }

    // Once every file of the run is read: the figures two programs show of one book agree.
    void Across() {
        for (const auto& [name, balance] : m_breakdown) {
            const auto shown = m_items.find(name);
            if (shown == m_items.end()) continue;
            for (const auto& [program, amount] : shown->second) {
                if (amount != balance) {
                    Break("breakdown-is-the-statements'",
                          name + ": breakdown " + std::to_string(balance) + ", " + program + " " +
                              std::to_string(amount));
                }
            }
        }
        for (const auto& [what, amount] : m_overview) {
            for (const auto& [program, figure] : m_statementFigures[what]) {
                if (figure != amount) {
                    Break("overview-is-the-statements'",
                          what + ": overview " + std::to_string(amount) + ", " + program + " " +
                              std::to_string(figure));
                }
            }
        }
        for (const auto& [what, byProgram] : m_statementFigures) {
            for (const auto& [program, figure] : byProgram) {
                for (const auto& [other, otherFigure] : byProgram) {
                    if (program < other && figure != otherFigure) {
                        Break("statement-links-agree", what + ": " + program + " " +
                                                           std::to_string(figure) + ", " + other +
                                                           " " + std::to_string(otherFigure));
                    }
                }
            }
        }
    }

    void Break(const std::string& invariant, const std::string& detail) {
        m_broken.push_back({invariant, detail});
    }

private:
    static std::string TextOf(const XmlNode* n, const char* child) {
        const XmlNode* c = n->Child(child);
        return c ? c->text : std::string();
    }

    std::int64_t FigureOf(const std::string& where, const XmlNode* n, const char* child) {
        const XmlNode* c = n->Child(child);
        if (!c) return 0;
        const auto v = Figure(c->text);
        if (!v) Break("figure-is-a-number", where + ": " + child + " holds '" + c->text + "'");
        return v.value_or(0);
    }

    std::optional<std::int64_t> AmountOf(const std::string& program, const XmlNode* n) {
        if (!n) return std::nullopt;
        if (const std::string* a = n->Attribute("Amount")) {
            const auto v = Figure(*a);
            if (!v) Break("figure-is-a-number", program + ": " + n->name + " Amount '" + *a + "'");
            return v.value_or(0);
        }
        return std::nullopt;
    }

    // `terms`: how many rounded figures `expected` adds up, each of which may be a part of a
    // yen off its exact amount in books that hold parts of a yen.
    void Equal(const std::string& invariant, const std::string& what, std::int64_t shown,
               std::int64_t expected, std::int64_t terms = 2) {
        const std::int64_t slack = m_facts.subYen ? terms : 0;
        if (shown - expected > slack || expected - shown > slack) {
            Break(invariant, what + ": " + std::to_string(shown) + " where its parts give " +
                                 std::to_string(expected));
        }
    }

    // A figure in yen against an amount of the books in ten-thousandths of a yen, rounded: a
    // yen apart only where the amount holds a part of a yen.
    void Near(const std::string& invariant, const std::string& what, std::int64_t shown,
              std::int64_t tenThousandths) {
        const std::int64_t yen = tenThousandths / 10000, part = tenThousandths % 10000;
        if (shown == yen || (part != 0 && shown == yen + (part > 0 ? 1 : -1))) return;
        Break(invariant, what + ": " + std::to_string(shown) + " where the books hold " +
                             std::to_string(yen) + (part != 0 ? " and a part" : ""));
    }

    // A blue statement's income line, in ten-thousandths of a yen and in whole yen rounded as the
    // return writes it; 0 where the statement has none.
    std::int64_t LineAmount(int statement) const {
        const auto at = m_facts.incomeLines.find(statement);
        return at == m_facts.incomeLines.end() ? 0 : at->second;
    }
    std::int64_t IncomeLine(int statement) const {
        const std::int64_t v = LineAmount(statement);
        return (v >= 0 ? v + 5000 : v - 5000) / 10000;
    }

    void Within(const std::string& invariant, const std::string& what, std::int64_t value,
                std::int64_t low, std::int64_t high) {
        if (value < low || value > high) {
            Break(invariant, what + " " + std::to_string(value) + " outside " +
                                 std::to_string(low) + " to " + std::to_string(high));
        }
    }

    // The side an item of a group of side `groupSide` counts with: +1, -1, or 0 when the books
    // cannot say.
    int Sign(const std::string& label, int groupSide) const {
        const auto at = m_facts.sideByName.find(label);
        if (at == m_facts.sideByName.end() || at->second == 0) return 0;
        return at->second == groupSide ? 1 : -1;
    }

    // A group: its Amount is its sub-groups' amounts and its items' figures, each item counted
    // on its account's side against the group's. Answers the group's amount.
    std::optional<std::int64_t> Group(const std::string& program, const XmlNode& group, int side,
                                      std::int64_t extra = 0) {
        const auto amount = AmountOf(program, &group);
        std::int64_t sum = extra;
        std::int64_t terms = 1 + (extra != 0);
        bool signable = true;
        for (const auto& child : group.children) {
            ++terms;
            if (child->name == "Item") {
                const std::string* label = child->Attribute("Label");
                const auto v = Figure(child->text);
                if (!v) {
                    Break("figure-is-a-number",
                          program + ": item " + (label ? *label : "") + " '" + child->text + "'");
                    continue;
                }
                const int sign = label ? Sign(*label, side) : 0;
                if (sign == 0) signable = false;
                sum += sign * *v;
            } else if (const auto sub = Group(program, *child, side)) {
                sum += *sub;
            }
        }
        if (amount && signable) {
            Equal("group-is-its-items", program + ": " + group.name, *amount, sum, terms);
        }
        return amount;
    }

    // A step of a statement: its element `name` of `parent` shows what its lines give; answers
    // the figure shown (what the lines give where the statement has no such element).
    std::int64_t Step(const char* invariant, const std::string& program, const XmlNode& parent,
                      const char* name, std::int64_t expected) {
        const auto shown = AmountOf(program, parent.Child(name));
        if (!shown) return expected;
        Equal(invariant, program + ": " + name, *shown, expected);
        return *shown;
    }

    std::optional<std::int64_t> IncomeStatement(const std::string& program, const XmlNode& is,
                                                const XmlNode* manufacturing) {
        std::optional<std::int64_t> costFinished;
        if (manufacturing) costFinished = Manufacturing(program, *manufacturing);
        auto group = [&](const char* name, int side, std::int64_t extra = 0) -> std::int64_t {
            const XmlNode* n = is.Child(name);
            if (!n) return 0;
            return Group(program, *n, side, extra).value_or(0);
        };
        const std::int64_t sales = group("NetSales", 2);
        // The manufacturing statement's total is part of the cost of sales.
        const std::int64_t cost = group("CostOfSales", 1, costFinished.value_or(0));
        const std::int64_t sga = group("SellingGeneralAndAdministrativeExpenses", 1);
        const std::int64_t nonOpIncome = group("NonOperatingIncome", 2);
        const std::int64_t nonOpExpenses = group("NonOperatingExpenses", 1);
        const std::int64_t extraIncome = group("ExtraordinaryIncome", 2);
        const std::int64_t extraLoss = group("ExtraordinaryLoss", 1);
        auto step = [&](const char* name, std::int64_t expected) {
            return Step("income-statement-steps", program, is, name, expected);
        };
        const std::int64_t gross = step("GrossProfit", sales - cost);
        const std::int64_t operating = step("OperatingIncome", gross - sga);
        const std::int64_t ordinary =
            step("OrdinaryIncome", operating + nonOpIncome - nonOpExpenses);
        const std::int64_t beforeTax =
            step("IncomeBeforeIncomeTaxes", ordinary + extraIncome - extraLoss);
        std::int64_t taxes = 0;
        bool signable = true;
        if (const XmlNode* t = is.Child("IncomeTaxes")) {
            for (const XmlNode* item : t->Children("Item")) {
                const std::string* label = item->Attribute("Label");
                const int sign = label ? Sign(*label, 1) : 0;
                if (sign == 0) signable = false;
                taxes += sign * Figure(item->text).value_or(0);
            }
        }
        if (!signable) return AmountOf(program, is.Child("NetIncome"));
        return step("NetIncome", beforeTax - taxes);
    }

    std::optional<std::int64_t> Manufacturing(const std::string& program, const XmlNode& m) {
        auto group = [&](const char* name, int side) -> std::int64_t {
            const XmlNode* n = m.Child(name);
            if (!n) return 0;
            return Group(program, *n, side).value_or(0);
        };
        const std::int64_t material = group("MaterialCost", 1);
        const std::int64_t labor = group("LaborCost", 1);
        const std::int64_t subcontract = group("SubcontractCost", 1);
        const std::int64_t overhead = group("OverheadExpenses", 1);
        const std::int64_t opening = group("WorkProcessBeginningInventories", 1);
        // The closing inventory is taken out of the cost: its items stand on the credit side.
        const std::int64_t closing = group("WorkProcessClosingInventories", 2);
        auto step = [&](const char* name, std::int64_t expected) {
            return Step("manufacturing-steps", program, m, name, expected);
        };
        const std::int64_t used =
            step("TotalProductionCostUtilized", material + labor + subcontract + overhead);
        const std::int64_t subtotal = step("SubtotalScheduleCostGoodsManufactured", used + opening);
        if (!m.Child("CostFinishedGoods")) return std::nullopt;
        return step("CostFinishedGoods", subtotal - closing);
    }

    void BalanceSheet(const std::string& program, const XmlNode& bs,
                      const std::optional<std::int64_t>& netIncome) {
        const XmlNode* assets = bs.Child("Assets");
        const XmlNode* liabilities = bs.Child("Liabilities");
        const XmlNode* netAssets = bs.Child("NetAssets");
        const auto a = assets ? Group(program, *assets, 1) : std::nullopt;
        const auto l = liabilities ? Group(program, *liabilities, 2) : std::nullopt;
        // Until the books are closed into the next year the year's profit stands in the
        // profit-and-loss accounts: the net-assets group holds it beside its items.
        const auto n =
            netAssets ? Group(program, *netAssets, 2, netIncome.value_or(0)) : std::nullopt;
        if (a && l && n) {
            Equal("balance-sheet-balances", program + ": Assets = Liabilities + NetAssets", *a,
                  *l + *n);
        }
    }

    void Changes(const std::string& program, const XmlNode& changes) {
        for (const XmlNode* item : changes.Children("ChangesNetAssetsItem")) {
            const std::string name = TextOf(item, "AccountList");
            const std::int64_t start = FigureOf(program, item, "BalanceEndPreviousPeriod");
            const std::int64_t end = FigureOf(program, item, "BalanceEndCurrentPeriod");
            std::int64_t moved = 0;
            if (const XmlNode* during = item->Child("ChangesItemsDuringPeriod")) {
                moved = FigureOf(program, during, "TotalChangesItemsDuringPeriod");
            }
            Equal("changes-roll-forward", program + ": changes of " + name, end, start + moved);
        }
    }

    void Ledger(const std::string& program, const XmlNode& ledger) {
        std::int64_t lines = 0;
        for (const XmlNode* account : ledger.Children("QF00780S01")) {
            const std::string name = TextOf(account, "QF00780S0010");
            std::int64_t running = FigureOf(program, account, "QF00780S0030");
            for (const XmlNode* line : account->Children("QF00780S02")) {
                ++lines;
                running += FigureOf(program, line, "QF00780S0110");
                const std::int64_t shown = FigureOf(program, line, "QF00780S0120");
                if (shown != running) {
                    Break("ledger-runs", program + ": ledger of " + name + " line " +
                                             TextOf(line, "QF00780S0050") + " balance " +
                                             std::to_string(shown) + " where its lines give " +
                                             std::to_string(running));
                    running = shown;
                }
            }
            Equal("ledger-runs", program + ": ledger of " + name + " closing balance",
                  FigureOf(program, account, "QF00780S0040"), running);
            m_ledgerClosing[name] = FigureOf(program, account, "QF00780S0040");
        }
        if (m_facts.ok && lines != m_facts.journalSides) {
            Break("ledger-holds-the-window",
                  program + ": the ledger holds " + std::to_string(lines) + " lines, the journal " +
                      std::to_string(m_facts.journalSides) + " sides naming an account");
        }
    }

    void Remember(const std::string& program, const XmlNode& statement) {
        statement.Walk([&](const XmlNode& n) {
            if (n.name != "Item") return;
            const std::string* label = n.Attribute("Label");
            if (!label) return;
            m_items[*label][program] = Figure(n.text).value_or(0);
            const auto ledger = m_ledgerClosing.find(*label);
            if (ledger != m_ledgerClosing.end() && ledger->second != Figure(n.text).value_or(0)) {
                Break("ledger-closes-at-the-statements'", program + ": " + *label + " statement " +
                                                              n.text + ", ledger closing " +
                                                              std::to_string(ledger->second));
            }
        });
    }

    void StatementFigure(const std::string& program, const XmlNode& statement, const char* name,
                         const std::string& what) {
        if (const auto v = AmountOf(program, statement.Child(name)))
            m_statementFigures[what][program] = *v;
    }

    BookFacts m_facts;
    std::vector<Broken> m_broken;
    std::map<std::string, std::int64_t> m_breakdown;
    std::map<std::string, std::int64_t> m_overview;
    std::map<std::string, std::int64_t> m_ledgerClosing;
    std::map<std::string, std::map<std::string, std::int64_t>> m_items;
    std::map<std::string, std::map<std::string, std::int64_t>> m_statementFigures;
};

}  // namespace link_test
