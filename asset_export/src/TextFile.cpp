/*
 * Opens a path for either reading or writing and exposes it as a std::iostream, which Attach hands
 * to a ClTextAccessor. Writes pass through FileBuf, a 64 KiB put buffer that passes full chunks to
 * a CFile and keeps the text of the first failure. Only Commit makes the written file the target's
 * content; Close without Commit discards it. Reading uses a std::filebuf on the path converted by
 * win::ToLinuxPath. The expected order is Open, Attach, the writes, then Commit.
 */
#include <fstream>
#include <istream>
#include <vector>

#include "asset_export/TextAccessor.h"
#include "books/BkrMsgMgr.h"
#include "frame/document/XMLWriter.h"
#include "win/paths.h"

namespace asset_export {

// A write buffer over the class library's atomic file: a failed write fails the stream.
class ClTextFile::FileBuf : public std::streambuf {
public:
    // The put area spans the whole buffer; overflow and sync empty it.
    FileBuf() { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }

    CFile& File() { return m_file; }
    // The file layer's reason for the first write that failed.
    const std::string& Failure() const { return m_failure; }

    // On a failed write the put pointers are not reset, so the same bytes are offered again at the
    // next drain. Only the first failure's text is kept.
    bool Drain() {
        const std::ptrdiff_t n = pptr() - pbase();
        if (n > 0) {
            try {
                m_file.Write(pbase(), static_cast<UINT>(n));
            } catch (const CFileException& e) {
                if (m_failure.empty()) m_failure = frame::FileErrorText(e);
                return false;
            }
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return true;
    }

protected:
    // Called when the buffer is full. It drains the buffer and stores ch in the empty one.
    // Returning eof on failure makes the stream set its error state.
    int_type overflow(int_type ch) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    // std::ostream::flush calls this; -1 marks the stream bad, which Flush and Close then report.
    int sync() override { return Drain() ? 0 : -1; }

private:
    std::vector<char> m_buffer = std::vector<char>(1 << 16);
    CFile m_file;
    std::string m_failure;
};

namespace {

// Records error -1000 with the source line and returns what SetLastError gives back.
int Fail(int line) {
    return static_cast<int>(ClMsgMgr::Inst()->SetLastError(-1000, "TextFile", line));
}

}  // namespace

ClTextFile::ClTextFile() = default;

// Closing here means a write that was never committed is discarded.
ClTextFile::~ClTextFile() {
    Close();
}

// If both TF_READ and TF_WRITE are set, write wins. Writing over an existing target needs
// TF_TRUNCATE or TF_APPEND. With append alone, the target's bytes are read first and put at the
// start of the new file. Opening an already open object, or passing a null path, fails with -1000.
int ClTextFile::Open(const char* path, int mode) {
    if (m_open || path == nullptr) return Fail(__LINE__);
    m_failure.clear();
    const bool read = (mode & TF_READ) != 0;
    const bool write = (mode & TF_WRITE) != 0;
    if (write) {
        const bool truncate = (mode & TF_TRUNCATE) != 0;
        const bool append = (mode & TF_APPEND) != 0;
        CFileStatus status;
        const bool exists = CFile::GetStatus(path, status) != FALSE;
        if (!truncate && !append && exists) return Fail(__LINE__);
        // Appending keeps what the target holds: it is copied into the new file first.
        std::string previous;
        if (append && !truncate && exists) {
            auto linux = win::ToLinuxPath(path);
            // A path that cannot be converted opens an empty name, which fails and ends in Fail.
            std::ifstream in(linux ? *linux : std::string(), std::ios::binary);
            if (!in) return Fail(__LINE__);
            previous.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        auto buf = std::make_unique<FileBuf>();
        CFileException error;
        if (!buf->File().Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone,
                              &error)) {
            m_failure = frame::FileErrorText(error);
            return Fail(__LINE__);
        }
        // The stream does not own its buffer; the buffer is kept in a member so it outlives the
        // stream.
        m_stream = std::make_unique<std::iostream>(buf.get());
        m_writeBuf = std::move(buf);
        m_open = true;
        // The earlier content only goes into the buffer here; a write failure shows up at a later
        // flush or Commit.
        if (!previous.empty()) m_stream->write(previous.data(), previous.size());
        return 0;
    }
    if (read) {
        auto linux = win::ToLinuxPath(path);
        if (!linux) return Fail(__LINE__);
        auto buf = std::make_unique<std::filebuf>();
        if (!buf->open(*linux, std::ios::in | std::ios::binary)) return Fail(__LINE__);
        m_stream = std::make_unique<std::iostream>(buf.get());
        m_readBuf = std::move(buf);
        m_open = true;
        return 0;
    }
    return Fail(__LINE__);
}

// Only a write stream is flushed. A read stream that has hit its end (eof with fail) does not
// count as an error.
int ClTextFile::Flush() {
    if (!m_open || !m_stream) return Fail(__LINE__);
    if (m_writeBuf) m_stream->flush();
    return m_stream->fail() && !m_stream->eof() ? Fail(__LINE__) : 0;
}

// Flushing first makes sure every buffered byte reaches the CFile before Commit. On a flush
// failure the error is already recorded, so -1000 is returned directly.
int ClTextFile::Commit() {
    if (!m_open || !m_writeBuf) return Fail(__LINE__);
    if (Flush() != 0) return -1000;
    try {
        m_writeBuf->File().Commit();
    } catch (const CFileException& e) {
        m_failure = frame::FileErrorText(e);
        return Fail(__LINE__);
    }
    return Close();
}

// Flushes so the file holds everything written so far. The pointer is valid only until Close or
// Commit.
CFile* ClTextFile::PendingFile() {
    if (!m_open || !m_writeBuf || Flush() != 0) return nullptr;
    return &m_writeBuf->File();
}

// Closing twice is harmless. Only a failed write flush is reported as an error.
int ClTextFile::Close() {
    if (!m_open) return 0;
    bool failed = false;
    if (m_writeBuf) {
        m_stream->flush();
        failed = m_stream->fail();
        if (m_failure.empty()) m_failure = m_writeBuf->Failure();
        // An uncommitted file is discarded: the target stays as it was.
        m_writeBuf->File().Close();
    }
    if (m_readBuf) m_readBuf->close();
    // The stream is destroyed before the buffers it points to.
    m_stream.reset();
    m_writeBuf.reset();
    m_readBuf.reset();
    m_open = false;
    return failed ? Fail(__LINE__) : 0;
}

// A reason from Open or Commit comes first; otherwise the buffer's first write failure is given.
std::string ClTextFile::Failure() const {
    if (m_failure.empty() && m_writeBuf) return m_writeBuf->Failure();
    return m_failure;
}

// A closed file hands over a null stream. After Close, the accessor's stream pointer no longer
// refers to a live stream.
int ClTextFile::Attach(ClTextAccessor* accessor) {
    if (accessor == nullptr) {
        return static_cast<int>(ClMsgMgr::Inst()->SetLastError(-1003, "TextFile", __LINE__));
    }
    return accessor->Attach(m_stream.get());
}

}  // namespace asset_export
