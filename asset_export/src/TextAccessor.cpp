/*
 * Reads and writes one record at a time between a caller-owned raw buffer and lines of text, laid
 * out by a table of format rows, each giving a field's offset, size, text width, type, decimals
 * and name. Writing walks the items in the chosen order, formats each one from the record into a
 * line, and sends the line with a CRLF to the attached stream. Reading takes the next line, skips
 * comment lines, splits it into fields that point into the stored line, and parses each field back
 * into the record. m_work is a working copy of the table that RotateFormat permutes and
 * ResetRotate restores. Attach must come before any Write or Read, and the record buffer must
 * outlive its use.
 */
#include "asset_export/TextAccessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>

#include "books/BkrBCore.h"
#include "books/BkrCmn.h"
#include "books/BkrMsgMgr.h"
#include "books/BkrTextIO.h"
#include "win/mbcs.h"

namespace asset_export {

namespace {

// Size of the caller's buffer that GetReadLine fills: at most 1023 bytes of the line, followed by
// zeros.
constexpr int kReadLineBytes = 1024;
// Cap on the number of order entries that LoadOrder accepts and SaveOrder stores.
constexpr int kMaxStoredItems = 256;

// Only a space counts here, because a tab can itself be the separator; IsBlankOrTab is used where
// both are allowed.
bool IsBlank(char c) {
    return c == ' ';
}
bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Digits of a magnitude, whatever its sign was.
std::string Digits(std::uint64_t magnitude) {
    return std::to_string(magnitude);
}

// Negates in unsigned arithmetic, so the most negative int64 gives 9223372036854775808 without
// signed overflow; -5 gives 5.
std::uint64_t Magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Right-aligns text. Text already at or over the width comes back whole and is never cut: "42" at
// width 5 gives "   42", and "123456" at width 5 stays as it is.
std::string PadLeft(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Left-aligns text in the same way, adding spaces after it, as fixed-width text fields need.
std::string PadRight(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

}  // namespace

ClTextAccessor::ClTextAccessor() = default;

// Copies count format rows, or none when the table is null or count is not positive. The working
// copy starts equal to the table, and each row's mask starts at 0 (shown). The record is not
// owned: it must stay valid and hold recordSize bytes.
ClTextAccessor::ClTextAccessor(const char* formatName, const StTAFORMAT* format, int count,
                               void* record, std::size_t recordSize)
    : m_record(static_cast<unsigned char*>(record)),
      m_recordSize(recordSize),
      m_formatName(formatName ? formatName : "") {
    if (format != nullptr && count > 0) m_format.assign(format, format + count);
    m_work = m_format;
    m_masks.assign(m_format.size(), 0);
}

ClTextAccessor::~ClTextAccessor() = default;

// Checked before every read from or write to m_record. It is false when there is no record, when
// any working row has a negative offset or width or a size of zero or less, or when a row runs
// past the record. For example, offset 10 with size 8 needs recordSize of at least 18.
bool ClTextAccessor::TableFits() const {
    if (m_record == nullptr) return false;
    for (const StTAFORMAT& row : m_work) {
        if (row.offset < 0 || row.size <= 0 || row.width < 0 ||
            static_cast<std::size_t>(row.offset) + static_cast<std::size_t>(row.size) >
                m_recordSize) {
            return false;
        }
    }
    return true;
}

// Fixed-width mode cannot be combined with quoting. That pair is reported as error -1003 through
// the message manager, and the current mode stays as it was.
int ClTextAccessor::SetMode(_Delimiter delimiter, _Quote quote) {
    if (delimiter == _Delimiter_Fixed && quote != _Quote_None) {
        return static_cast<int>(ClMsgMgr::Inst()->SetLastError(-1003, "textaccessor", __LINE__));
    }
    m_delimiter = delimiter;
    m_quote = quote;
    return 0;
}

// Masks are kept per format row, not per output position. A value of 1 or 2 hides the item: fixed
// mode writes blanks of the item's width, and separated modes write nothing for 1 and a single
// space for 2. A value outside 0 to 2, or a bad row, gives -1.
int ClTextAccessor::SetMask(int item, int value) {
    if (item < 0 || item >= static_cast<int>(m_masks.size()) || value < 0 || value > 2) return -1;
    m_masks[static_cast<std::size_t>(item)] = static_cast<signed char>(value);
    return 0;
}

int ClTextAccessor::GetMask(int item) const {
    if (item < 0 || item >= static_cast<int>(m_masks.size())) return -1;
    return m_masks[static_cast<std::size_t>(item)];
}

// Every entry is checked against the table before anything is assigned, so a bad entry leaves the
// old order in place. Duplicate entries are accepted and their item is then handled twice. A count
// of 0 empties the order, which brings back the full table order.
int ClTextAccessor::SetOrder(const StTAORDER* order, int count) {
    if (count < 0 || (count > 0 && order == nullptr)) return -1;
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] >= static_cast<int>(m_format.size())) return -1;
    }
    m_order.assign(order, order + count);
    return 0;
}

// Gives the last line read, cut by cp932::CutAt to at most 1023 bytes. The buffer is zeroed first,
// so the copy is always zero-terminated.
void ClTextAccessor::GetReadLine(char* destination) const {
    if (destination == nullptr) return;
    std::string_view cut = cp932::CutAt(m_line, kReadLineBytes - 1);
    std::memset(destination, 0, kReadLineBytes);
    std::memcpy(destination, cut.data(), cut.size());
}

// The stream is not owned. With a null stream, writes return -1 and Read returns 1 (end).
int ClTextAccessor::Attach(std::iostream* stream) {
    m_stream = stream;
    return static_cast<int>(ClMsgMgr::Inst()->SetLastError(0, "textaccessor", __LINE__));
}

// The saved order is used only when m_select is 0 and the order is non-empty; otherwise every
// working row is used, in table order.
int ClTextAccessor::_GetItemNum() const {
    if (m_select == 0 && !m_order.empty()) return static_cast<int>(m_order.size());
    return static_cast<int>(m_work.size());
}

// Maps an output position to a working-row index, in the same way _GetItemNum chooses between the
// order and the table.
int ClTextAccessor::_GetItemNo(int i) const {
    if (m_select == 0 && !m_order.empty()) return m_order[static_cast<std::size_t>(i)];
    return i;
}

// A result of '\0' means no quoting is written; the readers then accept either quote character.
char ClTextAccessor::QuoteChar() const {
    switch (m_quote) {
        case _Quote_Single:
            return '\'';
        case _Quote_Double:
            return '"';
        default:
            return '\0';
    }
}

// A result of '\0' in fixed mode means nothing is put between items.
char ClTextAccessor::Separator() const {
    switch (m_delimiter) {
        case _Delimiter_Comma:
            return ',';
        case _Delimiter_Tab:
            return '\t';
        case _Delimiter_Space:
            return ' ';
        default:
            return '\0';
    }
}

// The stream's failure state sticks, so after one failed write every later Emit also returns -1.
int ClTextAccessor::Emit(const std::string& text) {
    if (m_stream == nullptr) return -1;
    m_stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    return m_stream->fail() ? -1 : 0;
}

// Appends one item from the record at the row's offset. Type 0 is text, 1 is signed and 2 is
// unsigned; any other type appends nothing, even in fixed mode. The method always returns 0.
int ClTextAccessor::WriteItem(int row, std::string& line) const {
    const StTAFORMAT& f = m_work[static_cast<std::size_t>(row)];
    const bool fixed = m_delimiter == _Delimiter_Fixed;
    const int mask = m_masks[static_cast<std::size_t>(row)];
    if (mask != 0) {
        if (fixed)
            line += std::string(static_cast<std::size_t>(f.width), ' ');
        else if (mask == 2)
            line += ' ';
        return 0;
    }
    const unsigned char* at = m_record + f.offset;
    // Text is read up to size bytes or the first zero byte, then cut to width bytes. Fixed mode
    // pads it on the right; separated modes wrap it in the quote character, if one is set.
    if (f.type == 0) {
        std::string_view text(
            reinterpret_cast<const char*>(at),
            strnlen(reinterpret_cast<const char*>(at), static_cast<std::size_t>(f.size)));
        std::string cut(cp932::CutAt(text, static_cast<std::size_t>(f.width)));
        if (fixed) {
            line += PadRight(cut, f.width);
        } else {
            const char q = QuoteChar();
            if (q) line += q;
            line += cut;
            if (q) line += q;
        }
        return 0;
    }
    if (f.type != 1 && f.type != 2) return 0;
    std::string number;
    // An 8-byte number holds the value times 10000. The fraction is cut, not rounded, to 0 to 4
    // decimals. For example, -123456 with 2 decimals gives whole "-12" and fraction ".34". At
    // width 8 the whole part is padded to 5 characters, giving "  -12.34".
    if (f.size == 8) {
        std::int64_t v = 0;
        std::memcpy(&v, at, sizeof v);
        const std::uint64_t m = Magnitude(v);
        std::string whole = (v < 0 ? "-" : "") + Digits(m / 10000);
        const int decimals = std::clamp(f.decimals, 0, 4);
        std::string fraction;
        if (decimals > 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(m % 10000));
            fraction = "." + std::string(buf, static_cast<std::size_t>(decimals));
        }
        // The decimals and the point are taken off the width, so the whole item still fills
        // exactly f.width characters.
        if (fixed) whole = PadLeft(whole, decimals > 0 ? f.width - decimals - 1 : f.width);
        number = whole + fraction;
    } else if (f.size == 1 || f.size == 2 || f.size == 4) {
        long long v = 0;
        if (f.type == 1) {
            if (f.size == 1) v = static_cast<signed char>(*at);
            if (f.size == 2) {
                std::int16_t x;
                std::memcpy(&x, at, sizeof x);
                v = x;
            }
            if (f.size == 4) {
                std::int32_t x;
                std::memcpy(&x, at, sizeof x);
                v = x;
            }
        } else {
            if (f.size == 1) v = *at;
            if (f.size == 2) {
                std::uint16_t x;
                std::memcpy(&x, at, sizeof x);
                v = x;
            }
            if (f.size == 4) {
                std::uint32_t x;
                std::memcpy(&x, at, sizeof x);
                v = x;
            }
        }
        number = std::to_string(v);
        if (fixed) number = PadLeft(number, f.width);
    } else if (fixed) {
        number = std::string(static_cast<std::size_t>(f.width), ' ');
    }
    line += number;
    return 0;
}

// Writes the header text for one item. The name array need not be zero-terminated, since strnlen
// bounds it. In fixed mode names are not padded to the column width; instead, two spaces come
// before every name but the first. A masked name becomes blanks of the name's length, not of the
// column width.
int ClTextAccessor::WriteItemName(int row, bool first, std::string& line) const {
    const StTAFORMAT& f = m_work[static_cast<std::size_t>(row)];
    const std::string name(f.name, strnlen(f.name, sizeof f.name));
    const bool fixed = m_delimiter == _Delimiter_Fixed;
    const int mask = m_masks[static_cast<std::size_t>(row)];
    if (mask != 0) {
        if (fixed)
            line += std::string(name.size(), ' ');
        else if (mask == 2)
            line += ' ';
        return 0;
    }
    if (fixed) {
        if (!first) line += "  ";
        line += name;
    } else {
        const char q = QuoteChar();
        if (q) line += q;
        line += name;
        if (q) line += q;
    }
    return 0;
}

// The table is checked before the record is touched. The prefix comes first, separators go only
// between items, and CRLF ends the line. With no items the line is just the prefix and CRLF. The
// result is -1 when there is no stream, the table does not fit, or the write fails.
int ClTextAccessor::WriteLine(const std::string& prefix, bool names) {
    if (m_stream == nullptr || !TableFits()) return -1;
    std::string line = prefix;
    const int n = _GetItemNum();
    const char sep = Separator();
    for (int i = 0; i < n; ++i) {
        const int row = _GetItemNo(i);
        if (names)
            WriteItemName(row, i == 0, line);
        else
            WriteItem(row, line);
        if (i + 1 < n && sep) line += sep;
    }
    line += "\r\n";
    return Emit(line);
}

int ClTextAccessor::Write() {
    return WriteLine("", false);
}

// Puts n empty quoted columns before the items, whatever the mode: n = 2 starts the line with
// "","", followed by the first item.
int ClTextAccessor::Write2(int n) {
    std::string prefix;
    for (int i = 0; i < n; ++i) prefix += "\"\",";
    return WriteLine(prefix, false);
}

int ClTextAccessor::ItemNameWrite() {
    return WriteLine("", true);
}

int ClTextAccessor::ItemNameWrite2(int n) {
    std::string prefix;
    for (int i = 0; i < n; ++i) prefix += "\"\",";
    return WriteLine(prefix, true);
}

// Writes the text as given plus CRLF, adding no comment mark. A null text writes an empty line.
int ClTextAccessor::CommentWrite(const char* text) {
    if (m_stream == nullptr) return -1;
    return Emit(std::string(text ? text : "") + "\r\n");
}

// Returns 1 at the end of input or when no stream is attached. One trailing CR is removed, so CRLF
// input reads like LF input. m_physical counts every line read, comment lines included.
int ClTextAccessor::_RdNextRow() {
    if (m_stream == nullptr) return 1;
    std::string line;
    if (!std::getline(*m_stream, line)) {
        // Nothing was read: the end of the input (a last line without a line feed was
        // returned by the read before).
        return 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_line = std::move(line);
    ++m_physical;
    return 0;
}

// A comment line begins with m_commentMark; an empty mark means no line is ever a comment.
bool ClTextAccessor::_CheckIsCmntRow() const {
    return !m_commentMark.empty() && m_line.compare(0, m_commentMark.size(), m_commentMark) == 0;
}

// Returns 0 when the record is filled, 1 at the end of input, and 2 for a line that does not fit
// the table, cannot be split, has the wrong number of fields, or has a bad item. It returns 3 on a
// comment line when m_commentSkip is 0; the line then stays readable through GetReadLine.
// m_logical counts each non-comment line, even one that fails. Items before a failing one are
// already stored in the record.
int ClTextAccessor::Read() {
    if (_RdNextRow() != 0) return 1;
    if (!m_commentMark.empty()) {
        while (_CheckIsCmntRow()) {
            if (m_commentSkip == 0) return 3;
            if (_RdNextRow() != 0) return 1;
        }
    }
    ++m_logical;
    if (!TableFits()) return 2;
    std::vector<StREADOFFSETINFO> fields;
    if (!Split(fields)) return 2;
    if (static_cast<int>(fields.size()) != _GetItemNum()) return 2;
    for (int i = 0; i < _GetItemNum(); ++i) {
        const int result = ReadItem(i, _GetItemNo(i), fields[static_cast<std::size_t>(i)]);
        if (result != 0) return result;
    }
    return 0;
}

// A delimiter value outside the four modes counts as a line that cannot be split.
bool ClTextAccessor::Split(std::vector<StREADOFFSETINFO>& fields) const {
    switch (m_delimiter) {
        case _Delimiter_Fixed:
            return _InitOfs_Fixed(fields);
        case _Delimiter_Comma:
            return _InitOfs_Separated(',', fields);
        case _Delimiter_Tab:
            return _InitOfs_Separated('\t', fields);
        case _Delimiter_Space:
            return _InitOfs_Space(fields);
    }
    return false;
}

// Cuts the line into consecutive slices of each item's width, padding included. The line must
// match the total width exactly: with widths 3 and 5, only a line of 8 bytes is accepted, and
// lines of 7 or 9 bytes fail.
bool ClTextAccessor::_InitOfs_Fixed(std::vector<StREADOFFSETINFO>& fields) const {
    std::size_t pos = 0;
    for (int i = 0; i < _GetItemNum(); ++i) {
        const std::size_t width =
            static_cast<std::size_t>(m_work[static_cast<std::size_t>(_GetItemNo(i))].width);
        if (pos + width > m_line.size()) return false;
        fields.push_back({m_line.data() + pos, static_cast<std::int32_t>(width)});
        pos += width;
    }
    return pos == m_line.size();
}

// One field of a separated line from `pos`; false for a quoting error. `pos` ends on the
// separator or the end of the line.
bool ClTextAccessor::_InitOfs_Separated(char separator,
                                        std::vector<StREADOFFSETINFO>& fields) const {
    // Splits the whole line, skipping spaces before each field. A quoted field runs to the next
    // instance of the same quote character, and only spaces or tabs may follow it before the
    // separator. An empty line gives one empty field, and a trailing separator adds an empty last
    // field: "a," gives "a" and an empty field, and "a, b" gives "a" and "b".
    const std::string& s = m_line;
    const char modeQuote = QuoteChar();
    // With no quote mode set, either quote character opens a field; with a mode set, only that
    // character does.
    auto isQuote = [&](char c) { return modeQuote ? c == modeQuote : (c == '\'' || c == '"'); };
    std::size_t pos = 0;
    for (;;) {
        while (pos < s.size() && IsBlank(s[pos])) ++pos;
        StREADOFFSETINFO field{nullptr, 0};
        if (pos < s.size() && isQuote(s[pos])) {
            const char q = s[pos];
            const std::size_t close = s.find(q, pos + 1);
            if (close == std::string::npos) return false;
            if (close > pos + 1) {
                field = {s.data() + pos + 1, static_cast<std::int32_t>(close - pos - 1)};
            }
            pos = close + 1;
            while (pos < s.size() && s[pos] != separator) {
                if (!IsBlankOrTab(s[pos]) || (separator == '\t' && s[pos] == '\t')) return false;
                ++pos;
            }
        } else {
            const std::size_t begin = pos;
            std::size_t end = pos;
            while (pos < s.size() && s[pos] != separator) {
                const char c = s[pos];
                // A quote character inside an unquoted field makes the line fail.
                if (isQuote(c)) return false;
                // With m_space set, spaces stay inside the field, only a tab ends it, and trailing
                // spaces are trimmed through end: "ab cd ," gives "ab cd". Without it, a blank
                // ends the field, so "ab cd" fails at the 'c' in the loop below.
                const bool ends = m_space ? c == '\t' : IsBlankOrTab(c);
                if (ends) break;
                ++pos;
                if (!IsBlank(c)) end = pos;
            }
            // Without m_space the field ends where the scan stopped; end's trimming of trailing
            // spaces applies only with m_space.
            if (!m_space) end = pos;
            // After an unquoted field ended by a blank only blanks or tabs may follow.
            while (pos < s.size() && s[pos] != separator) {
                if (!IsBlankOrTab(s[pos])) return false;
                ++pos;
            }
            // An empty field keeps a null start, and ReadItem reads that as empty text.
            if (end > begin) field = {s.data() + begin, static_cast<std::int32_t>(end - begin)};
        }
        fields.push_back(field);
        // The line may end right after a field; otherwise the separator is passed over and the
        // next field begins.
        if (pos >= s.size()) return true;
        ++pos;  // the separator
    }
}

// Fields are split by runs of spaces and tabs, with leading and trailing blanks ignored: "  a  'b
// c'  " gives "a" and "b c". A blank line gives one empty field. A closing quote must be followed
// by a blank or the end of the line.
bool ClTextAccessor::_InitOfs_Space(std::vector<StREADOFFSETINFO>& fields) const {
    const std::string& s = m_line;
    const char modeQuote = QuoteChar();
    auto isQuote = [&](char c) { return modeQuote ? c == modeQuote : (c == '\'' || c == '"'); };
    std::size_t pos = 0;
    while (pos < s.size() && IsBlankOrTab(s[pos])) ++pos;
    if (pos == s.size()) {
        fields.push_back({nullptr, 0});
        return true;
    }
    while (pos < s.size()) {
        StREADOFFSETINFO field{nullptr, 0};
        if (isQuote(s[pos])) {
            const char q = s[pos];
            const std::size_t close = s.find(q, pos + 1);
            if (close == std::string::npos) return false;
            if (close > pos + 1) {
                field = {s.data() + pos + 1, static_cast<std::int32_t>(close - pos - 1)};
            }
            pos = close + 1;
            if (pos < s.size() && !IsBlankOrTab(s[pos])) return false;
        } else {
            const std::size_t begin = pos;
            while (pos < s.size() && !IsBlankOrTab(s[pos])) {
                if (isQuote(s[pos])) return false;
                ++pos;
            }
            field = {s.data() + begin, static_cast<std::int32_t>(pos - begin)};
        }
        fields.push_back(field);
        while (pos < s.size() && IsBlankOrTab(s[pos])) ++pos;
    }
    return true;
}

// The position argument is unused. Only text of zero length counts as missing for a required item.
// Text must fit with its terminating zero, so a size of 11 holds 10 bytes, and the field is zeroed
// before the copy.
int ClTextAccessor::ReadItem(int /*position*/, int row, const StREADOFFSETINFO& field) {
    const StTAFORMAT& f = m_work[static_cast<std::size_t>(row)];
    unsigned char* at = m_record + f.offset;
    const std::string text = field.start
                                 ? std::string(field.start, static_cast<std::size_t>(field.length))
                                 : std::string();
    if (text.empty() && f.required) return 2;
    if (f.type == 0) {
        if (static_cast<int>(text.size()) > f.size - 1) return 2;
        std::memset(at, 0, static_cast<std::size_t>(f.size));
        std::memcpy(at, text.data(), text.size());
        return 0;
    }
    if (f.type != 1 && f.type != 2) return 0;
    std::int64_t value = 0;
    // A blank numeric field (result 1) leaves the record's bytes as they were and still succeeds.
    const int parsed = CheckNumeric(text.c_str(), &value);
    if (parsed == 2) return 2;
    if (parsed == 1) return 0;
    // A size over 7 stores the scaled value as 8 bytes: "12.5" is stored as 125000. An unsigned
    // item refuses a negative value.
    if (f.size > 7) {
        if (f.type == 2 && value < 0) return 2;
        std::memcpy(at, &value, sizeof value);
        return 0;
    }
    // Smaller integers keep only the whole part, cut toward zero: "-3.7" becomes -3, and "-0.5"
    // becomes 0, which even an unsigned item accepts. The whole part is checked against the target
    // type's range, so "300" into 1 unsigned byte gives 2.
    const std::int64_t whole = value / 10000;
    auto store = [&](auto typed) -> int {
        using T = decltype(typed);
        if (whole < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            whole > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            return 2;
        }
        const T v = static_cast<T>(whole);
        std::memcpy(at, &v, sizeof v);
        return 0;
    };
    const bool sign = f.type == 1;
    switch (f.size) {
        case 1:
            return sign ? store(std::int8_t{}) : store(std::uint8_t{});
        case 2:
            return sign ? store(std::int16_t{}) : store(std::uint16_t{});
        case 4:
            return sign ? store(std::int32_t{}) : store(std::uint32_t{});
        // Sizes other than 1, 2 and 4 (and over 7) are not stored but count as success.
        default:
            return 0;
    }
}

// Returns 0 with the value times 10000, 1 for an empty or all-blank text, and 2 for an error.
// After leading blanks it accepts one sign, commas anywhere (which are ignored), one point, and
// trailing blanks with nothing after them. Digits beyond four decimals are dropped: "-1,234.56789"
// gives -12345678. A sign or point alone reads as 0.
int ClTextAccessor::CheckNumeric(const char* text, std::int64_t* result) {
    if (text == nullptr || result == nullptr) return 2;
    const char* p = text;
    while (IsBlankOrTab(*p)) ++p;
    if (*p == '\0') return 1;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    unsigned __int128 whole = 0;
    std::string fraction;
    bool point = false;
    bool trailing = false;
    // The whole part is stopped once it passes 2^64, so the 128-bit value cannot overflow while
    // digits are added; the check against the int64 maximum below decides the rest.
    constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(1) << 64;
    for (; *p != '\0'; ++p) {
        const char c = *p;
        if (trailing) {
            if (!IsBlankOrTab(c)) return 2;
            continue;
        }
        if (IsBlankOrTab(c)) {
            trailing = true;
        } else if (c == ',') {
            continue;
        } else if (c == '.') {
            if (point) return 2;
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                fraction += c;
            } else {
                whole = whole * 10 + static_cast<unsigned>(c - '0');
                if (whole > kLimit) return 2;
            }
        } else {
            return 2;
        }
    }
    fraction.resize(4, '0');
    const unsigned __int128 scaled = whole * 10000 + static_cast<unsigned>(std::stoi(fraction));
    const unsigned __int128 max =
        static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    // A negative value may be one larger, so the int64 minimum can be read; the negation is done
    // in unsigned arithmetic.
    if (scaled > max + (negative ? 1 : 0)) return 2;
    *result = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(scaled))
                       : static_cast<std::int64_t>(scaled);
    return 0;
}

// Rotates the n working rows from first so that the row at first moves to start, wrapping inside
// the block. For example, with first 2, n 3, start 3, rows A,B,C become C,A,B. The block must stay
// inside the table, and first may not be the last row. Masks and order entries keep pointing at
// row positions, so they follow whatever format row now sits there. Rotations add up until
// ResetRotate.
int ClTextAccessor::RotateFormat(int first, int start, int n) {
    const int rows = static_cast<int>(m_work.size());
    if (first < 0 || n <= 0 || first + 1 >= rows || first + n > rows || start < first ||
        start >= first + n) {
        return 1;
    }
    std::vector<StTAFORMAT> block(m_work.begin() + first, m_work.begin() + first + n);
    for (int i = 0; i < n; ++i) {
        int to = start + i;
        if (to >= first + n) to -= n;
        m_work[static_cast<std::size_t>(to)] = block[static_cast<std::size_t>(i)];
    }
    return 0;
}

// Restores the working rows from the original table, which undoes every rotation.
void ClTextAccessor::ResetRotate() {
    m_work = m_format;
}

// Reads the order saved for this format name; the name is cut to fit a zeroed field, so it stays
// zero-terminated. The count is checked against 0 to 256 before copying, and SetOrder then checks
// each entry. Any failure gives -1 and leaves the current order as it was.
int ClTextAccessor::LoadOrder(const StDATAINFO* data) {
    auto save = std::make_unique<ClSaveTextIO>();
    save->AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    if (save->SetCurDataID(data) != 0) return -1;
    StTEXTIOSAVEINFO info{};
    std::memcpy(info.formatName, m_formatName.data(),
                std::min(m_formatName.size(), sizeof info.formatName - 1));
    if (save->GetData(&info) != 0) return -1;
    if (info.count < 0 || info.count > kMaxStoredItems) return -1;
    std::vector<StTAORDER> order(static_cast<std::size_t>(info.count));
    std::memcpy(order.data(), info.items, order.size() * sizeof(StTAORDER));
    return SetOrder(order.data(), static_cast<int>(order.size()));
}

// Stores the current order's count and entries under the format name. An empty order is stored
// with a count of 0, and more than 256 entries are refused.
int ClTextAccessor::SaveOrder(const StDATAINFO* data) {
    if (m_order.size() > static_cast<std::size_t>(kMaxStoredItems)) return -1;
    auto save = std::make_unique<ClSaveTextIO>();
    save->AttachSetMgr(ClDataMgr::Inst(nullptr)->GetSetMgr());
    if (save->SetCurDataID(data) != 0) return -1;
    StTEXTIOSAVEINFO info{};
    std::memcpy(info.formatName, m_formatName.data(),
                std::min(m_formatName.size(), sizeof info.formatName - 1));
    info.count = static_cast<std::int16_t>(m_order.size());
    std::memcpy(info.items, m_order.data(), m_order.size() * sizeof(StTAORDER));
    return save->SetData(&info) == 0 ? 0 : -1;
}

}  // namespace asset_export
