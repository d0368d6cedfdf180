// The reviewed list of the sweep: changes whose broken invariant the docs make possible, each
// with the docs' sentence, and changes whose rule the books do not keep yet, each saying so. An
// entry excuses one invariant of one column (of one value where it names it); any other
// invariant the same change breaks is still a fault.
#pragma once

#include <cstring>
#include <span>
#include <string>

#include "BooksSweep.h"

namespace sweep {

// Where the docs leave a balance on the clearing account open, the balance sheet cannot balance
// without it: the account stands in no statement.
#define CLEARING_ACCOUNT                                                                      \
    "docs/books.md, Rules the books keep: whether the clearing account, the other special "   \
    "accounts and the transfer and memo accounts (class bits 0x10000000, 0x08000000) net to " \
    "zero: ... a balance on them is not made impossible here"
#define AWAITING_REASONS                                                                         \
    "awaiting the rule that names the data set's own value beside the rows it puts outside the " \
    "books (the reasons naming the value at fault); today the reason names the other rows"
#define AWAITING_FLAGS                                                                           \
    "awaiting the rule of the data set's flags against what its books hold (a tax account, the " \
    "manufacturing statement); today the file is written"
#define AWAITING_PERIODS                                                                       \
    "awaiting the years the docs allow written right (a year cut otherwise has a short first " \
    "month and a thirteenth, which the general ledger leaves out today)"

inline std::span<const Reviewed> ReviewedList() {
    static const Reviewed list[] = {
        {"journal_lines", "debit_code", "balance-sheet-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "debit_code", "overview-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "credit_code", "balance-sheet-balances", CLEARING_ACCOUNT, "9990000"},
        {"journal_lines", "credit_code", "overview-balances", CLEARING_ACCOUNT, "9990000"},
        {"data_sets", "period_start", "refusal-names-the-value", AWAITING_REASONS},
        {"data_sets", "period_end", "refusal-names-the-value", AWAITING_REASONS},
        {"data_sets", "closing_day", "refusal-names-the-value", AWAITING_REASONS},
        {"data_sets", "form", "refusal-names-the-value", AWAITING_REASONS},
        {"data_sets", "tax_paid_code", "refusal-names-the-value", AWAITING_REASONS},
        {"data_sets", "tax_received_code", "refusal-names-the-value", AWAITING_REASONS},
        {"tax_rate_days", "start_date", "refusal-names-the-value", AWAITING_REASONS},
        {"users", "selected_data_no", "refusal-names-the-value",
         "awaiting the box that names a selected data set the books lack; today standard error "
         "names it"},
        {"data_sets", "tax_paid_code", "ledger-runs", AWAITING_FLAGS},
        {"data_sets", "tax_received_code", "ledger-runs", AWAITING_FLAGS},
        {"data_sets", "companies_act", "ledger-runs", AWAITING_FLAGS},
        {"data_sets", "manufacturing_cost", "group-is-its-items", AWAITING_FLAGS},
        {"data_sets", "closing_day", "ledger-runs", AWAITING_PERIODS},
        {"data_sets", "closing_day", "ledger-holds-the-window", AWAITING_PERIODS},
    };
    return list;
}

#undef CLEARING_ACCOUNT
#undef AWAITING_REASONS
#undef AWAITING_FLAGS
#undef AWAITING_PERIODS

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
