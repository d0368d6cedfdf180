// Line-by-line writer of the exchange files: opening tags, closing tags and one-line elements
// with up to two attributes, one TAB per level, CR LF line ends. It keeps no tree; the caller
// writes every line in document order. Text is CP932 and is written byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "classlib/CFile.h"
#include "win/types.h"

namespace frame {

// Whether `name` (CP932) can stand as an element name: an XML name as a reader sees it after
// converting the file, that is a letter, an ideograph or "_" of any script, then also digits,
// "-" and "." (the name rule of XML 1.0, fifth edition), without the ":" that namespaces
// reserve. A byte that is no CP932 character makes it no name. The writer writes names as they
// are, so names from outside the program are checked with this first.
bool IsXmlName(std::string_view name);

// The file layer's reason for a failure: the system's own where it gave one.
std::string FileErrorText(const CFileException& e);

class ClXMLWriter {
public:
    ClXMLWriter() = default;
    ClXMLWriter(const ClXMLWriter&) = delete;
    ClXMLWriter& operator=(const ClXMLWriter&) = delete;
    ~ClXMLWriter();

    // Opens `file` at `path` to create and write. 0, or -1 when an argument is missing or the
    // file cannot be opened.
    int Open(CFile* file, const char* path);
    // Closes and detaches the file. A file that was not committed is discarded.
    int Close();
    // Makes the written file replace its target and detaches it. FALSE when anything written
    // could not be stored; the target then stays as it was.
    BOOL Commit();

    // 1 written, 0 failed. After a failure the file is closed and every later write fails too.
    BOOL WriteText(const char* text);

    // The escaped form of `value`: & < > " ' as entities, control characters other than TAB,
    // CR and LF dropped (XML cannot carry them), and so is every character the code page does
    // not define and a lead byte without its second byte, so that no text from the books or a
    // saved record makes a file a reader cannot convert. The answer lives in one buffer that
    // the next call overwrites.
    static const char* Escape(const char* value);

    BOOL OpenTag(const char* name, int depth, const char* attr1Name = nullptr,
                 const char* attr1Value = nullptr, const char* attr2Name = nullptr,
                 const char* attr2Value = nullptr);
    BOOL CloseTag(const char* name, int depth);
    BOOL WriteElement(const char* name, const char* value, int depth,
                      const char* attr1Name = nullptr, const char* attr1Value = nullptr,
                      const char* attr2Name = nullptr, const char* attr2Value = nullptr);

    const std::string& GetPath() const { return m_path; }
    // Why the open, a write or the commit failed, as the file layer tells it (the system's
    // reason); empty while nothing failed.
    const std::string& Failure() const { return m_failure; }

private:
    BOOL WriteLine(const std::string& line);
    BOOL Flush();

    CFile* m_file = nullptr;
    std::string m_path;
    std::string m_pending;  // lines not yet handed to the file
    bool m_failed = false;
    std::string m_failure;
};

}  // namespace frame
