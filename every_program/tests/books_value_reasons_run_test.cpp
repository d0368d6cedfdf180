// A data set's value that moves every line of the journal out of its month, or a rate's first day
// moved, is named beside the line it puts outside, on standard error and in the box: a user reads
// which value of the data set to put right, not only the lines. Each is one change to the demo
// books.
#include "broken_books.h"

namespace {

using every_program::BrokenBooks;

class BooksValueReasons : public every_program::BrokenBooksRun {};

TEST_F(BooksValueReasons, TheDataSetsValueIsNamedBesideTheLines) {
    const BrokenBooks cases[] = {
        {"Quorvin24ToQf54", "demo-corp",
         "UPDATE data_sets SET period_start = 20240501 WHERE data_no = 1",
         "its entry_date 20240405 lies outside month position 1 (20240501 to 20240531), the "
         "month the data set's period_start 20240501, period_end 20250331 and closing_day 31 give "
         "it",
         "key F12\n", 2, " more rows of journal_lines", "会計データの期首日 2024/05/01"},
        {"Quorvin24ToQm56_U", "demo-corp",
         "UPDATE data_sets SET closing_day = 20 WHERE data_no = 1", "and closing_day 20 give it",
         "key F12\n", 2, " more rows of journal_lines", "締め日 20）"},
        {"Quorvin24ToQa51", "demo-corp",
         "UPDATE tax_rate_days SET start_date = 20250301 WHERE rate = 8",
         "before 20250301, the start_date tax_rate_days gives the rate", "key F12\n", 2, nullptr,
         "借方税率 8 %（税率の開始日 2025/03/01）"},
    };
    ExpectRefused(cases);
}

}  // namespace
