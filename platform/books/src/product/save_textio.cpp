// The product's text record layer (ClSaveTextIO): item orders stored per data set and format.
#include <cstdlib>
#include <cstring>
#include <string>

#include "books/BkrTextIO.h"
#include "session.h"

using books::Session;
using books::Stmt;

namespace {

// The stored name may fill the whole array without a terminator, so strnlen stops at the array
// size and never reads past the field.
std::string FormatName(const StTEXTIOSAVEINFO& info) {
    return std::string(info.formatName, strnlen(info.formatName, sizeof info.formatName));
}

// The same cap binds both directions: GetData fails on a stored list of more than 256 items, and
// SetData refuses a count above 256.
constexpr int kMaxItems = 256;

}  // namespace

long ClSaveTextIO::GetData(StTEXTIOSAVEINFO* info) {
    if (info == nullptr) return BKR_ERR_ARGUMENT;
    Session& session = Session::Get();
    // m_unbound comes from SetCurDataID: BKR_ERR_IO when binding the data set failed on I/O,
    // otherwise BKR_ERR_NO_OBJECT.
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    Stmt s(session.Db(),
           "SELECT items FROM text_io_orders WHERE data_no = ?1 AND format_name = ?2");
    if (!s.Ok()) return BKR_ERR_IO;
    s.Bind(1, m_dataNo).BindText(2, FormatName(*info));
    const int rc = s.Step();
    // With no row for this data set and format, info is left as the caller passed it.
    if (rc == SQLITE_DONE) return BKR_NO_RECORD;
    if (rc != SQLITE_ROW) return BKR_ERR_IO;
    // The items are stored as decimal numbers separated by commas.
    const std::string text = s.Text(0);
    std::int32_t items[kMaxItems] = {};
    int count = 0;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        // Parsing fails on an empty number, a 257th item or a value outside int32. For example,
        // "3,,7" fails at the second comma, while "3,-1,7" gives 3, -1 and 7 with count 3. A
        // trailing comma, as in "3,", ends the loop and is accepted with count 1.
        if (end == p || count == kMaxItems || v < INT32_MIN || v > INT32_MAX) {
            return BKR_ERR_FAILED;
        }
        items[count++] = static_cast<std::int32_t>(v);
        p = end;
        if (*p == ',')
            ++p;
        else if (*p != '\0')
            return BKR_ERR_FAILED;
    }
    // The list is parsed into a local array first, so info stays untouched on failure. Copying the
    // whole array zeroes every slot past count.
    info->count = static_cast<std::int16_t>(count);
    std::memcpy(info->items, items, sizeof items);
    return BKR_OK;
}

long ClSaveTextIO::SetData(const StTEXTIOSAVEINFO* info) {
    if (info == nullptr || info->count < 0 || info->count > kMaxItems) return BKR_ERR_ARGUMENT;
    Session& session = Session::Get();
    if (!session.IsOpen() || m_dataNo == 0) return m_unbound;
    std::string text;
    for (int i = 0; i < info->count; ++i) {
        std::int32_t item = 0;
        // Each item is copied out byte by byte, so the alignment of items inside the struct does
        // not matter.
        std::memcpy(&item, reinterpret_cast<const char*>(info->items) + i * sizeof item,
                    sizeof item);
        if (i > 0) text += ',';
        // Count 0 writes an empty string, and GetData reads that back as count 0.
        text += std::to_string(item);
    }
    Stmt s(
        session.Db(),
        "INSERT OR REPLACE INTO text_io_orders(data_no, format_name, items) VALUES (?1, ?2, ?3)");
    if (!s.Ok()) return BKR_ERR_IO;
    s.Bind(1, m_dataNo).BindText(2, FormatName(*info)).BindText(3, text);
    return s.Step() == SQLITE_DONE ? BKR_OK : BKR_ERR_IO;
}
