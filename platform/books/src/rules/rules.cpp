// The readers' own checks (the chart, the dates of lines, the lines' taxes, a wrong-typed value)
// and the one way a broken rule is told: StateBroken composes the reason, keeps it for the box
// and says it on standard error. The table of rules is book_rules.cpp's.
#include "rules.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "books/BkrTax.h"
#include "books/BookRules.h"
#include "books/Vocabulary.h"
#include "books/home.h"
#include "win/mbcs.h"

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

// The books' own connection, for the words of a row where a check has none at hand.
sqlite3* BooksDb() {
    Session& session = Session::Get();
    return session.IsOpen() ? session.Db() : nullptr;
}

}  // namespace

std::string BrokenReason(std::string_view table, std::string_view row, std::string_view rule) {
    std::string reason(table);
    if (!row.empty()) reason += " of the row " + std::string(row);
    return reason + " breaks a rule of the books: " + std::string(rule);
}

void StateBroken(sqlite3* db, const BookRule& rule, long dataNo, const std::string& row,
                 const BrokenWhy& why) {
    BrokenRows(db, rule, dataNo).Add(row, why.en, why.ja);
}

namespace {

// The columns and values of a row's key ("data_no 1, txn_no 12"), in order.
std::vector<std::pair<std::string, std::string>> KeyParts(std::string_view row) {
    std::vector<std::pair<std::string, std::string>> parts;
    while (!row.empty()) {
        const std::size_t comma = row.find(", ");
        const std::string_view part = row.substr(0, comma);
        const std::size_t blank = part.find(' ');
        if (blank != std::string_view::npos) {
            parts.emplace_back(part.substr(0, blank), part.substr(blank + 1));
        }
        row = comma == std::string_view::npos ? std::string_view() : row.substr(comma + 2);
    }
    return parts;
}

// A column by its accounting term, the books' name beside it for a term of our own making.
std::string TermText(std::string_view table, std::string_view column) {
    const char* term = TermOf(table, column);
    return term != nullptr ? std::string(term) : std::string(column);
}

}  // namespace

std::string DateText(std::int64_t date) {
    return DateText(std::to_string(date));
}

std::string DateText(std::string_view date) {
    if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::string(date);
    }
    return std::string(date.substr(0, 4)) + "/" + std::string(date.substr(4, 2)) + "/" +
           std::string(date.substr(6, 2));
}

namespace {

// An account by its code and name, as the product's screens show it.
std::string AccountText(sqlite3_value* code, sqlite3_value* name) {
    const std::string text = ValueText(code);
    if (sqlite3_value_type(name) != SQLITE_TEXT) return text;
    return text + " " + cp932::FromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(name)));
}

// The date of a journal line, or of an entry (`line` empty), in the accountant's words; empty
// where it cannot be read.
std::string LineWords(sqlite3* db, std::string_view dataNo, std::string_view txn,
                      std::string_view line) {
    if (db == nullptr) return {};
    if (line.empty()) {
        Stmt q(db, "SELECT min(entry_date) FROM journal_lines WHERE data_no = ?1 AND txn_no = ?2");
        if (q.BindText(1, dataNo).BindText(2, txn).Step() != SQLITE_ROW || q.IsNull(0)) return {};
        return "伝票日付 " + DateText(q.Text(0)) + "、";
    }
    Stmt q(db,
           "SELECT entry_date FROM journal_lines WHERE data_no = ?1 AND txn_no = ?2 AND "
           "line_no = ?3");
    if (q.BindText(1, dataNo).BindText(2, txn).BindText(3, line).Step() != SQLITE_ROW) return {};
    return "伝票日付 " + DateText(q.Text(0)) + "、";
}

// The accounts of a journal line, in the accountant's words; empty where they cannot be read.
std::string LineAccounts(sqlite3* db, std::string_view dataNo, std::string_view txn,
                         std::string_view line) {
    if (db == nullptr || line.empty()) return {};
    Stmt q(db,
           "SELECT j.debit_code, (SELECT a.formal_name FROM accounts a WHERE a.data_no = j.data_no "
           "AND "
           "a.code = j.debit_code), j.credit_code, (SELECT a.formal_name FROM accounts a WHERE "
           "a.data_no = j.data_no AND a.code = j.credit_code) FROM journal_lines j WHERE "
           "j.data_no = ?1 AND j.txn_no = ?2 AND j.line_no = ?3");
    if (q.BindText(1, dataNo).BindText(2, txn).BindText(3, line).Step() != SQLITE_ROW) return {};
    return "、借方 " + AccountText(q.Value(0), q.Value(1)) + "、貸方 " +
           AccountText(q.Value(2), q.Value(3));
}

// Whether `name` can stand in a statement as a column's name: our own keys and rules name them,
// but a key's text comes with values of the books.
bool IsColumnName(std::string_view name) {
    return !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == name.npos;
}

std::string ClassText(std::uint32_t classCode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(classCode));
    return text;
}

// The names of an account's class: the line of the hierarchy with the most bits of it, its code
// beside it.
std::string ClassWords(std::int64_t classCode) {
    // A value wider than a class is none the product has: it is told as it stands.
    if (classCode < 0 || classCode > 0xFFFFFFFFll) return std::to_string(classCode);
    const std::string code = ClassText(static_cast<std::uint32_t>(classCode));
    if (classCode == 0) return "分類なし（" + code + "）";
    const TotalLineDef* best = nullptr;
    int bestBits = 0;
    for (const TotalLineDef& line : TotalLines()) {
        if ((static_cast<std::uint64_t>(classCode) & line.classCode) != line.classCode) continue;
        const int bits = __builtin_popcount(line.classCode);
        if (bits > bestBits) {
            best = &line;
            bestBits = bits;
        }
    }
    if (best == nullptr) return code;
    return best->formalName + ("（" + code + "）");
}

// A value of the books as the accountant reads it (CP932): an amount in yen, a date as a date, a
// class by its line's name; a value of another type for what it is.
std::string ValueWords(sqlite3_value* value, ValueKind kind) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return "空（NULL）";
        case SQLITE_TEXT:
            return "文字列「" +
                   cp932::FromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value))) + "」";
        case SQLITE_FLOAT:
            return "小数 " + ValueText(value);
        case SQLITE_BLOB:
            return std::to_string(sqlite3_value_bytes(value)) + " バイトのデータ";
        default:
            break;
    }
    const std::int64_t v = sqlite3_value_int64(value);
    switch (kind) {
        case ValueKind::Yen:
            return YenFigure(v) + " 円";
        case ValueKind::Date:
            return DateText(std::to_string(v));
        case ValueKind::Class:
            return ClassWords(v);
        case ValueKind::Plain:
            break;
    }
    return std::to_string(v);
}

// What the row of key `row` holds in `columns`, in the accountant's words (CP932): each column by
// its term and its value. A key that names several rows (an entry, a data set's balances) gives
// the sum of each amount and the values of each other column; empty where nothing can be read.
std::string ValuesWords(sqlite3* db, std::string_view table, std::string_view columns,
                        std::string_view row) {
    const auto parts = KeyParts(row);
    if (db == nullptr || parts.empty() || !IsColumnName(table)) return {};
    // A rule may name a value of another table beside the row's own (the data set's): the row
    // gives those of its own table.
    std::set<std::string> own;
    {
        Stmt q(db, "SELECT name FROM pragma_table_info(?1)");
        q.BindText(1, table);
        while (q.Step() == SQLITE_ROW) own.insert(q.Text(0));
    }
    std::vector<std::string> names;
    for (std::string_view rest = columns; !rest.empty();) {
        const std::size_t comma = rest.find(", ");
        std::string name(rest.substr(0, comma));
        if (!IsColumnName(name)) return {};
        if (own.count(name) != 0) names.push_back(std::move(name));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    if (names.empty()) return {};
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < names.size(); ++i) sql += (i == 0 ? "" : ", ") + names[i];
    sql += " FROM " + std::string(table) + " WHERE ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!IsColumnName(parts[i].first)) return {};
        sql += (i == 0 ? "" : " AND ") + parts[i].first + " = ?" + std::to_string(i + 1);
    }
    // A group's values are told by its first rows; an amount's sum by every row.
    constexpr int kValuesShown = 5;
    Stmt q(db, sql.c_str());
    for (std::size_t i = 0; i < parts.size(); ++i)
        q.BindText(static_cast<int>(i + 1), parts[i].second);
    struct Column {
        ValueKind kind;
        std::vector<std::string> values;
        bool more = false;
        __int128 sum = 0;
        bool summable = true;
    };
    std::vector<Column> seen;
    for (const std::string& name : names) seen.push_back(Column{KindOf(table, name), {}});
    long rows = 0;
    while (q.Step() == SQLITE_ROW) {
        ++rows;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            Column& c = seen[i];
            sqlite3_value* value = q.Value(static_cast<int>(i));
            if (c.kind == ValueKind::Yen && sqlite3_value_type(value) == SQLITE_INTEGER) {
                c.sum += sqlite3_value_int64(value);
            } else {
                c.summable = false;
            }
            std::string words = ValueWords(value, c.kind);
            if (std::find(c.values.begin(), c.values.end(), words) != c.values.end()) continue;
            if (static_cast<int>(c.values.size()) < kValuesShown) {
                c.values.push_back(std::move(words));
            } else {
                c.more = true;
            }
        }
    }
    if (rows == 0) return {};
    std::string words;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Column& c = seen[i];
        words += (i == 0 ? "" : "、") + TermText(table, names[i]);
        if (rows > 1 && c.kind == ValueKind::Yen && c.summable &&
            c.sum >= std::numeric_limits<std::int64_t>::min() &&
            c.sum <= std::numeric_limits<std::int64_t>::max()) {
            words += "の合計 " + YenFigure(static_cast<std::int64_t>(c.sum)) + " 円";
            continue;
        }
        words += " ";
        for (std::size_t v = 0; v < c.values.size(); ++v)
            words += (v == 0 ? "" : "・") + c.values[v];
        if (c.more) words += "ほか";
    }
    if (rows > 1) words += "（" + std::to_string(rows) + " 行）";
    return words;
}

// The name of an asset of the register, as 「本社社屋」; empty where it has none.
std::string AssetName(sqlite3* db, std::string_view dataNo, std::string_view assetNo) {
    if (db == nullptr) return {};
    Stmt q(db, "SELECT name FROM fixed_assets WHERE data_no = ?1 AND asset_no = ?2");
    if (q.BindText(1, dataNo).BindText(2, assetNo).Step() != SQLITE_ROW ||
        q.Type(0) != SQLITE_TEXT || q.Text(0).empty()) {
        return {};
    }
    return "「" + q.Cp932(0) + "」";
}

// A line of an individual's statements as the accountant knows it: its statement and part by
// their names, its number and its own name, "青色申告決算書（一般用）の損益計算書 2 行目「売上」";
// empty for a line of a form, statement or part the product has not.
std::string StatementLineWords(sqlite3* db, std::string_view dataNo, std::string_view form,
                               std::string_view statement, std::string_view part,
                               std::string_view lineNo) {
    static constexpr const char* kStatements[] = {"一般用", "不動産所得用", "農業所得用"};
    static constexpr const char* kParts[] = {"損益計算書", "貸借対照表（資産）",
                                             "貸借対照表（負債・資本）", "製造原価の計算"};
    const auto index = [](std::string_view text, int count) {
        return text.size() == 1 && text[0] >= '0' && text[0] < '0' + count ? text[0] - '0' : -1;
    };
    const int s = index(statement, 3), p = index(part, 4);
    if (s < 0 || p < 0 || lineNo.empty() || (form != "3" && form != "4")) return {};
    std::string words = form == "3"
                            ? std::string("青色申告決算書（") + kStatements[s] + "）の" + kParts[p]
                            : std::string("収支内訳書（") + kStatements[s] + "）";
    words += " " + std::string(lineNo) + " 行目";
    if (db != nullptr) {
        Stmt q(db,
               "SELECT name FROM individual_statement_lines WHERE data_no = ?1 AND form = ?2 AND "
               "statement = ?3 AND part = ?4 AND line_no = ?5");
        q.BindText(1, dataNo).BindText(2, form).BindText(3, statement).BindText(4, part);
        if (q.BindText(5, lineNo).Step() == SQLITE_ROW && q.Type(0) == SQLITE_TEXT &&
            !q.Text(0).empty()) {
            words += "「" + q.Cp932(0) + "」";
        }
    }
    return words;
}

}  // namespace

void NoteMisfit(const std::string& reason, std::string_view table, std::string_view column,
                std::string_view row) {
    NoteBrokenRow(reason, RowWords(BooksDb(), nullptr, table, column, row), false);
}

std::string RowWords(sqlite3* db, const BookRule* rule, std::string_view table,
                     std::string_view columns, std::string_view row, std::string_view holds) {
    const auto parts = KeyParts(row);
    const auto part = [&](std::string_view column) {
        for (const auto& [c, v] : parts) {
            if (c == column) return std::string_view(v);
        }
        return std::string_view();
    };
    std::string rowWords;
    const bool journal = table == "journal_lines" || table == "journal_tax_marks";
    if (journal && !part("txn_no").empty()) {
        rowWords += LineWords(db, part("data_no"), part("txn_no"), part("line_no"));
    }
    const std::string line =
        table == "individual_statement_lines"
            ? StatementLineWords(db, part("data_no"), part("form"), part("statement"), part("part"),
                                 part("line_no"))
            : std::string();
    for (const auto& [column, value] : parts) {
        if (column == "data_no") continue;
        if (!line.empty()) {
            rowWords = line + "、";
            break;
        }
        rowWords += TermText(table, column) + " " + value;
        // An asset is known by its name as well as its number.
        if (column == "asset_no") rowWords += AssetName(db, part("data_no"), value);
        rowWords += "、";
    }
    if (!rowWords.empty()) rowWords.resize(rowWords.size() - std::string_view("、").size());
    if (journal) rowWords += LineAccounts(db, part("data_no"), part("txn_no"), part("line_no"));
    if ((table == "accounts" || table == "opening_balances") && db != nullptr &&
        !part("code").empty()) {
        Stmt q(db, "SELECT formal_name FROM accounts WHERE data_no = ?1 AND code = ?2");
        if (q.BindText(1, part("data_no")).BindText(2, part("code")).Step() == SQLITE_ROW &&
            q.Type(0) == SQLITE_TEXT) {
            rowWords += "（" + q.Cp932(0) + "）";
        }
    }
    if (rowWords.empty()) {
        rowWords = part("data_no").empty()
                       ? "表全体"
                       : "会計データ番号 " + std::string(part("data_no")) + " のすべての行";
    }
    // The columns by their terms, for what to put right where the rule does not say it.
    std::string terms;
    for (std::string_view rest = columns; !rest.empty();) {
        const std::size_t comma = rest.find(", ");
        terms += (terms.empty() ? "" : "・") + TermText(table, rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    std::string columnList(columns);
    std::string words;
    words += std::string("規則：") + (rule != nullptr ? rule->ja : kValueFitsWords) + "\n";
    words += "行：" + rowWords + "\n";
    const std::string held =
        holds.empty() ? ValuesWords(db, table, columns, row) : std::string(holds);
    if (!held.empty()) words += "内容：" + held + "\n";
    std::string fix = terms + "（" + columnList + "）";
    if (rule == nullptr) {
        fix += kValueFitsFix;
    } else if (rule->fix != nullptr) {
        fix = rule->fix;
    } else {
        fix += "を、この規則に合う値に直してください。";
    }
    words += "直し方：" + fix + "\n";
    words += "表と列：" + std::string(table) + " の " + columnList;
    if (!row.empty()) words += "（" + std::string(row) + "）";
    return words;
}

bool ReturnSumsClass(std::int64_t c) {
    return c >= 0 && c <= 255 && FindTaxClass(static_cast<int>(c)) != nullptr;
}

bool InChart(const std::vector<StKAMOKUINFO>& chart, std::int64_t code) {
    return FindInChart(chart, code) != nullptr;
}

namespace {

constexpr const char* kNotInChartJa = "は勘定科目表にありません";

// The rows that name accounts the chart cannot take, each named under the rule of its table.
struct ChartNaming {
    ChartNaming(sqlite3* db, long dataNo)
        : db(db),
          dataNo(dataNo),
          lines(db, OwnRuleOf("journal_lines", "debit_code, credit_code"), dataNo),
          openings(db, OwnRuleOf("opening_balances", "code"), dataNo),
          dataSet(db, OwnRuleOf("data_sets", "tax_paid_code, tax_received_code"), dataNo) {}

    // Names every row of the data set that names `code`, with `rule` saying what is wrong with
    // the account it names (`ruleJa` in the accountant's words, after the code).
    void Name(std::int64_t code, const std::string& rule, const std::string& ruleJa) {
        const std::string named = std::to_string(code) + " " + rule;
        const auto ja = [&](const char* term) {
            return std::string(term) + " " + std::to_string(code) + " " + ruleJa;
        };
        const long before = lines.Count() + openings.Count() + dataSet.Count();
        // A look-up that cannot be made or read names no row and leaves the next one to.
        {
            Stmt q(db,
                   "SELECT txn_no, line_no, debit_code = ?2 FROM journal_lines "
                   "WHERE data_no = ?1 AND (debit_code = ?2 OR credit_code = ?2) "
                   "ORDER BY txn_no, line_no");
            q.Bind(1, dataNo).Bind(2, code);
            while (q.Step() == SQLITE_ROW) {
                const bool debit = sqlite3_value_int(q.Value(2)) != 0;
                lines.Add(JournalLineKey(dataNo, q.Value(0), q.Value(1)),
                          std::string("its ") + (debit ? "debit_code " : "credit_code ") + named,
                          ja(debit ? "借方勘定科目" : "貸方勘定科目"));
            }
        }
        {
            Stmt q(db,
                   "SELECT dept_code FROM opening_balances WHERE data_no = ?1 AND code = ?2 "
                   "ORDER BY dept_code");
            q.Bind(1, dataNo).Bind(2, code);
            while (q.Step() == SQLITE_ROW) {
                openings.Add(DataKey(dataNo) + ", code " + std::to_string(code) + ", dept_code " +
                                 ValueText(q.Value(0)),
                             "its code " + named, ja("勘定科目"));
            }
        }
        {
            Stmt q(db,
                   "SELECT tax_paid_code = ?2, tax_received_code = ?2 FROM data_sets WHERE "
                   "data_no = ?1 AND (tax_paid_code = ?2 OR tax_received_code = ?2)");
            if (q.Bind(1, dataNo).Bind(2, code).Step() == SQLITE_ROW) {
                for (int column = 0; column < 2; ++column) {
                    if (sqlite3_value_int(q.Value(column)) == 0) continue;
                    dataSet.Add(DataKey(dataNo),
                                std::string("its ") +
                                    (column == 0 ? "tax_paid_code " : "tax_received_code ") + named,
                                ja(column == 0 ? "仮払消費税の科目" : "仮受消費税の科目"));
                }
            }
        }
        // The books changed since the code was met: the data set is named for it.
        if (lines.Count() + openings.Count() + dataSet.Count() == before) {
            lines.Add(DataKey(dataNo), "the code " + named, ja("勘定科目"));
        }
    }

    sqlite3* db;
    long dataNo;
    BrokenRows lines, openings, dataSet;
};

}  // namespace

void StateNotInChart(sqlite3* db, long dataNo, std::int64_t code) {
    ChartNaming(db, dataNo).Name(code, "is no account of the chart", kNotInChartJa);
}

bool CodesKeepChart(sqlite3* db, long dataNo, const std::vector<StKAMOKUINFO>& chart,
                    const std::vector<std::int64_t>& codes) {
    ChartNaming naming(db, dataNo);
    BrokenRows classless(db, OwnRuleOf("accounts", "class_code"), dataNo);
    std::set<std::int64_t> classlessNamed;
    // Every code is held to the chart, so that the chart is put right in one pass.
    bool kept = true;
    for (const std::int64_t code : codes) {
        if (code == 0) continue;
        const StKAMOKUINFO* row = FindInChart(chart, code);
        const std::int64_t accountCode = code / 10000 * 10000;
        const StKAMOKUINFO* account = row != nullptr ? FindInChart(chart, accountCode) : nullptr;
        if (row == nullptr) {
            naming.Name(code, "is no account of the chart", kNotInChartJa);
            kept = false;
            continue;
        }
        if (row->kind == 2) {
            naming.Name(code, "is a group or total line of the chart, which takes no postings",
                        "は合計科目で、仕訳を受けません");
            kept = false;
            continue;
        }
        // Amounts of a sub-account count under its account.
        if (account == nullptr || account->kind != 0) {
            naming.Name(code,
                        "is a sub-account of " + std::to_string(accountCode) +
                            ", which is no account of the chart",
                        "は補助科目ですが、その勘定科目 " + std::to_string(accountCode) +
                            " が勘定科目表にありません");
            kept = false;
            continue;
        }
        // An account with sub-accounts holds their amounts; its own postings go to them.
        if (code == accountCode) {
            const auto next = std::upper_bound(
                chart.begin(), chart.end(), code,
                [](std::int64_t c, const StKAMOKUINFO& a) { return c < std::int64_t{a.code}; });
            if (next != chart.end() && std::int64_t{next->code} / 10000 * 10000 == code) {
                naming.Name(code,
                            "is an account with sub-accounts (" +
                                std::to_string(std::int64_t{next->code}) +
                                " the first), which takes postings only through them",
                            "には補助科目（最初は " + std::to_string(std::int64_t{next->code}) +
                                "）があり、仕訳は補助科目に入れます");
                kept = false;
                continue;
            }
        }
        // An account whose sub-accounts are met is named once.
        if (account->classCode == 0) {
            if (classlessNamed.insert(accountCode).second) {
                classless.Add(DataKey(dataNo) + ", code " + std::to_string(accountCode),
                              "the account has postings but no classification (class_code 0), "
                              "so no statement can place it",
                              "仕訳か期首残高がありますが、分類がありません（分類 0）");
            }
            kept = false;
        }
    }
    return kept;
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

}  // namespace

namespace {

// A line goes missing most often because a line of the chart was given another class: the lines
// that stand outside the hierarchy, or at the class of an earlier line, are named as where to
// look, and a line alone outside the hierarchy is the row to put right (else the data set).
struct StrayLines {
    std::string key, words, wordsJa;
    bool oneLine = false;  // `key` names the one line that stands outside the hierarchy
};

StrayLines FindStrayLines(long dataNo, const std::vector<StKAMOKUINFO>& chart) {
    std::vector<std::string> strays, straysJa;
    std::int64_t strayCode = 0;  // the one line outside the hierarchy, where there is one only
    int outside = 0;
    std::map<std::uint32_t, std::int64_t> firstOfClass;
    for (const StKAMOKUINFO& row : chart) {
        if (row.kind != 2) continue;
        const std::int64_t code = std::int64_t{row.code};
        const std::uint32_t classCode = std::uint32_t{row.classCode};
        const auto [at, first] = firstOfClass.emplace(classCode, code);
        if (!first) {
            strays.push_back("the group or total lines " + std::to_string(at->second) + " and " +
                             std::to_string(code) + " both stand at class_code " +
                             ClassText(classCode));
            straysJa.push_back("合計科目 " + std::to_string(at->second) + " と " +
                               std::to_string(code) + " が、どちらも分類 " + ClassWords(classCode) +
                               " にあります");
        } else if (FindTotalLine(classCode) == nullptr) {
            strays.push_back("the group or total line " + std::to_string(code) +
                             " stands at class_code " + ClassText(classCode) +
                             ", a class no line of the hierarchy has");
            straysJa.push_back("合計科目 " + std::to_string(code) + " の分類 " +
                               ClassWords(classCode) +
                               " は、科目体系のどの合計行の分類でもありません");
            strayCode = code;
            ++outside;
        }
    }
    StrayLines found;
    for (std::size_t i = 0; i < strays.size() && i < 3; ++i) {
        found.words += "; " + strays[i];
        found.wordsJa += "。" + straysJa[i];
    }
    found.oneLine = outside == 1 && strays.size() == 1;
    found.key =
        found.oneLine ? DataKey(dataNo) + ", code " + std::to_string(strayCode) : DataKey(dataNo);
    return found;
}

}  // namespace

bool TotalLinesKeepChart(long dataNo, const std::vector<StKAMOKUINFO>& chart) {
    BrokenRows sides(BooksDb(), OwnRuleOf("accounts", "side", "a group or total line"), dataNo);
    BrokenRows order(BooksDb(), OwnRuleOf("accounts", "code, class_code"), dataNo);
    BrokenRows beside(BooksDb(), OwnRuleOf("accounts", "kind, class_code"), dataNo);
    // The chart is in code order, and a statement takes the first record of a class for its line.
    std::vector<std::pair<std::uint32_t, std::int64_t>> accountsBefore;
    for (const StKAMOKUINFO& row : chart) {
        const std::int64_t code = std::int64_t{row.code};
        if (row.kind == 0) accountsBefore.emplace_back(std::uint32_t{row.classCode}, code);
        if (row.kind != 2) continue;
        const TotalLineDef* def = FindTotalLine(row.classCode);
        if (def != nullptr && row.side != def->side) {
            sides.Add(DataKey(dataNo) + ", code " + std::to_string(code),
                      "the group or total line of class_code " + ClassText(row.classCode) +
                          " has side " + std::to_string(int{row.side}) +
                          ", where the hierarchy gives it side " + std::to_string(def->side),
                      "分類 " + ClassWords(row.classCode) + " の合計科目の貸借区分が " +
                          std::to_string(int{row.side}) + " ですが、科目体系では " +
                          std::to_string(def->side) + " です");
        }
        const auto before =
            std::find_if(accountsBefore.begin(), accountsBefore.end(),
                         [&](const auto& a) { return a.first == std::uint32_t{row.classCode}; });
        if (before != accountsBefore.end()) {
            order.Add(DataKey(dataNo) + ", code " + std::to_string(code),
                      "the group or total line of class_code " + ClassText(row.classCode) +
                          " stands after the account " + std::to_string(before->second) +
                          " of its very class: a statement would take the account for the line",
                      "分類 " + ClassWords(row.classCode) + " の合計科目が、同じ分類の勘定科目 " +
                          std::to_string(before->second) + " より後ろにあります");
        }
    }
    const std::vector<std::uint32_t> lined = LinedClasses(chart);
    std::optional<StrayLines> strays;  // worked out only once an account is found beside a line
    for (const StKAMOKUINFO& account : chart) {
        if (account.kind != 0 || FindTotalLine(account.classCode) == nullptr ||
            std::binary_search(lined.begin(), lined.end(), std::uint32_t{account.classCode})) {
            continue;
        }
        if (!strays) strays = FindStrayLines(dataNo, chart);
        const std::string code = std::to_string(std::int64_t{account.code});
        // The line given another class is the row to put right, where one line alone is astray.
        beside.Add(strays->oneLine ? strays->key : DataKey(dataNo) + ", code " + code,
                   "the account " + code + " stands at class_code " + ClassText(account.classCode) +
                       ", the class of a group or total line the chart lacks: a statement "
                       "would take the account for that line" +
                       strays->words,
                   "勘定科目 " + code + " の分類 " + ClassWords(account.classCode) +
                       " は合計科目の分類ですが、その合計科目が勘定科目表にありません" +
                       strays->wordsJa);
    }
    return sides.Count() + order.Count() + beside.Count() == 0;
}

bool LinesOverAmountsKeepChart(long dataNo, int form, const std::vector<StKAMOKUINFO>& chart,
                               const std::function<bool(std::int64_t, bool)>& holdsAmounts) {
    if (!form::IsCorporation(form)) return true;
    BrokenRows missing(BooksDb(), OwnRuleOf("accounts", "kind"), dataNo);
    const std::vector<std::uint32_t> lined = LinedClasses(chart);
    // Where to look is worked out only once a line is found missing: most runs miss none.
    std::optional<StrayLines> strays;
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
            // Each missing line is named once, by the first account that holds amounts under it.
            if (!strays) strays = FindStrayLines(dataNo, chart);
            missing.Add(strays->key,
                        "the chart has no group or total line (kind 2) of class_code " +
                            ClassText(line.classCode) + ", though the account " +
                            std::to_string(std::int64_t{account.code}) +
                            " holds amounts under it: a statement would miss that line's "
                            "total (the data set's form " +
                            std::to_string(form) + ", a corporation's books)" + strays->words,
                        "分類 " + ClassWords(line.classCode) +
                            " の合計科目がありませんが、その下の勘定科目 " +
                            std::to_string(std::int64_t{account.code}) + " に金額があります" +
                            strays->wordsJa);
            break;
        }
    }
    return missing.Count() == 0;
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

BrokenWhy LineDateRule(std::int64_t date, int pos, const PositionDays& days) {
    const std::int64_t first = days.first[pos], last = days.last[pos];
    const auto day = [](std::int64_t d) { return DateText(std::to_string(d)); };
    // A month's days come from the data set's year and closing day: a typo there moves every
    // line's month, so the reason names them beside the line.
    const std::string yearJa = "会計データの期首日 " + day(days.start) + "、期末日 " +
                               day(days.end) + "、締め日 " + std::to_string(days.closingDay);
    if (first > last) {
        return {"its month_pos " + std::to_string(pos) +
                    " names no month of the data set's year (" + std::to_string(days.start) +
                    " to " + std::to_string(days.end) + "), whose closing_day is " +
                    std::to_string(days.closingDay),
                "月区分 " + std::to_string(pos) + " は、会計年度（" + day(days.start) + "～" +
                    day(days.end) + "、締め日 " + std::to_string(days.closingDay) +
                    "）のどの月でもありません"};
    }
    if (!IsCalendarDate(date)) {
        return {"its entry_date " + std::to_string(date) + " is no calendar date",
                "伝票日付 " + day(date) + " は、暦にない日付です"};
    }
    if (date >= first && date <= last) return {};
    return {"its entry_date " + std::to_string(date) + " lies outside month position " +
                std::to_string(pos) + " (" + std::to_string(first) + " to " + std::to_string(last) +
                "), the month the data set's period_start " + std::to_string(days.start) +
                ", period_end " + std::to_string(days.end) + " and closing_day " +
                std::to_string(days.closingDay) + " give it",
            "伝票日付 " + day(date) + " は、月区分 " + std::to_string(pos) + " の月（" +
                day(first) + "～" + day(last) + "）の外です（" + yearJa + "）"};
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

namespace {

// The condition under which a journal line breaks a rule of its date and month position, as SQL
// over its columns: the days of each position go into it as numbers of our own making.
std::string LineDateFaults(const DataSetYear& year) {
    std::string firstOf = "CASE month_pos", lastOf = "CASE month_pos", positions;
    for (int pos : kEveryMonthPosition) {
        const std::string when = " WHEN " + std::to_string(pos) + " THEN ";
        firstOf += when + std::to_string(year.days.first[pos]);
        lastOf += when + std::to_string(year.days.last[pos]);
        positions += (positions.empty() ? "" : ", ") + std::to_string(pos);
    }
    // A day of the calendar, as IsCalendarDate has it; most days need only the first test.
    static constexpr const char* kCalendarDay =
        "(entry_date % 100 BETWEEN 1 AND 28 OR entry_date / 100 % 100 BETWEEN 1 AND 12 AND "
        "entry_date % 100 <= CASE entry_date / 100 % 100 WHEN 2 THEN 28 + (entry_date / 10000 % 4 "
        "= 0 AND (entry_date / 10000 % 100 <> 0 OR entry_date / 10000 % 400 = 0)) WHEN 4 THEN 30 "
        "WHEN 6 THEN 30 WHEN 9 THEN 30 WHEN 11 THEN 30 ELSE 31 END)";
    // Position 15 is the interim closing: books that close no interim hold no line there.
    return std::string("month_pos IN (") + positions + ") AND (" +
           (year.interim ? "0" : "month_pos = 15") +
           " OR NOT (typeof(entry_date) = 'integer' AND entry_date BETWEEN 10101 AND 99991231 "
           "AND entry_date BETWEEN " +
           firstOf + " END AND " + lastOf + " END AND " + kCalendarDay + "))";
}

constexpr const char* kLine =
    "SELECT txn_no, line_no, entry_date, month_pos FROM journal_lines WHERE data_no = ?1 AND ";

// Names every journal line of the data set that breaks a rule of its date and month position,
// under the rule it breaks; false when the lines cannot be read.
bool NameLineDates(sqlite3* db, long dataNo, const DataSetYear& year) {
    BrokenRows dates(db, OwnRuleOf("journal_lines", "entry_date, month_pos"), dataNo);
    BrokenRows interim(db, OwnRuleOf("journal_lines", "month_pos", "a line stands at"), dataNo);
    BrokenRows noMonth(db, OwnRuleOf("journal_lines", "month_pos", "a line's month_pos"), dataNo);
    Stmt q(db, (std::string(kLine) + LineDateFaults(year) + " ORDER BY txn_no, line_no").c_str());
    q.Bind(1, dataNo).Rows(DataKey(dataNo), {0, 1}, "journal_lines");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        const std::string key = JournalLineKey(dataNo, q.Value(0), q.Value(1));
        // A date of another type or width is named by its read, and the lines after it still.
        std::string why;
        const std::optional<std::int32_t> date = q.Fit<std::int32_t>(2, &why);
        const std::optional<std::int16_t> pos = date ? q.Fit<std::int16_t>(3, &why) : std::nullopt;
        if (!pos) {
            StateReason(why);
            continue;
        }
        if (*pos == 15 && !year.interim) {
            interim.Add(key,
                        "its month_pos is 15, the interim closing, in books that close no "
                        "interim (interim_closing 0)",
                        "月区分が 15（中間決算）ですが、中間決算をしない帳簿です（中間決算 0）");
        } else {
            const BrokenWhy why = LineDateRule(*date, *pos, year.days);
            (year.days.first[*pos] > year.days.last[*pos] ? noMonth : dates)
                .Add(key, why.en, why.ja);
        }
    }
    return rc == SQLITE_DONE;
}

}  // namespace

bool JournalDatesKeepMonths(sqlite3* db, long dataNo) {
    Session& session = Session::Get();
    if (session.JournalDatesChecked(dataNo)) return true;
    const std::optional<DataSetYear> year = ReadDataSetYear(db, dataNo);
    if (!year) return false;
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
    // Whether the statement finds a line: 1 a line, 0 none, -1 a failure.
    auto found = [&](Stmt& q) {
        const int rc = q.Step();
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    };
    // Once a line is found, one pass names every line that breaks a rule of its date, so that
    // the journal is put right in one pass.
    auto refused = [&](int r) {
        if (r > 0) NameLineDates(db, dataNo, *year);
        return false;
    };
    if (!year->interim) {
        Stmt q(db, (std::string(kLine) + "month_pos = 15 LIMIT 1").c_str());
        if (const int r = found(q.Bind(1, dataNo)); r != 0) return refused(r);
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
            if (const int r = found(within); r != 0) return refused(r);
        }
        for (int pos : kEveryMonthPosition) {
            above.Reset();
            above.Bind(1, dataNo).Bind(2, pos).Bind(3, last[pos]);
            if (const int r = found(above); r != 0) return refused(r);
        }
        session.SetJournalDatesChecked(dataNo);
        return true;
    }
    // Without the index, one pass over the lines.
    Stmt q(db, (std::string(kLine) + LineDateFaults(*year) + " LIMIT 1").c_str());
    if (const int r = found(q.Bind(1, dataNo)); r != 0) return refused(r);
    session.SetJournalDatesChecked(dataNo);
    return true;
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

namespace {

// A value that does not fit its column: said and listed, or past the rows said, listed alone.
void Misfit(bool stated, std::string_view table, std::string_view column, const std::string& row,
            sqlite3_value* value, std::int64_t lo, std::int64_t hi, const char* range = nullptr) {
    if (stated) {
        StateReason(MisfitReason(table, column, row, value, lo, hi, range));
    } else {
        ListMisfit(table, column, row, value, lo, hi, range);
    }
}

// Names each row `q` finds of `table` of the data set by `name`: the first twenty on standard
// error as well as in the list (`stated` true), the rest in the list alone, then how many more
// hold `what` on standard error.
void NameTwentyRows(Stmt& q, long dataNo, const char* table, const char* what,
                    const std::function<void(const Stmt&, bool stated)>& name) {
    constexpr long kRowsNamed = 20;
    long rows = 0;
    while (q.Step() == SQLITE_ROW) {
        ++rows;
        name(q, rows <= kRowsNamed);
    }
    if (rows > kRowsNamed) {
        const long more = rows - kRowsNamed;
        StateReason("and " + std::to_string(more) + " more row" + (more == 1 ? "" : "s") + " of " +
                    table + " of data_no " + std::to_string(dataNo) +
                    (more == 1 ? " holds " : " hold ") + what);
    }
}

// Names every row of `table` of the data set whose summed `columns` hold a value other than an
// integer, the key from `key` columns; twenty rows at most, then how many more.
void StateWrongTyped(sqlite3* db, long dataNo, const char* table,
                     const std::vector<const char*>& key, const std::vector<const char*>& columns,
                     const std::function<std::string(const Stmt&)>& keyOf) {
    // The column names are the reader's own constants, never outside input.
    std::string keys, any;
    for (const char* column : key) keys += std::string(keys.empty() ? "" : ", ") + column;
    std::string select = keys;
    for (const char* column : columns) {
        select += std::string(", ") + column;
        any += std::string(any.empty() ? "" : " OR ") + "typeof(" + column +
               ") NOT IN ('integer', 'null')";
    }
    const std::string sql = "SELECT " + select + " FROM " + table + " WHERE data_no = ?1 AND (" +
                            any + ") ORDER BY " + keys;
    Stmt q(db, sql.c_str());
    q.Bind(1, dataNo);
    NameTwentyRows(
        q, dataNo, table, "a value other than an integer", [&](const Stmt& row, bool stated) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int col = static_cast<int>(key.size() + i);
                if (row.Type(col) == SQLITE_INTEGER || row.Type(col) == SQLITE_NULL) continue;
                Misfit(stated, table, columns[i], keyOf(row), row.Value(col), INT64_MIN, INT64_MAX);
            }
        });
}

}  // namespace

void StateWrongTypedLines(sqlite3* db, long dataNo) {
    StateWrongTyped(db, dataNo, "journal_lines", {"txn_no", "line_no"},
                    {"debit_code", "credit_code", "month_pos", "debit_amount", "debit_tax",
                     "credit_amount", "credit_tax"},
                    [&](const Stmt& q) { return JournalLineKey(dataNo, q.Value(0), q.Value(1)); });
}

void StateWrongTypedOpenings(sqlite3* db, long dataNo) {
    StateWrongTyped(db, dataNo, "opening_balances", {"code", "dept_code"},
                    {"code", "debit_amount", "credit_amount"}, [&](const Stmt& q) {
                        return DataKey(dataNo) + ", code " + ValueText(q.Value(0)) +
                               ", dept_code " + ValueText(q.Value(1));
                    });
}

void StateMonthOutOfRange(sqlite3* db, long dataNo) {
    // A value of another type is named by StateWrongTypedLines.
    std::string positions;
    for (int pos : kEveryMonthPosition) {
        positions += (positions.empty() ? "" : ", ") + std::to_string(pos);
    }
    const std::string sql =
        "SELECT txn_no, line_no, month_pos FROM journal_lines WHERE data_no = ?1 AND "
        "typeof(month_pos) = 'integer' AND month_pos NOT IN (" +
        positions + ") ORDER BY txn_no, line_no";
    Stmt q(db, sql.c_str());
    q.Bind(1, dataNo);
    NameTwentyRows(q, dataNo, "journal_lines", "no month position",
                   [&](const Stmt& row, bool stated) {
                       Misfit(stated, "journal_lines", "month_pos",
                              JournalLineKey(dataNo, row.Value(0), row.Value(1)), row.Value(2), 1,
                              18, kMonthPositions);
                   });
}

}  // namespace books
