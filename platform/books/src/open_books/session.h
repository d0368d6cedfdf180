// The open books of one run: the database, the home, the user and the sets read once.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/BkrBCore.h"
#include "win/mbcs.h"

namespace books {

struct JournalDigest;

// A forward walk the run announced before its first journal question: the lines it would hand
// out are those whose month position and tax classes meet `conditions` (the run's own list, which
// outlives the read); with `departments` its sums are kept apart by each side's department.
struct AnnouncedWalk {
    const StFINDINFO* conditions = nullptr;
    bool departments = false;
};

// Says why the books failed on standard error, after "books: ", once per reason while the books
// stay open.
void StateReason(const std::string& reason);

// Whether `value` is an integer within lo..hi (NULL reads 0), the integer in `out`; false for a
// value of another storage type or out of the range (`out` then means nothing). Every integer
// the books hand to a record passes here. Inline: the walks read tens of millions of values, and
// a call into another unit for each costs them a fifth of their time; the walks of every line
// take this form, which leaves each value in a register instead of an optional on the stack.
[[gnu::always_inline]] inline bool FitInt(sqlite3_value* value, std::int64_t lo, std::int64_t hi,
                                          std::int64_t* out) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            *out = sqlite3_value_int64(value);
            return *out >= lo && *out <= hi;
        case SQLITE_NULL:
            *out = 0;
            return true;
        default:
            return false;
    }
}
// The same as an optional: the integer, or nullopt.
[[gnu::always_inline]] inline std::optional<std::int64_t> FitInt(sqlite3_value* value,
                                                                 std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (!FitInt(value, lo, hi, &v)) return std::nullopt;
    return v;
}

// A prepared statement that finalizes itself; every value is bound, never spliced into SQL.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    int ColumnCount() const { return sqlite3_column_count(m_stmt); }
    // The value of a column as SQLite holds it, for the shared checks (FitInt, MisfitReason).
    sqlite3_value* Value(int col) const { return sqlite3_column_value(m_stmt, col); }
    Stmt& Bind(int index, std::int64_t value);
    Stmt& BindText(int index, std::string_view utf8);
    Stmt& BindBlob(int index, const void* data, int size);
    // A value read from another statement, bound with its own type.
    Stmt& BindValue(int index, const sqlite3_value* value) {
        if (m_stmt != nullptr) sqlite3_bind_value(m_stmt, index, value);
        return *this;
    }
    // Hands an object to a function of the statement, which takes it back by `type`.
    Stmt& BindPointer(int index, void* object, const char* type) {
        if (m_stmt != nullptr) sqlite3_bind_pointer(m_stmt, index, object, type, nullptr);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code. Once done, the statement stays done until
    // Reset: SQLite would otherwise start it over at the next step, and a walk asked to move on
    // past its end would hand out its first row again.
    int Step();
    // Makes the statement ready to run again with new bindings.
    void Reset() {
        sqlite3_reset(m_stmt);
        m_done = false;
        m_rows = 0;
    }
    // Names the rows of the statement in the reason of a value that does not fit: `key` is the
    // part of a row's key the statement binds ("data_no 1"), `keyColumns` the result columns
    // that hold the rest; `table` names the table where SQLite cannot tell it (a column of a
    // compound select).
    Stmt& Rows(std::string key, std::vector<int> keyColumns = {}, const char* table = nullptr) {
        m_rowKey = std::move(key);
        m_keyColumns = std::move(keyColumns);
        m_table = table;
        return *this;
    }
    // An integer column read into a field of type T. NULL reads 0. A value of another storage
    // type or out of the field's range is never cut: it reads 0, its reason (table, column, row,
    // value, field) goes to standard error, and every later Step answers SQLITE_MISMATCH, so the
    // walk that reads it fails.
    template <class T>
    T Get(int col) const {
        return static_cast<T>(
            Get(col, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
    std::int64_t Get(int col, std::int64_t lo, std::int64_t hi) const {
        const std::optional<std::int64_t> v = FitInt(sqlite3_column_value(m_stmt, col), lo, hi);
        return v ? *v : Misfit(col, lo, hi);
    }
    // The same check for a reader that meets a value that does not fit where its walk reaches
    // it: nullopt with the reason in `why`, the statement left as it was.
    std::optional<std::int64_t> Fit(int col, std::int64_t lo, std::int64_t hi,
                                    std::string* why) const {
        const std::optional<std::int64_t> v = FitInt(sqlite3_column_value(m_stmt, col), lo, hi);
        if (!v && why != nullptr) [[unlikely]]
            *why = MisfitReason(col, lo, hi);
        return v;
    }
    template <class T>
    std::optional<T> Fit(int col, std::string* why) const {
        const std::optional<std::int64_t> v =
            Fit(col, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), why);
        return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
    }
    // For a reader whose answer tells a value out of its field's range (-1001) from one of
    // another type (-1000): 0 with the value in `out`, else that answer, its reason stated.
    template <class T>
    long Read(int col, T* out) const {
        std::string why;
        const std::optional<T> v = Fit<T>(col, &why);
        if (v) {
            *out = *v;
            return BKR_OK;
        }
        StateReason(why);
        return Type(col) == SQLITE_INTEGER ? BKR_ERR_FAILED : BKR_ERR_IO;
    }
    // A value of the wrong type was read since the statement was made.
    bool Mismatch() const { return m_mismatch; }
    bool IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    // The column's storage type (SQLITE_INTEGER, SQLITE_TEXT, ...).
    int Type(int col) const { return sqlite3_column_type(m_stmt, col); }
    std::string Text(int col) const;
    // Column text as a file takes it (FileText). Text a file cannot take has its reason (table,
    // column, row, the character) stated, and every later Step answers SQLITE_MISMATCH, so the
    // read fails. Cp932Lines is for a text of lines, which keeps its line ends.
    std::string Cp932(int col) const { return Cp932(col, cp932::LineEnds::kRefused); }
    std::string Cp932Lines(int col) const { return Cp932(col, cp932::LineEnds::kKept); }
    const void* Blob(int col, int* size) const;
    // The reason of a value of `col` in the row the statement stands on that `holds` tells.
    std::string Reason(int col, std::string holds) const;

private:
    std::string MisfitReason(int col, std::int64_t lo, std::int64_t hi) const;
    std::string Cp932(int col, cp932::LineEnds lineEnds) const;
    // The table and column of a result column, and the row the statement stands on, as the
    // reasons name them.
    std::string TableOf(int col) const;
    std::string ColumnOf(int col) const;
    std::string RowOf() const;
    // The rare path of Get, kept out of line: states the reason once, marks the statement and
    // reads 0.
    std::int64_t Misfit(int col, std::int64_t lo, std::int64_t hi) const;

    sqlite3_stmt* m_stmt = nullptr;
    mutable bool m_mismatch = false;
    bool m_done = false;
    std::int64_t m_rows = 0;
    std::string m_rowKey;
    std::vector<int> m_keyColumns;
    const char* m_table = nullptr;
};

// Why `value` of `column` in the row `row` of `table` cannot be read into a field of lo..hi
// (`range` says which values fit when they are not all of lo..hi).
std::string MisfitReason(std::string_view table, std::string_view column, std::string_view row,
                         sqlite3_value* value, std::int64_t lo, std::int64_t hi,
                         const char* range = nullptr);
// The same for a value whose reason is `holds` ("holds a blob of 979 bytes, ..."), kept for the
// box.
std::string MisfitReason(std::string_view table, std::string_view column, std::string_view row,
                         std::string holds);
// A text value as a file takes it: composed and in CP932 (cp932::FromUtf8), into `out`. False,
// with what it holds in `holds` ("holds '𠮷' at byte 0, ..."), for a blob, bytes that are not
// UTF-8, a character CP932 cannot hold, or a control character (NUL included; a text of lines
// keeps CR and LF): no such text reaches a file changed.
bool FileText(sqlite3_value* value, cp932::LineEnds lineEnds, std::string* out, std::string* holds);
// The number product_settings holds under `key` (`fallback` when it is not set) into `out`:
// BKR_OK; BKR_ERR_ARGUMENT, its reason stated (the row, the value and `meaning`, what the
// numbers mean), for a value that is not a whole decimal number; BKR_ERR_IO when the books
// cannot be read.
long ProductNumber(const char* key, const char* fallback, const char* meaning, long* out);
// Keeps such a value for the list of a refused run alone, past the rows standard error names: it
// is neither said nor remembered beyond the list.
void ListMisfit(std::string_view table, std::string_view column, std::string_view row,
                sqlite3_value* value, std::int64_t lo, std::int64_t hi,
                const char* range = nullptr);

// What kept the books from opening, for the user's message: the kind, the path or user it is
// about (UTF-8) and the line for standard error.
struct OpenFailure {
    enum class Kind {
        HomeNotSet,
        HomeMissing,
        HomeNotFolder,
        HomeUnusable,
        BooksMissing,
        BooksUnreadable,
        NotBooks,
        BooksLocked,
        UserInvalid,
        UserUnknown,
    };
    Kind kind = Kind::HomeNotSet;
    std::string subject;
    std::string reason;
};

class Session {
public:
    static Session& Get();

    // Opens home, database and user; false with what went wrong.
    bool Open(OpenFailure* failure);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    sqlite3* Db() const { return m_db; }
    // Reads the database through a memory mapping from now on. Walks that revisit the journal's
    // pages for every account call it; the account totals keep the ordinary page cache.
    void MapForWalks();
    const std::string& HomeDir() const { return m_home; }
    const std::string& UserUtf8() const { return m_userUtf8; }
    const std::string& UserCp932() const { return m_userCp932; }

    // The data number of a data ID: 0 when the books hold none, nullopt when they cannot be read.
    std::optional<long> DataNoById(const BYTE* dataId);
    // The current user's selection, read once.
    long FirstNo() const { return m_firstNo; }
    long SelectedNo() const { return m_selectedNo; }
    // Whether the books hold the selected data set; nullopt when they cannot be read.
    std::optional<bool> SelectedExists();

    // A set whose read failed is kept (callers may hold it) and read again when asked for.
    ClSetBase* SetObject(int kind);
    // The accounts of a data set, loaded once per data set; NULL when the books cannot be read
    // (nothing is kept then).
    const std::vector<StKAMOKUINFO>* Accounts(long dataNo);
    // The journal lines of a data set read once for the run's journal questions (the last data
    // set asked for is kept); NULL when the books cannot be read.
    const JournalDigest* Journal(long dataNo);
    // A forward walk the run will make over `dataNo`, told before the journal is read, so that
    // the read does for the walk's lines what the walk would (JournalWalk); told after it, it
    // changes nothing.
    void AnnounceWalk(long dataNo, const AnnouncedWalk& walk);
    // The journal a question has read already, or NULL: readers with queries of their own take
    // it only when it is there, so programs that ask no journal question never read it.
    const JournalDigest* JournalIfRead(long dataNo) const {
        return m_journalNo == dataNo ? m_journal.get() : nullptr;
    }

    // Whether the dates of a data set's lines have been held against their month positions in
    // this run (JournalDatesKeepMonths): every reader by month asks, the first one reads.
    bool JournalDatesChecked(long dataNo) const { return m_journalDatesNo == dataNo; }
    void SetJournalDatesChecked(long dataNo) { m_journalDatesNo = dataNo; }

private:
    sqlite3* m_db = nullptr;
    std::string m_home;
    std::string m_userUtf8;
    std::string m_userCp932;
    long m_firstNo = 0;
    long m_selectedNo = 0;
    bool m_mapped = false;
    std::map<int, std::unique_ptr<ClSetBase>> m_sets;
    std::map<long, std::vector<StKAMOKUINFO>> m_accounts;
    long m_journalNo = 0;
    std::shared_ptr<const JournalDigest> m_journal;
    long m_announcedNo = 0;
    AnnouncedWalk m_announced;
    long m_journalDatesNo = 0;
};

// Makes `fn` callable by SQL as `name` on `db`; its state comes to it as a bound pointer argument,
// so registering again changes nothing (and a registration refused while a statement runs the
// function is no failure).
bool RegisterFunction(sqlite3* db, const char* name, int args,
                      void (*fn)(sqlite3_context*, int, sqlite3_value**));
// The state a function registered so gets as its pointer argument `arg` of `type`, or NULL. The
// argument is a bound parameter, the same for every line of the statement: it is taken by its
// type once and then kept by SQLite beside the function's call, so a walk does not compare the
// type's name at every line. SQLite drops what it keeps when the statement is reset (the only
// time a parameter can change) or the argument is not constant, and it is then taken again.
inline void* BoundState(sqlite3_context* context, sqlite3_value** args, int arg, const char* type) {
    if (void* kept = sqlite3_get_auxdata(context, arg)) return kept;
    void* state = sqlite3_value_pointer(args[arg], type);
    if (state != nullptr) sqlite3_set_auxdata(context, arg, state, nullptr);
    return state;
}

// The data number of a data ID in `db`: 0 when it holds none, nullopt when it cannot be read.
std::optional<long> DataNoById(sqlite3* db, const BYTE* dataId);
// The data number of the data set whose ID leads `data`, for binding an object to it: 0, -1004
// when the books hold no such data set, -1000 when they cannot be read; `dataNo` 0 unless found.
long BindDataNo(const StDATAINFO* data, long* dataNo);

// Whether the books have the table `name`; nullopt when they cannot be read (a busy or failing
// statement is no answer that the table is missing).
std::optional<bool> HasTable(sqlite3* db, const char* name);

// The account master of a data set, read from `db`; -1000, leaving `out` alone, when the read
// fails.
long LoadAccounts(sqlite3* db, long dataNo, std::vector<StKAMOKUINFO>* out);

// An amount as booked less its tax; false when the difference leaves 64 bits.
inline bool LessTax(std::int64_t amount, std::int64_t tax, std::int64_t* out) {
    return !__builtin_sub_overflow(amount, tax, out);
}

// Copies CP932 text into a fixed field, cut on a character boundary, NUL-terminated.
void CopyField(char* dst, std::size_t size, std::string_view cp932);

// The left-to-right evaluation of a condition list. `value` answers the field an item tests
// (nullopt: the item is not known here). Nested lists (item 999) are evaluated in place.
// nullopt when the list holds an unknown item, comparison, value type or connector.
template <class ValueOf>
std::optional<bool> EvalFind(const StFINDINFO* list, ValueOf&& value, int depth = 0);

std::optional<bool> EvalOne(const StFINDINFO& c, std::optional<std::int64_t> field);

template <class ValueOf>
std::optional<bool> EvalFind(const StFINDINFO* list, ValueOf&& value, int depth) {
    if (list == nullptr || depth > 8) return std::nullopt;
    std::optional<bool> result;
    int connector = 1;
    for (int i = 0; i < 4096; ++i) {
        const StFINDINFO& c = list[i];
        std::optional<bool> one;
        if (c.item == 999) {
            one = EvalFind(FindListFromHandle(c.nested), value, depth + 1);
        } else {
            one = EvalOne(c, value(c.item, c.side));
        }
        if (!one) return std::nullopt;
        if (!result) {
            result = *one;
        } else if (connector == 1) {
            result = *result && *one;
        } else {
            result = *result || *one;
        }
        connector = c.connector;
        if (connector == 0) return result;
        if (connector != 1 && connector != 2) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace books
