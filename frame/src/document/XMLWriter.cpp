#include "frame/document/XMLWriter.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstring>
#include <string_view>

#include "win/mbcs.h"

namespace frame {
namespace {

// Lines are handed to the file in blocks; a failed block fails the writer just as a failed line
// would, and Commit stores nothing before the last block is written.
constexpr std::size_t kFlushSize = 64 * 1024;

void AppendIndent(std::string& line, int depth) {
    if (depth > 0) line.append(static_cast<std::size_t>(depth), '\t');
}

// The characters above ASCII that the code page defines; a reader converting the file refuses
// any other, so a text holding one would make the whole file unreadable. The single bytes are
// looked up once, on the first such text; a pair of bytes on its first use, since a file holds a
// few hundred of the code page's seven thousand characters.
class DefinedCharacters {
public:
    static DefinedCharacters& Get() {
        static DefinedCharacters table;
        return table;
    }
    bool Single(unsigned char c) const { return m_single[c]; }
    bool Double(unsigned char lead, unsigned char trail) {
        // 0 not yet looked up, 1 not defined, 2 defined: two threads that look up one pair at
        // once store the same answer.
        std::atomic<unsigned char>& known = m_double[static_cast<std::size_t>(lead) << 8 | trail];
        unsigned char state = known.load(std::memory_order_relaxed);
        if (state == 0) {
            const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
            state = cp932::IsTrail(trail) && cp932::IsWholeText(std::string_view(two, 2)) ? 2 : 1;
            known.store(state, std::memory_order_relaxed);
        }
        return state == 2;
    }

private:
    DefinedCharacters() {
        for (unsigned c = 0x80; c <= 0xFF; ++c) {
            const char one[] = {static_cast<char>(c)};
            if (!cp932::IsLead(static_cast<unsigned char>(c))) {
                m_single[c] = cp932::IsWholeText(std::string_view(one, 1));
            }
        }
    }
    std::bitset<256> m_single;
    std::array<std::atomic<unsigned char>, 65536> m_double{};
};

void AppendEscaped(std::string& out, const char* value) {
    if (!value) return;
    for (const char* p = value; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // A character the code page does not define, or a lead byte without its second
            // byte (a text cut in the middle of a character, which would swallow the next byte
            // of the line, often the '<' of the closing tag), is left out.
            DefinedCharacters& defined = DefinedCharacters::Get();
            if (!cp932::IsLead(c)) {
                if (defined.Single(c)) out += *p;
                continue;
            }
            const auto trail = static_cast<unsigned char>(p[1]);
            if (!cp932::IsTrail(trail)) continue;
            if (defined.Double(c, trail)) {
                out += *p;
                out += p[1];
            }
            ++p;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') break;
                out += static_cast<char>(c);
        }
    }
}

void AppendAttributes(std::string& line, const char* n1, const char* v1, const char* n2,
                      const char* v2) {
    if (!n1 || !v1) return;
    line += ' ';
    line += n1;
    line += "=\"";
    AppendEscaped(line, v1);
    line += '"';
    if (!n2 || !v2) return;
    line += ' ';
    line += n2;
    line += "=\"";
    AppendEscaped(line, v2);
    line += '"';
}

struct CodeRange {
    char32_t first, last;
};

// The characters XML allows to open a name (without ":").
constexpr CodeRange kNameStart[] = {
    {U'A', U'Z'},     {U'_', U'_'},     {U'a', U'z'},     {0xC0, 0xD6},     {0xD8, 0xF6},
    {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F},
    {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};
// The characters XML allows inside a name besides those.
constexpr CodeRange kNameRest[] = {
    {U'-', U'.'}, {U'0', U'9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

template <std::size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t c) {
    for (const CodeRange& r : ranges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

// The code points of well-formed UTF-8.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string points;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        points.push_back(c);
        i += length;
    }
    return points;
}

}  // namespace

std::string FileErrorText(const CFileException& e) {
    if (!e.m_reason.empty()) return e.m_reason;
    if (e.m_lOsError != 0) return std::strerror(static_cast<int>(e.m_lOsError));
    return e.m_cause == CFileException::badPath ? "the path names no file" : "the file is not open";
}

bool IsXmlName(std::string_view name) {
    if (name.empty() || !cp932::IsWholeText(name)) return false;
    const std::u32string points = CodePoints(cp932::ToUtf8(name));
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!InRanges(kNameStart, points[i]) && (i == 0 || !InRanges(kNameRest, points[i]))) {
            return false;
        }
    }
    return true;
}

ClXMLWriter::~ClXMLWriter() {
    Close();
}

int ClXMLWriter::Open(CFile* file, const char* path) {
    if (!file || !path) return -1;
    Close();
    m_path = path;
    m_failed = false;
    m_failure.clear();
    m_pending.clear();
    CFileException error;
    try {
        if (!file->Open(path, CFile::modeCreate | CFile::modeWrite, &error)) {
            m_failure = FileErrorText(error);
            return -1;
        }
    } catch (const CFileException& e) {
        m_failure = FileErrorText(e);
        return -1;
    }
    m_file = file;
    return 0;
}

int ClXMLWriter::Close() {
    if (m_file) {
        m_file->Close();
        m_file = nullptr;
    }
    m_pending.clear();
    return 0;
}

BOOL ClXMLWriter::Flush() {
    if (m_failed || !m_file) return FALSE;
    if (m_pending.empty()) return TRUE;
    try {
        m_file->Write(m_pending.data(), static_cast<UINT>(m_pending.size()));
    } catch (const CFileException& e) {
        m_failed = true;
        m_failure = FileErrorText(e);
        m_pending.clear();
        m_file->Close();
        return FALSE;
    }
    m_pending.clear();
    return TRUE;
}

BOOL ClXMLWriter::Commit() {
    if (!m_file || !Flush()) {
        Close();
        return FALSE;
    }
    BOOL ok = TRUE;
    try {
        m_file->Commit();
    } catch (const CFileException& e) {
        m_failure = FileErrorText(e);
        ok = FALSE;
    }
    Close();
    return ok;
}

BOOL ClXMLWriter::WriteLine(const std::string& line) {
    if (m_failed || !m_file) return FALSE;
    m_pending += line;
    if (m_pending.size() >= kFlushSize) return Flush();
    return TRUE;
}

BOOL ClXMLWriter::WriteText(const char* text) {
    if (!text) return m_failed || !m_file ? FALSE : TRUE;
    return WriteLine(std::string(text));
}

const char* ClXMLWriter::Escape(const char* value) {
    static std::string escaped;
    escaped.clear();
    AppendEscaped(escaped, value);
    return escaped.c_str();
}

BOOL ClXMLWriter::OpenTag(const char* name, int depth, const char* attr1Name,
                          const char* attr1Value, const char* attr2Name, const char* attr2Value) {
    std::string line;
    AppendIndent(line, depth);
    line += '<';
    line += name ? name : "";
    AppendAttributes(line, attr1Name, attr1Value, attr2Name, attr2Value);
    line += ">\r\n";
    return WriteLine(line);
}

BOOL ClXMLWriter::CloseTag(const char* name, int depth) {
    std::string line;
    AppendIndent(line, depth);
    line += "</";
    line += name ? name : "";
    line += ">\r\n";
    return WriteLine(line);
}

BOOL ClXMLWriter::WriteElement(const char* name, const char* value, int depth,
                               const char* attr1Name, const char* attr1Value, const char* attr2Name,
                               const char* attr2Value) {
    std::string line;
    AppendIndent(line, depth);
    line += '<';
    line += name ? name : "";
    AppendAttributes(line, attr1Name, attr1Value, attr2Name, attr2Value);
    line += '>';
    AppendEscaped(line, value);
    line += "</";
    line += name ? name : "";
    line += ">\r\n";
    return WriteLine(line);
}

}  // namespace frame
