// The home of the stand-in accounting product and its books database, for the tools that build
// books and for tests. The programs reach the books only through the library classes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace books {

// PRAGMA user_version of the schema this code creates and reads.
constexpr int kSchemaVersion = 2;

// The user a run works for: LINK_USER, else the login name (UTF-8). Empty, with the reason, when
// neither gives a valid user ID.
std::string CurrentUserName(std::string* reason);
// At most 64 bytes in CP932, not empty, no '/', '\', ':' or control characters.
bool IsValidUserId(std::string_view utf8);

// Creates the tables and indexes of an empty database and sets its version. False with the
// SQLite message when a statement fails.
bool CreateSchema(sqlite3* db, std::string* error);

// One line of the classification hierarchy: the amounts of a group or total line are the sums of
// the accounts that contain every bit of one of its masks (only their brought-forward slot when
// `openingOnly`). A line of the books whose class is not in this table gathers the accounts
// containing its own class.
struct LineMember {
    std::uint32_t mask;
    bool openingOnly;
};
struct TotalLineDef {
    std::uint32_t classCode;
    int side;                // 1 debit, 2 credit
    const char* formalName;  // CP932
    const char* secondName;  // CP932
    std::span<const LineMember> members;
};
std::span<const TotalLineDef> TotalLines();
const TotalLineDef* FindTotalLine(std::uint32_t classCode);

}  // namespace books
