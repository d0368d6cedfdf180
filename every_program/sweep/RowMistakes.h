// Mistakes that span rows, made on copies of the swept books: an entry keyed twice or split, an
// entry moved to another month, two entries out of balance by opposite amounts, an account moved
// to another class of its statement, lines against the clearing, memo and tax accounts, fractions
// of a yen on many lines, tax marks and rates at odds with their lines, breakdowns above their
// asset's cost. Each is made of the rows the books hold (their entries, accounts, classes and
// marks, by their kinds), so other books give their own members of each class.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "SweepRun.h"

namespace sweep {

// What the books may be given for a mistake: refused by every program it reaches, written with
// every invariant kept, or either (the same by every program it reaches).
enum class Expect { Refused, Written, Either };

// The programs whose files a table reaches, for the verdict they must give alike. The journal
// reaches the programs that sum it; the income-tax link writes an individual's saved
// statements and the asset programs the register, which no line of the journal changes.
inline bool Reaches(const std::string& exe, const std::string& table) {
    if (table == "journal_lines" || table == "journal_tax_marks" || table == "accounts") {
        return exe != "Quorvin24ToQn57" && exe != "Quorvin24ToQb52_G" && exe != "Quorvin24ToQb52";
    }
    return Reads(exe, table);
}

struct Mistake {
    std::string what;  // the mistake as a person names it
    std::string kind;  // its class
    int dataNo;
    std::string sql;    // the statements that make it
    std::string table;  // the table whose readers must agree
    Expect expect;
    // The value the mistake changes, as the reviewed list names one (its table, column, row and
    // new value); the column a refusal names among others.
    Change as;
};

// The literal list of the journal's columns, with `txn` and `line` standing for the key.
inline std::string JournalColumns(const Books& books, const std::string& txn,
                                  const std::string& line) {
    std::string list;
    for (const auto& row : books.Rows("SELECT name FROM pragma_table_info('journal_lines')")) {
        const std::string& c = row[0];
        if (!list.empty()) list += ", ";
        list += c == "txn_no" ? txn : c == "line_no" ? line : c;
    }
    return list;
}

// The members of each class the suite's sweep takes: the first of each class in each data set
// (`full`: every member).
inline std::vector<Mistake> FirstOfEachClass(std::vector<Mistake> all, bool full) {
    if (full) return all;
    std::vector<Mistake> taken;
    std::set<std::pair<int, std::string>> met;
    for (Mistake& m : all) {
        if (met.insert({m.dataNo, m.kind}).second) taken.push_back(std::move(m));
    }
    return taken;
}

inline std::vector<Mistake> RowMistakes(const Books& books, int dataNo) {
    std::vector<Mistake> out;
    const std::string d = std::to_string(dataNo);
    const std::string in = "data_no = " + d;
    const auto add = [&](std::string what, std::string kind, std::string sql, Expect expect,
                         std::string table, std::string column, std::string to = {},
                         RowAddress row = {}) {
        Change c;
        c.table = table;
        c.column = std::move(column);
        c.to = std::move(to);
        c.row = std::move(row);
        c.rowKey = what;
        c.dataNo = dataNo;
        out.push_back({std::move(what), std::move(kind), dataNo, std::move(sql), std::move(table),
                       expect, std::move(c)});
    };
    const std::string next = books.One("SELECT max(txn_no) + 1 FROM journal_lines WHERE " + in);
    if (next.empty()) return out;
    const auto lines = [&](const std::string& txn) {
        return "journal_lines WHERE " + in + " AND txn_no = " + txn;
    };
    // The lines of an entry (those of `at` among them) given `assignments`.
    const auto set = [&](const std::string& txn, const std::string& at,
                         const std::string& assignments) {
        return "UPDATE journal_lines SET " + assignments + " WHERE " + in + " AND txn_no = " + txn +
               at + ";";
    };
    const auto copyMarks = [&](const std::string& txn, const std::string& to,
                               const std::string& lineCond) {
        return "INSERT INTO journal_tax_marks SELECT data_no, " + to +
               ", line_no, debit_reduced, debit_no_invoice, credit_reduced, credit_no_invoice "
               "FROM journal_tax_marks WHERE " +
               in + " AND txn_no = " + txn + lineCond + ";";
    };
    // One entry of a line of each pairing of tax classes, the entries of several lines, and the
    // entries at the closing positions.
    std::set<std::string> single, compound;
    for (const auto& r :
         books.Rows("SELECT min(txn_no) FROM (SELECT txn_no, max(debit_tax_class) dc, "
                    "max(credit_tax_class) cc FROM journal_lines WHERE " +
                    in + " GROUP BY txn_no HAVING count(*) = 1) GROUP BY dc, cc")) {
        single.insert(r[0]);
    }
    for (const auto& r : books.Rows("SELECT min(txn_no) FROM journal_lines WHERE " + in +
                                    " AND month_pos > 12 GROUP BY month_pos")) {
        single.insert(r[0]);
    }
    for (const auto& r : books.Rows("SELECT txn_no FROM journal_lines WHERE " + in +
                                    " GROUP BY txn_no HAVING count(*) > 1")) {
        compound.insert(r[0]);
    }
    std::set<std::string> entries = single;
    entries.insert(compound.begin(), compound.end());

    for (const std::string& t : entries) {
        add("txn_no " + t + " keyed twice, as txn_no " + next, "entry keyed twice",
            "INSERT INTO journal_lines SELECT " + JournalColumns(books, next, "line_no") +
                " FROM " + lines(t) + ";" + copyMarks(t, next, ""),
            Expect::Written, "journal_lines", "txn_no");
        // An entry moved whole into the month after its own (the first month from the last).
        const std::string month = books.One("SELECT month_pos FROM " + lines(t));
        const std::string to =
            books.One("SELECT entry_date || ',' || month_pos FROM journal_lines WHERE " + in +
                      " AND month_pos <= 12 AND month_pos <> " + month +
                      " ORDER BY month_pos <= " + month + ", month_pos, entry_date LIMIT 1");
        if (!to.empty()) {
            const std::string date = to.substr(0, to.find(','));
            const std::string pos = to.substr(to.find(',') + 1);
            add("txn_no " + t + " moved whole to month_pos " + pos, "entry moved between months",
                set(t, "", "entry_date = " + date + ", month_pos = " + pos), Expect::Written,
                "journal_lines", "entry_date");
        }
    }
    for (const std::string& t : single) {
        // Keyed as two slips: the debit on one, the credit on the next.
        add("txn_no " + t + " split into its debit and a credit on txn_no " + next,
            "entry split over two slips",
            "INSERT INTO journal_lines SELECT " + JournalColumns(books, next, "line_no") +
                " FROM " + lines(t) + ";" +
                set(next, "",
                    "debit_code = 0, debit_dept = 0, debit_amount = 0, debit_tax = 0, "
                    "debit_tax_class = 0, debit_tax_rate = 0, debit_business_type = 0") +
                set(t, "",
                    "credit_code = 0, credit_dept = 0, credit_amount = 0, credit_tax = 0, "
                    "credit_tax_class = 0, credit_tax_rate = 0, credit_business_type = 0") +
                "DELETE FROM journal_tax_marks WHERE " + in + " AND txn_no = " + t + ";",
            Expect::Refused, "journal_lines", "debit_amount");
    }
    for (const std::string& t : compound) {
        const std::string last = books.One("SELECT max(line_no) FROM " + lines(t));
        const std::string at = " AND line_no = " + last;
        add("the last line of txn_no " + t + " keyed again", "line keyed twice",
            "INSERT INTO journal_lines SELECT " + JournalColumns(books, "txn_no", "line_no + 1") +
                " FROM " + lines(t) + at + ";",
            Expect::Refused, "journal_lines", "debit_amount");
        add("the last line of txn_no " + t + " moved to txn_no " + next,
            "entry split over two slips",
            set(t, at, "txn_no = " + next) + "UPDATE journal_tax_marks SET txn_no = " + next +
                " WHERE " + in + " AND txn_no = " + t + at + ";",
            Expect::Refused, "journal_lines", "debit_amount");
        const std::string month = books.One("SELECT month_pos FROM " + lines(t) + at);
        const std::string date = books.One("SELECT entry_date FROM " + lines(t) + at);
        const std::string sameMonth =
            books.One("SELECT entry_date FROM journal_lines WHERE " + in +
                      " AND month_pos = " + month + " AND entry_date <> " + date + " LIMIT 1");
        if (!sameMonth.empty()) {
            add("the last line of txn_no " + t + " dated " + sameMonth,
                "entry split over two dates", set(t, at, "entry_date = " + sameMonth),
                Expect::Refused, "journal_lines", "txn_no");
        }
        const std::string other =
            books.One("SELECT entry_date || ',' || month_pos FROM journal_lines WHERE " + in +
                      " AND month_pos <= 12 AND month_pos <> " + month + " LIMIT 1");
        if (!other.empty()) {
            add("the last line of txn_no " + t + " in another month", "entry split over two months",
                set(t, at,
                    "entry_date = " + other.substr(0, other.find(',')) +
                        ", month_pos = " + other.substr(other.find(',') + 1)),
                Expect::Refused, "journal_lines", "month_pos");
        }
        const std::string code = books.One("SELECT compound_code FROM " + lines(t) + at);
        for (const char* to : {"0", "17", "18", "33", "34"}) {
            if (code == to) continue;
            add("the last line of txn_no " + t + " at compound_code " + to, "compound codes mixed",
                set(t, at, std::string("compound_code = ") + to), Expect::Refused, "journal_lines",
                "compound_code");
        }
        add("every line of txn_no " + t + " at compound_code 0",
            "compound code 0 on a compound entry", set(t, "", "compound_code = 0"), Expect::Refused,
            "journal_lines", "compound_code");
    }
    // Two entries each out of balance by opposite amounts, in one month and in two.
    for (const char* where : {"=", "<>"}) {
        const auto pair = books.Rows(
            "SELECT a.txn_no, b.txn_no FROM journal_lines a JOIN journal_lines b ON a.data_no = "
            "b.data_no AND a.txn_no < b.txn_no AND a.month_pos " +
            std::string(where) + " b.month_pos WHERE a.data_no = " + d +
            " AND a.debit_tax = 0 AND b.debit_tax = 0 AND a.debit_code <> 0 AND b.debit_code <> 0 "
            "AND b.debit_amount > 72010000000 LIMIT 1");
        if (pair.empty()) continue;
        for (const char* by : {"10000", "72010000000"}) {
            add("txn_no " + pair[0][0] + " and " + pair[0][1] + " out of balance by -/+ " + by +
                    (std::string(where) == "=" ? " in one month" : " in two months"),
                "entries out of balance by opposite amounts",
                "UPDATE journal_lines SET debit_amount = debit_amount + " + std::string(by) +
                    " WHERE " + in + " AND txn_no = " + pair[0][0] +
                    " AND line_no = (SELECT min(line_no) FROM journal_lines WHERE " + in +
                    " AND txn_no = " + pair[0][0] +
                    " AND debit_code <> 0); UPDATE journal_lines SET debit_amount = debit_amount "
                    "- " +
                    by + " WHERE " + in + " AND txn_no = " + pair[0][1] +
                    " AND line_no = (SELECT min(line_no) FROM journal_lines WHERE " + in +
                    " AND txn_no = " + pair[0][1] + " AND debit_code <> 0);",
                Expect::Refused, "journal_lines", "debit_amount");
        }
    }
    // Accounts moved to every class their statement holds: of each statement, the account with
    // the most lines.
    for (const auto& r : books.Rows(
             "SELECT code, class_code, top FROM (SELECT a.code, a.class_code, a.class_code >> 28 "
             "top, (SELECT count(*) FROM journal_lines j WHERE j.data_no = a.data_no AND "
             "(j.debit_code = a.code OR j.credit_code = a.code)) n FROM accounts a WHERE "
             "a.data_no = " +
             d +
             " AND a.kind = 0 AND a.class_code >> 28 IN (2, 4, 8)) GROUP BY top HAVING n = "
             "max(n)")) {
        for (const auto& cls : books.Rows("SELECT DISTINCT class_code FROM accounts WHERE " + in +
                                          " AND kind = 0 AND class_code >> 28 = " + r[2] +
                                          " AND class_code <> " + r[1] + " ORDER BY 1")) {
            add("account " + r[0] + " moved from class " + r[1] + " to " + cls[0],
                "account moved to another class",
                "UPDATE accounts SET class_code = " + cls[0] + " WHERE " + in +
                    " AND code = " + r[0] + ";",
                Expect::Either, "accounts", "class_code", cls[0], {{"code", r[0]}});
        }
    }
    // Lines against the clearing account, a memo account and the provisional tax accounts.
    const std::string plain = books.One("SELECT txn_no FROM journal_lines WHERE " + in +
                                        " AND debit_tax_class = 0 AND credit_tax_class = 0 AND "
                                        "debit_code <> 0 AND credit_code <> 0 LIMIT 1");
    const std::string clearing = books.One("SELECT code FROM accounts WHERE " + in +
                                           " AND kind = 0 AND class_code = 268435456 LIMIT 1");
    if (!plain.empty() && !clearing.empty()) {
        add("the debit of txn_no " + plain + " against the clearing account " + clearing,
            "line against the clearing account", set(plain, "", "debit_code = " + clearing),
            Expect::Either, "journal_lines", "debit_code", clearing);
    }
    if (!plain.empty()) {
        add("the credit of txn_no " + plain + " against a new memo account 9980000",
            "line against a memo account",
            "INSERT INTO accounts (data_no, code, formal_name, name, kind, side, class_code) "
            "VALUES (" +
                d + ", 9980000, " + reinterpret_cast<const char*>(u8"'備忘', '備忘'") +
                ", 0, 2, 134217728);" + set(plain, "", "credit_code = 9980000"),
            Expect::Either, "journal_lines", "credit_code", "9980000");
    }
    for (const auto& [side, code, cls] :
         {std::tuple<std::string, std::string, std::string>{"debit", "tax_paid_code", "21"},
          {"credit", "tax_received_code", "10"}}) {
        const std::string account =
            books.One("SELECT " + code + " FROM data_sets WHERE " + in + " AND " + code + " <> 0");
        const std::string t =
            books.One("SELECT txn_no FROM journal_lines WHERE " + in + " AND " + side +
                      "_tax_class = " + cls + " AND " + side + "_tax <> 0 LIMIT 1");
        if (account.empty() || t.empty()) continue;
        add("the " + side + " of txn_no " + t + ", with its tax, booked to the tax account " +
                account,
            "line against a provisional tax account", set(t, "", side + "_code = " + account),
            Expect::Either, "journal_lines", side + "_code", account);
    }
    // Fractions of a yen on many lines: the tax of every sale, three expenses of half a yen, and
    // a ten-thousandth on both sides of every line of one side each.
    add("3,333 ten-thousandths more tax on every taxable sale", "fractions on the tax of sales",
        "UPDATE journal_lines SET credit_tax = credit_tax + 3333 WHERE " + in +
            " AND credit_tax_class = 10 AND credit_tax > 0;",
        Expect::Either, "journal_lines", "credit_tax");
    add("half a yen more on three expenses", "fractions on three expenses",
        "UPDATE journal_lines SET debit_amount = debit_amount + 5000, credit_amount = "
        "credit_amount + 5000 WHERE " +
            in +
            " AND rowid IN (SELECT j.rowid FROM journal_lines j JOIN accounts a ON a.data_no = "
            "j.data_no AND a.code = j.debit_code WHERE j.data_no = " +
            d +
            " AND a.class_code >> 28 = 4 AND j.debit_code <> 0 AND j.credit_code <> 0 LIMIT 3);",
        Expect::Either, "journal_lines", "debit_amount");
    add("a ten-thousandth more on both sides of every line", "fractions on every line",
        "UPDATE journal_lines SET debit_amount = debit_amount + 1, credit_amount = credit_amount "
        "+ 1 WHERE " +
            in + " AND debit_code <> 0 AND credit_code <> 0;",
        Expect::Either, "journal_lines", "debit_amount");
    // Tax marks and rates at odds with their lines.
    const auto marked = [&](const std::string& cond) {
        return books.One("SELECT txn_no || ',' || line_no FROM journal_lines WHERE " + in +
                         " AND " + cond +
                         " AND NOT EXISTS (SELECT 1 FROM journal_tax_marks m "
                         "WHERE m.data_no = journal_lines.data_no AND m.txn_no = "
                         "journal_lines.txn_no AND m.line_no = "
                         "journal_lines.line_no) LIMIT 1");
    };
    const auto mark = [&](const std::string& key, const std::string& marks) {
        return "INSERT INTO journal_tax_marks (data_no, txn_no, line_no, debit_reduced, "
               "debit_no_invoice, credit_reduced, credit_no_invoice) VALUES (" +
               d + ", " + key + ", " + marks + ");";
    };
    if (const std::string k = marked("debit_tax_rate = 10 AND debit_tax_class = 21"); !k.empty()) {
        add("a reduced-rate mark on the 10 % debit of " + k, "reduced-rate mark on a 10 % line",
            mark(k, "1, 0, 0, 0"), Expect::Refused, "journal_tax_marks", "debit_reduced");
    }
    if (const std::string k = marked("credit_tax_class = 10"); !k.empty()) {
        add("a no-invoice mark on the sale of " + k, "no-invoice mark on a sale",
            mark(k, "0, 0, 0, 1"), Expect::Refused, "journal_tax_marks", "credit_no_invoice");
    }
    add("a mark of txn_no " + next + ", which has no line", "mark of a line that does not exist",
        mark(next + ", 1", "0, 1, 0, 0"), Expect::Refused, "journal_tax_marks", "txn_no");
    // A rate on a line dated before the rate began.
    if (const std::string t = books.One("SELECT min(txn_no) FROM journal_lines WHERE " + in +
                                        " AND entry_date < 20191001 AND credit_tax_class = 0 AND "
                                        "credit_code IN (SELECT code FROM accounts WHERE " +
                                        in + " AND class_code >> 28 = 4)");
        !t.empty()) {
        add("a taxable sale at 10 % on txn_no " + t + ", dated before 20191001",
            "10 % rate before it began", set(t, "", "credit_tax_class = 10, credit_tax_rate = 10"),
            Expect::Refused, "journal_lines", "credit_tax_rate");
    }
    // A line at a department the books lack: no file sums the lines by department but the
    // refund statement of an individual whose books keep departments.
    if (!plain.empty()) {
        add("the debit of txn_no " + plain + " at department 99, which the books lack",
            "line at a department the books lack", set(plain, "", "debit_dept = 99"),
            Expect::Either, "journal_lines", "debit_dept");
    }
    // A lump-sum asset's breakdowns above its cost.
    for (const auto& r : books.Rows(
             "SELECT b.asset_no, min(b.seq), f.acquisition_cost - sum(b.acquisition_cost) + 1 "
             "FROM asset_breakdowns b JOIN fixed_assets f ON f.data_no = b.data_no AND "
             "f.asset_no = b.asset_no WHERE b.data_no = " +
             d + " GROUP BY b.asset_no")) {
        add("the breakdowns of asset_no " + r[0] + " a ten-thousandth above its cost",
            "breakdowns above their asset's cost",
            "UPDATE asset_breakdowns SET acquisition_cost = acquisition_cost + " + r[2] +
                " WHERE " + in + " AND asset_no = " + r[0] + " AND seq = " + r[1] + ";",
            Expect::Refused, "asset_breakdowns", "acquisition_cost");
    }
    return out;
}

// What a mistake's runs break beside the invariants of their files: a verdict not the one
// expected, or two verdicts on one book.
inline std::vector<std::string> VerdictFaults(const Mistake& m, const BookRun& run, bool* refused,
                                              bool* written) {
    std::vector<std::string> faults;
    std::map<std::string, std::vector<std::string>> byReason;
    std::vector<std::string> writers;
    for (const RunResult& r : run.runs) {
        if (!Reaches(r.exe, m.table)) continue;
        if (r.status == 2) {
            byReason[RefusalReason(r)].push_back(r.exe);
        } else if (r.status == 0 || (r.status == 3 && r.exe == "Quorvin24ToQn57")) {
            writers.push_back(r.exe);
        }
    }
    const auto names = [](const std::vector<std::string>& exes) {
        std::string text;
        for (const std::string& e : exes) text += (text.empty() ? "" : ", ") + e;
        return text;
    };
    *refused = !byReason.empty();
    *written = !writers.empty();
    if (!byReason.empty() && !writers.empty()) {
        faults.push_back(m.what + ": two verdicts on one book: refused by " +
                         names(byReason.begin()->second) + ", written by " + names(writers));
    }
    if (byReason.size() > 1) {
        std::string reasons;
        for (const auto& [reason, exes] : byReason) reasons += "\n  " + names(exes) + ": " + reason;
        faults.push_back(m.what + ": refused for different reasons:" + reasons);
    }
    if (m.expect == Expect::Refused && !writers.empty()) {
        faults.push_back(m.what + ": written by " + names(writers) + ", which it breaks a rule of");
    }
    if (m.expect == Expect::Written && !byReason.empty()) {
        faults.push_back(m.what + ": refused by " + names(byReason.begin()->second) + ": " +
                         byReason.begin()->first);
    }
    return faults;
}

}  // namespace sweep
