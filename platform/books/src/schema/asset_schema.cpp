// The schema's tables of the fixed-asset register: assets, their years and months, asset kinds.
#include <sqlite3.h>

#include <string>

#include "books/BkrAsset.h"

namespace books {

namespace {

// One row per asset of a data set's year. Amounts are ten-thousandths of a yen, dates yyyymmdd,
// text UTF-8; every column says which record field it fills.
constexpr const char* kAssetSchema = R"SQL(
CREATE TABLE IF NOT EXISTS fixed_assets(
  data_no                  INTEGER NOT NULL REFERENCES data_sets(data_no),
  asset_no                 INTEGER NOT NULL,
  asset_id                 BLOB CHECK(asset_id IS NULL OR length(asset_id) = 16),
  code                     TEXT NOT NULL DEFAULT '',
  kind_code                INTEGER NOT NULL DEFAULT 0,
  name                     TEXT NOT NULL DEFAULT '',
  quantity                 TEXT NOT NULL DEFAULT '',
  memo                     TEXT NOT NULL DEFAULT '',
  retirement_kind          INTEGER NOT NULL DEFAULT 0,
  capex_text               TEXT NOT NULL DEFAULT '',
  acquisition_date         INTEGER NOT NULL DEFAULT 0,
  service_date             INTEGER NOT NULL DEFAULT 0,
  acquisition_cost         INTEGER NOT NULL DEFAULT 0,
  compression_amount       INTEGER NOT NULL DEFAULT 0,
  opening_book_value       INTEGER NOT NULL DEFAULT 0,
  method                   INTEGER NOT NULL DEFAULT 0,
  useful_life              INTEGER NOT NULL DEFAULT 0,
  rate                     INTEGER NOT NULL DEFAULT 0,
  residual_rate            INTEGER NOT NULL DEFAULT 0,
  limit_entered            INTEGER NOT NULL DEFAULT 0,
  limit_value              INTEGER NOT NULL DEFAULT 0,
  business_ratio           INTEGER NOT NULL DEFAULT 10000,
  sga_share                INTEGER NOT NULL DEFAULT 0,
  months                   INTEGER NOT NULL DEFAULT 12,
  months_divisor           INTEGER NOT NULL DEFAULT 12,
  residual_value           INTEGER NOT NULL DEFAULT 0,
  base_amount              INTEGER NOT NULL DEFAULT 0,
  sga_amount               INTEGER NOT NULL DEFAULT 0,
  manufacturing_amount     INTEGER NOT NULL DEFAULT 0,
  accumulated_depreciation INTEGER NOT NULL DEFAULT 0,
  closing_book_value       INTEGER NOT NULL DEFAULT 0,
  retirement_date          INTEGER NOT NULL DEFAULT 0,
  sale_price               INTEGER NOT NULL DEFAULT 0,
  income_category          INTEGER NOT NULL DEFAULT 1,
  months_input             INTEGER NOT NULL DEFAULT 0,
  uniform                  INTEGER NOT NULL DEFAULT 0,
  revised_cost             INTEGER NOT NULL DEFAULT 0,
  inherited                INTEGER NOT NULL DEFAULT 0,
  inherited_book_value     INTEGER NOT NULL DEFAULT 0,
  year_depreciation        INTEGER NOT NULL DEFAULT 0,
  year_special             INTEGER NOT NULL DEFAULT 0,
  year_increased           INTEGER NOT NULL DEFAULT 0,
  year_expense             INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, asset_no)
) WITHOUT ROWID;
)SQL";

}  // namespace

// Runs the fixed_assets script in a single sqlite3_exec call and opens no transaction of its own;
// CreateSchema calls it only after the core tables have been committed. The table is made with
// CREATE TABLE IF NOT EXISTS, so running it again on a home that already has the table succeeds
// without changing anything.
bool CreateAssetTables(sqlite3* db, std::string* error) {
    // SQLite allocates the message only on failure; it stays null on success.
    char* message = nullptr;
    if (sqlite3_exec(db, kAssetSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        // A null error means the caller wants only the bool. The message can be null even on
        // failure, which is why the fallback text is needed.
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        // Once it has been copied into the std::string, the engine's message must be released with
        // sqlite3_free, which accepts null, so no test is needed first.
        sqlite3_free(message);
        // On failure the return value is the only signal; error is filled only when the caller
        // passed one.
        return false;
    }
    // True means the table exists, whether this call made it or an earlier one did.
    return true;
}

}  // namespace books
