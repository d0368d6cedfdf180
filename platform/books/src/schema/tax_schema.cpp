// The schema's tables of the consumption-tax return saved with a data set.
#include <sqlite3.h>

#include <string>

#include "books/BkrTax.h"

namespace books {

namespace {

// The reduced-rate and missing-invoice marks of a journal line's two sides, and the return saved
// with a data set as its byte record.
constexpr const char* kTaxSchema = R"SQL(
CREATE TABLE IF NOT EXISTS journal_tax_marks(
  data_no           INTEGER NOT NULL REFERENCES data_sets(data_no),
  txn_no            INTEGER NOT NULL,
  line_no           INTEGER NOT NULL,
  debit_reduced     INTEGER NOT NULL DEFAULT 0,
  debit_no_invoice  INTEGER NOT NULL DEFAULT 0 CHECK(debit_no_invoice IN (0, 1, 2)),
  credit_reduced    INTEGER NOT NULL DEFAULT 0,
  credit_no_invoice INTEGER NOT NULL DEFAULT 0 CHECK(credit_no_invoice IN (0, 1, 2)),
  PRIMARY KEY(data_no, txn_no, line_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS saved_tax_returns(
  data_no INTEGER PRIMARY KEY REFERENCES data_sets(data_no),
  content BLOB NOT NULL
);
)SQL";

}  // namespace

bool CreateTaxTables(sqlite3* db, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, kTaxSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

}  // namespace books
