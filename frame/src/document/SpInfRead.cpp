#include "frame/document/SpInfRead.h"

#include <cstring>
#include <new>

#include "classlib/CFile.h"
#include "win/window.h"

namespace frame {
namespace {
// Markers are looked for only in the first part of the file, as the product has always done;
// a value that starts there is read whole however long it is.
constexpr std::size_t kSearchSize = 30000;
}  // namespace

BOOL CSpInfRead::Load() {
    if (m_loaded) return TRUE;
    try {
        m_block.clear();
        m_loaded = true;
        CFile file;
        if (!file.Open("SUPPORT.INF", CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
            // A missing file counts as loaded: every later question finds no marker.
            m_block.push_back('\0');
            return FALSE;
        }
        char chunk[16384];
        for (;;) {
            UINT n = file.Read(chunk, sizeof chunk);
            if (n == 0) break;
            m_block.insert(m_block.end(), chunk, chunk + n);
        }
        file.Close();
        m_block.push_back('\0');
        Parse();
        return TRUE;
    } catch (const std::bad_alloc&) {
        m_block.clear();
        m_loaded = false;
        MessageBoxA(nullptr, "ﾒﾓﾘが不足しています。", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    } catch (const CFileException&) {
        // A read error leaves what was read before it; the data still ends in a NUL.
        m_block.push_back('\0');
        Parse();
        return TRUE;
    }
}

void CSpInfRead::Parse() {
    for (std::size_t i = 0; i < m_block.size(); ++i) {
        if (m_block[i] == '\r' && i + 1 < m_block.size() && m_block[i + 1] == '\n') {
            m_block[i] = '\0';
            m_block[i + 1] = '\0';
            ++i;
        } else if (m_block[i] == '\x1a') {
            m_block[i] = '\0';
        }
    }
}

const char* CSpInfRead::Lookup(const char* marker) {
    Load();
    if (m_block.empty()) return "";
    std::size_t length = std::strlen(marker);
    std::size_t data = m_block.size() - 1;  // without the closing NUL
    std::size_t limit = data < kSearchSize ? data : kSearchSize;
    for (std::size_t offset = 0; offset + length <= limit; ++offset) {
        if (std::memcmp(m_block.data() + offset, marker, length) == 0) {
            return m_block.data() + offset + length;
        }
    }
    return "";
}

const char* CSpInfRead::GetProductName() {
    return Lookup("[=製品名=]");
}

const char* CSpInfRead::GetProductVersion() {
    return Lookup("[=製品ﾊﾞｰｼﾞｮﾝ=]");
}

}  // namespace frame
