/*
 * Implements CString's substring, search, trim, replace, formatting and raw-buffer operations over
 * its std::string member m_text. Positions and counts arrive as int and are clamped into range by
 * Clamp, so negative or oversized values give empty or whole results and never make substr throw.
 * Searches go through the cp932 helpers, and ToIndex turns their npos into -1. GetBuffer and
 * ReleaseBuffer work as a pair: the caller writes into the returned storage, then ReleaseBuffer
 * sets the real length.
 */
#include "classlib/CString.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "win/mbcs.h"
#include "win/paths.h"

namespace {
// Maps an int count or position into [0, size]; for example Clamp(-3, 5) is 0 and Clamp(9, 5) is
// 5.
std::size_t Clamp(int value, std::size_t size) {
    if (value < 0) return 0;
    return static_cast<std::size_t>(value) > size ? size : static_cast<std::size_t>(value);
}
int ToIndex(std::size_t pos) {
    return pos == cp932::npos ? -1 : static_cast<int>(pos);
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

CString CString::Left(int count) const {
    return CString(m_text.substr(0, Clamp(count, m_text.size())));
}

CString CString::Right(int count) const {
    std::size_t n = Clamp(count, m_text.size());
    // n is at most size, so the start offset cannot underflow; Right(10) on "abc" gives "abc".
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first) const {
    return CString(m_text.substr(Clamp(first, m_text.size())));
}

CString CString::Mid(int first, int count) const {
    std::size_t from = Clamp(first, m_text.size());
    // The count is clamped against what remains after from, so Mid(2, 99) on "abcd" gives "cd".
    return CString(m_text.substr(from, Clamp(count, m_text.size() - from)));
}

int CString::Find(char ch, int start) const {
    // A start equal to the length is accepted and simply finds nothing.
    if (start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
    return ToIndex(cp932::Find(m_text, ch, static_cast<std::size_t>(start)));
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
    return ToIndex(cp932::FindText(m_text, sub, static_cast<std::size_t>(start)));
}

int CString::ReverseFind(char ch) const {
    return ToIndex(cp932::ReverseFind(m_text, ch));
}

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < m_text.size() && IsBlank(m_text[i])) ++i;
    m_text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    std::size_t n = m_text.size();
    // A trailing blank byte is never the second byte of a double-byte character (trail bytes
    // start at 0x40), so trimming bytes is safe here.
    while (n > 0 && IsBlank(m_text[n - 1])) --n;
    m_text.resize(n);
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

int CString::Replace(const char* from, const char* to) {
    // An empty or null needle replaces nothing and returns 0; a null replacement deletes each
    // match.
    if (!from || !*from) return 0;
    std::string_view needle(from);
    std::string replacement(to ? to : "");
    std::string out;
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        // `pos` is 0 or the end of a match, a character boundary: no rescan from the start.
        std::size_t hit = cp932::FindTextAt(m_text, needle, pos);
        if (hit == cp932::npos) break;
        out.append(m_text, pos, hit - pos);
        out += replacement;
        // Searching resumes after the match, so matches never overlap: replacing "aa" in "aaa"
        // counts 1 and leaves "<to>a".
        pos = hit + needle.size();
        ++count;
    }
    out.append(m_text, pos, std::string::npos);
    m_text = std::move(out);
    return count;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass measures the output with a null buffer; it uses a copy because a va_list is
    // consumed by one vsnprintf call and args is still needed for the second pass.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // On a formatting error the string is left empty.
    if (needed < 0) {
        va_end(args);
        m_text.clear();
        return;
    }
    // One extra byte holds the terminator vsnprintf writes; only needed bytes are kept in m_text.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    m_text.assign(buffer.data(), static_cast<std::size_t>(needed));
}

char* CString::GetBuffer(int minLength) {
    std::size_t n = minLength > 0 ? static_cast<std::size_t>(minLength) : 0;
    // Only grows the text, padding with NULs; a minLength at or below the current size leaves it
    // unchanged.
    if (m_text.size() < n) m_text.resize(n, '\0');
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // A negative length means the caller wrote a NUL-terminated string, so the length becomes
        // the position of the first NUL.
        m_text.resize(std::char_traits<char>::length(m_text.c_str()));
    } else {
        m_text.resize(static_cast<std::size_t>(newLength));
    }
}

int CString::Compare(const char* other) const {
    // A null argument compares as the empty string.
    return m_text.compare(other ? other : "");
}

int CString::CompareNoCase(const char* other) const {
    // Case-insensitive comparison through _stricmp, with null treated as empty.
    return _stricmp(m_text.c_str(), other ? other : "");
}
