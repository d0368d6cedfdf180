// The schema's tables of what the utility library reads: companies, environments, menus, journal
// sources, descriptions and search cards.
#include <sqlite3.h>

#include <string>

#include "books/BkrBCoreCards.h"

namespace books {

namespace {

// Text is UTF-8, dates yyyymmdd; a BLOB column holds a record of the product as it is exchanged.
constexpr const char* kUtilitySchema = R"SQL(
CREATE TABLE IF NOT EXISTS companies(
  group_id INTEGER PRIMARY KEY,
  name     TEXT NOT NULL DEFAULT '',
  code1    INTEGER NOT NULL DEFAULT 0,
  code2    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS user_environments(
  user_id TEXT PRIMARY KEY,
  text    TEXT NOT NULL DEFAULT '',
  value   INTEGER NOT NULL DEFAULT 0,
  record  BLOB CHECK(record IS NULL OR length(record) = 413)
);
CREATE TABLE IF NOT EXISTS ledger_environments(
  user_id TEXT NOT NULL,
  kind    INTEGER NOT NULL,
  record  BLOB NOT NULL CHECK(length(record) = 96),
  PRIMARY KEY(user_id, kind)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ledger_selections(
  user_id TEXT NOT NULL,
  kind    INTEGER NOT NULL,
  number  INTEGER NOT NULL,
  record  BLOB NOT NULL CHECK(length(record) = 52),
  PRIMARY KEY(user_id, kind, number)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS menus(
  menu_no   INTEGER NOT NULL,
  item      INTEGER NOT NULL,
  rights_no INTEGER NOT NULL DEFAULT 0,
  filter_no INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(menu_no, item)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_rights(
  user_id   TEXT NOT NULL,
  rights_no INTEGER NOT NULL,
  extra     INTEGER NOT NULL DEFAULT 0,
  allowed   INTEGER NOT NULL,
  PRIMARY KEY(user_id, rights_no, extra)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_filters(
  user_id   TEXT NOT NULL,
  rights_no INTEGER NOT NULL,
  filter_no INTEGER NOT NULL,
  allowed   INTEGER NOT NULL,
  PRIMARY KEY(user_id, rights_no, filter_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS look_params(
  user_id TEXT PRIMARY KEY,
  record  BLOB NOT NULL CHECK(length(record) = 224)
);
CREATE TABLE IF NOT EXISTS tax_rate_days(
  start_date INTEGER PRIMARY KEY,
  rate       INTEGER NOT NULL
);
INSERT OR IGNORE INTO tax_rate_days VALUES
  (19890401, 3), (19970401, 5), (20140401, 8), (20191001, 10);
CREATE TABLE IF NOT EXISTS depreciation_options(
  data_no  INTEGER PRIMARY KEY REFERENCES data_sets(data_no),
  option16 INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS journal_sources(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  code    INTEGER NOT NULL,
  name    TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(data_no, code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS saved_auxiliary(
  data_no INTEGER PRIMARY KEY REFERENCES data_sets(data_no),
  record  BLOB NOT NULL CHECK(length(record) = 28)
);
CREATE TABLE IF NOT EXISTS descriptions(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  code    INTEGER NOT NULL,
  name    TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(data_no, code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS auxiliary_descriptions(
  data_no INTEGER NOT NULL REFERENCES data_sets(data_no),
  code    INTEGER NOT NULL,
  name    TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(data_no, code)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS department_calc_refs(
  data_no   INTEGER NOT NULL REFERENCES data_sets(data_no),
  calc_code INTEGER NOT NULL,
  seq       INTEGER NOT NULL,
  ref_code  INTEGER NOT NULL,
  sign      INTEGER NOT NULL DEFAULT 1 CHECK(sign IN (1, -1)),
  PRIMARY KEY(data_no, calc_code, seq)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS search_screens(
  data_no   INTEGER NOT NULL REFERENCES data_sets(data_no),
  family    TEXT NOT NULL CHECK(family IN ('S', 'M')),
  screen_no INTEGER NOT NULL CHECK(screen_no BETWEEN 0 AND 255),
  PRIMARY KEY(data_no, family, screen_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS search_cards(
  data_no    INTEGER NOT NULL REFERENCES data_sets(data_no),
  family     TEXT NOT NULL CHECK(family IN ('S', 'M')),
  card_no    INTEGER NOT NULL,
  screen_no  INTEGER NOT NULL,
  name       TEXT NOT NULL DEFAULT '',
  conditions BLOB NOT NULL,
  PRIMARY KEY(data_no, family, card_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS search_card_screens(
  data_no   INTEGER NOT NULL,
  family    TEXT NOT NULL,
  card_no   INTEGER NOT NULL,
  seq       INTEGER NOT NULL,
  screen_no INTEGER NOT NULL,
  PRIMARY KEY(data_no, family, card_no, seq)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS search_card_users(
  data_no INTEGER NOT NULL,
  family  TEXT NOT NULL,
  card_no INTEGER NOT NULL,
  seq     INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  PRIMARY KEY(data_no, family, card_no, seq)
) WITHOUT ROWID;
)SQL";

}  // namespace

// Runs the utility script in one call, with no BEGIN, so statements run in autocommit and the
// tables made before a failing statement remain. Every table uses IF NOT EXISTS and the tax-rate
// days use INSERT OR IGNORE, so a second run succeeds and leaves existing rows, including any rate
// already stored for those start dates, as they are.
bool CreateUtilityTables(sqlite3* db, std::string* error) {
    // SQLite allocates the message only on failure; it stays null when the whole script succeeds.
    char* message = nullptr;
    // The CHECK constraints on BLOB lengths take effect on later writes, not here: a writer
    // storing a record of any other size, for example 412 bytes into user_environments, gets a
    // constraint error from its own statement. The search_card_screens and search_card_users
    // tables declare no reference to data_sets and no check on family, so those columns are not
    // constrained here.
    if (sqlite3_exec(db, kUtilitySchema, nullptr, nullptr, &message) != SQLITE_OK) {
        // A null error means the caller wants only the bool. The message can be null even on
        // failure, hence the fallback text.
        if (error != nullptr) *error = message != nullptr ? message : "unknown error";
        // The engine's message is copied before being released with sqlite3_free, which accepts
        // null.
        sqlite3_free(message);
        // CreateSchema stops at this false and skips the parts after it.
        return false;
    }
    // True means every table in the script exists, whether made now or before.
    return true;
}

}  // namespace books
