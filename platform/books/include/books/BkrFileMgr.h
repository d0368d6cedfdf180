// The file library of the accounting product: its folders, as Windows paths ending in a backslash.
#pragma once

#include <string>

#include "win/types.h"

class ClFileMgr {
public:
    enum _FolderType : int { FolderOutput = 0, FolderSettings = 1 };

    static ClFileMgr* Inst();

    // 0 the home's output/ folder, 1 its settings/ folder; an empty text for any other type or
    // without a connection. The text stays valid until the next call.
    const char* GetAppFolderPath(_FolderType type);
    // Gives back what the library holds for its caller; the folders still answer afterwards.
    void Release();

private:
    ClFileMgr() = default;

    std::string m_path;
};
