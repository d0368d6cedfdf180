// The product's saved financial statements (ClSaveKessansho): the statement texts and notes
// saved with a data set.
#include <cstring>
#include <string>

#include "books/BkrLedger.h"
#include "books/BookRules.h"
#include "session.h"
#include "win/comalloc.h"
#include "win/mbcs.h"

using books::Session;
using books::Stmt;

namespace {

// Only the three data kinds declared on ClSaveKessansho pass; any other value is refused as an
// argument before the books are touched.
bool KnownKind(int kind) {
    return kind == ClSaveKessansho::_DataKind_General ||
           kind == ClSaveKessansho::_DataKind_NoteSetting ||
           kind == ClSaveKessansho::_DataKind_NoteText;
}

// Books made before saved statements were kept have no table for them: they hold none
// (SQLITE_DONE). Anything but SQLITE_ROW or SQLITE_DONE is a read that failed.
int TableState(sqlite3* db) {
    Stmt q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'saved_statements'");
    return q.Step();
}

}  // namespace

// Returns the content saved for kind as CP932 text in a CoTaskMemAlloc block with a trailing NUL.
// length excludes the NUL, so empty content gives a one-byte block with length 0.
long ClSaveKessansho::GetDataType02(_SaveKessanshoDataType02_DataKind kind, unsigned char** buffer,
                                    long* length) {
    if (buffer == nullptr || length == nullptr) return BKR_ERR_ARGUMENT;
    *buffer = nullptr;
    *length = 0;
    if (!KnownKind(kind)) return BKR_ERR_ARGUMENT;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    const int state = TableState(session.Db());
    if (state == SQLITE_DONE) return BKR_NO_RECORD;
    if (state != SQLITE_ROW) return BKR_ERR_IO;
    if (!books::TableKeepsRules(session.Db(), m_dataNo, "saved_statements")) return BKR_ERR_IO;
    Stmt q(session.Db(), "SELECT content FROM saved_statements WHERE data_no = ?1 AND kind = ?2");
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, m_dataNo).Bind(2, kind);
    q.Rows("data_no " + std::to_string(m_dataNo) + ", kind " + std::to_string(kind));
    int rc = q.Step();
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    std::string text = q.Cp932Lines(0);
    // A column of the wrong type fails the read with BKR_ERR_IO instead of returning converted
    // text.
    if (q.Mismatch()) return BKR_ERR_IO;
    auto* out = static_cast<unsigned char*>(CoTaskMemAlloc(text.size() + 1));
    if (out == nullptr) return BKR_ERR_FAILED;
    std::memcpy(out, text.c_str(), text.size() + 1);
    *buffer = out;
    *length = static_cast<long>(text.size());
    return BKR_OK;
}

// Stores the caller's CP932 bytes as UTF-8 under data_no and kind. A null buffer is accepted only
// with length 0. Unlike GetDataType02, it does not first check that the table exists; a statement
// that fails to prepare gives BKR_ERR_IO.
long ClSaveKessansho::SetDataType02(_SaveKessanshoDataType02_DataKind kind,
                                    const unsigned char* buffer, long length) {
    if (!KnownKind(kind) || length < 0 || (buffer == nullptr && length != 0)) {
        return BKR_ERR_ARGUMENT;
    }
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    // A null buffer with length 0 makes an empty view, so an empty text is stored.
    std::string utf8 = cp932::ToUtf8(
        std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length)));
    Stmt q(session.Db(),
           "INSERT OR REPLACE INTO saved_statements(data_no, kind, content) VALUES (?1, ?2, ?3)");
    if (!q.Ok()) return BKR_ERR_IO;
    q.Bind(1, m_dataNo).Bind(2, kind).BindText(3, utf8);
    return q.Step() == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}
