// The reviewed list of the sweep: changes whose broken invariant the docs make possible, each
// with the docs' sentence. An entry excuses one invariant of one column (of one value where it
// names it); any other invariant the same change breaks is still a fault.
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "BooksSweep.h"

namespace sweep {

// Where the docs leave a balance on the clearing account open, the balance sheet cannot balance
// without it: the account stands in no statement.
#define CLEARING_ACCOUNT                                                                      \
    "docs/books.md, Rules the books keep: whether the clearing account, the other special "   \
    "accounts and the transfer and memo accounts (class bits 0x10000000, 0x08000000) net to " \
    "zero: ... a balance on them is not made impossible here"

// An account whose class no group of its statement takes counts in the totals above it and stands
// in no group below them; the run says so in a box.
#define UNCLASSIFIED_ACCOUNT                                                                   \
    "docs/books.md, Statement groups: An account of a statement that no group takes still "    \
    "counts in the totals above it; the run names it in the unclassified-account warning and " \
    "leaves it out of the file."
#define UNCLASSIFIED_BOX u8"科目性格を見直す必要があります"

inline std::span<const Reviewed> ReviewedList() {
    static const Reviewed list[] = {
        {"journal_lines", "debit_code", "balance-sheet-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "debit_code", "overview-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "credit_code", "balance-sheet-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "credit_code", "overview-balances", CLEARING_ACCOUNT, "9990000"},
        {"accounts", "class_code", "group-is-its-items", UNCLASSIFIED_ACCOUNT, nullptr,
         UNCLASSIFIED_BOX},
        {"accounts", "class_code", "income-statement-steps", UNCLASSIFIED_ACCOUNT, nullptr,
         UNCLASSIFIED_BOX},
    };
    return list;
}

// A balance left on a memo account, and figures with a part of a yen: the docs let the files stand
// as the books give them, and the statement links say so in a warning.
#define MEMO_BALANCE                                                                               \
    "docs/books.md, Rules the books keep: an ordinary account of either bit that holds a balance " \
    "at the window's end is named, with its balance, in a warning before the file is written as "  \
    "it stands"
#define FRACTIONS                                                                                  \
    "docs/books.md, Rules the books keep: The statement links write each figure truncated to the " \
    "yen on its own, so ... a group's amount and the sum of its items ... may part by a yen"
#define FRACTIONS_BOX u8"1円未満の端数がある金額があります"

// A side booked to a provisional tax account itself stands in that account's ledger as one line,
// its amount with its tax, where the count of the journal's sides takes its tax as a side of its
// own; the ledger still runs from its opening to its closing.
// A memo account has no general ledger of its own: its side of a line stands in no ledger, while
// the other side's ledger still runs from its opening to its closing.
#define MEMO_NO_LEDGER                                                                           \
    "docs/books.md, Rules the books keep: Their lines still stand in the general ledger of the " \
    "account on the other side, which runs from its opening to its closing."
#define TAX_SIDE_ONE_LINE                                                                       \
    "the general ledger: a side booked to a provisional tax account itself is one line of its " \
    "ledger, its amount with its tax, which the count of sides takes as two"

// The mistakes that span rows whose broken invariant the docs make possible, or that await a rule
// of their own, beside every entry above (a mistake changes values of those columns too).
inline std::span<const Reviewed> RowMistakesReviewed() {
    static const std::vector<Reviewed> list = [] {
        std::vector<Reviewed> l(ReviewedList().begin(), ReviewedList().end());
        const Reviewed own[] = {
            {"journal_lines", "debit_code", "ledger-holds-the-window", TAX_SIDE_ONE_LINE,
             "1190000"},
            {"journal_lines", "credit_code", "ledger-holds-the-window", TAX_SIDE_ONE_LINE,
             "2140000"},
            {"journal_lines", "credit_code", "ledger-holds-the-window", MEMO_NO_LEDGER, "9980000"},
            {"journal_lines", "credit_code", "balance-sheet-balances", MEMO_BALANCE, "9980000"},
            {"journal_lines", "credit_code", "overview-balances", MEMO_BALANCE, "9980000"},
        };
        l.insert(l.end(), std::begin(own), std::end(own));
        // Fractions of a yen, on the tax of the sales and on both sides of lines.
        for (const char* column : {"credit_tax", "debit_amount"}) {
            for (const char* invariant :
                 {"ledger-runs", "balance-sheet-balances", "bs-balances", "group-is-its-items",
                  "income-statement-steps", "manufacturing-steps", "overview-balances",
                  "overview-steps", "statement-links-agree", "tax-without-and-tax",
                  "changes-roll-forward", "breakdown-sub-accounts"}) {
                l.push_back(
                    {"journal_lines", column, invariant, FRACTIONS, nullptr, FRACTIONS_BOX});
            }
        }
        return l;
    }();
    return list;
}

#undef MEMO_BALANCE
#undef TAX_SIDE_ONE_LINE
#undef MEMO_NO_LEDGER
#undef FRACTIONS
#undef FRACTIONS_BOX
#undef CLEARING_ACCOUNT
#undef UNCLASSIFIED_ACCOUNT
#undef UNCLASSIFIED_BOX

// Invariants a data set of the swept books breaks as it stands, with the reason.
struct BookReviewed {
    const char* books;
    int dataNo;
    const char* invariant;
    const char* because;
};

inline bool BookExcused(const char* books, int dataNo, const std::string& invariant) {
    static const BookReviewed list[] = {
        // The consumption-tax demos of individuals keep no statement lines: the income-tax link
        // has no statement of theirs to write.
        {"demo", 4, "refused by Quorvin24ToQb52",
         "demo-general keeps the journal of a consumption-tax return, no statement lines"},
        {"demo", 5, "refused by Quorvin24ToQb52",
         "demo-simple keeps the journal of a consumption-tax return, no statement lines"},
    };
    for (const BookReviewed& r : list) {
        if (std::strcmp(r.books, books) == 0 && r.dataNo == dataNo && invariant == r.invariant) {
            return true;
        }
    }
    return false;
}

}  // namespace sweep
