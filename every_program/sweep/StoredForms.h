// The forms in which the tools that fill the books store a value: an integer as text (plain,
// padded, in full-width digits, an empty cell), as a real, as a blob, as NULL where a tool dropped
// NOT NULL; a text as bytes of another encoding, decomposed kana, characters the files' code page
// lacks, a NUL, a tab or a newline; and a whole table re-created with every column TEXT. Each form
// stands for a value the books mean (the same number, the composed text) or for
// none, and a run on it is held to a refusal that names the value first, to the files the meant
// value gives, or to a box that tells it.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BooksSweep.h"
#include "SweepRun.h"

namespace sweep {

// One stored form of a value: the SQL expression that stores it, `v` standing for the value as
// it is, and the value it stands for (an SQL expression of `v` too; empty: none, so a run must
// refuse it or tell it).
struct FormOf {
    const char* name;
    const char* stored;
    const char* meant;
    // The meant value's file holds the form's text but for its control characters.
    bool control = false;
    // Refused by the same look at the column's type as the other forms of its kind: swept on
    // every key, and on one other column of a table in turn with its kind's other forms.
    bool turn = false;
};

// The forms of an integer column's value `v`. SQLite keeps the first three as the integer
// itself; the others stay what they are.
inline const std::vector<FormOf>& IntegerForms() {
    static const std::vector<FormOf> forms = {
        {"as text", "CAST(v AS TEXT)", "v"},
        {"as text padded", "' ' || v || ' '", "v"},
        {"as a real without a fraction", "CAST(v AS REAL)", "v"},
        {"in full-width digits",
         "replace(replace(replace(replace(replace(replace(replace(replace(replace(replace("
         "replace(CAST(v AS TEXT), '-', char(65293)), '0', char(65296)), '1', char(65297)), "
         "'2', char(65298)), '3', char(65299)), '4', char(65300)), '5', char(65301)), "
         "'6', char(65302)), '7', char(65303)), '8', char(65304)), '9', char(65305))",
         "", false, true},
        {"as an empty cell", "''", "", false, true},
        {"as a real with a fraction", "v + 0.5", "", false, true},
        {"as a blob of its digits", "CAST(CAST(v AS TEXT) AS BLOB)", "", false, true},
        {"as NULL", "NULL", ""},
    };
    return forms;
}

// The forms of a text column's value `v` (the characters by their code points, as SQL makes
// them: カ and the voiced mark, ガ, 𠮷, an emoji, a no-break space), each with its odd part in
// front, where no cut of a name to its field reaches it.
inline const std::vector<FormOf>& TextForms() {
    static const std::vector<FormOf> forms = {
        {"with Shift_JIS bytes as text", "CAST(x'8cbb8be0' AS TEXT) || v", ""},
        {"as Shift_JIS bytes in a blob", "x'8cbb8be0'", ""},
        {"with a decomposed voiced kana", "char(12459, 12441) || v", "char(12460) || v"},
        {"with a character of four bytes outside the code page", "char(134071) || v", ""},
        {"with an emoji", "char(128512) || v", ""},
        {"with a no-break space", "'A' || char(160) || v", ""},
        {"with a NUL", "'A' || char(0) || v", ""},
        {"with a tab", "'A' || char(9) || v", "'A' || v", true},
        {"with a newline", "'A' || char(10) || v", "'A' || v", true},
        {"as NULL", "NULL", ""},
    };
    return forms;
}

// `expression` with `v` standing for the value `literal`.
inline std::string OfValue(const std::string& expression, const std::string& literal) {
    std::string out;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const auto word = [&](std::size_t at) {
            return at < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[at])) ||
                    expression[at] == '_' || expression[at] == '\'');
        };
        const bool alone = (i == 0 || !word(i - 1)) && !word(i + 1);
        if (expression[i] == 'v' && alone) {
            out += "(" + literal + ")";
        } else {
            out += expression[i];
        }
    }
    return out;
}

// A value stored in one form: the change that stores it and the value it stands for.
struct FormChange {
    Change change;      // `to` is the form's SQL expression of the value as it stands
    std::string meant;  // the meant value's SQL expression; empty: none
    bool control = false;
    bool integer = false;  // of an integer column
};

// Whether the column's declared type makes it an integer column, or a text column.
inline bool IntegerColumn(const Column& c) {
    return c.type.find("INT") != std::string::npos;
}
inline bool TextColumn(const Column& c) {
    return c.type.find("TEXT") != std::string::npos || c.type.find("CHAR") != std::string::npos;
}

// The forms swept: every form of every integer and text column of every table that holds rows in
// one of `dataNos` (or of the books' own tables), but of the forms refused by the one look at an
// integer column's type only one a column off the key, each in turn, so each table meets every
// form; each on one row of one data set, the forms of a column spread over the rows swept of it
// and the data sets that hold them, so each data set's programs meet forms of each table.
inline std::vector<FormChange> EveryForm(const Books& books, const std::vector<int>& dataNos) {
    std::vector<FormChange> out;
    for (const std::string& table : Tables(books)) {
        const std::vector<Column> columns = Columns(books, table);
        const bool perSet = HasDataNo(columns);
        // The data sets whose rows of the table are swept, each with those rows.
        std::vector<std::pair<int, std::vector<RowAddress>>> sets;
        for (int dataNo : perSet ? dataNos : std::vector<int>{dataNos.front()}) {
            std::vector<RowAddress> rows = SweptRows(books, table, columns, perSet ? dataNo : 0);
            if (!rows.empty()) sets.emplace_back(dataNo, std::move(rows));
        }
        if (sets.empty()) continue;
        std::size_t turn = 0, kindTurn = 0;
        for (const Column& column : columns) {
            const bool integer = IntegerColumn(column);
            if (!integer && !TextColumn(column)) continue;
            // The form of the refused kind this column takes where it is not of the key.
            const std::size_t ownKind = kindTurn++;
            std::size_t kind = 0;
            for (const FormOf& form : integer ? IntegerForms() : TextForms()) {
                if (form.turn && !column.key && kind++ % 4 != ownKind % 4) continue;
                const auto& [dataNo, rows] = sets[turn % sets.size()];
                const RowAddress& row = rows[turn / sets.size() % rows.size()];
                ++turn;
                const std::string from = books.One("SELECT quote(\"" + column.name + "\") FROM \"" +
                                                   table + "\" WHERE " + WhereRow(row));
                FormChange f;
                f.change.table = table;
                f.change.row = row;
                f.change.rowKey = RowKey(books, table, columns, row);
                f.change.column = column.name;
                f.change.from = from;
                f.change.to = OfValue(form.stored, from);
                f.change.kind = std::string(integer ? "an integer " : "a text ") + form.name;
                f.change.dataNo = dataNo;
                f.meant = *form.meant ? OfValue(form.meant, from) : std::string();
                f.control = form.control;
                f.integer = integer;
                out.push_back(std::move(f));
            }
        }
    }
    return out;
}

// Stores the form `f` makes (or, with `meant`, the value it stands for) in the books; answers ""
// when the row holds it, "as it was" when the books keep the very value they held (SQLite took
// the form as the integer itself), "taken" when the books' schema refuses it, else what failed.
inline std::string StoreForm(Books& books, const FormChange& f, bool meant = false) {
    const Change& c = f.change;
    std::string error;
    const int changed =
        books.Exec("PRAGMA ignore_check_constraints = ON; UPDATE \"" + c.table + "\" SET \"" +
                       c.column + "\" = " + (meant ? f.meant : c.to) + " WHERE " + WhereRow(c.row),
                   &error);
    if (changed < 0) {
        // A key another row holds, NULL in a key, or a rowid that is no integer.
        const bool schema = error.find("UNIQUE") != std::string::npos ||
                            error.find("NOT NULL") != std::string::npos ||
                            error.find("datatype mismatch") != std::string::npos;
        return schema ? "taken" : error;
    }
    if (changed != 1) return std::to_string(changed) + " rows changed";
    // The row is found where it was only while its key holds what it held.
    const std::string held = books.One("SELECT quote(\"" + c.column + "\") FROM \"" + c.table +
                                       "\" WHERE " + WhereRow(c.row));
    return held == c.from ? "as it was" : "";
}

// Takes every NOT NULL away from the books' tables, as a tool that re-creates a table without it
// does, so a NULL can be stored where the schema would refuse it; the values stay as they were.
inline std::string DropNotNull(Books& books) {
    std::string error;
    const std::string version = books.One("PRAGMA schema_version");
    if (books.Exec("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                   "replace(sql, 'NOT NULL', '') WHERE type = 'table'; PRAGMA schema_version = " +
                       std::to_string(std::stoll(version) + 1) + "; PRAGMA writable_schema = OFF;",
                   &error) < 0) {
        return error;
    }
    return books.One("PRAGMA integrity_check") == "ok" ? "" : "the books are no longer whole";
}

// A table re-created the way a spreadsheet's export or the shell's `.import` into a new table
// makes it: every column TEXT, every value as its text, no index.
inline std::string ImportedTableSql(const Books& books, const std::string& table) {
    std::string declared, values;
    for (const Column& c : Columns(books, table)) {
        declared += (declared.empty() ? "" : ", ") + ("\"" + c.name + "\" TEXT");
        values += (values.empty() ? "" : ", ") + ("CAST(\"" + c.name + "\" AS TEXT)");
    }
    return "CREATE TABLE imported_copy AS SELECT " + values + " FROM \"" + table +
           "\"; DROP TABLE \"" + table + "\"; CREATE TABLE \"" + table + "\"(" + declared +
           "); INSERT INTO \"" + table +
           "\" SELECT * FROM imported_copy; DROP TABLE imported_copy;";
}

// What a run on a stored form ended with, beside the run on the value it stands for.
enum class FormOutcome { Refused, Same, Told, Fault };

// The first reason of a run: the first line on standard error that the books said.
inline std::string FirstReason(const RunResult& r) {
    const std::string& e = r.stderrText;
    const std::size_t at = e.rfind("\nbooks: ", 0) == 0 ? 0 : e.find("books: ");
    if (at == std::string::npos) return {};
    return e.substr(at, e.find('\n', at) - at);
}

// The row of a form as the books' reasons will name it once the form is stored (`books` as they
// stand before): each column of its key, in the key's order, with its value (an integer as it is,
// NULL, a blob by its size, any other value quoted), the changed column holding the form; or its
// rowid.
inline std::string RowAsNamed(const Books& books, const std::vector<Column>& columns,
                              const FormChange& f) {
    std::vector<const Column*> key;
    for (const Column& c : columns) {
        if (c.key) key.push_back(&c);
    }
    std::sort(key.begin(), key.end(),
              [](const Column* a, const Column* b) { return a->keyOrder < b->keyOrder; });
    std::string named;
    for (const Column* c : key) {
        std::string literal = books.One("SELECT quote(\"" + c->name + "\") FROM \"" +
                                        f.change.table + "\" WHERE " + WhereRow(f.change.row));
        if (c->name == f.change.column) literal = f.change.to;
        const std::string v = books.One(
            "SELECT CASE typeof(v) WHEN 'blob' THEN 'a blob of ' || length(v) || ' bytes' WHEN "
            "'null' THEN 'NULL' WHEN 'integer' THEN v ELSE '''' || v || '''' END FROM (SELECT " +
            literal + " AS v)");
        named += (named.empty() ? "" : ", ") + c->name + " " + v;
    }
    return named.empty() ? "rowid " + f.change.row.front().second : named;
}

// Whether the first reason of `r` names the changed value: its table and column, and the row.
inline bool FirstReasonNames(const RunResult& r, const std::string& table,
                             const std::string& column, const std::string& row) {
    const std::string first = FirstReason(r);
    return first.find(table + "." + column + " of the row " + row) != std::string::npos;
}

// Whether the first reason of `r` names `table`: one of its values, or the table itself.
inline bool FirstReasonNamesTable(const RunResult& r, const std::string& table) {
    const std::string first = FirstReason(r);
    for (std::size_t at = first.find(": " + table); at != std::string::npos;
         at = first.find(": " + table, at + 1)) {
        const std::size_t after = at + 2 + table.size();
        if (after < first.size() && (first[after] == '.' || first[after] == ' ')) return true;
    }
    return false;
}

// Whether a run that wrote its files told the value in a box: one naming its column.
inline bool Told(const RunResult& r, const std::string& column) {
    for (const std::string& box : r.boxes) {
        if (box.find(column) != std::string::npos) return true;
    }
    return false;
}

inline bool Wrote(const RunResult& r) {
    return (r.status == 0 || (r.status == 3 && r.exe == "Quorvin24ToQn57")) && r.fileWritten;
}

// A file's text with every tab, newline and carriage return, and their character references,
// taken out.
inline std::string WithoutControls(std::string text) {
    for (const char* reference :
         {"&#9;", "&#x9;", "&#10;", "&#xA;", "&#xa;", "&#13;", "&#xD;", "&#xd;"}) {
        for (std::size_t at; (at = text.find(reference)) != std::string::npos;) {
            text.erase(at, std::string(reference).size());
        }
    }
    std::erase_if(text, [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; });
    return text;
}

// The runs of one state of the books with the files each wrote.
struct FormRun {
    BookRun book;
    std::map<std::string, std::string> files;  // by program
};

// Judges the run of each program on a form beside its run on the value meant (`meant`; for a
// form that stands for none, the books as they were): refused naming the value first where the
// form stands for none or holds a control character, ended as the meant value's run ends (the
// same file, the same refusal or box), or told in a box; anything else is a fault, said in
// `faults`.
inline std::vector<FormOutcome> JudgeForm(const FormChange& f, const std::string& row,
                                          const FormRun& run, const FormRun& meant,
                                          std::vector<std::string>* faults) {
    std::vector<FormOutcome> outcomes;
    const Change& c = f.change;
    for (const RunResult& r : run.book.runs) {
        const RunResult* m = nullptr;
        for (const RunResult& other : meant.book.runs) {
            if (other.exe == r.exe) m = &other;
        }
        const std::string who = r.exe + " on " + Describe(c) + ": ";
        // A form the docs promise to take as the value it stands for is held to that value's
        // verdict; a refusal naming it is the verdict of the others.
        const bool mayRefuse = f.meant.empty() || f.control;
        if (mayRefuse && r.status == 2 && FirstReasonNames(r, c.table, c.column, row) &&
            !r.fileWritten) {
            outcomes.push_back(FormOutcome::Refused);
            continue;
        }
        if (m == nullptr) {
            outcomes.push_back(FormOutcome::Fault);
            faults->push_back(who + "no run on the value meant to hold it to");
            continue;
        }
        if (r.status == 2) {
            // Refused for the reason the meant value is refused for is the meant value's verdict.
            const bool sameCause =
                m->status == 2 && RefusalReason(*m) == RefusalReason(r) && !r.fileWritten;
            outcomes.push_back(sameCause ? FormOutcome::Same : FormOutcome::Fault);
            if (!sameCause) {
                const std::string said =
                    FirstReason(r).empty() ? r.stderrText.substr(0, 400) : FirstReason(r);
                faults->push_back(
                    who +
                    (FirstReasonNames(r, c.table, c.column, row)
                         ? "refused where the value it stands for ends with " +
                               std::to_string(m->status) + ": "
                         : "refused naming another cause than the row " + row + " first: ") +
                    said);
            }
            continue;
        }
        if (Wrote(r)) {
            const auto file = run.files.find(r.exe);
            const auto meantFile = meant.files.find(r.exe);
            bool same = Wrote(*m) && file != run.files.end() && meantFile != meant.files.end();
            if (same) {
                same = f.control
                           ? WithoutControls(file->second) == WithoutControls(meantFile->second)
                           : file->second == meantFile->second;
            }
            if (same) {
                outcomes.push_back(FormOutcome::Same);
            } else if (Told(r, c.column)) {
                outcomes.push_back(FormOutcome::Told);
            } else {
                outcomes.push_back(FormOutcome::Fault);
                faults->push_back(who + (Wrote(*m) ? "wrote a file other than the value meant "
                                                     "writes, and told nothing"
                                                   : "wrote its file where the value meant ends "
                                                     "with " +
                                                         std::to_string(m->status)));
            }
            continue;
        }
        const bool asMeant = r.status == m->status && r.boxes == m->boxes && !r.fileWritten;
        outcomes.push_back(asMeant ? FormOutcome::Same : FormOutcome::Fault);
        if (!asMeant) {
            faults->push_back(who + "ended with " + std::to_string(r.status) +
                              (r.boxes.empty() ? std::string() : ", its box " + r.boxes.front()) +
                              "; the value meant ends with " + std::to_string(m->status));
        }
    }
    return outcomes;
}

}  // namespace sweep
