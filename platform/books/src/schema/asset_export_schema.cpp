// The schema's tables of the asset export: the assets it writes and their identifiers.
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "books/BkrAsset.h"

namespace books {

namespace {

// The lump-sum breakdowns of the register, the asset-kind master and the item orders the text
// record layer stores per data set. Amounts are ten-thousandths of a yen, dates yyyymmdd, text
// UTF-8.
constexpr const char* kAssetExportSchema = R"SQL(
CREATE TABLE IF NOT EXISTS asset_breakdowns(
  data_no          INTEGER NOT NULL REFERENCES data_sets(data_no),
  asset_no         INTEGER NOT NULL,
  seq              INTEGER NOT NULL,
  number           TEXT NOT NULL DEFAULT '',
  name             TEXT NOT NULL DEFAULT '',
  acquisition_date INTEGER NOT NULL DEFAULT 0,
  acquisition_cost INTEGER NOT NULL DEFAULT 0,
  quantity         INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, asset_no, seq)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS asset_kinds(
  data_no        INTEGER NOT NULL REFERENCES data_sets(data_no),
  kind_code      INTEGER NOT NULL,
  name           TEXT NOT NULL DEFAULT '',
  method         INTEGER NOT NULL DEFAULT 0,
  residual_share INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(data_no, kind_code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS text_io_orders(
  data_no     INTEGER NOT NULL REFERENCES data_sets(data_no),
  format_name TEXT NOT NULL,
  items       TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(data_no, format_name)
) WITHOUT ROWID;
)SQL";

}  // namespace

bool CreateAssetExportTables(sqlite3* db, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, kAssetExportSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

void MakeAssetId(long dataNo, std::int64_t assetNo, BYTE (&id)[16]) {
    // A fixed mark, the data set and the asset number: unique within the books.
    std::memset(id, 0, sizeof id);
    std::memcpy(id, "ASID", 4);
    const std::int32_t no = static_cast<std::int32_t>(dataNo);
    std::memcpy(id + 4, &no, sizeof no);
    std::memcpy(id + 8, &assetNo, sizeof assetNo);
}

}  // namespace books
