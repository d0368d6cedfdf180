// A table-driven text record layer: one record in memory becomes one line of a text file and
// back, in fixed-width, comma, tab or blank-separated form. The layer is literal: it escapes
// nothing, so a separator inside a text shifts the line; callers keep separators out of texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "books/records.h"
#include "classlib/CFile.h"

namespace asset_export {

// One item of a record layout.
struct StTAFORMAT {
    char name[36];          // written by the name-line operations
    std::int32_t width;     // field width in fixed mode, longest text taken, limit on reading
    std::int32_t decimals;  // fraction digits of an 8-byte number (0 to 4)
    std::int32_t offset;    // byte offset of the item in the record
    std::int32_t size;      // bytes: text buffers with the terminator; numbers 1, 2, 4 or 8
    std::int32_t type;      // 0 text, 1 signed number, 2 unsigned number
    std::int32_t required;  // non-zero: an empty field is a format error on reading
};

using StTAORDER = std::int32_t;

struct StREADOFFSETINFO {
    const char* start;  // NULL with length 0: an empty field
    std::int32_t length;
};

enum _Delimiter {
    _Delimiter_Fixed = 1,
    _Delimiter_Comma = 2,
    _Delimiter_Tab = 3,
    _Delimiter_Space = 4
};
enum _Quote { _Quote_None = 0, _Quote_Single = 1, _Quote_Double = 2 };
enum TFOpenMode { TF_READ = 1, TF_WRITE = 2, TF_APPEND = 4, TF_TRUNCATE = 8 };

class ClTextAccessor {
public:
    ClTextAccessor();
    // The table is copied; `record` (of `recordSize` bytes) must outlive the accessor. A table
    // with a row outside the record makes every Write and Read fail.
    ClTextAccessor(const char* formatName, const StTAFORMAT* format, int count, void* record,
                   std::size_t recordSize);
    virtual ~ClTextAccessor();
    ClTextAccessor(const ClTextAccessor&) = delete;
    ClTextAccessor& operator=(const ClTextAccessor&) = delete;

    // 0; fixed width with a quote is refused with -1003 and the mode kept.
    int SetMode(_Delimiter delimiter, _Quote quote);
    // 0, or -1 for an item outside the table or a value other than 0, 1 and 2.
    int SetMask(int item, int value);
    int GetMask(int item) const;
    // Copies the order; -1 (order unchanged) for a negative count or an entry outside the table.
    int SetOrder(const StTAORDER* order, int count);
    const StTAORDER* GetOrder() const { return m_order.empty() ? nullptr : m_order.data(); }
    int GetOrderCount() const { return static_cast<int>(m_order.size()); }
    void SetSelectFlag(int flag) { m_select = flag; }
    void SetSpaceFlag(int flag) { m_space = flag; }
    void SetCommentMark(const char* mark) { m_commentMark = mark ? mark : ""; }
    void SetCommentSkip(int flag) { m_commentSkip = flag; }

    const StTAFORMAT* GetFormat() const { return m_work.data(); }
    int GetFormatCount() const { return static_cast<int>(m_work.size()); }
    long GetPhysicalLineNo() const { return m_physical; }
    long GetLogicalLineNo() const { return m_logical; }
    // The last line read, cut to 1023 bytes on a character boundary and terminated.
    void GetReadLine(char* destination) const;
    const std::string& ReadLineText() const { return m_line; }

    int Attach(std::iostream* stream);

    int Write();
    int Write2(int n);
    int ItemNameWrite();
    int ItemNameWrite2(int n);
    int CommentWrite(const char* text);
    // 0 record read, 1 end of input, 2 format error, 3 comment line with skipping off.
    int Read();

    int RotateFormat(int first, int start, int n);
    void ResetRotate();

    // The stored item order of this format for the data set: 0, or -1 when it cannot be read,
    // does not fit this table or cannot be stored.
    int LoadOrder(const StDATAINFO* data);
    int SaveOrder(const StDATAINFO* data);

    // Parses a number text into ten-thousandths: 0 parsed, 1 empty, 2 format error (also for a
    // value beyond 64 bits).
    static int CheckNumeric(const char* text, std::int64_t* result);

protected:
    int WriteItem(int row, std::string& line) const;
    int WriteItemName(int row, bool first, std::string& line) const;
    int ReadItem(int position, int row, const StREADOFFSETINFO& field);

private:
    int _GetItemNum() const;
    int _GetItemNo(int i) const;
    bool TableFits() const;
    int WriteLine(const std::string& prefix, bool names);
    bool Split(std::vector<StREADOFFSETINFO>& fields) const;
    bool _InitOfs_Fixed(std::vector<StREADOFFSETINFO>& fields) const;
    bool _InitOfs_Separated(char separator, std::vector<StREADOFFSETINFO>& fields) const;
    bool _InitOfs_Space(std::vector<StREADOFFSETINFO>& fields) const;
    int _RdNextRow();
    bool _CheckIsCmntRow() const;
    char QuoteChar() const;
    char Separator() const;
    int Emit(const std::string& text);

    std::iostream* m_stream = nullptr;
    _Delimiter m_delimiter = _Delimiter_Fixed;
    _Quote m_quote = _Quote_None;
    unsigned char* m_record = nullptr;
    std::size_t m_recordSize = 0;
    std::string m_formatName;
    std::vector<StTAFORMAT> m_format;  // the caller's table
    std::vector<StTAORDER> m_order;
    std::vector<signed char> m_masks;
    int m_select = 1;
    int m_space = 0;
    std::vector<StTAFORMAT> m_work;  // the working copy, rotated by RotateFormat
    std::string m_commentMark;
    int m_commentSkip = 1;
    std::string m_line;
    long m_physical = 0;
    long m_logical = 0;
};

// The file stream accessors are attached to. A file opened for writing goes to a temporary file
// beside its target and replaces the target only through Commit; closing without Commit leaves
// the target as it was.
class ClTextFile {
public:
    ClTextFile();
    virtual ~ClTextFile();
    ClTextFile(const ClTextFile&) = delete;
    ClTextFile& operator=(const ClTextFile&) = delete;

    // 0 opened; otherwise the code -1000 registered with the message manager.
    int Open(const char* path, int mode);
    // Writes out what is buffered: 0, or -1000 when the stream has failed.
    int Flush();
    // Flushes, replaces the target and closes: 0, or -1000 (the target kept).
    int Commit();
    // The written file, flushed, for a commit together with others; NULL when it is not open
    // for writing or a write failed.
    CFile* PendingFile();
    // 0; -1000 when the stream had failed.
    int Close();
    int Attach(ClTextAccessor* accessor);
    bool IsOpen() const { return m_open; }
    // Why the open, a write or the commit of the file failed, as the file layer tells it (the
    // system's reason); empty while nothing failed or the failure was none of the file's.
    std::string Failure() const;

private:
    class FileBuf;
    std::unique_ptr<FileBuf> m_writeBuf;
    std::unique_ptr<std::filebuf> m_readBuf;
    std::unique_ptr<std::iostream> m_stream;
    bool m_open = false;
    std::string m_failure;
};

}  // namespace asset_export
