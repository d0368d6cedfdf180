// Reader of the accounting product's information file SUPPORT.INF: the product name and the
// product version for the exchange files' SYSTEM block. The file is read once, on the first
// question.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace frame {

class CSpInfRead {
public:
    CSpInfRead() = default;
    virtual ~CSpInfRead() = default;

    BOOL Load();
    // The text after the marker up to the end of its line, or "" when the file or the marker is
    // missing. The answer stays valid while the reader lives.
    const char* GetProductName();
    const char* GetProductVersion();

private:
    void Parse();
    const char* Lookup(const char* marker);

    bool m_loaded = false;
    std::vector<char> m_block;  // the file's bytes with line ends turned into NULs, NUL-ended
};

}  // namespace frame
