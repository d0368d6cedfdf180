// The class library's string: CP932 bytes, double-byte aware where it searches.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

// Holds its bytes in a std::string. A null char pointer given to a constructor, an assignment, a
// concatenation or a comparison is taken as the empty string.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}  // NOLINT(google-explicit-constructor)
    CString(std::string text) : m_text(std::move(text)) {}   // NOLINT(google-explicit-constructor)
    CString(std::string_view text) : m_text(text) {}         // NOLINT(google-explicit-constructor)
    // The length is cast to size_t and that many bytes are read from text, so it must not exceed
    // the bytes there; a negative length becomes a huge count.
    CString(const char* text, int length) : m_text(text, static_cast<std::size_t>(length)) {}

    // The pointer is std::string's c_str, valid only until this string is next changed or
    // destroyed.
    operator LPCSTR() const { return m_text.c_str(); }  // NOLINT(google-explicit-constructor)
    const std::string& str() const { return m_text; }
    std::string_view view() const { return m_text; }

    // Counts bytes, not characters: a double-byte character adds 2.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // Has no range check, so index must lie in 0..GetLength(); at GetLength() the const
    // std::string answers the terminating zero.
    char GetAt(int index) const { return m_text[static_cast<std::size_t>(index)]; }
    char operator[](int index) const { return GetAt(index); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Searches never match the second byte of a double-byte character; -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;

    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(const char* from, const char* to);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Direct access for code that fills a buffer, as the class library allows.
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* text) {
        m_text = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(const char* text) {
        m_text += text ? text : "";
        return *this;
    }
    CString& operator+=(char ch) {
        m_text += ch;
        return *this;
    }
    int Compare(const char* other) const;
    // The program's string resource; FALSE when there is none.
    BOOL LoadString(UINT id);
    int CompareNoCase(const char* other) const;

    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_text + b.m_text);
    }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.m_text + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString((a ? a : "") + b.m_text);
    }
    // Compares bytes, so it is case-sensitive.
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    // A null b equals an empty string, so CString() == nullptr holds.
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    // std::string orders by char_traits, which compares bytes as unsigned: a CP932 lead byte such
    // as 0x82 sorts after every ASCII byte, so "\x82\xA0" comes after "z".
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

private:
    std::string m_text;
};
