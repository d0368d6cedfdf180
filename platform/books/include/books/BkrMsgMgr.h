// The message library of the accounting product: the last failure and the fatal-error check.
#pragma once

#include <string>

#include "win/types.h"

class ClMsgMgr {
public:
    static ClMsgMgr* Inst();

    // Records a failure (or, with code 0, a success) and answers the code.
    long SetLastError(long code, const char* sourceFile, int line);
    long GetLastError() const { return m_code; }
    const char* GetLastErrorFile() const { return m_file.c_str(); }
    int GetLastErrorLine() const { return m_line; }

    // Every result but 0 and 5000 is fatal: it is shown in a message box owned by `owner` and the
    // answer is non-zero. `mode` and `show` are carried as the programs pass them.
    long CheckFatalErrorWithMsg(long result, long mode, long show, HWND owner);

private:
    ClMsgMgr() = default;

    long m_code = 0;
    std::string m_file;
    int m_line = 0;
};
