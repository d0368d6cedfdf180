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
    // Lets go of what the manager holds for its callers (the last folder text).
    void Release();

private:
    ClFileMgr() = default;

    std::string m_path;
};
